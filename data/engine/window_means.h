// Means of the samples over a window, clipped to the run: the engine's plain way of reading a
// level through the noise where a running sum is not worth keeping.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

// The sum of v over the samples a..b (already clipped to v), added four ways at once: one
// running sum waits on each addition, and peaks far out of the noise have their whole spans read.
inline double sumOver(const std::vector<float>& v, int a, int b) {
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  int i = a;
  for (; i + 3 <= b; i += 4)
    for (int j = 0; j < 4; ++j) sums[j] += v[static_cast<std::size_t>(i + j)];
  for (; i <= b; ++i) sums[0] += v[static_cast<std::size_t>(i)];
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// The mean of v over the samples a..b, clipped to v; 0 when nothing is left of the window.
inline double meanOver(const std::vector<float>& v, int a, int b) {
  a = std::max(a, 0);
  b = std::min(b, static_cast<int>(v.size()) - 1);
  return sumOver(v, a, b) / std::max(1, b - a + 1);
}

// The mean of v over the 2 half + 1 samples about sample i, clipped to v.
inline float meanAbout(const std::vector<float>& v, int i, int half) {
  return static_cast<float>(meanOver(v, i - half, i + half));
}

// How far a mean of 2 half + 1 samples scatters, where one sample scatters by `noise`.
inline float spreadOfMean(float noise, int half) {
  return noise / std::sqrt(static_cast<float>(2 * half + 1));
}

// A median of normal samples scatters by this many times as far as their mean does.
inline constexpr float kMedianSpread = 1.2533f;

}  // namespace kv
