// On-line peak detection during a run, the time markers of two-point commands, and the
// second-highest peak. The on-line peaks and baselines are for the picture during the run; the
// saved file is integrated in full when it is opened.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "data/engine/numeric.h"
#include "data/float_math.h"
#include "display/chrom_display.h"

namespace kv {

using engine::toIntSat;

namespace {

// Peaks taller than this (signal units) are taken for an overloaded detector: their baselines
// wait for the end of the run.
constexpr float kTallPeak = 1000.0f;

// With a and b the same peak this is the chord under that one peak; with two peaks it is one line
// from the start of the first to the end of the last.
BaseLine pieceBetween(const PeakResult& a, const PeakResult& b, float endValue) {
  return BaseLine{a.lStart, b.lEnd, a.fStartValue, endValue};
}

// The first piece that starts at or after sample i.
BaseLineMap::iterator firstPieceFrom(BaseLineMap& map, int i) {
  // Keys are (start, end) pairs, so pairing i with the smallest possible end finds a piece that
  // starts exactly at i, whatever its end.
  return map.lower_bound({i, std::numeric_limits<std::int32_t>::min()});
}

}  // namespace

// ---- time markers and the second-highest peak ----------------------------------------------

void ChromDisplay::SetTimeMarker(int which, int index) {
  const int n = sampleCount();
  // With 100 samples, index 250 becomes 99 and -3 becomes 0. With no samples only the lower bound
  // applies.
  index = n > 0 ? std::clamp(index, 0, n - 1) : std::max(index, 0);
  if (which == 0) {
    ResetTimeMarkers();
    m_bShowMarks = 1;
    m_lT1 = index;
  } else {
    m_lT2 = index;
  }
  repaint(false);
}

// -1 means unset, because 0 is a valid sample index.
void ChromDisplay::ResetTimeMarkers() { m_lT1 = m_lT2 = -1; }

// One pass keeps the two highest apex values. Apexes 5, 9, 7 give second = -9999, then 5, then 7.
// With a single peak second keeps the -9999 it was handed, and with no peak it stays 0; both
// return the fallback, as does a second apex of practically 0.
float ChromDisplay::GetSecondPeakValue(float fallback) const {
  float highest = -9999.0f, second = 0.0f;
  for (const PeakResult& p : m_vPeaks) {
    const float v = sampleAtClamped(apexIndexOf(p));
    if (v > highest) {
      second = highest;
      highest = v;
    } else if (v > second) {
      second = v;
    }
  }
  if (std::fabs(second + 9999.0f) < 1e-6f || std::fabs(second) < 1e-6f) return fallback;
  return second;
}

// ---- detector ------------------------------------------------------------------------------

namespace {
// A rise over one width must exceed this many standard deviations of the difference of two
// samples before it counts.
constexpr float kNoiseMargin = 5.0f;
// The noise is estimated over this many recent samples, again after every kNoiseEvery samples.
constexpr int kNoiseSpan = 4096, kNoiseEvery = 1024;

// Noise of single samples over [from, to): the median absolute second difference, scaled for
// Gaussian noise (its second differences have sqrt(6) times its deviation). A smooth signal,
// peaks and drift included, gives (nearly) 0.
float secondDifferenceNoise(const std::vector<float>& v, int from, int to) {
  std::vector<float> d;
  d.reserve(static_cast<std::size_t>(std::max(0, to - from)));
  for (int i = std::max(from, 1); i + 1 < to; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float x = std::fabs(v[k + 1] - 2.0f * v[k] + v[k - 1]);
    // A NaN has no order and would break the selection of the median below.
    if (std::isfinite(x)) d.push_back(x);
  }
  // Too few differences for a usable median: 0 stands for "noise unknown", and the callers then
  // use the plain thresholds.
  if (d.size() < 16) return 0.0f;
  auto mid = d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2);
  std::nth_element(d.begin(), mid, d.end());
  // For Gaussian noise the median absolute value is 0.6745 deviations, so this division turns the
  // median into a deviation. A median is used because the few large differences at a sharp edge
  // hardly move it.
  return *mid / (0.6745f * std::sqrt(6.0f));
}
}  // namespace

// Returns the slope, per minute, that a rise or fall must exceed at sample i. It also refreshes
// onlineNoise_, which the flatness test in OnlineDetect reads, so it has to run before that test.
float ChromDisplay::onlineSlopeThreshold(int i, float t) {
  // When samples are stepped one by one the first estimate comes at sample 64, the next at 1088,
  // then one per 1024 samples. The second condition gives an early estimate instead of waiting for
  // sample 1024.
  if (i >= onlineNoiseAt_ + kNoiseEvery || (onlineNoiseAt_ == 0 && i >= 64)) {
    onlineNoise_ = secondDifferenceNoise(m_vSamples, std::max(0, i - kNoiseSpan), i + 1);
    onlineNoiseAt_ = i;
  }
  const float s = GetSlopeThreshold(t);
  const float wt = GetWidthThreshold(t);
  // Written as negated comparisons so that a NaN also falls back to the plain threshold; a width
  // of 0 would divide by zero below.
  if (!(onlineNoise_ > 0.0f) || !(wt > 0.0f)) return s;
  // Slope times width is the change asked for, so the noise margin is divided by the width. Noise
  // 0.01 and a width of 0.1 min give 5 x 1.414 x 0.01 / 0.1 = about 0.71 per minute; a larger
  // parameter slope wins.
  return std::max(s, kNoiseMargin * std::sqrt(2.0f) * onlineNoise_ / wt);
}

