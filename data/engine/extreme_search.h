#pragma once
// Searches for the largest or smallest value of a stretch, four lanes at a time. They give
// exactly what the plain walk "take a value when it beats the best so far" gives: values that
// are no numbers never win, the earliest of equal best values is kept, and a starting best that
// is no number is never beaten. Only comparisons are made, so the order of the lanes does not
// matter.
//
// The values are the samples themselves (Samples), the samples above a straight line
// (AboveLine), the slopes between samples either side (Slopes) or from one point (SlopesFrom),
// each computed with the same float operations a sample-by-sample walk makes.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/engine/vector_lanes.h"

namespace kv::engine {

struct Samples {
  const float* p;
  float at(std::ptrdiff_t j) const { return p[j]; }
#if defined(__SSE2__)
  __m128 load(std::ptrdiff_t j) const { return _mm_loadu_ps(p + j); }
#endif
#if defined(KV_EIGHT_LANES)
  __attribute__((target("avx"))) __m256 load8(std::ptrdiff_t j) const {
    return _mm256_loadu_ps(p + j);
  }
#endif
};

// p[j] - (start + slope * (offset + j)), the offset from the line's first point as a float.
struct AboveLine {
  const float* p;
  float start, slope;
  std::int32_t offset;  // offset + j must stay an int32 over the stretch
  float at(std::ptrdiff_t j) const {
    return p[j] - (start + slope * static_cast<float>(offset + static_cast<std::int32_t>(j)));
  }
#if defined(__SSE2__)
  __m128 load(std::ptrdiff_t j) const {
    const __m128i x = _mm_add_epi32(_mm_set1_epi32(offset + static_cast<std::int32_t>(j)),
                                    _mm_set_epi32(3, 2, 1, 0));
    const __m128 line =
        _mm_add_ps(_mm_set1_ps(start), _mm_mul_ps(_mm_set1_ps(slope), _mm_cvtepi32_ps(x)));
    return _mm_sub_ps(_mm_loadu_ps(p + j), line);
  }
#endif
#if defined(KV_EIGHT_LANES)
  __attribute__((target("avx"))) __m256 load8(std::ptrdiff_t j) const {
    const __m128i first = _mm_set1_epi32(offset + static_cast<std::int32_t>(j));
    const __m256 x =
        _mm256_cvtepi32_ps(_mm256_set_m128i(_mm_add_epi32(first, _mm_set_epi32(7, 6, 5, 4)),
                                            _mm_add_epi32(first, _mm_set_epi32(3, 2, 1, 0))));
    const __m256 line =
        _mm256_add_ps(_mm256_set1_ps(start), _mm256_mul_ps(_mm256_set1_ps(slope), x));
    return _mm256_sub_ps(_mm256_loadu_ps(p + j), line);
  }
#endif
};

// sign * (p[j + h] - p[j - h]): the slope over 2h samples about j, turned by sign (+1 or -1).
struct Slopes {
  const float* p;
  std::ptrdiff_t h;
  float sign;
  float at(std::ptrdiff_t j) const { return sign * (p[j + h] - p[j - h]); }
#if defined(__SSE2__)
  __m128 load(std::ptrdiff_t j) const {
    return _mm_mul_ps(_mm_set1_ps(sign),
                      _mm_sub_ps(_mm_loadu_ps(p + j + h), _mm_loadu_ps(p + j - h)));
  }
#endif
};

// (p[j] - from) / (offset + j): the slope to sample j from a point `offset` samples before p.
struct SlopesFrom {
  const float* p;
  float from;
  std::int32_t offset;  // offset + j must stay an int32 over the stretch, and never be 0
  float at(std::ptrdiff_t j) const {
    return (p[j] - from) / static_cast<float>(offset + static_cast<std::int32_t>(j));
  }
#if defined(__SSE2__)
  __m128 load(std::ptrdiff_t j) const {
    const __m128i x = _mm_add_epi32(_mm_set1_epi32(offset + static_cast<std::int32_t>(j)),
                                    _mm_set_epi32(3, 2, 1, 0));
    return _mm_div_ps(_mm_sub_ps(_mm_loadu_ps(p + j), _mm_set1_ps(from)), _mm_cvtepi32_ps(x));
  }
#endif
};

#if defined(__SSE2__)
// The largest (Larger = true) or smallest of the eight lanes of a and b, which hold numbers only.
template <bool Larger>
inline float foldLanes(__m128 a, __m128 b) {
  __m128 m = Larger ? _mm_max_ps(a, b) : _mm_min_ps(a, b);
  const __m128 swapped = _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2));
  m = Larger ? _mm_max_ps(m, swapped) : _mm_min_ps(m, swapped);
  const __m128 next = _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1));
  m = Larger ? _mm_max_ps(m, next) : _mm_min_ps(m, next);
  return _mm_cvtss_f32(m);
}
#endif

