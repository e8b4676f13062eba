// Peak detection: the main derivative-driven detector, boundary refinement, acceptance, the
// scan detector, the rejection passes and the small services of the on-line detector.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "data/engine/extreme_search.h"
#include "data/engine/few_select.h"
#include "data/engine/glitches.h"
#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/engine/peak_scan.h"
#include "data/engine/spare_lists.h"
#include "data/engine/tail_lookup.h"
#include "data/engine/window_means.h"
#include "data/float_math.h"

namespace kv {

using engine::toIntSat;

namespace {

// Ends that differ by this part of a candidate's height or more may be a change of the baseline's
// level (see CPeakProcess::changesLevel).
constexpr float kLevelChange = 0.8f;
// How many noise deviations the top of such a candidate, one sample, must rise above the median
// level at its higher end for that end to be a valley. The top of a level change is the highest of
// the noise about that end, some two or three deviations up: six clear that twice over. A small
// peak on a neighbour's falling tail rises above the valley the fall leaves by little more than
// its own noise-free rise, and eight refused one six deviations high in most draws of the noise.
constexpr float kRisesOutOfValley = 6.0f;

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

// A float other than a NaN as an unsigned number of the same order: the two zeros as one.
std::uint32_t orderedBits(float x) {
  const std::uint32_t bits = x == 0.0f ? 0u : std::bit_cast<std::uint32_t>(x);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Index differences against the allowance compare as unsigned 32-bit numbers: a point that lies
// before the current result always counts as far away.
bool farAway(std::int32_t diff, std::int64_t allowance) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(diff)) > allowance;
}

}  // namespace

const CPeakProcess::FlankMap& CPeakProcess::FlankPoints::ordered() {
  // Among equal values the insertion order decides which index stays. Each point is sorted as one
  // integer: its value turned to order as an unsigned number (the two zeros as one, as they
  // compare), then its place in the list, which keeps the order of arrival among equal values
  // (indices never decrease). On noise each compare of a sort is a coin toss the processor
  // mispredicts: one of integers costs less than two of floats and one of indices.
  keys_.clear();
  for (std::size_t k = 0; k < raw_.size(); ++k)
    keys_.push_back(std::uint64_t{orderedBits(raw_[k].first)} << 32 | k);
  std::sort(keys_.begin(), keys_.end());
  // Equal values collapse into the first of them.
  ordered_.clear();
  for (const std::uint64_t key : keys_) {
    const auto& point = raw_[static_cast<std::uint32_t>(key)];
    if (!ordered_.empty() && !(ordered_.back().first < point.first)) {
      if (replace_) ordered_.back().second = point.second;
      continue;
    }
    ordered_.push_back(point);
  }
  return ordered_;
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
  return lo + static_cast<int>(
                  engine::firstAtExtreme<Larger>(engine::Samples{s + lo}, b - lo, b - lo + 1, last));
}
}  // namespace

int CPeakProcess::FindValleyBefore(int a, int b) const {
  const int n = sampleCount();
  if (n == 0) return b;
  b = std::min(b, n - 1);
  const int best = bestBefore<false>(m_vSamples, a, b);
  if (best == b && !engine::inRanges(m_vNegRanges, b)) return FindValleyAfter(b, mirrored(a, b));
  return best;
}

int CPeakProcess::FindApexBefore(int a, int b) const {
  const int n = sampleCount();
  if (n == 0) return b;
  b = std::min(b, n - 1);
  const int best = bestBefore<true>(m_vSamples, a, b);
  if (best == b && engine::inRanges(m_vNegRanges, b)) return FindApexAfter(b, mirrored(a, b));
  return best;
}

int CPeakProcess::FindExtremeAfter(int a, int b, bool positive) const {
  return positive ? FindValleyAfter(a, b) : FindApexAfter(a, b);
}

int CPeakProcess::topOf(const PeakResult& c) const {
  return FindExtremeAfter(c.lStart, c.lEnd, c.lPositive == 0);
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
  const engine::SlopeTests tests(*this);
  // With constant thresholds every width asked for during the scan is the same one.
  struct FixedWidth {
    CPeakProcess& e;
    ~FixedWidth() { e.fixedWidth_.reset(); }
  } fixedWidth{*this};
  if (tests.constant) fixedWidth_ = tests.w;
  const int w = GetWidthInSamples(0);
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

  engine::scanPeaks(*this, engine::ScanSetup{begin, end, tests, variable, w, flatSpan, mps},
                    useNeg);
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
  // A candidate that lies inside the refused one held back is a fragment of it (the noise about
  // the top of a broad peak): the held-back one stays held back, to be joined to what follows.
  if (held && held->lStart != 0 && held->lStart <= a && b <= held->lEnd &&
      held->lPositive == candidate.lPositive) {
    candidate = *held;
    return 0;
  }
  a = startPastHolder(a);
  if (a >= b) return 0;
  candidate.lStart = a;
  candidate.fStartValue = m_vSamples[a];
  candidate.lEnd = b;
  candidate.fEndValue = m_vSamples[b];

  PeakResult* pending = held && held->lStart != 0 ? held : nullptr;
  const int touching = meetPeakBefore(candidate, pending);
  bool over = false;
  const int accepted = keepIfShaped(candidate, pending != nullptr, over);

  if (accepted == 0 && !over)
    if (const std::optional<int> taken = takeRefused(candidate, pending, held != nullptr, touching))
      return *taken;
  return pending ? meetHeld(*pending, candidate, accepted, over) : accepted;
}

