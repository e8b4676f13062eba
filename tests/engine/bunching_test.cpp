// Bunched means: the fast path must give what summing each bunch in order gives, whatever the
// samples hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "data/engine/bunching.h"

namespace kv {
namespace {

float sequentialMean(const float* p, int b) {
  double s = 0.0;
  for (int k = 0; k < b; ++k) s += p[k];
  return static_cast<float>(s / b);
}

std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Bit for bit, or both NaN.
testing::AssertionResult sameBits(float got, float want) {
  if (std::isnan(want) ? std::isnan(got) : bitsOf(got) == bitsOf(want))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << got << " vs " << want;
}

TEST(Bunching, SameAsSequentialSumsOnAwkwardSamples) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> kind(0, 9), exponent(-140, 127);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> x(4 * 1024 + 37);
  for (float& v : x) {
    switch (kind(gen)) {
      case 0:
        v = std::ldexp(noise(gen), exponent(gen));
        break;  // any magnitude, subnormals
      case 1:
        v = -0.0f;
        break;
      case 2:
        v = 1.0e-8f * noise(gen);
        break;
      default:
        v = 0.1f + 0.005f * noise(gen);
        break;
    }
  }
  // Runs of negative zeros (their mean is +0), and bunches holding a NaN or an infinity.
  for (int i = 64; i < 96; ++i) x[i] = -0.0f;
  x[200] = inf;
  x[300] = -inf;
  x[301] = inf;
  x[500] = nan;
  x[777] = 3.0e38f;
  x[778] = 3.0e38f;
  // Four lanes, and eight where the processor has them.
  for (const auto& [eight, b] : {std::pair{false, 1}, {false, 2}, {false, 4}, {false, 16},
                                 {false, 64}, {false, 256}, {false, 7}, {true, 1},  {true, 2},
                                 {true, 4},   {true, 7},    {true, 16}, {true, 256}}) {
    if (eight && !engine::hasEightLanes()) continue;
    // Counts of every remainder, so that the tails after the bunches taken together are too.
    for (std::size_t count : {x.size() / b, x.size() / b - 1, x.size() / b - 2, x.size() / b - 3,
                              std::size_t{5}, std::size_t{1}, std::size_t{0}}) {
      SCOPED_TRACE(testing::Message() << "b " << b << " count " << count << " eight " << eight);
      std::vector<float> out(count + 1, 42.0f);
      engine::bunchMeans(x.data(), count, b, out.data(), eight);
      for (std::size_t j = 0; j < count; ++j) {
        const float want = sequentialMean(x.data() + j * b, b);
        if (std::isnan(want))
          EXPECT_TRUE(std::isnan(out[j])) << j;
        else
          EXPECT_EQ(bitsOf(out[j]), bitsOf(want)) << j << ": " << out[j] << " vs " << want;
      }
      EXPECT_EQ(out[count], 42.0f);  // nothing written past the last bunch
    }
  }
}

// Bunches of four and of sixteen from one pass: each mean as bunchMeans gives it, the running
// totals of the sixteens' sums, and the vectors appended to (never filled first).
TEST(Bunching, FoursAndSixteensInOnePass) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  // More than one buffer's worth of sixteens, and a tail the bunches leave out.
  std::vector<float> x(16 * 1100 + 4 * 3 + 3);
  for (float& v : x) v = std::ldexp(noise(gen), exponent(gen));
  x[9] = -0.0f;
  for (int i = 32; i < 48; ++i) x[i] = -0.0f;  // a whole sixteen of negative zeros: mean +0
  struct Row {
    const char* name;
    std::size_t count4;
    bool sixteens;
  };
  const Row rows[] = {
      {"pairs of sixteens over several buffers, three fours after them", 4 * 1100 + 3, true},
      {"an odd sixteen at the end", 4 * 1099, true},
      {"fours only: no whole sixteen", 3, true},
      {"nothing", 0, true},
      {"sixteens not wanted", 4 * 1100 + 3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t count16 = row.count4 / 4;
    std::vector<float> fours{7.0f}, sixteens{8.0f};  // kept in front of what is appended
    std::vector<double> totals(count16 + 2, -1.0);
    const engine::SixteenTotals found = engine::bunchFoursAndSixteens(
        x.data(), row.count4, fours, row.sixteens ? &sixteens : nullptr, totals.data());
    ASSERT_EQ(fours.size(), 1 + row.count4);
    ASSERT_EQ(sixteens.size(), row.sixteens ? 1 + count16 : 1);
    EXPECT_EQ(fours[0], 7.0f);
    EXPECT_EQ(sixteens[0], 8.0f);
    for (std::size_t j = 0; j < row.count4; ++j)
      ASSERT_EQ(bitsOf(fours[1 + j]), bitsOf(sequentialMean(x.data() + 4 * j, 4))) << j;
    double total = 0.0, magnitudes = 0.0;
    EXPECT_EQ(totals[0], 0.0);
    for (std::size_t k = 0; k < count16; ++k) {
      double s = 0.0;
      for (int i = 0; i < 16; ++i) s += x[16 * k + i];
      total += s;
      magnitudes += std::fabs(total);
      if (row.sixteens) {
        ASSERT_EQ(bitsOf(sixteens[1 + k]), bitsOf(sequentialMean(x.data() + 16 * k, 16))) << k;
      }
      ASSERT_EQ(totals[k + 1], total) << k;
    }
    EXPECT_EQ(totals[count16 + 1], -1.0);  // nothing written past the last total
    float largest = 0.0f;
    for (std::size_t i = 0; i < 4 * row.count4; ++i) largest = std::max(largest, std::fabs(x[i]));
    EXPECT_EQ(found.largest, largest);
    EXPECT_EQ(found.magnitudes, magnitudes);
  }
}

// Samples that are not finite, or add up to one, spoil their bunch and every total after it; the
// means stay what the sums in order give.
TEST(Bunching, FoursAndSixteensOfSamplesThatAreNotFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& [at, bad] : {std::pair{5, nan}, std::pair{20, inf}, std::pair{47, -inf},
                                std::pair{63, nan}, std::pair{66, inf}}) {
    SCOPED_TRACE(testing::Message() << "sample " << at << " " << bad);
    std::vector<float> x(16 * 4 + 8, 0.5f);
    x[static_cast<std::size_t>(at)] = bad;
    std::vector<float> fours, sixteens;
    std::vector<double> totals(5);
    engine::bunchFoursAndSixteens(x.data(), x.size() / 4, fours, &sixteens, totals.data());
    for (std::size_t j = 0; j < fours.size(); ++j)
      EXPECT_TRUE(sameBits(fours[j], sequentialMean(x.data() + 4 * j, 4))) << j;
    for (std::size_t k = 0; k < sixteens.size(); ++k) {
      EXPECT_TRUE(sameBits(sixteens[k], sequentialMean(x.data() + 16 * k, 16))) << k;
      EXPECT_EQ(std::isfinite(totals[k + 1]), 16 * (k + 1) <= static_cast<std::size_t>(at)) << k;
    }
  }
  // Two large samples of one bunch whose float sum would overflow: in double it does not.
  std::vector<float> x(16, 3.0e38f);
  std::vector<float> fours, sixteens;
  std::vector<double> totals(2);
  engine::bunchFoursAndSixteens(x.data(), 4, fours, &sixteens, totals.data());
  EXPECT_EQ(sixteens[0], 3.0e38f);
  EXPECT_EQ(totals[1], 16 * static_cast<double>(3.0e38f));
}

}  // namespace
}  // namespace kv
