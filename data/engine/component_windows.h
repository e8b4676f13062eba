#pragma once
// The retention windows of a method's component table, indexed so that naming every peak of a
// long run looks only at the few rows whose window can hold each peak.
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "data/records.h"

namespace kv {

// Half the width of a component's window in minutes: a time band, or a percent of at most 20
// minutes' worth of retention time.
float windowHalfWidth(const ComponentRow& row);

// Whether row a's retention time is strictly closer to t than row b's.
inline bool closerThan(const ComponentRow& a, const ComponentRow& b, float t) {
  return std::fabs(a.RetTime - t) < std::fabs(b.RetTime - t);
}

// The row a retention time belongs to when rows are walked in table order: a row whose window
// holds t becomes the choice when there is none yet or its time is strictly closer to t than the
// choice's (so among equally close rows the earliest wins). With `sorted` (rows ordered by
// time), the walk stops at the first row whose window starts after t.
class ComponentWindows {
 public:
  // The rows are read, not copied: they must outlive the index and stay as they are.
  explicit ComponentWindows(const std::vector<ComponentRow>& rows);

  // The index of the chosen row, none when no window holds t.
  std::optional<std::size_t> nearest(float t, bool sorted);

 private:
  // Gathers into found_ the rows of the windows under a tree node that end at or after t.
  void collect(std::size_t node, float t);

  struct Window {
    float lo, hi;
    std::size_t row;
  };
  const std::vector<ComponentRow>& rows_;
  std::vector<Window> byStart_;      // windows that can hold a time (lo <= hi), ordered by lo
  std::vector<float> starts_;        // byStart_'s lo values, for the binary search
  std::vector<float> maxEnd_;        // max hi over each node of a tree laid over byStart_
  std::size_t leaves_ = 0;           // leaf count of that tree, a power of two
  std::vector<float> reachedStart_;  // per row: the largest lo up to it in table order
  std::vector<std::size_t> found_;   // rows holding the time asked for last
};

}  // namespace kv