// The larger (Larger = true) or smaller of init and every value of [0, count) that is a number,
// as "x > best" (or "x < best") keeps it. Only the value; -0 and +0 count as equal.
template <bool Larger, class Values>
requires(!std::is_pointer_v<Values>) inline float extremeOf(const Values& values,
                                                            std::ptrdiff_t count, float init) {
  std::ptrdiff_t i = 0;
  float best = init;
#if defined(__SSE2__)
  if (count >= 8) {
    // maxps (a, b) is "a > b ? a : b": a value that is no number in a never replaces b.
    const float start =
        Larger ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    __m128 m0 = _mm_set1_ps(start), m1 = m0;
    const auto take = [&](std::ptrdiff_t j) {
      const __m128 a = values.load(j), b = values.load(j + 4);
      if constexpr (Larger) {
        m0 = _mm_max_ps(a, m0);
        m1 = _mm_max_ps(b, m1);
      } else {
        m0 = _mm_min_ps(a, m0);
        m1 = _mm_min_ps(b, m1);
      }
    };
    for (; i + 8 <= count; i += 8) take(i);
    // The rest in one more block that ends at count: a value taken twice changes neither the
    // largest nor the smallest, and a short loop of its own would mispredict its end.
    if (i < count) {
      take(count - 8);
      i = count;
    }
    // The lanes hold numbers only (or the start value): fold them to one, then compare once.
    const float x = foldLanes<Larger>(m0, m1);
    if (Larger ? x > best : x < best) best = x;
  }
#endif
  for (; i < count; ++i) {
    const float x = values.at(i);
    if (Larger ? x > best : x < best) best = x;
  }
  return best;
}

// The first index of [0, count) whose value reaches m (>= m when Larger, <= m otherwise), or
// count when none does.
template <bool Larger, class Values>
requires(!std::is_pointer_v<Values>) inline std::ptrdiff_t
    firstReaching(const Values& values, std::ptrdiff_t count, float m) {
  std::ptrdiff_t i = 0;
#if defined(__SSE2__)
  const __m128 mm = _mm_set1_ps(m);
  const auto firstIn = [&](std::ptrdiff_t j) {  // the lanes of j..j+3 that reach m
    const __m128 a = values.load(j);
    return _mm_movemask_ps(Larger ? _mm_cmpge_ps(a, mm) : _mm_cmple_ps(a, mm));
  };
  for (; i + 4 <= count; i += 4)
    if (const int mask = firstIn(i); mask != 0)
      return i + __builtin_ctz(static_cast<unsigned>(mask));
  // The rest in one block that ends at count: its values before i reached nothing above, so its
  // first lane that reaches m is the first of the rest.
  if (i < count && count >= 4) {
    const int mask = firstIn(count - 4);
    return mask != 0 ? count - 4 + __builtin_ctz(static_cast<unsigned>(mask)) : count;
  }
#endif
  for (; i < count; ++i) {
    const float x = values.at(i);
    if (Larger ? x >= m : x <= m) return i;
  }
  return count;
}

#if defined(KV_EIGHT_LANES)
// The two searches above eight lanes at a time, for values that load eight (the same values).
// Of equal extremes -0 and +0 either may come out here, where four lanes may give the other:
// they serve only the index the two searches lead to, which is the same.
template <bool Larger, class Values>
__attribute__((target("avx"))) float extremeOfEight(const Values& values, std::ptrdiff_t count,
                                                    float init) {
  std::ptrdiff_t i = 0;
  float best = init;
  if (count >= 16) {
    const float start =
        Larger ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    __m256 m0 = _mm256_set1_ps(start), m1 = m0;
    for (; i + 16 <= count; i += 16) {
      const __m256 a = values.load8(i), b = values.load8(i + 8);
      m0 = Larger ? _mm256_max_ps(a, m0) : _mm256_min_ps(a, m0);
      m1 = Larger ? _mm256_max_ps(b, m1) : _mm256_min_ps(b, m1);
    }
    if (i < count) {  // one more block that ends at count (see extremeOf)
      const __m256 a = values.load8(count - 16), b = values.load8(count - 8);
      m0 = Larger ? _mm256_max_ps(a, m0) : _mm256_min_ps(a, m0);
      m1 = Larger ? _mm256_max_ps(b, m1) : _mm256_min_ps(b, m1);
      i = count;
    }
    const __m256 m8 = Larger ? _mm256_max_ps(m0, m1) : _mm256_min_ps(m0, m1);
    const __m128 lo = _mm256_castps256_ps128(m8), hi = _mm256_extractf128_ps(m8, 1);
    const float x = foldLanes<Larger>(lo, hi);
    if (Larger ? x > best : x < best) best = x;
  }
  for (; i < count; ++i) {
    const float x = values.at(i);
    if (Larger ? x > best : x < best) best = x;
  }
  return best;
}

