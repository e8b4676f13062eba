// The ends of the peaks on the run's resting baseline: a peak starts where the signal leaves the
// baseline and ends where it comes back to it, not where the slope tests happened to fire.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/engine/peak_process.h"

namespace kv {

namespace {}  // namespace

bool CPeakProcess::standsOutOfWander(const PeakResult& p) const {
  const engine::BaselineModel* model = baselineModel();
  if (!model || !standsClearOfNoise(p)) return false;
  return heightAboveChord(p) > engine::BaselineModel::kStandsOut * model->wanderAt(apexIndexOf(p));
}

bool CPeakProcess::standsOnModel(const PeakResult& p) const {
  const engine::BaselineModel* model = baselineModel();
  if (!model || !p.lPositive || !standsOutOfWander(p)) return false;
  const int apex = apexIndexOf(p);
  // Most of its height above the baseline its own, above the chord between its ends: not a bump
  // high on a rise, a tail or a step whose foot the model cannot place.
  return heightAboveChord(p) >= 0.5f * (model->signalAt(apex) - model->levelAt(apex));
}

bool CPeakProcess::footOnBaseline(int k, float width) const {
  const int reach = static_cast<int>(kFootReach * width);
  const engine::BaselineModel* model = baselineModel();
  const PeakResult& p = m_vPeaks[k];
  if (!model || model->stretches().empty() || !p.lPositive || p.lEnd <= p.lStart) return false;
  const BaseLine chord{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
  const int apex = apexIndexOf(p);
  const float height = model->signalAt(apex) - chord.valueAt(apex);
  for (const int e : {p.lStart, p.lEnd}) {
    const bool before = e == p.lStart;
    // An end in a valley with a neighbour is the neighbour's to judge.
    const int j = before ? k - 1 : k + 1;
    if (j >= 0 && j < peakCount() && (before ? m_vPeaks[j].lEnd : m_vPeaks[j].lStart) == e)
      continue;
    if (std::fabs(model->signalAt(e) - model->levelAt(e)) > restingTolerance(e)) return false;
    // Its foot reaches past a few widths, no more than a small part of its height above the chord.
    const int i = before ? apex - reach : apex + reach;
    if (before ? i <= e : i >= e) return false;
    if (model->signalAt(i) - chord.valueAt(i) > kFootShare * height) return false;
  }
  // ... and holds no more than a small part of its area beyond them.
  double inside = 0, outside = 0;
  for (int i = p.lStart; i <= p.lEnd; ++i) {
    const double above = m_vSamples[i] - chord.valueAt(i);
    (std::abs(i - apex) <= reach ? inside : outside) += above;
  }
  // A peak that holds far more area than its height and width make for a Gaussian carries a
  // broad base with it: a hump.
  return outside <= kFootShare * (inside + outside) &&
         inside + outside <= kFootArea * height * width;
}

int CPeakProcess::restingEnd(int k, bool endSide, int bound) const {
  const engine::BaselineModel& model = *baselineModel();
  const PeakResult& p = m_vPeaks[k];
  const int apex = std::clamp(apexIndexOf(p), p.lStart, p.lEnd);
  const float height = model.signalAt(apex) - model.levelAt(apex);
  const int from = endSide ? p.lEnd : p.lStart;
  // An end within a small part of the height of the baseline rests on it.
  const float near = kRestingShare * height;
  const float off = model.signalAt(from) - model.levelAt(from);
  // An end far from any neighbour (a tail, a foot) comes down to within the wander: a long tail
  // still a part of the height above the baseline holds much of the area. Above the baseline an
  // end rests only within half that part: a chord that part of the height up at both feet of a
  // Gaussian (some 2.8 deviations out) takes a twentieth of its area off, half as high a fortieth.
  const float settled = std::min(off > 0 ? 0.5f * near : near, 2.0f * model.wanderAt(from));
  if (!(std::fabs(off) > settled)) return from;
  // Above the baseline the end moves out, below it (the foot of a negative neighbour) in.
  const int dir = (off > 0) == endSide ? 1 : -1;
  const int stop = off > 0 ? bound : apex;
  if (dir > 0 ? stop <= from : stop >= from) return from;
  // Outwards only where the model knows the level: the signal rests somewhere on the way, or the
  // end lies between two stretches where it does (not where the baseline climbs a rise the model
  // has no stretch on, beyond its last one).
  if (off > 0 && !model.restsWithin(from, stop) && !model.restsAround(from)) return from;
  // The samples are weighed by their means over a sixteenth of the width (the noise of single
  // samples aside), from running sums over the walk.
  const int width = std::max(1, static_cast<int>(p.fHalfWidth / minutesPerSample()));
  const int half = std::max(1, width / 16);
  const int n = sampleCount();
  const int lo = std::max(0, std::min(from, stop) - half);
  const int hi = std::min(n - 1, std::max(from, stop) + half);
  thread_local std::vector<double> sums;  // the walk's running sums, kept for the next walk
  sums.assign(static_cast<std::size_t>(hi - lo + 2), 0.0);
  for (int i = lo; i <= hi; ++i) sums[i - lo + 1] = sums[i - lo] + m_vSamples[i];
  const auto meanAt = [&](int i) {
    const int a = std::max(lo, i - half), b = std::min(hi, i + half);
    return static_cast<float>((sums[b - lo + 1] - sums[a - lo]) / (b - a + 1));
  };
  // It stops where the signal comes to the baseline (up to it from below). Where the signal
  // holds its level for a width on the way (it rests at a level the model does not know: after a
  // step, on a plateau, on a drift), or rises again beyond its lowest point (a valley before a rise
  // of the baseline, or before another peak), the end stays.
  float low = meanAt(from);
  for (int i = from + dir; dir > 0 ? i <= stop : i >= stop; i += dir) {
    const float mean = meanAt(i);
    const float o = mean - model.levelAt(i);
    if (off > 0 ? o <= 0.25f * near : o >= -0.25f * near) return i;
    if (off < 0) continue;
    low = std::min(low, mean);
    const int inner = i - dir * width;
    if (mean > low + 0.5f * near || ((dir > 0 ? inner >= from : inner <= from) &&
                                     std::fabs(mean - meanAt(inner)) <= 0.5f * near))
      return from;
  }
  // Not down to the baseline within reach: the end stays.
  return from;
}

void CPeakProcess::reachRestingBaseline() {
  // Where the signal never rests (a steady drift, a gradient from start to end) the model knows
  // no level.
  if (!baselineModel() || baselineModel()->stretches().empty() || m_vPeaks.empty()) return;
  const int n = peakCount();
  // The peaks that stand out of the wander bound the others' reach; those that also stand on
  // the resting baseline reach out to it.
  std::vector<bool> standing(static_cast<std::size_t>(n)), gone(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) standing[k] = m_vPeaks[k].bManual || standsOutOfWander(m_vPeaks[k]);
  int before = -1;  // the last standing peak before k
  for (int k = 0; k < n; ++k) {
    if (!standing[k]) continue;
    if (m_vPeaks[k].bManual || !standsOnModel(m_vPeaks[k])) {
      before = k;
      continue;
    }
    int after = k + 1;
    while (after < n && !standing[after]) ++after;
    const auto [start, end] = restingSpan(k, before, after);
    // The peaks of the noise on the stretch it takes over are part of its flank.
    for (int j = before + 1; j < after; ++j)
      if (j != k) yieldToSpan(j, k, start, end, gone);
    PeakResult& p = m_vPeaks[k];
    if (start != p.lStart || end != p.lEnd) {
      p.lStart = start;
      p.lEnd = end;
      p.fStartValue = m_vSamples[start];
      p.fEndValue = m_vSamples[end];
      p.fArea = rawAreaWhenRead(p);
    }
    before = k;
  }
  std::size_t kept = 0;
  for (int k = 0; k < n; ++k)
    if (!gone[k]) m_vPeaks[kept++] = m_vPeaks[k];
  m_vPeaks.resize(kept);
}

std::pair<int, int> CPeakProcess::restingSpan(int k, int before, int after) const {
  const int n = peakCount();
  const PeakResult& p = m_vPeaks[k];
  const int width = std::max(1, static_cast<int>(p.fHalfWidth / minutesPerSample()));
  // Never into a standing neighbour, nor further than two widths: a foot that has not come down
  // to the baseline by then stands on a baseline that climbs or falls (a wave, a drift).
  const int low = std::max({0, before >= 0 ? m_vPeaks[before].lEnd : 0, p.lStart - 2 * width});
  const int last = sampleCount() - 1;
  const int high = std::min({last, after < n ? m_vPeaks[after].lStart : last, p.lEnd + 2 * width});
  const int start =
      before >= 0 && m_vPeaks[before].lEnd == p.lStart ? p.lStart : restingEnd(k, false, low);
  const int end =
      after < n && m_vPeaks[after].lStart == p.lEnd ? p.lEnd : restingEnd(k, true, high);
  return {start, end};
}

void CPeakProcess::yieldToSpan(int j, int k, int start, int end, std::vector<bool>& gone) {
  PeakResult& q = m_vPeaks[j];
  if (q.bManual) return;
  if (q.lStart >= start && q.lEnd <= end) {
    gone[j] = true;
  } else if (j < k && q.lEnd > start) {
    q.lEnd = start;
    gone[j] = q.lEnd <= q.lStart;
  } else if (j > k && q.lStart < end) {
    q.lStart = end;
    gone[j] = q.lEnd <= q.lStart;
  }
  if (!gone[j]) {
    q.fStartValue = m_vSamples[q.lStart];
    q.fEndValue = m_vSamples[q.lEnd];
    q.fArea = rawAreaWhenRead(q);
  }
}

}  // namespace kv
