#pragma once
// Bunched samples: the mean of each run of b consecutive samples, the coarse signal on which wide
// peaks are looked for.
#include <cstddef>
#include <vector>

#include "data/engine/vector_lanes.h"

namespace kv::engine {

// out[j] = float((((0.0 + x[jb]) + x[jb + 1]) + ... + x[jb + b - 1]) / b) for j < count: each
// bunch summed in order, in double, from +0.0. The result is the same bit for bit on every path,
// infinities and signed zeros included (a NaN stays a NaN). eightLanes: four bunches at a time
// where the processor has the lanes (tests ask for either way).
void bunchMeans(const float* x, std::size_t count, int b, float* out,
                bool eightLanes = hasEightLanes());

// What bunchFoursAndSixteens finds besides the means.
struct SixteenTotals {
  float largest = 0.0f;     // the largest magnitude among the samples, when all are finite
  double magnitudes = 0.0;  // the sum of |totals[k]| for k = 1..count4 / 4
};

// The means of the count4 bunches of four of x, appended to `fours`, and of the count4 / 4 bunches
// of sixteen, appended to `sixteens` unless it is null, each as bunchMeans gives it; in one pass
// over the samples, and without first filling the vectors. A bunch of sixteen is summed on from the
// sum of its first four, which is the same sum in the same order. Besides, the running total of
// the sixteens' double sums (before the division): totals[0] = 0 and totals[k + 1] = totals[k] +
// (sum of bunch k), added in order. A sample that is not finite makes its bunch's sum, and every
// total from there on, not finite, whatever the largest magnitude then says.
SixteenTotals bunchFoursAndSixteens(const float* x, std::size_t count4, std::vector<float>& fours,
                                    std::vector<float>* sixteens, double* totals);

}  // namespace kv::engine
