// Tail-peak ranges: a steep peak carrying smaller riders on its tail. The tailing peak's baseline
// runs under the whole group; each rider is skimmed off by a tangent line.
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/engine/tail_lookup.h"
#include "data/engine/trapezoids.h"
#include "data/float_math.h"

namespace kv {

using engine::toIntSat;

// ---- Range records ---------------------------------------------------------------------------

void CPeakProcess::AddSplit(int first, int last) {
  m_bTailPeak = 1;
  m_vTailStart.push_back(first);
  m_vTailEnd.push_back(last);
}

int CPeakProcess::GetOpenSplit(int& first, int& last) const {
  first = last = 0;
  if (!m_bTailPeak || m_vTailStart.empty() || m_vTailEnd.size() != m_vTailStart.size()) return 0;
  if (m_vTailEnd.back() != 0) return 0;
  first = m_vTailStart.back();
  last = m_vTailEnd.back();
  return 1;
}

void CPeakProcess::SetLastSplit(int first, int last) {
  if (!m_bTailPeak || m_vTailStart.empty() || m_vTailEnd.empty()) return;
  m_vTailStart.back() = first;
  m_vTailEnd.back() = last;
}

CPeakProcess::OrderlyTails::OrderlyTails(CPeakProcess& e) : e_(e), was_(e.tailsOrderly_.value) {
  e_.tailsOrderly_.value = engine::tailRangesOrderly(e_.m_vTailStart, e_.m_vTailEnd);
}

int CPeakProcess::FindSplitInterval(int index, int& first, int& last) const {
  first = last = 0;
  if (!m_bTailPeak) return 0;
  if (tailsOrderly_.value) {
    const auto r = engine::orderlyRangeHolding(m_vTailStart, m_vTailEnd, index);
    if (r < 0) return 0;
    first = m_vTailStart[static_cast<std::size_t>(r)];
    last = m_vTailEnd[static_cast<std::size_t>(r)];
    return static_cast<int>(r) + 1;
  }
  for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r) {
    if (m_vTailStart[r] <= index && index <= m_vTailEnd[r] && m_vTailStart[r] >= 0) {
      first = m_vTailStart[r];
      last = m_vTailEnd[r];
      return static_cast<int>(r) + 1;
    }
  }
  return 0;
}

bool CPeakProcess::isInTailRange(int k) const {
  if (tailsOrderly_.value) return engine::orderlyRangeHolding(m_vTailStart, m_vTailEnd, k) >= 0;
  return engine::inAnyTailRange(m_vTailStart, m_vTailEnd, k);
}

bool CPeakProcess::isTailStart(int k) const {
  if (tailsOrderly_.value) return engine::orderlyRangeStartingAt(m_vTailStart, k) >= 0;
  return engine::startsAnyTailRange(m_vTailStart, m_vTailEnd, k);
}

int CPeakProcess::HighestPeakIn(int first, int last) const {
  int best = -1;
  float highest = 0.0f;
  for (int k = std::max(first, 0); k <= last && k < peakCount(); ++k)
    if (const float h = tailHeight(m_vPeaks[k]); h > 0.0f && (best < 0 || h > highest)) {
      best = k;
      highest = h;
    }
  return best;
}

float CPeakProcess::tailHeight(const PeakResult& p) const {
  return m_mapBaseLine.empty() ? std::fabs(heightAboveChord(p)) : std::fabs(p.fHeight);
}

int CPeakProcess::IsInAnyRange(const std::vector<std::int32_t>& starts,
                               const std::vector<std::int32_t>& ends, int a, int b) {
  for (std::size_t r = 0; r < starts.size() && r < ends.size(); ++r)
    if ((starts[r] <= a && a <= ends[r]) || (starts[r] <= b && b <= ends[r])) return 1;
  return 0;
}

// ---- Finding the ranges ----------------------------------------------------------------------

namespace {
float steepness(const PeakResult& p, float height) {
  return p.fHalfWidth <= 0.0f ? 0.0f : height / (p.fHalfWidth * 60.0f);
}
// A rider without a width is steeper than any threshold as soon as it has a height.
float riderSteepness(const PeakResult& p, float height) {
  if (p.fHalfWidth == 0.0f) return height == 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
  return height / (p.fHalfWidth * 60.0f);
}
}  // namespace