std::optional<int> CPeakProcess::takeRefused(PeakResult& candidate, PeakResult* pending,
                                             bool fresh, int touching) {
  // A refused candidate that goes on falling from the end of the peak before it is that peak's
  // tail: the peak ends further down it. (The end of the peak before moves on the same way when
  // a gap lies between, see meetPeakBefore; a candidate cut short on a steep tail starts at its
  // end.)
  if (touching >= 0 &&
      (touching + 1 == peakCount() || m_vPeaks[touching + 1].lStart >= candidate.lEnd) &&
      continuesTail(touching, candidate)) {
    PeakResult& p = m_vPeaks[static_cast<std::size_t>(touching)];
    p.lEnd = candidate.lEnd;
    p.fEndValue = candidate.fEndValue;
    RecomputePeak(touching, std::nullopt, false, false);
    if (pending) acceptCandidate(*pending, pending->lStart, pending->lEnd, nullptr);
    return 1;
  }
  // One with an end deep in a dip (the bottom of a negative neighbour) is tried as its part above
  // the other end's level, fresh from the scan or tried again alone (a held-back rise is tried
  // with it in meetHeld).
  const bool positive = candidate.lPositive != 0;
  if (!pending)
    if (const std::optional<std::pair<int, int>> level = spanAtOtherEndsLevel(candidate);
        level && acceptSpan(positive, level->first, level->second)) {
      cutFeet_.value.push_back(level->first != candidate.lStart ? level->first : level->second);
      return 1;
    }
  // Fresh from the scan with no rise held back before it, one high on its own front is tried
  // from the front's foot (a held-back rise is tried with it in meetHeld; one tried again alone
  // after that was judged with what followed it).
  if (!fresh || pending) return std::nullopt;
  if (const std::optional<int> foot = footOfOwnFront(candidate);
      foot && acceptSpan(positive, *foot, candidate.lEnd))
    return 1;
  // At a coarser scale, where the noise does not cut a peak on a plateau from the climb before it
  // as it does at the finer one, one that climbs onto a new level with a peak on top is tried as
  // that peak alone (the finer list keeps the climb's own pieces).
  if (coarseScale_.value)
    if (const std::optional<int> flank = ownFlankAfterClimb(candidate);
        flank && acceptSpan(positive, *flank, candidate.lEnd))
      return 1;
  return std::nullopt;
}

bool CPeakProcess::acceptSpan(bool positive, int a, int b) {
  PeakResult whole;
  whole.lPositive = positive ? 1 : 0;
  return acceptCandidate(whole, a, b, nullptr) != 0;
}

std::optional<PeakResult> CPeakProcess::unlist(const PeakResult& c) {
  const auto listed = std::find_if(m_vPeaks.rbegin(), m_vPeaks.rend(), [&](const PeakResult& p) {
    return p.lStart == c.lStart && p.lEnd == c.lEnd;
  });
  if (listed == m_vPeaks.rend()) return std::nullopt;
  const PeakResult peak = *listed;
  m_vPeaks.erase(std::next(listed).base());
  return peak;
}

std::optional<int> CPeakProcess::ownFlankAfterClimb(const PeakResult& c) const {
  // Its end lies above its start by more than the noise, and its rise goes on before the apex for
  // more than twice as long as it falls after it (and a width): the rise is the baseline's (as
  // keepRisingFlanksOwn judges a listed peak's), and the peak's own flank starts at its lowest
  // point within that reach of the apex.
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const float climb = sign * (c.fEndValue - c.fStartValue);
  if (!(climb > kClearOfNoise * noiseLevel())) return std::nullopt;
  const int apex = topOf(c);
  if (!(c.lStart < apex && apex < c.lEnd)) return std::nullopt;
  // The climb is the larger: the top stands above the new level by less than the level rose (a
  // peak whose front a slow wave of the baseline lifts is no peak on a plateau).
  if (!(sign * (sampleAt(apex) - c.fEndValue) < climb)) return std::nullopt;
  // The signal stays up on the new level as far again past the end, above half the climb: one
  // that comes back down was the front and the top of a peak whose fall the noise cut off.
  const int last = static_cast<int>(
      std::min<std::int64_t>(sampleCount() - 1, std::int64_t{c.lEnd} + (c.lEnd - c.lStart)));
  const float low = lowestOf(c.lEnd + 1, last, c.fEndValue, c.lPositive != 0);
  if (!(low - sign * c.fStartValue > 0.5f * climb)) return std::nullopt;
  const std::int64_t limit = ownFlankReach(apex, c.lEnd);
  if (c.lStart >= limit) return std::nullopt;
  const int s = FindExtremeAfter(static_cast<int>(limit), apex, c.lPositive != 0);
  if (s <= c.lStart || s >= apex) return std::nullopt;
  return s;
}

int CPeakProcess::meetHeld(PeakResult& pending, PeakResult& candidate, int accepted, bool over) {
  if (over) {
    candidate.lStart = pending.lStart;
    candidate.fStartValue = pending.fStartValue;
    return accepted;
  }
  if (accepted == 0) {
    if (const int joined = joinWithHeld(pending, candidate); joined >= 0) return joined;
  } else if (topOfHeld(pending, candidate)) {
    // A small peak that is only the top of the rise held back, cut off by the noise, takes the
    // rise with it.
    return takeTopOfHeld(pending, candidate);
  } else if (risesInto(pending, candidate) && takeFrontOfHeld(pending, candidate)) {
    return accepted;
  }
  acceptCandidate(pending, pending.lStart, pending.lEnd, nullptr);
  return accepted;
}

int CPeakProcess::startPastHolder(int a) const {
  // Without tail ranges the peaks do not overlap, so only the last peak starting before a can
  // hold it; a tailing peak spans its riders, so with ranges every peak is asked in order.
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
  return holder ? holder->lEnd : a;
}

int CPeakProcess::meetPeakBefore(PeakResult& candidate, PeakResult* pending) {
  if (m_vPeaks.empty() && !pending) return -1;
  const int a = candidate.lStart;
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
  const int touching = prevIndex >= 0 && prev->lEnd == a ? prevIndex : -1;
  if (!prev || prev->lEnd == 0 || prev->lPositive != candidate.lPositive) return touching;
  const float gapMin = static_cast<float>(a - prev->lEnd) * minutesPerSample();
  const float k = gapMin == 0.0f ? 0.0f : (candidate.fStartValue - prev->fEndValue) / gapMin;
  if (k < -0.005f &&
      static_cast<std::int64_t>(a) - prev->lEnd <
          2 * static_cast<std::int64_t>(m_lPeakWidthSamples) &&
      !fallsToNewLevel(*prev, a) && !standsUpBetween(*prev, a)) {
    // The signal was still falling: the earlier peak ends here.
    prev->lEnd = a;
    prev->fEndValue = candidate.fStartValue;
    // A refused candidate held back (prev is pending) is measured again when it is tried next;
    // until then only its bounds and end value are read.
    if (prevIndex >= 0) RecomputePeak(prevIndex, std::nullopt, false, false);
  }
  const int joinGap = m_lSamplePeriod >= 100 ? 40 : (m_lSamplePeriod >= 50 ? 80 : 200);
  if (FloatEqual(prev->fEndValue, candidate.fStartValue) && a - prev->lEnd < joinGap)
    candidate.lStart = prev->lEnd;
  return touching;
}

