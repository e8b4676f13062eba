// Measuring a peak from its samples: apex, raw height and area, height on a baseline piece,
// width at a level, areas above the baseline.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "data/engine/extreme_search.h"
#include "data/engine/nan_search.h"
#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/engine/spare_lists.h"
#include "data/engine/trapezoids.h"
#include "data/float_math.h"

namespace kv {

using engine::toIntSat;

namespace {

// Apex of [s, e] by the walk "take value (i) when it beats the best so far" from first at s:
// the largest value on a positive peak, the smallest on a negative one, the earliest of equals.
template <bool positive, class Value>
void apexByWalk(int s, int e, float first, Value value, int& apex, float& best) {
  best = first;
  apex = s;
  for (int i = s + 1; i <= e; ++i) {
    const float d = value(i);
    if (positive ? d > best : d < best) {
      best = d;
      apex = i;
    }
  }
}

// The same walk over the samples themselves, four at a time.
template <bool positive>
void apexOfSamples(const std::vector<float>& v, int s, int e, float first, int& apex, float& best) {
  const std::ptrdiff_t k = engine::firstBestIndex<positive>(v.data() + s, e - s + 1, first);
  apex = s + static_cast<int>(k);
  best = k == 0 ? first : v[static_cast<std::size_t>(apex)];
}

// The trapezoids of samples from-1..to added to area in sample order.
float addTrapezoids(const std::vector<float>& v, int from, int to, float dt, float area) {
  return engine::addTrapezoids(v.data(), from, to, dt, area);
}

// The raw scan (no baseline piece) of samples from..e carried on from its state before from:
// the apex walk from the best so far, and the trapezoid sum (unless it waits).
template <bool positive>
void scanOn(const std::vector<float>& v, int from, int e, float dt, float& best, int& apex,
            float* area) {
  if (from > e) return;
  // Index 0 of the walk stands for the best so far.
  const std::ptrdiff_t k =
      engine::firstBestIndex<positive>(v.data() + from - 1, e - from + 2, best);
  if (k > 0) {
    apex = from - 1 + static_cast<int>(k);
    best = v[static_cast<std::size_t>(apex)];
  }
  if (area) *area = addTrapezoids(v, from, e, dt, *area);
}

// The token of a waiting area: a quiet NaN with the entry's number + 1 as its payload. The
// NaNs that arithmetic makes have an empty payload, and the samples hold none while areas wait.
constexpr std::uint32_t kTokenBits = 0x7FC00000u;
constexpr std::uint32_t kTokenPayload = 0x003FFFFFu;

float tokenOf(std::size_t entry) {
  return std::bit_cast<float>(kTokenBits | static_cast<std::uint32_t>(entry + 1));
}

// The entry a token numbers; -1 for a value.
std::ptrdiff_t entryOf(float area) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(area);
  if ((bits & ~kTokenPayload) != kTokenBits || (bits & kTokenPayload) == 0) return -1;
  return static_cast<std::ptrdiff_t>(bits & kTokenPayload) - 1;
}

}  // namespace

CPeakProcess::AreasPending::AreasPending(CPeakProcess& e, bool allow, AtEnd atEnd)
    : e_(e), atEnd_(atEnd) {
  PendingAreas& pending = e_.pendingAreas_.value;
  if (pending.list.capacity() == 0) pending.list = engine::Spare<PendingArea>::take();
  pending.list.clear();
  pending.unread = atEnd == AtEnd::Unread;
  // Areas never read need no entries, and no check that their tokens are unambiguous.
  pending.on = allow && e_.sampleCount() > 0 &&
               (pending.unread || !engine::anyNaN(e_.m_vSamples.data(), e_.m_vSamples.size()));
}

float CPeakProcess::rawAreaWhenRead(const PeakResult& p) const {
  PendingAreas& pending = pendingAreas_.value;
  const int n = sampleCount();
  if (pending.on && pending.unread) return tokenOf(kTokenPayload - 1);
  if (!pending.on || n == 0 || pending.list.size() >= kTokenPayload) return rawArea(p);
  pending.list.push_back({std::clamp(p.lStart, 0, n - 1), std::clamp(p.lEnd, 0, n - 1)});
  return tokenOf(pending.list.size() - 1);
}

