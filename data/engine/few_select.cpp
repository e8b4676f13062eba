#include "data/engine/few_select.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kv::engine {

namespace {

// The candidates padded to a whole number of eight with NaNs: a NaN has no value below it or at
// it, so it never holds a rank.
constexpr int kPadded = (kMostFew + 7) / 8 * 8;
// Up to this many values a partition is as quick.
constexpr int kFewestCounted = 12;

// Whether a candidate holds rank k among x[0..count): at most k values lie below it and more
// than k at or below it.
struct RankTest {
  const float* x;
  int count, k;
  bool holds(float v) const {
    int below = 0, atOrBelow = 0;
    for (int j = 0; j < count; ++j) {
      below += x[j] < v ? 1 : 0;
      atOrBelow += x[j] <= v ? 1 : 0;
    }
    return below <= k && k < atOrBelow;
  }
};

#if defined(KV_EIGHT_LANES)
// The first of the padded candidates that holds rank k, four at a time (eight with AVX), or none
// (-1). The counts are kept as floats, exact up to far more than kMostFew.
int firstHoldingFour(const float* padded, const RankTest& t) {
  const __m128 one = _mm_set1_ps(1.0f), k = _mm_set1_ps(static_cast<float>(t.k));
  for (int g = 0; g < t.count; g += 4) {
    const __m128 c = _mm_load_ps(padded + g);
    __m128 below = _mm_setzero_ps(), atOrBelow = _mm_setzero_ps();
    for (int j = 0; j < t.count; ++j) {
      const __m128 x = _mm_set1_ps(t.x[j]);
      below = _mm_add_ps(below, _mm_and_ps(_mm_cmplt_ps(x, c), one));
      atOrBelow = _mm_add_ps(atOrBelow, _mm_and_ps(_mm_cmple_ps(x, c), one));
    }
    const int holds = _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(below, k), _mm_cmplt_ps(k, atOrBelow)));
    if (holds != 0) return g + std::countr_zero(static_cast<unsigned>(holds));
  }
  return -1;
}

__attribute__((target("avx"))) int firstHoldingEight(const float* padded, const RankTest& t) {
  const __m256 one = _mm256_set1_ps(1.0f), k = _mm256_set1_ps(static_cast<float>(t.k));
  for (int g = 0; g < t.count; g += 8) {
    const __m256 c = _mm256_load_ps(padded + g);
    // Two sums of each count, over the even and the odd values, so that the adds overlap.
    __m256 below = _mm256_setzero_ps(), atOrBelow = _mm256_setzero_ps();
    __m256 below2 = _mm256_setzero_ps(), atOrBelow2 = _mm256_setzero_ps();
    int j = 0;
    for (; j + 2 <= t.count; j += 2) {
      const __m256 x = _mm256_broadcast_ss(t.x + j), y = _mm256_broadcast_ss(t.x + j + 1);
      below = _mm256_add_ps(below, _mm256_and_ps(_mm256_cmp_ps(x, c, _CMP_LT_OQ), one));
      atOrBelow = _mm256_add_ps(atOrBelow, _mm256_and_ps(_mm256_cmp_ps(x, c, _CMP_LE_OQ), one));
      below2 = _mm256_add_ps(below2, _mm256_and_ps(_mm256_cmp_ps(y, c, _CMP_LT_OQ), one));
      atOrBelow2 = _mm256_add_ps(atOrBelow2, _mm256_and_ps(_mm256_cmp_ps(y, c, _CMP_LE_OQ), one));
    }
    if (j < t.count) {
      const __m256 x = _mm256_broadcast_ss(t.x + j);
      below = _mm256_add_ps(below, _mm256_and_ps(_mm256_cmp_ps(x, c, _CMP_LT_OQ), one));
      atOrBelow = _mm256_add_ps(atOrBelow, _mm256_and_ps(_mm256_cmp_ps(x, c, _CMP_LE_OQ), one));
    }
    below = _mm256_add_ps(below, below2);
    atOrBelow = _mm256_add_ps(atOrBelow, atOrBelow2);
    const int holds = _mm256_movemask_ps(
        _mm256_and_ps(_mm256_cmp_ps(below, k, _CMP_LE_OQ), _mm256_cmp_ps(k, atOrBelow, _CMP_LT_OQ)));
    if (holds != 0) return g + std::countr_zero(static_cast<unsigned>(holds));
  }
  return -1;
}
#endif

int firstHolding(const float* padded, const RankTest& t, bool eightLanes) {
#if defined(KV_EIGHT_LANES)
  return eightLanes ? firstHoldingEight(padded, t) : firstHoldingFour(padded, t);
#else
  (void)eightLanes;
  for (int i = 0; i < t.count; ++i)
    if (t.holds(padded[i])) return i;
  return -1;
#endif
}

}  // namespace

float nthOfFew(float* x, int count, int k, bool eightLanes) {
  // A partition of so few values mispredicts too little to pay for the counting; more than the
  // padded room holds are partitioned too.
  if (count <= kFewestCounted || count > kMostFew) {
    std::nth_element(x, x + k, x + count);
    return x[k];
  }
  alignas(32) float padded[kPadded];
  std::copy(x, x + count, padded);
  std::fill(padded + count, padded + (count + 7) / 8 * 8, std::numeric_limits<float>::quiet_NaN());
  const int at = firstHolding(padded, RankTest{x, count, k}, eightLanes);
  // Equal values that are not zeros have the same bits.
  if (at >= 0 && x[at] != 0.0f) return x[at];
  std::nth_element(x, x + k, x + count);
  return x[k];
}

}  // namespace kv::engine
