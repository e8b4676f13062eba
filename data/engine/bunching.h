#pragma once
// Bunched samples: the mean of each run of b consecutive samples, the coarse signal on which wide
// peaks are looked for.
#include <cstddef>

namespace kv::engine {

// out[j] = float((((0.0 + x[jb]) + x[jb + 1]) + ... + x[jb + b - 1]) / b) for j < count: each
// bunch summed in order, in double, from +0.0. The result is the same bit for bit on every path,
// infinities and signed zeros included (a NaN stays a NaN).
void bunchMeans(const float* x, std::size_t count, int b, float* out);

}  // namespace kv::engine