// m_pParam must be set; OnlineDetect checks it before it gets here. The pair is the measured
// change first, the change asked for second.
std::optional<std::pair<float, float>> ChromDisplay::onlineWidthChange(int i, float slope) const {
  const int n = sampleCount();
  if (i < 0 || i >= n) return std::nullopt;
  const float t = static_cast<float>(i) * minutesPerSample();
  const float f = !FloatEqual(m_pParam->Resolution, 0.0f) ? m_pParam->Resolution : 1.0f;
  // Near the end of the data the look-ahead is cut to the last sample while the change asked for
  // stays that of a full width, so the tests there become harder to pass. This is why the detector
  // runs one width behind the newest sample.
  const int j = std::clamp(i + GetWidthInSamples(i), 0, n - 1);
  return std::pair{
      m_vSamples[static_cast<std::size_t>(j)] - m_vSamples[static_cast<std::size_t>(i)],
      slope * GetWidthThreshold(t) * f};
}

// The engine's zeroOffset is named explicitly because this class declares its own function of that
// name, which serves the drawing and depends on the zero flag.
bool ChromDisplay::onlineRiseAt(int i, float slope) const {
  const auto c = onlineWidthChange(i, slope);
  return c &&
         !IsSignalOverRange(m_vSamples[static_cast<std::size_t>(i)] + CPeakProcess::zeroOffset()) &&
         c->first > c->second;
}

// The mirror of the rise test, but without the over-range check, so the way down from an
// over-range top can still count as a fall.
bool ChromDisplay::onlineFallAt(int i, float slope) const {
  const auto c = onlineWidthChange(i, slope);
  return c && c->first < -c->second;
}

void ChromDisplay::resetOnlineDetection() {
  m_bTailBusy = 0;
  m_bPeakStarted = 0;
  m_bFalling = 0;
  m_lPeakStart = 0;
  m_lPeakEnd = 0;
  m_fLastSlope = 0.0f;
  m_WorkPeak = PeakResult{};
  m_PendingPeak = PeakResult{};
  m_mapRiseCand.clear();
  m_mapValleyCand.clear();
  m_lStartCand = -1;
  m_lApexCand = -1;
  m_bNegative = 0;
  m_lBaseDone = 0;
  m_lTailStart = 0;
  onlineNoise_ = 0.0f;
  // Back to 0, so that the next run gets its early noise estimate at sample 64 again.
  onlineNoiseAt_ = 0;
}

void ChromDisplay::catchUpOnlineDetection() {
  if (!m_pParam) return;
  // Keeps the lag of a live run: 1000 samples and a width of 50 end at sample 949, and
  // FinishOnlineDetection later goes on from 950. Step 0 is left out because a step needs the
  // sample before it.
  const int last = sampleCount() - m_lPeakWidthSamples - 1;
  for (int i = 1; i <= last; ++i) OnlineDetect(i);
  if (IsOnlineBaseDue()) UpdateOnlineBaselines(0, 0);
}

