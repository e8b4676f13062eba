// A peak on the flank of a broad hump of the baseline, or on any long even slope of it, is found
// from where the slope first clears the threshold: the hump's own slope does, so the peak starts
// at the end of the one before, far down the flank, or ends at the start of the next. Its own
// width shows in its steepest flanks all the same; past its own foot the signal runs on along
// the baseline's slope, evenly, where a peak's own front or tail changes its slope within a few
// widths. There the peak's side ends at its own foot, and the slope beyond is the baseline's.
#include <algorithm>
#include <cmath>
#include <optional>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// A Gaussian is down to 0.03 % of its height four standard deviations out.
constexpr int kOwnFoot = 4;
// The side must run at least this many standard deviations past the foot: long enough to show
// the slope holding over three steps of two.
constexpr int kRunPastFoot = 8;
// From one step of two standard deviations to the next outward, a baseline's slope on a hump
// many times the peak's width keeps within a few per cent; a tail's fall slows by
// exp(2 sd / tau): a fifth and more for a decay of up to ten standard deviations. A front, read
// outward, slows as a tail does.
constexpr float kEvenSlope = 1.2f;
// However long the side, its slope out at the bound keeps two thirds of the slope at the foot:
// one that slows more runs into a trough, where the baseline turns (a wave's).
constexpr float kMostSlowing = 1.5f;
// Nor does it steepen more than this many times from one step to the next outward: a hump's flank
// steepens that fast only within a step or two of its crest. A shoulder's climb onto a plateau the
// peak stands on, a few of the peak's widths long, does: read as the baseline's slope, it moved
// the peak's start up onto the plateau and left the shoulder to no peak.
constexpr float kMostSteepening = 3.0f;
// The fewest samples a deviation read from a peak's steepest flanks spans.
constexpr int kLeastDeviation = 2;

}  // namespace

std::optional<int> CPeakProcess::footOnSlope(int k, int centre, int sd, bool endSide) const {
  const PeakResult& p = m_vPeaks[k];
  const int bound = endSide ? p.lEnd : p.lStart;
  const int dir = endSide ? 1 : -1;
  const int foot = centre + dir * kOwnFoot * sd;
  if (dir * (bound - foot) < kRunPastFoot * sd) return std::nullopt;
  if (!touchesNeighbour(k, endSide)) return std::nullopt;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int half = std::max(1, sd / 2), step = 2 * sd;
  // How far the signal falls over one step outward from x; the means scatter by their own noise.
  const auto fall = [&](int x) {
    return sign * (meanAbout(m_vSamples, x, half) - meanAbout(m_vSamples, x + dir * step, half));
  };
  const float clear = kClearOfNoise * spreadOfMean(noiseLevel(), half);
  // The peak stands clear above its own foot.
  if (!(sign * (sampleAt(apexIndexOf(p)) - meanAbout(m_vSamples, foot, half)) > 2.0f * clear))
    return std::nullopt;
  // Each step down to the last whole one before the bound (the valley there is the neighbour's
  // rise) falls clear of the noise, and by as much as the step at the foot, within what an even
  // slope allows over the steps between: read against the first step, a tail's slowing adds up
  // where from one step to the next it may hide in the noise; nor does it steepen by far more
  // from one step to the next than a hump's flank can.
  const float first = fall(foot);
  float before = first;  // the step before
  const float judged = 3.0f * std::sqrt(2.0f) * spreadOfMean(noiseLevel(), half);
  if (!(first > clear)) return std::nullopt;
  float allowed = 1.0f;
  for (int x = foot + dir * step; dir * (bound - (x + dir * step)) >= step; x += dir * step) {
    const float now = fall(x);
    allowed = std::min(allowed * kEvenSlope, kMostSlowing);
    if (!(now > clear) || !(allowed * now + judged >= first) ||
        !(now <= kMostSteepening * before + judged))
      return std::nullopt;
    before = now;
  }
  return foot;
}

void CPeakProcess::feetOnSlopes() {
  for (int k = 0; k < peakCount(); ++k) {
    PeakResult& p = m_vPeaks[k];
    // Only a side that runs on into its neighbour: one that ends short of it ended where the
    // slope fell back under the threshold, or where the walk out to the resting baseline put it.
    // It reaches past the foot of the narrowest flanks that can frame an apex (the centre a
    // deviation off the apex): most peaks are told so without reading a sample.
    if (p.bManual) continue;
    const int apex = apexIndexOf(p);
    const int least = (kOwnFoot + kRunPastFoot - 1) * kLeastDeviation;
    const bool longBefore = touchesNeighbour(k, false) && apex - p.lStart >= least;
    const bool longAfter = touchesNeighbour(k, true) && p.lEnd - apex >= least;
    if (!(longBefore || longAfter) || !standsClearOfNoise(p)) continue;
    int centre = 0, sd = 0;
    // A peak's own flanks lie within a few of its widths of its apex (the one it shows above the
    // hump, or the method's): the long side on the hump need not be read for them.
    const int reach = 3 * std::max(halfWidthSamples(p), GetWidthInSamples(apex));
    if (!(p.lStart < apex && apex < p.lEnd) || !ownFlanks(p, apex, centre, sd, reach)) continue;
    const std::optional<int> before = footOnSlope(k, centre, sd, false);
    const std::optional<int> after = footOnSlope(k, centre, sd, true);
    if (!before && !after) continue;
    int start = before.value_or(p.lStart), end = after.value_or(p.lEnd);
    // Between two such slopes on a crest the line between the feet lies under the bent baseline:
    // the feet move in until the peak holds above it what it holds above the bend. With only one
    // side on the baseline's slope the bend cannot be told from the peak's own tail or front on
    // the other side: the feet stay.
    if (before && after) narrowOnBentRise(k, centre, sd, start, end);
    setRawSpan(p, start, end);
  }
}

}  // namespace kv
