// The manual integration operations: add, delete, split, join and re-base peaks, force tailing,
// find and mirror negative peaks, build component groups. Each records itself through
// OnHandEventAddedAt (kept as a method event only while the engine is interactive) and ends by
// showing the results.
#include <algorithm>
#include <cmath>
#include <optional>

#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"

namespace kv {

using engine::toIntSat;

bool CPeakProcess::peaksOfRange(int a, int b, int& c, int& d) const {
  c = PeakIndexAt(a, true);
  d = PeakIndexAt(b, false);
  return c >= 0 && c <= d && validPeak(c) && validPeak(d);
}

BaseLine CPeakProcess::ownPiece(int k, bool positive) {
  PeakResult& p = m_vPeaks[k];
  int s = p.lStart, e = p.lEnd;
  AddBaseLineSegment(&s, &e, k, k, positive);
  // A tangent point moves the peak's end with it, so that the peak finds its piece.
  if (s != p.lStart) {
    p.lStart = s;
    p.fStartValue = sampleAt(s);
  }
  if (e != p.lEnd) {
    p.lEnd = e;
    p.fEndValue = sampleAt(e);
  }
  const float height = heightAboveChord(p);
  const BaseLine piece{s, e, runAnchor(s, k, height), runAnchor(e, k, height)};
  // The peaks are mostly given their pieces in order: tried after the last piece first.
  m_mapBaseLine.insert_or_assign(m_mapBaseLine.end(), BaseLineKey{s, e}, piece);
  return piece;
}

void CPeakProcess::AddPeakRange(int a, int b, int record) {
  // The component page is taken into the method first; a change there is a change of results,
  // and a change made before (an earlier edit) stays one even when nothing is added now.
  if (ComponentsFromPage()) m_bResultChanged = 1;
  if (clipToFreeRange(a, b)) return;  // inside an existing peak
  clampRange(a, b);
  if (a >= b) return;  // no free samples left between the neighbours
  if (record) OnHandEventAddedAt(a, b, 0.0f, 9);
  const bool positive = rangeIsPositive(a, b);

  PeakResult peak;
  peak.bManual = 1;
  peak.lStart = a;
  peak.lEnd = b;
  peak.fStartValue = sampleAt(a);
  peak.fEndValue = sampleAt(b);
  peak.lPositive = positive ? 1 : 0;
  peak.setType("BB");
  ComputePeakData(peak);
  MatchComponent(peak, false);
  const int k = InsertPeak(peak);
  if (k < 0) return;  // the span is taken by the peak before it
  ShiftTailRanges(0, 1, k, 1, 0, 0);

  const BaseLine piece = ownPiece(k, positive);
  RecomputePeak(k, piece, false, false);
  MatchComponent(m_vPeaks[k], false);
  ComputeResults();
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::AddSinglePeak(int x) {
  {
    int a = x, b = x;
    if (clipToFreeRange(a, b)) return;
  }
  OnHandEventAddedAt(x, 0, 0.0f, 9);
  const int n = peakCount();
  int from = 0, to = sampleCount();
  if (n > 0) {
    const int k = PeakIndexAt(x, true);
    if (k == n && m_vPeaks[n - 1].lEnd < x) {
      from = m_vPeaks[n - 1].lEnd;
    } else if (k == 0 && m_vPeaks[0].lStart > x) {
      to = m_vPeaks[0].lStart;
    } else if (k > 0 && k < n) {
      from = m_vPeaks[k - 1].lEnd;
      to = m_vPeaks[k].lEnd;
    } else {
      return;
    }
  }
  if (from >= to) return;

  // Detect over the window alone, then put the peak list back.
  std::vector<PeakResult> saved;
  saved.swap(m_vPeaks);
  const auto tailStart = m_vTailStart, tailEnd = m_vTailEnd;
  const std::int32_t tailPeak = m_bTailPeak;
  m_vTailStart.clear();
  m_vTailEnd.clear();
  m_bTailPeak = 0;
  DetectPeaks(from, to, 0);
  const int hit = DeletePeakAt(x, false);
  std::optional<PeakResult> found;
  if (hit >= 0) found = m_vPeaks[hit];
  m_vPeaks.swap(saved);
  m_vTailStart = tailStart;
  m_vTailEnd = tailEnd;
  m_bTailPeak = tailPeak;
  if (!found) return;

  PeakResult peak = *found;
  peak.bManual = 1;
  const int k = InsertPeak(peak);
  if (k < 0) return;  // the span is taken by the peak before it
  ShiftTailRanges(0, 1, k, 1, 0, 0);
  const BaseLine piece = ownPiece(k, true);
  RecomputePeak(k, piece, false, false);
  MatchComponent(m_vPeaks[k], false);
  ComputeResults();
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::DeletePeakRange(int a, int b, int record, int cut) {
  int c = 0, d = 0;
  if (peaksOfRange(a, b, c, d)) {
    if (record) OnHandEventAddedAt(a, b, 0.0f, 10);
    if (cut) {
      // Neighbours the range cuts through are trimmed to its ends.
      if (validPeak(c - 1) && m_vPeaks[c - 1].lStart < a && a < m_vPeaks[c - 1].lEnd)
        AdjustPeakEnd(a, 0, 0, 0);
      if (validPeak(d + 1) && m_vPeaks[d + 1].lStart < b && b < m_vPeaks[d + 1].lEnd)
        AdjustPeakEnd(b, 1, 0, 0);
    }
    RemovePeakBaseLines(c, d);
    removeTailRanges(c, d, false);
    DeletePeaks(c, d);
    if (record) {
      ComputeResults();
      showSettled();
      m_bResultChanged = 1;
    } else {
      // A tailing peak that lost its last riders ends at the new last one, and its apex may
      // have been in a rider that is gone.
      keepApexesInside();
    }
    return;
  }
  if (c >= 0 && d < c && cut) {
    const int e = PeakIndexAt(a, false), f = PeakIndexAt(b, true);
    if (validPeak(e) && m_vPeaks[e].lStart < a && a < m_vPeaks[e].lEnd) AdjustPeakEnd(a, 0, 0, 0);
    if (validPeak(f) && m_vPeaks[f].lStart < b && b < m_vPeaks[f].lEnd) AdjustPeakEnd(b, 1, 0, 0);
  }
}

void CPeakProcess::DeleteSinglePeak(int x) {
  OnHandEventAddedAt(x, 0, 0.0f, 10);
  const int k = DeletePeakAt(x, false);
  if (k < 0) return;
  RemovePeakBaseLines(k, k);
  DeletePeak(k);
  ComputeResults();
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::ValleyBaseline(int a, int b) {
  OnHandEventAddedAt(a, b, 0.0f, 7);
  int c = 0, d = 0;
  if (!peaksOfRange(a, b, c, d) || !HasValleyPeak(c, d)) return;
  RemovePeakBaseLines(c, d);
  removeTailRanges(c, d, true);
  for (int k = c; k <= d; ++k) m_vPeaks[k].setType("BB");
  SetValleyToValley(c, d, false);
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::ForceDropLines(int a, int b) {
  OnHandEventAddedAt(a, b, 0.0f, 8);
  int c = 0, d = 0;
  if (!peaksOfRange(a, b, c, d)) return;
  RemovePeakBaseLines(c, d);
  removeTailRanges(c, d, true);
  SetForcedDrops(c, d);
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::GroupPeaks(int a, int b) {
  OnHandEventAddedAt(a, b, 0.0f, 21);
  int c = 0, d = 0;
  if (!peaksOfRange(a, b, c, d)) return;
  AddComponentGroup(c, d, m_lGroupCount);
  m_bResultChanged = 1;
  ++m_lGroupCount;
}

void CPeakProcess::ForceTailing(int a, int b) {
  OnHandEventAddedAt(a, b, 0.0f, 16);
  int c = 0, d = 0;
  if (!peaksOfRange(a, b, c, d)) return;
  const int t = HighestPeakIn(c, d);
  // No peak stands above the baseline, or no rider follows the highest one: no tailing group.
  if (t < 0 || t >= d) return;
  RemovePeakBaseLines(t, d);
  removeTailRanges(t, d, false);
  AddSplit(t, d);
  BuildRiderBaseLines(t, d);
  for (int k = t + 1; k <= d; ++k) RecomputePeak(k, std::nullopt, false, false);

  PeakResult& p = m_vPeaks[t];
  p.lEnd = m_vPeaks[d].lEnd;
  p.fEndValue = m_vPeaks[d].fEndValue;
  const BaseLine piece{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
  m_mapBaseLine[{p.lStart, p.lEnd}] = piece;
  RecomputePeak(t, piece, true, false);
  RelabelTailPeaks(t, d + 1);
  showSettled();
  m_bResultChanged = 1;
  m_bTailPeak = 1;
}

void CPeakProcess::FindNegativePeaks(int a, int b) {
  if (a > b) std::swap(a, b);  // a range dragged leftwards is the same range
  OnHandEventAddedAt(a, b, 0.0f, 17);
  // The new event row must be in the method before detection reads its negative ranges.
  if (m_bInteractive) ParamsFromPages();
  DeletePeakRange(a, b, 0, 1);
  DetectPeaks(a, b, 1);
  for (PeakResult& p : m_vPeaks) ComputePeakData(p);
  BuildBaseLines(1);
  ComputerArea(false);
  if (m_bInteractive) {
    {
      // The rejection asks the noise of every narrow candidate that stands clear of its chord.
      const RunNoise noise(*this);
      rejectPeaksWithRepair();
    }
    ComputeTailAreas(-1);
    IdentifyAll();
    ComputeResults();
    EvaluateAll();
    showSettled();
  }
  m_bResultChanged = 1;
}

void CPeakProcess::InvertNegativePeak(int a, int b, int record) {
  if (a > b) std::swap(a, b);  // a range dragged leftwards is the same range
  if (record) OnHandEventAddedAt(a, b, 0.0f, 18);
  // A range is mirrored once: a second mirroring would restore it.
  if (!m_mapInverted.emplace(std::make_pair(a, b), 1).second) return;
  if (record) DeletePeakRange(a, b, 0, 1);
  invertRange(a, b);
  if (record) {
    AddPeakRange(a, b, 0);
    m_bResultChanged = 1;
  }
}

void CPeakProcess::ExtendBaseLevel(int a, int b, int forward, int record) {
  int c = 0, d = 0;
  if (!peaksOfRange(a, b, c, d)) return;
  if (record) OnHandEventAddedAt(a, b, 0.0f, forward ? 19 : 20);
  const float level = forward ? m_vPeaks[c].fStartValue : m_vPeaks[d].fEndValue;
  for (int k = c; k <= d; ++k) {
    const PeakResult& p = m_vPeaks[k];
    const bool checkStart = forward ? k > c : true;
    const bool checkEnd = forward ? true : k < d;
    // A peak end below the level would put the baseline above the signal.
    if ((checkStart && p.fStartValue < level) || (checkEnd && p.fEndValue < level)) return;
  }
  RemovePeakBaseLines(c, d);
  for (int k = c; k <= d; ++k) {
    const PeakResult& p = m_vPeaks[k];
    const BaseLine piece{p.lStart, p.lEnd, level, level};
    m_mapBaseLine[{p.lStart, p.lEnd}] = piece;
    if (IsOffSegmentEnds(p.lStart, p.fStartValue, piece))
      m_mapVBaseLine[p.lStart] = BaseLine{p.lStart, p.lStart, p.fStartValue, level};
    if (IsOffSegmentEnds(p.lEnd, p.fEndValue, piece))
      m_mapVBaseLine[p.lEnd] = BaseLine{p.lEnd, p.lEnd, p.fEndValue, level};
    RecomputePeak(k, piece, false, false);
  }
  // The results read every peak's area: once, after the last peak.
  settleAreas();
  ComputeResults();
  showSettled();
}

void CPeakProcess::AddSplitLine(int x) {
  const int k = DeletePeakAt(x, false);
  if (k < 0) return;
  PeakResult& p = m_vPeaks[k];
  // A split at an end of the peak would leave an empty part.
  if (x <= p.lStart || x >= p.lEnd) return;
  // Before the apex the peak keeps the part after x. A tailing peak spans its riders: past the
  // first rider's start that part would begin after them. The split is refused, as moving a
  // split line past the next peak's start is.
  if (x < apexIndexOf(p) && validPeak(k + 1) && x > m_vPeaks[k + 1].lStart) return;
  const auto it = m_mapBaseLine.find({p.lStart, p.lEnd});
  if (it == m_mapBaseLine.end()) return;
  const BaseLine piece = it->second;
  m_mapBaseLine.erase(it);
  OnHandEventAddedAt(x, 0, 0.0f, 13);
  const float v = piece.valueAt(x);
  m_mapBaseLine[{p.lStart, x}] = BaseLine{piece.lStart, x, piece.fStartValue, v};
  m_mapVBaseLine[x] = BaseLine{x, x, sampleAt(x), v};
  m_mapBaseLine[{x, p.lEnd}] = BaseLine{x, piece.lEnd, v, piece.fEndValue};

  // The part that holds the apex stays this peak; the other part becomes a new one.
  PeakResult other = p;
  if (x >= apexIndexOf(p)) {
    p.lEnd = x;
    p.fEndValue = sampleAt(x);
    other.lStart = x;
    other.fStartValue = sampleAt(x);
  } else {
    p.lStart = x;
    p.fStartValue = sampleAt(x);
    other.lEnd = x;
    other.fEndValue = sampleAt(x);
  }
  // Both parts are made by hand like an added peak: the rejection pass that follows the replay
  // of the events keeps them, so the next integration reproduces the split. (A split at the apex
  // leaves the kept part without a half width, which that pass would reject.)
  p.bManual = 1;
  RecomputePeak(k, std::nullopt, false, false);
  other.setType("BB");
  other.bManual = 1;
  const int j = InsertPeak(other);
  if (j < 0) return;
  ShiftTailRanges(0, 1, j, 1, 0, 0);
  RecomputePeak(j, std::nullopt, false, false);
  MatchComponent(m_vPeaks[j], false);
  ComputeResults();
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::DeleteSplitLine(int x) {
  const int k = DeletePeakAt(x, false);
  if (k < 0) return;
  const DropLineMap before = m_mapVBaseLine;
  const int s = RemoveNearestVBaseLine(k, x);
  if (s == 0) return;
  OnHandEventAddedAt(x, 0, 0.0f, 14);
  const int left = s == m_vPeaks[k].lStart ? k - 1 : k;
  const int right = left + 1;
  if (!validPeak(left) || !validPeak(right)) {
    // A drop line at the outer end of the first or last peak has no peak to join.
    m_mapVBaseLine = before;
    return;
  }
  m_mapVBaseLine.erase(s);
  const bool leftHas = m_mapBaseLine.count({m_vPeaks[left].lStart, m_vPeaks[left].lEnd}) > 0;
  const bool rightHas = m_mapBaseLine.count({m_vPeaks[right].lStart, m_vPeaks[right].lEnd}) > 0;
  const BaseLine l = GetBaseLineOf(left, true), r = GetBaseLineOf(right, true);
  PeakResult& lp = m_vPeaks[left];
  PeakResult& rp = m_vPeaks[right];
  // A side without a piece is joined from its peak's own end point.
  const BaseLine joined{leftHas ? l.lStart : lp.lStart, rightHas ? r.lEnd : rp.lEnd,
                        leftHas ? l.fStartValue : lp.fStartValue,
                        rightHas ? r.fEndValue : rp.fEndValue};
  m_mapBaseLine[{lp.lStart, rp.lEnd}] = joined;
  int survivor = left;
  if (lp.fHeight > rp.fHeight) {
    lp.lEnd = rp.lEnd;
    lp.fEndValue = rp.fEndValue;
    DeletePeak(right);
  } else {
    rp.lStart = lp.lStart;
    rp.fStartValue = lp.fStartValue;
    DeletePeak(left);
  }
  RecomputePeak(survivor, std::nullopt, true, false);
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::MoveSplitLine(int x) {
  const int k = DeletePeakAt(x, false);
  if (k < 0) return;
  const DropLineMap before = m_mapVBaseLine;
  const int s = RemoveNearestVBaseLine(k, x);
  if (s == 0) return;
  PeakResult& p = m_vPeaks[k];
  if (s == p.lStart && validPeak(k + 1) && x > m_vPeaks[k + 1].lStart) {
    // A peak's start may not move past the next peak's: a tailing peak spanning its riders
    // would jump the first of them. The drop line stays where it was.
    m_mapVBaseLine = before;
    return;
  }
  OnHandEventAddedAt(x, 0, 0.0f, 15);
  const bool hasPiece = m_mapBaseLine.count({p.lStart, p.lEnd}) > 0;
  BaseLine piece = GetBaseLineOf(k, true);
  const float v = hasPiece ? piece.valueAt(x) : 0.0f;
  m_mapVBaseLine[x] = BaseLine{x, x, sampleAt(x), v};
  if (s == p.lStart) {
    if (hasPiece) {
      piece.lStart = x;
      piece.fStartValue = v;
      m_mapBaseLine[{x, p.lEnd}] = piece;
    }
    p.lStart = x;
    p.fStartValue = sampleAt(x);
    RecomputePeak(k, std::nullopt, true, false);
    // Only the peak on the other side of the split line moves with it; an earlier peak that
    // does not end there (a tailing peak spanning its riders) keeps its ends.
    if (k > 0 && m_vPeaks[k - 1].lEnd == s) {
      PeakResult& q = m_vPeaks[k - 1];
      if (m_mapBaseLine.count({q.lStart, q.lEnd})) {
        BaseLine qp = GetBaseLineOf(k - 1, true);
        qp.lEnd = x;
        qp.fEndValue = v;
        m_mapBaseLine[{q.lStart, x}] = qp;
      }
      q.lEnd = x;
      q.fEndValue = sampleAt(x);
      RecomputePeak(k - 1, std::nullopt, true, false);
    }
  } else {
    if (hasPiece) {
      piece.lEnd = x;
      piece.fEndValue = v;
      m_mapBaseLine[{p.lStart, x}] = piece;
    }
    p.lEnd = x;
    p.fEndValue = sampleAt(x);
    RecomputePeak(k, std::nullopt, true, false);
    if (validPeak(k + 1) && m_vPeaks[k + 1].lStart == s) {
      PeakResult& q = m_vPeaks[k + 1];
      if (m_mapBaseLine.count({q.lStart, q.lEnd})) {
        BaseLine qp = GetBaseLineOf(k + 1, true);
        qp.lStart = x;
        qp.fStartValue = v;
        m_mapBaseLine[{x, q.lEnd}] = qp;
      }
      q.lStart = x;
      q.fStartValue = sampleAt(x);
      RecomputePeak(k + 1, std::nullopt, true, false);
    }
  }
  showSettled();
  m_bResultChanged = 1;
}

void CPeakProcess::AdjustPeakEnd(int x, int startSide, int tailFlag, int record) {
  int k = PeakIndexAt(x, startSide != 0);
  if (validPeak(k)) {
    if (record) OnHandEventAddedAt(x, 0, static_cast<float>(tailFlag), startSide ? 11 : 12);
    int f = 0, l = 0;
    const bool inRange = FindSplitInterval(k, f, l) != 0 && validPeak(f) && validPeak(l);
    std::optional<BaseLine> piece;
    if (tailFlag != 0 && inRange && !startSide) {
      piece = closeTailAt(k, f, l, x);
      k = f;
    } else {
      piece = moveNearerEnd(k, x);
      if (!piece) {
        showSettled();
        return;
      }
    }
    m_mapBaseLine[{piece->lStart, piece->lEnd}] = *piece;
    RecomputePeak(k, *piece, true, true);
  }
  showSettled();
  m_bResultChanged = 1;
}

BaseLine CPeakProcess::closeTailAt(int k, int f, int l, int x) {
  // Tailing-group form: the range now closes at this rider, and the tailing peak ends at x.
  for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r)
    if (m_vTailStart[r] == f && m_vTailEnd[r] == l) m_vTailEnd[r] = k;
  RelabelTailPeaks(0, peakCount());
  const bool hadPiece = m_mapBaseLine.count({m_vPeaks[f].lStart, m_vPeaks[f].lEnd}) > 0;
  const BaseLine old = GetBaseLineOf(f, true);
  if (x <= m_vPeaks[k].lEnd || (validPeak(k + 1) && x >= m_vPeaks[k + 1].lStart))
    x = m_vPeaks[k].lEnd;
  x = std::min(x, std::max(sampleCount() - 1, 0));  // a click past the run ends at its last sample
  PeakResult& t = m_vPeaks[f];
  t.lEnd = x;
  t.fEndValue = sampleAt(x);
  return BaseLine{t.lStart, t.lEnd, hadPiece ? old.fStartValue : t.fStartValue, sampleAt(t.lEnd)};
}

std::optional<BaseLine> CPeakProcess::moveNearerEnd(int k, int x) {
  // Plain form (also for the start side of a tailing group, which has no end of its own to
  // move): the end nearer x moves to x, kept clear of the neighbouring peaks.
  PeakResult& p = m_vPeaks[k];
  const float dt = minutesPerSample();
  const float apex = dt > 0.0f ? p.fRetTime / dt : 0.0f;
  int s = p.lStart, e = p.lEnd;
  // (A tailing peak that spans this rider is no neighbour to keep clear of.)
  const bool nextApart = validPeak(k + 1) && m_vPeaks[k + 1].lStart >= p.lEnd;
  const bool prevApart = validPeak(k - 1) && m_vPeaks[k - 1].lEnd <= p.lStart;
  if (static_cast<float>(x) >= apex)
    e = nextApart ? std::min(x, m_vPeaks[k + 1].lStart) : x;
  else
    s = prevApart ? std::max(x, m_vPeaks[k - 1].lEnd) : x;
  clampRange(s, e);
  if (s < e) AddBaseLineSegment(&s, &e, k, k, p.lPositive == 1);
  // The table stays in start order: a tailing peak's start may not move past its first
  // rider, nor a rider's before its tailing peak's. Such a click leaves the peak alone.
  if (s < e && ((validPeak(k + 1) && s > m_vPeaks[k + 1].lStart) ||
                (validPeak(k - 1) && s < m_vPeaks[k - 1].lStart)))
    return std::nullopt;
  if (s < e) {
    RemovePeakBaseLines(k, k);
    p.lStart = s;
    p.lEnd = e;
    p.fStartValue = sampleAt(s);
    p.fEndValue = sampleAt(e);
  }
  return BaseLine{p.lStart, p.lEnd, sampleAt(p.lStart), sampleAt(p.lEnd)};
}

}  // namespace kv
