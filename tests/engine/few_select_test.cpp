// Selection among a few values by counting ranks: the value a partition leaves at the place asked
// for, bit for bit, on either width of lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "data/engine/few_select.h"

namespace kv {
namespace {

std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float byPartition(std::vector<float> x, int k) {
  std::nth_element(x.begin(), x.begin() + k, x.end());
  return x[static_cast<std::size_t>(k)];
}

std::vector<bool> laneWidths() {
  std::vector<bool> widths{false};
  if (engine::hasEightLanes()) widths.push_back(true);
  return widths;
}

TEST(FewSelect, WorkedValues) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    std::vector<float> x;
    int k;
    float want;
  };
  std::vector<Row> rows = {
      {"one value", {0.5f}, 0, 0.5f},
      {"middle of three", {3.0f, 1.0f, 2.0f}, 1, 2.0f},
      {"ties across the middle", {2.0f, 1.0f, 2.0f, 2.0f, 3.0f}, 2, 2.0f},
      {"ties below the middle", {5.0f, 1.0f, 1.0f, 1.0f, 9.0f, 7.0f}, 3, 5.0f},
      {"infinities at both ends", {inf, -inf, 4.0f, -2.0f, inf}, 2, 4.0f},
      {"an infinity in the middle", {inf, inf, inf, -1.0f, 0.5f}, 2, inf},
  };
  // Windows as long as a median's: 0.01 * (i - 20) for i = 0..40 shuffled and then 24 more of
  // 1.0, so that the middle (k = 32) is the 33rd smallest: 0.12.
  std::vector<float> wide;
  for (int i = 0; i <= 40; ++i) wide.push_back(0.01f * static_cast<float>(i - 20));
  std::shuffle(wide.begin(), wide.end(), std::mt19937(5));
  wide.insert(wide.end(), 24, 1.0f);
  rows.push_back({"65 values, the smallest first", wide, 32, 0.01f * 12.0f});
  std::reverse(wide.begin(), wide.end());
  rows.push_back({"65 values, the largest first", wide, 32, 0.01f * 12.0f});
  // Longer than the counted room: 0..99 shuffled, the 51st smallest is 50.
  std::vector<float> hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<float>(i));
  std::shuffle(hundred.begin(), hundred.end(), std::mt19937(7));
  rows.push_back({"100 values", hundred, 50, 50.0f});
  std::vector<float> mostlyOnes(20, 1.0f);
  mostlyOnes[13] = -3.0f;
  rows.push_back({"one below many equal", mostlyOnes, 0, -3.0f});
  rows.push_back({"many equal above one", mostlyOnes, 10, 1.0f});
  for (const bool eight : laneWidths()) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      std::vector<float> x = row.x;
      EXPECT_EQ(engine::nthOfFew(x.data(), static_cast<int>(x.size()), row.k, eight), row.want)
          << (eight ? "eight lanes" : "four lanes");
    }
  }
}

// Random windows of every length, noise with and without ties and zeros of either sign: the
// value is the partition's, and for a zero the partition's own sign.
TEST(FewSelect, SameBitsAsAPartition) {
  std::mt19937 gen(23);
  std::normal_distribution<float> noise(0.0f, 0.005f);
  std::uniform_int_distribution<int> kind(0, 3);
  for (const bool eight : laneWidths()) {
    for (int count = 1; count <= engine::kMostFew; ++count) {
      for (int trial = 0; trial < 40; ++trial) {
        std::vector<float> x(static_cast<std::size_t>(count));
        const int mix = trial % 4;
        for (float& v : x) {
          if (mix == 0) v = noise(gen);
          if (mix == 1) v = std::round(noise(gen) * 400.0f);  // few values, many ties
          if (mix == 2) v = kind(gen) == 0 ? -0.0f : (kind(gen) == 0 ? 0.0f : noise(gen));
          if (mix == 3) v = static_cast<float>(kind(gen) - 2) * 0.0f;  // zeros of either sign
        }
        for (const int k : {0, count / 2, count - 1}) {
          std::vector<float> mine = x;
          ASSERT_EQ(bitsOf(engine::nthOfFew(mine.data(), count, k, eight)),
                    bitsOf(byPartition(x, k)))
              << "count " << count << " k " << k << " mix " << mix << " eight " << eight;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kv
