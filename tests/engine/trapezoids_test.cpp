// The trapezoid sum formed four trapezoids at a time against the plain loop, bit for bit, on
// samples where a changed order or operation would show: values of mixed magnitude that round
// differently in another order, NaN, infinities, signed zeros, subnormals and overflow.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "data/engine/trapezoids.h"

namespace kv::test {
namespace {

float plainSum(const std::vector<float>& v, int from, int to, float dt, float area) {
  for (int i = from; i <= to; ++i) area += (v[i - 1] + v[i]) * dt / 2.0f;
  return area;
}

TEST(Trapezoids, SameBitsAsThePlainLoop) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float tiny = std::numeric_limits<float>::denorm_min();
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<float> mixed(203);
  for (float& x : mixed) x = std::ldexp(unit(gen), exponent(gen));
  struct Case {
    const char* name;
    std::vector<float> v;
    float dt, start;
  };
  const Case cases[] = {
      {"mixed magnitudes", mixed, 20.0f / 60000.0f, 0.0f},
      {"mixed, carried on from an area", mixed, 1.0f / 3.0f, 1.0e3f},
      {"a NaN among them", {1, 2, 3, nan, 4, 5, 6, 7, 8, 9}, 0.5f, 0.0f},
      {"infinities of both signs", {1, inf, 2, 3, 4, -inf, 5, 6, 7}, 0.1f, 0.0f},
      {"signed zeros", {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 0.0f, -0.0f}, 0.25f, -0.0f},
      {"subnormal trapezoids", {tiny, tiny, 3 * tiny, tiny, 0, tiny, tiny, 2 * tiny}, 0.3f, 0.0f},
      {"overflow to infinity", {3e38f, 3e38f, 3e38f, -3e38f, 3e38f, 1, 2}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.v.size());
    // Every span, so that each length and offset around the blocks of four is met, including
    // empty spans (to < from) and spans of one trapezoid.
    for (int from = 1; from < n; ++from)
      for (int to = from - 1; to < n; ++to) {
        const float want = plainSum(c.v, from, to, c.dt, c.start);
        const float got = engine::addTrapezoids(c.v.data(), from, to, c.dt, c.start);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
            << "from " << from << " to " << to;
      }
  }
}

}  // namespace
}  // namespace kv::test
