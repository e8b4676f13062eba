#pragma once
// The forward pass of the main detector: the samples are scanned once, driven by the sign of the
// first derivative and the two slope tests over one width, and every candidate peak closed on the
// way goes to the acceptance test. Used by CPeakProcess::DetectPeaks only.
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/float_math.h"

namespace kv::engine {

// Whether one of the sample ranges holds i.
inline bool inRanges(const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges, int i) {
  for (const auto& [s, e] : ranges)
    if (s <= i && i <= e) return true;
  return false;
}

// i when a range holds i; otherwise the first start of a range after i (INT_MAX when none).
inline int nextNegativeRange(const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges,
                             int i) {
  int next = std::numeric_limits<int>::max();
  for (const auto& [s, e] : ranges) {
    if (s <= i && i <= e) return i;
    if (s > i) next = std::min(next, s);
  }
  return next;
}

// The thresholds of one detection. Without time-programmed values they are constant over the
// run and are looked up once; otherwise every sample asks the engine.
struct SlopeTests {
  const CPeakProcess& e;
  bool constant = false;
  float s = 0, wt = 0, sw = 0;
  int w = 0;
  float zero = 0;

  explicit SlopeTests(const CPeakProcess& engine);
  bool up(int i) const {
    if (!constant) return e.IsUpSlopeAt(i);
    const auto& v = e.m_vSamples;
    const int j = std::clamp(i + w, 0, static_cast<int>(v.size()) - 1);
    // The rise first: it is rarely there, and a sample over range is only asked about then.
    return v[j] - v[i] > sw && !kv::IsSignalOverRange(v[i] + zero);
  }
  bool down(int i) const {
    if (!constant) return e.IsDownSlopeAt(i);
    const auto& v = e.m_vSamples;
    const int j = std::clamp(i + w, 0, static_cast<int>(v.size()) - 1);
    return v[j] - v[i] < -sw;
  }
  float slope(float t) const { return constant ? s : e.GetSlopeThreshold(t); }
  float width(float t) const { return constant ? wt : e.GetWidthThreshold(t); }
};

// What one scan works with: the samples begin..end-1 (the lock time and the stop time left out),
// the thresholds, the width in samples (looked up again at every closed peak when the thresholds
// vary over time) and the flat span of five nominal widths.
struct ScanSetup {
  int begin = 0, end = 0;
  const SlopeTests& tests;
  bool variable = false;
  int width = 0;
  int flatSpan = 0;
  float minutesPerSample = 0.0f;
};

// Scans for positive peaks only, or (withNegativeRanges) for negative peaks inside the engine's
// negative-peak ranges and positive ones outside them.
void scanPeaks(CPeakProcess& e, const ScanSetup& setup, bool withNegativeRanges);

}  // namespace kv::engine