int CPeakProcess::takeTopOfHeld(PeakResult& pending, PeakResult& candidate) {
  // The noise cut the held-back rise about its top, and the top alone passed as a small peak: the
  // candidate's fall is the rise's fall, and the two are one peak. Where the two together do not
  // stand as a peak yet, the fall goes on past the candidate: the rise takes the top in and waits.
  // The top was listed last but for the peaks it passed over; a top too flat to list is not.
  const bool wasListed = unlist(candidate).has_value();
  if (acceptSpan(candidate.lPositive != 0, pending.lStart, candidate.lEnd)) return 1;
  if (!goesOnFalling(candidate)) {
    // The top ends in a valley: it is a small peak of its own, and the rise is tried alone.
    if (wasListed) InsertPeak(candidate);
    acceptCandidate(pending, pending.lStart, pending.lEnd, nullptr);
    return 1;
  }
  pending.lEnd = candidate.lEnd;
  pending.fEndValue = candidate.fEndValue;
  candidate = pending;
  return 0;
}

std::optional<int> CPeakProcess::footOfOwnFront(const PeakResult& c) const {
  // A refused candidate that starts half way up and more above its end, where the signal before
  // it comes down to about its end's level: the slope tests, on a front the noise notched, set
  // its start at the last notch. Its front reaches back no further than twice its own length,
  // nor into the peak listed before it.
  // Most refused candidates are the noise's, their ends about level: those are let go before the
  // search (a start half a clear height above the end is needed below).
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const float clear = kClearOfNoise * noiseLevel();
  if (!(sign * (c.fStartValue - c.fEndValue) > 0.5f * clear)) return std::nullopt;
  const int apex = topOf(c);
  const float height = sign * (m_vSamples[apex] - c.fEndValue);
  if (!(height > clear) || !(sign * (c.fStartValue - c.fEndValue) > 0.5f * height))
    return std::nullopt;
  const auto before = std::partition_point(m_vPeaks.begin(), m_vPeaks.end(),
                                           [&](const PeakResult& p) { return p.lEnd <= c.lStart; });
  const int listedEnd = before != m_vPeaks.begin() ? std::prev(before)->lEnd : 0;
  const std::int64_t reach = std::int64_t{c.lStart} - 2 * (std::int64_t{c.lEnd} - c.lStart);
  const int from = static_cast<int>(std::max<std::int64_t>({reach, listedEnd, 0}));
  if (from >= c.lStart) return std::nullopt;
  const int foot = FindExtremeAfter(from, c.lStart, c.lPositive != 0);
  if (foot >= c.lStart || !(sign * (m_vSamples[foot] - c.fEndValue) < 0.25f * height))
    return std::nullopt;
  return foot;
}

std::optional<std::pair<int, int>> CPeakProcess::spanAtOtherEndsLevel(const PeakResult& c) const {
  // Refused, as its ends differ by too much of its height for a peak: one end lies below the
  // other by more than its top stands above that other end. Where that end is the bottom of a
  // dip, the peak is the part above the other end's level, from where its flank crosses it.
  // Most refused candidates are the noise's, their ends about level: those go before the apex is
  // searched for (the ends must differ by more than a clear height).
  const float clear = kClearOfNoise * noiseLevel();
  if (!(std::fabs(c.fStartValue - c.fEndValue) > clear)) return std::nullopt;
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const int apex = topOf(c);
  if (!(c.lStart < apex && apex < c.lEnd)) return std::nullopt;
  const float top = sign * m_vSamples[apex];
  const float first = sign * c.fStartValue, last = sign * c.fEndValue;
  const float high = std::max(first, last);
  if (!(top - high > clear) || !(std::fabs(first - last) > top - high)) return std::nullopt;
  const bool startDeep = first < last;
  if (!dipBeyond(c, startDeep, top)) return std::nullopt;
  const int dir = startDeep ? -1 : 1, bound = startDeep ? c.lStart : c.lEnd;
  int i = apex;
  while (i + dir != bound && sign * m_vSamples[i + dir] > high) i += dir;
  if (i + dir == bound) return std::nullopt;
  return startDeep ? std::make_pair(i + dir, c.lEnd) : std::make_pair(c.lStart, i + dir);
}

bool CPeakProcess::dipBeyond(const PeakResult& c, bool startDeep, float top) const {
  // Out beyond the deep end the signal comes back up to within the noise of the other end's level
  // within the candidate's length, and stays about there for half as far again: no neighbour's
  // flank rises from it (a valley between two peaks, where the other end lies high on a bigger
  // neighbour, is no dip).
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const float level = sign * (startDeep ? c.fEndValue : c.fStartValue);
  const float clear = kClearOfNoise * noiseLevel();
  const int dir = startDeep ? -1 : 1, length = c.lEnd - c.lStart, n = sampleCount();
  const int deep = startDeep ? c.lStart : c.lEnd;
  int j = deep;
  while (std::abs(j - deep) < length && j + dir >= 0 && j + dir < n &&
         sign * m_vSamples[j] < level - clear)
    j += dir;
  if (!(sign * m_vSamples[j] >= level - clear)) return false;
  for (int i = j; std::abs(i - j) < length / 2; i += dir)
    if (i < 0 || i >= n || sign * m_vSamples[i] > level + 0.5f * (top - level)) return false;
  return true;
}

bool CPeakProcess::risesInto(const PeakResult& pending, const PeakResult& candidate) const {
  // The held-back rise ends no more than two widths before the listed candidate starts, and the
  // signal climbs on from its top into the candidate's start, never dropping below the rise's
  // top by more than the noise on the way: the noise cut a long front from its peak. However high
  // the rise climbs: a shoulder's climb onto a plateau that runs on into a taller peak, notched by
  // the noise, is no step of the baseline either, and refused alone it was reported nowhere.
  const float sign = candidate.lPositive ? 1.0f : -1.0f;
  const int gap = candidate.lStart - pending.lEnd;
  if (pending.lPositive != candidate.lPositive || gap < 0 ||
      gap > 2 * std::max(1, GetWidthInSamples(pending.lEnd)) ||
      !(sign * (pending.fEndValue - pending.fStartValue) > kClearOfNoise * noiseLevel()) ||
      !(sign * (candidate.fStartValue - pending.fEndValue) >= 0.0f))
    return false;
  // A front is shorter than twice the peak it leads into: a long rise that levels off before the
  // peak is a step of the baseline.
  if (std::int64_t{pending.lEnd} - pending.lStart >
      2 * (std::int64_t{candidate.lEnd} - candidate.lStart))
    return false;
  // The candidate starts high on its own front, a quarter of its height and more above its end:
  // one that starts about level with its end rose from the baseline, and a rise before it is the
  // baseline's own.
  const float apex = sign * sampleAt(apexIndexOf(candidate));
  if (!(sign * (candidate.fStartValue - candidate.fEndValue) >
        0.25f * (apex - sign * candidate.fEndValue)))
    return false;
  for (int i = pending.lEnd + 1; i < candidate.lStart; ++i)
    if (!(sign * (m_vSamples[i] - pending.fEndValue) > -noiseLevel())) return false;
  return true;
}

