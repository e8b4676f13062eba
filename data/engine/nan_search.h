#pragma once
// Whether a stretch of samples holds a value that is no number, four lanes at a time.
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::engine {

inline bool anyNaN(const float* v, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // A lane of an unordered compare is set when either operand is no number: one compare looks
  // at eight samples. The lanes are gathered without a branch per block.
  __m128 found = _mm_setzero_ps();
  for (; i + 16 <= count; i += 16) {
    const __m128 a = _mm_cmpunord_ps(_mm_loadu_ps(v + i), _mm_loadu_ps(v + i + 4));
    const __m128 b = _mm_cmpunord_ps(_mm_loadu_ps(v + i + 8), _mm_loadu_ps(v + i + 12));
    found = _mm_or_ps(found, _mm_or_ps(a, b));
  }
  for (; i + 4 <= count; i += 4) {
    const __m128 x = _mm_loadu_ps(v + i);
    found = _mm_or_ps(found, _mm_cmpunord_ps(x, x));
  }
  if (_mm_movemask_ps(found) != 0) return true;
#endif
  for (; i < count; ++i)
    if (v[i] != v[i]) return true;
  return false;
}

}  // namespace kv::engine
