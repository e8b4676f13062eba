// The front of a wide peak that the finer scale lost. On a broad peak in noise the detector may
// hold the rise back as no peak of its own (its top is its end), pass the top that follows as
// the peak, and drop the rise: the peak starts high on its own front. A coarse scale sees the
// hump whole but leaves the finer peak, which holds most of its area. Where no other peak holds
// the front, the peak takes it back down to its lowest point within the hump.
#include <algorithm>
#include <iterator>
#include <vector>

#include "data/engine/peak_process.h"

namespace kv {

void CPeakProcess::reachDownFreeFront(const WideSpan& span) {
  const float sign = span.positive ? 1.0f : -1.0f;
  const auto byEnd = std::partition_point(m_vPeaks.begin(), m_vPeaks.end(),
                                          [&](const PeakResult& p) { return p.lEnd <= span.from; });
  const auto byStart = std::partition_point(
      byEnd, m_vPeaks.end(), [&](const PeakResult& p) { return p.lStart < span.to; });
  // The hump is the peak with the highest apex within it...
  auto top = byStart;
  float highest = 0.0f;
  for (auto it = byEnd; it != byStart; ++it) {
    const float apex = sign * sampleAt(apexIndexOf(*it));
    if ((it->lPositive != 0) == span.positive && (top == byStart || apex > highest)) {
      top = it;
      highest = apex;
    }
  }
  if (top == byStart || top->bManual || top->lStart <= span.from) return;
  // ... as wide as half the hump at least: a narrower one stands on a broad hump.
  if (!(kFreeFrontWidth * top->fHalfWidth >= span.halfWidth)) return;
  const int lo = std::max(span.from, top != m_vPeaks.begin() ? std::prev(top)->lEnd : 0);
  if (lo >= top->lStart) return;
  const int s = span.positive ? FindValleyAfter(lo, top->lStart) : FindApexAfter(lo, top->lStart);
  // It starts high on its front: half the hump above the front's lowest point.
  if (!(sign * (top->fStartValue - m_vSamples[s]) >= kFreeFrontRise * span.hump)) return;
  top->lStart = s;
  top->fStartValue = m_vSamples[s];
  top->fArea = rawAreaWhenRead(*top);
}

}  // namespace kv
