#include "data/engine/glitches.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/engine/vector_lanes.h"

namespace kv::engine {

namespace {

// Whether a sample of [from, to) may stand off the mean of its neighbours by more than least:
// the first test below, four samples at a time, or eight. The samples past the last whole
// vector are left to the caller (returned as where the vectors stop).
std::size_t offInVectors(const float* x, std::size_t from, std::size_t to, float least,
                         bool& any) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128 half = _mm_set1_ps(0.5f), bound = _mm_set1_ps(least);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 found = _mm_setzero_ps();
  for (; i + 4 <= to; i += 4) {
    const __m128 mean =
        _mm_mul_ps(half, _mm_add_ps(_mm_loadu_ps(x + i - 1), _mm_loadu_ps(x + i + 1)));
    const __m128 off = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(x + i), mean), magnitude);
    found = _mm_or_ps(found, _mm_cmpgt_ps(off, bound));
  }
  any = _mm_movemask_ps(found) != 0;
#endif
  return i;
}

#if defined(KV_EIGHT_LANES)
__attribute__((target("avx"))) std::size_t offInEights(const float* x, std::size_t from,
                                                       std::size_t to, float least, bool& any) {
  const __m256 half = _mm256_set1_ps(0.5f), bound = _mm256_set1_ps(least);
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  __m256 found = _mm256_setzero_ps();
  std::size_t i = from;
  for (; i + 8 <= to; i += 8) {
    const __m256 mean = _mm256_mul_ps(
        half, _mm256_add_ps(_mm256_loadu_ps(x + i - 1), _mm256_loadu_ps(x + i + 1)));
    const __m256 off = _mm256_and_ps(_mm256_sub_ps(_mm256_loadu_ps(x + i), mean), magnitude);
    found = _mm256_or_ps(found, _mm256_cmp_ps(off, bound, _CMP_GT_OS));
  }
  any = _mm256_movemask_ps(found) != 0;
  return i;
}
#endif

}  // namespace

std::vector<Glitch> findGlitches(const std::vector<float>& v, float noise, bool eightLanes) {
  std::vector<Glitch> out;
  const std::size_t n = v.size();
  if (n < 5) return out;
  const float least = 8.0f * noise;
  const float* x = v.data();
  // Nearly every sample fails the first test: blocks of them are tested without a branch, and
  // only a block with a sample that passes is looked into.
  constexpr std::size_t kBlock = 64;
  for (std::size_t from = 2; from + 2 < n; from += kBlock) {
    const std::size_t to = std::min(n - 2, from + kBlock);
    bool any = false;
#if defined(KV_EIGHT_LANES)
    std::size_t i = eightLanes ? offInEights(x, from, to, least, any)
                               : offInVectors(x, from, to, least, any);
#else
    (void)eightLanes;
    std::size_t i = offInVectors(x, from, to, least, any);
#endif
    for (; i < to; ++i) any |= std::fabs(x[i] - 0.5f * (x[i - 1] + x[i + 1])) > least;
    if (!any) continue;
    for (std::size_t i = from; i < to; ++i) {
      const float mean = 0.5f * (x[i - 1] + x[i + 1]);
      const float off = std::fabs(x[i] - mean);
      // A sample that is no number fails every test.
      if (!(off > least)) continue;
      const float calm = 0.5f * off;
      if (std::fabs(x[i + 1] - x[i - 1]) < calm && std::fabs(x[i - 1] - x[i - 2]) < calm &&
          std::fabs(x[i + 2] - x[i + 1]) < calm && std::isfinite(mean))
        out.push_back({static_cast<std::int32_t>(i), x[i], mean});
    }
  }
  return out;
}

}  // namespace kv::engine