void CPeakProcess::setRawSpan(PeakResult& p, int start, int end) const {
  p.lStart = start;
  p.lEnd = end;
  p.fStartValue = m_vSamples[start];
  p.fEndValue = m_vSamples[end];
  p.fArea = rawAreaWhenRead(p);
}

void CPeakProcess::takeChord(PeakResult& p, float chord) const {
  PendingAreas& pending = pendingAreas_.value;
  if (pending.on && pending.unread) {
    p.fArea = tokenOf(kTokenPayload - 1);
    return;
  }
  if (const std::ptrdiff_t k = entryOf(p.fArea);
      pending.on && k >= 0 && pending.list.size() < kTokenPayload) {
    PendingArea taken = pending.list[static_cast<std::size_t>(k)];
    if (!taken.overChord) {
      taken.chord = chord;
      taken.overChord = true;
      pending.list.push_back(taken);
      p.fArea = tokenOf(pending.list.size() - 1);
      return;
    }
  }
  settleArea(p);
  p.fArea = std::fabs(p.fArea - chord);
}

void CPeakProcess::settleArea(PeakResult& p) const {
  const std::ptrdiff_t k = entryOf(p.fArea);
  const auto& list = pendingAreas_.value.list;
  if (k < 0 || static_cast<std::size_t>(k) >= list.size()) return;
  const PendingArea& a = list[static_cast<std::size_t>(k)];
  const float raw = addTrapezoids(m_vSamples, a.start + 1, a.end, minutesPerSample(), 0.0f);
  p.fArea = a.overChord ? std::fabs(raw - a.chord) : raw;
}

void CPeakProcess::settleAreas() {
  PendingAreas& pending = pendingAreas_.value;
  if (!pending.on) return;
  for (PeakResult& p : m_vPeaks) settleArea(p);
  // From here on areas are summed at once: a reader of other peaks' areas that comes once may
  // come again, and each time would cost a walk over every peak.
  pending.on = false;
}

void CPeakProcess::settleTaken(PeakResult& p) const {
  if (!pendingAreas_.value.on) settleArea(p);
}

CPeakProcess::AreasPending::~AreasPending() {
  PendingAreas& pending = e_.pendingAreas_.value;
  if (!pending.list.empty() && atEnd_ == AtEnd::Summed)
    for (PeakResult& p : e_.m_vPeaks) e_.settleArea(p);
  // The list's room goes to the thread's next run.
  engine::Spare<PendingArea>::giveBack(std::move(pending.list));
  pending.list.clear();
  pending.on = false;
  pending.unread = false;
}

// Inline: detection measures tens of thousands of candidates through measureApex.
[[gnu::always_inline]] inline void CPeakProcess::measureApexOn(PeakResult& p,
                                                               const BaseLine* found) const {
  const int n = sampleCount();
  if (n == 0) return;
  const int s = std::clamp(p.lStart, 0, n - 1), e = std::clamp(p.lEnd, 0, n - 1);
  const auto& v = m_vSamples;
  const bool positive = p.lPositive == 1;
  int apex = s;
  float best = 0.0f;
  if (!found || found->lStart == found->lEnd) {
    // Without a piece, or with a piece of one point (its value is 0 throughout, see
    // BaseLine::valueAt, while the first value is taken absolute), the values are the samples.
    const float first = found ? std::fabs(v[s]) : v[s];
    if (positive)
      apexOfSamples<true>(v, s, e, first, apex, best);
    else
      apexOfSamples<false>(v, s, e, first, apex, best);
  } else {
    const BaseLine& piece = *found;
    // BaseLine::valueAt with its slope taken once: the same operations, the same values.
    const float k = piece.slope();
    const auto base = [&](int i) {
      return piece.fStartValue + k * static_cast<float>(std::int64_t{i} - piece.lStart);
    };
    const auto value = [&](int i) { return v[i] - base(i); };
    const float first = std::fabs(v[s] - base(s));
    const std::int64_t from = std::int64_t{s} - piece.lStart, to = std::int64_t{e} - piece.lStart;
    if (from >= std::numeric_limits<std::int32_t>::min() &&
        to <= std::numeric_limits<std::int32_t>::max()) {
      // The same values four at a time.
      const engine::AboveLine values{v.data() + s, piece.fStartValue, k,
                                     static_cast<std::int32_t>(from)};
      const std::ptrdiff_t at = positive ? engine::firstBestIndex<true>(values, e - s + 1, first)
                                         : engine::firstBestIndex<false>(values, e - s + 1, first);
      apex = s + static_cast<int>(at);
      best = at == 0 ? first : value(apex);
    } else if (positive) {
      apexByWalk<true>(s, e, first, value, apex, best);
    } else {
      apexByWalk<false>(s, e, first, value, apex, best);
    }
  }
  p.fRetTime = static_cast<float>(apex) * minutesPerSample();
  p.fHeight = best;
}

