#pragma once
// Searches for the largest or smallest sample of a stretch, four lanes at a time. They give
// exactly what the plain walk "take a value when it beats the best so far" gives: values that
// are no numbers never win, the earliest of equal best values is kept, and a starting best that
// is no number is never beaten. Only comparisons are made, so the order of the lanes does not
// matter.
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::engine {

// The larger (Larger = true) or smaller of init and every sample of p[0..count) that is a number,
// as "x > best" (or "x < best") keeps it. Only the value; -0 and +0 count as equal.
template <bool Larger>
inline float extremeOf(const float* p, std::ptrdiff_t count, float init) {
  std::ptrdiff_t i = 0;
  float best = init;
#if defined(__SSE2__)
  if (count >= 8) {
    // maxps (a, b) is "a > b ? a : b": a value that is no number in a never replaces b.
    const float start =
        Larger ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    __m128 m0 = _mm_set1_ps(start), m1 = m0;
    for (; i + 8 <= count; i += 8) {
      const __m128 a = _mm_loadu_ps(p + i), b = _mm_loadu_ps(p + i + 4);
      if constexpr (Larger) {
        m0 = _mm_max_ps(a, m0);
        m1 = _mm_max_ps(b, m1);
      } else {
        m0 = _mm_min_ps(a, m0);
        m1 = _mm_min_ps(b, m1);
      }
    }
    // The lanes hold numbers only (or the start value): fold them to one, then compare once.
    __m128 m = Larger ? _mm_max_ps(m0, m1) : _mm_min_ps(m0, m1);
    const __m128 swapped = _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2));
    m = Larger ? _mm_max_ps(m, swapped) : _mm_min_ps(m, swapped);
    const __m128 next = _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1));
    m = Larger ? _mm_max_ps(m, next) : _mm_min_ps(m, next);
    const float x = _mm_cvtss_f32(m);
    if (Larger ? x > best : x < best) best = x;
  }
#endif
  for (; i < count; ++i)
    if (Larger ? p[i] > best : p[i] < best) best = p[i];
  return best;
}

// The first index of p[0..count) whose sample reaches m (>= m when Larger, <= m otherwise), or
// count when none does.
template <bool Larger>
inline std::ptrdiff_t firstReaching(const float* p, std::ptrdiff_t count, float m) {
  std::ptrdiff_t i = 0;
#if defined(__SSE2__)
  const __m128 mm = _mm_set1_ps(m);
  for (; i + 4 <= count; i += 4) {
    const __m128 a = _mm_loadu_ps(p + i);
    const int mask = _mm_movemask_ps(Larger ? _mm_cmpge_ps(a, mm) : _mm_cmple_ps(a, mm));
    if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; i < count; ++i)
    if (Larger ? p[i] >= m : p[i] <= m) return i;
  return count;
}

// The walk "best = first at index 0; for each later index, take the sample when it beats best"
// over p[0..count): the index it ends on. p[0] is not read; first stands for it.
template <bool Larger>
inline std::ptrdiff_t firstBestIndex(const float* p, std::ptrdiff_t count, float first) {
  if (count <= 1) return 0;
  const float m = extremeOf<Larger>(p + 1, count - 1, first);
  if (!(Larger ? m > first : m < first)) return 0;
  return 1 + firstReaching<Larger>(p + 1, count - 1, m);
}

}  // namespace kv::engine
