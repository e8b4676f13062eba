// Two tops with a shallow valley between them, integrated as one peak. The slope tests look one
// width ahead of a top: where the valley after it lies nearer than that and the next top climbs
// out of it steeply, the look ahead lands on that climb and the top shows no fall, so the two
// tops pass as one rise and one fall. A valley clear of the noise parts them all the same: a drop
// line there splits the peak on the baseline drawn under the pair.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// The deepest fall on the way from `from` to `to` (either way): the sample lying furthest below
// the highest one before it, and that highest one (the last of equal ones, where a plateau
// turns down).
struct Dip {
  int top = -1, valley = -1;
  float depth = 0.0f;
};

Dip deepestDip(const std::vector<float>& v, int from, int to) {
  const int dir = to > from ? 1 : -1;
  Dip dip;
  int top = from;
  for (int i = from; i != to; i += dir) {
    if (v[i] >= v[top])
      top = i;
    else if (v[top] - v[i] > dip.depth)
      dip = Dip{top, i, v[top] - v[i]};
  }
  return dip;
}

// How deep that fall is, by values alone: a pass the compiler keeps free of branches, so the
// peaks with no fall worth a look cost little.
float deepestFall(const std::vector<float>& v, int from, int to) {
  const int dir = to > from ? 1 : -1;
  float top = v[from], depth = 0.0f;
  for (int i = from; i != to; i += dir) {
    top = std::max(top, v[i]);
    depth = std::max(depth, top - v[i]);
  }
  return depth;
}

}  // namespace

std::optional<int> CPeakProcess::hiddenValleyOf(const PeakResult& p, int foot) const {
  const int apex = std::clamp(apexIndexOf(p), p.lStart, p.lEnd);
  if (std::abs(apex - foot) < 3) return std::nullopt;
  // Clear of the noise sample by sample and as medians about the top and the valley (a dip of
  // the noise is a sample or two deep, a glitch one sample high), and as deep as the least peak
  // the method asks for; the top before the valley rises from the foot as far.
  const float least =
      std::max(kClearOfNoise * noiseLevel(), m_pParam ? 0.001f * m_pParam->MinHeight : 0.0f);
  if (!(deepestFall(m_vSamples, foot, apex) > least)) return std::nullopt;
  const Dip dip = deepestDip(m_vSamples, foot, apex);
  if (dip.valley < 0) return std::nullopt;
  // The valley lies within the width the slope tests look ahead, and the test from the top
  // towards it lands past it and shows no fall. (A valley further out, or one the test saw, was
  // the detector's to judge.)
  const int w = GetWidthInSamples(dip.top);
  if (std::abs(dip.valley - dip.top) > w ||
      (foot < apex ? IsDownSlopeAt(dip.top + 1) : IsUpSlopeAt(dip.top - 1 - w)))
    return std::nullopt;
  const int half = std::max(1, w / 4);
  const float depth = levelAround(dip.top, half) - levelAround(dip.valley, half);
  const float rise = m_vSamples[dip.top] - m_vSamples[foot];
  if (!(dip.depth > least && rise > least &&
        depth > kClearOfNoise * kMedianSpread * spreadOfMean(noiseLevel(), half)))
    return std::nullopt;
  return dip.valley;
}

bool CPeakProcess::topsAlike(const PeakResult& p, const BaseLine& piece, int valley) const {
  // A top far lower than the apex rides on its flank, as a rider rides on a tail (see
  // ridesOnTail): it stays part of the peak. Heights above the peak's piece.
  const int apex = std::clamp(apexIndexOf(p), p.lStart, p.lEnd);
  const auto [first, last] =
      valley < apex ? std::pair{p.lStart, valley} : std::pair{valley, p.lEnd};
  float top = -HUGE_VALF;
  for (int i = first; i <= last; ++i) top = std::max(top, m_vSamples[i] - piece.valueAt(i));
  return 4.0f * top >= m_vSamples[apex] - piece.valueAt(apex);
}

void CPeakProcess::splitAtHiddenValleys() {
  for (int k = 0; k < peakCount(); ++k) {
    const PeakResult& p = m_vPeaks[k];
    // A tailing peak spans its riders, whose valleys are the range's own.
    if (p.bManual || !p.lPositive || isInTailRange(k)) continue;
    std::optional<int> valley = hiddenValleyOf(p, p.lStart);
    if (!valley) valley = hiddenValleyOf(p, p.lEnd);
    if (!valley) continue;
    const auto it = m_mapBaseLine.find({p.lStart, p.lEnd});
    if (it == m_mapBaseLine.end()) continue;
    const BaseLine piece = it->second;
    const int x = *valley;
    if (!topsAlike(p, piece, x)) continue;
    m_mapBaseLine.erase(it);
    const float v = piece.valueAt(x);
    m_mapBaseLine[{p.lStart, x}] = BaseLine{piece.lStart, x, piece.fStartValue, v};
    m_mapVBaseLine[x] = BaseLine{x, x, sampleAt(x), v};
    m_mapBaseLine[{x, p.lEnd}] = BaseLine{x, piece.lEnd, v, piece.fEndValue};
    PeakResult after = p;
    after.lStart = x;
    after.fStartValue = sampleAt(x);
    m_vPeaks[k].lEnd = x;
    m_vPeaks[k].fEndValue = sampleAt(x);
    RecomputePeak(k, std::nullopt, false, false);
    const int j = InsertPeak(after);
    if (j < 0) continue;
    ShiftTailRanges(0, 1, j, 1, 0, 0);
    RecomputePeak(j, std::nullopt, false, false);
    // Either part may hold another such valley: the first is looked at again.
    --k;
  }
}

}  // namespace kv