bool CPeakProcess::DetectTailRanges(std::vector<std::int32_t>& firsts,
                                    std::vector<std::int32_t>& lasts) const {
  firsts.clear();
  lasts.clear();
  bool any = addForcedTailRanges(firsts, lasts);
  if (!m_pParam || m_lSamplePeriod <= 0) return any;
  const std::vector<int> candidates = tailCandidates();
  if (!candidates.empty()) any = true;
  // The ranges found below follow one another: each ends before the next candidate. Only the
  // forced ones before them can hold a candidate's ends.
  const std::vector<std::int32_t> forcedFirsts = firsts, forcedLasts = lasts;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const int f = candidates[c];
    const int last =
        lastRiderOf(f, c + 1 < candidates.size() ? candidates[c + 1] - 1 : peakCount() - 1);
    if (!IsInAnyRange(forcedFirsts, forcedLasts, f, last) && f != last) {
      firsts.push_back(f);
      lasts.push_back(last);
    }
  }
  return any;
}

bool CPeakProcess::addForcedTailRanges(std::vector<std::int32_t>& firsts,
                                       std::vector<std::int32_t>& lasts) const {
  const int n = peakCount();
  bool any = false;
  std::vector<std::int32_t> fs, fe;
  if (!forcedTailRanges(fs, fe)) return false;
  for (std::size_t i = 0; i < fs.size(); ++i) {
    const int b = PeakIndexAt(fs[i], true), c = PeakIndexAt(fe[i], false);
    // An event that selects no peak does nothing (its row stays recorded).
    if (b < 0 || c < 0 || b >= n || c >= n || c < b) continue;
    const int h = HighestPeakIn(b, c);
    if (h < 0) continue;
    firsts.push_back(h);
    lasts.push_back(c);
    any = true;
  }
  return any;
}

std::vector<int> CPeakProcess::tailCandidates() const {
  const int n = peakCount();
  std::vector<int> candidates;
  for (int i = 0; i < n; ++i) {
    const PeakResult& p = m_vPeaks[i];
    const float height = tailHeight(p);
    if (i + 1 < n && height < tailHeight(m_vPeaks[i + 1])) continue;
    if (steepness(p, height) > GetTailThreshold(p.fHalfWidth) && !IsInDropEvent(p.fRetTime))
      candidates.push_back(i);
  }
  return candidates;
}

int CPeakProcess::lastRiderOf(int f, int last) const {
  const int rise = std::max(
      50, toIntSat(m_pParam->MinWidth * 1000.0f / static_cast<float>(m_lSamplePeriod) * 10.0f));
  const int gapMax = 120000 / m_lSamplePeriod;
  const float parent = tailHeight(m_vPeaks[f]);
  // Steep is not tailing: a tall narrow peak whose signal rests before the next peak starts
  // carries nothing, and the peaks after it keep baselines of their own (as riders, two of them
  // meeting at a valley would each be cut off at the valley's height).
  if (f + 1 < last && restsBeforeFirstRider(f)) return f;
  for (int k = f + 1; k < last; ++k) {
    const PeakResult& p = m_vPeaks[k];
    const float height = tailHeight(p);
    if (riderSteepness(p, height) > GetTailThreshold(p.fHalfWidth)) return k - 1;
    // A rider stands lower than the peak whose tail it rides: a taller one is a peak of its own
    // (a steep spike of the noise before it carries nothing).
    if (height > parent) return k - 1;
    const float S = GetSlopeThreshold(static_cast<float>(p.lStart) * minutesPerSample());
    // Indices of a stored list may lie anywhere: the differences are taken in 64 bits.
    const int from =
        static_cast<int>(std::max<std::int64_t>(static_cast<std::int64_t>(p.lStart) - rise, 0));
    const float sl = GetSlope(std::min(from, p.lStart), p.lStart);
    const std::int64_t gap =
        k > f + 1 ? static_cast<std::int64_t>(p.lStart) - m_vPeaks[k - 1].lEnd : 0;
    if (!((sl <= -S || sl >= 0.0f) && gap <= gapMax)) return k - 1;
  }
  return last;
}