bool CPeakProcess::takeFrontOfHeld(const PeakResult& pending, const PeakResult& candidate) {
  std::optional<PeakResult> alone = unlist(candidate);
  if (!alone) return false;
  if (acceptSpan(candidate.lPositive != 0, pending.lStart, candidate.lEnd)) return true;
  InsertPeak(*alone);
  return false;
}

bool CPeakProcess::fallsFromTop(const PeakResult& rise, const PeakResult& c) const {
  const float sign = c.lPositive ? 1.0f : -1.0f;
  return sign * (rise.fEndValue - c.fEndValue) > kClearOfNoise * noiseLevel() || goesOnFalling(c);
}

bool CPeakProcess::goesOnFalling(const PeakResult& c) const {
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const int last = std::min(sampleCount() - 1, c.lEnd + GetWidthInSamples(c.lEnd));
  const float low = lowestOf(c.lEnd + 1, last, c.fEndValue, c.lPositive);
  return sign * c.fEndValue - low > kClearOfNoise * noiseLevel();
}

float CPeakProcess::lowestOf(int first, int last, float init, bool positive) const {
  const std::ptrdiff_t count = std::max(0, last - first + 1);
  const float* p = m_vSamples.data() + std::min(first, sampleCount());
  return positive ? engine::extremeOf<false>(p, count, init)
                  : -engine::extremeOf<true>(p, count, init);
}

bool CPeakProcess::fallsBackAfter(const PeakResult& rise) const {
  // Within the rise's own length past its top the signal comes back down by a good part of the
  // rise (a quarter, as a coarser scale asks of a hump it takes).
  const float sign = rise.lPositive ? 1.0f : -1.0f;
  const float top = sign * rise.fEndValue;
  const int last = static_cast<int>(
      std::min<std::int64_t>(sampleCount() - 1, std::int64_t{rise.lEnd} + (rise.lEnd - rise.lStart)));
  const float low = lowestOf(rise.lEnd + 1, last, rise.fEndValue, rise.lPositive);
  const float up = top - sign * rise.fStartValue, down = top - low;
  return std::min(up, down) >= 0.25f * std::max(up, down);
}

bool CPeakProcess::topOfHeld(const PeakResult& pending, const PeakResult& candidate) const {
  // The candidate starts on the held-back rise, before its end, no lower than its end by more
  // than the noise, and rises no further than the noise reaches: nothing between the rise and the
  // candidate's fall drops below the rise's top, and the candidate is that top and the fall from
  // it, not a peak of its own. The rise itself stands clear of the noise (the noise's own rises
  // are left alone). A peak whose signal falls back as a hump's does is left to the coarser
  // scales, which see it whole.
  const float sign = candidate.lPositive ? 1.0f : -1.0f;
  return startsAtTopOfHeld(pending, candidate) && candidate.lStart < pending.lEnd &&
         sign * (sampleAt(apexIndexOf(candidate)) - candidate.fStartValue) <=
             kClearOfNoise * noiseLevel() &&
         fallsFromTop(pending, candidate) && !fallsBackAfter(pending);
}

bool CPeakProcess::startsAtTopOfHeld(const PeakResult& pending, const PeakResult& candidate) const {
  const float sign = candidate.lPositive ? 1.0f : -1.0f;
  const float clear = kClearOfNoise * noiseLevel();
  return pending.lPositive == candidate.lPositive && pending.lStart < candidate.lStart &&
         candidate.lStart <= pending.lEnd && pending.lEnd < candidate.lEnd &&
         sign * (pending.fEndValue - pending.fStartValue) > clear &&
         sign * (pending.fEndValue - candidate.fStartValue) <= clear;
}

bool CPeakProcess::standsUpBetween(const PeakResult& p, int a) const {
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float clear = kClearOfNoise * noiseLevel();
  for (int i = p.lEnd + 1; i < a; ++i)
    if (!(sign * (m_vSamples[i] - p.fEndValue) <= clear)) return true;
  return false;
}

int CPeakProcess::keepIfShaped(PeakResult& candidate, bool pending, bool& over) {
  // The area only for a candidate that is kept: most are noise and are refused. Most are refused
  // for their length alone, before any measurement.
  bool centred = false;
  const int q = GetWidthInSamples(candidate.lStart) / 4;
  if (roomForCentredApex(candidate.lStart, candidate.lEnd, q)) {
    measureApex(candidate);
    centred = apexCentred(candidate, q);
  }
  // Asked only where it decides something: for a centred candidate, or for the held-back one.
  over = (centred || pending) && IsBaseOverRange(candidate);
  if (!centred || over) return 0;
  setHalfWayWidth(candidate);
  if (candidate.fHalfWidth <= 0) return 0;
  // A top no further out than the middle of its ends is a piece of a slope: taken (nothing waits
  // for it, no tail takes it) but not listed.
  const float middle = 0.5f * (candidate.fStartValue + candidate.fEndValue);
  if (candidate.lPositive ? !(candidate.fHeight > middle) : !(candidate.fHeight < middle)) return 1;
  if (!standsAsPeak(candidate)) return 0;
  candidate.fArea = rawAreaWhenRead(candidate);
  InsertPeak(candidate);
  return 1;
}

bool CPeakProcess::standsAsPeak(const PeakResult& candidate) const {
  const float fs = candidate.fStartValue, fe = candidate.fEndValue, h = candidate.fHeight;
  // The ends lie at about one level, or the signal does not settle at a new one.
  if (candidate.lPositive) {
    const float g = std::fabs(fs - fe) / (h - std::min(fs, fe));
    return g < m_fFuseRatio + 0.19f && !(g >= kLevelChange && changesLevel(candidate));
  }
  const float den = fe - h;
  return den != 0.0f && (fs - h) / den > 0.5f && (fs - h) / den < 2.0f &&
         !(std::fabs(fs - fe) >= kLevelChange * (std::max(fs, fe) - h) && changesLevel(candidate));
}

