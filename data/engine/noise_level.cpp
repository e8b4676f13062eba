#include "data/engine/noise_level.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kv::engine {

namespace {

// The median magnitude of difference(i) over a subsample of i in [1, n - margin) (some 65536 of
// them); 0 for fewer than 16 samples or when no difference is finite.
template <class Difference>
float medianMagnitude(const std::vector<float>& v, std::size_t margin, Difference difference) {
  const std::size_t n = v.size();
  if (n < 16) return 0.0f;
  const std::size_t step = std::max<std::size_t>(1, n / 65536);
  std::vector<float> d;
  d.reserve(n / step + 1);
  for (std::size_t i = 1; i + margin < n; i += step) {
    const float x = std::fabs(difference(i));
    if (std::isfinite(x)) d.push_back(x);
  }
  if (d.empty()) return 0.0f;
  return kthSmallestMagnitude(d, d.size() / 2);
}

}  // namespace

float noiseOf(const std::vector<float>& v) {
  return medianMagnitude(v, 0, [&](std::size_t i) { return v[i] - v[i - 1]; }) / 0.954f;
}

float turningNoiseOf(const std::vector<float>& v) {
  // For Gaussian noise of deviation s the second difference has deviation s sqrt(6), and the
  // median of its magnitude is 0.6745 of that.
  return medianMagnitude(v, 1, [&](std::size_t i) { return v[i - 1] - 2.0f * v[i] + v[i + 1]; }) /
         1.6521f;
}

float kthSmallestMagnitude(std::vector<float>& d, std::size_t k) {
  // Floats without a sign order as their bits do. Counted by their top twelve bits below the
  // sign (the exponent and four bits more), only the values of the bin that holds the k-th are
  // left to order.
  constexpr int kShift = 19;
  constexpr std::uint32_t kBins = std::uint32_t{1} << (31 - kShift);
  // The mask keeps a value with a sign (outside the contract) inside the table.
  auto binOf = [](float x) { return (std::bit_cast<std::uint32_t>(x) >> kShift) & (kBins - 1); };
  std::array<std::uint32_t, kBins> counts{};
  for (const float x : d) ++counts[binOf(x)];
  std::size_t before = 0, bin = 0;
  while (before + counts[bin] <= k) before += counts[bin++];
  std::size_t kept = 0;
  for (const float x : d) {
    d[kept] = x;  // kept never passes the value being read
    kept += binOf(x) == bin ? 1 : 0;
  }
  const auto kth = d.begin() + static_cast<std::ptrdiff_t>(k - before);
  std::nth_element(d.begin(), kth, d.begin() + static_cast<std::ptrdiff_t>(kept));
  return *kth;
}

}  // namespace kv::engine
