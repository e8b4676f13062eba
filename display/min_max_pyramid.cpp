#include "display/min_max_pyramid.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();  // a block without finite values
constexpr std::size_t kFan = 16;

inline float lower(float a, float b) { return b < a ? b : a; }
inline float upper(float a, float b) { return a < b ? b : a; }
// False for NaN and both infinities.
inline bool finite(float x) { return x - x == 0.0f; }

#if defined(__SSE2__)
// Extremes of 16 children in four vector steps. The minimum and maximum instructions keep their
// second operand when the first is NaN, so a sample turned into NaN is left out.
template <bool kSamples>
inline void extremes16(const float* lo, const float* hi, float& outLo, float& outHi) {
  __m128 l = _mm_set1_ps(kNone), h = _mm_set1_ps(-kNone);
  for (int q = 0; q < 4; ++q) {
    __m128 a = _mm_loadu_ps(lo + 4 * q);
    __m128 b = a;
    if constexpr (kSamples) {
      // x + x * 0 is x itself when x is finite and NaN when it is infinite or NaN.
      a = b = _mm_add_ps(a, _mm_mul_ps(a, _mm_setzero_ps()));
    } else {
      b = _mm_loadu_ps(hi + 4 * q);
    }
    l = _mm_min_ps(a, l);
    h = _mm_max_ps(b, h);
  }
  l = _mm_min_ps(l, _mm_movehl_ps(l, l));
  l = _mm_min_ss(l, _mm_shuffle_ps(l, l, 1));
  h = _mm_max_ps(h, _mm_movehl_ps(h, h));
  h = _mm_max_ss(h, _mm_shuffle_ps(h, h, 1));
  outLo = _mm_cvtss_f32(l);
  outHi = _mm_cvtss_f32(h);
}
#else
template <bool kSamples>
inline void extremes16(const float* lo, const float* hi, float& outLo, float& outHi) {
  float l = kNone, h = -kNone;
  for (std::size_t i = 0; i < kFan; ++i) {
    if constexpr (kSamples) {
      if (!finite(lo[i])) continue;
    }
    l = lower(l, lo[i]);
    h = upper(h, hi[i]);
  }
  outLo = l;
  outHi = h;
}
#endif

// Blocks [first, last) of a level from its children (the samples for level 0; there lo and hi
// are the same array). The last block may have fewer than 16 children.
template <bool kSamples>
void fillBlocks(const float* lo, const float* hi, std::size_t children, std::size_t first,
                std::size_t last, float* outLo, float* outHi) {
  const std::size_t whole = std::min(last, children / kFan);
  for (std::size_t b = first; b < whole; ++b)
    extremes16<kSamples>(lo + b * kFan, hi + b * kFan, outLo[b], outHi[b]);
  for (std::size_t b = std::max(first, whole); b < last; ++b) {
    float l = kNone, h = -kNone;
    for (std::size_t i = b * kFan; i < children; ++i) {
      if constexpr (kSamples) {
        if (!finite(lo[i])) continue;
      }
      l = lower(l, lo[i]);
      h = upper(h, hi[i]);
    }
    outLo[b] = l;
    outHi[b] = h;
  }
}

}  // namespace

void MinMaxPyramid::clear() {
  levels_.clear();
  count_ = 0;
}

void MinMaxPyramid::rebuild(const std::vector<float>& samples) {
  clear();
  reserve(samples.size());
  extend(samples);
}

void MinMaxPyramid::reserve(std::size_t n) {
  for (std::size_t k = 0; n > 1; ++k) {
    n = (n + kFan - 1) >> kFanShift;  // the blocks of level k
    if (levels_.size() <= k) levels_.emplace_back();
    levels_[k].min.reserve(n);
    levels_[k].max.reserve(n);
  }
}

void MinMaxPyramid::extend(const std::vector<float>& samples) {
  if (samples.size() < count_) clear();
  const std::size_t n = samples.size();
  if (n == count_) return;
  // Level k from level k-1 (level 0 from the samples); only the blocks that hold new samples
  // (the last old partial block and the new ones) are recomputed.
  std::size_t childCount = n;
  for (std::size_t k = 0; childCount > 1; ++k) {
    const std::size_t blocks = (childCount + kFan - 1) >> kFanShift;
    if (levels_.size() <= k) levels_.emplace_back();
    Level& L = levels_[k];
    L.min.resize(blocks);
    L.max.resize(blocks);
    const std::size_t first = count_ >> (kFanShift * (k + 1));
    if (k == 0)
      fillBlocks<true>(samples.data(), samples.data(), childCount, first, blocks, L.min.data(),
                       L.max.data());
    else
      fillBlocks<false>(levels_[k - 1].min.data(), levels_[k - 1].max.data(), childCount, first,
                        blocks, L.min.data(), L.max.data());
    childCount = blocks;
  }
  count_ = n;
}

bool MinMaxPyramid::minMax(const std::vector<float>& samples, std::size_t from, std::size_t to,
                           float& min, float& max) const {
  to = std::min({to, count_, samples.size()});
  if (from >= to) return false;
  float lo = kNone, hi = -kNone;
  // Samples count only when finite; the levels above already hold finite extremes (or kNone).
  auto scanSamples = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      if (!finite(samples[i])) continue;
      lo = lower(lo, samples[i]);
      hi = upper(hi, samples[i]);
    }
  };
  auto scanLevel = [&](const Level& L, std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      lo = lower(lo, L.min[i]);
      hi = upper(hi, L.max[i]);
    }
  };
  auto scan = [&](std::size_t k, std::size_t a, std::size_t b) {
    if (k == 0)
      scanSamples(a, b);
    else
      scanLevel(levels_[k - 1], a, b);
  };
  // [a, b) in entries of level k (samples at k = 0). The ragged ends that do not fill a block
  // of the next level are scanned here (at most 15 entries each); the whole blocks between
  // them are left to the next level.
  std::size_t a = from, b = to;
  for (std::size_t k = 0;; ++k) {
    const std::size_t a2 = (a + (std::size_t(1) << kFanShift) - 1) >> kFanShift;
    const std::size_t b2 = b >> kFanShift;
    if (k == levels_.size() || a2 >= b2) {
      scan(k, a, b);
      break;
    }
    scan(k, a, a2 << kFanShift);
    scan(k, b2 << kFanShift, b);
    a = a2;
    b = b2;
  }
  if (hi < lo) return false;
  min = lo;
  max = hi;
  return true;
}

}  // namespace kv