bool CPeakProcess::restsBeforeFirstRider(int f) const {
  const engine::BaselineModel* model = baselineModel();
  if (!model || model->stretches().empty() || !validPeak(f + 1)) return false;
  const PeakResult& p = m_vPeaks[f];
  const PeakResult& q = m_vPeaks[f + 1];
  return model->restsAt(valleyBetween(p, q));
}

bool CPeakProcess::UpdateTailRanges(bool recompute) {
  std::vector<std::int32_t> firsts, lasts;
  DetectTailRanges(firsts, lasts);
  const std::int32_t flag = firsts.empty() ? 0 : 1;
  if (flag == (m_bTailPeak ? 1 : 0) && firsts == m_vTailStart && lasts == m_vTailEnd) return false;
  const int n = peakCount();
  std::vector<char> staysFirst(static_cast<std::size_t>(std::max(n, 0)), 0);
  for (std::int32_t b : firsts)
    if (b >= 0 && b < n) staysFirst[static_cast<std::size_t>(b)] = 1;
  {
    const OrderlyTails orderly(*this);
    for (std::int32_t b : m_vTailStart) {
      if (b < 0 || b >= n - 1) continue;
      if (staysFirst[static_cast<std::size_t>(b)]) continue;
      if (endBeforeSuccessor(b) && recompute) RecomputePeak(b, std::nullopt, false, false);
    }
  }
  m_vTailStart = std::move(firsts);
  m_vTailEnd = std::move(lasts);
  m_bTailPeak = flag;
  return true;
}

// ---- Baselines of the ranges -----------------------------------------------------------------

void CPeakProcess::FitSplitBaseLine(int* runStart, int last) {
  if (!runStart) return;
  const int lo = std::clamp(*runStart, 0, peakCount());
  const int hi = std::clamp(last, lo - 1, peakCount() - 1) + 1;
  fitSplitRun(runStart, last, engine::TailMarks(m_vTailStart, m_vTailEnd, lo, hi));
}

void CPeakProcess::fitSplitRun(int* runStart, int last, const engine::TailMarks& marks) {
  const auto at = rangeEndingAt(last, [](std::size_t) { return true; });
  if (at < 0) return;
  const auto pos = static_cast<std::size_t>(at);
  // Every round either moves the run start up or takes a rider off the range.
  for (int guard = 0; guard <= 2 * peakCount() + 2; ++guard) {
    const int a = *runStart, l = m_vTailEnd[pos];
    if (!validPeak(a) || !validPeak(l) || a > l) return;
    const BaseLine line{m_vPeaks[a].lStart, m_vPeaks[l].lEnd, m_vPeaks[a].fStartValue,
                        m_vPeaks[l].fEndValue};
    int below = -1;
    for (int k = a; k <= l; ++k) {
      if (marks.start(k)) continue;
      const PeakResult& p = m_vPeaks[k];
      if (p.fStartValue < line.valueAt(p.lStart) - restingTolerance(p.lStart) ||
          p.fEndValue < line.valueAt(p.lEnd) - restingTolerance(p.lEnd)) {
        below = k;
        break;
      }
    }
    if (below < 0) return;
    if (anyRangeWithin(below, l)) {
      *runStart = below == a ? below + 1 : below;
    } else {
      if (m_vTailEnd[pos] <= m_vTailStart[pos]) return;
      --m_vTailEnd[pos];
    }
  }
}

void CPeakProcess::BuildTailBaseLines(BaseLineMap& run) {
  bool restart = true;
  while (restart) {
    restart = false;
    // Which peaks begin a range stays so until a range is removed, and a removal starts over.
    const engine::TailMarks marks(m_vTailStart, m_vTailEnd, 0, peakCount());
    for (std::size_t r = 0; r < m_vTailStart.size(); ++r) {
      if (!validRange(r)) continue;
      const int f = m_vTailStart[r];
      int a = runIntoTail(f);
      fitSplitRun(&a, m_vTailEnd[r], marks);
      if (m_vTailEnd[r] <= f) {
        if (dropBareTail(f)) return;
        restart = true;
        break;
      }
      buildTailPieces(a, m_vTailStart[r], m_vTailEnd[r], run);
    }
  }
}

