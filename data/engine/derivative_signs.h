#pragma once
// The detector's derivative, sample by sample: the difference of consecutive samples rounded to
// four decimals (RoundToDecimals (x, 4): half away from zero, in double). Only its sign is ever
// used (and whether it is a number at all), so it is found from whole counts of 1e-4 without a
// division, a block of samples at a time, four at a time where the instruction set allows.
//
// Counts are the samples times 1e4 (exact in double) rounded half away from zero; below 1e7 in
// magnitude they fit an int32 and two different counts are two different rounded floats, so the
// sign of the rounded difference is the sign of the difference of counts. Larger values, and
// values that are no numbers, take the full rounding.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/float_math.h"

namespace kv::engine {

class DerivativeSigns {
 public:
  explicit DerivativeSigns(const std::vector<float>& v) : v_(v) {}

  // The derivative at sample i (1 <= i < the sample count), asked for with growing i.
  float at(int i) {
    const int k = i - base_;
    if (k < 0 || k >= filled_) {
      fill(i);
      return d_[0];
    }
    return d_[static_cast<std::size_t>(k)];
  }

 private:
  static constexpr int kBlock = 2048;
  static constexpr std::int32_t kNoCount = std::numeric_limits<std::int32_t>::min();

  static std::int32_t countOf(float x) {
    const double y = static_cast<double>(x) * 10000.0;
    if (!(std::fabs(y) < 1.0e7)) return kNoCount;
    return static_cast<std::int32_t>(y > 0 ? y + 0.5 : y - 0.5);
  }

  void fill(int i) {
    const int n = static_cast<int>(v_.size());
    base_ = i;
    filled_ = std::min(kBlock, n - i);
    const float* x = v_.data() + (i - 1);  // x[0] is the sample before i
    // c_[k] is the count of x[k], for k = 0..filled_.
    int k = 0;
#if defined(__SSE2__)
    const __m128d scale = _mm_set1_pd(10000.0), limit = _mm_set1_pd(1.0e7), half = _mm_set1_pd(0.5),
                  signBit = _mm_set1_pd(-0.0);
    auto counts2 = [&](__m128d y) {
      // Lanes outside the counts are marked afterwards.
      const __m128d rounded = _mm_add_pd(y, _mm_or_pd(half, _mm_and_pd(y, signBit)));
      return _mm_cvttpd_epi32(rounded);
    };
    for (; k + 4 <= filled_ + 1; k += 4) {
      const __m128 f = _mm_loadu_ps(x + k);
      const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(f), scale);
      const __m128d hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), scale);
      const __m128d inLo = _mm_cmplt_pd(_mm_andnot_pd(signBit, lo), limit);
      const __m128d inHi = _mm_cmplt_pd(_mm_andnot_pd(signBit, hi), limit);
      const __m128i c = _mm_unpacklo_epi64(counts2(lo), counts2(hi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(c_.data() + k), c);
      if ((_mm_movemask_pd(inLo) & _mm_movemask_pd(inHi)) != 3)
        for (int j = k; j < k + 4; ++j)
          if (!(std::fabs(static_cast<double>(x[j]) * 10000.0) < 1.0e7)) c_[j] = kNoCount;
    }
#endif
    for (; k <= filled_; ++k) c_[static_cast<std::size_t>(k)] = countOf(x[k]);
    int j = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_set1_epi32(kNoCount);
    for (; j + 4 <= filled_; j += 4) {
      const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c_.data() + j));
      const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c_.data() + j + 1));
      // (cur > prev) - (cur < prev), with true as -1 in each comparison.
      const __m128i sign = _mm_sub_epi32(_mm_cmpgt_epi32(prev, cur), _mm_cmpgt_epi32(cur, prev));
      _mm_storeu_ps(d_.data() + j, _mm_cvtepi32_ps(sign));
      const __m128i odd = _mm_or_si128(_mm_cmpeq_epi32(prev, none), _mm_cmpeq_epi32(cur, none));
      if (_mm_movemask_epi8(odd) != 0)
        for (int m = j; m < j + 4; ++m) signAt(m, x);
    }
#endif
    for (; j < filled_; ++j) signAt(j, x);
  }

  void signAt(int j, const float* x) {
    const std::int32_t cur = c_[j + 1], prev = c_[j];
    if (cur != kNoCount && prev != kNoCount)
      d_[j] = static_cast<float>((cur > prev) - (cur < prev));
    else
      d_[j] = RoundToDecimals(x[j + 1], 4) - RoundToDecimals(x[j], 4);
  }

  const std::vector<float>& v_;
  int base_ = 0, filled_ = 0;
  std::array<std::int32_t, kBlock + 4> c_{};
  std::array<float, kBlock> d_{};
};

}  // namespace kv::engine
