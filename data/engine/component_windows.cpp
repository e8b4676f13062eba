#include "data/engine/component_windows.h"

#include <algorithm>
#include <limits>

#include "data/engine/numeric.h"

namespace kv {

float windowHalfWidth(const ComponentRow& row) {
  if (engine::toIntSat(row.WindowKind) == 1) return row.Window;
  float r = row.RetTime;
  if (row.RetTime > 20.0f)
    r = 20.0f;
  else if (row.RetTime > 10.0f)
    r = 10.0f;
  return r * row.Window / 100.0f;
}

ComponentWindows::ComponentWindows(const std::vector<ComponentRow>& rows) : rows_(rows) {
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  reachedStart_.reserve(rows.size());
  float reached = kNone;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ComponentRow& row = rows[i];
    const float w = windowHalfWidth(row);
    const float lo = row.RetTime - w, hi = row.RetTime + w;
    // A time lies before some window up to row i exactly when it lies before the latest start so
    // far; a NaN start has no time before it and is passed over.
    if (lo > reached) reached = lo;
    reachedStart_.push_back(reached);
    // A window whose ends are reversed or not numbers holds no time at all.
    if (lo <= hi) byStart_.push_back({lo, hi, i});
  }
  std::sort(byStart_.begin(), byStart_.end(),
            [](const Window& a, const Window& b) { return a.lo < b.lo; });
  starts_.reserve(byStart_.size());
  for (const Window& w : byStart_) starts_.push_back(w.lo);
  leaves_ = 1;
  while (leaves_ < byStart_.size()) leaves_ *= 2;
  maxEnd_.assign(2 * leaves_, kNone);
  for (std::size_t j = 0; j < byStart_.size(); ++j) maxEnd_[leaves_ + j] = byStart_[j].hi;
  for (std::size_t n = leaves_ - 1; n >= 1; --n)
    maxEnd_[n] = std::max(maxEnd_[2 * n], maxEnd_[2 * n + 1]);
}

void ComponentWindows::collect(std::size_t node, float t) {
  if (!(maxEnd_[node] >= t)) return;
  if (node >= leaves_) {
    found_.push_back(byStart_[node - leaves_].row);
    return;
  }
  collect(2 * node, t);
  collect(2 * node + 1, t);
}

std::optional<std::size_t> ComponentWindows::nearest(float t, bool sorted) {
  if (t != t) return std::nullopt;  // no window holds a time that is not a number
  const auto held = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), t) -
                                             starts_.begin());
  const auto stop = sorted ? static_cast<std::size_t>(
                                 std::upper_bound(reachedStart_.begin(), reachedStart_.end(), t) -
                                 reachedStart_.begin())
                           : rows_.size();
  found_.clear();
  // Search the nodes that tile the first `held` windows, left to right.
  std::size_t node = 1, first = 0, width = leaves_;
  while (first < held) {
    if (held >= first + width) {
      collect(node, t);
      break;
    }
    width /= 2;
    if (held >= first + width) {
      collect(2 * node, t);
      node = 2 * node + 1;
      first += width;
    } else {
      node = 2 * node;
    }
  }
  // The walk in table order decides among the rows found.
  if (found_.size() > 1) std::sort(found_.begin(), found_.end());
  std::optional<std::size_t> best;
  for (const std::size_t i : found_) {
    if (i >= stop) break;
    if (!best || closerThan(rows_[i], rows_[*best], t)) best = i;
  }
  return best;
}

}  // namespace kv