void CPeakProcess::measureApex(PeakResult& p) const {
  // Detection measures its candidates before any piece exists.
  if (sampleCount() > 0 && !m_bScanData && !m_mapBaseLine.empty()) {
    bool found = false;
    const BaseLine piece = FindBaseLine(p, found);
    measureApexOn(p, found ? &piece : nullptr);
  } else {
    measureApexOn(p, nullptr);
  }
}

float CPeakProcess::rawArea(const PeakResult& p) const {
  const int n = sampleCount();
  if (n == 0) return p.fArea;
  const int s = std::clamp(p.lStart, 0, n - 1), e = std::clamp(p.lEnd, 0, n - 1);
  return addTrapezoids(m_vSamples, s + 1, e, minutesPerSample(), 0.0f);
}

void CPeakProcess::ComputePeakData(PeakResult& p) const {
  if (sampleCount() == 0) return;
  measureApex(p);
  p.fArea = rawAreaWhenRead(p);
}

void CPeakProcess::ComputePeakAt(int k) {
  if (validPeak(k)) ComputePeakData(m_vPeaks[k]);
}

void CPeakProcess::setHalfWidth(PeakResult& p) const {
  const float dt = minutesPerSample();
  const int i = std::clamp(toIntSat(p.fRetTime / dt + 0.5f), 0, std::max(sampleCount() - 1, 0));
  const float apexValue = sampleAt(i);
  const bool negative = p.lPositive == 0;
  const float level = negative ? apexValue + p.fHeight / 2.0f : apexValue - p.fHeight / 2.0f;
  p.fHalfWidth = FindWidthAtLevel(p.lStart, p.lEnd, p.fRetTime, apexValue, negative, level);
}

void CPeakProcess::setHalfWayWidth(PeakResult& p) const {
  p.fHalfWidth = FindWidthAtLevel(p.lStart, p.lEnd, p.fRetTime, sampleAt(apexIndexOf(p)),
                                  p.lPositive == 0, std::nullopt);
}

float CPeakProcess::restingFloorNear(const PeakResult& p) const {
  const int n = sampleCount();
  const int a = std::clamp(p.lStart, 0, n - 1), b = std::clamp(p.lEnd, 0, n - 1);
  const bool negative = p.lPositive == 0;
  const float feet =
      negative ? std::max(sampleAt(a), sampleAt(b)) : std::min(sampleAt(a), sampleAt(b));
  // Means over an eighth of the peak's span, the noise of single samples aside, at its feet and
  // one and two spans out either way: past a start or an end found high on the peak's own flank
  // (a front notched by the noise, a tail cut by the next peak). Each of sixteen samples spread
  // over its eighth at most: the width is read again and again while detecting, and reading all
  // of them cost 8 % of the engine's speed.
  const int span = b - a + 1, len = std::max(1, span / 8);
  const int step = std::max(1, len / 16), count = (len + step - 1) / step;
  float rest = feet;
  for (const int from : {a - 2 * span, a - span, a, b + 1 - len, b + span, b + 2 * span}) {
    if (from < 0 || from + len > n) continue;
    double sum = 0.0;
    for (int j = 0; j < count; ++j) sum += m_vSamples[from + j * step];
    const auto m = static_cast<float>(sum / count);
    rest = negative ? std::max(rest, m) : std::min(rest, m);
  }
  return rest;
}