// A state machine advanced one sample at a time: a rise opens a peak, a confirmed fall marks its
// apex, and a flat stretch or the next rise closes it through RecordOnlinePeak. Calls must come in
// ascending order, since the turns are found by comparing with the slope of the previous step.
void ChromDisplay::OnlineDetect(int i) {
  const int n = sampleCount();
  if (!m_pParam || !m_bRealTime || i - 1 < 0 || i >= n || m_lSamplePeriod <= 0) return;
  const float dt = minutesPerSample();
  const float t = static_cast<float>(i) * dt;
  int w = m_lPeakWidthSamples;
  // Samples before the lock time or after the stop time change no state, not even m_fLastSlope.
  if (IsBeforeLockTime(t) || t > m_pParam->StopTime) return;

  const auto& y = m_vSamples;
  const float s = onlineSlopeThreshold(i, t);
  const float wt = GetWidthThreshold(t);
  const float d = (y[i] - y[i - 1]) / dt;
  const bool negative = m_bNegative != 0;

  // A rise. Outside a peak every rising sample is tested, not only the turns: a smooth flank
  // turns upwards once, far out where its rise over one width is still below the threshold,
  // and would otherwise never start a peak.
  if (d > 0 && !m_bFalling && (m_fLastSlope <= 0 || !m_bPeakStarted)) {
    if (onlineRiseAt(i, s)) {
      if (!m_bPeakStarted) {
        // The start is the sample before the rise, the lowest point known so far. It is only a
        // candidate: ComputePeakStart picks the final start from the collected turning points when
        // the peak closes.
        m_lStartCand = i - 1;
        m_bPeakStarted = 1;
      }
      m_mapRiseCand.put(y[i - 1], i - 1);
    } else if (m_bPeakStarted) {
      // Once a peak is open, a turn whose rise is below the threshold is still kept as a possible
      // start point.
      m_mapRiseCand.put(y[i - 1], i - 1);
    }
  }
  // The apex.
  if (m_fLastSlope >= 0 && d < 0 && m_bPeakStarted && !negative && onlineFallAt(i, s)) {
    m_bFalling = 1;
    m_lApexCand = i - 1;
  }
  // A valley after the apex (the first index of a value stays).
  if (m_fLastSlope < 0 && d >= 0 && m_bPeakStarted && !negative && m_bFalling)
    m_mapValleyCand.put(y[i - 1], i - 1);

  if (m_bPeakStarted && m_bFalling && m_lStartCand >= 0 && m_lApexCand >= 0) {
    bool flat = false;
    const int window = m_lOnlineWindow;
    // The flat test waits until the window lies wholly more than one width past the apex. With a
    // window of 300, a width of 50 and the apex at 1000, it first runs at sample 1351 and compares
    // it with 1051. A negative window switches it off.
    if (static_cast<long long>(i) - m_lApexCand - w > window && window >= 0 && i - window >= 0)
      flat =
          std::fabs(y[i] - y[i - window]) <
          std::max(GetSlopeThreshold(t) * wt * 5.0f, kNoiseMargin * std::sqrt(2.0f) * onlineNoise_);
    // A new rise closes the current peak at once, even when the signal has not become flat: this
    // is how fused peaks are separated.
    const bool up = !negative && onlineRiseAt(i, s);
    const bool down = negative && onlineFallAt(i, s);
    if (flat || up || down) {
      const bool positive = !negative;
      m_WorkPeak.lPositive = positive ? 1 : 0;
      m_lPeakStart = ComputePeakStart(m_lStartCand, m_mapRiseCand.ordered(), positive);
      if (HasVariableParamTime()) w = GetWidthInSamples(i);
      // The first guess for the end is one width after the apex.
      int end = m_lApexCand + w;
      // The guess lies beyond the examined sample, so the collected valleys may not reach it yet;
      // the end is searched from the apex to one width past i instead.
      if (end > i) {
        end = FindValleyBefore(m_lApexCand, i + w);
      } else {
        const FlankMap& valleys = m_mapValleyCand.ordered();
        if (!valleys.empty()) {
          end = ComputePeakEnd(end, valleys, positive);
          // The chosen valley is not the end if the signal still falls steeply from there to i;
          // the search then continues from that valley.
          if (end < i && GetSlope(end, i) < -s) end = FindValleyBefore(end, i + w);
        } else {
          end = FindValleyAfter(m_lApexCand, std::max(m_lApexCand + w, i + w));
        }
      }
      m_lPeakEnd = end;
      // A peak that was not taken is kept as pending, so that the next one can join it. One that
      // was taken must clear it, or an old pending peak could be joined later.
      if (RecordOnlinePeak() == 0)
        m_PendingPeak = m_WorkPeak;
      else
        m_PendingPeak = PeakResult{};
      m_WorkPeak = PeakResult{};
      m_bFalling = 0;
      m_mapRiseCand.clear();
      m_mapValleyCand.clear();
      m_lStartCand = -1;
      m_lApexCand = -1;
      m_bNegative = 0;
      // This has to come before the branch for a rise, which sets the flag again when both
      // conditions hold in the same step.
      if (flat) m_bPeakStarted = 0;
      if (up) {
        // The next peak starts in the valley just found.
        m_mapRiseCand.put(y[i - 1], i - 1);
        m_lStartCand = i - 1;
        m_bPeakStarted = 1;
      }
    }
  }
  // Stored last, because the tests above compare the new slope with the previous one.
  m_fLastSlope = d;
}