int CPeakProcess::runIntoTail(int f) const {
  if (FloatEqual(m_vPeaks[f].fStartValue, sampleAt(0))) return f;
  const float drift = m_pParam ? m_pParam->Drift : 0.0f;
  int a = 0;
  if (drift != 0.0f) {
    int lineIndex = m_vPeaks[0].lStart;
    float lineValue = m_vPeaks[0].fStartValue;
    for (int k = 0; k <= f - 2; ++k) {
      if (IsUnderDrift(lineIndex, lineValue, m_vPeaks[k])) {
        a = k + 1;
        lineIndex = m_vPeaks[k + 1].lStart;
        lineValue = m_vPeaks[k + 1].fStartValue;
      }
    }
    return a;
  }
  // Back to the first wide gap, or to the first valley back on the resting baseline.
  for (int d = f - 1; d >= 0; --d)
    if (IsSpanWiderThan(m_vPeaks[d + 1].lStart - m_vPeaks[d].lEnd, m_vPeaks[d].fHalfWidth) ||
        valleyRests(d, d + 1))
      return d + 1;
  return a;
}

bool CPeakProcess::endBeforeSuccessor(int k) {
  // A peak that spanned the riders on its tail ends again where the next one starts. One that ends
  // before it keeps its own end: that is where it came back to its baseline, and carried on it
  // could run down a level change onto a far lower line.
  PeakResult& p = m_vPeaks[k];
  const int bound = k + 1 < peakCount() ? m_vPeaks[k + 1].lStart : sampleCount() - 1;
  if (p.lEnd <= bound) return false;
  p.lEnd = bound;
  p.fEndValue = sampleAt(p.lEnd);
  return true;
}

bool CPeakProcess::dropBareTail(int f) {
  // Nothing rides on the tail any more.
  endBeforeSuccessor(f);
  removeTailRanges(f, f, false);
  if (!m_vTailStart.empty()) return false;
  RecomputePeak(f, std::nullopt, false, false);
  return true;
}

void CPeakProcess::buildTailPieces(int a, int f, int l, BaseLineMap& run) {
  BuildRiderBaseLines(f, l);
  const char last = f == l ? 'B' : 'V';
  BaseLine seg;
  if (a >= f) {
    int s = m_vPeaks[f].lStart, e = m_vPeaks[l].lEnd;
    const int s0 = s, e0 = e;
    AdjustToTangent(&s, &e, f, l, true);
    if (s == s0) {
      // The last rider's skim piece ends with it.
      if (e != e0) moveEndWithPiece(l, e);
    } else {
      m_vPeaks[f].lStart = s;
      m_vPeaks[f].fStartValue = sampleAt(s);
    }
    seg = BaseLine{m_vPeaks[f].lStart, m_vPeaks[l].lEnd, m_vPeaks[f].fStartValue,
                   m_vPeaks[l].fEndValue};
    m_mapBaseLine[{seg.lStart, seg.lEnd}] = seg;
    const char code[4] = {'S', 'B', last, '\0'};
    m_vPeaks[f].setType(code);
  } else {
    // The run a..l leads into the tailing peak, which drops onto its line.
    const PeakResult& pa = m_vPeaks[a];
    const PeakResult& pf = m_vPeaks[f];
    const PeakResult& pl = m_vPeaks[l];
    const BaseLine line{pa.lStart, pl.lEnd, pa.fStartValue, pl.fEndValue};
    const float x = line.valueAt(pf.lStart);
    m_mapVBaseLine[pf.lStart] = BaseLine{pf.lStart, pf.lStart, pf.fStartValue, x};
    seg = BaseLine{pf.lStart, pl.lEnd, x, pl.fEndValue};
    m_mapBaseLine[{seg.lStart, seg.lEnd}] = seg;
    const char code[4] = {'S', 'V', last, '\0'};
    m_vPeaks[f].setType(code);
    BuildRunBaseLine(a, l, run);
  }
  PeakResult& pf = m_vPeaks[f];
  pf.lEnd = m_vPeaks[l].lEnd;
  pf.fEndValue = m_vPeaks[l].fEndValue;
  ComputePeakHeight(f, seg);
}

