#include "display/min_max_pyramid.h"

#include <algorithm>

namespace kv {

void MinMaxPyramid::clear() {
  levels_.clear();
  count_ = 0;
}

void MinMaxPyramid::rebuild(const std::vector<float>& samples) {
  clear();
  extend(samples);
}

void MinMaxPyramid::extend(const std::vector<float>& samples) {
  if (samples.size() < count_) clear();
  const std::size_t n = samples.size();
  if (n == count_) return;
  // Level k from level k-1 (level 0 from the samples); only the blocks that hold new samples
  // (the last old partial block and the new ones) are recomputed.
  std::size_t childCount = n;
  for (std::size_t k = 0; childCount > 1; ++k) {
    const std::size_t blocks = (childCount + 15) >> kFanShift;
    if (levels_.size() <= k) levels_.emplace_back();
    Level& L = levels_[k];
    L.min.resize(blocks);
    L.max.resize(blocks);
    for (std::size_t b = count_ >> (kFanShift * (k + 1)); b < blocks; ++b) {
      const std::size_t a = b << kFanShift;
      const std::size_t e = std::min(a + 16, childCount);
      const float* cmin = k == 0 ? samples.data() : levels_[k - 1].min.data();
      const float* cmax = k == 0 ? samples.data() : levels_[k - 1].max.data();
      float lo = cmin[a], hi = cmax[a];
      for (std::size_t i = a + 1; i < e; ++i) {
        lo = std::min(lo, cmin[i]);
        hi = std::max(hi, cmax[i]);
      }
      L.min[b] = lo;
      L.max[b] = hi;
    }
    childCount = blocks;
  }
  count_ = n;
}

bool MinMaxPyramid::minMax(const std::vector<float>& samples, std::size_t from, std::size_t to,
                           float& min, float& max) const {
  to = std::min({to, count_, samples.size()});
  if (from >= to) return false;
  float lo = samples[from], hi = samples[from];
  auto scan = [&](const float* mins, const float* maxs, std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      lo = std::min(lo, mins[i]);
      hi = std::max(hi, maxs[i]);
    }
  };
  // [a, b) in entries of level k (samples at k = 0). The ragged ends that do not fill a block
  // of the next level are scanned here (at most 15 entries each); the whole blocks between
  // them are left to the next level.
  std::size_t a = from, b = to;
  for (std::size_t k = 0;; ++k) {
    const float* mins = k == 0 ? samples.data() : levels_[k - 1].min.data();
    const float* maxs = k == 0 ? samples.data() : levels_[k - 1].max.data();
    const std::size_t a2 = (a + (std::size_t(1) << kFanShift) - 1) >> kFanShift;
    const std::size_t b2 = b >> kFanShift;
    if (k == levels_.size() || a2 >= b2) {
      scan(mins, maxs, a, b);
      break;
    }
    scan(mins, maxs, a, a2 << kFanShift);
    scan(mins, maxs, b2 << kFanShift, b);
    a = a2;
    b = b2;
  }
  min = lo;
  max = hi;
  return true;
}

}  // namespace kv