template <bool Larger, class Values>
__attribute__((target("avx"))) std::ptrdiff_t firstReachingEight(const Values& values,
                                                                 std::ptrdiff_t count, float m) {
  std::ptrdiff_t i = 0;
  const __m256 mm = _mm256_set1_ps(m);
  for (; i + 8 <= count; i += 8) {
    const __m256 a = values.load8(i);
    const int mask =
        _mm256_movemask_ps(_mm256_cmp_ps(a, mm, Larger ? _CMP_GE_OS : _CMP_LE_OS));
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask));
  }
  if (i < count && count >= 8) {  // one block that ends at count (see firstReaching)
    const int mask = _mm256_movemask_ps(
        _mm256_cmp_ps(values.load8(count - 8), mm, Larger ? _CMP_GE_OS : _CMP_LE_OS));
    return mask != 0 ? count - 8 + __builtin_ctz(static_cast<unsigned>(mask)) : count;
  }
  for (; i < count; ++i) {
    const float x = values.at(i);
    if (Larger ? x >= m : x <= m) return i;
  }
  return count;
}
#endif

// The first index of [0, count) whose value reaches the extreme of init and the values of
// [0, reach): the earliest of the best values, or count when none reaches it.
template <bool Larger, class Values>
requires(!std::is_pointer_v<Values>) inline std::ptrdiff_t
    firstAtExtreme(const Values& values, std::ptrdiff_t reach, std::ptrdiff_t count, float init) {
#if defined(KV_EIGHT_LANES)
  if constexpr (requires { values.load8(0); })
    if (count >= 16 && hasEightLanes())
      return firstReachingEight<Larger>(values, count,
                                        extremeOfEight<Larger>(values, reach, init));
#endif
  return firstReaching<Larger>(values, count, extremeOf<Larger>(values, reach, init));
}

// The walk "best = first at index 0; for each later index, take the value when it beats best"
// over [0, count): the index it ends on. The value at 0 is not asked for; first stands for it.
template <bool Larger, class Values>
requires(!std::is_pointer_v<Values>) inline std::ptrdiff_t
    firstBestIndex(const Values& values, std::ptrdiff_t count, float first) {
  if (count <= 1) return 0;
  Values rest = values;
  rest.p += 1;
  if constexpr (requires { rest.offset; }) rest.offset += 1;
#if defined(KV_EIGHT_LANES)
  if constexpr (requires { rest.load8(0); })
    if (count > 16 && hasEightLanes()) {
      const float m = extremeOfEight<Larger>(rest, count - 1, first);
      if (!(Larger ? m > first : m < first)) return 0;
      return 1 + firstReachingEight<Larger>(rest, count - 1, m);
    }
#endif
  const float m = extremeOf<Larger>(rest, count - 1, first);
  if (!(Larger ? m > first : m < first)) return 0;
  return 1 + firstReaching<Larger>(rest, count - 1, m);
}

template <bool Larger>
inline std::ptrdiff_t firstBestIndex(const float* p, std::ptrdiff_t count, float first) {
  return firstBestIndex<Larger>(Samples{p}, count, first);
}

template <bool Larger>
inline float extremeOf(const float* p, std::ptrdiff_t count, float init) {
  return extremeOf<Larger>(Samples{p}, count, init);
}

template <bool Larger>
inline std::ptrdiff_t firstReaching(const float* p, std::ptrdiff_t count, float m) {
  return firstReaching<Larger>(Samples{p}, count, m);
}

}  // namespace kv::engine
