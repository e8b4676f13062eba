// Peak detection: the main derivative-driven detector, boundary refinement, acceptance, the
// scan detector, the rejection passes and the small services of the on-line detector.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "data/engine/derivative_signs.h"
#include "data/engine/extreme_search.h"
#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/engine/scan_masks.h"
#include "data/engine/tail_lookup.h"
#include "data/float_math.h"

namespace kv {

using engine::toIntSat;

namespace {

// Smallest step between consecutive values of a flank map.
float minValueStep(const CPeakProcess::FlankMap& m) {
  if (m.size() == 1) return 0.001f;
  float step = 99999.9f;
  auto it = m.begin();
  float prev = it->first;
  for (++it; it != m.end(); ++it) {
    step = std::min(step, std::fabs(it->first - prev));
    prev = it->first;
  }
  return step;
}

// How much a value step f widens the allowance, for the map's minimum step m and width w.
std::int64_t allowanceIncrement(float f, float m, int w) {
  if (FloatEqual(f, m) || m == 0.0f) return 0;
  return toIntSat((f / m - 1.0f) * static_cast<float>(w));
}

// Index differences against the allowance compare as unsigned 32-bit numbers: a point that lies
// before the current result always counts as far away.
bool farAway(std::int32_t diff, std::int64_t allowance) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(diff)) > allowance;
}

}  // namespace

const CPeakProcess::FlankMap& CPeakProcess::FlankPoints::ordered() {
  // Among equal values the insertion order decides which index stays. Points arrive with
  // non-decreasing indices, so ordering by (value, index) keeps that order without a stable sort.
  // Equal values collapse in place: the ordered points are the kept front of the same list.
  std::sort(raw_.begin(), raw_.end());
  std::size_t kept = 0;
  for (std::size_t k = 0; k < raw_.size(); ++k) {
    if (kept > 0 && !(raw_[kept - 1].first < raw_[k].first)) {
      if (replace_) raw_[kept - 1].second = raw_[k].second;
      continue;
    }
    raw_[kept++] = raw_[k];
  }
  raw_.resize(kept);
  return raw_;
}

std::optional<std::int32_t> CPeakProcess::FlankPoints::lowestWithin(std::int64_t w) const {
  // Indices do not decrease: the first and last points span the flank.
  if (raw_.empty() || !(raw_.front().second + w > raw_.back().second)) return std::nullopt;
  float low = raw_[0].first;
  std::int32_t at = raw_[0].second;
  // The last of equal lowest values replaces the earlier ones, or the first stays. Each point
  // is a coin toss on noise: selects, not branches.
  const auto lowest = [&](auto takes) {
    for (std::size_t k = 1; k < raw_.size(); ++k) {
      const auto [value, index] = raw_[k];
      const auto take = static_cast<std::int32_t>(takes(value, low));
      at ^= (at ^ index) & -take;
      low = std::min(low, value);
    }
  };
  if (replace_)
    lowest([](float x, float best) { return x <= best; });
  else
    lowest([](float x, float best) { return x < best; });
  return at;
}

// ---- Slope tests -----------------------------------------------------------------------------

bool CPeakProcess::IsUpSlopeAt(int i) const {
  const int n = sampleCount();
  if (i < 0 || i >= n) return false;
  if (IsSignalOverRange(m_vSamples[i] + zeroOffset())) return false;
  const float t = static_cast<float>(i) * minutesPerSample();
  const float f =
      (m_pParam && !FloatEqual(m_pParam->Resolution, 0.0f)) ? m_pParam->Resolution : 1.0f;
  const float sw = GetSlopeThreshold(t) * GetWidthThreshold(t) * f;
  const int j = std::clamp(i + GetWidthInSamples(i), 0, n - 1);
  return m_vSamples[j] - m_vSamples[i] > sw;
}

bool CPeakProcess::IsDownSlopeAt(int i) const {
  const int n = sampleCount();
  if (i < 0 || i >= n) return false;
  const float t = static_cast<float>(i) * minutesPerSample();
  const float f =
      (m_pParam && !FloatEqual(m_pParam->Resolution, 0.0f)) ? m_pParam->Resolution : 1.0f;
  const float sw = GetSlopeThreshold(t) * GetWidthThreshold(t) * f;
  const int j = std::clamp(i + GetWidthInSamples(i), 0, n - 1);
  return m_vSamples[j] - m_vSamples[i] < -sw;
}

// ---- Boundary refinement ---------------------------------------------------------------------

int CPeakProcess::ComputePeakStart(int start, const FlankMap& rising, bool positive) const {
  if (rising.empty()) return start;
  const int w = GetWidthInSamples(start);
  if (positive) {
    const float m = minValueStep(rising);
    const std::int64_t top = rising.rbegin()->second;
    auto it = rising.begin();
    std::int32_t result = it->second;
    float prev = it->first;
    std::int64_t allowance = w;
    for (++it; it != rising.end(); ++it) {
      const std::int32_t index = it->second;
      if (index + allowance > top) break;
      allowance += allowanceIncrement(std::fabs(it->first - prev), m, w);
      if (farAway(index - result, allowance)) {
        result = index;
        allowance = w;
      } else if (allowance < 65536) {
        allowance += 2 * static_cast<std::int64_t>(w);
      }
      prev = it->first;
    }
    return result;
  }
  const std::int64_t limit = static_cast<std::int64_t>(start) + w;
  auto it = rising.rbegin();
  std::int32_t result = it->second;
  std::int64_t allowance = w;
  for (++it; it != rising.rend(); ++it) {
    const std::int32_t index = it->second;
    if (index > limit) break;
    if (farAway(index - result, allowance)) {
      result = index;
      allowance = w;
    } else if (allowance < 65536) {
      allowance += w;
    }
  }
  return result;
}

int CPeakProcess::ComputePeakEnd(int endGuess, const FlankMap& falling, bool positive) const {
  if (falling.empty()) return endGuess;
  const int w = GetWidthInSamples(endGuess);
  const float m = minValueStep(falling);
  if (positive) {
    auto it = falling.begin();
    std::int32_t result = it->second;
    float prev = sampleAt(result);
    std::int64_t allowance = w;
    for (++it; it != falling.end(); ++it) {
      allowance += allowanceIncrement(std::fabs(it->first - prev), m, w);
      if (!farAway(result - it->second, allowance)) break;
      result = it->second;
      allowance = w;
      prev = it->first;
    }
    return result;
  }
  auto it = falling.rbegin();
  std::int32_t result = it->second;
  const float prev = sampleAt(result);
  std::int64_t allowance = w;
  for (++it; it != falling.rend(); ++it) {
    allowance += allowanceIncrement(std::fabs(it->first - prev), m, w);
    if (!farAway(result - it->second, allowance)) break;
    result = it->second;
    allowance = w;
  }
  return result;
}