void CPeakProcess::heightOn(PeakResult& p, const BaseLine& seg) const {
  const int i = apexIndexOf(p);
  p.fHeight = std::fabs(sampleAt(i) - seg.valueAt(i));
  if (seg.lStart != seg.lEnd || sampleCount() == 0) {
    setHalfWidth(p);
    return;
  }
  // No baseline under the peak yet (while detecting): its width is read half way up from where
  // the signal rests near it, not from the detector's zero. From the zero, the width depended on
  // where the detector's zero lay: a run lying 50 mV higher or lower read its tails and fronts
  // short by 3 to 16 %, and tailing peaks 40 mV high on a baseline 2 to 3 mV up read 5 to 8 %
  // wider than they are.
  const float top = sampleAt(i);
  p.fHalfWidth = FindWidthAtLevel(p.lStart, p.lEnd, p.fRetTime, top, p.lPositive == 0,
                                  0.5f * (top + restingFloorNear(p)));
}

PeakResult& CPeakProcess::ComputePeakHeight(int k, const BaseLine& seg) {
  heightOn(m_vPeaks[k], seg);
  return m_vPeaks[k];
}

void CPeakProcess::recomputeRecord(PeakResult& p) const {
  ComputePeakData(p);
  bool found = false;
  heightOn(p, FindBaseLine(p, found));
}

float CPeakProcess::FindWidthAtLevel(int a, int b, float t, float v, bool negative,
                                     std::optional<float> asked, int* outLeft,
                                     int* outRight) const {
  const int n = sampleCount();
  if (n == 0) return 0.0f;
  a = std::clamp(a, 0, n - 1);
  b = std::clamp(b, 0, n - 1);
  const auto& s = m_vSamples;
  const float level = asked ? *asked : (v - s[a]) / 2.0f + s[a];
  const float dt = minutesPerSample();
  const int g = std::clamp(toIntSat(t / dt + 0.5f), a, std::max(a, b));
  const int stepL = (g - a) / 10 + 1, stepR = (b - g) / 10 + 1;
  // Reached the level: at or above it on a positive peak's flank, at or below on a negative one.
  // A signal recorded in whole counts often has a sample exactly at the level (half way between
  // two of them); whether rounding leaves the level a hair above or below that sample must not
  // decide the width, or the same run lying one count higher reads otherwise. Within a few units
  // of the last place a sample is at the level: it reaches it and falls to it.
  const float tie =
      4.0f * std::numeric_limits<float>::epsilon() * std::max(std::fabs(level), std::fabs(v));
  auto reached = [&](int i) { return negative ? s[i] <= level + tie : s[i] >= level - tie; };
  auto fallen = [&](int i) { return negative ? s[i] >= level - tie : s[i] <= level + tie; };

  // Left crossing: coarse steps of a tenth of the flank, then sample by sample.
  int coarseStop = g;
  for (int u = a; u <= g; u += stepL) {
    if (reached(u)) {
      coarseStop = u;
      break;
    }
    a = u;
  }
  // The fine walks search four samples at a time for the first one that reaches (or falls to)
  // the level.
  const auto firstFrom = [&](int from, int to, bool atLeast) {  // to + 1 when none does
    if (to < from) return to + 1;
    const engine::Samples values{s.data() + from};
    const std::ptrdiff_t k = atLeast
                                 ? engine::firstReaching<true>(values, to - from + 1, level - tie)
                                 : engine::firstReaching<false>(values, to - from + 1, level + tie);
    return from + static_cast<int>(k);
  };
  int left = coarseStop;
  if (const int j = firstFrom(a, coarseStop, !negative); j <= coarseStop) left = j;
  // Right crossing.
  int lastAbove = g;
  for (int u = g; u <= b; u += stepR) {
    if (fallen(u)) {
      b = u;
      break;
    }
    lastAbove = u;
  }
  int right = -1;
  if (const int j = firstFrom(lastAbove, b, negative); j <= b) right = j;
  // No sample falls back to the level. A peak that ends falling, at a valley above the level
  // (one of a fused pair), is as wide as its reach to that end; a width of 0 would have a clear
  // peak refused. Where nothing falls at all the width is 0, never an undefined value. Falling is
  // read on the flank, not against the apex: on a steep baseline the valley may stand higher than
  // the apex taken above the line.
  const auto fallsToEnd = [&] {
    const auto flankTop = negative ? std::min_element(s.begin() + g, s.begin() + b + 1)
                                   : std::max_element(s.begin() + g, s.begin() + b + 1);
    return negative ? s[b] > std::min(v, *flankTop) : s[b] < std::max(v, *flankTop);
  };
  if (right < 0 && b > g && fallen(b) == false && fallsToEnd()) right = b;
  if (right < left) right = left;
  if (outLeft) *outLeft = left;
  if (outRight) *outRight = right;
  return static_cast<float>(right - left) * 0.1f * static_cast<float>(m_lSamplePeriod) / 6000.0f;
}