// Builds the peak from m_lPeakStart and m_lPeakEnd, fits it to its predecessor, then tests
// position, range, width, area and height. A peak that passes is listed; one that fails may still
// be merged into the last listed peak. The baselines are updated afterwards if the list calls for
// it.
int ChromDisplay::RecordOnlinePeak() {
  const int N = sampleCount();
  int s = m_lPeakStart, e = m_lPeakEnd;
  if (s >= N || e >= N) return 1;
  if (s < 0 || e <= s || !m_pParam) return 0;
  const auto& y = m_vSamples;
  const float dt = minutesPerSample();
  const int n = peakCount();

  PeakResult P;
  P.lPositive = 1;
  P.lStart = s;
  P.fStartValue = y[s];
  P.lEnd = e;
  P.fEndValue = y[e];

  // A peak that starts right where the last one ended, at the same level, continues it. A
  // start inside the last one's rise would leave it ending before it starts: no join then.
  if (n > 0 || m_PendingPeak.lEnd != 0) {
    // The pending peak is the predecessor only when it ends later than the last listed one;
    // otherwise the listed peak is the nearer neighbour.
    const bool usePending =
        m_PendingPeak.lEnd != 0 && (n == 0 || m_PendingPeak.lEnd > m_vPeaks.back().lEnd);
    PeakResult& L = usePending ? m_PendingPeak : m_vPeaks.back();
    // The gap must be shorter than one second: at a period of 50 ms, 1000 / 50 = 20, so at most 19
    // samples.
    if (L.lEnd != 0 && L.lPositive == P.lPositive && std::fabs(y[s] - L.fEndValue) <= 0.001f &&
        s - L.lEnd < 1000 / m_lSamplePeriod && s > L.lStart) {
      if (!usePending) {
        // The lower of the two points becomes the common boundary: either the last peak is
        // extended to s, or the new one starts where the last one ended. The extended peak is
        // measured again because its bounds changed.
        if (y[s] < L.fEndValue) {
          L.lEnd = s;
          L.fEndValue = y[s];
          ComputePeakAt(n - 1);
        } else {
          P.lStart = L.lEnd;
          P.fStartValue = L.fEndValue;
        }
      } else {
        L.lEnd = s;
        L.fEndValue = y[s];
        ComputePeakData(L);
      }
    }
  }
  // Listed peaks never overlap: a start inside the last one moves to its end.
  if (n > 0 && P.lStart < m_vPeaks.back().lEnd) {
    P.lStart = m_vPeaks.back().lEnd;
    if (P.lStart >= P.lEnd) return 0;
    P.fStartValue = y[P.lStart];
  }
  // The start may have moved above, and the chord below must use the final bounds.
  s = P.lStart;
  e = P.lEnd;

  ComputePeakData(P);
  const bool centred = IsApexCentred(P);
  const bool over = IsBaseOverRange(P);
  // Stored before the acceptance tests, so that a rejected peak is complete when the caller makes
  // it the pending one.
  m_WorkPeak = P;
  bool accepted = false;
  if (centred && !over) {
    // The width search below takes its bounds from the members, so the moved start has to be
    // written back first.
    m_lPeakStart = P.lStart;
    P.fHalfWidth =
        FindWidthAtLevel(m_lPeakStart, m_lPeakEnd, P.fRetTime, P.fHeight, false, std::nullopt);
    m_WorkPeak = P;
    const float t = static_cast<float>(m_lPeakStart) * dt;
    const float wt = GetWidthThreshold(t);
    const float a = GetMinAreaThreshold(t);
    if (P.fHalfWidth >= wt) {
      // Area and height above the chord from start to end.
      const float q = P.fArea - (y[s] + y[e]) * static_cast<float>(e - s) * dt / 2.0f;
      const BaseLine chord{s, e, y[s], y[e]};
      const float h = P.fHeight - chord.valueAt(apexIndexOf(P));
      // The factors convert minutes to milliseconds and signal units to thousandths, the scale of
      // the two limits: a height of 0.5 is compared as 500. Absolute values let a peak below its
      // chord pass as well.
      if (a <= std::fabs(q) * 60000.0f && m_pParam->MinHeight <= std::fabs(h) * 1000.0f) {
        if (MatchComponent(P, true)) {
          P.fFactor1 = 0.0f;
          P.fFactor2 = 0.0f;
        }
        m_vPeaks.push_back(P);
        accepted = true;
      }
    }
  }
  bool merged = false;
  if (!accepted && IsJoinedToLastPeak(P) == -1) {
    ExtendLastPeak(P);
    merged = true;
  }
  // An over-range peak takes over the start of the pending one. If it becomes pending in turn, a
  // chain of such pieces grows from its first start.
  if (m_PendingPeak.lEnd != 0 && over) {
    m_WorkPeak.lStart = m_PendingPeak.lStart;
    m_WorkPeak.fStartValue = m_PendingPeak.fStartValue;
  }
  // n is the count before this call, so n - 1 is the peak merged into. If it already has a piece,
  // the merge alone starts no new baseline round.
  const bool keep = !merged || HasBaseLinePiece(n - 1, false);
  if (peakCount() != n || !keep) UpdateOnlineBaselines(0, 1);
  return accepted || merged ? 1 : 0;
}

bool ChromDisplay::HasBaseLinePiece(int k, bool remove) {
  if (!validPeak(k)) return false;
  const PeakResult& p = m_vPeaks[static_cast<std::size_t>(k)];
  // Pieces are ordered by start: those inside the peak follow its start.
  auto it = m_mapBaseLine.find({p.lStart, p.lEnd});
  if (it == m_mapBaseLine.end()) {
    it = firstPieceFrom(m_mapBaseLine, p.lStart);
    // Skips pieces that start inside the peak but end beyond it. For a peak from 100 to 200, piece
    // (100, 350) is passed over and (120, 180) is found.
    while (it != m_mapBaseLine.end() && it->first.first <= p.lEnd && it->first.second > p.lEnd)
      ++it;
    if (it != m_mapBaseLine.end() && it->first.first > p.lEnd) it = m_mapBaseLine.end();
  }
  if (it == m_mapBaseLine.end()) return false;
  if (remove) {
    // The vertical lines of the peak go together with its piece, or they would be left without a
    // baseline.
    m_mapBaseLine.erase(it);
    RemoveVBaseLines(k);
  }
  return true;
}

