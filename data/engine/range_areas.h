#pragma once
// Areas of sample ranges as the coarse-scale pass weighs them, and cheap bounds on them.
#include <cstddef>
#include <memory>
#include <vector>

#include "data/engine/bunching.h"

namespace kv::engine {

// Area between the samples and the level of the lower end of [a, b] (the higher one for a
// negative range), signal x minutes: trapezoid weights, summed in order in double. A member of a
// fused pair ends high on its neighbour's flank: measured against its chord it would look like a
// fragment.
double areaAboveEnds(const std::vector<float>& v, int a, int b, double mps, bool positive);

// Bounds on what areaAboveEnds returns for a range, from the running totals of the bunches of
// sixteen, in a few operations instead of a pass over the range. They serve to skip the exact sums
// where a comparison of areas comes out the same for any values within the bounds; the exact
// sums stay the only values ever used. Each bound covers every rounding of the exact sum and of
// its own computation, with a wide margin.
class AreaBounds {
 public:
  struct Interval {
    double low, high;
  };

  // The samples' `count` bunches of sixteen, with the running totals of their sums and what
  // bunchFoursAndSixteens found besides (totals[0..count]). The samples must outlive the bounds.
  AreaBounds(const std::vector<float>& v, std::size_t count, std::unique_ptr<double[]> totals,
             const SixteenTotals& found);

  // False when a sample is not finite: there are no bounds then.
  bool usable() const { return usable_; }

  // Holds areaAboveEnds(v, a, b, mps, positive); [0, inf] for a range outside the samples.
  Interval area(int a, int b, double mps, bool positive) const;

  // The running totals handed back, for the next run to write into; the bounds are done.
  std::unique_ptr<double[]> release() && { return std::move(prefix_); }

 private:
  const std::vector<float>& v_;
  std::unique_ptr<double[]> prefix_;  // prefix_[j]: the sums of bunches 0..j-1, added in order
  double largest_ = 0.0;              // the largest magnitude of any sample
  double prefixError_ = 0.0;          // how far any prefix may lie from its exact value
  bool usable_ = false;
};

}  // namespace kv::engine
