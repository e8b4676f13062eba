// Range extremes from the pyramid agree with a plain walk, also while samples are appended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "display/min_max_pyramid.h"

using kv::MinMaxPyramid;

namespace {

void expectRangesMatch(const MinMaxPyramid& p, const std::vector<float>& v, std::mt19937& rng,
                       int trials) {
  std::uniform_int_distribution<std::size_t> pos(0, v.size());
  for (int t = 0; t < trials; ++t) {
    std::size_t a = pos(rng), b = pos(rng);
    if (a > b) std::swap(a, b);
    float lo = 0, hi = 0;
    const bool got = p.minMax(v, a, b, lo, hi);
    ASSERT_EQ(got, a < b) << a << ".." << b;
    if (!got) continue;
    const auto [mn, mx] = std::minmax_element(v.begin() + a, v.begin() + b);
    ASSERT_EQ(lo, *mn) << a << ".." << b;
    ASSERT_EQ(hi, *mx) << a << ".." << b;
  }
}

TEST(MinMaxPyramidTest, AgreesWithAPlainWalk) {
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> v(70001);
  for (float& x : v) x = noise(rng);
  MinMaxPyramid p;
  p.rebuild(v);
  expectRangesMatch(p, v, rng, 3000);
  // Short ranges, ranges on block edges, the whole vector.
  for (auto [a, b] : {std::pair<std::size_t, std::size_t>{0, 1},
                      {15, 17},
                      {16, 32},
                      {255, 4097},
                      {0, v.size()},
                      {v.size() - 1, v.size()}}) {
    float lo, hi;
    ASSERT_TRUE(p.minMax(v, a, b, lo, hi));
    EXPECT_EQ(lo, *std::min_element(v.begin() + a, v.begin() + b));
    EXPECT_EQ(hi, *std::max_element(v.begin() + a, v.begin() + b));
  }
  float lo = 0, hi = 0;
  EXPECT_FALSE(p.minMax(v, 5, 5, lo, hi));
  EXPECT_TRUE(p.minMax(v, 69990, 90000, lo, hi));  // clipped to the samples taken in
}

TEST(MinMaxPyramidTest, AppendsMatchARebuild) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> val(-5.0f, 5.0f);
  std::uniform_int_distribution<int> chunk(1, 700);
  std::vector<float> v;
  MinMaxPyramid p;
  while (v.size() < 40000) {
    for (int k = chunk(rng); k > 0; --k) v.push_back(val(rng));
    p.extend(v);
    ASSERT_EQ(p.size(), v.size());
    expectRangesMatch(p, v, rng, 20);
  }
  // A new extreme far back in time needs a rebuild; a shrink starts over.
  v[123] = 100.0f;
  p.rebuild(v);
  float lo, hi;
  ASSERT_TRUE(p.minMax(v, 0, v.size(), lo, hi));
  EXPECT_EQ(hi, 100.0f);
  v.resize(50);
  p.extend(v);
  EXPECT_EQ(p.size(), 50u);
  expectRangesMatch(p, v, rng, 200);
}

// A damaged file's NaN and infinities have no place on a scale: only finite samples count, and
// a range of none has no extremes.
TEST(MinMaxPyramidTest, OnlyFiniteSamplesCount) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> val(-5.0f, 5.0f);
  std::uniform_int_distribution<int> kind(0, 9);
  std::vector<float> v(20000);
  for (float& x : v) {
    const int k = kind(rng);
    x = k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : val(rng);
  }
  // A whole block of 16, and one of 256, without a finite value.
  std::fill(v.begin() + 4096, v.begin() + 4112, kNaN);
  std::fill(v.begin() + 8192, v.begin() + 8448, kInf);
  v[0] = kNaN;  // the very first value too
  MinMaxPyramid p;
  p.rebuild(v);

  auto finiteExtremes = [&](std::size_t a, std::size_t b) {
    std::optional<std::pair<float, float>> e;
    for (std::size_t i = a; i < b; ++i) {
      if (!std::isfinite(v[i])) continue;
      if (!e) e.emplace(v[i], v[i]);
      e->first = std::min(e->first, v[i]);
      e->second = std::max(e->second, v[i]);
    }
    return e;
  };
  std::uniform_int_distribution<std::size_t> pos(0, v.size());
  for (int t = 0; t < 2000; ++t) {
    std::size_t a = pos(rng), b = pos(rng);
    if (a > b) std::swap(a, b);
    float lo = 42, hi = 42;
    const auto want = finiteExtremes(a, b);
    ASSERT_EQ(p.minMax(v, a, b, lo, hi), want.has_value()) << a << ".." << b;
    if (!want) continue;
    ASSERT_EQ(lo, want->first) << a << ".." << b;
    ASSERT_EQ(hi, want->second) << a << ".." << b;
  }
  float lo = 42, hi = 42;
  EXPECT_FALSE(p.minMax(v, 4096, 4112, lo, hi));
  EXPECT_FALSE(p.minMax(v, 8192, 8448, lo, hi));
  EXPECT_EQ(lo, 42);
  EXPECT_EQ(hi, 42);
}

}  // namespace
