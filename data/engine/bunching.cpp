#include "data/engine/bunching.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::engine {

namespace {

double sumOf(const float* p, int b) {
  double s = 0.0;
  for (int k = 0; k < b; ++k) s += p[k];
  return s;
}

#if defined(__SSE2__)
// Two bunches side by side, one per lane: each lane adds its own samples in their order, so
// every sum is the sequential one. a holds four samples of the first bunch, c of the second.
inline __m128d addFour(__m128d s, __m128 a, __m128 c) {
  const __m128 lo = _mm_unpacklo_ps(a, c);  // a0 c0 a1 c1
  const __m128 hi = _mm_unpackhi_ps(a, c);  // a2 c2 a3 c3
  s = _mm_add_pd(s, _mm_cvtps_pd(lo));
  s = _mm_add_pd(s, _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
  s = _mm_add_pd(s, _mm_cvtps_pd(hi));
  return _mm_add_pd(s, _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
}

inline void storeMeans(float* to, __m128d s, __m128d divisor) {
  _mm_storel_pi(reinterpret_cast<__m64*>(to), _mm_cvtpd_ps(_mm_div_pd(s, divisor)));
}
#endif

}  // namespace

void bunchMeans(const float* x, std::size_t count, int b, float* out) {
  if (b <= 0) return;
  std::size_t j = 0;
#if defined(__SSE2__)
  if (b % 4 == 0) {
    const __m128d divisor = _mm_set1_pd(static_cast<double>(b));
    for (; j + 2 <= count; j += 2) {
      const float* p = x + j * static_cast<std::size_t>(b);
      const float* q = p + b;
      __m128d s = _mm_setzero_pd();
      int k = 0;
      for (; k + 16 <= b; k += 16) {
        s = addFour(s, _mm_loadu_ps(p + k), _mm_loadu_ps(q + k));
        s = addFour(s, _mm_loadu_ps(p + k + 4), _mm_loadu_ps(q + k + 4));
        s = addFour(s, _mm_loadu_ps(p + k + 8), _mm_loadu_ps(q + k + 8));
        s = addFour(s, _mm_loadu_ps(p + k + 12), _mm_loadu_ps(q + k + 12));
      }
      for (; k < b; k += 4) s = addFour(s, _mm_loadu_ps(p + k), _mm_loadu_ps(q + k));
      storeMeans(out + j, s, divisor);
    }
  }
#endif
  for (; j < count; ++j)
    out[j] = static_cast<float>(sumOf(x + j * static_cast<std::size_t>(b), b) / b);
}

FourBunchTotals bunchMeansOfFour(const float* x, std::size_t count, float* out, double* totals) {
  std::size_t j = 0;
  FourBunchTotals r;
  double total = 0.0;
  totals[0] = 0.0;
  auto addTotal = [&](double sum, std::size_t at) {
    total += sum;
    totals[at] = total;
    r.magnitudes += std::fabs(total);
  };
#if defined(__SSE2__)
  const __m128d divisor = _mm_set1_pd(4.0);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 top = _mm_setzero_ps();
  for (; j + 4 <= count; j += 4) {
    const float* p = x + j * 4;
    const __m128 a = _mm_loadu_ps(p), c = _mm_loadu_ps(p + 4);
    const __m128 d = _mm_loadu_ps(p + 8), e = _mm_loadu_ps(p + 12);
    top =
        _mm_max_ps(top, _mm_max_ps(_mm_max_ps(_mm_and_ps(a, magnitude), _mm_and_ps(c, magnitude)),
                                   _mm_max_ps(_mm_and_ps(d, magnitude), _mm_and_ps(e, magnitude))));
    const __m128d s01 = addFour(_mm_setzero_pd(), a, c);
    const __m128d s23 = addFour(_mm_setzero_pd(), d, e);
    storeMeans(out + j, s01, divisor);
    storeMeans(out + j + 2, s23, divisor);
    addTotal(_mm_cvtsd_f64(s01), j + 1);
    addTotal(_mm_cvtsd_f64(_mm_unpackhi_pd(s01, s01)), j + 2);
    addTotal(_mm_cvtsd_f64(s23), j + 3);
    addTotal(_mm_cvtsd_f64(_mm_unpackhi_pd(s23, s23)), j + 4);
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, top);
  r.largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
  for (; j < count; ++j) {
    const float* p = x + j * 4;
    for (int k = 0; k < 4; ++k) r.largest = std::max(r.largest, std::fabs(p[k]));
    const double sum = sumOf(p, 4);
    out[j] = static_cast<float>(sum / 4);
    addTotal(sum, j + 1);
  }
  return r;
}

}  // namespace kv::engine
