#pragma once
// The detector's derivative, sample by sample: the difference of consecutive samples rounded to
// four decimals (RoundToDecimals (x, 4): half away from zero, in double). Only its sign is ever
// used (and whether it is a number at all), so it is found without a division, a block of samples
// at a time, four at a time where the instruction set allows.
//
// Counts are the samples times 1e4 (exact in double) rounded half away from zero; below 1e7 in
// magnitude two different counts are two different rounded floats, so the sign of the rounded
// difference is the sign of the difference of counts. Larger values, and values that are no
// numbers, take the full rounding.
#include <algorithm>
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
  static constexpr int kBlock = 2048;

  explicit DerivativeSigns(const std::vector<float>& v) : v_(v) {}

  // Finds the derivatives of samples i .. i + blockSize () - 1 (those of them before the last
  // sample); valid until the next fill. i >= 1.
  void fill(int i) {
    const int n = static_cast<int>(v_.size());
    base_ = i;
    filled_ = std::max(0, std::min(kBlock, n - i));
    const float* x = v_.data() + (i - 1);  // x[0] is the sample before i
    int j = 0;
#if defined(__SSE2__)
    // Two samples more than 2e-4 apart, both below 999 in magnitude, round to different
    // counts in the same order: their sign is that of their float difference (its rounding
    // error is far below the margin). Closer ones, larger ones and no numbers are counted.
    const __m128 margin = _mm_set1_ps(2.0e-4f), large = _mm_set1_ps(999.0f),
                 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f),
                 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 minusMargin = _mm_sub_ps(_mm_setzero_ps(), margin);
    for (; j + 4 <= filled_; j += 4) {
      const __m128 prev = _mm_loadu_ps(x + j), cur = _mm_loadu_ps(x + j + 1);
      const __m128 diff = _mm_sub_ps(cur, prev);
      const __m128 small = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(prev, absMask), large),
                                      _mm_cmplt_ps(_mm_and_ps(cur, absMask), large));
      const __m128 up = _mm_cmpgt_ps(diff, margin), down = _mm_cmplt_ps(diff, minusMargin);
      _mm_storeu_ps(d_.data() + j, _mm_or_ps(_mm_and_ps(up, one), _mm_and_ps(down, minusOne)));
      const int sure = _mm_movemask_ps(_mm_and_ps(small, _mm_or_ps(up, down)));
      if (sure != 0xf)
        for (int m = 0; m < 4; ++m)
          if (!(sure & (1 << m))) d_[j + m] = exact(x[j + m + 1], x[j + m]);
    }
#endif
    for (; j < filled_; ++j) d_[j] = exact(x[j + 1], x[j]);
  }
  int base() const { return base_; }
  int blockSize() const { return filled_; }
  // The derivative of sample i, base () <= i < base () + blockSize ().
  float operator[](int i) const { return d_[static_cast<std::size_t>(i - base_)]; }

  // The derivative of cur over prev by its definition (counts where they cover both).
  static float exact(float cur, float prev) {
    const double c = static_cast<double>(cur) * 10000.0, p = static_cast<double>(prev) * 10000.0;
    if (std::fabs(c) < 1.0e7 && std::fabs(p) < 1.0e7) {
      const auto rc = static_cast<std::int64_t>(c > 0 ? c + 0.5 : c - 0.5);
      const auto rp = static_cast<std::int64_t>(p > 0 ? p + 0.5 : p - 0.5);
      return static_cast<float>((rc > rp) - (rc < rp));
    }
    return RoundToDecimals(cur, 4) - RoundToDecimals(prev, 4);
  }

 private:
  const std::vector<float>& v_;
  int base_ = 0, filled_ = 0;
  std::array<float, kBlock> d_{};
};

}  // namespace kv::engine
