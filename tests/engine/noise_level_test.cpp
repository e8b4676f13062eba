// The noise level's median: counting by bits must find the very value a partition finds, on any
// spread of magnitudes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "data/engine/noise_level.h"

namespace kv {
namespace {

float byPartition(std::vector<float> d, std::size_t k) {
  std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
  return d[k];
}

std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

TEST(NoiseLevel, KthSmallestIsThePartitionsValue) {
  std::mt19937 gen(17);
  std::normal_distribution<float> normal(0.0f, 0.005f);
  std::uniform_int_distribution<int> exponent(-149, 127);
  const float largest = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Row {
    const char* name;
    std::vector<float> d;
  };
  std::vector<Row> rows;
  {
    std::vector<float> d(65536);
    for (float& x : d) x = std::fabs(normal(gen));
    rows.push_back({"differences of noise", d});
  }
  {
    std::vector<float> d(5001);
    for (float& x : d) x = std::fabs(std::ldexp(normal(gen), exponent(gen) / 2));
    rows.push_back({"every magnitude, subnormals included", d});
  }
  {
    // Many values in one bin and ties across the median.
    std::vector<float> d(1000, 0.25f);
    for (std::size_t i = 0; i < d.size(); i += 3) d[i] = std::nextafter(0.25f, 1.0f);
    rows.push_back({"ties in one bin", d});
  }
  {
    std::vector<float> d(300, 0.0f);  // a flat signal: its differences are all zero
    d[7] = 1.0f;
    rows.push_back({"mostly zeros", d});
  }
  rows.push_back({"the extremes", {largest, 0.0f, tiny, 1.0f, largest, tiny, 0.0f}});
  rows.push_back({"one value", {0.5f}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t n = row.d.size();
    for (std::size_t k : {std::size_t{0}, n / 2, n - 1, n / 3}) {
      std::vector<float> d = row.d;
      EXPECT_EQ(bitsOf(engine::kthSmallestMagnitude(d, k)), bitsOf(byPartition(row.d, k))) << k;
    }
  }
}

TEST(NoiseLevel, MedianOfNeighbourDifferences) {
  // Samples alternating by 1: every difference is 1, whatever the subsample.
  std::vector<float> v(300000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i % 2 ? 10.0f : 11.0f;
  EXPECT_EQ(engine::noiseOf(v), 1.0f / 0.954f);
  // Differences that are not finite are left out; too few samples, or none finite, give 0.
  v[1] = std::numeric_limits<float>::quiet_NaN();
  v[5] = std::numeric_limits<float>::infinity();
  EXPECT_EQ(engine::noiseOf(v), 1.0f / 0.954f);
  EXPECT_EQ(engine::noiseOf(std::vector<float>(15, 1.0f)), 0.0f);
  EXPECT_EQ(engine::noiseOf(std::vector<float>(100, std::numeric_limits<float>::infinity())), 0.0f);
}

// The noise that turns from sample to sample, whatever the signal does more slowly: white noise
// on a steep ramp and under a tall peak is measured as the noise itself; a clean peak, a clean
// ramp and a smooth signal stored in whole steps of 1 (a flame detector's microvolts) have none.
TEST(NoiseLevel, SecondDifferencesSeeOnlyTurningNoise) {
  std::mt19937 gen(3);
  std::normal_distribution<float> normal(0.0f, 0.01f);
  std::vector<float> noisy(100000), clean(100000), stepped(100000);
  for (std::size_t i = 0; i < noisy.size(); ++i) {
    const double x = (static_cast<double>(i) - 50000.0) / 4000.0;
    const float smooth =
        static_cast<float>(0.001 * static_cast<double>(i) + 50.0 * std::exp(-0.5 * x * x));
    noisy[i] = smooth + normal(gen);
    clean[i] = smooth;
    stepped[i] = std::round(smooth * 20.0f);
  }
  EXPECT_NEAR(engine::turningNoiseOf(noisy), 0.01f, 0.001f);
  EXPECT_LT(engine::turningNoiseOf(clean), 1e-4f);
  EXPECT_EQ(engine::turningNoiseOf(stepped), 0.0f);
  EXPECT_EQ(engine::turningNoiseOf(std::vector<float>(15, 1.0f)), 0.0f);
}

}  // namespace
}  // namespace kv
