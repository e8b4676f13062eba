// Bounds on range areas: the exact in-order area must always lie within them, on any samples, or
// a comparison settled by them could come out differently from the exact one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "data/engine/range_areas.h"

namespace kv {
namespace {

using engine::AreaBounds;

AreaBounds boundsOf(const std::vector<float>& v) {
  std::vector<float> fours;
  auto totals = std::make_unique<double[]>(v.size() / 16 + 1);
  const engine::SixteenTotals found =
      engine::bunchFoursAndSixteens(v.data(), v.size() / 4, fours, nullptr, totals.get());
  return AreaBounds(v, v.size() / 16, std::move(totals), found);
}

TEST(RangeAreas, ExactAreaLiesWithinItsBounds) {
  constexpr int n = 20003;  // a tail of three samples outside the bunches
  std::mt19937 gen(3);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  struct Kind {
    const char* name;
    bool tight;  // bounds narrow enough to settle comparisons of areas a trace apart
    double (*sample)(int i, std::mt19937& g, std::normal_distribution<double>& z);
  };
  const Kind kinds[] = {
      {"peaks on a drifting noisy baseline", true,
       [](int i, std::mt19937& g, std::normal_distribution<double>& z) {
         const double x = (i % 2000 - 1000) / 150.0;
         return 0.001 * i + 50.0 * std::exp(-0.5 * x * x) + 0.005 * z(g);
       }},
      {"large offset, tiny noise (cancellation)", false,
       [](int, std::mt19937& g, std::normal_distribution<double>& z) {
         return 1.0e5 + 1e-3 * z(g);
       }},
      {"negative offset", false,
       [](int i, std::mt19937& g, std::normal_distribution<double>& z) {
         return -3.0e4 - 0.01 * i + z(g);
       }},
      {"large samples of either sign between tiny ones (cancelling sums)", false,
       [](int i, std::mt19937& g, std::normal_distribution<double>& z) {
         // Near-zero ends around large terms of either sign: sums that cancel.
         return i % 3 == 0 ? 1.0e-5 * z(g) : (i % 3 == 1 ? 1.0 : -1.0) * (1.0e5 + z(g));
       }},
      {"flat", true, [](int, std::mt19937&, std::normal_distribution<double>&) { return 0.25; }},
  };
  std::uniform_int_distribution<int> start(0, n - 2), shortLength(1, 40), longLength(1, n);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<float>(kind.sample(i, gen, noise));
    const AreaBounds bounds = boundsOf(v);
    ASSERT_TRUE(bounds.usable());
    for (int r = 0; r < 4000; ++r) {
      const int a = start(gen);
      const int b = std::min(n - 1, a + (r % 2 ? shortLength(gen) : longLength(gen)));
      for (bool positive : {true, false}) {
        const double exact = engine::areaAboveEnds(v, a, b, 0.02 / 60.0, positive);
        const auto [lo, hi] = bounds.area(a, b, 0.02 / 60.0, positive);
        ASSERT_LE(lo, exact) << a << ".." << b << (positive ? " +" : " -");
        ASSERT_GE(hi, exact) << a << ".." << b << (positive ? " +" : " -");
        if (kind.tight) {
          EXPECT_LE(hi - lo, 1e-6 * (1.0 + exact)) << a << ".." << b;
        }
      }
    }
  }
  // Every short range about the edges of the bunches: ends inside, on and beside them, with and
  // without a whole bunch between.
  {
    std::vector<float> v(200);
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<float>(1.0e3 + 5.0 * noise(gen) + (i % 7 == 0 ? 40.0 : 0.0));
    const AreaBounds bounds = boundsOf(v);
    for (int a = 0; a < 40; ++a)
      for (int b = a + 1; b < std::min(200, a + 70); ++b)
        for (bool positive : {true, false}) {
          const double exact = engine::areaAboveEnds(v, a, b, 1.0, positive);
          const auto [lo, hi] = bounds.area(a, b, 1.0, positive);
          ASSERT_LE(lo, exact) << a << ".." << b << (positive ? " +" : " -");
          ASSERT_GE(hi, exact) << a << ".." << b << (positive ? " +" : " -");
          EXPECT_LE(hi - lo, 1e-6 * (1.0 + exact)) << a << ".." << b;
        }
  }
  // Samples of every magnitude: the bounds widen but still hold.
  std::vector<float> wild(n);
  for (float& x : wild) x = static_cast<float>(std::ldexp(noise(gen), exponent(gen)));
  const AreaBounds bounds = boundsOf(wild);
  ASSERT_TRUE(bounds.usable());
  for (int r = 0; r < 2000; ++r) {
    const int a = start(gen);
    const int b = std::min(n - 1, a + longLength(gen));
    const double exact = engine::areaAboveEnds(wild, a, b, 1.0, r % 2 == 0);
    const auto [lo, hi] = bounds.area(a, b, 1.0, r % 2 == 0);
    ASSERT_LE(lo, exact) << a << ".." << b;
    ASSERT_GE(hi, exact) << a << ".." << b;
  }
}

TEST(RangeAreas, NoBoundsFromSamplesThatAreNotFinite) {
  for (std::size_t at : {std::size_t{5}, std::size_t{401}}) {  // in a bunch, and in the tail
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
      std::vector<float> v(402, 1.0f);
      v[at] = bad;
      EXPECT_FALSE(boundsOf(v).usable()) << at << " " << bad;
    }
  }
  std::vector<float> v(400, 1.0f);
  const AreaBounds bounds = boundsOf(v);
  for (const auto& [a, b] : {std::pair{-1, 10}, std::pair{10, 400}, std::pair{20, 20}}) {
    const auto [lo, hi] = bounds.area(a, b, 1.0, true);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, std::numeric_limits<double>::infinity());
  }
}

}  // namespace
}  // namespace kv
