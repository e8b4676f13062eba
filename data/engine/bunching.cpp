#include "data/engine/bunching.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/engine/vector_lanes.h"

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

// Four samples each of two bunches, widened side by side: (a0, c0), (a1, c1), (a2, c2), (a3, c3).
struct Widened {
  __m128d w0, w1, w2, w3;
};

inline Widened widen(__m128 a, __m128 c) {
  const __m128 lo = _mm_unpacklo_ps(a, c);  // a0 c0 a1 c1
  const __m128 hi = _mm_unpackhi_ps(a, c);  // a2 c2 a3 c3
  return {_mm_cvtps_pd(lo), _mm_cvtps_pd(_mm_movehl_ps(lo, lo)), _mm_cvtps_pd(hi),
          _mm_cvtps_pd(_mm_movehl_ps(hi, hi))};
}

// The widened samples added to s in their order, lane by lane.
inline __m128d addIn(__m128d s, const Widened& w) {
  return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(s, w.w0), w.w1), w.w2), w.w3);
}

inline void storeMeans(float* to, __m128d s, __m128d divisor) {
  _mm_storel_pi(reinterpret_cast<__m64*>(to), _mm_cvtpd_ps(_mm_div_pd(s, divisor)));
}
#endif

#if defined(KV_EIGHT_LANES)
// Four bunches side by side in one vector of four doubles: four samples of each are loaded at
// once and turned across, so that each add takes the next sample of all four, in order. Returns
// where the whole fours end.
__attribute__((target("avx"))) std::size_t fourBunchesAtOnce(const float* x, std::size_t count,
                                                             int b, float* out) {
  const __m256d divisor = _mm256_set1_pd(static_cast<double>(b));
  const auto step = static_cast<std::size_t>(b);
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4) {
    const float* p = x + j * step;
    __m256d s = _mm256_setzero_pd();
    std::size_t k = 0;
    for (; k + 4 <= step; k += 4) {
      __m128 r0 = _mm_loadu_ps(p + k), r1 = _mm_loadu_ps(p + step + k),
             r2 = _mm_loadu_ps(p + 2 * step + k), r3 = _mm_loadu_ps(p + 3 * step + k);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r0: sample k of the four bunches, r1: k + 1, ...
      s = _mm256_add_pd(s, _mm256_cvtps_pd(r0));
      s = _mm256_add_pd(s, _mm256_cvtps_pd(r1));
      s = _mm256_add_pd(s, _mm256_cvtps_pd(r2));
      s = _mm256_add_pd(s, _mm256_cvtps_pd(r3));
    }
    for (; k < step; ++k)
      s = _mm256_add_pd(s, _mm256_cvtps_pd(_mm_set_ps(p[3 * step + k], p[2 * step + k],
                                                      p[step + k], p[k])));
    _mm_storeu_ps(out + j, _mm256_cvtpd_ps(_mm256_div_pd(s, divisor)));
  }
  return j;
}
#endif

}  // namespace

void bunchMeans(const float* x, std::size_t count, int b, float* out, bool eightLanes) {
  if (b <= 0) return;
  std::size_t j = 0;
#if defined(KV_EIGHT_LANES)
  if (eightLanes) j = fourBunchesAtOnce(x, count, b, out);
#else
  (void)eightLanes;
#endif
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
  // Four bunches side by side, each in its own order: the sums do not wait on each other.
  const auto step = static_cast<std::size_t>(b);
  for (; j + 4 <= count; j += 4) {
    const float* p = x + j * step;
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < step; ++k)
      for (std::size_t c = 0; c < 4; ++c) sum[c] += p[c * step + k];
    for (std::size_t c = 0; c < 4; ++c) out[j + c] = static_cast<float>(sum[c] / b);
  }
  for (; j < count; ++j) out[j] = static_cast<float>(sumOf(x + j * step, b) / b);
}

namespace {

// The running total of the sixteens' sums and the sum of its magnitudes (see SixteenTotals); kept
// in a local, not in the result, which the stores of totals might alias.
struct RunningTotals {
  double* totals;
  double total = 0.0, magnitudes = 0.0;

