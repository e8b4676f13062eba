// The level of a free foot where the resting baseline ripples (an interference, a slow noise) over
// more samples than the median an end takes reads: that median lies in a trough or on a crest,
// and the ends that tangents and valleys find lie in the troughs. A wide peak's line then runs
// the ripple's depth under (or over) the baseline along its whole width.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// How far the means over 2 half + 1 samples side by side outward from foot i (up to `far`) stray
// from the straight line fitted through them (their root mean square): a ripple's swing in them,
// or their noise alone. Side by side they sample no ripple at its own period (the means even out
// a ripple that short, and so does the median at the foot); a few of them tell it, and the window
// need not be read whole for a foot where nothing ripples.
float rippleOver(const std::vector<float>& v, int i, int far, int half) {
  constexpr int kPoints = 8;
  const int span = 2 * half + 1, dir = far >= i ? 1 : -1;
  const int n = std::min(kPoints, (std::abs(far - i) + 1) / span);
  if (n < 3) return 0.0f;
  double x[kPoints], y[kPoints], sx = 0.0, sy = 0.0;
  for (int j = 0; j < n; ++j) {
    x[j] = i + dir * (half + j * span);
    y[j] = meanAbout(v, static_cast<int>(x[j]), half);
    sx += x[j];
    sy += y[j];
  }
  const double mx = sx / n, my = sy / n;
  double sxx = 0.0, sxy = 0.0;
  for (int j = 0; j < n; ++j) {
    sxx += (x[j] - mx) * (x[j] - mx);
    sxy += (x[j] - mx) * (y[j] - my);
  }
  const double slope = sxx > 0.0 ? sxy / sxx : 0.0;
  double square = 0.0;
  for (int j = 0; j < n; ++j) {
    const double off = y[j] - (my + slope * (x[j] - mx));
    square += off * off;
  }
  return static_cast<float>(std::sqrt(square / n));
}

}  // namespace

std::optional<int> CPeakProcess::rippleHalf(int k) const {
  // Three means over the median's own span side by side where half the peak's width outward holds
  // them, over half of it where it does not; nothing where the median's own samples span nearly
  // as much as that window (the median reads the level as well as the window does).
  const int reach = std::max(1, anchorReach(k));
  const int window = std::max(1, halfWidthSamples(m_vPeaks[k]) / 2) + 1;
  const int half = window >= 3 * (2 * reach + 1) ? reach : std::max(1, reach / 2);
  if (!(window > 2 * reach + 1 && window >= 3 * (2 * half + 1))) return std::nullopt;
  return half;
}

int CPeakProcess::rippleWindowEnd(int i, int k) const {
  const PeakResult& p = m_vPeaks[k];
  const bool endSide = i == p.lEnd;
  const int dir = endSide ? 1 : -1;
  int far = i + dir * std::max(1, halfWidthSamples(p) / 2);
  // Up to the next peak that stands out of the wander: the crests of the ripple itself, taken
  // for peaks, are part of what the window evens out.
  for (int j = k + dir; j >= 0 && j < peakCount(); j += dir) {
    const int meets = endSide ? m_vPeaks[j].lStart : m_vPeaks[j].lEnd;
    if (endSide ? meets >= far : meets <= far) break;
    if (standsOutOfWander(m_vPeaks[j])) {
      far = meets;
      break;
    }
  }
  return std::clamp(far, 0, sampleCount() - 1);
}

std::optional<float> CPeakProcess::levelPastRipple(int i, int k) const {
  const std::optional<int> spans = rippleHalf(k);
  if (!spans) return std::nullopt;
  const int reach = std::max(1, anchorReach(k)), half = *spans;
  // A ripple that stands out of the noise of the means shows in the baseline's wander.
  const float clear = kRippleClear * spreadOfMean(noiseLevel(), half);
  const float wander = restingTolerance(i);
  if (!(wander > clear)) return std::nullopt;
  // The means the median spans swing about their line by more than their noise: a ripple. (Read
  // first over half the width: the reach of a neighbour that cuts the window short costs more.)
  const int dir = i == m_vPeaks[k].lEnd ? 1 : -1;
  const int whole = std::clamp(i + dir * halfWidthSamples(m_vPeaks[k]) / 2, 0, sampleCount() - 1);
  const float rippleOverWhole = rippleOver(m_vSamples, i, whole, half);
  if (!(rippleOverWhole > clear)) return std::nullopt;
  const int far = rippleWindowEnd(i, k);
  const float ripple = far == whole ? rippleOverWhole : rippleOver(m_vSamples, i, far, half);
  if (!(ripple > clear)) return std::nullopt;
  // The window's halves agree about the line the model's resting level follows within the
  // baseline's wander: no step, rise or tail in it.
  const engine::BaselineModel& model = *baselineModel();
  const auto line = [&](int x) { return model.lineAt(x); };
  const int a = std::min(i, far), b = std::max(i, far), mid = (a + b) / 2;
  const double nearMean = meanOver(m_vSamples, a, mid), farMean = meanOver(m_vSamples, mid + 1, b);
  const double nearOff = nearMean - line((a + mid) / 2), farOff = farMean - line((mid + 1 + b) / 2);
  if (!(std::fabs(nearOff - farOff) <= wander)) return std::nullopt;
  // The window's level at i, moved along that line.
  const double mean = (nearMean * (mid - a + 1) + farMean * (b - mid)) / (b - a + 1);
  const float level = static_cast<float>(mean - (line(mid) - line(i)));
  // And the median lies off that level by no more than the baseline wanders and the ripple swings
  // besides: further off, the window reads something else (a drift's bend, the last of a tail).
  if (!(std::fabs(level - levelAround(i, reach)) <= wander + kRippleReach * ripple))
    return std::nullopt;
  return level;
}

}  // namespace kv