int CPeakProcess::topGap(const PeakResult& pending, const PeakResult& candidate) const {
  // The slope tests look one width ahead: the noise about a top may end the held half a width or
  // two before the other half starts. The samples between are then the top itself, all above
  // both cuts. (A short run sampled coarsely has no coarser scale to find the peak whole.)
  const int gap = candidate.lStart - pending.lEnd;
  if (gap <= 0 || gap > 2 * std::max(1, GetWidthInSamples(pending.lEnd))) return 0;
  const float sign = candidate.lPositive ? 1.0f : -1.0f;
  const float floor = std::max(sign * pending.fEndValue, sign * candidate.fStartValue);
  for (int i = pending.lEnd + 1; i < candidate.lStart; ++i)
    if (!(sign * m_vSamples[i] > floor)) return 0;
  return gap;
}

bool CPeakProcess::joinHalves(const PeakResult& pending, const PeakResult& candidate) {
  // A refused candidate that falls from where the refused one held back rises to (or from before
  // that) may be the second half of one peak cut about its top, where the noise decides the slope
  // tests: each half ends high on the other's flank and is refused; the two together are the
  // peak.
  const float sign = candidate.lPositive ? 1.0f : -1.0f;
  if (pending.lPositive != candidate.lPositive || !(pending.lStart < candidate.lStart) ||
      !(candidate.lStart <= pending.lEnd + topGap(pending, candidate)) ||
      !(pending.lEnd < candidate.lEnd) ||
      !(sign * (pending.fEndValue - pending.fStartValue) > 0.0f) ||
      !(sign * (candidate.fStartValue - candidate.fEndValue) > 0.0f))
    return false;
  return acceptSpan(candidate.lPositive != 0, pending.lStart, candidate.lEnd);
}

int CPeakProcess::joinWithHeld(const PeakResult& pending, PeakResult& candidate) {
  if (joinHalves(pending, candidate)) return 1;
  if (!continuesRise(pending, candidate)) return -1;
  // Held back as one rise: its fall, when it comes, is tried with all of it.
  candidate.lStart = pending.lStart;
  candidate.fStartValue = pending.fStartValue;
  return 0;
}

bool CPeakProcess::continuesRise(const PeakResult& pending, const PeakResult& candidate) const {
  // A refused candidate that starts about the top of the held-back rise and climbs past it is
  // more of that rise, cut by the noise on a broad front: dropping the lower part would leave the
  // peak starting high on its own flank.
  const float sign = candidate.lPositive ? 1.0f : -1.0f;
  return startsAtTopOfHeld(pending, candidate) &&
         sign * (candidate.fEndValue - pending.fEndValue) > 0.0f;
}

void CPeakProcess::keepTailsWhole() {
  if (m_vPeaks.size() < 2) return;
  // Peaks whose tail the noise cut into small peaks take their tail back: each small peak that
  // starts where the peak ends (or close after it, as the end of a peak moves on where the signal
  // is still falling) and goes on falling below its end. A small peak in the valley between two
  // peaks is the noise of that valley, and so are several in a row there (within twice that
  // reach): the two meet at its lowest point instead.
  const std::int64_t near = 2 * std::int64_t{m_lPeakWidthSamples};
  std::size_t kept = 0;
  for (std::size_t k = 0; k < m_vPeaks.size(); ++k) {
    if (kept > 0) {
      PeakResult& p = m_vPeaks[kept - 1];
      const PeakResult& q = m_vPeaks[k];
      const float sign = p.lPositive ? 1.0f : -1.0f;
      const bool small = q.lPositive == p.lPositive && !p.bManual && !q.bManual &&
                         q.lEnd > p.lEnd && std::int64_t{q.lStart} - p.lEnd < near &&
                         standsClearOfNoise(p) && !standsClearOfNoise(q);
      if (small) {
        if (const auto r = meetAcrossValleyNoise(kept - 1, k)) {
          k = *r - 1;
          continue;
        }
      }
      if (small && sign * (q.fEndValue - p.fEndValue) < 0 && !fallsToNewLevel(p, q.lEnd)) {
        p.lEnd = q.lEnd;
        p.fEndValue = q.fEndValue;
        p.fArea = rawAreaWhenRead(p);
        continue;
      }
    }
    if (kept != k) m_vPeaks[kept] = m_vPeaks[k];
    ++kept;
  }
  m_vPeaks.resize(kept);
}

std::optional<std::size_t> CPeakProcess::meetAcrossValleyNoise(std::size_t pi, std::size_t k) {
  // The noise of a valley may stand as several small peaks in a row, from k on.
  PeakResult& p = m_vPeaks[pi];
  const std::int64_t near = 2 * std::int64_t{m_lPeakWidthSamples};
  std::size_t j = k + 1;
  while (j < m_vPeaks.size() && smallAfter(m_vPeaks[j - 1], m_vPeaks[j], p.lPositive, near) &&
         std::int64_t{m_vPeaks[j].lEnd} - p.lEnd < 2 * near)
    ++j;
  if (j >= m_vPeaks.size()) return std::nullopt;
  PeakResult& r = m_vPeaks[j];
  const PeakResult& last = m_vPeaks[j - 1];
  if (r.lPositive != p.lPositive || r.bManual || r.lStart < last.lEnd ||
      std::int64_t{r.lStart} - last.lEnd >= near || !standsClearOfNoise(r))
    return std::nullopt;
  const int valley =
      p.lPositive ? FindValleyAfter(p.lEnd, r.lStart) : FindApexAfter(p.lEnd, r.lStart);
  // Across a step of the baseline the two do not meet: the step is the baseline's.
  if (!(valley > apexIndexOf(p) && valley < apexIndexOf(r)) || fallsToNewLevel(p, valley) ||
      risesFromNewLevel(r, valley))
    return std::nullopt;
  if (riseOutOfValley(pi, k, j, valley)) return std::nullopt;
  p.lEnd = r.lStart = valley;
  p.fEndValue = r.fStartValue = m_vSamples[valley];
  p.fArea = rawAreaWhenRead(p);
  r.fArea = rawAreaWhenRead(r);
  return j;
}