void CPeakProcess::BuildRiderBaseLines(int f, int l) {
  if (!validPeak(f) || !validPeak(l)) return;
  // The riders up to `last` share the skim line that the one opening it began.
  int last = 0;
  BaseLine skim;
  for (int s = f + 1; s <= l; ++s) {
    char code[4] = {'T', 'B', 'B', '\0'};
    PeakResult& p = m_vPeaks[s];
    float sv = 0.0f, ev = 0.0f;
    if (s > last && p.fStartValue > p.fEndValue) {
      tangentToOwnFoot(s);
      sv = p.fStartValue;
      ev = p.fEndValue;
    } else {
      const bool opens = s > last;
      if (opens) last = openSkim(s, l, skim);
      sv = opens ? p.fStartValue : onSkim(p.lStart, p.fStartValue, skim, code[1]);
      ev = opens || s < last ? onSkim(p.lEnd, p.fEndValue, skim, code[2]) : p.fEndValue;
    }
    const BaseLine piece{p.lStart, p.lEnd, sv, ev};
    m_mapBaseLine[{p.lStart, p.lEnd}] = piece;
    p.setType(code);
    ComputePeakHeight(s, piece);
  }
}

void CPeakProcess::tangentToOwnFoot(int s) {
  // On a falling tail a rider's piece is tangent to its own foot.
  PeakResult& p = m_vPeaks[s];
  int a = p.lStart, e = p.lEnd;
  AdjustToTangent(&a, &e, s, s, p.lPositive != 0);
  if (a == p.lStart && e == p.lEnd) return;
  p.lStart = a;
  p.fStartValue = sampleAt(a);
  p.lEnd = e;
  p.fEndValue = sampleAt(e);
  RecomputePeak(s, std::nullopt, false, false);
}

