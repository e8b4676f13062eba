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
#include <utility>
#include <vector>

#include "data/engine/derivative_signs.h"
#include "data/engine/extreme_search.h"
#include "data/engine/scan_masks.h"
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

// Every bit of the scan's tables against its test, over whole runs taken a block at a time from
// odd starting samples, with widths and flat spans that reach past either end of the run.
TEST(SampleSearch, ScanMasksFollowTheirTests) {
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  struct Row {
    int n, width;
    float rise, zero;
    int flatSpan;
    float flatLimit;
  };
  const Row rows[] = {
      {6000, 50, 0.004f, 0.0f, 250, 0.02f},  {6000, 0, 0.0f, 0.0f, 0, 30.0f},
      {6000, 1, -0.5f, -5.0f, 1, inf},       {6000, 2047, 30.0f, 1000.0f, 2049, 0.0f},
      {6000, 9000, 0.004f, 0.0f, 7000, nan}, {6000, -1, 0.004f, 999.5f, 63, 1.0f},
      {6000, -40, 0.004f, 0.0f, 64, 0.02f},  {37, 3, 0.0f, 0.0f, 5, 50.0f},
      {2049, 50, 0.004f, 0.0f, 100, 10.0f},  {130, 64, 0.0f, 0.0f, 2, 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "n " << row.n << " width " << row.width << " rise "
                                      << row.rise << " span " << row.flatSpan);
    std::vector<float> v = edgySamples(static_cast<unsigned>(row.n + row.width), row.n);
    // A stretch of equal values and both zeros: derivatives of 0 on either side.
    for (int k = 10; k < std::min(row.n, 30); ++k)
      v[static_cast<std::size_t>(k)] = k < 20 ? 3.0f : -0.0f;
    // Both ways of making the tables: four lanes, and eight where the processor has them.
    for (const auto& [eight, first] : {std::pair{false, 1}, {false, 2}, {false, 63}, {false, 65},
                                       {true, 1}, {true, 2}, {true, 63}, {true, 65}}) {
      if (first >= row.n || (eight && !engine::hasEightLanes())) continue;
      SCOPED_TRACE(::testing::Message() << (eight ? "eight" : "four") << " lanes from " << first);
      const engine::ScanThresholds t{row.width, row.rise, row.zero, row.flatSpan, row.flatLimit};
      const auto far = [&](int i) {
        return v[static_cast<std::size_t>(std::clamp(static_cast<std::int64_t>(i) + row.width,
                                                     std::int64_t{0},
                                                     static_cast<std::int64_t>(row.n - 1)))];
      };
      engine::DerivativeSigns d(v);
      engine::ScanMasks m(v, t, eight);
      float prev = first == 2 ? nan : (first == 63 ? -0.0f : 0.0f);
      for (int base = first; base < row.n; base += d.blockSize()) {
        d.fill(base);
        m.fill(base, prev);
        ASSERT_EQ(m.base(), base);
        for (int q = 0; q < engine::DerivativeSigns::kBlock; ++q) {
          using M = engine::ScanMasks;
          const int i = base + q;
          if (q >= m.size()) {
            ASSERT_FALSE(M::has(m.starts, q) || M::has(m.apexes, q) || M::has(m.ups, q) ||
                         m.flat(q) || M::has(m.risingTurns, q) || M::has(m.fallingTurns, q))
                << "past the block: " << q;
            continue;
          }
          const float x = d[i], back = v[static_cast<std::size_t>(i)];
          const bool up = far(i) - back > row.rise && !(back + row.zero > 1000.0f);
          const bool falls = far(i) - back < -row.rise;
          const bool flat =
              i >= row.flatSpan &&
              std::fabs(back - v[static_cast<std::size_t>(std::max(0, i - row.flatSpan))]) <
                  row.flatLimit;
          SCOPED_TRACE(::testing::Message() << "sample " << i);
          ASSERT_EQ(M::has(m.ups, q), up);
          ASSERT_EQ(m.flat(q), flat);
          ASSERT_EQ(M::has(m.starts, q), x > 0 && up);
          ASSERT_EQ(M::has(m.apexes, q), (prev >= 0) & (x < 0) && falls);
          ASSERT_EQ(M::has(m.risingTurns, q), (prev <= 0) & (x > 0));
          ASSERT_EQ(M::has(m.fallingTurns, q), (prev < 0) & (x >= 0));
          ASSERT_EQ(m.upAt(i), up);
          ASSERT_EQ(m.fallsAt(i), falls);
          ASSERT_EQ(m.flatAt(i), flat);
          prev = x;
        }
      }
    }
  }
}

