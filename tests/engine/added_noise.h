#pragma once
// A run as a noisier detector reports it: white noise of two microvolts added to every sample,
// drawn from `seed`, so that a draw can be named and read again.
#include <random>
#include <vector>

namespace kv::test {

inline std::vector<float> withNoise(std::vector<float> samples, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 0.002);
  for (float& x : samples) x += static_cast<float>(noise(random));
  return samples;
}

}  // namespace kv::test
