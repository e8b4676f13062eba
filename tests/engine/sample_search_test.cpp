// The block-wise searches of the detector against their plain definitions, over samples chosen
// to sit on the edges the fast paths take shortcuts around: rounding halves, near-equal
// neighbours, magnitudes around the count limit, values that are no numbers, infinities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/engine/derivative_signs.h"
#include "data/engine/extreme_search.h"
#include "data/float_math.h"

namespace kv::test {
namespace {

std::vector<float> edgySamples(unsigned seed, int n) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  std::vector<float> v(static_cast<std::size_t>(n));
  float last = 0.0f;
  for (float& x : v) {
    switch (kind(gen)) {
      case 0:  // a rounding half, or just beside it
        x = std::nextafter(static_cast<float>(std::round(unit(gen) * 5000.0f) + 0.5f) / 1.0e4f,
                           unit(gen) > 0 ? inf : -inf);
        break;
      case 1:  // the neighbour again, or within a few counts of it
        x = last + static_cast<float>(std::round(unit(gen) * 3.0f)) * 1.0e-4f;
        break;
      case 2:  // around the magnitude where counts stop
        x = (999.0f + unit(gen) * 2.0f) * (unit(gen) > 0 ? 1.0f : -1.0f);
        break;
      case 3:
        x = unit(gen) > 0.5f ? nan : (unit(gen) > 0 ? inf : -inf);
        break;
      case 4:
        x = unit(gen) * 3.0e38f;
        break;
      case 5:
        x = last + unit(gen) * 3.0e-4f;  // within the margin of the float shortcut
        break;
      default:
        x = unit(gen) * 50.0f;
        break;
    }
    last = x;
  }
  return v;
}

// -1, 0, 1 for the sign, 2 for a derivative that is no number: all the detector looks at.
int category(float d) { return d != d ? 2 : (d > 0) - (d < 0); }

TEST(SampleSearch, DerivativeSignsFollowTheRoundedDifference) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::vector<float> v = edgySamples(seed, 5000 + static_cast<int>(seed));
    engine::DerivativeSigns d(v);
    for (int i = 1; i < static_cast<int>(v.size()); ++i) {
      if (i >= d.base() + d.blockSize()) d.fill(i);
      const float want = RoundToDecimals(v[i], 4) - RoundToDecimals(v[i - 1], 4);
      ASSERT_EQ(category(d[i]), category(want))
          << "seed " << seed << " sample " << i << ": " << v[i - 1] << " -> " << v[i];
    }
  }
}

TEST(SampleSearch, RiseTableFollowsTheRiseOverOneWidth) {
  const std::vector<float> v = edgySamples(7, 6000);
  const int n = static_cast<int>(v.size());
  for (const int w : {0, 1, 3, 50, 2047, 5999, 9000, -1, -40}) {
    for (const float sw : {0.0f, 0.004f, -0.5f, 30.0f}) {
      engine::DerivativeSigns d(v);
      for (int i = 1; i < n; ++i) {
        if (i >= d.base() + d.blockSize()) {
          d.fill(i);
          d.fillRises(w, sw);
        }
        const int j = std::clamp(i + w, 0, n - 1);
        ASSERT_EQ(d.rises(i), v[j] - v[i] > sw) << "w " << w << " sw " << sw << " sample " << i;
      }
    }
  }
}

// The walk the searches stand for: from first at 0, take a later value when it beats the best.
template <bool Larger>
std::ptrdiff_t walk(const std::vector<float>& v, std::ptrdiff_t from, std::ptrdiff_t count,
                    float first) {
  float best = first;
  std::ptrdiff_t at = 0;
  for (std::ptrdiff_t k = 1; k < count; ++k) {
    const float x = v[static_cast<std::size_t>(from + k)];
    if (Larger ? x > best : x < best) {
      best = x;
      at = k;
    }
  }
  return at;
}

TEST(SampleSearch, ExtremeSearchesMatchTheWalk) {
  std::mt19937 gen(99);
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::vector<float> v = edgySamples(seed, 3000);
    // Plateaus and signed zeros: the earliest of equal values must win.
    for (std::size_t k = 100; k < 140; ++k) v[k] = 7.0f;
    v[200] = -0.0f;
    v[201] = 0.0f;
    std::uniform_int_distribution<int> pos(0, 2900), len(1, 90);
    for (int t = 0; t < 2000; ++t) {
      const int from = pos(gen), count = len(gen);
      const float first = v[static_cast<std::size_t>(from)];
      ASSERT_EQ(engine::firstBestIndex<true>(v.data() + from, count, first),
                walk<true>(v, from, count, first))
          << from << "+" << count;
      ASSERT_EQ(engine::firstBestIndex<false>(v.data() + from, count, first),
                walk<false>(v, from, count, first))
          << from << "+" << count;
      const float odd = std::fabs(first);  // a first value that is not the sample itself
      ASSERT_EQ(engine::firstBestIndex<true>(v.data() + from, count, odd),
                walk<true>(v, from, count, odd));
      // Above a sloping line, the way a peak on its baseline piece is measured.
      const float lineStart = static_cast<float>(t % 7) - 3.0f, slope = 0.37f - 0.01f * (t % 50);
      const std::int32_t offset = t % 300 - 100;
      std::vector<float> above(v.size());
      for (int k = 0; k < count; ++k)
        above[static_cast<std::size_t>(from + k)] =
            v[static_cast<std::size_t>(from + k)] -
            (lineStart + slope * static_cast<float>(std::int64_t{offset} + k));
      const engine::AboveLine line{v.data() + from, lineStart, slope, offset};
      ASSERT_EQ(engine::firstBestIndex<true>(line, count, odd), walk<true>(above, from, count, odd))
          << from << "+" << count;
      ASSERT_EQ(engine::firstBestIndex<false>(line, count, odd),
                walk<false>(above, from, count, odd));
    }
  }
}

// The first hit at every position around the four- and eight-value blocks, a later equal value
// that must not win, and values that are no number or infinite around it.
TEST(SampleSearch, SearchesFindTheFirstAtEveryBlockEdge) {
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  for (int count = 0; count <= 20; ++count) {
    for (int at = 0; at <= count; ++at) {  // at == count: nothing reaches the level
      SCOPED_TRACE(std::to_string(count) + " values, first hit at " + std::to_string(at));
      std::vector<float> v(static_cast<std::size_t>(count) + 1);
      for (int k = 0; k < count; ++k) v[static_cast<std::size_t>(k)] = k % 3 == 0 ? nan : -inf;
      if (at < count) {
        v[static_cast<std::size_t>(at)] = 0.0f;
        v[static_cast<std::size_t>(count - 1)] = -0.0f;  // equal, later
      }
      v[static_cast<std::size_t>(count)] = 9.0f;  // past the end: never looked at
      EXPECT_EQ(engine::firstReaching<true>(v.data(), count, 0.0f), at);
      const float best = engine::extremeOf<true>(v.data(), count, -1.0f);
      EXPECT_EQ(best, at < count ? 0.0f : -1.0f);
      std::vector<float> mirrored(v.size());
      std::transform(v.begin(), v.end(), mirrored.begin(), [](float x) { return -x; });
      EXPECT_EQ(engine::firstReaching<false>(mirrored.data(), count, 0.0f), at);
      EXPECT_EQ(engine::extremeOf<false>(mirrored.data(), count, 1.0f), at < count ? 0.0f : 1.0f);
      if (count > 0) {
        EXPECT_EQ(engine::firstBestIndex<true>(v.data(), count, v[0]),
                  walk<true>(v, 0, count, v[0]));
      }
    }
  }
}

}  // namespace
}  // namespace kv::test