// ---- baselines during the run --------------------------------------------------------------

int ChromDisplay::IsOnlineBaseDue() const {
  const int n = peakCount();
  if (!m_pParam || n == 0) return 0;
  const int N = sampleCount();
  if (m_pParam->Drift == 0.0f) {
    // Without drift only a single unsettled last peak is handled here; earlier ones are settled
    // when the next peak is recorded.
    if (m_lBaseDone != n - 1) return 0;
    const PeakResult& L = m_vPeaks.back();
    const float tLast = static_cast<float>(N) * minutesPerSample();
    // The quiet stretch after the peak must be longer than the peak itself: one from 1000 to 1200
    // is due once there are more than 1400 samples, provided the signal has stayed level since its
    // end.
    return (L.lEnd - L.lStart) < (N - L.lEnd) &&
                   std::fabs(GetSlope(N - 1, L.lEnd)) < GetSlopeThreshold(tLast) &&
                   L.fHeight < kTallPeak
               ? 1
               : 0;
  }
  const int b = m_lBaseDone;
  if (b < 0 || b >= n) return 0;
  const PeakResult& B = m_vPeaks[static_cast<std::size_t>(b)];
  return IsUnderDrift(B.lStart, B.fStartValue, m_vPeaks.back()) ? 1 : 0;
}

// Works in two stages: tail runs are found and settled first, then the peaks from m_lBaseDone on
// get a common fused baseline. With all set, nothing waits for later peaks; with checkGap set, the
// last peak is held back.
void ChromDisplay::UpdateOnlineBaselines(int all, int checkGap) {
  const int n = peakCount();
  if (n == 0) return;
  int s = 0, e = 0;
  const bool open = GetOpenSplit(s, e) != 0;
  const int s0 = s, e0 = e;
  bool tail = FindTailRange(s, e, open);
  // e = 0 marks a tail run whose end is not known yet. At the end of the run it is closed at the
  // last peak.
  if (tail && e == 0 && all) e = n - 1;
  if (open && e != 0)
    SetLastSplit(s, e);
  else if (tail && (!open || (s != s0 && e != e0)))
    AddSplit(s, e);
  if (tail && !m_bTailBusy) {
    if (e <= 0) {
      // The run is still open: only the newest peak is passed on, as the earlier ones had their
      // turn when they were recorded.
      ApplyTailBaseLines(n - 1);
    } else if (e < n - 1) {
      m_bTailBusy = 1;
      ApplyTailBaseLines(e);
      m_bTailBusy = 0;
      tail = false;
    } else {
      ApplyTailBaseLines(n - 1);
    }
  }
  // While a tail run is open its final line is unknown, so the fused baselines behind it are held
  // back.
  if ((tail && e == 0) || m_vPeaks.back().fHeight > kTallPeak) return;

  const int b = std::max(m_lBaseDone, 0);
  if (b >= n) return;
  BaseLineMap run;
  int next = b;
  const PeakResult& B = m_vPeaks[static_cast<std::size_t>(b)];
  if (all) {
    BuildFusedBaseLine(b, n - 1, run);
    next = n;
  } else if (m_pParam && m_pParam->Drift != 0.0f) {
    if (IsUnderDrift(B.lStart, B.fStartValue, m_vPeaks.back())) {
      BuildFusedBaseLine(b, n - 1, run);
      next = n;
    }
  } else {
    int j = n - 1;
    bool ends = true;
    if (checkGap) {
      if (n < 2) return;
      // The last peak may still be extended by a merge, so only those before it are settled, and
      // only if the gap to it is wide enough for the half width of its neighbour. With n = 5 and b
      // = 2, peaks 2 and 3 are settled and next becomes 4.
      j = n - 2;
      const PeakResult& p = m_vPeaks[static_cast<std::size_t>(n - 2)];
      ends = IsSpanWiderThan(m_vPeaks.back().lStart - p.lEnd, p.fHalfWidth);
    }
    if (ends && j >= b) {
      BuildFusedBaseLine(b, j, run);
      next = j + 1;
    }
  }
  if (!run.empty()) {
    // Plain fused runs carry " BB" codes; tail runs label their own peaks.
    ApplyRunBaselines(b, next, run, false);
    // Moves on only when a baseline was built, so the same peaks are tried again at the next call
    // otherwise.
    m_lBaseDone = next;
  }
}

