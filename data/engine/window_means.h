// Means of the samples over a window, clipped to the run: the engine's plain way of reading a
// level through the noise where a running sum is not worth keeping.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

// The mean of v over the samples a..b, clipped to v; 0 when nothing is left of the window.
inline double meanOver(const std::vector<float>& v, int a, int b) {
  a = std::max(a, 0);
  b = std::min(b, static_cast<int>(v.size()) - 1);
  double sum = 0.0;
  for (int i = a; i <= b; ++i) sum += v[i];
  return sum / std::max(1, b - a + 1);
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
