#include "data/engine/range_areas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kv::engine {

namespace {
constexpr double kU = 1.0 / 9007199254740992.0;  // unit roundoff of double, 2^-53
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kBunch = 16;  // samples per bunch of the running totals
}  // namespace

double areaAboveEnds(const std::vector<float>& v, int a, int b, double mps, bool positive) {
  if (b <= a) return 0.0;
  const double low = std::min(v[a], v[b]), high = std::max(v[a], v[b]);
  // Trapezoid weights: a half at each end (exact in double), whole in between, summed in order.
  auto above = [&](int i) {
    return positive ? static_cast<double>(v[i]) - low : high - static_cast<double>(v[i]);
  };
  double s = 0.5 * above(a);
  if (positive)
    for (int i = a + 1; i < b; ++i) s += static_cast<double>(v[i]) - low;
  else
    for (int i = a + 1; i < b; ++i) s += high - static_cast<double>(v[i]);
  s += 0.5 * above(b);
  return std::fabs(s) * mps;
}

AreaBounds::AreaBounds(const std::vector<float>& v, std::size_t count,
                       std::unique_ptr<double[]> totals, const SixteenTotals& found)
    : v_(v), prefix_(std::move(totals)) {
  const double q = prefix_[count];
  double top = found.largest;
  usable_ = std::isfinite(q) && std::isfinite(found.magnitudes) && count < (std::size_t{1} << 40);
  // A sample that is not finite makes its bunch's sum, and so the last total, not finite.
  for (std::size_t i = static_cast<std::size_t>(kBunch) * count; i < v.size(); ++i) {
    usable_ = usable_ && std::isfinite(v[i]);
    top = std::max(top, static_cast<double>(std::fabs(v[i])));
  }
  usable_ = usable_ && std::isfinite(top);
  largest_ = top;
  // A bunch's sum is off its exact value by at most u (|p2| + ... + |p16|) <= 136 u max|x|
  // (partial sum p_k of k samples); total j adds j of those and the rounding of each addition,
  // at most u |total i| for i <= j, whose sum the computed sum of magnitudes exceeds by far less
  // than a factor 2.
  const double J = static_cast<double>(count);
  prefixError_ = 2.0 * (kU * 2.0 * found.magnitudes + 136.0 * kU * top * J) + 1e-290;
}

AreaBounds::Interval AreaBounds::area(int a, int b, double mps, bool positive) const {
  const int n = static_cast<int>(v_.size());
  if (!(0 <= a && a < b && b < n)) return {0.0, kInfinity};
  const double va = v_[a], vb = v_[b];
  const double ref = positive ? std::min(va, vb) : std::max(va, vb);
  // Whole bunches j0..j1-1 lie within a+1..b-1 (in 64 bits: a + 16 may pass the largest int).
  const std::int64_t j0 = (std::int64_t{a} + kBunch) / kBunch, j1 = b / kBunch;
  double inner = 0.0, e = 0.0, prefixes = 0.0;
  if (j0 < j1) {
    inner = prefix_[j1] - prefix_[j0];
    for (std::int64_t i = a + 1; i < kBunch * j0; ++i) inner += v_[i];
    for (std::int64_t i = kBunch * j1; i < b; ++i) inner += v_[i];
    e += 2.0 * prefixError_;
    prefixes = std::fabs(prefix_[j1]) + std::fabs(prefix_[j0]);
  } else {
    for (int i = a + 1; i < b; ++i) inner += v_[i];
  }
  const double m = b - a - 1;  // samples with a whole weight
  const double t = positive ? 0.5 * (va - ref) + inner - m * ref + 0.5 * (vb - ref)
                            : 0.5 * (ref - va) + m * ref - inner + 0.5 * (ref - vb);
  const double magnitude = largest_ + std::fabs(ref);  // bounds |v_i - ref| for every i
  // The rounding of t here (the difference of prefixes, at most 30 samples of the edges or without
  // a whole bunch, and six more operations, each rounded), and that of the exact sum in order (m +
  // 2 terms of at most `magnitude` each, each term and each addition rounded).
  e += 48.0 * kU * (prefixes + (m + 16.0) * magnitude);
  e += 2.0 * kU * (m + 3.0) * (m + 3.0) * magnitude;
  e = 2.0 * e + 1e-290;
  const double s = std::fabs(t);
  return {std::max(0.0, s - e) * mps * (1.0 - 16.0 * kU), (s + e) * mps * (1.0 + 16.0 * kU)};
}

}  // namespace kv::engine