// Has two modes. With an open split, first is given and the end of its run is searched; without
// one, the last two peaks are checked for the start of a new run. A result of true with last = 0
// means that the run is still open.
bool ChromDisplay::FindTailRange(int& first, int& last, bool fromSplit) const {
  const int n = peakCount();
  if (n <= 1) return false;
  const int N = sampleCount();
  float base = 0.0f;
  // The mean of the first five samples serves as the signal level that heights are measured from;
  // with fewer than six samples it is taken as 0.
  if (N >= 6) {
    for (int i = 0; i < 5; ++i) base += m_vSamples[static_cast<std::size_t>(i)];
    base /= 5.0f;
  }
  // Height over half width per second; a peak without a width is as steep as can be.
  auto steep = [&](const PeakResult& p) {
    const float rise = p.fHeight - base;
    if (p.fHalfWidth == 0.0f) return rise != 0.0f;
    // Half widths are in minutes: a rise of 600 with a half width of 0.1 min gives 600 / 6 = 100
    // per second.
    return std::fabs(rise / (p.fHalfWidth * 60.0f)) > GetTailThreshold(p.fHalfWidth);
  };
  if (fromSplit) {
    const float width = m_pParam ? m_pParam->MinWidth : 1.0f;
    // The slope before a peak is taken over ten minimum widths, but at least 50 samples: 5 s at a
    // period of 100 ms gives 500 samples.
    const int d =
        std::max(50, toIntSat(width * 1000.0f / static_cast<float>(m_lSamplePeriod) * 10.0f));
    const float dt = minutesPerSample();
    for (int k = std::max(first + 1, 0); k < n; ++k) {
      const PeakResult& p = m_vPeaks[static_cast<std::size_t>(k)];
      const float sl = GetSlope(p.lStart, std::max(p.lStart - d, 0));
      const float S = GetSlopeThreshold(static_cast<float>(p.lStart) * dt);
      // The run ends before peak k if that peak is steep enough to have a tail of its own, or if
      // the signal ahead of it falls only slightly, meaning the tail has levelled out.
      if (steep(p) || (-S < sl && sl < 0.0f)) {
        last = k - 1;
        return true;
      }
    }
    return true;
  }
  const PeakResult& P = m_vPeaks[static_cast<std::size_t>(n - 2)];
  const PeakResult& Q = m_vPeaks[static_cast<std::size_t>(n - 1)];
  // A new tail run needs a tall, steep peak followed by a lower one; the taller one becomes its
  // first peak.
  if (P.fHeight > Q.fHeight && steep(P) && !IsInDropEvent(P.fRetTime)) {
    first = n - 2;
    last = 0;
    return true;
  }
  return false;
}

