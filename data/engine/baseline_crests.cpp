// The crest of a hump of the baseline far wider than the peaks, taken for a peak where the noise
// joined its rise and its short fall into a valley with the next peak: a peak has a foot on each
// side it does not share with a neighbour, where its flank bends up onto the baseline; the crest
// bends down all the way from its start to its top.
#include <algorithm>
#include <cstdlib>

#include "data/engine/peak_process.h"

namespace kv {

bool CPeakProcess::flankBendsDown(const PeakResult& p, int foot, int apex) const {
  // The flank in four parts, the levels at every three of their ends in a row: each bends down,
  // and together clear of the noise. Over a peak's own foot the outermost bends up (a Gaussian's
  // from four deviations out by a tenth of its height, from one and a half by 2 %), however far
  // out the foot lies. A gentle hump bends too little in any one part to clear the noise alone,
  // but bends the same way in all three.
  const int quarter = std::abs(apex - foot) / 4;
  if (quarter < 4) return false;
  const int dir = apex > foot ? 1 : -1;
  const int half = std::clamp(quarter / 4, 1, 32);
  const double sign = p.lPositive ? 1.0 : -1.0;
  double whole = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double curve = sign * curveFrom(foot + dir * j * quarter, dir, 2 * quarter, half);
    if (!(curve < 0.0)) return false;
    whole += curve;
  }
  return whole < -kClearOfNoise * noiseLevel();
}

bool CPeakProcess::sideIsFree(int k, bool after) const {
  // A neighbour that ends close to the foot lends its flank, which bends up, to the levels about
  // it; a run's first or last width may cut the side short.
  const PeakResult& p = m_vPeaks[k];
  const int foot = after ? p.lEnd : p.lStart;
  const int near = std::abs(foot - apexIndexOf(p)) / 4;
  // A foot cut where the flank crossed the other end's level (a dip beyond it) is not the peak's.
  if (std::find(cutFeet_.value.begin(), cutFeet_.value.end(), foot) != cutFeet_.value.end())
    return false;
  if (after) {
    if (sampleCount() - 1 - foot < GetWidthInSamples(foot)) return false;
    return !(k + 1 < peakCount() && m_vPeaks[k + 1].lStart - foot <= near);
  }
  if (foot < GetWidthInSamples(foot)) return false;
  return !(k > 0 && foot - m_vPeaks[k - 1].lEnd <= near);
}

void CPeakProcess::dropBaselineCrests() {
  // Only the free sides tell: a crest that shares its fall with the next peak's valley shows its
  // lack of a foot on its rise alone.
  for (int k = 0; k < peakCount();) {
    const PeakResult& p = m_vPeaks[k];
    const int apex = apexIndexOf(p);
    bool crest = !p.bManual && p.lStart < apex && apex < p.lEnd && standsClearOfNoise(p);
    bool anyFree = false;
    for (const bool after : {false, true}) {
      if (!crest || !sideIsFree(k, after)) continue;
      anyFree = true;
      crest = flankBendsDown(p, after ? p.lEnd : p.lStart, apex);
    }
    if (crest && anyFree)
      DeletePeak(k);
    else
      ++k;
  }
}

}  // namespace kv
