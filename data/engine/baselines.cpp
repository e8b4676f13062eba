// Baselines under the peaks: runs of close peaks share one line, cut where it would pass above
// the signal; line ends move to tangent points; valleys get perpendicular drop lines.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/engine/extreme_search.h"
#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/engine/tail_lookup.h"
#include "data/engine/window_means.h"
#include "data/float_math.h"

namespace kv {

namespace {
BaseLine lineThrough(int s, float sv, int e, float ev) { return BaseLine{s, e, sv, ev}; }

// PeakResult::setType of a two-letter code, as a copy of five bytes: every peak gets one.
void setCode(PeakResult& p, char start, char end) {
  const char code[sizeof p.szType] = {start, end};
  std::memcpy(p.szType, code, sizeof p.szType);
}

// map::erase by key searches the range of equal keys; with unique keys one search will do.
template <class Map>
void eraseKey(Map& m, const typename Map::key_type& key) {
  const auto it = m.find(key);
  if (it != m.end()) m.erase(it);
}

// Erases the drop line at p's end from drops, searched from `drop` on (the first one at or after
// p's start).
void eraseEndDrop(DropLineMap& drops, const PeakResult& p, DropLineMap::iterator drop) {
  if (p.lEnd <= p.lStart) {
    eraseKey(drops, p.lEnd);
    return;
  }
  if (drop != drops.end() && drop->first == p.lStart) ++drop;
  if (drop == drops.end() || drop->first > p.lEnd) return;
  if (drop->first == p.lEnd)
    drops.erase(drop);
  else
    eraseKey(drops, p.lEnd);
}
}  // namespace

// ---- Lookup and removal ----------------------------------------------------------------------

BaseLine CPeakProcess::findPiece(const PeakResult& peak, bool& found) const {
  const auto it = m_mapBaseLine.find({peak.lStart, peak.lEnd});
  found = it != m_mapBaseLine.end();
  return found ? it->second : BaseLine{};
}

BaseLine CPeakProcess::GetBaseLineOf(int k, bool erase) {
  if (!validPeak(k)) return BaseLine{};
  const auto it = m_mapBaseLine.find({m_vPeaks[k].lStart, m_vPeaks[k].lEnd});
  if (it == m_mapBaseLine.end()) return BaseLine{};
  const BaseLine seg = it->second;
  if (erase) m_mapBaseLine.erase(it);
  return seg;
}

void CPeakProcess::ClearBaseLines() {
  m_mapBaseLine.clear();
  m_mapVBaseLine.clear();
}

bool CPeakProcess::EndIsValley(int k, bool endSide) const {
  if (!validPeak(k)) return false;
  bool found = false;
  const PeakResult& p = m_vPeaks[k];
  const BaseLine seg = FindBaseLine(p, found);
  if (!found) return false;
  return endSide ? !FloatEqual(seg.fEndValue, p.fEndValue)
                 : !FloatEqual(seg.fStartValue, p.fStartValue);
}

void CPeakProcess::RemovePeakBaseLines(int a, int b) {
  const int n = peakCount();
  auto& pieces = m_mapBaseLine;
  auto& drops = m_mapVBaseLine;
  for (int k = std::max(a, 0); k <= b && k < n; ++k) {
    const PeakResult& p = m_vPeaks[k];
    // Where the piece was (or would be): the neighbours' pieces lie just before and after it.
    auto at = pieces.lower_bound({p.lStart, p.lEnd});
    if (at != pieces.end() && at->first == BaseLineKey{p.lStart, p.lEnd}) at = pieces.erase(at);
    // EndIsValley of a neighbour, its piece tried at the place given first.
    const auto neighbourEndIsValley = [&](int j, bool endSide, auto near) {
      const PeakResult& q = m_vPeaks[j];
      const BaseLineKey key{q.lStart, q.lEnd};
      if (near == pieces.end() || near->first != key) near = pieces.find(key);
      if (near == pieces.end()) return false;
      return endSide ? !FloatEqual(near->second.fEndValue, q.fEndValue)
                     : !FloatEqual(near->second.fStartValue, q.fStartValue);
    };
    const bool keepStart =
        k == a && k > 0 && m_vPeaks[k - 1].lEnd == p.lStart &&
        neighbourEndIsValley(k - 1, true, at == pieces.begin() ? pieces.end() : std::prev(at));
    // The drop line at the end usually follows the one at the start.
    auto drop = drops.lower_bound(p.lStart);
    if (!keepStart && drop != drops.end() && drop->first == p.lStart) drop = drops.erase(drop);
    const bool keepEnd = k == b && k < n - 1 && m_vPeaks[k + 1].lStart == p.lEnd &&
                         neighbourEndIsValley(k + 1, false, at);
    if (!keepEnd) eraseEndDrop(drops, p, drop);
  }
}

void CPeakProcess::RemoveVBaseLines(int k) {
  if (!validPeak(k)) return;
  const PeakResult& p = m_vPeaks[k];
  if (k > 0 && !EndIsValley(k - 1, true)) eraseKey(m_mapVBaseLine, p.lStart);
  if (k < peakCount() - 1 && !EndIsValley(k + 1, false)) eraseKey(m_mapVBaseLine, p.lEnd);
}

int CPeakProcess::RemoveNearestVBaseLine(int k, int i) {
  if (!validPeak(k)) return 0;
  const PeakResult& p = m_vPeaks[k];
  const int near = (i - p.lStart < p.lEnd - i) ? p.lStart : p.lEnd;
  const int far = near == p.lStart ? p.lEnd : p.lStart;
  for (int idx : {near, far}) {
    if (m_mapVBaseLine.erase(idx)) return idx;
  }
  return 0;
}

void CPeakProcess::GetRunExtent(int k, int& flags, int& first, int& last) const {
  flags = 0;
  first = last = k;
  if (!validPeak(k)) return;
  const auto& pieces = m_mapBaseLine;
  const auto own = pieces.find({m_vPeaks[k].lStart, m_vPeaks[k].lEnd});
  if (own == pieces.end()) return;
  const BaseLine& seg = own->second;
  // Drop lines at the piece's ends: the one at its end usually follows the one at its start.
  const auto atStart = m_mapVBaseLine.lower_bound(seg.lStart);
  const bool dropAtStart = atStart != m_mapVBaseLine.end() && atStart->first == seg.lStart;
  bool dropAtEnd = dropAtStart && seg.lEnd == seg.lStart;
  if (seg.lEnd != seg.lStart) {
    const auto after = dropAtStart ? std::next(atStart) : atStart;
    dropAtEnd = after != m_mapVBaseLine.end() &&
                (after->first == seg.lEnd ||
                 (after->first < seg.lEnd && m_mapVBaseLine.count(seg.lEnd) != 0));
  }
  if (dropAtStart) flags |= 1;
  if (dropAtEnd) flags |= 2;
  const float slope = seg.slope();
  // Neighbours' pieces lie next to each other in the map: the adjacent entry is tried first, the
  // search is the fallback.
  auto sameSlope = [&](int j, auto& near, bool before) -> bool {
    const BaseLineKey key{m_vPeaks[j].lStart, m_vPeaks[j].lEnd};
    auto it = pieces.end();
    if (before ? near != pieces.begin() : std::next(near) != pieces.end()) {
      const auto adjacent = before ? std::prev(near) : std::next(near);
      if (adjacent->first == key) it = adjacent;
    }
    if (it == pieces.end()) it = pieces.find(key);
    if (it == pieces.end()) return false;
    near = it;
    return FloatEqual(it->second.slope(), slope);
  };
  if (flags & 1)
    for (auto near = own; first > 0 && sameSlope(first - 1, near, true);) --first;
  if (flags & 2)
    for (auto near = own; last < peakCount() - 1 && sameSlope(last + 1, near, false);) ++last;
}

bool CPeakProcess::IsOffSegmentEnds(int i, float v, const BaseLine& seg) const {
  if (i == seg.lStart && FloatEqual(v, seg.fStartValue)) return false;
  if (i == seg.lEnd && FloatEqual(v, seg.fEndValue)) return false;
  if (i != seg.lStart && i != seg.lEnd) {
    const float toPoint = (v - seg.fStartValue) / static_cast<float>(i - seg.lStart);
    if (FloatEqual(toPoint, seg.slope())) return false;
  }
  return true;
}

void CPeakProcess::AddEndVBaseLines(int k, const BaseLine& seg) {
  if (!validPeak(k)) return;
  const PeakResult& p = m_vPeaks[k];
  if (IsOffSegmentEnds(p.lStart, p.fStartValue, seg) && !m_mapVBaseLine.count(p.lStart))
    m_mapVBaseLine[p.lStart] = BaseLine{p.lStart, p.lStart, p.fStartValue, seg.valueAt(p.lStart)};
  if (IsOffSegmentEnds(p.lEnd, p.fEndValue, seg) && !m_mapVBaseLine.count(p.lEnd))
    m_mapVBaseLine[p.lEnd] = BaseLine{p.lEnd, p.lEnd, p.fEndValue, seg.valueAt(p.lEnd)};
}

bool CPeakProcess::HasValleyPeak(int a, int b) const {
  for (int k = std::max(a, 0); k <= b && k < peakCount(); ++k)
    if (m_vPeaks[k].type().find("BB") == std::string_view::npos) return true;
  return false;
}

// ---- Tangent points --------------------------------------------------------------------------

namespace {

// The point of g..h (r itself left out) whose slope from r is the smallest (steeper = false) or
// the largest; the first of equal slopes. at(j) reads sample j.
template <bool steeper, class At>
int extremeSlopePoint(int g, int h, int r, At at) {
  int best = -1;
  float bestSlope = 0.0f;
  const float vr = at(r);
  for (int j = g; j <= h; ++j) {
    if (j == r) continue;
    const float sl = (at(j) - vr) / static_cast<float>(j - r);
    if (best < 0 || (steeper ? sl > bestSlope : sl < bestSlope)) {
      best = j;
      bestSlope = sl;
    }
  }
  return best < 0 ? g : best;
}

// The same search over g..h inside the samples, with r outside g..h, four lanes at a time.
template <bool steeper>
int extremeSlopePointOf(const float* v, int g, int h, int r) {
  if (h < g) return g;
  const engine::SlopesFrom slopes{v + g, v[r], g - r};
  return g + static_cast<int>(engine::firstBestIndex<steeper>(slopes, h - g + 1, slopes.at(0)));
}

}  // namespace

int CPeakProcess::MinSlopePoint(int g, int h, int r) const {
  const int n = sampleCount();
  // Inside the samples (as the tangent walks ask) the reads need no clamping.
  if (std::min({g, r}) >= 0 && std::max({h, r}) < n) {
    if (r < g || r > h) return extremeSlopePointOf<false>(m_vSamples.data(), g, h, r);
    return extremeSlopePoint<false>(g, h, r, [&](int j) { return m_vSamples[j]; });
  }
  return extremeSlopePoint<false>(g, h, r, [&](int j) { return sampleAt(j); });
}

int CPeakProcess::MaxSlopePoint(int l, int m, int r) const {
  const int n = sampleCount();
  if (std::min({l, r}) >= 0 && std::max({m, r}) < n) {
    if (r < l || r > m) return extremeSlopePointOf<true>(m_vSamples.data(), l, m, r);
    return extremeSlopePoint<true>(l, m, r, [&](int j) { return m_vSamples[j]; });
  }
  return extremeSlopePoint<true>(l, m, r, [&](int j) { return sampleAt(j); });
}

void CPeakProcess::AddBaseLineSegment(int* s, int* e, int a, int b, bool positive) const {
  if (!s || !e) return;
  const int s0 = *s, e0 = *e;
  AdjustToTangent(s, e, a, b, positive);
  if (*s != s0 && valleyHolds({s0, e0, *s, *e}, a, b, positive)) *s = s0;
  if (*e != e0 && valleyHolds({e0, s0, *e, *s}, b, a, positive)) *e = e0;
  if ((*s != s0 || *e != e0) && !tangentCounts({s0, e0, *s, *e}, a, b, positive)) {
    *s = s0;
    *e = e0;
  }
}

bool CPeakProcess::valleyHolds(const TangentMove& move, int k, int other, bool positive) const {
  // Here s0 is the end that moved (peak k's), e0 the line's other end (peak other's). An end in a
  // valley that rests on the baseline, where the model knows the level on both sides, takes the
  // baseline's level there (see runAnchor). The tangent's point beside it is the deepest dip of
  // the noise, and where it lies beyond the reach of the valley's own level, up a peak's foot,
  // its level would lift the line: the valley stays unless the signal's level there lies below
  // the line from the valley by more than the noise. Within that reach the point measures the
  // valley itself, and it moves as any other end.
  const engine::BaselineModel* model = baselineModel();
  if (!midNoiseAnchors_.value || !model || !positive ||
      std::abs(move.s - move.s0) <= anchorReach(k) || !model->restsAround(move.s0))
    return false;
  const float lowest = lowestClearHeight(std::min(k, other), std::max(k, other));
  const std::optional<float> level = restingValleyLevel(move.s0, k, lowest);
  if (!level) return false;
  const BaseLine line = lineThrough(move.s0, *level, move.e0, anchorLevel(move.e0, other));
  return line.valueAt(move.s) - anchorLevel(move.s, k) <= 2.0f * noiseLevel();
}

bool CPeakProcess::tangentCounts(const TangentMove& move, int a, int b, bool positive) const {
  // In a full run a tangent point that leaves the resting baseline for a peak's flank counts
  // where the signal cuts the line between the ends' levels at the middle of the noise by more
  // than the noise: a dip of the noise on a tail that has come down to the baseline would take the
  // end back up the tail. An end in a valley keeps its sample (see anchorLevel), and its tangent.
  // (A peak of the noise keeps its samples as anchors, and the first test settles it.)
  const engine::BaselineModel* model = baselineModel();
  if (!midNoiseAnchors_.value || !model || model->stretches().empty()) return true;
  if (anchorsOnSample(move.s0, a) || anchorsOnSample(move.e0, b)) return true;
  const float vs = anchorLevel(move.s0, a), ve = anchorLevel(move.e0, b);
  // A moved point still rests where it stands within the wander and, towards the peaks, as a
  // peak's end does (see restingEnd), within a small part of the lowest one's height: with a
  // wander as large as the noise, the last of a small peak's tail lies within it, and an end taken
  // back up there lifts the line under the whole peak.
  const float lowest = lowestClearHeight(a, b);
  const float sign = positive ? 1.0f : -1.0f;
  // A point the tangent moves to rests above the baseline only within half that part, as an end
  // placed there does (see restingEnd): both feet of a Gaussian that high take a fortieth of its
  // area off.
  const auto restsAt = [&](int i, float share) {
    const float off = sign * model->aboveAt(i);
    const float wander = restingTolerance(i);
    const float up = lowest > 0.0f ? std::min(wander, share * kRestingShare * lowest) : wander;
    return off >= -wander && off <= up;
  };
  // Ends that rest so already stay where a moved one's level would pull the line down by more than
  // twice the noise but no further than the baseline's wander: the line between them is the
  // baseline's, and its tangent point is only the deepest dip of a slow noise or an interference,
  // whose level, the middle of less than one period of that noise, lies in the dip too. Where the
  // signal lies below the line by more than the wander, the line cuts through it and moves.
  const BaseLine ends{move.s0, move.e0, vs, ve};
  if (restsAt(move.s0, 1.0f) && restsAt(move.e0, 1.0f)) {
    const float clear = 2.0f * noiseLevel();
    const auto sinks = [&](int from, int to, int k) {
      const float below = sign * (ends.valueAt(to) - anchorLevel(to, k));
      return to != from && below > clear && below <= restingTolerance(to);
    };
    if (sinks(move.s0, move.s, a) || sinks(move.e0, move.e, b)) return false;
  }
  // A point the tangent reached through a dip of the noise on a flank: its sample lies far below
  // its level, which stands above the line between the ends' levels by more than the noise and a
  // small part of the lowest peak. Moved there, the line would rise under the peak, not meet a
  // signal that cuts it.
  const auto lifts = [&](int from, int to, int k) {
    if (to == from) return false;
    const float level = anchorLevel(to, k);
    return sign * (level - ends.valueAt(to)) > std::max(noiseLevel(), kRestingShare * lowest) &&
           sign * (level - sampleAt(to)) > 2.0f * noiseLevel();
  };
  if (lifts(move.s0, move.s, a) || lifts(move.e0, move.e, b)) return false;
  const auto rests = [&](int from, int to) { return to == from || restsAt(to, 0.5f); };
  if (rests(move.s0, move.s) && rests(move.e0, move.e)) return true;
  PeakResult span = m_vPeaks[a];
  span.lEnd = move.e0;
  span.lPositive = positive ? 1 : 0;
  return cutsChord(span, vs, ve);
}

void CPeakProcess::AdjustToTangent(int* s, int* e, int a, int b, bool positive) const {
  if (!s || !e || m_vSamples.empty() || *s < 0 || *e < 0 || *s >= sampleCount() ||
      *e >= sampleCount())
    return;
  adjustChord(s, e, m_vSamples[*s], m_vSamples[*e], a, b, positive);
}

namespace {

// The chord's value at sample i: BaseLine::valueAt with the slope taken once (the same
// operations, the same values), four samples at a time where the processor has vectors.
struct Chord {
  const float* v;
  int s0;
  float sv, slope;
  float at(int i) const { return sv + slope * static_cast<float>(std::int64_t{i} - s0); }
};

// Comparisons of a sample with a value or with the chord, asked of one sample or of the four
// samples i..i+3 (bit j for sample i+j). A comparison with NaN is false, as in the scalar form.
enum class Test { above, below, lineAbove, lineBelow, lineAtOrBelow, lineNotAbove };

template <Test t>
bool holds(const Chord& c, float level, int i) {
  const float x = c.v[i];
  switch (t) {
    case Test::above:
      return x > level;
    case Test::below:
      return x < level;
    case Test::lineAbove:
      return c.at(i) > x;
    case Test::lineBelow:
      return c.at(i) < x;
    case Test::lineAtOrBelow:
      return c.at(i) <= x;
    case Test::lineNotAbove:
      return !(c.at(i) > x);
  }
  return false;
}

#if defined(__SSE2__)
template <Test t>
int holds4(const Chord& c, float level, int i) {
  const __m128 x = _mm_loadu_ps(c.v + i);
  if constexpr (t == Test::above) return _mm_movemask_ps(_mm_cmpgt_ps(x, _mm_set1_ps(level)));
  if constexpr (t == Test::below) return _mm_movemask_ps(_mm_cmplt_ps(x, _mm_set1_ps(level)));
  const __m128i k = _mm_add_epi32(_mm_set1_epi32(i - c.s0), _mm_setr_epi32(0, 1, 2, 3));
  const __m128 line =
      _mm_add_ps(_mm_set1_ps(c.sv), _mm_mul_ps(_mm_set1_ps(c.slope), _mm_cvtepi32_ps(k)));
  if constexpr (t == Test::lineAbove) return _mm_movemask_ps(_mm_cmpgt_ps(line, x));
  if constexpr (t == Test::lineBelow) return _mm_movemask_ps(_mm_cmplt_ps(line, x));
  if constexpr (t == Test::lineAtOrBelow) return _mm_movemask_ps(_mm_cmple_ps(line, x));
  return ~_mm_movemask_ps(_mm_cmpgt_ps(line, x)) & 0xF;
}
#endif

// The first i from `from` towards `to` (exclusive; dir +1 or -1) where the test holds, else `to`.
template <Test t>
int firstWhere(const Chord& c, float level, int from, int to, int dir) {
  int i = from;
#if defined(__SSE2__)
  if (dir > 0) {
    for (; i + 3 < to; i += 4)
      if (const int m = holds4<t>(c, level, i))
        return i + std::countr_zero(static_cast<unsigned>(m));
  } else {
    for (; i - 3 > to; i -= 4)
      if (const int m = holds4<t>(c, level, i - 3))
        return i - 3 + (31 - std::countl_zero(static_cast<unsigned>(m)));
  }
#endif
  for (; dir > 0 ? i < to : i > to; i += dir)
    if (holds<t>(c, level, i)) return i;
  return to;
}

// Whether the walk from `from` towards `to` (exclusive) meets the stop test before the line test
// has held anywhere on the way: then the line test's search up to the stop point finds nothing,
// that is, firstWhere<line>(from, firstWhere<stop>(from, to)) is the stop point itself. One pass
// instead of two; at the stop point itself the line test does not count.
template <Test stop, Test line>
bool stopsFirst(const Chord& c, float level, int from, int to, int dir) {
  int i = from;
#if defined(__SSE2__)
  if (dir > 0) {
    for (; i + 3 < to; i += 4) {
      const int ms = holds4<stop>(c, level, i);
      if (const int m = ms | holds4<line>(c, 0.0f, i))
        return (ms >> std::countr_zero(static_cast<unsigned>(m))) & 1;
    }
  } else {
    for (; i - 3 > to; i -= 4) {
      const int ms = holds4<stop>(c, level, i - 3);
      if (const int m = ms | holds4<line>(c, 0.0f, i - 3))
        return (ms >> (31 - std::countl_zero(static_cast<unsigned>(m)))) & 1;
    }
  }
#endif
  for (; dir > 0 ? i < to : i > to; i += dir) {
    if (holds<stop>(c, level, i)) return true;
    if (holds<line>(c, 0.0f, i)) return false;
  }
  return true;
}

// Where the chord cuts through the signal on a walk from `from` towards the apex (dir +1 or -1),
// before the signal passes the band at `level`: the first point where the chord passes the signal
// and, walking back from the band, the last one where it comes back. Nothing where the signal
// passes the band first, as it nearly always does: one walk settles that, and only the rest take
// the searches that place the tangent point.
struct ChordCut {
  int cut, back;
};

template <Test pass, Test cut, Test back>
std::optional<ChordCut> chordCut(const Chord& c, float level, int from, int apex, int dir) {
  if (stopsFirst<pass, cut>(c, level, from, apex, dir)) return std::nullopt;
  const int stop = firstWhere<pass>(c, level, from, apex, dir);
  const int h = firstWhere<cut>(c, 0.0f, from, stop, dir);
  if (h == stop) return std::nullopt;
  return ChordCut{h, firstWhere<back>(c, 0.0f, stop - dir, h, -dir)};
}

}  // namespace

void CPeakProcess::adjustChord(int* s, int* e, float sv, float ev, int a, int b,
                               bool positive) const {
  if (!validPeak(a) || !validPeak(b) || m_vSamples.empty()) return;
  const int n = sampleCount();
  if (*s < 0 || *e < 0 || *s >= n || *e >= n) return;
  const auto& v = m_vSamples;
  const int s0 = *s, e0 = *e;
  if (s0 >= e0) return;
  const Chord c{v.data(), s0, sv, lineThrough(s0, sv, e0, ev).slope()};
  // The walks stay inside the chord: a peak whose end was cut short of its apex (inserted
  // before a neighbour) must not have its start moved past its end.
  const int apexA = std::clamp(apexIndexOf(m_vPeaks[a]), s0, e0);
  const int apexB = b == a ? apexA : std::clamp(apexIndexOf(m_vPeaks[b]), s0, e0);
  // The walks look for the signal passing a band between the higher end and the apex: a peak on
  // a steep rise, whose apex stands no higher than its higher end, has no such band, and its ends
  // stay.
  const float sign = positive ? 1.0f : -1.0f;
  const float higher = std::max(sign * sv, sign * ev);
  if (!(sign * v[apexA] > higher) || !(sign * v[apexB] > higher)) return;
  // Each side walks from the chord's end towards the apex until the signal passes a tenth of
  // the way from the chord to the apex.
  const float edge = positive ? std::max(sv, ev) : std::min(sv, ev);
  const auto band = [&](int apex) { return edge + (v[apex] - edge) * 0.1f; };
  if (positive) {
    // The end side first; the start side is judged on the unchanged segment.
    if (const auto cut = chordCut<Test::above, Test::lineAbove, Test::lineBelow>(c, band(apexB),
                                                                                 e0 - 1, apexB, -1))
      *e = tangentEnd(cut->back, cut->cut, s0, b, e0);
    if (const auto cut = chordCut<Test::above, Test::lineAbove, Test::lineAtOrBelow>(
            c, band(apexA), s0 + 1, apexA, 1))
      *s = tangentStart(cut->cut, cut->back, *e, a, s0, false);
    return;
  }
  if (const auto cut = chordCut<Test::below, Test::lineBelow, Test::lineNotAbove>(c, band(apexA),
                                                                                  s0 + 1, apexA, 1))
    *s = tangentStart(cut->cut, cut->back, e0, a, s0, true);
  if (const auto cut = chordCut<Test::below, Test::lineBelow, Test::lineNotAbove>(
          c, band(apexB), e0 - 1, apexB, -1))
    *e = tangentEnd(cut->back, cut->cut, *s, b, e0);
}

int CPeakProcess::tangentEnd(int g, int h, int r, int b, int e0) const {
  const int e = g != h ? MinSlopePoint(g, h, r) : e0;
  // A moved end becomes the new end of peak b: an end before b's start would leave a peak ending
  // before it starts. The walks go towards the apexes, and an apex can lie outside its peak's
  // bounds (detection can leave one there; the run takes apexes again from the samples at its
  // end): such an end is not taken.
  const PeakResult& p = m_vPeaks[b];
  return e < p.lStart && p.lStart <= e0 ? e0 : e;
}

int CPeakProcess::tangentStart(int l, int m, int r, int a, int s0, bool cutWithoutReturn) const {
  const int s = m != l ? MaxSlopePoint(l, m, r) : cutWithoutReturn ? l : s0;
  // A moved start becomes the new start of peak a, and is not taken past a's end (as tangentEnd).
  // A tailing peak spans its riders, and its apex may be a rider's: a start past the first
  // rider's would put the riders before their tailing peak, and leave the peak ending before it
  // starts once the group is parted again (its end goes back to the next peak's start). Such a
  // start is not taken either.
  const PeakResult& p = m_vPeaks[a];
  if (s > p.lEnd && p.lEnd >= s0) return s0;
  if (validPeak(a + 1) && m_vPeaks[a + 1].lStart >= s0 && s > m_vPeaks[a + 1].lStart) return s0;
  return s;
}

// ---- Construction ----------------------------------------------------------------------------

void CPeakProcess::BuildBaseLines(int rederiveTails) {
  ClearBaseLines();
  const int n = peakCount();
  if (n == 0) return;
  if (rederiveTails) {
    std::vector<std::int32_t> firsts, lasts;
    DetectTailRanges(firsts, lasts);
    m_vTailStart = std::move(firsts);
    m_vTailEnd = std::move(lasts);
    m_bTailPeak = m_vTailStart.empty() ? 0 : 1;
    // A peak that spans the peaks after it without being the first of a range (its range is gone
    // or never was) ends again at the start of the next one, as a tailing peak does that loses its
    // range: the list stays ordered and its peaks apart.
    for (int k = 0; k + 1 < peakCount(); ++k) {
      PeakResult& p = m_vPeaks[k];
      const PeakResult& q = m_vPeaks[k + 1];
      if (p.lEnd <= q.lStart || isTailStart(k) || q.lStart <= p.lStart) continue;
      p.lEnd = q.lStart;
      p.fEndValue = sampleAt(p.lEnd);
      RecomputePeak(k, std::nullopt, false, false);
    }
  }
  // Ranges are only shortened or removed from here on.
  const OrderlyTails orderly(*this);
  BaseLineMap run;
  if (m_bTailPeak && !m_vTailStart.empty()) BuildTailBaseLines(run);

  // The ranges stay as they are from here on.
  const engine::TailMarks marks(m_vTailStart, m_vTailEnd, 0, peakCount());
  int runStart = 0;
  const float drift = m_pParam ? m_pParam->Drift : 0.0f;
  if (drift != 0.0f) {
    int lineIndex = m_vPeaks[0].lStart;
    float lineValue = m_vPeaks[0].fStartValue;
    for (int k = 0; k + 1 < peakCount(); ++k) {
      if (marks.inRange(k)) continue;
      if (IsUnderDrift(lineIndex, lineValue, m_vPeaks[k]) || valleyRests(k, k + 1)) {
        fusedRun(runStart, k, run, marks);
        runStart = k + 1;
        lineIndex = m_vPeaks[k + 1].lStart;
        lineValue = m_vPeaks[k + 1].fStartValue;
      }
    }
  } else {
    // A peak that does not stand clear of the noise shares no baseline: the valleys next to it are
    // the noise's, not valleys between peaks, and a line drawn through them from a neighbour far
    // off would lift it and its neighbours off the baseline around them. The riders of a range keep
    // to their tailing peak; the peak after the last rider is judged as any other, or it would
    // share the range's line across any gap or change of level.
    for (int k = 0; k + 1 < peakCount(); ++k) {
      if (marks.inRange(k + 1) && !marks.start(k + 1)) continue;
      const PeakResult& p = m_vPeaks[k];
      const PeakResult& q = m_vPeaks[k + 1];
      if (IsSpanWiderThan(q.lStart - p.lEnd, p.fHalfWidth) ||
          (p.lPositive != 0) != (q.lPositive != 0) ||
          (midNoiseAnchors_.value && !(standsClearOfNoise(p) && standsClearOfNoise(q))) ||
          valleyRests(k, k + 1)) {
        fusedRun(runStart, k, run, marks);
        runStart = k + 1;
      }
    }
  }
  fusedRun(runStart, peakCount() - 1, run, marks);
  AssignPeakBaseLines(0, peakCount() - 1, run);
}

void CPeakProcess::BuildFusedBaseLine(int a, int b, BaseLineMap& run) {
  if (!validPeak(a) || !validPeak(b) || a > b) return;
  fusedRun(a, b, run, engine::TailMarks(m_vTailStart, m_vTailEnd, a, b + 1));
}

void CPeakProcess::fusedRun(int a, int b, BaseLineMap& run, const engine::TailMarks& marks) {
  if (!validPeak(a) || !validPeak(b) || a > b) return;
  BaseLine line = lineThrough(m_vPeaks[a].lStart, m_vPeaks[a].fStartValue, m_vPeaks[b].lEnd,
                              m_vPeaks[b].fEndValue);
  int current = a;
  // The first tail range lying wholly inside [a, b].
  const auto range =
      rangeWithin(a, b, [&](std::size_t r) { return m_vTailStart[r] <= m_vTailEnd[r]; });
  const int rangeFirst = range >= 0 ? m_vTailStart[static_cast<std::size_t>(range)] : -1;
  const int rangeLast = range >= 0 ? m_vTailEnd[static_cast<std::size_t>(range)] : -1;
  for (int k = a; k <= b; ++k) {
    if (marks.inRange(k)) continue;
    const PeakResult& p = m_vPeaks[k];
    if (rangeFirst >= 0 && k == rangeLast + 1) {
      runBeforeRange(current, rangeFirst - 1, run);
      current = k;
    }
    // A run cut short ends on a line of its own, from its first start to its new last end: that
    // line may pass above a valley inside it that the longer one passed under (a run that climbs
    // onto a raised baseline, cut where the signal rests up there), and is judged again.
    if (line.valueAt(p.lStart) > p.fStartValue ||
        (k > current && !marks.inRange(k - 1) && valleyRests(k - 1, k, &line))) {
      fusedRun(current, k - 1, run, marks);
      current = k;
      line = lineThrough(p.lStart, p.fStartValue, line.lEnd, line.fEndValue);
    }
    if (line.valueAt(p.lEnd) > p.fEndValue) {
      if (current == a && k == b)
        BuildRunBaseLine(current, k, run);
      else
        fusedRun(current, k, run, marks);
      current = k + 1;
      if (current <= b)
        line = lineThrough(m_vPeaks[current].lStart, m_vPeaks[current].fStartValue, line.lEnd,
                           line.fEndValue);
    }
  }
  if (current <= b) BuildRunBaseLine(current, b, run);
}

void CPeakProcess::runBeforeRange(int current, int beforeRange, BaseLineMap& run) {
  const int from = m_vPeaks[current].lStart;
  if (beforeRange >= 0) {
    const int to = m_vPeaks[beforeRange].lEnd;
    if (std::any_of(run.begin(), run.end(), [&](const auto& kv) {
          return kv.first.first <= from && kv.first.second >= to;
        }))
      return;
  }
  // Up to the range, or up to the first piece after the run's start where there is one.
  int upTo = beforeRange;
  const auto next =
      std::find_if(run.begin(), run.end(), [&](const auto& kv) { return kv.first.first > from; });
  if (next != run.end()) {
    upTo = current - 1;
    for (int j = current; j < peakCount() && m_vPeaks[j].lEnd <= next->first.first; ++j) upTo = j;
  }
  BuildRunBaseLine(current, upTo, run);
}

void CPeakProcess::BuildRunBaseLine(int a, int b, BaseLineMap& run) {
  if (b < a || !validPeak(a) || !validPeak(b)) return;
  bool positive = true;
  for (int k = a; k <= b; ++k)
    if (m_vPeaks[k].lPositive == 0) positive = false;
  const int s0 = m_vPeaks[a].lStart, e0 = m_vPeaks[b].lEnd;
  int s = s0, e = e0;
  AddBaseLineSegment(&s, &e, a, b, positive);

  auto moveEnd = [&](int k) { moveEndWithPiece(k, e); };
  if (s == s0 || s < 0) {
    if (e != e0 && e >= 0) {
      moveEnd(b);
      // The tailing peak of a range whose last rider is b spans it: it ends with b.
      const auto r = rangeEndingAt(
          b, [&](std::size_t r) { return validPeak(m_vTailStart[r]) && m_vTailStart[r] != b; });
      if (r >= 0) moveEnd(m_vTailStart[static_cast<std::size_t>(r)]);
    }
  } else {
    PeakResult& p = m_vPeaks[a];
    const auto it = m_mapBaseLine.find({p.lStart, p.lEnd});
    std::optional<BaseLine> old;
    if (it != m_mapBaseLine.end()) {
      old = it->second;
      m_mapBaseLine.erase(it);
    }
    p.lStart = s;
    p.fStartValue = m_vSamples[s];
    RecomputePeak(a, std::nullopt, false, false);
    if (old && old->lEnd != 0) {
      BaseLine seg = *old;
      seg.lStart = s;
      seg.fStartValue = m_vPeaks[a].fStartValue;
      m_mapBaseLine[{seg.lStart, seg.lEnd}] = seg;
      ComputePeakHeight(a, seg);
    }
  }
  const PeakResult& pa = m_vPeaks[a];
  const PeakResult& pb = m_vPeaks[b];
  // The line is every member's: its anchors are as exact as the lowest clear one needs.
  const float lowest = lowestClearHeight(a, b);
  // Runs are built from left to right: the end is nearly always where the segment goes.
  run.insert_or_assign(
      run.end(), BaseLineKey{pa.lStart, pb.lEnd},
      BaseLine{pa.lStart, pb.lEnd, runAnchor(pa.lStart, a, lowest), runAnchor(pb.lEnd, b, lowest)});
}

float CPeakProcess::lowestClearHeight(int a, int b) const {
  float lowest = HUGE_VALF;
  for (int k = std::max(a, 0); k <= b && k < peakCount(); ++k)
    if (standsClearOfNoise(m_vPeaks[k])) lowest = std::min(lowest, heightAboveChord(m_vPeaks[k]));
  return lowest == HUGE_VALF ? 0.0f : lowest;
}

float CPeakProcess::runAnchor(int i, int k, float lowest) const {
  // A run's end in a valley that lies on the resting baseline, within its wander or a small part
  // of the lowest peak's height, takes the baseline's level: the line is the resting baseline's,
  // and a valley just above it is measured down to it. One just below it, within the wander,
  // takes the middle of its own noise: the line passes neither above the signal there nor
  // through the one sample of the valley's bottom, which lies in the noise's dips.
  if (const std::optional<float> level = restingValleyLevel(i, k, lowest)) return *level;
  if (anchorsOnSample(i, k, lowest)) return sampleAt(i);
  const int reach = anchorReach(k);
  if (const std::optional<float> bottom = valleyBottom(i, k, reach)) return *bottom;
  const float anchor = levelAround(i, reach);
  // An end a few samples along such a valley's bottom from its neighbour's (a tangent took one of
  // the two there) takes the baseline's level too where the middle of the samples about it lies
  // up both flanks, above that level by more than a valley resting on it may.
  if (const std::optional<float> level = restingValleyLevel(i, k, lowest, reach);
      level && anchor - *level > std::max(restingTolerance(i), kRestingShare * lowest))
    return *level;
  if (const std::optional<float> level = restingFootLevel(i, k, lowest, anchor)) return *level;
  return anchor;
}

std::optional<float> CPeakProcess::valleyBottom(int i, int k, int reach) const {
  // An end a few samples from a neighbour's, in the valley between the two, whose sides climb on
  // both hands within the median's reach: the median would take its level from up the two
  // flanks, above the signal at the end. The level there is the valley's bottom, the middle of
  // the few samples about it. (Sides that climb no more than the baseline wanders are the
  // noise's or the wander's.)
  const PeakResult& p = m_vPeaks[k];
  const bool endSide = i == p.lEnd;
  const int j = endSide ? k + 1 : k - 1;
  if (!validPeak(j) || !standsOutOfWander(m_vPeaks[j]) || !standsOutOfWander(p) ||
      std::abs((endSide ? m_vPeaks[j].lStart : m_vPeaks[j].lEnd) - i) > reach)
    return std::nullopt;
  const int side = std::max(1, reach / 2), bottom = std::max(1, reach / 8);
  if (i - reach < 0 || i + reach >= sampleCount()) return std::nullopt;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float at = levelAround(i, bottom);
  const float clear = std::max(kClearOfNoise * kMedianSpread * spreadOfMean(noiseLevel(), bottom),
                               restingTolerance(i));
  if (sign * (levelAround(i - reach + side, side) - at) > clear &&
      sign * (levelAround(i + reach - side, side) - at) > clear)
    return at;
  return std::nullopt;
}

bool CPeakProcess::isFreeFoot(int i, const PeakResult& p) {
  return (i == p.lStart || i == p.lEnd) && !p.bManual && p.lPositive;
}

std::optional<float> CPeakProcess::restingFootLevel(int i, int k, float lowest,
                                                    float anchor) const {
  const engine::BaselineModel* model = baselineModel();
  if (!midNoiseAnchors_.value || !model || model->stretches().empty() || !validPeak(k))
    return std::nullopt;
  // (An end placed by hand keeps the level it was placed on.)
  const PeakResult& p = m_vPeaks[k];
  if (!isFreeFoot(i, p)) return std::nullopt;
  // The same for a foot just short of a stretch where the signal rests: the line between the
  // stretches gives its level from hundreds of samples, the median about the foot from a few
  // dozen, and those stand on the last of the front or the tail.
  if (!model->restsAt(i) && !restsBeside(i, i == p.lEnd, p)) return std::nullopt;
  // A free foot that rests on the baseline, within its wander or a small part of the peak's
  // height above it, takes the baseline's level: the median about it lies on the last of the
  // peak's front or tail, and that foot's height lifts the line under the whole peak. (A peak
  // no higher than the baseline wanders is measured as it stands.)
  const float wander = restingTolerance(i);
  if (!(lowest > engine::BaselineModel::kStandsOut * wander)) return std::nullopt;
  // Where the baseline ripples faster than the peak is wide, the middle of the ripple.
  if (const std::optional<float> past = levelPastRipple(i, k)) return *past;
  const float level = model->levelAt(i);
  const float allowed = std::max(wander, kRestingShare * lowest);
  const float above = anchor - level;
  if (above >= 0.0f && above <= allowed) return level;
  // Below the resting level, within its wander, the few samples about the foot may lie on a dip
  // of the noise: where coarse sampling gives the median only a handful of samples, it scatters
  // by more than the share of the height an end may rest off the line. The wider median outward
  // from the foot gives the level then, never above the resting one.
  if (above < 0.0f && above >= -wander)
    if (const std::optional<float> outward = outwardFootLevel(i, k, lowest))
      return std::min(level, *outward);
  // A start that stopped up a long front, where the stretch before it ends on that front, has
  // half the samples about it on the climb, and their median stands higher above the baseline
  // than a resting foot may. The samples just before it lie lower down the climb: where they
  // rest on the baseline, so does the start. (Elsewhere such a rise is the baseline's own.)
  if (above <= allowed || i != p.lStart || !model->frontAfter(i)) return std::nullopt;
  const int reach = anchorReach(k);
  const float outside = levelAround(i - reach, reach) - level;
  // (To within two deviations of that median's own noise: at a low signal-to-noise ratio it
  // scatters by a good part of the band.)
  const float scatter = 2.0f * kMedianSpread * spreadOfMean(noiseLevel(), reach);
  if (outside >= -wander && outside <= allowed + scatter) return level;
  // A long front's foot reaches past where the start may go, and the samples just before it still
  // stand up the climb: a width further out they have come down to rest.
  const int further = std::max(0, i - halfWidthSamples(p) - reach);
  const float beyond = levelAround(further, reach) - model->levelAt(further);
  if (beyond >= -wander && beyond <= allowed + scatter && beyond < outside) return level;
  return std::nullopt;
}

std::optional<float> CPeakProcess::outwardFootLevel(int i, int k, float lowest) const {
  // A median of n samples scatters by kMedianSpread noise / sqrt(n); three of those lie within
  // the share of the lowest height.
  const float spread = 3.0f * kMedianSpread * noiseLevel() / (kRestingShare * lowest);
  const int reach = anchorReach(k);
  const float half = std::ceil((spread * spread - 1.0f) / 2.0f);
  if (!(half > static_cast<float>(reach))) return std::nullopt;
  const int wide = static_cast<int>(std::min(half, 32.0f));
  // The window keeps the anchor's own samples inside the peak and reaches out from there.
  const int out = (i == m_vPeaks[k].lEnd ? 1 : -1) * (wide - reach);
  return levelAround(i + out, wide);
}

bool CPeakProcess::restsBeside(int i, bool endSide, const PeakResult& p) const {
  const engine::BaselineModel& model = *baselineModel();
  if (!model.restsAround(i)) return false;
  // As far out as an end may move to rest on the baseline (see restingSpan): two widths.
  const float width = p.fHalfWidth / minutesPerSample();
  const engine::RestingStretch* before = model.lastStretchBefore(i);
  const int gap = endSide ? (before + 1)->first - i : i - before->last;
  return gap >= 0 && static_cast<float>(gap) <= 2.0f * width;
}

std::optional<float> CPeakProcess::restingValleyLevel(int i, int k, float lowest, int reach) const {
  // (Between two peaks that stand clear of the noise: a peak of the noise keeps its samples.)
  // The neighbour's foot meets i, or lies up to `reach` samples beyond it.
  const auto clearAt = [&](int j) { return validPeak(j) && standsClearOfNoise(m_vPeaks[j]); };
  const auto within = [&](int gap) { return gap >= 0 && gap <= reach; };
  const bool valley =
      clearAt(k) && ((k > 0 && within(i - m_vPeaks[k - 1].lEnd) && clearAt(k - 1)) ||
                     (k + 1 < peakCount() && within(m_vPeaks[k + 1].lStart - i) && clearAt(k + 1)));
  const engine::BaselineModel* model = baselineModel();
  if (!valley || !model || model->stretches().empty() || !m_vPeaks[k].lPositive)
    return std::nullopt;
  // Beside a crest of a ripple faster than the peak is wide, the middle of the ripple.
  if (const std::optional<float> past = levelPastRipple(i, k);
      past && rippleCrestBeside(i, k, lowest))
    return *past;
  const float level = model->levelAt(i);
  const float above = model->signalAt(i) - level;
  if (above >= 0.0f && above <= std::max(restingTolerance(i), kRestingShare * lowest)) return level;
  if (above < 0.0f && above >= -restingTolerance(i)) return level + above;
  return std::nullopt;
}

bool CPeakProcess::rippleCrestBeside(int i, int k, float lowest) const {
  const PeakResult& p = m_vPeaks[k];
  if (!isFreeFoot(i, p) || !(lowest > engine::BaselineModel::kStandsOut * restingTolerance(i)))
    return false;
  const int j = i == p.lStart ? k - 1 : k + 1;
  return j >= 0 && j < peakCount() && !standsOutOfWander(m_vPeaks[j]) && standsOutOfWander(p);
}

void CPeakProcess::moveEndWithPiece(int k, int e) {
  PeakResult& p = m_vPeaks[k];
  const auto it = m_mapBaseLine.find({p.lStart, p.lEnd});
  std::optional<BaseLine> old;
  if (it != m_mapBaseLine.end()) {
    old = it->second;
    m_mapBaseLine.erase(it);
  }
  p.lEnd = e;
  p.fEndValue = m_vSamples[e];
  RecomputePeak(k, std::nullopt, false, false);
  if (old) {
    BaseLine seg = *old;
    seg.lEnd = e;
    seg.fEndValue = m_vPeaks[k].fEndValue;
    m_mapBaseLine[{seg.lStart, seg.lEnd}] = seg;
    ComputePeakHeight(k, seg);
  }
}

void CPeakProcess::AssignPeakBaseLines(int a, int b, const BaseLineMap& run) {
  assignPieces(a, b, run, true);
}

// The pieces and drop lines go in from left to right: the place after the last one is the usual
// place for the next (a wrong guess only costs the ordinary search).
struct CPeakProcess::PieceHints {
  BaseLineMap& pieces;
  DropLineMap& drops;
  BaseLineMap::iterator next = pieces.end();
  DropLineMap::iterator lastDrop = drops.end();

