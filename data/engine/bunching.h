#pragma once
// Bunched samples: the mean of each run of b consecutive samples, the coarse signal on which wide
// peaks are looked for.
#include <cstddef>

namespace kv::engine {

// out[j] = float((((0.0 + x[jb]) + x[jb + 1]) + ... + x[jb + b - 1]) / b) for j < count: each
// bunch summed in order, in double, from +0.0. The result is the same bit for bit on every path,
// infinities and signed zeros included (a NaN stays a NaN).
void bunchMeans(const float* x, std::size_t count, int b, float* out);

// What bunchMeansOfFour finds besides the means.
struct FourBunchTotals {
  float largest = 0.0f;     // the largest magnitude among the samples, when all are finite
  double magnitudes = 0.0;  // the sum of |totals[j]| for j = 1..count
};

// The same for b = 4, keeping the running total of the bunches' double sums (before the division)
// as well: totals[0] = 0 and totals[j + 1] = totals[j] + (sum of bunch j), added in order, for
// j < count. A sample that is not finite makes its bunch's sum, and every total from there on,
// not finite (or overflowing), whatever the largest magnitude then says.
FourBunchTotals bunchMeansOfFour(const float* x, std::size_t count, float* out, double* totals);

}  // namespace kv::engine
