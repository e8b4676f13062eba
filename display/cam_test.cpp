/*
 * Derives cam delays from one or two pressure curves. Each curve is reduced to its range and its
 * rising and falling edges; the range decides which cam it belongs to, and the edge lists are then
 * paired into mean delays.
 */
#include "display/cam_test.h"

#include <cmath>

#include "data/edge_search.h"
#include "data/float_math.h"
#include "data/sample_search.h"

namespace kv {

namespace {

struct CamCurve {
  float range = 0;
  std::vector<int> rising, falling;
};

CamCurve measure(const std::vector<float>& v) {
  float lo = 0, hi = 0;
  GetMinMax(v, lo, hi);
  CamCurve c;
  c.range = hi - lo;
  // The edge threshold is 5 percent of the range as a whole number: a range of 600 gives 30.
  const float level = static_cast<float>(toIntSat(c.range * 5.0f / 100.0f));
  c.rising = FindRisingEdges(v, lo, level, 0.5f);
  c.falling = FindFallingEdges(v, hi, level, 0.5f);
  return c;
}

// Both limits are exclusive, so a range of exactly 500 is neither cam and the evaluation fails.
bool isMain(float range) { return range > 500.0f; }
bool isSecondary(float range) { return range > 200.0f && range < 500.0f; }

}  // namespace

std::optional<CamDelays> EvaluateCam(const std::vector<const std::vector<float>*>& curves,
                                     int periodMs) {
  if (curves.empty() || curves.size() > 2) return std::nullopt;
  // All pointers are checked before the first curve is measured, since measure() takes a
  // dereferenced vector.
  for (const auto* v : curves)
    if (!v) return std::nullopt;
  std::vector<CamCurve> c;
  for (const auto* v : curves) c.push_back(measure(*v));
  CamDelays d;
  auto delay = [&](const std::vector<int>& a, const std::vector<int>& b, float& out) {
    const std::optional<float> m = MeanEdgeDelay(a, b, periodMs);
    if (m) out = *m;
    return m.has_value();
  };
  if (c.size() == 2) {
    // L is the curve with the larger range, whatever the order given. Two main curves or two
    // secondary ones fail the next test.
    const std::size_t L = c[1].range >= c[0].range ? 1 : 0, S = 1 - L;
    if (!isMain(c[L].range) || !isSecondary(c[S].range)) return std::nullopt;
    if (!delay(c[S].rising, c[L].falling, d.D1) || !delay(c[L].rising, c[S].falling, d.D2) ||
        !delay(c[L].rising, c[L].falling, d.D3) || !delay(c[S].rising, c[S].falling, d.D4))
      return std::nullopt;
    return d;
  }
  // A single curve fills just its own delay, D3 or D4; the others stay 0.
  if (isMain(c[0].range)) {
    if (!delay(c[0].rising, c[0].falling, d.D3)) return std::nullopt;
  } else if (isSecondary(c[0].range)) {
    if (!delay(c[0].rising, c[0].falling, d.D4)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return d;
}

}  // namespace kv
