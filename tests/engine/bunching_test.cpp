// Bunched means: the fast path must give what summing each bunch in order gives, whatever the
// samples hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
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
  for (int b : {1, 2, 4, 16, 64, 256}) {
    // Odd and even counts, so that the tail after the paired bunches is taken too.
    for (std::size_t count : {x.size() / b, x.size() / b - 1, std::size_t{1}, std::size_t{0}}) {
      SCOPED_TRACE(testing::Message() << "b " << b << " count " << count);
      std::vector<float> out(count + 1, 42.0f);
      engine::bunchMeans(x.data(), count, b, out.data());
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

TEST(Bunching, FourKeepsRunningTotalsAndLargestMagnitude) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> x(4 * 67 + 3);  // a tail the bunches leave out
  for (float& v : x) v = std::ldexp(noise(gen), exponent(gen));
  x[9] = -0.0f;
  for (std::size_t count : {std::size_t{67}, std::size_t{66}, std::size_t{3}}) {
    SCOPED_TRACE(count);
    std::vector<float> out(count);
    std::vector<double> totals(count + 1, -1.0);
    const engine::FourBunchTotals found =
        engine::bunchMeansOfFour(x.data(), count, out.data(), totals.data());
    double total = 0.0, magnitudes = 0.0;
    float largest = 0.0f;
    EXPECT_EQ(totals[0], 0.0);
    for (std::size_t j = 0; j < count; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) {
        s += x[4 * j + k];
        largest = std::max(largest, std::fabs(x[4 * j + k]));
      }
      total += s;
      magnitudes += std::fabs(total);
      EXPECT_EQ(bitsOf(out[j]), bitsOf(static_cast<float>(s / 4))) << j;
      EXPECT_EQ(totals[j + 1], total) << j;
    }
    EXPECT_EQ(found.largest, largest);
    EXPECT_EQ(found.magnitudes, magnitudes);
  }
}

}  // namespace
}  // namespace kv