// Settles peak k as a member of a tail run. While the signal at its end is not below that at the
// start, peaks are collected from m_lTailStart; once it is, they share one falling line. When k is
// the last of its split interval, the line under the whole run is drawn as well.
void ChromDisplay::ApplyTailBaseLines(int k) {
  // Each round settles part of a tail run and moves its start forward, so it ends.
  for (int round = 0; round <= peakCount() + 1; ++round) {
    if (!validPeak(k)) return;
    int first = 0, last = 0;
    const bool inInterval = FindSplitInterval(k, first, last) != 0;
    // The tailing peak itself gets its baseline only when the run is complete.
    if (k == first) return;
    const auto& y = m_vSamples;
    PeakResult& K = m_vPeaks[static_cast<std::size_t>(k)];
    bool again = false;
    // The peak ends lower than it starts, so a falling line fits under it alone and no group is
    // needed.
    if (K.fStartValue > K.fEndValue && m_lTailStart == 0) {
      int st = K.lStart, en = K.lEnd;
      AddBaseLineSegment(&st, &en, k, k, true);
      if (st != K.lStart || en != K.lEnd) {
        K.lStart = st;
        K.fStartValue = y[static_cast<std::size_t>(st)];
        K.lEnd = en;
        K.fEndValue = y[static_cast<std::size_t>(en)];
        ComputePeakAt(k);
      }
      m_mapBaseLine[{K.lStart, K.lEnd}] = BaseLine{K.lStart, K.lEnd, K.fStartValue, K.fEndValue};
      K.setType("TBB");
    } else if (m_lTailStart == 0) {
      m_lTailStart = k;
    } else if (validPeak(m_lTailStart) &&
               m_vPeaks[static_cast<std::size_t>(m_lTailStart)].fStartValue > K.fEndValue) {
      const int b = m_lTailStart;
      PeakResult& B = m_vPeaks[static_cast<std::size_t>(b)];
      int st = B.lStart, en = K.lEnd;
      AddBaseLineSegment(&st, &en, b, k, true);
      // Only the end of the common line was moved. If it still lies inside K, K is shortened;
      // otherwise the line ends under an earlier peak.
      if (st == B.lStart && en != K.lEnd) {
        if (K.lStart < en) {
          K.lEnd = en;
          K.fEndValue = y[static_cast<std::size_t>(en)];
          ComputePeakAt(k);
        } else {
          int o = k - 1;
          while (o >= b && m_vPeaks[static_cast<std::size_t>(o)].lStart >= en) --o;
          // Peak o, the last one that starts before the new end, is cut there and the group is
          // settled up to it. The remaining peaks form a new group from o + 1 and go through
          // another round.
          if (o >= b) {
            PeakResult& O = m_vPeaks[static_cast<std::size_t>(o)];
            O.lEnd = en;
            O.fEndValue = y[static_cast<std::size_t>(en)];
            ComputePeakAt(o);
            ApplyBaseToPeaks(b, o + 1, pieceBetween(B, O, O.fEndValue), true);
            m_lTailStart = o + 1;
            again = true;
          }
        }
      } else if (st != B.lStart) {
        // The start of the common line was moved. If it has left peak B, the peaks before m are
        // settled with their own line and the group goes on from m; no extra round is needed
        // because the step below settles m to k.
        if (st < B.lEnd) {
          B.lStart = st;
          B.fStartValue = y[static_cast<std::size_t>(st)];
          ComputePeakAt(b);
        } else {
          int m = b + 1;
          while (m <= k && !(st < m_vPeaks[static_cast<std::size_t>(m)].lEnd)) ++m;
          if (m <= k) {
            PeakResult& M = m_vPeaks[static_cast<std::size_t>(m)];
            M.lStart = st;
            M.fStartValue = y[static_cast<std::size_t>(st)];
            ComputePeakAt(m);
            const PeakResult& before = m_vPeaks[static_cast<std::size_t>(m - 1)];
            ApplyBaseToPeaks(b, m, pieceBetween(B, before, before.fEndValue), true);
            m_lTailStart = m;
          }
        }
      }
      if (!again) {
        const PeakResult& T = m_vPeaks[static_cast<std::size_t>(m_lTailStart)];
        ApplyBaseToPeaks(m_lTailStart, k + 1, pieceBetween(T, K, K.fEndValue), true);
        m_lTailStart = 0;
      }
    }
    if (again) continue;

    if (inInterval && k == last && validPeak(first)) {
      // The interval ends with a group that never found a falling line: each of its peaks gets its
      // own chord.
      if (m_lTailStart != 0) {
        for (int j = m_lTailStart; j <= k; ++j) {
          const PeakResult& p = m_vPeaks[static_cast<std::size_t>(j)];
          m_mapBaseLine[{p.lStart, p.lEnd}] =
              BaseLine{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
        }
        m_lTailStart = 0;
      }
      const int p0 = std::clamp(m_lBaseDone, 0, peakCount() - 1);
      int fitted = p0;
      FitSplitBaseLine(&fitted, last);
      if (fitted > p0 && validPeak(fitted)) {
        const PeakResult& F = m_vPeaks[static_cast<std::size_t>(fitted)];
        ApplyBaseToPeaks(p0, fitted,
                         pieceBetween(m_vPeaks[static_cast<std::size_t>(p0)], F, F.fEndValue),
                         false);
        m_lBaseDone = fitted;
      }
      const int bd = std::clamp(m_lBaseDone, 0, peakCount() - 1);
      const PeakResult& D = m_vPeaks[static_cast<std::size_t>(bd)];
      const PeakResult& Fst = m_vPeaks[static_cast<std::size_t>(first)];
      const PeakResult& Lst = m_vPeaks[static_cast<std::size_t>(last)];
      // Peaks before the tailing one are still unsettled, so a vertical line at its start leads
      // down to the line from the first of them to the end of the run.
      if (bd != first) {
        const BaseLine r = pieceBetween(D, Lst, Lst.fEndValue);
        m_mapVBaseLine[Fst.lStart] =
            BaseLine{Fst.lStart, Fst.lStart, Fst.fStartValue, r.valueAt(Fst.lStart)};
      }
      const BaseLine whole = pieceBetween(Fst, Lst, Lst.fEndValue);
      m_mapBaseLine[{Fst.lStart, Lst.lEnd}] = whole;
      // The tailing peak itself stands on the line under its whole run.
      ComputePeakAt(first);
      PeakResult& T = ComputePeakHeight(first, whole);
      // Only the trapezoid under the tailing peak's own span is taken off, although the line
      // reaches to the end of the run. The area must be the raw one, hence the new measurement
      // before it.
      T.fArea -= (whole.valueAt(T.lStart) + whole.valueAt(T.lEnd)) *
                 static_cast<float>(T.lEnd - T.lStart) * minutesPerSample() / 2.0f;
      if (T.type().empty()) T.setType("TBB");
      if (bd < first) {
        const BaseLine lead{D.lStart, Fst.lStart, D.fStartValue, Fst.fStartValue};
        ApplyBaseToPeaks(bd, first, lead, true);
      }
      m_lBaseDone = last + 1;
    }
    return;
  }
}

BaseLine ChromDisplay::FindRunSegment(const BaseLineMap& run, int k) const {
  if (!validPeak(k)) return {};
  const PeakResult& p = m_vPeaks[static_cast<std::size_t>(k)];
  // The segment must cover the whole peak. When none does, the returned default has lEnd = 0,
  // which ApplyRunBaselines takes as "leave this peak alone".
  for (const auto& [key, seg] : run)
    if (key.first <= p.lStart && p.lEnd <= key.second) return seg;
  return {};
}

void ChromDisplay::ApplyRunBaselines(int from, int to, const BaseLineMap& run, bool tail) {
  for (int k = std::max(from, 0); k < to && k < peakCount(); ++k) {
    const BaseLine seg = FindRunSegment(run, k);
    if (seg.lEnd != 0) ApplyBaseToPeaks(k, k + 1, seg, tail);
  }
}

// Splits one line under several peaks into a piece per peak in [first, last) and sets height, area
// and type code from it. Peak bounds can change here, so callers should not rely on values read
// before.
void ChromDisplay::ApplyBaseToPeaks(int first, int last, const BaseLine& segment, bool tail) {
  const auto& y = m_vSamples;
  const int N = sampleCount();
  // Without samples the clamps below would have an upper bound of -1, below the lower one.
  if (N == 0) return;
  for (int k = std::max(first, 0); k < last && k < peakCount(); ++k) {
    PeakResult& P = m_vPeaks[static_cast<std::size_t>(k)];
    const bool positive = P.lPositive != 0;
    char code[4] = {tail ? 'T' : ' ', 'B', 'B', 0};
    bool dropStart = false, dropEnd = false;
    // Each end either drops to the segment (a valley above it) or may move to a tangent point
    // of the peak's own chord.
    auto settle = [&](bool atStart) {
      const int i = atStart ? P.lStart : P.lEnd;
      const float v = atStart ? P.fStartValue : P.fEndValue;
      if (!IsOffSegmentEnds(i, v, segment)) return;
      const float b = segment.valueAt(i);
      if (b < v) {
        // The key is the sample index, so a valley shared by two neighbouring peaks is stored
        // once. With a signal of 5 and a line at 3, the vertical line runs from 5 to 3 and this
        // end gets the code V.
        m_mapVBaseLine[i] = BaseLine{i, i, v, b};
        (atStart ? dropStart : dropEnd) = true;
        code[atStart ? 1 : 2] = 'V';
        return;
      }
      int st = P.lStart, en = P.lEnd;
      AddBaseLineSegment(&st, &en, k, k, positive);
      st = std::clamp(st, 0, N - 1);
      en = std::clamp(en, 0, N - 1);
      // A moved pair of bounds is taken only if the peak keeps a positive length.
      if ((st != P.lStart || en != P.lEnd) && st < en) {
        P.lStart = st;
        P.fStartValue = y[static_cast<std::size_t>(st)];
        P.lEnd = en;
        P.fEndValue = y[static_cast<std::size_t>(en)];
      }
    };
    // The start goes first; its tangent search may move both ends, and the end is then tested at
    // its new place.
    settle(true);
    settle(false);
    const BaseLine piece{P.lStart, P.lEnd, dropStart ? segment.valueAt(P.lStart) : P.fStartValue,
                         dropEnd ? segment.valueAt(P.lEnd) : P.fEndValue};
    // A piece left from an earlier settling of this peak would be drawn as well.
    for (auto it = firstPieceFrom(m_mapBaseLine, P.lStart);
         it != m_mapBaseLine.end() && it->first.first <= P.lEnd;)
      it = it->first.second <= P.lEnd ? m_mapBaseLine.erase(it) : std::next(it);
    m_mapBaseLine[{piece.lStart, piece.lEnd}] = piece;
    // The raw measurement again, then height and area above the piece: settling the same peak
    // twice must not take the piece's area off twice.
    ComputePeakAt(k);
    ComputePeakHeight(k, piece);
    // The trapezoid under the piece: with values 1 and 3 over 100 samples of 0.001 min, (1 + 3) x
    // 0.1 / 2 = 0.2 is taken off.
    P.fArea -= (piece.fStartValue + piece.fEndValue) *
               static_cast<float>(piece.lEnd - piece.lStart) * minutesPerSample() / 2.0f;
    P.setType(code);
  }
}

void ChromDisplay::FinishOnlineDetection() {
  const int n = sampleCount();
  // During the run the detector last examined sample n - w - 1: every later one is examined now.
  const int from = n - m_lPeakWidthSamples;
  // With 1000 samples and a width of 50, samples 950 to 999 are examined here. In a run shorter
  // than one width the loop starts at 0, where OnlineDetect returns at once.
  if (from + 1 >= 0)
    for (int j = std::max(from, 0); j <= n - 1; ++j) OnlineDetect(j);
  // Both candidates are set only while a peak has passed its apex and is not closed. A rise that
  // never reached an apex is not recorded.
  if (m_bRealTime && m_pParam && m_lApexCand >= 0 && m_lStartCand >= 0) {
    const bool positive = !m_bNegative;
    m_WorkPeak.lPositive = positive ? 1 : 0;
    m_lPeakStart = ComputePeakStart(m_lStartCand, m_mapRiseCand.ordered(), positive);
    // The peak ends at its valley among the last samples; the end of the peak closed before
    // it is no guess for this one.
    const FlankMap& valleys = m_mapValleyCand.ordered();
    const int guess = std::min(m_lApexCand + m_lPeakWidthSamples, n - 1);
    int end = valleys.size() < 2 ? FindValleyAfter(m_lApexCand, n - 1)
                                 : ComputePeakEnd(guess, valleys, positive);
    // The end has to lie after the apex; if no such valley was found, the peak runs to the last
    // sample.
    if (end <= m_lApexCand) end = n - 1;
    m_lPeakEnd = end;
    RecordOnlinePeak();
  }
  UpdateOnlineBaselines(1, 1);
  repaint(false);
}

}  // namespace kv