int CPeakProcess::openSkim(int s, int l, BaseLine& skim) {
  PeakResult& p = m_vPeaks[s];
  skim = BaseLine{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
  // The skim reaches to the first rider after s that ends below s's start.
  for (int v = s + 1; v <= l; ++v) {
    if (!(m_vPeaks[v].fEndValue < p.fStartValue)) continue;
    skimTangent(s, v);
    skim = BaseLine{p.lStart, m_vPeaks[v].lEnd, p.fStartValue, m_vPeaks[v].fEndValue};
    return v;
  }
  return s;
}

void CPeakProcess::skimTangent(int s, int v) {
  PeakResult& p = m_vPeaks[s];
  PeakResult& q = m_vPeaks[v];
  bool positive = true;
  for (int j = s; j <= v; ++j)
    if (m_vPeaks[j].lPositive == 0) positive = false;
  int a = p.lStart, e = q.lEnd;
  const int a0 = a, e0 = e;
  AdjustToTangent(&a, &e, s, v, positive);
  // The start moves where the tangent leaves s whole, else the end where it leaves v whole.
  if (a != a0 && a < p.lEnd) {
    p.lStart = a;
    p.fStartValue = sampleAt(a);
    RecomputePeak(s, BaseLine{p.lStart, q.lEnd, p.fStartValue, q.fEndValue}, false, false);
  } else if (e != e0 && e >= q.lStart) {
    q.lEnd = e;
    q.fEndValue = sampleAt(e);
    RecomputePeak(v, BaseLine{p.lStart, q.lEnd, p.fStartValue, q.fEndValue}, false, false);
  }
}

float CPeakProcess::onSkim(int i, float value, const BaseLine& skim, char& code) {
  const float at = skim.valueAt(i);
  if (!(at < value)) return value;
  m_mapVBaseLine[i] = BaseLine{i, i, value, at};
  code = 'V';
  return at;
}

void CPeakProcess::ComputeTailAreas(int k) {
  if (!m_bTailPeak) return;
  std::size_t r = 0, end = std::min(m_vTailStart.size(), m_vTailEnd.size());
  if (k >= 0 && tailsOrderly_.value) {
    // The one range that starts at k, if any.
    const auto at = engine::orderlyRangeStartingAt(m_vTailStart, k);
    r = at < 0 ? end : static_cast<std::size_t>(at);
    end = std::min(end, r + 1);
  }
  const float dt = minutesPerSample();
  for (; r < end; ++r) {
    const int f = m_vTailStart[r];
    if (k >= 0 && f != k) continue;
    if (!validRange(r)) continue;
    PeakResult& p = m_vPeaks[f];
    const int s = std::clamp(p.lStart, 0, std::max(sampleCount() - 1, 0));
    const int e = std::clamp(p.lEnd, 0, std::max(sampleCount() - 1, 0));
    float area = engine::addTrapezoids(m_vSamples.data(), s + 1, e, dt, 0.0f);
    for (int j = f + 1; j <= m_vTailEnd[r]; ++j) area -= m_vPeaks[j].fArea;
    bool found = false;
    const BaseLine seg = FindBaseLine(p, found);
    if (found)
      area -=
          (seg.fStartValue + seg.fEndValue) * dt * static_cast<float>(seg.lEnd - seg.lStart) / 2.0f;
    else
      area -= (sampleAt(p.lStart) + sampleAt(p.lEnd)) * dt * static_cast<float>(p.lEnd - p.lStart) /
              2.0f;
    p.fArea = std::fabs(area);
  }
}

void CPeakProcess::RelabelTailPeaks(int from, int to) {
  const int lo = std::max(from, 0), hi = std::min(to, peakCount());
  if (lo >= hi) return;
  relabelTails(lo, hi, engine::TailMarks(m_vTailStart, m_vTailEnd, lo, hi));
}

void CPeakProcess::relabelTails(int lo, int hi, const engine::TailMarks& marks) {
  for (int k = lo; k < hi; ++k) {
    PeakResult& p = m_vPeaks[k];
    // Most peaks keep their code: it is copied out only to be changed.
    const char head = p.szType[0];
    const bool prefixed = head == 'S' || head == 'T';
    const bool inRange = marks.inRange(k);
    const char letter = inRange ? (marks.start(k) ? 'S' : 'T') : '\0';
    if (inRange ? head == letter : !prefixed) continue;
    std::string code(p.type());
    if (!inRange)
      code.erase(code.begin());
    else if (prefixed)
      code[0] = letter;
    else
      code.insert(code.begin(), letter);
    p.setType(code);
  }
}

// ---- Keeping the ranges valid ----------------------------------------------------------------

void CPeakProcess::loseLastRider(int first, std::int32_t& last, int k, int endIndex) {
  if (k == last && validPeak(first)) {
    PeakResult& f = m_vPeaks[first];
    bool found = false;
    BaseLine seg = FindBaseLine(f, found);
    m_mapBaseLine.erase({f.lStart, f.lEnd});
    const bool single = first + 1 == last;
    int newEnd = single ? endIndex : (validPeak(last - 1) ? m_vPeaks[last - 1].lEnd : f.lEnd);
    if (newEnd <= f.lStart) newEnd = f.lEnd;  // no valid end: keep the span
    f.lEnd = newEnd;
    f.fEndValue = sampleAt(newEnd);
    int s = f.lStart, e = f.lEnd;
    AdjustToTangent(&s, &e, first, std::min(last - 1, peakCount() - 1), true);
    // A tangent start past the first remaining rider would leave the riders before their
    // tailing peak: keep the start.
    if (!single && validPeak(first + 1) && s > m_vPeaks[first + 1].lStart) s = f.lStart;
    const float startValue = (s != f.lStart || !found) ? sampleAt(s) : seg.fStartValue;
    if (s != f.lStart) {
      f.lStart = s;
      f.fStartValue = sampleAt(s);
    }
    seg = BaseLine{f.lStart, f.lEnd, startValue, f.fEndValue};
    m_mapBaseLine[{seg.lStart, seg.lEnd}] = seg;
    ComputePeakHeight(first, seg);
  }
  --last;
  if (last == first && validPeak(first) && m_vPeaks[first].type().size() >= 3)
    m_vPeaks[first].szType[2] = 'B';
}

void CPeakProcess::ShiftTailRanges(int deleted, int inserted, int k, int relabel, int recompute,
                                   int endIndex) {
  if (!m_bTailPeak || m_vTailStart.empty()) return;
  bool extentChanged = false;
  std::vector<bool> removed(m_vTailStart.size(), false);
  for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r) {
    std::int32_t& first = m_vTailStart[r];
    std::int32_t& last = m_vTailEnd[r];
    if (deleted) {
      if (first == k) {
        removed[r] = true;
        extentChanged = true;
      } else if (first > k) {
        --first;
        --last;
      } else if (last < k) {
        // before the deletion: unchanged
      } else {
        loseLastRider(first, last, k, endIndex);
        extentChanged = true;
      }
    } else if (inserted) {
      if (first >= k) {
        ++first;
        ++last;
      } else if (k <= last) {
        ++last;
        extentChanged = true;
      }
    }
  }
  for (std::size_t r = removed.size(); r-- > 0;) {
    if (!removed[r]) continue;
    m_vTailStart.erase(m_vTailStart.begin() + static_cast<std::ptrdiff_t>(r));
    m_vTailEnd.erase(m_vTailEnd.begin() + static_cast<std::ptrdiff_t>(r));
  }
  m_bTailPeak = m_vTailStart.empty() ? 0 : 1;
  if (extentChanged && recompute) {
    ComputeTailAreas(-1);
    ComputeResults();
  }
  if (relabel) RelabelTailPeaks(0, peakCount());
}

