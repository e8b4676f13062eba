#include "data/engine/peak_scan.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "data/engine/derivative_signs.h"
#include "data/engine/scan_masks.h"
#include "data/float_math.h"

namespace kv::engine {

SlopeTests::SlopeTests(const CPeakProcess& engine) : e(engine) {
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

namespace {

using FlankPoints = CPeakProcess::FlankPoints;
using FlankMap = CPeakProcess::FlankMap;

// One scan, made once for the usual search for positive peaks only, where the tests for negative
// ones drop out of the loop, and once for runs with negative ranges. Its state is the state of
// the detector: the peak open (start, apex, direction), its two flanks, the candidate and the
// refused candidate held back.
template <bool PositiveOnly>
class PeakScan {
 public:
  PeakScan(CPeakProcess& e, const ScanSetup& setup)
      : e_(e),
        v_(e.m_vSamples),
        n_(e.sampleCount()),
        tests_(setup.tests),
        variable_(setup.variable),
        w_(setup.width),
        flatSpan_(setup.flatSpan),
        mps_(setup.minutesPerSample),
        end_(setup.end),
        i_(setup.begin),
        derivative_(v_),
        minHeight_(FloatEqual(e.m_pParam->MinHeight, 0.0f) ? 0.01f
                                                           : e.m_pParam->MinHeight * 0.001f) {}

  void run() {
    if constexpr (PositiveOnly) scanPositive(end_);
    scanGeneral();
    closeOpenPeak();
  }

 private:
  // ---- Thresholds and flank points ----

  // The thresholds at sample i; only the end of a peak asks for them.
  float slopeAt(int i) const { return tests_.slope(static_cast<float>(i) * mps_); }
  float widthAt(int i) const { return tests_.width(static_cast<float>(i) * mps_); }

  // IsAboveMinHeight (s, upTo) for growing upTo: the lowest sample after s is carried along, so a
  // long negative peak is not rescanned from its start at every turning point.
  bool aboveMinHeight(int s, int upTo) {
    if (s < 0 || s >= n_) return false;
    upTo = std::min(upTo, n_ - 1);
    if (s != lowStart_ || upTo < lowUpTo_) {
      lowStart_ = s;
      lowUpTo_ = s;
      lowest_ = std::numeric_limits<float>::infinity();
    }
    for (int k = lowUpTo_ + 1; k <= upTo; ++k) lowest_ = std::min(lowest_, v_[k]);
    lowUpTo_ = std::max(lowUpTo_, upTo);
    return lowest_ < v_[s] - minHeight_;
  }

  // The turns from..to-1 of a block's table put into a flank.
  void collectTurns(FlankPoints& flank, const ScanMasks::Words& turns, int base, int from, int to) {
    for (int q = ScanMasks::next(turns, from, to); q < to; q = ScanMasks::next(turns, q + 1, to))
      flank.put(v_[base + q - 1], base + q - 1);
  }

  // The start of a peak from its rising flank. A positive peak's flank is nearly always narrower
  // than one width: the walk of ComputePeakStart then stops at its first step, on the lowest
  // point, and the points need no ordering. The block scan finds it before the rising flank is
  // collected, when it can.
  int startOf(bool positive) {
    if (knownStart_) return *knownStart_;
    if (positive)
      if (const auto lowest = rising_.lowestWithin(e_.GetWidthInSamples(start_))) return *lowest;
    return e_.ComputePeakStart(start_, rising_.ordered(), positive);
  }

  // ---- The end of a peak ----

  // The end of the peak closed at sample i: within one width of its apex the valley before
  // i + w; further on, from its falling flank (collected and ordered only then: most peaks end
  // within one width of their apex).
  int endAt(int i, bool positive) {
    int e = apex_ + w_;
    if (e > i)
      return positive ? e_.FindValleyBefore(apex_, i + w_) : e_.FindApexBefore(apex_, i + w_);
    if (fallingTurns_)
      collectTurns(falling_, fallingTurns_->fallingTurns, fallingTurns_->base(), fallingFrom_,
                   fallingTo_);
    if (const FlankMap& fallingPoints = falling_.ordered(); !fallingPoints.empty()) {
      e = e_.ComputePeakEnd(e, fallingPoints, positive);
      if (e < i) {
        const float sl = e_.GetSlope(e, i);
        const float S = slopeAt(i);
        if (positive && sl < -S)
          e = e_.FindValleyBefore(e, i + w_);
        else if (!positive && sl > S)
          e = e_.FindApexBefore(e, i + w_);
      }
      return e;
    }
    return e_.FindExtremeAfter(apex_, i + w_, positive);
  }

  // The peak ends at sample i: flat (the signal has settled) or a new rise (or fall) begins.
  // Rare: kept out of the scan loop.
  __attribute__((noinline)) void closePeak(int i, bool flat, bool newUp, bool newDown) {
    const bool positive = !negative_;
    candidate_.lPositive = positive ? 1 : 0;
    const int s = startOf(positive);
    if (variable_) w_ = e_.GetWidthInSamples(i);
    const int e = endAt(i, positive);
    fallingTurns_ = nullptr;
    if (e_.AcceptPeak(candidate_, s, e, start_, apex_, pending_) == 0)
      pending_ = candidate_;
    else
      pending_ = PeakResult{};
    candidate_ = PeakResult{};
    apexFound_ = false;
    rising_.clear();
    knownStart_.reset();
    falling_.clear();
    start_ = -1;
    apex_ = -1;
    negative_ = false;
    if (flat) inPeak_ = false;
    if (newUp || newDown) {
      rising_.put(v_[i - 1], i - 1);
      start_ = i - 1;
      inPeak_ = true;
      if (newDown) negative_ = true;
    }
  }

  // Only samples after apex + w + flatSpan can end the peak as flat.
  std::int64_t flatBound() const { return std::int64_t{apex_} + w_ + flatSpan_; }

  // The end test at sample i of a peak whose apex is found.
  __attribute__((always_inline)) void endTestFrom(int i, std::int64_t flatAfter) {
    bool flat = false;
    // A negative width (odd method) must not reach back before the first sample.
    if (i > flatAfter && i >= flatSpan_ &&
        std::fabs(v_[i] - v_[i - flatSpan_]) < slopeAt(i) * widthAt(i) * 5.0f)
      flat = true;
    const bool newUp = (PositiveOnly || e_.m_bFindPositive != 0) && tests_.up(i);
    const bool newDown = !PositiveOnly && e_.m_bFindNegative != 0 && tests_.down(i);
    if (flat || newUp || newDown) closePeak(i, flat, newUp, newDown);
  }

  // ---- The scans ----

  // Samples i..stop-1 searched for positive peaks only, while no negative peak is open: the same
  // steps as the general scan, ordered by the state of the scan (no peak; rising to the apex;
  // falling after it) so that each sample makes only the tests its state can act on.
  void scanSamples(int stop) {
    std::int64_t flatAfter = apexFound_ ? flatBound() : 0;
    while (i_ < stop) {
      derivative_.fill(i_);
      const int blockEnd = std::min(stop, i_ + derivative_.blockSize());
      for (; i_ < blockEnd; ++i_) {
        const int i = i_;
        const float d = derivative_[i];
        if (!inPeak_) {
          if (d > 0 && tests_.up(i)) {
            start_ = i - 1;
            inPeak_ = true;
            rising_.put(v_[i - 1], i - 1);
          }
        } else if (!apexFound_) {
          if ((prevDeriv_ <= 0) & (d > 0)) {
            rising_.put(v_[i - 1], i - 1);
          } else if ((prevDeriv_ >= 0) & (d < 0) && tests_.down(i)) {
            apexFound_ = true;
            apex_ = i - 1;
            flatAfter = flatBound();
            endTestFrom(i, flatAfter);
          }
        } else {
          if ((prevDeriv_ >= 0) & (d < 0)) {
            if (tests_.down(i)) {
              apex_ = i - 1;
              flatAfter = flatBound();
            }
          } else if ((prevDeriv_ < 0) & (d >= 0)) {
            falling_.put(v_[i - 1], i - 1);
          }
          endTestFrom(i, flatAfter);
        }
        prevDeriv_ = d;
      }
    }
  }

  // The same scan with thresholds that hold over the whole run, a block at a time: each state
  // jumps to its next event over the block's bit tables, and the flank points between events are
  // collected from the tables when they are needed.
  void scanBlocks(int stop) {
    const float flatLimit = slopeAt(0) * widthAt(0) * 5.0f;
    const ScanThresholds thresholds{tests_.w, tests_.sw, tests_.zero, flatSpan_, flatLimit};
    ScanMasks masks(v_, thresholds);
    std::int64_t flatAfter = apexFound_ ? flatBound() : 0;
    while (i_ < stop) {
      masks.fill(i_, prevDeriv_);
      BlockPos b{i_, std::min(stop, i_ + masks.size()) - i_};
      for (bool more = true; more && b.p < b.to;) {
        if (!inPeak_)
          more = startInBlock(masks, b);
        else if (!apexFound_)
          more = apexInBlock(masks, b, flatAfter);
        else
          more = fallInBlock(masks, b, flatAfter);
      }
      i_ = b.base + b.to;
      prevDeriv_ = DerivativeSigns::exact(v_[i_ - 1], v_[i_ - 2]);
    }
  }

  // Where the block scan stands in a block of `to` samples from base: p is the next position to
  // look at, flankFrom the first whose turn is not yet in the flank being built. flankHere: the
  // rising flank began in this block and holds only its start point so far.
  struct BlockPos {
    int base, to;
    int p = 0, flankFrom = 0;
    bool flankHere = false;
  };

  // The steps of the block scan, one per state; each is false where the block holds no more
  // events for it.
  __attribute__((always_inline)) bool startInBlock(ScanMasks& masks, BlockPos& b) {
    const int q = ScanMasks::next(masks.starts, b.p, b.to);
    if (q == b.to) return false;
    start_ = b.base + q - 1;
    inPeak_ = true;
    rising_.put(v_[start_], start_);
    b.p = b.flankFrom = q + 1;
    b.flankHere = true;
    return true;
  }

  __attribute__((always_inline)) bool apexInBlock(ScanMasks& masks, BlockPos& b,
                                                  std::int64_t& flatAfter) {
    const int q = ScanMasks::next(masks.apexes, b.p, b.to);
    // A flank whose turns all lie within one width of its start starts at its lowest point
    // (see FlankPoints::lowestWithin): found here without collecting the turns.
    if (q < b.to && b.flankHere &&
        b.base + q - 2 - std::int64_t{start_} < e_.GetWidthInSamples(start_))
      knownStart_ = lowestTurnBefore(masks, b.base, b.flankFrom, q);
    else
      collectTurns(rising_, masks.risingTurns, b.base, b.flankFrom, q);
    b.flankFrom = q;
    if (q == b.to) return false;
    apexFound_ = true;
    apex_ = b.base + q - 1;
    flatAfter = flatBound();
    b.p = b.flankFrom = q + 1;
    endTestInBlock(masks, b, q, flatAfter);
    return true;
  }

  __attribute__((always_inline)) bool fallInBlock(ScanMasks& masks, BlockPos& b,
                                                  std::int64_t& flatAfter) {
    const int flatFrom =
        static_cast<int>(std::clamp<std::int64_t>(flatAfter + 1 - b.base, 0, std::int64_t{b.to}));
    const int q = masks.nextAfterApex(flatFrom, b.p, b.to);
    if (q == b.to) {
      collectTurns(falling_, masks.fallingTurns, b.base, b.flankFrom, b.to);
      return false;
    }
    if (ScanMasks::has(masks.apexes, q)) {
      apex_ = b.base + q - 1;
      flatAfter = flatBound();
    }
    b.p = q + 1;
    endTestInBlock(masks, b, q, flatAfter);
    return true;
  }

  // The lowest of the open peak's start and the rising turns from..q-1 of the block at base: the
  // last of equal ones.
  std::int32_t lowestTurnBefore(const ScanMasks& masks, int base, int from, int q) const {
    const float first = v_[start_];
    float low = first == first ? first : std::numeric_limits<float>::infinity();
    std::int32_t at = start_;
    const auto& turns = masks.risingTurns;
    for (int t = ScanMasks::next(turns, from, q); t < q; t = ScanMasks::next(turns, t + 1, q)) {
      const float x = v_[base + t - 1];
      const auto take = static_cast<std::int32_t>(x <= low);
      at ^= (at ^ (base + t - 1)) & -take;
      low = std::min(low, x);
    }
    return at;
  }

  // The end test at block position q of a peak whose apex is found.
  __attribute__((always_inline)) void endTestInBlock(ScanMasks& masks, BlockPos& b, int q,
                                                     std::int64_t flatAfter) {
    const bool flat = b.base + q > flatAfter && masks.flat(q);
    const bool newUp = ScanMasks::has(masks.ups, q);
    if (!flat && !newUp) return;
    fallingTurns_ = &masks;
    fallingFrom_ = b.flankFrom;
    fallingTo_ = q + 1;
    closePeak(b.base + q, flat, newUp, false);
    b.flankFrom = q + 1;
    b.flankHere = newUp;
  }

  void scanPositive(int stop) {
    if (tests_.constant)
      scanBlocks(stop);
    else
      scanSamples(stop);
  }

  // The general scan, sample by sample, from where the scans above stopped to the end: with
  // negative ranges every step of the detector is tried at every sample.
  void scanGeneral() {
    for (; i_ < end_; ++i_) {
      if constexpr (!PositiveOnly)
        if (scanPositiveToNextRange()) break;
      const int i = i_;
      // The derivative is only ever compared with 0: its sign is all that is kept (the division
      // by the positive minutes per sample cannot change it).
      if (i >= derivative_.base() + derivative_.blockSize() || i < derivative_.base())
        derivative_.fill(i);
      const float d = derivative_[i];
      if constexpr (!PositiveOnly) {
        const bool inside = inRanges(e_.m_vNegRanges, i);
        e_.m_bFindNegative = inside ? 1 : 0;
        e_.m_bFindPositive = inside ? 0 : 1;
      }
      generalStep(i, d);
      prevDeriv_ = d;
    }
  }

  // Outside the negative ranges, with no negative peak open, the positive-only scan runs on to
  // the next range. True when that reached the end.
  bool scanPositiveToNextRange() {
    if (negative_) return false;
    const int until = std::min(end_, nextNegativeRange(e_.m_vNegRanges, i_));
    if (until <= i_) return false;
    e_.m_bFindNegative = 0;
    e_.m_bFindPositive = 1;
    scanPositive(until);
    return i_ >= end_;
  }

  // Every step of the detector tried at sample i, whose derivative is d.
  __attribute__((always_inline)) void generalStep(int i, float d) {
    const bool findPos = PositiveOnly || e_.m_bFindPositive != 0;
    const bool findNeg = !PositiveOnly && e_.m_bFindNegative != 0;
    // The sign changes of the derivative, combined without short-circuits: on a noisy signal
    // each sign is a coin toss, and one branch per test predicts better than a chain.
    const bool risingFromFlat = (prevDeriv_ <= 0) & (d > 0);
    const bool fallingFromFlat = (prevDeriv_ >= 0) & (d < 0);
    // Rising start of a positive peak. Outside a peak every rising sample is tested, not only
    // the turns: a smooth flank turns upwards once, far out where its rise over one width is
    // still under the threshold, and would otherwise never start a peak.
    if ((risingFromFlat | (!inPeak_ & (d > 0))) & findPos & !apexFound_) {
      if (tests_.up(i)) {
        if (!inPeak_) {
          start_ = i - 1;
          inPeak_ = true;
        }
        negative_ = false;
        rising_.put(v_[i - 1], i - 1);
      } else if (inPeak_) {
        rising_.put(v_[i - 1], i - 1);
      }
    }
    // Falling start of a negative peak.
    if (((fallingFromFlat | (!inPeak_ & (d < 0))) & findNeg & !apexFound_) && tests_.down(i) &&
        (negative_ || !inPeak_)) {
      negative_ = true;
      if (!inPeak_) {
        start_ = i;
        inPeak_ = true;
      }
      rising_.put(v_[i], i);
    }
    // Apex of a positive peak.
    if ((fallingFromFlat & findPos & inPeak_ & !negative_) && tests_.down(i)) {
      apexFound_ = true;
      apex_ = i - 1;
    }
    if (((prevDeriv_ < 0) & (d >= 0)) & inPeak_) turnUp(i, findPos, findNeg);
    // End of the peak.
    if (inPeak_ && apexFound_ && start_ != -1 && apex_ != -1) endTestFrom(i, flatBound());
  }

  // The derivative turns up at sample i inside a peak: a point of a positive peak's falling
  // flank, or the apex of a negative one and a point after it.
  __attribute__((always_inline)) void turnUp(int i, bool findPos, bool findNeg) {
    if (!negative_ && findPos && apexFound_) {
      falling_.put(v_[i - 1], i - 1);
    } else if (negative_ && findNeg && tests_.up(i)) {
      if (apexFound_ || aboveMinHeight(start_, i)) {
        apexFound_ = true;
        apex_ = i - 1;
      }
    }
    // Turning up after the apex of a negative peak.
    if (findNeg && apexFound_ && negative_) falling_.put(v_[i], i);
  }

  // A peak still open when the scan ends.
  void closeOpenPeak() {
    if (!(inPeak_ && apexFound_ && start_ != -1 && apex_ != -1)) return;
    const bool positive = !negative_;
    candidate_.lPositive = positive ? 1 : 0;
    const int s = startOf(positive);
    w_ = e_.GetWidthInSamples(apex_);
    int e = std::min(apex_ + w_, i_ - 1);
    const FlankMap& fallingPoints = falling_.ordered();
    if (fallingPoints.size() < 2)
      e = e_.FindExtremeAfter(apex_, i_ - 1, positive);
    else
      e = e_.ComputePeakEnd(e, fallingPoints, positive);
    e_.AcceptPeak(candidate_, s, e, start_, apex_, pending_);
  }

  CPeakProcess& e_;
  const std::vector<float>& v_;
  const int n_;
  const SlopeTests& tests_;
  const bool variable_;
  int w_;
  const int flatSpan_;
  const float mps_;
  const int end_;
  int i_;  // the next sample to scan

  // The peak open: where it started, its apex, its direction and its two flanks.
  int start_ = 0, apex_ = 0;
  bool inPeak_ = false, apexFound_ = false, negative_ = false;
  float prevDeriv_ = 0.0f;
  FlankPoints rising_{true}, falling_{false};
  std::optional<int> knownStart_;
  // The turns of a falling flank the block scan has not collected yet: only the end of a peak
  // that is taken from its falling flank reads them.
  const ScanMasks* fallingTurns_ = nullptr;
  int fallingFrom_ = 0, fallingTo_ = 0;
  PeakResult candidate_, pending_;
  DerivativeSigns derivative_;

  // See aboveMinHeight.
  const float minHeight_;
  int lowStart_ = -1, lowUpTo_ = -1;
  float lowest_ = 0.0f;
};

}  // namespace

void scanPeaks(CPeakProcess& e, const ScanSetup& setup, bool withNegativeRanges) {
  if (withNegativeRanges)
    PeakScan<false>(e, setup).run();
  else
    PeakScan<true>(e, setup).run();
}

}  // namespace kv::engine