TEST(SampleSearch, NextSetBitsMatchTheWalk) {
  std::mt19937_64 gen(5);
  using M = engine::ScanMasks;
  M::Words a{}, b{}, c{};
  const auto refill = [&](M::Words& w, int density) {
    for (auto& x : w) {
      x = ~std::uint64_t{0};
      for (int k = 0; k < density; ++k) x &= gen();
    }
  };
  std::uniform_int_distribution<int> pos(0, engine::DerivativeSigns::kBlock);
  for (int t = 0; t < 3000; ++t) {
    // Dense and very sparse tables, and empty ones.
    refill(a, t % 7);
    refill(b, 3 + t % 5);
    refill(c, t % 11 == 0 ? 64 : t % 4);
    int from = pos(gen), to = pos(gen), cFrom = pos(gen) - 100;
    if (t % 3 == 0) from = 64 * (from / 64) + (t % 2 ? 63 : 0);  // word edges
    if (t % 5 == 0) to = from + t % 3;                           // empty and tiny ranges
    to = std::min(to, engine::DerivativeSigns::kBlock);
    int want = to, wantOf = to;
    for (int q = from; q < to; ++q)
      if (M::has(a, q)) {
        want = q;
        break;
      }
    for (int q = from; q < to; ++q)
      if (M::has(a, q) || M::has(b, q) || (q >= cFrom && M::has(c, q))) {
        wantOf = q;
        break;
      }
    if (from >= to) want = wantOf = to;
    ASSERT_EQ(M::next(a, from, to), want) << from << ".." << to;
    ASSERT_EQ(M::nextOf(
                  a, b, [&](int k) { return c[static_cast<std::size_t>(k)]; }, cFrom, from, to),
              wantOf)
        << from << ".." << to << " c " << cFrom;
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

// The search for the first value at the extreme, written out: the best of init and the values of
// [0, reach) as "x > best" keeps it, then the first of [0, count) that reaches it (count if none).
template <bool Larger>
std::ptrdiff_t firstAt(const std::vector<float>& v, std::ptrdiff_t from, std::ptrdiff_t reach,
                       std::ptrdiff_t count, float init) {
  float best = init;
  for (std::ptrdiff_t k = 0; k < reach; ++k) {
    const float x = v[static_cast<std::size_t>(from + k)];
    if (Larger ? x > best : x < best) best = x;
  }
  for (std::ptrdiff_t k = 0; k < count; ++k) {
    const float x = v[static_cast<std::size_t>(from + k)];
    if (Larger ? x >= best : x <= best) return k;
  }
  return count;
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
      // The first sample at the extreme: four lanes, and eight where the processor has them.
      const engine::Samples samples{v.data() + from};
      ASSERT_EQ(engine::firstAtExtreme<true>(samples, count, count, odd),
                firstAt<true>(v, from, count, count, odd));
      ASSERT_EQ(engine::firstAtExtreme<false>(line, count - 1, count, odd),
                firstAt<false>(above, from, count - 1, count, odd));
    }
  }
}

// The first hit at every position around the blocks of four, eight and sixteen values (four lanes,
// and eight where the processor has them), a later equal value that must not win, and values that
// are no number or infinite around it.
TEST(SampleSearch, SearchesFindTheFirstAtEveryBlockEdge) {
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  for (int count = 0; count <= 40; ++count) {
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
#if defined(KV_EIGHT_LANES)
      if (engine::hasEightLanes()) {
        const engine::Samples samples{v.data()}, flipped{mirrored.data()};
        EXPECT_EQ(engine::firstReachingEight<true>(samples, count, 0.0f), at);
        EXPECT_EQ(engine::extremeOfEight<true>(samples, count, -1.0f), at < count ? 0.0f : -1.0f);
        EXPECT_EQ(engine::firstReachingEight<false>(flipped, count, 0.0f), at);
        EXPECT_EQ(engine::extremeOfEight<false>(flipped, count, 1.0f), at < count ? 0.0f : 1.0f);
      }
#endif
    }
  }
}

}  // namespace
}  // namespace kv::test