bool CPeakProcess::riseOutOfValley(std::size_t pi, std::size_t k, std::size_t j, int valley) {
  // The first small peak, lying past the valley's bottom, where its ends stand level with each
  // other and both clear above the bottom, is not in the valley: it is the flat top of a shoulder
  // that rises out of it (a wiggle of the noise on a front rises from one end to the other). It
  // takes its front back down to the bottom, where the peak before now ends.
  PeakResult& p = m_vPeaks[pi];
  PeakResult& q = m_vPeaks[k];
  if (k >= j || q.lStart < valley) return false;
  const float sign = p.lPositive ? 1.0f : -1.0f, bottom = m_vSamples[valley];
  const float clear = kClearOfNoise * noiseLevel();
  const float low = std::min(sign * (q.fStartValue - bottom), sign * (q.fEndValue - bottom));
  if (!(low > clear) || !(std::fabs(q.fEndValue - q.fStartValue) <= clear)) return false;
  p.lEnd = q.lStart = valley;
  p.fEndValue = q.fStartValue = bottom;
  p.fArea = rawAreaWhenRead(p);
  ComputePeakData(q);
  setHalfWayWidth(q);
  return true;
}

bool CPeakProcess::smallAfter(const PeakResult& before, const PeakResult& q, std::int32_t positive,
                              std::int64_t near) const {
  return q.lPositive == positive && !q.bManual && q.lStart >= before.lEnd &&
         std::int64_t{q.lStart} - before.lEnd < near && !standsClearOfNoise(q);
}

void CPeakProcess::keepRisingFlanksOwn() {
  // A rise that goes on before a peak for more than twice as long as the peak falls (and one
  // width) is the baseline rising (a drift steeper than the slope threshold, a gradient, the way
  // back from a dip): the peak's own flank starts at its lowest point within that reach of the
  // apex. A fall cut short by a larger neighbour's front is no measure of the peak: a shoulder or a
  // long front before it is its own where the baseline comes back to its start's level after them,
  // and so is a front that climbs ever faster into the peak (a drift climbs evenly).
  for (int k = 0; k < peakCount(); ++k) {
    PeakResult& p = m_vPeaks[k];
    if (p.bManual) continue;
    const int apex = apexIndexOf(p);
    if (!(p.lStart < apex && apex < p.lEnd)) continue;
    const std::int64_t limit = ownFlankReach(apex, p.lEnd);
    if (p.lStart >= limit || fallCutShort(k, apex)) continue;
    const int from = static_cast<int>(limit);
    const int s = FindExtremeAfter(from, apex, p.lPositive != 0);
    if (s <= p.lStart || s >= apex || frontComesBackLevel(p, s) || riseSteepens(p, s)) continue;
    setRawSpan(p, s, p.lEnd);
  }
}

std::int64_t CPeakProcess::ownFlankReach(int apex, int end) const {
  return apex - 2 * (std::int64_t{end} - apex) - GetWidthInSamples(apex);
}

bool CPeakProcess::frontComesBackLevel(const PeakResult& p, int s) const {
  // A baseline that rises (a drift, a gradient, the way back from a dip) stays up after the
  // peak. A long front that the peak's end comes back down to the level of is the peak's own: a
  // fronting peak leaves the resting baseline long before its apex.
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float rise = sign * (m_vSamples[s] - p.fStartValue);
  return rise > kClearOfNoise * noiseLevel() &&
         std::fabs(p.fEndValue - p.fStartValue) <= 0.5f * rise;
}

bool CPeakProcess::fallCutShort(int k, int apex) const {
  const PeakResult& p = m_vPeaks[k];
  if (k + 1 >= peakCount() || m_vPeaks[k + 1].lStart != p.lEnd) return false;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float top = sign * (sampleAt(apex) - p.fStartValue);
  const float valley = sign * (p.fEndValue - p.fStartValue);
  if (!(top > 0.0f && valley > 0.5f * top)) return false;
  // The peaks that follow, each from where the one before ends: where the last ends the signal
  // is back at k's start within a small part of the highest of them.
  float highest = top;
  int last = k + 1;
  for (;; ++last) {
    highest = std::max(highest, sign * (sampleAt(apexIndexOf(m_vPeaks[last])) - p.fStartValue));
    if (last + 1 >= peakCount() || m_vPeaks[last + 1].lStart != m_vPeaks[last].lEnd) break;
  }
  return std::fabs(m_vPeaks[last].fEndValue - p.fStartValue) <= kFootShare * highest;
}

void CPeakProcess::keepSpikesOut() {
  // Slower than a second per sample the one-sample glitches in the peaks' direction stay in the
  // samples (one may be a peak). One that stands at a peak's foot, where the signal about it is
  // still level with the peak's end, is not the peak's: the peak ends before it. Being the highest
  // sample it may have been taken for the apex; the peak's own top is then the highest of the
  // rest, which must stand clear of the noise for the peak to be more than the glitch.
  if (m_lSamplePeriod < 1000 || m_vPeaks.empty()) return;
  const float clear = kClearOfNoise * noiseLevel();
  const auto level = [&](int a, int b, float at) {
    for (int i = a; i <= b; ++i)
      if (!(std::fabs(m_vSamples[i] - at) <= clear)) return false;
    return true;
  };
  for (const engine::Glitch& g : engine::findGlitches(m_vSamples, noiseLevel())) {
    // The last peak that starts before it (the list is ordered by start).
    const auto after = std::upper_bound(m_vPeaks.begin(), m_vPeaks.end(), g.index,
                                        [](int i, const PeakResult& p) { return i < p.lStart; });
    if (after == m_vPeaks.begin()) continue;
    PeakResult& p = *(after - 1);
    if (p.bManual || g.index <= p.lStart || g.index >= p.lEnd ||
        (g.value > g.level) != (p.lPositive != 0))
      continue;
    const bool tookApex = g.index == apexIndexOf(p);
    const std::optional<int> apex = tookApex ? topBesides(p, g.index, clear) : apexIndexOf(p);
    if (!apex) continue;
    if (g.index < *apex && g.index + 1 < *apex && std::fabs(g.level - p.fStartValue) <= clear &&
        level(p.lStart, g.index - 1, p.fStartValue)) {
      p.lStart = g.index + 1;
      p.fStartValue = m_vSamples[p.lStart];
    } else if (g.index > *apex && g.index - 1 > *apex &&
               std::fabs(g.level - p.fEndValue) <= clear &&
               level(g.index + 1, p.lEnd, p.fEndValue)) {
      p.lEnd = g.index - 1;
      p.fEndValue = m_vSamples[p.lEnd];
    } else {
      continue;
    }
    if (tookApex) {
      ComputePeakData(p);
      setHalfWayWidth(p);
    } else {
      p.fArea = rawAreaWhenRead(p);
    }
  }
}