float CPeakProcess::halfWidthAboveBase(const PeakResult& peak) const {
  const int n = sampleCount();
  const int a = std::clamp(peak.lStart, 0, std::max(n - 1, 0));
  const int b = std::clamp(peak.lEnd, 0, std::max(n - 1, 0));
  if (b - a < 2) return 0.0f;
  bool found = false;
  BaseLine base = FindBaseLine(peak, found);
  if (!found) base = BaseLine{peak.lStart, peak.lEnd, peak.fStartValue, peak.fEndValue};
  const float sign = peak.lPositive ? 1.0f : -1.0f;
  std::vector<float> d(static_cast<std::size_t>(b - a + 1));
  for (int i = a; i <= b; ++i)
    d[static_cast<std::size_t>(i - a)] = sign * (m_vSamples[i] - base.valueAt(i));
  const int last = b - a;
  // The crossings of half the top, walking out from the top; -1 where a flank stays above it.
  const auto crossings = [last](const std::vector<float>& y, int top, float level) {
    int l = top, r = top;
    while (l > 0 && y[static_cast<std::size_t>(l)] > level) --l;
    while (r < last && y[static_cast<std::size_t>(r)] > level) ++r;
    return std::pair{y[static_cast<std::size_t>(l)] > level ? -1 : l,
                     y[static_cast<std::size_t>(r)] > level ? -1 : r};
  };
  const auto topOf = [](const std::vector<float>& y) {
    return static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin());
  };
  // A first look on the raw heights sets the smoothing: a thirty-second part of the width
  // widens a smooth peak by far less than a sample's noise narrows it.
  const int rawTop = topOf(d);
  const auto [rl, rr] = crossings(d, rawTop, 0.5f * d[static_cast<std::size_t>(rawTop)]);
  if (rl < 0 || rr < 0) return 0.0f;
  const int half = (rr - rl) / 64;
  std::vector<float> s(d.size());
  double sum = 0.0;
  int from = 0, to = -1;  // the window summed
  for (int i = 0; i <= last; ++i) {
    const int lo = std::max(0, i - half), hi = std::min(last, i + half);
    while (to < hi) sum += d[static_cast<std::size_t>(++to)];
    while (from < lo) sum -= d[static_cast<std::size_t>(from++)];
    s[static_cast<std::size_t>(i)] = static_cast<float>(sum / (hi - lo + 1));
  }
  const int top = topOf(s);
  const float level = 0.5f * s[static_cast<std::size_t>(top)];
  const auto [l, r] = crossings(s, top, level);
  if (l < 0 || r < 0 || l == top || r == top) return 0.0f;
  // Between the last sample under the level and the first over it, on each flank.
  const auto at = [&](int below, int above) {
    const float y0 = s[static_cast<std::size_t>(below)], y1 = s[static_cast<std::size_t>(above)];
    const float f = y1 > y0 ? (level - y0) / (y1 - y0) : 0.0f;
    return static_cast<float>(below) + f * static_cast<float>(above - below);
  };
  return (at(r, r - 1) - at(l, l + 1)) * minutesPerSample();
}

