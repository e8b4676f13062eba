#include "data/engine/bunching.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::engine {

namespace {

float meanOf(const float* p, int b) {
  double s = 0.0;
  for (int k = 0; k < b; ++k) s += p[k];
  return static_cast<float>(s / b);
}

}  // namespace

void bunchMeans(const float* x, std::size_t count, int b, float* out) {
  if (b <= 0) return;
  std::size_t j = 0;
#if defined(__SSE2__)
  // Two bunches side by side, one per lane: each lane adds its own samples in their order, so
  // every sum is the sequential one. Four samples of each bunch are converted at a time.
  if (b % 4 == 0) {
    const __m128d divisor = _mm_set1_pd(static_cast<double>(b));
    // The sum of one quarter of two bunches, four samples of each, added to the lanes in order.
    auto addFour = [](__m128d s, const float* p, const float* q) {
      const __m128 a = _mm_loadu_ps(p), c = _mm_loadu_ps(q);
      const __m128 lo = _mm_unpacklo_ps(a, c);  // p0 q0 p1 q1
      const __m128 hi = _mm_unpackhi_ps(a, c);  // p2 q2 p3 q3
      s = _mm_add_pd(s, _mm_cvtps_pd(lo));
      s = _mm_add_pd(s, _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
      s = _mm_add_pd(s, _mm_cvtps_pd(hi));
      return _mm_add_pd(s, _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
    };
    auto store = [&](float* to, __m128d s) {
      _mm_storel_pi(reinterpret_cast<__m64*>(to), _mm_cvtpd_ps(_mm_div_pd(s, divisor)));
    };
    if (b == 4) {  // the finest scale, the costliest: four bunches a step
      for (; j + 4 <= count; j += 4) {
        const float* p = x + j * 4;
        store(out + j, addFour(_mm_setzero_pd(), p, p + 4));
        store(out + j + 2, addFour(_mm_setzero_pd(), p + 8, p + 12));
      }
    }
    for (; j + 2 <= count; j += 2) {
      const float* p = x + j * static_cast<std::size_t>(b);
      const float* q = p + b;
      __m128d s = _mm_setzero_pd();
      int k = 0;
      for (; k + 16 <= b; k += 16) {
        s = addFour(s, p + k, q + k);
        s = addFour(s, p + k + 4, q + k + 4);
        s = addFour(s, p + k + 8, q + k + 8);
        s = addFour(s, p + k + 12, q + k + 12);
      }
      for (; k < b; k += 4) s = addFour(s, p + k, q + k);
      store(out + j, s);
    }
  }
#endif
  for (; j < count; ++j) out[j] = meanOf(x + j * static_cast<std::size_t>(b), b);
}

}  // namespace kv::engine
