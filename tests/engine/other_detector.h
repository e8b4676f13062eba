#pragma once
// A run as another detector would send it: noisier, or with its zero elsewhere.
#include <random>
#include <vector>

namespace kv::test {

// White noise of two microvolts added to every sample, drawn from `seed`, so that a draw can be
// named and read again.
inline std::vector<float> withNoise(std::vector<float> samples, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 0.002);
  for (float& x : samples) x += static_cast<float>(noise(random));
  return samples;
}

// Every sample `by` mV higher: the detector's zero that far lower.
inline std::vector<float> withZeroMoved(std::vector<float> samples, float by) {
  for (float& x : samples) x += by;
  return samples;
}

}  // namespace kv::test