  void add(double sum, std::size_t at) {
    total += sum;
    totals[at] = total;
    magnitudes += std::fabs(total);
  }
};

#if defined(__SSE2__)
// Two bunches of sixteen side by side, p's in the low lanes and those of q = p + 16 in the high
// ones: their means of four to f4 (p's, then q's), of sixteen to f16, their largest magnitudes
// into top. Returns the two sums of sixteen.
inline __m128d bunchTwoSixteens(const float* p, float* f4, float* f16, __m128& top) {
  const __m128d quarter = _mm_set1_pd(0.25), sixteenth = _mm_set1_pd(0.0625);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const float* q = p + 16;
  const __m128 p0 = _mm_loadu_ps(p), p1 = _mm_loadu_ps(p + 4);
  const __m128 p2 = _mm_loadu_ps(p + 8), p3 = _mm_loadu_ps(p + 12);
  const __m128 q0 = _mm_loadu_ps(q), q1 = _mm_loadu_ps(q + 4);
  const __m128 q2 = _mm_loadu_ps(q + 8), q3 = _mm_loadu_ps(q + 12);
  const __m128 mp = _mm_max_ps(_mm_max_ps(_mm_and_ps(p0, magnitude), _mm_and_ps(p1, magnitude)),
                               _mm_max_ps(_mm_and_ps(p2, magnitude), _mm_and_ps(p3, magnitude)));
  const __m128 mq = _mm_max_ps(_mm_max_ps(_mm_and_ps(q0, magnitude), _mm_and_ps(q1, magnitude)),
                               _mm_max_ps(_mm_and_ps(q2, magnitude), _mm_and_ps(q3, magnitude)));
  top = _mm_max_ps(top, _mm_max_ps(mp, mq));
  // Each sample is widened once, beside its fellow of the other bunch, and serves both its
  // four's sum and its sixteen's; the sixteens go on from the sums of their first fours.
  const Widened w0 = widen(p0, q0);
  const __m128d f0 = addIn(_mm_setzero_pd(), w0);
  const Widened w1 = widen(p1, q1);
  const __m128d f1 = addIn(_mm_setzero_pd(), w1);
  __m128d s = addIn(f0, w1);
  const Widened w2 = widen(p2, q2);
  const __m128d f2 = addIn(_mm_setzero_pd(), w2);
  s = addIn(s, w2);
  const Widened w3 = widen(p3, q3);
  const __m128d f3 = addIn(_mm_setzero_pd(), w3);
  s = addIn(s, w3);
  // The means of four, p's then q's. A quarter and a sixteenth are exact: multiplying by them
  // rounds the same quotient as dividing does.
  const __m128 m01 =
      _mm_unpacklo_ps(_mm_cvtpd_ps(_mm_mul_pd(f0, quarter)), _mm_cvtpd_ps(_mm_mul_pd(f1, quarter)));
  const __m128 m23 =
      _mm_unpacklo_ps(_mm_cvtpd_ps(_mm_mul_pd(f2, quarter)), _mm_cvtpd_ps(_mm_mul_pd(f3, quarter)));
  _mm_storeu_ps(f4, _mm_movelh_ps(m01, m23));
  _mm_storeu_ps(f4 + 4, _mm_movehl_ps(m23, m01));
  _mm_storel_pi(reinterpret_cast<__m64*>(f16), _mm_cvtpd_ps(_mm_mul_pd(s, sixteenth)));
  return s;
}
#endif

// One bunch of sixteen at p: its means of four to f4, of sixteen to f16, its largest magnitude
// into largest. Returns its sum.
inline double bunchOneSixteen(const float* p, float* f4, float* f16, float& largest) {
  for (int i = 0; i < 16; ++i) largest = std::max(largest, std::fabs(p[i]));
  for (int j = 0; j < 4; ++j) f4[j] = static_cast<float>(sumOf(p + 4 * j, 4) / 4);
  double sum = sumOf(p, 4);
  for (int i = 4; i < 16; ++i) sum += p[i];
  *f16 = static_cast<float>(sum / 16);
  return sum;
}

}  // namespace

SixteenTotals bunchFoursAndSixteens(const float* x, std::size_t count4, std::vector<float>& fours,
                                    std::vector<float>* sixteens, double* totals) {
  const std::size_t count16 = count4 / 4;
  fours.reserve(fours.size() + count4);
  if (sixteens) sixteens->reserve(sixteens->size() + count16);
  float largest = 0.0f;
  RunningTotals running{totals};
  totals[0] = 0.0;
  // The means pass through buffers that stay in the cache on their way into the vectors.
  constexpr std::size_t kChunk = 512;  // bunches of sixteen
  float toFours[4 * kChunk], toSixteens[kChunk];
#if defined(__SSE2__)
  __m128 top = _mm_setzero_ps();
#endif
  for (std::size_t k = 0; k < count16;) {
    const std::size_t chunkEnd = std::min(count16, k + kChunk);
    float* f4 = toFours;
    float* f16 = toSixteens;
#if defined(__SSE2__)
    for (; k + 2 <= chunkEnd; k += 2, f4 += 8, f16 += 2) {
      const __m128d s = bunchTwoSixteens(x + 16 * k, f4, f16, top);
      running.add(_mm_cvtsd_f64(s), k + 1);
      running.add(_mm_cvtsd_f64(_mm_unpackhi_pd(s, s)), k + 2);
    }
#endif
    for (; k < chunkEnd; ++k, f4 += 4, ++f16)
      running.add(bunchOneSixteen(x + 16 * k, f4, f16, largest), k + 1);
    fours.insert(fours.end(), toFours, f4);
    if (sixteens) sixteens->insert(sixteens->end(), toSixteens, f16);
  }
#if defined(__SSE2__)
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, top);
  largest = std::max({largest, lanes[0], lanes[1], lanes[2], lanes[3]});
#endif
  // The fours after the last sixteen.
  for (std::size_t j = 4 * count16; j < count4; ++j) {
    const float* p = x + 4 * j;
    for (int i = 0; i < 4; ++i) largest = std::max(largest, std::fabs(p[i]));
    fours.push_back(static_cast<float>(sumOf(p, 4) / 4));
  }
  return SixteenTotals{largest, running.magnitudes};
}

}  // namespace kv::engine
