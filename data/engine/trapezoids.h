#pragma once
// The trapezoid sum of a peak's samples, exactly as the plain loop
//   for (i = from; i <= to; ++i) area += (v[i - 1] + v[i]) * dt / 2.0f;
// makes it: each trapezoid is the same float expression (halving is exact, so / 2 and * 0.5
// agree on every value), and they are added one by one in sample order. Only the trapezoids are
// formed four at a time; the additions stay a chain.
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::engine {

inline float addTrapezoids(const float* v, std::ptrdiff_t from, std::ptrdiff_t to, float dt,
                           float area) {
  std::ptrdiff_t i = from;
#if defined(__SSE2__)
  const __m128 step = _mm_set1_ps(dt), half = _mm_set1_ps(0.5f);
  for (; i + 3 <= to; i += 4) {
    const __m128 t = _mm_mul_ps(
        _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(v + i - 1), _mm_loadu_ps(v + i)), step), half);
    alignas(16) float four[4];
    _mm_store_ps(four, t);
    area += four[0];
    area += four[1];
    area += four[2];
    area += four[3];
  }
#endif
  for (; i <= to; ++i) area += (v[i - 1] + v[i]) * dt / 2.0f;
  return area;
}

}  // namespace kv::engine