void CPeakProcess::measurePeak(PeakResult& p) {
  const int n = sampleCount();
  RawScan& r = rawScan_.value;
  if (!r.held || n == 0 || (!m_bScanData && !m_mapBaseLine.empty())) {
    ComputePeakData(p);
    return;
  }
  // Without a piece: the same scan as ComputePeakData's, in the same order. While detecting, a
  // peak's end moves on again and again as later candidates show the signal still falling; only
  // the new samples are scanned.
  const int s = std::clamp(p.lStart, 0, n - 1), e = std::clamp(p.lEnd, 0, n - 1);
  const float dt = minutesPerSample();
  const bool positive = p.lPositive == 1;
  const auto& v = m_vSamples;
  // While areas wait the scan keeps only the apex; once they no longer do, a scan without its
  // sum starts again.
  const bool wait = pendingAreas_.value.on;
  if (!(r.valid && r.start == s && r.positive == positive && r.count == n && r.dt == dt &&
        r.end <= e && (wait || r.summed))) {
    r.valid = true;
    r.summed = true;
    r.start = s;
    r.positive = positive;
    r.count = n;
    r.dt = dt;
    r.end = s;
    r.best = v[s];
    r.apex = s;
    r.area = 0.0f;
  }
  if (wait) r.summed = false;
  float* area = wait ? nullptr : &r.area;
  if (positive)
    scanOn<true>(v, r.end + 1, e, dt, r.best, r.apex, area);
  else
    scanOn<false>(v, r.end + 1, e, dt, r.best, r.apex, area);
  r.end = std::max(r.end, e);
  p.fRetTime = static_cast<float>(r.apex) * dt;
  p.fHeight = r.best;
  p.fArea = wait ? rawAreaWhenRead(p) : r.area;
}

void CPeakProcess::ComputePeakArea(int k) {
  if (!validPeak(k)) return;
  measurePeak(m_vPeaks[k]);
  if (isTailStart(k)) {
    // The riders' areas are read.
    settleAreas();
    ComputeTailAreas(k);
    return;
  }
  PeakResult& p = m_vPeaks[k];
  bool found = false;
  const BaseLine piece = FindBaseLine(p, found);
  if (found)
    takeChord(p, (piece.fStartValue + piece.fEndValue) * minutesPerSample() *
                     static_cast<float>(piece.lEnd - piece.lStart) / 2.0f);
}

void CPeakProcess::ComputerArea(bool tails) {
  const float dt = minutesPerSample();
  for (PeakResult& p : m_vPeaks) {
    const auto it = m_mapBaseLine.find({p.lStart, p.lEnd});
    if (it == m_mapBaseLine.end()) continue;
    const BaseLine& piece = it->second;
    takeChord(p, (piece.fStartValue + piece.fEndValue) * dt *
                     static_cast<float>(piece.lEnd - piece.lStart) / 2.0f);
  }
  if (tails && m_bTailPeak && !m_vTailStart.empty()) {
    settleAreas();
    ComputeTailAreas(-1);
  }
}

void CPeakProcess::RecomputePeak(int k, std::optional<BaseLine> seg, bool results, bool tails) {
  if (!validPeak(k)) return;
  PeakResult& p = m_vPeaks[k];
  if (sampleCount() > 0 && !m_bScanData && !m_mapBaseLine.empty() && !isTailStart(k)) {
    // ComputePeakArea's measurement on pieces, with the one piece it and the height below would
    // each look up again: the bounds and the pieces stay as they are meanwhile.
    bool found = false;
    const BaseLine piece = FindBaseLine(p, found);
    measureApexOn(p, found ? &piece : nullptr);
    p.fArea = rawAreaWhenRead(p);
    if (found)
      takeChord(p, (piece.fStartValue + piece.fEndValue) * minutesPerSample() *
                       static_cast<float>(piece.lEnd - piece.lStart) / 2.0f);
    if (!seg) seg = piece;
  } else {
    ComputePeakArea(k);
  }
  if (!seg) {
    bool found = false;
    seg = FindBaseLine(p, found);
  }
  char* code = p.szType;
  const std::size_t len = p.type().size();
  if (len >= 2) {
    if (m_mapVBaseLine.count(p.lStart)) code[len - 2] = 'V';
    if (m_mapVBaseLine.count(p.lEnd)) code[len - 1] = 'V';
  }
  ComputePeakHeight(k, *seg);
  // Tail areas and results read the areas of other peaks.
  if (tails || results) settleAreas();
  if (tails) {
    int f = 0, l = 0;
    if (FindSplitInterval(k, f, l) && f != k) ComputeTailAreas(f);
  }
  if (results) ComputeResults();
  if (!evaluateLater_.value) {
    settleArea(m_vPeaks[k]);
    EvaluatePeak(k);
  }
}

float CPeakProcess::EndRatio(const PeakResult& p, bool subtractLower) const {
  const float den = p.fHeight - (subtractLower ? std::min(p.fStartValue, p.fEndValue) : 0.0f);
  if (den == 0.0f) return 0.0f;
  return std::fabs(p.fStartValue - p.fEndValue) / den;
}

}  // namespace kv