void CPeakProcess::removeTailRanges(int from, int to, bool join) {
  for (std::size_t r = m_vTailStart.size(); r-- > 0;) {
    if (r >= m_vTailEnd.size()) continue;
    const int f = m_vTailStart[r], l = m_vTailEnd[r];
    if (f < from || f > to) continue;
    m_vTailStart.erase(m_vTailStart.begin() + static_cast<std::ptrdiff_t>(r));
    m_vTailEnd.erase(m_vTailEnd.begin() + static_cast<std::ptrdiff_t>(r));
    if (join && validPeak(f) && validPeak(f + 1)) {
      m_vPeaks[f].lEnd = m_vPeaks[f + 1].lStart;
      m_vPeaks[f].fEndValue = sampleAt(m_vPeaks[f].lEnd);
      RecomputePeak(f, std::nullopt, false, false);
    }
    if (validPeak(f)) RelabelTailPeaks(f, std::min(l, peakCount() - 1) + 1);
  }
  m_bTailPeak = m_vTailStart.empty() ? 0 : 1;
}

void CPeakProcess::DeletePeak(int k) {
  if (!validPeak(k)) return;
  const int endIndex = (k > 0 && isTailStart(k - 1)) ? m_vPeaks[k].lStart : 0;
  m_vPeaks.erase(m_vPeaks.begin() + k);
  ShiftTailRanges(1, 0, k, 1, 1, endIndex);
}

void CPeakProcess::DeletePeaks(int a, int b) {
  a = std::max(a, 0);
  b = std::min(b, peakCount() - 1);
  if (a > b) return;
  if (!m_bTailPeak || m_vTailStart.empty()) {
    m_vPeaks.erase(m_vPeaks.begin() + a, m_vPeaks.begin() + b + 1);
    return;
  }
  const int endIndex = (a > 0 && isTailStart(a - 1)) ? m_vPeaks[a].lStart : 0;
  for (int k = b; k >= a; --k) {
    m_vPeaks.erase(m_vPeaks.begin() + k);
    ShiftTailRanges(1, 0, k, 1, 0, endIndex);
  }
  ComputeTailAreas(-1);
}

int CPeakProcess::DeletePeakAt(int i, bool erase) {
  int found = -1;
  for (int k = 0; k < peakCount(); ++k) {
    const PeakResult& p = m_vPeaks[k];
    if (p.lStart <= i && i <= p.lEnd && !(found >= 0 && p.lStart == i)) found = k;
  }
  if (erase && found >= 0) DeletePeak(found);
  return found;
}

}  // namespace kv