std::optional<int> CPeakProcess::topBesides(const PeakResult& p, int skip, float clear) const {
  const float sign = p.lPositive ? 1.0f : -1.0f;
  std::optional<int> top;
  for (int i = p.lStart; i <= p.lEnd; ++i)
    if (i != skip && (!top || sign * (m_vSamples[i] - m_vSamples[*top]) > 0.0f)) top = i;
  const BaseLine chord{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
  if (!top || !(sign * (m_vSamples[*top] - chord.valueAt(*top)) > clear)) return std::nullopt;
  return top;
}

bool CPeakProcess::continuesTail(int k, const PeakResult& c) const {
  const PeakResult& p = m_vPeaks[static_cast<std::size_t>(k)];
  if (p.lPositive != c.lPositive || c.lEnd <= c.lStart) return false;
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const float spanMin = static_cast<float>(c.lEnd - c.lStart) * minutesPerSample();
  return sign * (c.fEndValue - c.fStartValue) / spanMin < -0.005f &&
         sign * (c.fEndValue - p.fEndValue) < 0.0f && !fallsToNewLevel(p, c.lEnd);
}

bool CPeakProcess::changesLevel(const PeakResult& p) const {
  const int n = sampleCount();
  if (p.lStart < 0 || p.lEnd >= n || p.lStart >= p.lEnd) return false;
  const auto& v = m_vSamples;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  // The higher end (the lower one of a negative peak) must be a valley: the peak rises clearly
  // above it (see kRisesOutOfValley), or the samples about its top do (see meanRisesOutOfValley),
  // and the signal beyond it stands clear of the noise above it, within twice the reach from the
  // apex to that end and one nominal width. Where the signal far beyond (eight times that reach)
  // settles at the valley's level again, the peak must also rise above the valley by a tenth of
  // its rise from the lower end: less is the overshoot of a step (a peak on a long rise falls back
  // as little, but the signal goes on rising beyond it). The valley's level is taken from the
  // samples around it: an end is a dip of the noise.
  const int apex = std::clamp(apexIndexOf(p), p.lStart, p.lEnd);
  const bool endHigher = sign * (p.fEndValue - p.fStartValue) > 0.0f;
  const int end = endHigher ? p.lEnd : p.lStart;
  const int w = GetWidthInSamples(apex);
  const float valley = sign * levelAround(end, std::max(1, w / 4));
  const std::int64_t reach = 2 * std::int64_t{endHigher ? p.lEnd - apex : apex - p.lStart} + w;
  const float clear = kClearOfNoise * noiseLevel();
  const float lower = sign * (endHigher ? p.fStartValue : p.fEndValue);
  const float top = sign * v[apex];
  if (!(top - valley > kRisesOutOfValley * noiseLevel()) && !meanRisesOutOfValley(p, apex, end, w))
    return true;
  if (!(top - valley >= 0.1f * (top - lower))) {
    const std::int64_t far = endHigher ? end + 8 * reach : end - 8 * reach;
    if (far >= 0 && far < n) {
      const float settled = sign * levelAround(static_cast<int>(far), std::max(1, w / 4));
      if (std::fabs(settled - valley) < 0.25f * (top - lower)) return true;
    }
  }
  const int from = static_cast<int>(std::max<std::int64_t>(0, endHigher ? end + 1 : end - reach));
  const int to = static_cast<int>(std::min<std::int64_t>(n - 1, endHigher ? end + reach : end - 1));
  for (int i = from; i <= to; ++i)
    if (sign * v[i] - valley > clear) return false;
  return true;
}

bool CPeakProcess::meanRisesOutOfValley(const PeakResult& p, int apex, int end, int w) const {
  // A broad peak beside a shallow valley rises out of it by less than the noise of one sample
  // reaches, but the means of the samples about its top and about the valley part clearly: the
  // mean about the top of a level change, the highest of the noise there, is the level's own. On
  // a smooth signal whose noise is slight a ripple parts the means as clearly: the rise must also
  // reach the least height the method asks of a peak.
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int half = std::max(1, w / 4);
  const float rise = sign * (meanAbout(m_vSamples, apex, half) - meanAbout(m_vSamples, end, half));
  const float least = m_pParam ? 0.001f * m_pParam->MinHeight : 0.0f;
  return rise > kClearOfNoise * spreadOfMean(noiseLevel(), half) && rise >= least;
}

bool CPeakProcess::fallsToNewLevel(const PeakResult& p, int end) const {
  if (end <= p.lStart || end >= sampleCount()) return false;
  PeakResult longer = p;
  longer.lEnd = end;
  longer.fEndValue = m_vSamples[end];
  return isLevelChange(longer);
}

bool CPeakProcess::risesFromNewLevel(const PeakResult& p, int start) const {
  if (start < 0 || start >= p.lEnd) return false;
  PeakResult longer = p;
  longer.lStart = start;
  longer.fStartValue = m_vSamples[start];
  return isLevelChange(longer);
}

bool CPeakProcess::isLevelChange(PeakResult& longer) const {
  // The apex stays (the signal goes on past the new end); a held-back candidate may not have been
  // measured yet.
  if (longer.fRetTime == 0.0f) measureApex(longer);
  const float sign = longer.lPositive ? 1.0f : -1.0f;
  const float top = sign * sampleAt(apexIndexOf(longer));
  const float high = std::max(sign * longer.fStartValue, sign * longer.fEndValue);
  const float low = std::min(sign * longer.fStartValue, sign * longer.fEndValue);
  return high - low >= kLevelChange * (top - low) && changesLevel(longer);
}

float CPeakProcess::heightAboveChord(const PeakResult& p) const {
  if (m_vSamples.empty()) return 0.0f;
  const int apex = std::clamp(apexIndexOf(p), 0, sampleCount() - 1);
  const BaseLine chord{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
  return (p.lPositive ? 1.0f : -1.0f) * (m_vSamples[apex] - chord.valueAt(apex));
}

float CPeakProcess::anchorLevel(int i, int k) const {
  return anchorLevel(i, k, validPeak(k) ? heightAboveChord(m_vPeaks[k]) : 0.0f);
}

bool CPeakProcess::anchorsOnSample(int i, int k) const {
  return anchorsOnSample(i, k, validPeak(k) ? heightAboveChord(m_vPeaks[k]) : 0.0f);
}

bool CPeakProcess::anchorsOnSample(int i, int k, float height) const {
  // A peak of the noise itself keeps its samples: its baseline does not matter, and the median is
  // taken only for the peaks that do. Nor does a peak ten thousand times higher than the noise
  // need it: there the sample is the level.
  if (!midNoiseAnchors_.value || !validPeak(k) || m_lSamplePeriod <= 0) return true;
  const float noise = noiseLevel();
  if (!(height > kClearOfNoise * noise) || !(noise * 1e4f > height)) return true;
  // Where a neighbour that stands clear of the noise touches the peak, the baseline meets the
  // signal in a valley, at its bottom.
  return (k > 0 && m_vPeaks[k - 1].lEnd == i && standsClearOfNoise(m_vPeaks[k - 1])) ||
         (k + 1 < peakCount() && m_vPeaks[k + 1].lStart == i &&
          standsClearOfNoise(m_vPeaks[k + 1]));
}

float CPeakProcess::anchorLevel(int i, int k, float height) const {
  if (anchorsOnSample(i, k, height)) return sampleAt(i);
  return levelAround(i, anchorReach(k));
}

int CPeakProcess::anchorReach(int k) const {
  const float halfWidth = m_vPeaks[k].fHalfWidth / minutesPerSample();
  return static_cast<int>(std::clamp(halfWidth / 4.0f, 1.0f, 32.0f));
}

float CPeakProcess::levelAround(int i, int half) const {
  const int n = sampleCount();
  if (n == 0) return 0.0f;
  half = std::clamp(half, 0, 32);
  const int from = std::clamp(i - half, 0, n - 1), to = std::clamp(i + half, 0, n - 1);
  float window[65];
  int count = 0;
  for (int k = from; k <= to; ++k)
    if (m_vSamples[k] == m_vSamples[k]) window[count++] = m_vSamples[k];
  if (count == 0) return sampleAt(i);
  return engine::nthOfFew(window, count, count / 2);
}

int CPeakProcess::InsertPeak(PeakResult& candidate) {
  // Detection inserts mostly at the end: try that before searching.
  auto it = (m_vPeaks.empty() || m_vPeaks.back().lStart <= candidate.lStart)
                ? m_vPeaks.end()
                : std::partition_point(m_vPeaks.begin(), m_vPeaks.end(), [&](const PeakResult& p) {
                    return p.lStart <= candidate.lStart;
                  });
  const int start = candidate.lStart, end = candidate.lEnd;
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
  // A candidate cut to fit is measured on what it keeps: its area was summed over its old span.
  if (candidate.lStart != start || candidate.lEnd != end)
    candidate.fArea = rawAreaWhenRead(candidate);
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
        setHalfWayWidth(p);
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
    e_.m_vPeaks = engine::Spare<PeakResult>::take();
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
    engine::Spare<PeakResult>::giveBack(std::move(rest_));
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
  if (orderly) return eraseWithOrderlyRanges(k, recompute, rangesHeld);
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

int CPeakProcess::eraseWithOrderlyRanges(int k, bool recompute, bool rangesHeld) {
  // As eraseWithRanges, with the ranges that matter found by halves: the one that starts at k - 1
  // or k, and the one that holds k (at most one of each). Only the shift of the later ranges walks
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
  if (m_bTailPeak && !firsts.empty())
    shiftOrderlyRanges(k, static_cast<std::size_t>(at - begin), startsAtK, endIndex, recompute,
                       rangesHeld);
  if (lo >= 0) {
    const int from = std::max(lo, 0), to = std::min(hi, peakCount());
    if (from < to) relabelTails(from, to, engine::TailMarks::ofOrderly(firsts, lasts, from, to));
  }
  return k;
}

void CPeakProcess::shiftOrderlyRanges(int k, std::size_t r, bool startsAtK, int endIndex,
                                      bool recompute, bool rangesHeld) {
  auto& firsts = m_vTailStart;
  auto& lasts = m_vTailEnd;
  bool extentChanged = startsAtK;
  // The range before r, which starts before k, loses k where it held it.
  if (r > 0 && k <= lasts[r - 1]) {
    loseLastRider(firsts[r - 1], lasts[r - 1], k, endIndex);
    extentChanged = true;
  }
  // The ranges after k move down by one; the one that started at k goes.
  for (std::size_t j = r + (startsAtK ? 1 : 0); j < firsts.size(); ++j) {
    --firsts[j];
    --lasts[j];
  }
  if (startsAtK) {
    firsts.erase(firsts.begin() + static_cast<std::ptrdiff_t>(r));
    lasts.erase(lasts.begin() + static_cast<std::ptrdiff_t>(r));
  }
  m_bTailPeak = firsts.empty() && !rangesHeld ? 0 : 1;
  if (extentChanged && recompute) {
    ComputeTailAreas(-1);
    ComputeResults();
  }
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
      rebuildBesideErased(k, flags, first, last, stream.exhausted());
    }
    eraseWithRanges(k, false, orderly, stream.holdsRanges());
  }
}

void CPeakProcess::rebuildBesideErased(int k, int flags, int first, int last, bool atListEnd) {
  if (anyRangeWithin(first, last) || isInTailRange(first) || isInTailRange(last)) return;
  const int n = peakCount();
  bool separated = k == 0 || (k == n - 1 && atListEnd);
  if (!separated && k + 1 < n)
    separated =
        IsSpanWiderThan(m_vPeaks[k + 1].lStart - m_vPeaks[k - 1].lEnd, m_vPeaks[k - 1].fHalfWidth);
  if (!separated) return;
  if (flags & 1) rebuildUnmeasured(first, k - 1);
  if (flags & 2) rebuildUnmeasured(k + 1, last);
}

void CPeakProcess::rebuildUnmeasured(int a, int b) {
  if (a > b || !validPeak(a) || !validPeak(b)) return;
  // Every peak of the rebuilt run is measured afresh on its new piece right after, so the pieces
  // go in without measuring the peaks first.
  RemovePeakBaseLines(a, b);
  rebuildPieces(a, b, false);
  for (int j = a; j <= b; ++j) RecomputePeak(j, std::nullopt, false, false);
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