  void putPiece(const BaseLine& piece) {
    next = std::next(pieces.insert_or_assign(next, BaseLineKey{piece.lStart, piece.lEnd}, piece));
  }
  // A valley's drop line is met twice, as one peak's end and the next one's start.
  void putDrop(int i, const BaseLine& line) {
    if (lastDrop != drops.end() && lastDrop->first == i)
      lastDrop->second = line;
    else
      lastDrop =
          drops.insert_or_assign(lastDrop == drops.end() ? lastDrop : std::next(lastDrop), i, line);
  }
};

void CPeakProcess::assignPieces(int a, int b, const BaseLineMap& run, bool measure) {
  if (run.empty()) return;
  // A tail range wholly inside [a, b] whose first peak's end closes a segment keeps its peaks.
  const auto range = rangeWithin(a, b, [&](std::size_t r) { return validPeak(m_vTailStart[r]); });
  const int rangeFirstEnd =
      range >= 0 ? m_vPeaks[m_vTailStart[static_cast<std::size_t>(range)]].lEnd : -1;
  // The runs left to assign: the given ones, or what follows once a member leaves its run at a
  // valley the run's line passes under (the members after it then make a run of their own).
  const BaseLineMap* runs = &run;
  BaseLineMap rest;
  auto it = run.begin();
  PieceHints hints{m_mapBaseLine, m_mapVBaseLine};
  const int from = std::max(a, 0), to = std::min(b, peakCount() - 1);
  const engine::TailMarks marks(m_vTailStart, m_vTailEnd, from, std::max(from, to + 1));
  // The members of the current run that stand on its line.
  std::vector<int> onLine;
  for (int k = from; k <= to; ++k) {
    if (marks.inRange(k)) continue;
    while (m_vPeaks[k].lStart >= it->second.lEnd && std::next(it) != runs->end()) {
      ++it;
      onLine.clear();
    }
    // The construction decides on the line through the samples at the run's ends; its pieces
    // take their values from the line through the run's anchors (the same line outside a full
    // run, see anchorLevel).
    const BaseLine level = it->second;
    const BaseLine d{level.lStart, level.lEnd, sampleAt(level.lStart), sampleAt(level.lEnd)};
    // The next member, outside any tail range, may start a run of its own at the valley.
    const bool nextFree = k < to && !marks.inRange(k + 1);
    const bool sags = nextFree && sagsToNext(k, level, d);
    // A member that sags after others on the line ends the run there with them; alone on it, it
    // takes a piece of its own from its start.
    const bool cuts = sags && !onLine.empty();
    if (cuts) {
      onLine.push_back(k);
      cutRunAt(onLine, level, d, measure, hints);
    } else if (!sags && !takesOwnPiece(k, a, level, d, rangeFirstEnd)) {
      pieceOnRun(k, level, d, measure, hints);
      onLine.push_back(k);
      continue;
    }
    const bool leaves = sags || (nextFree && leavesRunAtValley(k, level, d));
    if (!cuts) {
      setCode(m_vPeaks[k], 'B', 'B');
      if (measure)
        SetValleyToValley(k, k, true);
      else
        ownPiece(k, m_vPeaks[k].lPositive == 1);
    }
    if (!leaves) continue;
    int last = k + 1;
    while (last < to && !marks.inRange(last + 1) && m_vPeaks[last + 1].lEnd <= level.lEnd) ++last;
    BaseLineMap next;
    BuildFusedBaseLine(k + 1, last, next);
    if (next.empty()) continue;
    next.insert(std::next(it), runs->end());
    rest = std::move(next);
    runs = &rest;
    it = rest.begin();
  }
}

void CPeakProcess::cutRunAt(const std::vector<int>& members, const BaseLine& level,
                            const BaseLine& d, bool measure, PieceHints& hints) {
  // The run's line passes under the valley after its last member here as a chord does under a
  // rise bending away (see sagsToNext): the baseline is at the valley, and the run ends there.
  // Its members on the line, the last one with them, stand on the line from the run's start to
  // that valley (a member alone on a piece of its own would start from its own valley with the
  // member before, which their flanks hold up).
  const int k = members.back();
  const int end = m_vPeaks[k].lEnd;
  const bool anchored = !(level == d);
  const BaseLine cutD{d.lStart, end, d.fStartValue, sampleAt(end)};
  const BaseLine cut = anchored ? BaseLine{level.lStart, end, level.fStartValue,
                                           runAnchor(end, k, lowestClearHeight(members.front(), k))}
                                : cutD;
  for (const int j : members) pieceOnRun(j, cut, cutD, measure, hints);
}

bool CPeakProcess::leavesRunAtValley(int k, const BaseLine& level, const BaseLine& d) const {
  // Peak k leaves its run on a piece of its own where the run's line cuts through its signal
  // (on a curved rise of the baseline the line from the run's start to its end passes above the
  // signal near one end and far under the valleys further on). Its piece ends in the valley it
  // shares with the next member, on the signal there: where the run's line passes under that
  // valley by more than the noise, the baseline cannot be at both levels, and the members after
  // k start from the valley as a run of their own.
  const PeakResult& p = m_vPeaks[k];
  const PeakResult& q = m_vPeaks[k + 1];
  if (q.lEnd > level.lEnd || q.lPositive != p.lPositive || p.bManual || q.bManual ||
      q.lStart < p.lEnd)
    return false;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  if (!(sign * (q.fStartValue - level.valueAt(q.lStart)) > kClearOfNoise * noiseLevel()))
    return false;
  return cutsChord(p, d.valueAt(p.lStart), d.valueAt(p.lEnd));
}

bool CPeakProcess::sagsToNext(int k, const BaseLine& level, const BaseLine& d) const {
  // A member of a run ends in its valley with the next one on a piece of its own where the run's
  // line passes under that valley as a chord does under a rise that bends away from the peaks:
  // the members after it start from the valley.
  const PeakResult& p = m_vPeaks[k];
  const PeakResult& q = m_vPeaks[k + 1];
  if (q.lEnd > level.lEnd || q.lPositive != p.lPositive ||
      p.bManual || q.bManual || q.lStart < p.lEnd)
    return false;
  return lineSagsUnderValley(p, q, d);
}

bool CPeakProcess::takesOwnPiece(int k, int a, const BaseLine& level, const BaseLine& d,
                                 int rangeFirstEnd) {
  const bool anchored = !(level == d);
  const PeakResult& p = m_vPeaks[k];
  const float vs = d.valueAt(p.lStart), ve = d.valueAt(p.lEnd);
  if (vs >= p.fStartValue && ve >= p.fEndValue) return true;
  // A rider on a bigger neighbour's tail ends where its own down-slope ends and is measured
  // above its own chord; the neighbour's piece and the rest of the tail stay on the line.
  if (anchored && k > a && ridesOnTail(k, level)) return true;
  int s = p.lStart, e = p.lEnd;
  adjustChord(&s, &e, vs, ve, k, k, p.lPositive != 0);
  // In a full run a tangent point counts where the signal cuts the chord by more than the
  // noise: a dip of the noise at a flat end moves the tangent point, but is no valley. Nor is a
  // cut of a small part of the peak's height (a gentle bend of the baseline under the run): off
  // the run, the peak's piece would end on the signal in the valley it shares with a neighbour,
  // which may stand far higher above the baseline than the line passes above the cut.
  return (s != p.lStart || e != p.lEnd) && !(rangeFirstEnd >= 0 && d.lEnd == rangeFirstEnd) &&
         (!anchored || cutsChord(p, vs, ve, kRestingShare * heightAboveChord(p)));
}

void CPeakProcess::pieceOnRun(int k, const BaseLine& level, const BaseLine& d, bool measure,
                              PieceHints& hints) {
  const bool anchored = !(level == d);
  const PeakResult& p = m_vPeaks[k];
  const float vs = d.valueAt(p.lStart), ve = d.valueAt(p.lEnd);
  // Where the peak meets the line (an end of the run, or a point on it) the piece takes the
  // line's value there.
  const auto onLine = [&](int i, float sample) {
    if (i == level.lStart) return level.fStartValue;
    if (i == level.lEnd) return level.fEndValue;
    return anchored ? level.valueAt(i) : sample;
  };
  char code[2] = {'B', 'B'};
  float startValue = onLine(p.lStart, p.fStartValue), endValue = onLine(p.lEnd, p.fEndValue);
  if (IsOffSegmentEnds(p.lStart, p.fStartValue, d) && vs < p.fStartValue) {
    startValue = level.valueAt(p.lStart);
    hints.putDrop(p.lStart, BaseLine{p.lStart, p.lStart, p.fStartValue, startValue});
    code[0] = 'V';
  }
  if (IsOffSegmentEnds(p.lEnd, p.fEndValue, d) && ve < p.fEndValue) {
    endValue = level.valueAt(p.lEnd);
    hints.putDrop(p.lEnd, BaseLine{p.lEnd, p.lEnd, p.fEndValue, endValue});
    code[1] = 'V';
  }
  const BaseLine piece{p.lStart, p.lEnd, startValue, endValue};
  hints.putPiece(piece);
  if (measure) ComputePeakHeight(k, piece);
  setCode(m_vPeaks[k], code[0], code[1]);
}

bool CPeakProcess::cutsChord(const PeakResult& p, float vs, float ve, float least) const {
  const BaseLine chord{p.lStart, p.lEnd, vs, ve};
  const float clear = std::max(kClearOfNoise * noiseLevel(), least);
  const int first = std::max(p.lStart, 0), last = std::min(p.lEnd, sampleCount() - 1);
  if (last < first) return false;
  // The samples less the chord, with the float operations of its valueAt (0 on a chord of one
  // sample): the chord passes a positive peak's samples by more than `clear` where the lowest of
  // them lies below -clear, a negative one's where the highest lies above clear.
  const engine::AboveLine above{m_vSamples.data() + first, p.lStart == p.lEnd ? 0.0f : vs,
                                chord.slope(), first - p.lStart};
  const std::ptrdiff_t count = last - first + 1;
  return p.lPositive ? engine::extremeOf<false>(above, count, HUGE_VALF) < -clear
                     : engine::extremeOf<true>(above, count, -HUGE_VALF) > clear;
}

std::optional<float> CPeakProcess::steepestFlanks(const PeakResult& p, int apex, int h,
                                                  int& centre, int& sd, int reach) const {
  const float sign = p.lPositive ? 1.0f : -1.0f;
  int steepUp = -1, steepDown = -1;
  float most = -HUGE_VALF, least = HUGE_VALF;
  // The rising side before the apex, the falling one after it: the first steepest slope of each.
  const int first = std::max(p.lStart, apex - reach), last = std::min(p.lEnd, apex + reach);
  const int from = std::max(first + h, 0), to = std::min(last, sampleCount() - 1) - h;
  const auto slopesFrom = [&](int i) { return engine::Slopes{m_vSamples.data() + i, h, sign}; };
  if (const int up = std::min(to, apex - 1) - from + 1; up > 0) {
    most = engine::extremeOf<true>(slopesFrom(from), up, most);
    if (most > -HUGE_VALF)
      steepUp = from + static_cast<int>(engine::firstReaching<true>(slopesFrom(from), up, most));
  }
  const int downFrom = std::max(from, apex + 1);
  if (const int down = to - downFrom + 1; down > 0) {
    least = engine::extremeOf<false>(slopesFrom(downFrom), down, least);
    if (least < HUGE_VALF)
      steepDown = downFrom +
                  static_cast<int>(engine::firstReaching<false>(slopesFrom(downFrom), down, least));
  }
  if (steepUp < 0 || steepDown < 0 || !(most > 0.0f) || !(least < 0.0f)) return std::nullopt;
  sd = (steepDown - steepUp) / 2;
  centre = (steepDown + steepUp) / 2;
  if (!(sd >= 2 && std::abs(centre - apex) <= sd)) return std::nullopt;
  return std::min(most, -least);
}

bool CPeakProcess::ownFlanks(const PeakResult& p, int apex, int& centre, int& sd,
                             int reach) const {
  // The slopes over a quarter of the method's width, then over a quarter of the peak's own.
  // Over a few samples the noise's steps can be steeper than a broad peak's flanks: the slopes
  // are taken over twice as many samples until the gentler of the two flanks stands clear of the
  // noise of a slope, or until they span the width the flanks show.
  const float slopeNoise = std::sqrt(2.0f) * noiseLevel();
  int h = std::max(1, GetWidthInSamples(apex) / 4);
  std::optional<float> steepness = steepestFlanks(p, apex, h, centre, sd, reach);
  if (!steepness) return false;
  while (!(*steepness > kSteepOverNoise * slopeNoise) && 2 * h < sd) {
    h *= 2;
    int wider = 0, widerSd = 0;
    steepness = steepestFlanks(p, apex, h, wider, widerSd, reach);
    if (!steepness) break;
    centre = wider;
    sd = widerSd;
  }
  return steepestFlanks(p, apex, std::max(1, sd / 4), centre, sd, reach).has_value();
}

void CPeakProcess::spanOwnWidth(int k, int start, int end) {
  PeakResult& p = m_vPeaks[k];
  m_mapBaseLine.erase({p.lStart, p.lEnd});
  p.lStart = start;
  p.fStartValue = m_vSamples[start];
  p.lEnd = end;
  p.fEndValue = m_vSamples[end];
  const BaseLine piece{start, end, anchorLevel(start, k), anchorLevel(end, k)};
  m_mapBaseLine[{start, end}] = piece;
  RecomputePeak(k, std::nullopt, false, false);
  // Its half width above its piece: a level line through half its height may not meet the
  // signal again after the apex.
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int top = std::clamp(apexIndexOf(p), start, end);
  const float half = 0.5f * std::fabs(p.fHeight);
  int left = top, right = top;
  while (left > start && sign * (m_vSamples[left - 1] - piece.valueAt(left - 1)) > half) --left;
  while (right < end && sign * (m_vSamples[right + 1] - piece.valueAt(right + 1)) > half) ++right;
  p.fHalfWidth = static_cast<float>(right - left + 1) * minutesPerSample();
}

bool CPeakProcess::deepValleyBeside(int k, bool endSide) const {
  const int j = endSide ? k + 1 : k - 1;
  if (!validPeak(j)) return false;
  const PeakResult& p = m_vPeaks[k];
  const PeakResult& q = m_vPeaks[j];
  const int at = endSide ? p.lEnd : p.lStart;
  // The two may end a few samples apart, each on a drop line of its own (the ends of both move
  // to a line through the middle of the noise).
  const int gap = endSide ? q.lStart - at : at - q.lEnd;
  if (gap < 0 || 16 * gap > p.lEnd - p.lStart || q.lPositive != p.lPositive || q.bManual)
    return false;
  const auto drop = m_mapVBaseLine.find(at);
  if (drop == m_mapVBaseLine.end()) return false;
  // The drop line is a twentieth of the peak's height long and more (beside a gentle wave's crest
  // a peak falling through the wave's middle drops little further than that).
  const float sign = p.lPositive ? 1.0f : -1.0f;
  return sign * (drop->second.fStartValue - drop->second.fEndValue) > 0.05f * std::fabs(p.fHeight);
}

bool CPeakProcess::broadHumpBeside(int k, bool endSide, int sd) const {
  const PeakResult& q = m_vPeaks[endSide ? k + 1 : k - 1];
  const int apex = apexIndexOf(q), reach = 2 * sd;
  if (!(q.lStart < apex && apex < q.lEnd) || apex - reach < 0 || apex + reach >= sampleCount())
    return false;
  // It reaches wider than k's own eight standard deviations (a small peak on k's tail does not).
  if (q.lEnd - q.lStart <= 8 * sd) return false;
  // How far its top falls two of k's standard deviations either side: a Gaussian of standard
  // deviation s and height h falls by h (1 - exp(-reach² / 2s²)). Its top is at least three
  // times as wide as k's (its sides may lie beyond its own bounds, under k).
  const float sign = q.lPositive ? 1.0f : -1.0f;
  const int half = std::clamp(sd / 4, 1, 32);
  const float fallen = sign * (2.0f * levelAround(apex, half) - levelAround(apex - reach, half) -
                               levelAround(apex + reach, half));
  const float height = std::fabs(q.fHeight);
  // Its far side alone falls as little: the near one may be k's own flank, which rises.
  const int far = endSide ? apex + reach : apex - reach;
  const float farFall = sign * (levelAround(apex, half) - levelAround(far, half));
  const float share = 1.0f - std::exp(-2.0f / 9.0f);
  return height > 0.0f && fallen < 2.0f * height * share && farFall < height * share;
}

float CPeakProcess::chordArea(int start, int end, float startLevel, float endLevel,
                              bool positive) const {
  const BaseLine line{start, end, startLevel, endLevel};
  double sum = 0;
  for (int i = start; i < end; ++i)
    sum += 0.5 * ((m_vSamples[i] - line.valueAt(i)) + (m_vSamples[i + 1] - line.valueAt(i + 1)));
  return static_cast<float>(positive ? sum : -sum);
}

bool CPeakProcess::skimOffHump(int k, int centre, int sd, bool valleyBefore, bool valleyAfter,
                               const BaseLine& chord) {
  const auto sides = humpSides(k, centre, sd, valleyBefore, valleyAfter);
  if (!sides) return false;
  const PeakResult& p = m_vPeaks[k];
  int start = sides->ownBefore() ? p.lStart : centre - 4 * sd;
  int end = sides->ownAfter() ? p.lEnd : centre + 4 * sd;
  // Taken with a hump, it is a small part of the whole: the two reach at least twice its own
  // width (a pair of peaks taken as one, or joined by hand, reaches less far).
  if (!sides->ownBefore() && !sides->ownAfter() && p.lEnd - p.lStart < 16 * sd) return false;
  if (!feetOnHump(k, *sides, start, end, chord)) return false;
  narrowToBend(k, centre, sd, *sides, start, end);
  // The valleys the neighbours still need keep their drop lines.
  RemovePeakBaseLines(k, k);
  spanOwnWidth(k, start, end);
  return true;
}

std::optional<CPeakProcess::HumpSides> CPeakProcess::humpSides(int k, int centre, int sd,
                                                               bool valleyBefore,
                                                               bool valleyAfter) const {
  const PeakResult& p = m_vPeaks[k];
  const int n = sampleCount();
  if (valleyBefore && valleyAfter) return std::nullopt;  // in a trough between two humps
  if (centre - 5 * sd < 0 || centre + 5 * sd >= n) return std::nullopt;
  HumpSides sides{valleyBefore, valleyAfter, false, false, false, std::clamp(sd / 4, 1, 32)};
  // Its own feet: four standard deviations out, or the valley it shares with the hump. A free
  // side must reach beyond them, onto the hump's flank. A peak on a crest, taken with the
  // crest's far side only, already ends at its own foot on the near side, where the crest is
  // flat: that side stays, and the far side must bend down as a crest does beyond its foot
  // (a tail beyond a peak's foot bends up).
  sides.shortBefore = !valleyBefore && centre - 5 * sd <= p.lStart;
  sides.shortAfter = !valleyAfter && centre + 5 * sd >= p.lEnd;
  // Beside a valley it shares with the hump, a peak whose other foot is its own, free of any
  // neighbour, is skimmed from that foot to the valley.
  if (sides.ownBefore() && sides.ownAfter()) {
    if (!(valleyBefore || valleyAfter) || touchesNeighbour(k, valleyBefore)) return std::nullopt;
    return sides;
  }
  if (!sides.shortBefore && !sides.shortAfter) return sides;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int dir = sides.shortBefore ? 1 : -1;
  // Over as much as eight standard deviations out, and at least six.
  const int reach = std::min(8 * sd, sides.shortBefore ? p.lEnd - centre : centre - p.lStart);
  const int far = centre + dir * reach;
  if (reach < 6 * sd || far < 0 || far >= n) return std::nullopt;
  // The bend is read on means over windows that meet between the three points: a tail's decay
  // bends up, and at a low S/N the medians of a few samples bend it down about as often.
  const int half = std::max(sides.half, (reach - 4 * sd) / 4);
  const float curve =
      sign * (meanAbout(m_vSamples, centre + dir * 4 * sd, half) -
              2.0f * meanAbout(m_vSamples, centre + dir * (4 * sd + reach) / 2, half) +
              meanAbout(m_vSamples, far, half));
  // Or the peak stands half way up a wave: the long side's end lies lower than the short
  // side's by half the peak's height and more.
  const float climb =
      sign * (sides.shortBefore ? p.fStartValue - p.fEndValue : p.fEndValue - p.fStartValue);
  sides.onWave = climb > 0.5f * std::fabs(p.fHeight);
  if (!(curve < 0.0f) && !sides.onWave) return std::nullopt;
  return sides;
}

bool CPeakProcess::touchesNeighbour(int k, bool endSide) const {
  const int j = endSide ? k + 1 : k - 1;
  if (!validPeak(j)) return false;
  return endSide ? m_vPeaks[j].lStart <= m_vPeaks[k].lEnd : m_vPeaks[j].lEnd >= m_vPeaks[k].lStart;
}

float CPeakProcess::footLevel(int i, bool valley, int half) const {
  return valley ? m_vSamples[i] : levelAround(i, half);
}

bool CPeakProcess::feetOnHump(int k, const HumpSides& sides, int start, int end,
                              const BaseLine& chord) const {
  const PeakResult& p = m_vPeaks[k];
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float height = std::fabs(p.fHeight), clear = kClearOfNoise * noiseLevel();
  // The feet stand on the hump above the line under the whole hump, one of them clear above it
  // (beside a valley on a hump's flank the other foot may stand on the line; a tailing peak's
  // front foot stands on it), and the peak stands clear above them by a good part of its
  // height: not a width the noise's steepest steps made up.
  const float left =
      sign * (footLevel(start, sides.valleyBefore, sides.half) - chord.valueAt(start));
  const float right = sign * (footLevel(end, sides.valleyAfter, sides.half) - chord.valueAt(end));
  const float own = height - std::max(left, right);
  const float above = 0.05f * own + clear;
  // The foot that must stand clear: the valley's, or the free one beside a side that ends at
  // its own foot.
  const float raised = sides.valleyBefore  ? left
                       : sides.valleyAfter ? right
                       : sides.shortBefore ? right
                                           : left;
  // Beside a valley shared with the hump the hump falls away from the valley under the peak: the
  // free foot across the peak stands no higher than the valley (a foot higher up still lies on the
  // peak's own tail or front).
  const float free = sides.valleyBefore ? right : left;
  const bool fallsAway = !(sides.valleyBefore || sides.valleyAfter) || sides.onWave ||
                         free <= raised + 0.05f * own + clear;
  const bool onHump =
      sides.ownBefore() || sides.ownAfter()
          ? raised > (sides.onWave ? clear : above) && std::min(left, right) > -clear && fallsAway
          : std::max(left, right) > above && std::min(left, right) > clear;
  return onHump && own > clear && own > 0.3f * height;
}

void CPeakProcess::narrowToBend(int k, int centre, int sd, const HumpSides& sides, int& start,
                                int& end) const {
  // A straight line from foot to foot lies under the crest of a hump, which bends down between
  // them: the area above it counts the bend. The hump's bend shows in the levels a standard
  // deviation further out; where it bends down, the free feet move in until the area above the
  // line between them is no more than that above the bent baseline over the whole width.
  const PeakResult& p = m_vPeaks[k];
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int half = sides.half;
  const auto even = [&](int reach) {
    return 0.5f * (levelAround(centre - reach, half) + levelAround(centre + reach, half));
  };
  const double a = 4.0 * sd, c = 5.0 * sd;
  const double bend = sign * (even(5 * sd) - even(4 * sd)) / (c * c - a * a);
  if (!(bend < 0)) return;
  const auto areaAbove = [&] {
    return chordArea(start, end, footLevel(start, sides.valleyBefore, half),
                     footLevel(end, sides.valleyAfter, half), p.lPositive != 0);
  };
  const double span = end - start;
  const float target = areaAbove() + static_cast<float>(bend * span * span * span / 6.0);
  const int step = std::max(1, sd / 8);
  for (;;) {
    const bool startMoves = !sides.ownBefore() && centre - start > 2 * sd;
    const bool endMoves = !sides.ownAfter() && end - centre > 2 * sd;
    if (!(startMoves || endMoves) || areaAbove() <= target) break;
    if (startMoves) start += step;
    if (endMoves) end -= step;
  }
}

void CPeakProcess::widenOnRises() {
  // A peak on the steep part of a rise of the baseline falls back only briefly: the signal turns
  // up again soon after its apex, and the peak ends in that shallow valley, on its own flank, and
  // starts about as close before its apex: on a rise of 60 mV and more at 80 mV/min it kept some
  // two thirds of its area. Its own width shows in the signal all the same: its steepest rise
  // and its steepest fall lie a standard deviation before and after its centre, the rise's slope
  // being nearly the same at both. Such a peak spans four standard deviations each way, as far as
  // its neighbours leave room, over a line through the middle of the noise there.
  //   A narrow peak on a broad hump (a wave of the baseline) is skimmed off it. Taken with the
  // hump as one peak from trough to trough, or sharing a valley on the hump's flank with it over
  // a line under the whole hump, it reached far beyond its own width: where its own four
  // standard deviations each way end short of its ends, on the hump's flanks well above the
  // line, the peak spans them (or the valley), and the hump is the baseline's. One left with its
  // feet far out on a wave's flank has them moved in where the wave bends away from it.
  const float clear = kClearOfNoise * noiseLevel();
  for (int k = 0; k < peakCount(); ++k) {
    const PeakResult& p = m_vPeaks[k];
    if (p.bManual) continue;
    const int apex = apexIndexOf(p);
    if (!(p.lStart < apex && apex < p.lEnd)) continue;
    if (!(std::fabs(p.fHeight) > clear)) continue;
    const bool hump = standsOnHump(k, apex);
    const bool besideBefore = deepValleyBeside(k, false);
    const bool besideAfter = deepValleyBeside(k, true);
    const bool rise = standsOnRise(k, apex, clear);
    if (!hump && !rise && !besideBefore && !besideAfter) continue;
    if (isTailStart(k) || isInTailRange(k)) continue;
    const auto piece = m_mapBaseLine.find({p.lStart, p.lEnd});
    if (piece == m_mapBaseLine.end()) continue;
    const bool drops = m_mapVBaseLine.count(p.lStart) || m_mapVBaseLine.count(p.lEnd);
    const BaseLine chord = piece->second;
    if ((hump || besideBefore || besideAfter) &&
        skimIfOnHump(k, apex, hump, besideBefore, besideAfter, chord))
      continue;
    if (rise && !drops) spanOnRise(k, apex);
    else if (hump && !drops) narrowOnHumpFlank(k, apex);
  }
}

void CPeakProcess::narrowOnHumpFlank(int k, int apex) {
  // A peak on a hump's flank, not skimmed off it, keeps its feet; only where the hump bends away
  // from the peak between them do they move in (the straight piece sags below the bent baseline).
  const PeakResult& p = m_vPeaks[k];
  int centre = 0, sd = 0;
  if (!ownFlanks(p, apex, centre, sd)) return;
  int start = p.lStart, end = p.lEnd;
  narrowOnBentRise(k, centre, sd, start, end, true);
  if (start == p.lStart && end == p.lEnd) return;
  spanOwnWidth(k, start, end);
}

bool CPeakProcess::standsOnHump(int k, int apex) const {
  // On a hump, only a peak that reaches more than three half widths each way from its apex (a
  // Gaussian found out to five standard deviations reaches two, a tailing peak's front less), or
  // one that holds more area than its height and half width make for a Gaussian (1.064 times
  // their product) and reaches three half widths in all: the hump beside it widens its half
  // width, and adds to its area more; or one whose valley with a neighbour drops far down to
  // the line under both (deepValleyBeside).
  const PeakResult& p = m_vPeaks[k];
  const int fall = p.lEnd - apex, rise = apex - p.lStart;
  const float height = std::fabs(p.fHeight);
  // Its half height can lie on the hump itself, which widens it far beyond what its own flanks
  // say (a Gaussian is 2.355 standard deviations wide there; half as wide again leaves room for a
  // tail or a front): then the flanks' width is its own.
  // Flanks that narrow the width lie within a third of it from the apex: the search needs to
  // look no further than the width itself (a long hump's span is many widths).
  float halfWidth = p.fHalfWidth / minutesPerSample();
  const int reach = std::max(1, static_cast<int>(halfWidth));
  int centre = 0, sd = 0;
  if (ownFlanks(p, apex, centre, sd, reach))
    halfWidth = std::min(halfWidth, 1.5f * 2.355f * static_cast<float>(sd));
  // A peak that stands on the resting baseline with a low foot is on no hump: its foot reaches
  // far where it stands far out of the noise.
  const float widthMinutes = halfWidth * minutesPerSample();
  return !footOnBaseline(k, halfWidth) && ((static_cast<float>(rise) > 3.0f * halfWidth &&
                                            static_cast<float>(fall) > 3.0f * halfWidth) ||
                                           (static_cast<float>(rise + fall) > 3.0f * halfWidth &&
                                            std::fabs(p.fArea) > 1.1f * height * widthMinutes));
}

bool CPeakProcess::standsOnRise(int k, int apex, float clear) const {
  // The rise goes on through the peak: beyond the end the signal goes on up from it, before the
  // start it lies below it, by more than the noise, and the ends differ by more than half what
  // the peak stands above its piece (the same way down for a fall of the baseline). Half is
  // already a rise that ends the peak early, where its fall has slowed to the rise's pace: a
  // small peak on a column's bleed ended with a tenth of its height still above the baseline,
  // some 15 % short.
  constexpr float kRiseShare = 0.5f;
  const PeakResult& p = m_vPeaks[k];
  const int n = sampleCount();
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int fall = p.lEnd - apex, rise = apex - p.lStart;
  const float height = std::fabs(p.fHeight);
  const float before = sign * sampleAt(std::max(0, p.lStart - rise));
  const float after = sign * sampleAt(std::min(n - 1, p.lEnd + fall));
  const float s = sign * p.fStartValue, e = sign * p.fEndValue;
  // The lower share only where the peak's side up the rise is the shorter (its end cut early);
  // a tail reaches far along the rise and spanned over its Gaussian width would be cut.
  const float up = fall <= rise ? kRiseShare * height : height;
  const float down = rise <= fall ? kRiseShare * height : height;
  return (e - s > up && after - e > clear && s - before > clear) ||
         (s - e > down && before - s > clear && e - after > clear);
}

bool CPeakProcess::skimIfOnHump(int k, int apex, bool hump, bool besideBefore, bool besideAfter,
                                const BaseLine& chord) {
  const PeakResult& p = m_vPeaks[k];
  int centre = 0, sd = 0;
  if (!ownFlanks(p, apex, centre, sd)) return false;
  const bool valleyBefore = besideBefore && broadHumpBeside(k, false, sd);
  const bool valleyAfter = besideAfter && broadHumpBeside(k, true, sd);
  return (hump || valleyBefore || valleyAfter) &&
         skimOffHump(k, centre, sd, valleyBefore, valleyAfter, chord);
}

void CPeakProcess::spanOnRise(int k, int apex) {
  const PeakResult& p = m_vPeaks[k];
  const int fall = p.lEnd - apex, rise = apex - p.lStart;
  int centre = 0, sd = 0;
  // The steepest rise and fall, on slopes over an eighth of the shorter side.
  if (!steepestFlanks(p, apex, std::max(1, std::min(rise, fall) / 8), centre, sd)) return;
  const int from = k > 0 ? std::max(m_vPeaks[k - 1].lEnd, 0) : 0;
  const int to = k + 1 < peakCount() ? m_vPeaks[k + 1].lStart : sampleCount() - 1;
  int start = std::clamp(centre - 4 * sd, from, p.lStart);
  int end = std::clamp(centre + 4 * sd, p.lEnd, to);
  narrowOnBentRise(k, centre, sd, start, end);
  if (start == p.lStart && end == p.lEnd) return;
  spanOwnWidth(k, start, end);
}

float CPeakProcess::restingTolerance(int i) const {
  const engine::BaselineModel* model = baselineModel();
  return model ? model->wanderAt(i) : 0.0f;
}

bool CPeakProcess::straightAboutValley(const PeakResult& p, const PeakResult& q) const {
  const float sign = p.lPositive ? 1.0f : -1.0f;
  // The points half a half width out on either side, each peak's own on its side, stand no higher
  // above the valley than a hundredth of the lower peak's height (and the noise). Where the two
  // peaks still overlap, or one's tail runs on under the other, the signal bends up sharply on
  // both sides of the valley (two equal peaks 8 sigma apart, whose valley stands 0.07 % of their
  // height off the baseline, still bend up by 1.8 %). A narrow peak's reach would look at a wide
  // neighbour's tail only where it flattens into the valley, where the noise hides its bend. The
  // levels are medians over a quarter of each reach (the valley's over the narrower one's): the
  // noise sets none of them, and a sharp valley keeps its bottom.
  // Never past a peak's apex: beyond it lies the far flank, lower than the top, and two tops close
  // beside a shallow valley would pass for a straight stretch through it.
  const auto armOf = [&](const PeakResult& x, int valley) {
    const int arm =
        static_cast<int>(std::clamp(x.fHalfWidth / minutesPerSample() / 2.0f, 1.0f, 1e6f));
    return std::clamp(std::abs(apexIndexOf(x) - valley), 1, arm);
  };
  const int armP = armOf(p, p.lEnd), armQ = armOf(q, q.lStart);
  const auto halfOf = [](int arm) { return std::clamp(arm / 4, 0, 32); };
  const int half = halfOf(std::min(armP, armQ));
  const float bottom = 0.5f * (levelAround(p.lEnd, half) + levelAround(q.lStart, half));
  const float sides = 0.5f * (levelAround(std::max(p.lStart, p.lEnd - armP), halfOf(armP)) +
                              levelAround(std::min(q.lEnd, q.lStart + armQ), halfOf(armQ)));
  const float lower = std::min(heightAboveChord(p), heightAboveChord(q));
  if (!(lower > 0.0f)) return false;
  return sign * (sides - bottom) <= 0.01f * lower + 2.0f * noiseLevel();
}

bool CPeakProcess::gapRests(const PeakResult& p, const PeakResult& q) const {
  // Two peaks apart, with no peak found between them, where the model knows no resting level (a
  // curved rise, a hump): the signal between them is the baseline unless it bulges up there.
  const engine::BaselineModel* model = baselineModel();
  const float narrower = std::min(p.fHalfWidth, q.fHalfWidth) / minutesPerSample();
  const int gap = q.lStart - p.lEnd;
  if (!model || gap < std::max(4.0f, narrower / 4.0f) || model->restsWithin(p.lEnd, q.lStart))
    return false;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int half = std::clamp(gap / 8, 0, 32);
  const float first = levelAround(p.lEnd + half, half), last = levelAround(q.lStart - half, half);
  const float middle = levelAround(p.lEnd + gap / 2, half);
  const float lower = std::min(heightAboveChord(p), heightAboveChord(q));
  return lower > 0.0f &&
         sign * (middle - 0.5f * (first + last)) <= 0.01f * lower + 2.0f * noiseLevel();
}

bool CPeakProcess::valleyRests(int j, int k, const BaseLine* line) const {
  const engine::BaselineModel* model = baselineModel();
  if (!model || !validPeak(j) || !validPeak(k)) return false;
  const PeakResult& p = m_vPeaks[j];
  const PeakResult& q = m_vPeaks[k];
  if (p.lPositive != q.lPositive || p.bManual || q.bManual || q.lStart < p.lEnd ||
      p.lStart >= p.lEnd || q.lStart >= q.lEnd)
    return false;
  // Where the signal is straight about the valley it rests there, whatever the model knows.
  if (straightAboutValley(p, q)) return true;
  if (gapRests(p, q) || (line && gapUnderBentRise(j, k, *line))) return true;
  // The model is a lower envelope: it judges the valleys between positive peaks.
  if (!p.lPositive || model->stretches().empty()) return false;
  const int valley = valleyBetween(p, q);
  if (model->restsAt(valley)) return true;
  const float level = model->levelAt(valley), wander = restingTolerance(valley);
  const float above = model->signalAt(valley) - level;
  const auto height = [&](const PeakResult& x) {
    const int apex = apexIndexOf(x);
    return model->aboveAt(apex);
  };
  const float lower = std::min(height(p), height(q));
  // Within the wander, or where the peaks' feet have come down to a half percent of the lower
  // one's height (the model's level between two stretches on a drifting baseline is off by about
  // the wander itself): the signal is back on the baseline between them.
  if (above <= std::max(wander, 0.25f * kRestingShare * lower)) return true;
  // A valley a little higher still rests when the run's line passes below the baseline there by
  // more than the wander and a small part of the lower peak (by what would change its area by a
  // percent or so): drawn through the valley, the line would be the baseline's. A little higher
  // is within half that small part, as for an end above the baseline (see restingEnd): a valley
  // the whole part up, where a wide peak's slow tail meets its neighbour's front, lifts the line
  // under the lower peak by as much and takes some three percent off its area.
  if (!line) return false;
  return (line->valueAt(valley) < level - std::max(wander, 0.125f * kRestingShare * lower) &&
          above <= 0.5f * kRestingShare * lower) ||
         valleyOnRelaxedTail(j, k, valley, *line) || valleyOnHump(j, k, valley, *line);
}

bool CPeakProcess::valleyOnHump(int j, int k, int valley, const BaseLine& line) const {
  // Peaks apart (their Gaussian flanks meet at a hundredth of their heights) whose valley stands
  // above the run's line by more than half of what the bigger one rises above its valleys (more
  // than its flank or tail gives there), and on the line through the outer ends of the two:
  // something far wider than either lies under all three points (a broad hump of the baseline),
  // and a line under it would give them its area. A crowd of tailing peaks, whose valleys all
  // stand on the tails, keeps its line: there the bigger peak rises far above the lift.
  const PeakResult& p = m_vPeaks[j];
  const PeakResult& q = m_vPeaks[k];
  if (!p.lPositive || !standsClearOfNoise(p) || !standsClearOfNoise(q)) return false;
  const int apexP = apexIndexOf(p), apexQ = apexIndexOf(q);
  const float sigmas = (halfWidthSamples(p) + halfWidthSamples(q)) / 2.355f;
  if (static_cast<float>(apexQ - apexP) < kApart * 2.0f * sigmas) return false;
  const auto levelAt = [&](int i, int r) { return levelAround(i, anchorReach(r)); };
  const float v = levelAt(valley, j), u = levelAt(p.lStart, j), w = levelAt(q.lEnd, k);
  const float lift = v - line.valueAt(valley);
  const BaseLine outer{p.lStart, q.lEnd, u, w};
  const float riseP = m_vSamples[apexP] - BaseLine{p.lStart, valley, u, v}.valueAt(apexP);
  const float riseQ = m_vSamples[apexQ] - BaseLine{valley, q.lEnd, v, w}.valueAt(apexQ);
  const float bigger = std::max(riseP, riseQ);
  return lift > kClearOfNoise * noiseLevel() && lift > kHumpLift * bigger &&
         std::fabs(v - outer.valueAt(valley)) <= kOnOuterLine * lift;
}

bool CPeakProcess::valleyOnRelaxedTail(int j, int k, int valley, const BaseLine& line) const {
  // Beside a much bigger peak whose tail has relaxed to a small part of its height, a valley deep
  // below the smaller peak is where the baseline comes closest to the signal: a line that passes
  // under it by a large part of the smaller one's height (on a long crowded stretch the run's
  // line joins feet far away) gives the smaller one the bigger one's tail under it.
  const PeakResult& p = m_vPeaks[j];
  const PeakResult& q = m_vPeaks[k];
  if (!p.lPositive || !standsClearOfNoise(p) || !standsClearOfNoise(q)) return false;
  const auto above = [&](int i) { return m_vSamples[i] - line.valueAt(i); };
  const int apexP = apexIndexOf(p), apexQ = apexIndexOf(q);
  const float hp = above(apexP), hq = above(apexQ);
  const bool pSmaller = hp < hq;
  const float smaller = std::min(hp, hq), bigger = std::max(hp, hq);
  const float lift = levelAround(valley, anchorReach(pSmaller ? j : k)) - line.valueAt(valley);
  if (!(lift > kClearOfNoise * noiseLevel() && lift >= kRelaxedLift * smaller &&
        lift <= kDeepLift * smaller && lift <= kRelaxedTail * bigger))
    return false;
  // A tail, not a steep flank: from the valley towards the bigger apex it doubles its height no
  // nearer than kTailReach of the way to the smaller apex on the other side. A Gaussian's flank
  // a few widths out is gone under the smaller peak, and there the valley is a drop line's.
  const int bigApex = pSmaller ? apexQ : apexP, smallApex = pSmaller ? apexP : apexQ;
  const int reach =
      static_cast<int>(std::ceil(kTailReach * static_cast<float>(std::abs(smallApex - valley))));
  if (reach == 0 || reach > std::abs(bigApex - valley)) return false;
  const int dir = bigApex > valley ? 1 : -1;
  for (int i = valley + dir; i != valley + reach * dir; i += dir)
    if (above(i) >= 2.0f * lift) return false;
  // Relaxed, the tail falls no faster past the smaller peak than the line the run takes from the
  // valley on: where that line passes above a valley further on, the tail still falls steeply
  // there, and parted at this valley the run would only be parted again at that one, high on the
  // tail (a 40 mV peak whose tail still stood at 2.5 % of its height lost 4.3 %, and the 9.5 mV
  // peak after its rider, starting 0.45 mV up the tail, 5.8 %).
  if (!pSmaller) {
    const BaseLine next = lineThrough(valley, q.fStartValue, line.lEnd, line.fEndValue);
    for (int i = k; i < peakCount() && m_vPeaks[i].lEnd < line.lEnd; ++i)
      if (next.valueAt(m_vPeaks[i].lEnd) > m_vPeaks[i].fEndValue) return false;
  }
  return true;
}

bool CPeakProcess::ridesOnTail(int k, const BaseLine& line) {
  PeakResult& p = m_vPeaks[k];
  const PeakResult& q = m_vPeaks[k - 1];
  if (q.lEnd > p.lStart || q.lPositive != p.lPositive || p.bManual) return false;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int apex = std::clamp(apexIndexOf(p), p.lStart, p.lEnd);
  const auto above = [&](int i) { return sign * (m_vSamples[i] - line.valueAt(i)); };
  const float clear = kClearOfNoise * noiseLevel();
  // It starts in the valley its neighbour ends in. Detection may leave a few samples between the
  // two (no more than a quarter of its half width): the signal there stays on the flank, clear of
  // the line (a stretch that comes down to the line parts them).
  const int start = std::max(q.lEnd, 0);
  if (static_cast<float>(p.lStart - start) > 0.25f * p.fHalfWidth / minutesPerSample())
    return false;
  for (int i = start; i < p.lStart; ++i)
    if (!(above(i) > clear)) return false;
  // Its start, a valley on the neighbour's flank, stands clear of the line; the neighbour stands
  // out of its own chord four times as high as the peak rises above its start.
  const float startValue = start == p.lStart ? p.fStartValue : m_vSamples[start];
  const float rise = sign * (m_vSamples[apex] - startValue);
  if (!(above(start) > clear && heightAboveChord(q) > 4.0f * rise)) return false;
  if (apex >= p.lEnd) return false;
  // And the neighbour tails: a valley where two flanks meet is no tail, however high it lies.
  if (!tailsTo(k - 1, start, line)) return false;
  // Its own down-slope ends where the line from its start falls most steeply onto the tail, and
  // the tail goes on there: half as far again, the signal still stands half as high above the
  // line (the flank of a peak of its own would have fallen to a quarter).
  const int end = MinSlopePoint(apex + 1, p.lEnd, start);
  if (!(end > apex && end < p.lEnd)) return false;
  const std::int64_t past = end + (std::int64_t{end} - apex) / 2;
  const int further = static_cast<int>(std::min<std::int64_t>(p.lEnd, past));
  // Where that reaches past its end into the front of a bigger peak that starts there, its end is
  // the valley between the two: what stands above the line there is the two flanks, not a tail.
  if (past > p.lEnd && k + 1 < peakCount()) {
    const PeakResult& r = m_vPeaks[k + 1];
    if (r.lStart == p.lEnd && r.lPositive == p.lPositive && heightAboveChord(r) > 4.0f * rise)
      return false;
  }
  // ... and there the tail stands clear of the noise above the line: a signal back on the line
  // within the noise is no tail, and the peak's flank ends on the line beside it.
  if (!(above(further) >= 0.5f * above(end)) || !(above(end) > clear)) return false;
  if (k + 1 >= peakCount() || m_vPeaks[k + 1].lStart != p.lEnd) {
    p.lEnd = end;
    p.fEndValue = m_vSamples[end];
  }
  p.lStart = start;
  p.fStartValue = startValue;
  return true;
}

bool CPeakProcess::tailsTo(int j, int valley, const BaseLine& line) const {
  // A tail falls to a level over at least twice the samples its peak's front took to rise from
  // it; where two Gaussian flanks meet at a valley the fall is about as long as the rise.
  constexpr float kTailLonger = 2.0f;
  const PeakResult& q = m_vPeaks[j];
  const float sign = q.lPositive ? 1.0f : -1.0f;
  const auto above = [&](int i) { return sign * (m_vSamples[i] - line.valueAt(i)); };
  const int apex = std::clamp(apexIndexOf(q), q.lStart, q.lEnd);
  const float level = above(valley);
  int front = apex;
  while (front > q.lStart && above(front) > level) --front;
  return static_cast<float>(valley - apex) >= kTailLonger * static_cast<float>(apex - front);
}

void CPeakProcess::RebuildBaseLines(int a, int b) { rebuildPieces(a, b, true); }

void CPeakProcess::rebuildPieces(int a, int b, bool measure) {
  if (!validPeak(a) || !validPeak(b) || a > b) return;
  BaseLineMap run;
  BuildFusedBaseLine(a, b, run);
  assignPieces(a, b, run, measure);
}

void CPeakProcess::SetValleyToValley(int a, int b, bool recomputeOnly) {
  // The results (area percent, contents) read every peak's area: they are computed once, after
  // the last peak, not after each one. The tail ranges stay as they are meanwhile.
  std::optional<OrderlyTails> orderly;
  if (!recomputeOnly) orderly.emplace(*this);
  bool any = false;
  for (int k = std::max(a, 0); k <= b && k < peakCount(); ++k) {
    any = true;
    // The peak's ends follow tangent points: a piece stored under moved ends that the peak
    // does not share would never be found again, and the peak would keep its raw area.
    const BaseLine seg = ownPiece(k, m_vPeaks[k].lPositive == 1);
    if (recomputeOnly) {
      // Measured from the samples (raw area) with the height on the new line: the area is
      // taken above the baseline later, once for all peaks.
      ComputePeakAt(k);
      ComputePeakHeight(k, seg);
    } else {
      RecomputePeak(k, seg, false, true);
    }
  }
  if (any && !recomputeOnly) ComputeResults();
}

void CPeakProcess::SetForcedDrops(int a, int b) {
  if (!validPeak(a) || !validPeak(b) || a > b) return;
  // As in SetValleyToValley: the results once, after the last peak.
  const OrderlyTails orderly(*this);
  const BaseLine line{m_vPeaks[a].lStart, m_vPeaks[b].lEnd, m_vPeaks[a].fStartValue,
                      m_vPeaks[b].fEndValue};
  for (int k = a; k <= b; ++k) {
    PeakResult& p = m_vPeaks[k];
    float sv = p.fStartValue, ev = p.fEndValue;
    if (IsOffSegmentEnds(p.lStart, p.fStartValue, line)) {
      const float g = line.valueAt(p.lStart);
      if (g < p.fStartValue) {
        m_mapVBaseLine[p.lStart] = BaseLine{p.lStart, p.lStart, p.fStartValue, g};
        sv = g;
      }
    }
    if (IsOffSegmentEnds(p.lEnd, p.fEndValue, line)) {
      const float g = line.valueAt(p.lEnd);
      if (g < p.fEndValue) {
        m_mapVBaseLine[p.lEnd] = BaseLine{p.lEnd, p.lEnd, p.fEndValue, g};
        ev = g;
      }
    }
    const BaseLine piece{p.lStart, p.lEnd, sv, ev};
    m_mapBaseLine[{p.lStart, p.lEnd}] = piece;
    RecomputePeak(k, piece, false, true);
  }
  ComputeResults();
}

void CPeakProcess::ProcessUnionPeak(int k, int direction) {
  const int r = k + direction;
  if (!validPeak(k) || !validPeak(r) || direction == 0) return;
  if (direction == 1)
    m_vPeaks[k].lEnd = 0;
  else
    m_vPeaks[k].lStart = 0;
  bool found = false;
  BaseLine piece = FindBaseLine(m_vPeaks[r], found);
  if (!found) return;
  const PeakResult& gone = m_vPeaks[k];
  const bool extend = direction == 1 ? !FloatEqual(piece.fStartValue, m_vPeaks[r].fStartValue)
                                     : !FloatEqual(piece.fEndValue, m_vPeaks[r].fEndValue);
  RemovePeakBaseLines(r, r);
  PeakResult& p = m_vPeaks[r];
  if (direction == 1) {
    p.lStart = gone.lStart;
    p.fStartValue = gone.fStartValue;
  } else {
    p.lEnd = gone.lEnd;
    p.fEndValue = gone.fEndValue;
  }
  if (extend) {
    if (direction == 1) {
      piece.fStartValue = piece.valueAt(p.lStart);
      piece.lStart = p.lStart;
    } else {
      piece.fEndValue = piece.valueAt(p.lEnd);
      piece.lEnd = p.lEnd;
    }
  } else {
    BaseLineMap run;
    BuildRunBaseLine(r, r, run);
    const PeakResult& q = m_vPeaks[r];
    const auto it = run.find({q.lStart, q.lEnd});
    piece = it != run.end() ? it->second : BaseLine{q.lStart, q.lEnd, q.fStartValue, q.fEndValue};
  }
  const PeakResult& q = m_vPeaks[r];
  m_mapBaseLine[{q.lStart, q.lEnd}] = piece;
  AddEndVBaseLines(r, piece);
  RecomputePeak(r, piece, false, false);
}

}  // namespace kv