// ---- Extreme searches ------------------------------------------------------------------------

namespace {
// 2b - a, the end of a search as long again past b, saturated instead of overflowing.
int mirrored(int a, int b) {
  const std::int64_t m = 2 * static_cast<std::int64_t>(b) - a;
  return static_cast<int>(std::clamp<std::int64_t>(m, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

bool inRanges(const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges, int i) {
  for (const auto& [s, e] : ranges)
    if (s <= i && i <= e) return true;
  return false;
}

// i when a range holds i; otherwise the first start of a range after i (INT_MAX when none).
int nextNegativeRange(const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges, int i) {
  int next = std::numeric_limits<int>::max();
  for (const auto& [s, e] : ranges) {
    if (s <= i && i <= e) return i;
    if (s > i) next = std::min(next, s);
  }
  return next;
}
}  // namespace

int CPeakProcess::FindValleyAfter(int a, int b) const {
  const int n = sampleCount();
  if (a >= n) return a;
  a = std::max(a, 0);
  b = std::min(b, n - 1);
  if (b <= a) return a;
  return a + static_cast<int>(
                 engine::firstBestIndex<false>(m_vSamples.data() + a, b - a + 1, m_vSamples[a]));
}

int CPeakProcess::FindApexAfter(int a, int b) const {
  const int n = sampleCount();
  if (a >= n) return a;
  a = std::max(a, 0);
  b = std::min(b, n - 1);
  if (b <= a) return a;
  return a + static_cast<int>(
                 engine::firstBestIndex<true>(m_vSamples.data() + a, b - a + 1, m_vSamples[a]));
}

namespace {
// The earliest sample of a+1..b (clipped to the samples) that is at least as low (Larger: as
// high) as every later one, as the walk back from b keeps it; b itself when the range is empty
// or b is no number.
template <bool Larger>
int bestBefore(const std::vector<float>& v, int a, int b) {
  const int lo = static_cast<int>(std::max<std::int64_t>(std::int64_t{a} + 1, 0));
  if (b < lo) return b;
  const float* s = v.data();
  const float last = s[b];
  if (last != last) return b;
  const float m = engine::extremeOf<Larger>(s + lo, b - lo, last);
  return lo + static_cast<int>(engine::firstReaching<Larger>(s + lo, b - lo + 1, m));
}
}  // namespace

int CPeakProcess::FindValleyBefore(int a, int b) const {
  const int n = sampleCount();
  if (n == 0) return b;
  b = std::min(b, n - 1);
  const int best = bestBefore<false>(m_vSamples, a, b);
  if (best == b && !inRanges(m_vNegRanges, b)) return FindValleyAfter(b, mirrored(a, b));
  return best;
}

int CPeakProcess::FindApexBefore(int a, int b) const {
  const int n = sampleCount();
  if (n == 0) return b;
  b = std::min(b, n - 1);
  const int best = bestBefore<true>(m_vSamples, a, b);
  if (best == b && inRanges(m_vNegRanges, b)) return FindApexAfter(b, mirrored(a, b));
  return best;
}

int CPeakProcess::FindExtremeAfter(int a, int b, bool positive) const {
  return positive ? FindValleyAfter(a, b) : FindApexAfter(a, b);
}

int CPeakProcess::FindExtremeBefore(int a, int b, bool positive) const {
  return positive ? FindValleyBefore(a, b) : FindApexBefore(a, b);
}

bool CPeakProcess::IsAboveMinHeight(int start, int i) const {
  if (start < 0 || start >= sampleCount()) return false;
  const float mh = m_pParam ? m_pParam->MinHeight : 10.0f;
  const float h = FloatEqual(mh, 0.0f) ? 0.01f : mh * 0.001f;
  const int last = std::min(i, sampleCount() - 1);
  for (int k = start + 1; k <= last; ++k)
    if (m_vSamples[k] < m_vSamples[start] - h) return true;
  return false;
}

// ---- Main detector ---------------------------------------------------------------------------

namespace {

// The thresholds of one detection. Without time-programmed values they are constant over the
// run and are looked up once; otherwise every sample asks the engine.
struct SlopeTests {
  const CPeakProcess& e;
  bool constant = false;
  float s = 0, wt = 0, sw = 0;
  int w = 0;
  float zero = 0;

  explicit SlopeTests(const CPeakProcess& engine) : e(engine) {
    const AnalysisParam& p = *e.m_pParam;
    bool timed = false;
    if (p.UseHandEvents)
      for (const HandEvent& ev : p.HandEvents)
        if (ev.EventType == 1 || ev.EventType == 2) timed = true;
    const bool variable = !FloatEqual(p.VarParamTime, kNoTime) && !FloatEqual(p.VarParamTime, 0.0f);
    constant = !timed && !variable;
    zero = p.UseZero ? p.ZeroValue : 0.0f;
    if (constant) {
      s = e.GetSlopeThreshold(0.0f);
      wt = e.GetWidthThreshold(0.0f);
      const float f = FloatEqual(p.Resolution, 0.0f) ? 1.0f : p.Resolution;
      sw = s * wt * f;
      w = e.GetWidthInSamples(0);
    }
  }
  bool up(int i) const {
    if (!constant) return e.IsUpSlopeAt(i);
    const auto& v = e.m_vSamples;
    const int j = std::clamp(i + w, 0, static_cast<int>(v.size()) - 1);
    // The rise first: it is rarely there, and a sample over range is only asked about then.
    return v[j] - v[i] > sw && !IsSignalOverRange(v[i] + zero);
  }
  bool down(int i) const {
    if (!constant) return e.IsDownSlopeAt(i);
    const auto& v = e.m_vSamples;
    const int j = std::clamp(i + w, 0, static_cast<int>(v.size()) - 1);
    return v[j] - v[i] < -sw;
  }
  float slope(float t) const { return constant ? s : e.GetSlopeThreshold(t); }
  float width(float t) const { return constant ? wt : e.GetWidthThreshold(t); }
};

}  // namespace

void CPeakProcess::DetectPeaks(int from, int to, int force) {
  const int n = sampleCount();
  if (n == 0 || !m_pParam || m_lSamplePeriod <= 0) return;
  m_bFindPositive = 1;
  m_bFindNegative = 0;
  buildNegativeRanges(true);
  if (to == 0 || to > n) to = n;
  from = std::max(from, 0);
  const bool useNeg = (m_pParam->UseHandEvents || force) && !m_vNegRanges.empty();

  const float mps = minutesPerSample();
  const float lockTime = GetLockTime();
  const float stopTime = m_pParam->StopTime;
  const bool variable = HasVariableParamTime();
  const SlopeTests tests(*this);
  // With constant thresholds every width asked for during the scan is the same one.
  struct FixedWidth {
    CPeakProcess& e;
    ~FixedWidth() { e.fixedWidth_.reset(); }
  } fixedWidth{*this};
  if (tests.constant) fixedWidth_ = tests.w;
  int w = GetWidthInSamples(0);
  const float minWidth = FloatEqual(m_pParam->MinWidth, 0.0f) ? 1.0f : m_pParam->MinWidth;
  const int flatSpan =
      std::max(0, toIntSat(minWidth * 1000.0f / static_cast<float>(m_lSamplePeriod) * 5.0f));

  // Times only grow with the index: the samples before the lock time form a prefix and those
  // after the stop time a suffix of the run, found once instead of tested per sample.
  auto firstIndex = [&](int lo, int hi, auto past) {  // first i in [lo, hi) with past(t), or hi
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (past(static_cast<float>(mid) * mps))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  const int begin =
      std::max(from + 1, firstIndex(from + 1, to, [&](float t) { return !(lockTime > t); }));
  const int end =
      std::min(to, std::max(begin, firstIndex(begin, to, [&](float t) { return t > stopTime; })));
  struct SpanScanned {
    CPeakProcess& e;
    ~SpanScanned() { e.detectSpan_.reset(); }
  } spanScanned{*this};
  detectSpan_ = DetectSpan{begin, end, m_vPeaks.size()};

  // The scan, made once for the usual search for positive peaks only, where the tests for
  // negative ones drop out of the loop, and once for runs with negative ranges.
  auto scan = [&](auto positiveOnlyTag) {
    constexpr bool positiveOnly = decltype(positiveOnlyTag)::value;
    int start = 0, apex = 0;
    bool inPeak = false, apexFound = false, negative = false;
    float prevDeriv = 0.0f;
    FlankPoints rising(true), falling(false);
    PeakResult candidate, pending;
    const auto& v = m_vSamples;
    engine::DerivativeSigns derivative(v);

    // IsAboveMinHeight (start, i) for growing i: the lowest sample after start is carried along,
    // so a long negative peak is not rescanned from its start at every turning point.
    int lowStart = -1, lowUpTo = -1;
    float lowest = 0.0f;
    const float minHeight =
        FloatEqual(m_pParam->MinHeight, 0.0f) ? 0.01f : m_pParam->MinHeight * 0.001f;
    auto aboveMinHeight = [&](int s, int upTo) {
      if (s < 0 || s >= n) return false;
      upTo = std::min(upTo, n - 1);
      if (s != lowStart || upTo < lowUpTo) {
        lowStart = s;
        lowUpTo = s;
        lowest = std::numeric_limits<float>::infinity();
      }
      for (int k = lowUpTo + 1; k <= upTo; ++k) lowest = std::min(lowest, v[k]);
      lowUpTo = std::max(lowUpTo, upTo);
      return lowest < v[s] - minHeight;
    };

    // The thresholds at sample i; only the end of a peak asks for them.
    const auto slopeAt = [&](int i) { return tests.slope(static_cast<float>(i) * mps); };
    const auto widthAt = [&](int i) { return tests.width(static_cast<float>(i) * mps); };
    // The turns of a falling flank the block scan has not collected yet: only the end of a
    // peak that is taken from its falling flank reads them.
    const engine::ScanMasks* fallingTurns = nullptr;
    int fallingFrom = 0, fallingTo = 0;
    const auto collectTurns = [&](FlankPoints& flank, const engine::ScanMasks::Words& turns,
                                  int base, int from, int to) {
      for (int q = engine::ScanMasks::next(turns, from, to); q < to;
           q = engine::ScanMasks::next(turns, q + 1, to))
        flank.put(v[base + q - 1], base + q - 1);
    };
    // The start of a peak from its rising flank. A positive peak's flank is nearly always
    // narrower than one width: the walk of ComputePeakStart then stops at its first step, on the
    // lowest point, and the points need no ordering.
    // The block scan finds it before the rising flank is collected, when it can.
    std::optional<int> knownStart;
    const auto startOf = [&](bool positive) {
      if (knownStart) return *knownStart;
      if (positive)
        if (const auto lowest = rising.lowestWithin(GetWidthInSamples(start))) return *lowest;
      return ComputePeakStart(start, rising.ordered(), positive);
    };
    // The peak ends at sample i: flat (the signal has settled) or a new rise (or fall) begins.
    // Rare: kept out of the scan loop.
    const auto closePeak = [&](int i, bool flat, bool newUp, bool newDown)
        __attribute__((noinline)) {
      const bool positive = !negative;
      candidate.lPositive = positive ? 1 : 0;
      const int s = startOf(positive);
      if (variable) w = GetWidthInSamples(i);
      int e = apex + w;
      // The falling flank is collected and ordered only when the end is taken from it: most
      // peaks end within one width of their apex and search for the valley instead.
      if (e > i) {
        e = positive ? FindValleyBefore(apex, i + w) : FindApexBefore(apex, i + w);
      } else {
        if (fallingTurns)
          collectTurns(falling, fallingTurns->fallingTurns, fallingTurns->base(), fallingFrom,
                       fallingTo);
        if (const FlankMap& fallingPoints = falling.ordered(); !fallingPoints.empty()) {
          e = ComputePeakEnd(e, fallingPoints, positive);
          if (e < i) {
            const float sl = GetSlope(e, i);
            const float S = slopeAt(i);
            if (positive && sl < -S)
              e = FindValleyBefore(e, i + w);
            else if (!positive && sl > S)
              e = FindApexBefore(e, i + w);
          }
        } else {
          e = FindExtremeAfter(apex, i + w, positive);
        }
      }
      fallingTurns = nullptr;
      if (AcceptPeak(candidate, s, e, start, apex, pending) == 0)
        pending = candidate;
      else
        pending = PeakResult{};
      candidate = PeakResult{};
      apexFound = false;
      rising.clear();
      knownStart.reset();
      falling.clear();
      start = -1;
      apex = -1;
      negative = false;
      if (flat) inPeak = false;
      if (newUp || newDown) {
        rising.put(v[i - 1], i - 1);
        start = i - 1;
        inPeak = true;
        if (newDown) negative = true;
      }
    };
    // The end test at sample i of a peak whose apex is found.
    // flatAfter is apex + w + flatSpan: only later samples can end the peak as flat.
    const auto endTestFrom = [&](int i, std::int64_t flatAfter) __attribute__((always_inline)) {
      bool flat = false;
      // A negative width (odd method) must not reach back before the first sample.
      if (i > flatAfter && i >= flatSpan &&
          std::fabs(v[i] - v[i - flatSpan]) < slopeAt(i) * widthAt(i) * 5.0f)
        flat = true;
      const bool newUp = (positiveOnly || m_bFindPositive != 0) && tests.up(i);
      const bool newDown = !positiveOnly && m_bFindNegative != 0 && tests.down(i);
      if (flat || newUp || newDown) closePeak(i, flat, newUp, newDown);
    };
    const auto flatBound = [&] { return std::int64_t{apex} + w + flatSpan; };
    const auto endTest = [&](int i) { endTestFrom(i, flatBound()); };
    int i = begin;
    // Samples i..stop-1 searched for positive peaks only, while no negative peak is open: the
    // same steps as the general loop below, ordered by the state of the scan (no peak; rising to
    // the apex; falling after it) so that each sample makes only the tests its state can act on.
    const auto scanSamples = [&](int stop) {
      std::int64_t flatAfter = apexFound ? flatBound() : 0;
      while (i < stop) {
        derivative.fill(i);
        const int blockEnd = std::min(stop, i + derivative.blockSize());
        for (; i < blockEnd; ++i) {
          const float d = derivative[i];
          if (!inPeak) {
            if (d > 0 && tests.up(i)) {
              start = i - 1;
              inPeak = true;
              rising.put(v[i - 1], i - 1);
            }
          } else if (!apexFound) {
            if ((prevDeriv <= 0) & (d > 0)) {
              rising.put(v[i - 1], i - 1);
            } else if ((prevDeriv >= 0) & (d < 0) && tests.down(i)) {
              apexFound = true;
              apex = i - 1;
              flatAfter = flatBound();
              endTestFrom(i, flatAfter);
            }
          } else {
            if ((prevDeriv >= 0) & (d < 0)) {
              if (tests.down(i)) {
                apex = i - 1;
                flatAfter = flatBound();
              }
            } else if ((prevDeriv < 0) & (d >= 0)) {
              falling.put(v[i - 1], i - 1);
            }
            endTestFrom(i, flatAfter);
          }
          prevDeriv = d;
        }
      }
    };
    // The same scan with thresholds that hold over the whole run, a block at a time: each state
    // jumps to its next event over the block's bit tables, and the flank points between events
    // are collected from the tables when they are needed.
    const float flatLimit = slopeAt(0) * widthAt(0) * 5.0f;
    const engine::ScanThresholds thresholds{tests.w, tests.sw, tests.zero, flatSpan, flatLimit};
    const auto scanBlocks = [&](int stop) {
      using Masks = engine::ScanMasks;
      Masks masks(v, thresholds);
      std::int64_t flatAfter = apexFound ? flatBound() : 0;
      while (i < stop) {
        masks.fill(i, prevDeriv);
        const int base = i, to = std::min(stop, i + masks.size()) - base;
        // Block positions: p is the next sample to look at, flankFrom the first whose turn is
        // not yet in the flank being built. flankHere: the rising flank began in this block and
        // holds only its start point so far.
        int p = 0, flankFrom = 0;
        bool flankHere = false;
        // The end test at position q of a peak whose apex is found.
        const auto endAt = [&](int q) {
          const bool flat = base + q > flatAfter && masks.flat(q);
          const bool newUp = Masks::has(masks.ups, q);
          if (flat || newUp) {
            fallingTurns = &masks;
            fallingFrom = flankFrom;
            fallingTo = q + 1;
            closePeak(base + q, flat, newUp, false);
            flankFrom = q + 1;
            flankHere = newUp;
          }
        };
        while (p < to) {
          if (!inPeak) {
            const int q = Masks::next(masks.starts, p, to);
            if (q == to) break;
            start = base + q - 1;
            inPeak = true;
            rising.put(v[start], start);
            p = flankFrom = q + 1;
            flankHere = true;
          } else if (!apexFound) {
            const int q = Masks::next(masks.apexes, p, to);
            // A flank whose turns all lie within one width of its start starts at its lowest
            // point (see FlankPoints::lowestWithin): found here without collecting the turns.
            if (q < to && flankHere &&
                base + q - 2 - std::int64_t{start} < GetWidthInSamples(start)) {
              const float first = v[start];
              float low = first == first ? first : std::numeric_limits<float>::infinity();
              std::int32_t at = start;
              const auto& turns = masks.risingTurns;
              for (int t = Masks::next(turns, flankFrom, q); t < q;
                   t = Masks::next(turns, t + 1, q)) {
                const float x = v[base + t - 1];
                const auto take = static_cast<std::int32_t>(x <= low);
                at ^= (at ^ (base + t - 1)) & -take;
                low = std::min(low, x);
              }
              knownStart = at;
            } else {
              collectTurns(rising, masks.risingTurns, base, flankFrom, q);
            }
            flankFrom = q;
            if (q == to) break;
            apexFound = true;
            apex = base + q - 1;
            flatAfter = flatBound();
            p = flankFrom = q + 1;
            endAt(q);
          } else {
            const int flatFrom = static_cast<int>(
                std::clamp<std::int64_t>(flatAfter + 1 - base, 0, std::int64_t{to}));
            const int q = masks.nextAfterApex(flatFrom, p, to);
            if (q == to) {
              collectTurns(falling, masks.fallingTurns, base, flankFrom, to);
              break;
            }
            if (Masks::has(masks.apexes, q)) {
              apex = base + q - 1;
              flatAfter = flatBound();
            }
            p = q + 1;
            endAt(q);
          }
        }
        i = base + to;
        prevDeriv = engine::DerivativeSigns::exact(v[i - 1], v[i - 2]);
      }
    };
    const auto scanPositive = [&](int stop) {
      if (tests.constant)
        scanBlocks(stop);
      else
        scanSamples(stop);
    };
    if constexpr (positiveOnly) scanPositive(end);
    for (; i < end; ++i) {
      if constexpr (!positiveOnly) {
        // Outside the negative ranges, with no negative peak open, the positive-only scan runs on
        // to the next range.
        if (!negative) {
          const int until = std::min(end, nextNegativeRange(m_vNegRanges, i));
          if (until > i) {
            m_bFindNegative = 0;
            m_bFindPositive = 1;
            scanPositive(until);
            if (i >= end) break;
          }
        }
      }
      // The derivative is only ever compared with 0: its sign is all that is kept (the division
      // by the positive minutes per sample cannot change it).
      if (i >= derivative.base() + derivative.blockSize() || i < derivative.base())
        derivative.fill(i);
      const float d = derivative[i];

      if constexpr (!positiveOnly) {
        const bool inside = inRanges(m_vNegRanges, i);
        m_bFindNegative = inside ? 1 : 0;
        m_bFindPositive = inside ? 0 : 1;
      }
      const bool findPos = positiveOnly || m_bFindPositive != 0;
      const bool findNeg = !positiveOnly && m_bFindNegative != 0;

      // The sign changes of the derivative, combined without short-circuits: on a noisy signal
      // each sign is a coin toss, and one branch per test predicts better than a chain.
      const bool risingFromFlat = (prevDeriv <= 0) & (d > 0);
      const bool fallingFromFlat = (prevDeriv >= 0) & (d < 0);
      const bool turningUp = (prevDeriv < 0) & (d >= 0);

      // Rising start of a positive peak. Outside a peak every rising sample is tested, not only
      // the turns: a smooth flank turns upwards once, far out where its rise over one width is
      // still under the threshold, and would otherwise never start a peak.
      if ((risingFromFlat | (!inPeak & (d > 0))) & findPos & !apexFound) {
        if (tests.up(i)) {
          if (!inPeak) {
            start = i - 1;
            inPeak = true;
          }
          negative = false;
          rising.put(v[i - 1], i - 1);
        } else if (inPeak) {
          rising.put(v[i - 1], i - 1);
        }
      }
      // Falling start of a negative peak.
      if (((fallingFromFlat | (!inPeak & (d < 0))) & findNeg & !apexFound) && tests.down(i) &&
          (negative || !inPeak)) {
        negative = true;
        if (!inPeak) {
          start = i;
          inPeak = true;
        }
        rising.put(v[i], i);
      }
      // Apex of a positive peak.
      if ((fallingFromFlat & findPos & inPeak & !negative) && tests.down(i)) {
        apexFound = true;
        apex = i - 1;
      }
      // Turning up.
      if (turningUp & inPeak) {
        if (!negative && findPos && apexFound) {
          falling.put(v[i - 1], i - 1);
        } else if (negative && findNeg && tests.up(i)) {
          if (apexFound || aboveMinHeight(start, i)) {
            apexFound = true;
            apex = i - 1;
          }
        }
        // Turning up after the apex of a negative peak.
        if (findNeg && apexFound && negative) falling.put(v[i], i);
      }

      // End of the peak.
      if (inPeak && apexFound && start != -1 && apex != -1) endTest(i);
      prevDeriv = d;
    }

    // A peak still open when the scan ends.
    if (inPeak && apexFound && start != -1 && apex != -1) {
      const bool positive = !negative;
      candidate.lPositive = positive ? 1 : 0;
      const int s = startOf(positive);
      w = GetWidthInSamples(apex);
      int e = std::min(apex + w, i - 1);
      const FlankMap& fallingPoints = falling.ordered();
      if (fallingPoints.size() < 2)
        e = FindExtremeAfter(apex, i - 1, positive);
      else
        e = ComputePeakEnd(e, fallingPoints, positive);
      AcceptPeak(candidate, s, e, start, apex, pending);
    }
  };
  if (useNeg)
    scan(std::false_type{});
  else
    scan(std::true_type{});
}

// ---- Acceptance and insertion ----------------------------------------------------------------

namespace {
// A centred apex lies more than q samples inside both ends: a span of 2q + 1 samples or less
// holds no such point, wherever its apex lies.
bool roomForCentredApex(int start, int end, int q) {
  return std::int64_t{end} - start > 2 * std::int64_t{q} + 1;
}
}  // namespace

int CPeakProcess::AcceptPeak(PeakResult& candidate, int a, int b, int rawStart, int apex,
                             PeakResult& pending) {
  (void)rawStart;
  (void)apex;
  return acceptCandidate(candidate, a, b, &pending);
}

int CPeakProcess::acceptCandidate(PeakResult& candidate, int a, int b, PeakResult* held) {
  const int n = sampleCount();
  if (a < 0 || b < 0 || a >= b || b >= n) return 0;
  const int joinGap = m_lSamplePeriod >= 100 ? 40 : (m_lSamplePeriod >= 50 ? 80 : 200);

  // A start inside an existing peak moves to that peak's end. Without tail ranges the peaks do
  // not overlap, so only the last peak starting before a can hold it; a tailing peak spans its
  // riders, so with ranges every peak is asked in order.
  {
    const PeakResult* holder = nullptr;
    if (!m_bTailPeak || m_vTailStart.empty()) {
      // Detection works forward, so the last peak is nearly always the one to ask.
      auto it = (!m_vPeaks.empty() && m_vPeaks.back().lStart < a)
                    ? m_vPeaks.end()
                    : std::partition_point(m_vPeaks.begin(), m_vPeaks.end(),
                                           [a](const PeakResult& p) { return p.lStart < a; });
      if (it != m_vPeaks.begin() && a < std::prev(it)->lEnd) holder = &*std::prev(it);
    } else {
      for (const PeakResult& p : m_vPeaks)
        if (p.lStart < a && a < p.lEnd) {
          holder = &p;
          break;
        }
    }
    if (holder) {
      a = holder->lEnd;
      if (a >= b) return 0;
    }
  }

  candidate.lStart = a;
  candidate.fStartValue = m_vSamples[a];
  candidate.lEnd = b;
  candidate.fEndValue = m_vSamples[b];
  int accepted = 0;

  PeakResult* pending = held && held->lStart != 0 ? held : nullptr;
  if (!m_vPeaks.empty() || pending) {
    // The last peak that ends at or before a, searched from the end (during detection it is
    // almost always the last one).
    PeakResult* prev = nullptr;
    int prevIndex = -1;
    for (int j = peakCount() - 1; j >= 0; --j)
      if (m_vPeaks[j].lEnd <= a) {
        prevIndex = j;
        prev = &m_vPeaks[j];
        break;
      }
    if (pending && (!prev || pending->lStart > prev->lEnd)) {
      prev = pending;
      prevIndex = -1;
    }
    if (prev && prev->lEnd != 0 && prev->lPositive == candidate.lPositive) {
      const float gapMin = static_cast<float>(a - prev->lEnd) * minutesPerSample();
      const float k = gapMin == 0.0f ? 0.0f : (candidate.fStartValue - prev->fEndValue) / gapMin;
      if (k < -0.005f && static_cast<std::int64_t>(a) - prev->lEnd <
                             2 * static_cast<std::int64_t>(m_lPeakWidthSamples)) {
        // The signal was still falling: the earlier peak ends here.
        prev->lEnd = a;
        prev->fEndValue = candidate.fStartValue;
        // A refused candidate held back (prev is pending) is measured again when it is tried
        // next; until then only its bounds and end value are read.
        if (prevIndex >= 0) RecomputePeak(prevIndex, std::nullopt, false, false);
      }
      if (FloatEqual(prev->fEndValue, candidate.fStartValue) && a - prev->lEnd < joinGap)
        candidate.lStart = prev->lEnd;
    }
  }

  // The area only for a candidate that is kept: most are noise and are refused. Most are refused
  // for their length alone, before any measurement.
  bool centred = false;
  const int q = GetWidthInSamples(candidate.lStart) / 4;
  if (roomForCentredApex(candidate.lStart, candidate.lEnd, q)) {
    measureApex(candidate);
    centred = apexCentred(candidate, q);
  }
  // Asked only where it decides something: for a centred candidate, or for the held-back one.
  const bool over = (centred || pending) && IsBaseOverRange(candidate);
  if (centred && !over) {
    candidate.fHalfWidth =
        FindWidthAtLevel(candidate.lStart, candidate.lEnd, candidate.fRetTime,
                         sampleAt(apexIndexOf(candidate)), candidate.lPositive == 0, 0.0f);
    if (candidate.fHalfWidth > 0) {
      accepted = 1;
      const float fs = candidate.fStartValue, fe = candidate.fEndValue, h = candidate.fHeight;
      if (candidate.lPositive) {
        if (2.0f * h > fs + fe) {
          const float g = std::fabs(fs - fe) / (h - std::min(fs, fe));
          if (g < m_fFuseRatio + 0.19f) {
            candidate.fArea = rawAreaWhenRead(candidate);
            InsertPeak(candidate);
          } else
            accepted = 0;
        }
      } else if (2.0f * h < fs + fe) {
        const float den = fe - h;
        const bool ok = den != 0.0f && (fs - h) / den > 0.5f && (fs - h) / den < 2.0f;
        if (ok) {
          candidate.fArea = rawAreaWhenRead(candidate);
          InsertPeak(candidate);
        } else
          accepted = 0;
      }
    }
  }

  if (pending) {
    if (over) {
      candidate.lStart = pending->lStart;
      candidate.fStartValue = pending->fStartValue;
    } else {
      acceptCandidate(*pending, pending->lStart, pending->lEnd, nullptr);
    }
  }
  return accepted;
}

int CPeakProcess::InsertPeak(PeakResult& candidate) {
  // Detection inserts mostly at the end: try that before searching.
  auto it = (m_vPeaks.empty() || m_vPeaks.back().lStart <= candidate.lStart)
                ? m_vPeaks.end()
                : std::partition_point(m_vPeaks.begin(), m_vPeaks.end(), [&](const PeakResult& p) {
                    return p.lStart <= candidate.lStart;
                  });
  if (it != m_vPeaks.end() && it->lStart < candidate.lEnd) candidate.lEnd = it->lStart;
  const auto pos = it - m_vPeaks.begin();
  // Detection over a range of an existing list can find a peak already there: a candidate is
  // never laid over the peak before it (a tailing peak spans its riders by design).
  if (pos > 0 && !isTailStart(static_cast<int>(pos) - 1)) {
    const PeakResult& prev = m_vPeaks[static_cast<std::size_t>(pos) - 1];
    if (prev.lEnd > candidate.lStart) {
      if (prev.lEnd >= candidate.lEnd) return -1;
      candidate.lStart = prev.lEnd;
      candidate.fStartValue = sampleAt(candidate.lStart);
    }
  }
  if (it == m_vPeaks.end() && m_vPeaks.size() == m_vPeaks.capacity())
    roomToAppend(candidate.lEnd);  // it holds no longer after this
  m_vPeaks.insert(m_vPeaks.begin() + pos, candidate);
  return static_cast<int>(pos);
}

void CPeakProcess::roomToAppend(int reached) {
  const std::size_t size = m_vPeaks.size();
  if (!detectSpan_ || size < detectSpan_->listed) return;
  const std::int64_t seen = static_cast<std::int64_t>(reached) - detectSpan_->first;
  const std::int64_t span = static_cast<std::int64_t>(detectSpan_->last) - detectSpan_->first;
  const auto count = static_cast<std::int64_t>(size);
  const auto added = static_cast<std::int64_t>(size - detectSpan_->listed);
  // Too little seen to tell the density. The density varies along a run: half as much again
  // covers most runs (pages reserved and never written cost nothing), and a dense start is never
  // projected to more than 16 times what it added.
  if (seen <= 0 || seen > span || seen * 16 < span) return;
  const std::int64_t projected =
      count + std::min(added * (span - seen) / seen + added / 2, 16 * added);
  if (projected > 2 * count) m_vPeaks.reserve(static_cast<std::size_t>(projected));
}

bool CPeakProcess::IsApexCentred(PeakResult& peak) const {
  return apexCentred(peak, GetWidthInSamples(peak.lStart) / 4);
}

bool CPeakProcess::apexCentred(PeakResult& peak, int q) const {
  if (peak.fRetTime == 0.0f) ComputePeakData(peak);
  const int apex = apexIndexOf(peak);
  return q < apex - peak.lStart && q < peak.lEnd - apex;
}

bool CPeakProcess::IsBaseOverRange(const PeakResult& peak) const {
  const float z = zeroOffset();
  return IsSignalOverRange(peak.fStartValue + z) || IsSignalOverRange(peak.fEndValue + z);
}

// ---- Scan detector ---------------------------------------------------------------------------

void CPeakProcess::detectScanPeaks() {
  const int n = sampleCount();
  if (n == 0 || !m_pParam) return;
  const auto& v = m_vSamples;
  bool inPeak = false;
  int start = 0, lastEnd = 0;
  for (int i = 0; i < n; ++i) {
    if (!inPeak && v[i] - v[0] > m_pParam->MinHeight) {
      inPeak = true;
      start = i;
      while (start > lastEnd && !(v[start - 1] > v[start])) --start;
    }
    if (inPeak && i > 0 && v[i] < v[i - 1]) {
      int end = i - 1;
      while (end + 1 < n && !(v[end + 1] > v[end])) ++end;
      if (start < end) {
        PeakResult p;
        p.lStart = start;
        p.lEnd = end;
        p.fStartValue = v[start];
        p.fEndValue = v[end];
        p.lPositive = 1;
        ComputePeakData(p);
        p.fHalfWidth =
            FindWidthAtLevel(start, end, p.fRetTime, sampleAt(apexIndexOf(p)), false, 0.0f);
        InsertPeak(p);
        lastEnd = end;
        i = end;  // the walk goes on after the peak
      }
      inPeak = false;
    }
  }
}

// ---- Rejection passes ------------------------------------------------------------------------

namespace {

// The rejection passes delete peaks one by one while walking forward. Erasing from the middle of
// the whole list each time would cost O(n) per deletion; instead the list holds only the peaks
// up to a little past the one being judged and the rest are appended as the walk needs them.
// Indices are unchanged by this (the list is always a prefix of the whole list).
//
// Orderly tail ranges (tailRangesOrderly) are held back the same way: a range comes into the list
// when its tailing peak does, moved down by the peaks erased until then, which all lay before it.
// Meanwhile no erasure has to shift it, and nothing the pass asks about the peaks in the list can
// concern it, since it starts after all of them.
class PeakStream {
 public:
  // taken sees each peak as it comes back into the list.
  using Taken = void (*)(const CPeakProcess& e, PeakResult& p);
  PeakStream(CPeakProcess& e, Taken taken, bool holdRanges) : e_(e), taken_(taken) {
    rest_.swap(e_.m_vPeaks);
    e_.m_vPeaks.reserve(rest_.size());
    if (holdRanges) {
      heldFirsts_.swap(e_.m_vTailStart);
      heldLasts_.swap(e_.m_vTailEnd);
      e_.m_vTailStart.reserve(heldFirsts_.size());
      e_.m_vTailEnd.reserve(heldLasts_.size());
    }
  }
  ~PeakStream() {
    ensure(std::numeric_limits<int>::max() - 1);
    bringRanges(true);
  }
  PeakStream(const PeakStream&) = delete;
  PeakStream& operator=(const PeakStream&) = delete;

  // Makes index i (and everything before it) present when the whole list has it.
  void ensure(int i) {
    while (e_.peakCount() <= i && next_ < rest_.size()) {
      e_.m_vPeaks.push_back(rest_[next_++]);
      bringRanges(false);
      taken_(e_, e_.m_vPeaks.back());
    }
  }
  bool exhausted() const { return next_ >= rest_.size(); }
  bool holdsRanges() const { return nextRange_ < heldFirsts_.size(); }

 private:
  // The held ranges whose tailing peak is in the list now (all of them: every one left).
  void bringRanges(bool all) {
    const auto erased = static_cast<std::int32_t>(next_ - e_.m_vPeaks.size());
    for (; nextRange_ < heldFirsts_.size(); ++nextRange_) {
      const std::int32_t first = heldFirsts_[nextRange_];
      if (!all && static_cast<std::size_t>(first) >= next_) break;
      e_.m_vTailStart.push_back(first - erased);
      e_.m_vTailEnd.push_back(heldLasts_[nextRange_] - erased);
    }
  }

  CPeakProcess& e_;
  Taken taken_;
  std::vector<PeakResult> rest_;
  std::size_t next_ = 0;
  std::vector<std::int32_t> heldFirsts_, heldLasts_;
  std::size_t nextRange_ = 0;
};

}  // namespace

void CPeakProcess::rejectPeaks() {
  rejectPeaksHeld();
  dropStaleTailLabels();
}

void CPeakProcess::rejectPeaksHeld() {
  // Nothing in the pass changes the ranges but its erasures, which keep them orderly.
  const OrderlyTails orderlyTails(*this);
  const bool orderly = tailsOrderly_.value;
  // Manually added peaks always stay.
  PeakStream stream(
      *this, [](const CPeakProcess& e, PeakResult& p) { e.settleTaken(p); },
      orderly && m_bTailPeak);
  for (int k = 0;;) {
    stream.ensure(k + 1);
    if (k >= peakCount()) break;
    PeakResult& p = m_vPeaks[k];
    if (p.bManual || passesMinimumsSettling(p)) {
      ++k;
      continue;
    }
    RemovePeakBaseLines(k, k);
    eraseWithRanges(k, false, orderly, stream.holdsRanges());
  }
}

int CPeakProcess::eraseWithRanges(int k, bool recompute, bool orderly, bool rangesHeld) {
  if (orderly) {
    // As below, with the ranges that matter found by halves: the one that starts at k - 1 or k,
    // and the one that holds k (at most one of each). Only the shift of the later ranges walks
    // the list, and it only counts down.
    auto& firsts = m_vTailStart;
    auto& lasts = m_vTailEnd;
    const auto begin = firsts.begin();
    // The first range that starts at k or after it; the one before it starts before k.
    const auto at = std::lower_bound(begin, firsts.end(), k);
    const auto before = at == begin ? firsts.end() : std::prev(at);
    const bool startsAtK = at != firsts.end() && *at == k;
    const bool tailingBefore = k > 0 && before != firsts.end() && *before == k - 1;
    const int endIndex = tailingBefore ? m_vPeaks[k].lStart : 0;
    const auto holding = startsAtK ? at : before;
    int lo = -1, hi = -1;
    if (holding != firsts.end() && k <= lasts[holding - begin]) {
      lo = *holding;
      hi = lasts[holding - begin];
    }
    m_vPeaks.erase(m_vPeaks.begin() + k);
    if (recompute) settleAreas();
    if (m_bTailPeak && !firsts.empty()) {
      const auto r = at - begin;
      bool extentChanged = startsAtK;
      if (before != firsts.end() && k <= lasts[before - begin]) {
        loseLastRider(*before, lasts[before - begin], k, endIndex);
        extentChanged = true;
      }
      // The ranges after k move down by one; the one that started at k goes.
      for (auto j = static_cast<std::size_t>(r) + (startsAtK ? 1 : 0); j < firsts.size(); ++j) {
        --firsts[j];
        --lasts[j];
      }
      if (startsAtK) {
        firsts.erase(begin + r);
        lasts.erase(lasts.begin() + r);
      }
      m_bTailPeak = firsts.empty() && !rangesHeld ? 0 : 1;
      if (extentChanged && recompute) {
        ComputeTailAreas(-1);
        ComputeResults();
      }
    }
    if (lo >= 0) {
      const int from = std::max(lo, 0), to = std::min(hi, peakCount());
      if (from < to) relabelTails(from, to, engine::TailMarks::ofOrderly(firsts, lasts, from, to));
    }
    return k;
  }
  const int endIndex = (k > 0 && isTailStart(k - 1)) ? m_vPeaks[k].lStart : 0;
  // Only the ranges holding k change membership; their peaks are relabelled after the shift.
  int lo = -1, hi = -1;
  for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r) {
    if (m_vTailStart[r] <= k && k <= m_vTailEnd[r]) {
      lo = lo < 0 ? m_vTailStart[r] : std::min(lo, m_vTailStart[r]);
      hi = std::max(hi, m_vTailEnd[r]);
    }
  }
  m_vPeaks.erase(m_vPeaks.begin() + k);
  // Recomputed tail areas and results read every peak's area.
  if (recompute) settleAreas();
  ShiftTailRanges(1, 0, k, 0, recompute ? 1 : 0, endIndex);
  if (lo >= 0) RelabelTailPeaks(lo, hi);
  return k;
}

// A pass that erases a tailing peak relabels the riders of its range while it holds only the
// front of the list; the riders past that front kept their "T". Afterwards every peak that lies
// in no range loses a leading S or T.
void CPeakProcess::dropStaleTailLabels() {
  std::vector<bool> inRange(m_vPeaks.size(), false);
  for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r)
    for (int k = std::max(m_vTailStart[r], 0); k <= m_vTailEnd[r] && k < peakCount(); ++k)
      inRange[static_cast<std::size_t>(k)] = true;
  for (std::size_t k = 0; k < m_vPeaks.size(); ++k) {
    const char c = m_vPeaks[k].szType[0];
    if (!inRange[k] && (c == 'S' || c == 'T'))
      RelabelTailPeaks(static_cast<int>(k), static_cast<int>(k) + 1);
  }
}

void CPeakProcess::rejectPeaksWithRepair() {
  rejectPeaksWithRepairHeld();
  dropStaleTailLabels();
}

void CPeakProcess::rejectPeaksWithRepairHeld() {
  // Nothing in the pass changes the ranges but its erasures, which keep them orderly.
  const OrderlyTails orderlyTails(*this);
  const bool orderly = tailsOrderly_.value;
  PeakStream stream(
      *this, [](const CPeakProcess& e, PeakResult& p) { e.settleTaken(p); },
      orderly && m_bTailPeak);
  for (int k = 0;;) {
    stream.ensure(k + 2);
    if (k >= peakCount()) break;
    if (passesMinimumsSettling(m_vPeaks[k])) {
      ++k;
      continue;
    }
    int flags = 0, first = k, last = k;
    // The run of neighbours may reach past what is loaded: load more until it ends inside.
    for (int ahead = 8;; ahead *= 2) {
      GetRunExtent(k, flags, first, last);
      if (last < peakCount() - 1 || stream.exhausted()) break;
      stream.ensure(k + ahead);
    }
    stream.ensure(std::max(k + 2, last + 1));
    const int dir = FusedDirection(k);
    RemovePeakBaseLines(k, k);
    if (dir != 0) {
      ProcessUnionPeak(k, dir);
    } else if (flags != 0 && m_pParam && m_pParam->Drift == 0.0f) {
      bool rangeInside = false;
      for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r)
        if (first <= m_vTailStart[r] && m_vTailEnd[r] <= last) rangeInside = true;
      if (!rangeInside && !isInTailRange(first) && !isInTailRange(last)) {
        const int n = peakCount();
        bool separated = k == 0 || (k == n - 1 && stream.exhausted());
        if (!separated && k + 1 < n)
          separated = IsSpanWiderThan(m_vPeaks[k + 1].lStart - m_vPeaks[k - 1].lEnd,
                                      m_vPeaks[k - 1].fHalfWidth);
        if (separated) {
          // Every peak of the rebuilt run is measured afresh on its new piece right after, so
          // the pieces go in without measuring the peaks first.
          auto rebuild = [&](int a, int b) {
            if (a > b || !validPeak(a) || !validPeak(b)) return;
            RemovePeakBaseLines(a, b);
            rebuildPieces(a, b, false);
            for (int j = a; j <= b; ++j) RecomputePeak(j, std::nullopt, false, false);
          };
          if (flags & 1) rebuild(first, k - 1);
          if (flags & 2) rebuild(k + 1, last);
        }
      }
    }
    eraseWithRanges(k, false, orderly, stream.holdsRanges());
  }
}

bool CPeakProcess::IsSpanWiderThan(int samples, float widthMin) const {
  return 1.5f * widthMin <
         static_cast<float>(samples) * static_cast<float>(m_lSamplePeriod) / 60000.0f;
}

bool CPeakProcess::IsUnderDrift(int index, float value, const PeakResult& peak) const {
  const float drift = m_pParam ? m_pParam->Drift : 0.0f;
  return peak.fEndValue <
         value + minutesPerSample() * drift * static_cast<float>(peak.lEnd - index) / 1000.0f;
}

int CPeakProcess::FusedDirection(int k) const {
  if (!validPeak(k)) return 0;
  const PeakResult& p = m_vPeaks[k];
  const float r = p.fHeight != 0.0f ? std::fabs(p.fStartValue - p.fEndValue) / p.fHeight
                                    : std::numeric_limits<float>::infinity();
  // Ends this far apart are fused with neither neighbour: no baseline piece is looked up.
  if (!(0.9f - m_fFuseRatio < r && r < 1.0f)) return 0;
  bool found = false;
  const float ownSlope = FindBaseLine(p, found).slope();
  auto fusedWith = [&](int j, bool left) {
    if (!validPeak(j)) return false;
    const PeakResult& q = m_vPeaks[j];
    const float gapValue = left ? p.fStartValue - q.fEndValue : q.fStartValue - p.fEndValue;
    const int gap = left ? p.lStart - q.lEnd : q.lStart - p.lEnd;
    bool f = false;
    return std::fabs(gapValue) <= 0.002f && gap < 100 &&
           FloatEqual(FindBaseLine(q, f).slope(), ownSlope);
  };
  const bool left = fusedWith(k - 1, true), right = fusedWith(k + 1, false);
  if (left && right) return p.fStartValue > p.fEndValue ? -1 : 1;
  if (left) return -1;
  if (right) return 1;
  return 0;
}

// ---- Services of the on-line detector and the manual events -----------------------------------

int CPeakProcess::IsJoinedToLastPeak(const PeakResult& c) const {
  if (m_vPeaks.empty() || m_lSamplePeriod <= 0) return 0;
  const PeakResult& last = m_vPeaks.back();
  if (c.fHeight == 0.0f) return 0;
  const float r = std::fabs(c.fStartValue - c.fEndValue) / c.fHeight;
  const int gap = c.lStart - last.lEnd;
  if (r > m_fFuseRatio && std::fabs(c.fStartValue - last.fEndValue) <= 0.002f && gap >= 0 &&
      gap < 2000 / m_lSamplePeriod)
    return c.fStartValue > c.fEndValue ? -1 : 1;
  return 0;
}

void CPeakProcess::ExtendLastPeak(const PeakResult& c) {
  if (m_vPeaks.empty()) return;
  PeakResult& last = m_vPeaks.back();
  if (last.lEnd < c.lEnd) {
    last.lEnd = c.lEnd;
    last.fEndValue = c.fEndValue;
    RecomputePeak(peakCount() - 1, std::nullopt, false, false);
  }
}

bool CPeakProcess::rangeIsPositive(int a, int b) const {
  clampRange(a, b);
  if (m_vSamples.empty()) return true;
  const BaseLine chord{a, b, m_vSamples[a], m_vSamples[b]};
  float largest = 0.0f, smallest = 0.0f;
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
    const float d = m_vSamples[i] - (a == b ? m_vSamples[a] : chord.valueAt(i));
    largest = std::max(largest, d);
    smallest = std::min(smallest, d);
  }
  return std::fabs(largest) > std::fabs(smallest);
}

bool CPeakProcess::clipToFreeRange(int& a, int& b) const {
  if (a > b) std::swap(a, b);
  const int n = peakCount();
  int stop = n;
  for (int k = 0; k < n; ++k) {
    if (isTailStart(k)) continue;
    const PeakResult& p = m_vPeaks[k];
    if (p.lEnd > b) {
      stop = k;
      break;
    }
    if (p.lStart <= a && p.lEnd >= b) return true;
  }
  const int before = stop - 1;
  if (before >= 0 && !isTailStart(before) && a < m_vPeaks[before].lEnd) a = m_vPeaks[before].lEnd;
  if (stop < n && m_vPeaks[stop].lStart < b) b = m_vPeaks[stop].lStart;
  return false;
}

}  // namespace kv
