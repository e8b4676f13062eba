#pragma once
// The time programs of the pumps: the gradient of pumps A and B (or the quaternary unit) and
// the programs of the extraction pump and the CMC pump. A program is a table of steps keyed by
// (time in minutes, function or operation), ordered by time and then by that index, with one
// step per key. Rows of the windows show the steps in this order, so a row is addressed by its
// position in the table.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "data/records.h"

namespace kv {

struct StepKey {
  float time = 0;  // minutes
  int kind = 0;    // function of a gradient step, operation of a program step

  bool operator==(const StepKey&) const = default;
  bool operator<(const StepKey& o) const {
    return time < o.time || (time == o.time && kind < o.kind);
  }
};

inline StepKey keyOf(const PumpGradStep& s) { return {s.StepTime, s.StepFunction}; }
inline StepKey keyOf(const PumpProgStep& s) { return {s.StepTime, s.StepOperation}; }

template <class Step>
class StepTable {
 public:
  // At most `capacity` steps (the extraction and CMC programs store a byte count).
  explicit StepTable(std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : capacity_(capacity) {}

  struct Stored {
    std::size_t position = 0;  // of the step in table order
    bool replaced = false;     // a step of the same key was there and has been replaced
  };
  // Inserts the step, or replaces the step of its key. Nothing when the key is new and the
  // table is full, or when the time is no number (it could not be ordered).
  std::optional<Stored> store(const Step& step) {
    const StepKey key = keyOf(step);
    if (!std::isfinite(key.time)) return std::nullopt;
    const std::size_t at = lowerBound(key);
    if (at < steps_.size() && keyOf(steps_[at]) == key) {
      steps_[at] = step;
      return Stored{at, true};
    }
    if (steps_.size() >= capacity_) return std::nullopt;
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(at), step);
    return Stored{at, false};
  }
  // Inserts the step only when its key is new (a program file: the first step of a key stays).
  bool insertNew(const Step& step) {
    const StepKey key = keyOf(step);
    if (find(key) || !std::isfinite(key.time)) return false;
    return store(step).has_value();
  }
  // Removes the step at a position in table order; false when there is none.
  bool removeAt(std::size_t position) {
    if (position >= steps_.size()) return false;
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
  }
  void clear() { steps_.clear(); }

  std::optional<std::size_t> find(const StepKey& key) const {
    const std::size_t at = lowerBound(key);
    if (at < steps_.size() && keyOf(steps_[at]) == key) return at;
    return std::nullopt;
  }
  const Step* at(std::size_t position) const {
    return position < steps_.size() ? &steps_[position] : nullptr;
  }
  Step* at(std::size_t position) { return position < steps_.size() ? &steps_[position] : nullptr; }

  std::size_t size() const { return steps_.size(); }
  bool empty() const { return steps_.empty(); }
  std::size_t capacity() const { return capacity_; }
  // The steps in table order.
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::size_t lowerBound(const StepKey& key) const {
    const auto it = std::lower_bound(steps_.begin(), steps_.end(), key,
                                     [](const Step& s, const StepKey& k) { return keyOf(s) < k; });
    return static_cast<std::size_t>(it - steps_.begin());
  }

  std::size_t capacity_;
  std::vector<Step> steps_;
};

using GradientTable = StepTable<PumpGradStep>;
using ProgramTable = StepTable<PumpProgStep>;

// The most steps an extraction or CMC program holds (its count is one byte of the record).
inline constexpr std::size_t kMaxProgramSteps = 255;

}  // namespace kv
