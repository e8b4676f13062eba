// Thresholds in force at a time, time-programmed parameters and the small tests built on them.
#include <algorithm>
#include <cmath>

#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/float_math.h"

namespace kv {

using engine::toIntSat;

namespace {

// How often n can be halved before it reaches 0: 0 for n <= 0, 1 for 1, 2 for 2..3, ...
int halvings(std::int32_t n) {
  int c = 0;
  // Counts the binary digits of n: 5 goes to 2, 1 and 0 for a result of 3. The count can't pass
  // 31, so the power of two the callers build from it stays finite.
  while (n > 0) {
    n /= 2;
    ++c;
  }
  return c;
}

// The threshold rules divide a time by VarParamTime, so a zero must count as off along with
// kNoTime.
bool variableTimeOn(const AnalysisParam& p) {
  return !FloatEqual(p.VarParamTime, kNoTime) && !FloatEqual(p.VarParamTime, 0.0f);
}

}  // namespace

// Gives positions in HandEvents in stored order, whether or not an event is enabled or
// UseHandEvents is set. The positions go stale once the list is changed.
std::vector<int> CPeakProcess::GetEventsOfType(int type) const {
  std::vector<int> out;
  if (!m_pParam) return out;
  for (std::size_t i = 0; i < m_pParam->HandEvents.size(); ++i)
    if (m_pParam->HandEvents[i].EventType == type) out.push_back(static_cast<int>(i));
  return out;
}

// The first enabled event in list order wins where several cover t, and both ends of its span
// count as inside. On false, value is left as it was, so callers can load their default into it
// beforehand.
bool CPeakProcess::GetTimedParam(int type, float t, float& value) const {
  if (!m_pParam || !m_pParam->UseHandEvents || m_pParam->HandEvents.empty()) return false;
  for (const HandEvent& ev : m_pParam->HandEvents) {
    if (ev.EventType == type && ev.Enabled && ev.StartMin <= t && t <= ev.EndMin) {
      value = ev.Value;
      return true;
    }
  }
  return false;
}

float CPeakProcess::GetSlopeThreshold(float t) const {
  if (!m_pParam) return 0.1f;
  float v = 0.0f;
  // An event's value is taken unscaled and is never halved with time; only the method's own Slope
  // gets the factor 0.001 and the halving below.
  if (GetTimedParam(2, t, v)) return FloatEqual(v, 0.0f) ? 0.1f : v;
  v = m_pParam->Slope * 0.001f;
  if (FloatEqual(v, 0.0f)) v = 0.1f;
  // With VarParamTime 10, time 5 leaves v alone, 10 halves it and 25 gives halvings(2) = 2, a
  // quarter.
  if (variableTimeOn(*m_pParam)) v = std::ldexp(v, -halvings(toIntSat(t / m_pParam->VarParamTime)));
  return v;
}

// Returned in minutes, from settings divided by 60. It doubles at the same times at which the
// slope threshold halves: MinWidth 6 with VarParamTime 10 gives 0.1 at time 5 and 0.4 at time 25.
// An event's width is not doubled.
float CPeakProcess::GetWidthThreshold(float t) const {
  if (!m_pParam) return 1.0f / 60.0f;
  float v = 0.0f;
  if (GetTimedParam(1, t, v)) return v / 60.0f;
  float w = m_pParam->MinWidth / 60.0f;
  if (variableTimeOn(*m_pParam))
    w = std::ldexp(1.0f, halvings(toIntSat(t / m_pParam->VarParamTime))) * m_pParam->MinWidth /
        60.0f;
  return w;
}

float CPeakProcess::GetMinAreaThreshold(float t) const {
  if (!m_pParam) return 10.0f;
  float v = m_pParam->MinArea;
  // The result can be ignored: without a matching event v still holds MinArea.
  GetTimedParam(4, t, v);
  return v;
}

float CPeakProcess::GetLockTime() const {
  if (!m_pParam) return 0.0f;
  float v = m_pParam->LockTime;
  // Looked up at time 0, so an event replaces the lock time only if its span includes 0.
  GetTimedParam(5, 0.0f, v);
  return v;
}

bool CPeakProcess::IsBeforeLockTime(float t) const { return GetLockTime() > t; }

bool CPeakProcess::HasVariableParamTime() const {
  // 0 counts as on here, unlike in the threshold rules.
  return m_pParam && !FloatEqual(m_pParam->VarParamTime, kNoTime);
}

// Turns the width in minutes into a sample count, cut to a whole number: 0.1 minutes at a period
// of 50 gives 0.1 * 60000 / 50 = 120 samples when the resolution factor is 1. A Resolution of 0
// counts as 1.
int CPeakProcess::widthInSamplesAt(int i) const {
  if (!m_pParam || m_lSamplePeriod <= 0) return 50;
  float w = GetWidthThreshold(static_cast<float>(i) * minutesPerSample());
  if (FloatEqual(w, 0.0f)) w = 0.016666668f;
  const float f = FloatEqual(m_pParam->Resolution, 0.0f) ? 1.0f : m_pParam->Resolution;
  // Bounded: callers add the width to sample indices, and an absurd method (a factor of 1e24, a
  // negative width) must not overflow them. No run is long enough to reach the bound.
  constexpr std::int32_t kMaxWidth = 1 << 28;
  const std::int32_t w0 = toIntSat(static_cast<double>(f) * w * 60000.0 / m_lSamplePeriod);
  return std::clamp(w0, 0, kMaxWidth);
}

float CPeakProcess::GetSlope(int from, int to) const {
  if (from == to || m_lSamplePeriod <= 0) return 0.0f;
  // The difference is taken in double because two far apart ints could overflow. Swapping from and
  // to flips both signs, so the slope stays the same.
  const double span = static_cast<double>(to) - static_cast<double>(from);
  return (sampleAt(to) - sampleAt(from)) / minutesPerSample() / static_cast<float>(span);
}

float CPeakProcess::GetTailThreshold(float w) const {
  if (!m_pParam) return 5.0f;
  // Cut to a whole number, so a Slope from 0 to just under 70 makes the three narrow bands return
  // 0. A Slope of 150 gives k = 2; with TailMode 1 and w = 0.1 the result is 2 * 80 * 0.5 = 80.
  const int k = toIntSat(m_pParam->Slope / 70.0);
  // Modes outside 0..2 are treated like the adaptive mode.
  const float m = m_pParam->TailMode == 1 ? 0.5f : (m_pParam->TailMode == 2 ? 4.0f : 1.0f);
  if (w < 0.04f) return static_cast<float>(k) * 320.0f * m;
  if (w < 0.16f) return static_cast<float>(k) * 80.0f * m;
  if (w < 0.64f) return static_cast<float>(k) * 20.0f * m;
  return 5.0f;
}

bool CPeakProcess::IsInDropEvent(float t) const {
  if (!m_pParam || !m_pParam->UseHandEvents || m_pParam->HandEvents.empty() || m_lSamplePeriod <= 0)
    return false;
  // The test is made on sample indices with both ends left out: an event from sample 10 to 12
  // covers only sample 11, and one whose ends are neighbours covers none.
  const int i = toIntSat(t * 60000.0f / static_cast<float>(m_lSamplePeriod));
  const float mps = minutesPerSample();
  for (int type : {7, 8}) {
    for (const HandEvent& ev : m_pParam->HandEvents) {
      if (ev.EventType != type || !ev.Enabled) continue;
      const int s = toIntSat(ev.StartMin / mps), e = toIntSat(ev.EndMin / mps);
      if (s < i && i < e) return true;
    }
  }
  return false;
}

void CPeakProcess::buildNegativeRanges(bool force) {
  // Cleared before the checks, so that an early return leaves no ranges of an earlier run behind.
  // The new ones keep the order of the event list and may overlap.
  m_vNegRanges.clear();
  if (!m_pParam || !(m_pParam->UseHandEvents || force) || m_pParam->HandEvents.empty() ||
      m_lSamplePeriod <= 0)
    return;
  const float mps = minutesPerSample();
  for (const HandEvent& ev : m_pParam->HandEvents)
    if (ev.EventType == 17 && ev.Enabled)
      m_vNegRanges.emplace_back(toIntSat(ev.StartMin / mps), toIntSat(ev.EndMin / mps));
}

// The vectors run in parallel: starts[k] and ends[k] come from the same event. False means that
// both are empty.
bool CPeakProcess::forcedTailRanges(std::vector<std::int32_t>& starts,
                                    std::vector<std::int32_t>& ends) const {
  starts.clear();
  ends.clear();
  if (!m_pParam || !m_pParam->UseHandEvents || m_pParam->HandEvents.empty() || m_lSamplePeriod <= 0)
    return false;
  const float mps = minutesPerSample();
  for (const HandEvent& ev : m_pParam->HandEvents) {
    if (ev.EventType != 16 || !ev.Enabled) continue;
    starts.push_back(toIntSat(ev.StartMin / mps));
    ends.push_back(toIntSat(ev.EndMin / mps));
  }
  return !starts.empty();
}

bool CPeakProcess::PassesMinimums(const PeakResult& p, bool subtractChord, bool checkWidth) const {
  if (!m_pParam) return true;
  return passesAreaMinimum(p, subtractChord) && passesOtherMinimums(p, subtractChord, checkWidth);
}

bool CPeakProcess::passesMinimumsSettling(PeakResult& p) const {
  if (!m_pParam) return true;
  // Height and width are checked first, so a peak they reject never reaches settleArea, which may
  // change p. The area test has to follow it to judge the settled peak.
  if (!passesOtherMinimums(p, false, true)) return false;
  settleArea(p);
  return passesAreaMinimum(p, false);
}

bool CPeakProcess::passesAreaMinimum(const PeakResult& p, bool subtractChord) const {
  const float mps = minutesPerSample();
  float a = p.fArea;
  if (subtractChord)
    a -= (p.fStartValue + p.fEndValue) * mps * static_cast<float>(p.lEnd - p.lStart) / 2.0f;
  // The threshold is the one at the peak's start, and the size is compared without its sign, so
  // negative peaks can pass. An area of 0.001 is judged as 60.
  return GetMinAreaThreshold(static_cast<float>(p.lStart) * mps) <= std::fabs(a) * 60000.0f;
}

// Reads m_pParam without a check; both callers have returned already when it is null.
bool CPeakProcess::passesOtherMinimums(const PeakResult& p, bool subtractChord,
                                       bool checkWidth) const {
  float h = p.fHeight;
  if (subtractChord) h -= (p.fStartValue + p.fEndValue) / 2.0f;
  // Written as a negated <= so that a NaN height fails as well.
  if (!(m_pParam->MinHeight <= std::fabs(h) * 1000.0f)) return false;
  if (!checkWidth) return true;
  const float least = GetWidthThreshold(static_cast<float>(p.lStart) * minutesPerSample());
  return p.fHalfWidth >= least || clearPeakWideEnough(p, least);
}

bool CPeakProcess::clearPeakWideEnough(const PeakResult& p, float least) const {
  // The raw half width is taken in whole samples, from the highest sample of a noisy top and on
  // the raw signal: a clear peak as wide as the threshold comes out a sample or so short in
  // some draws of the noise, and one on a steep rise never falls back to its half height at all.
  return !m_vSamples.empty() && heightAboveChord(p) > kClearPeak * noiseLevel() &&
         halfWidthAboveBase(p) >= least;
}

// Relies on the peaks being ordered by start, since the search stops at the first one that begins
// after i. A start on or past an apex belongs to the next peak, up to n after the last; an end
// before an apex belongs to the peak before.
int CPeakProcess::PeakIndexAt(int i, bool forStart) const {
  const int n = peakCount();
  if (n == 0) return -1;
  for (int k = 0; k < n; ++k) {
    const PeakResult& p = m_vPeaks[k];
    if (p.lStart <= i && i <= p.lEnd) {
      const int apex = apexIndexOf(p);
      if (forStart && i < apex) return k;
      if (!forStart && i < apex && k > 0) return k - 1;
      // An end exactly on the apex matches neither test. If the next peak begins later, or there
      // is none, the returns below still give k.
      if (!forStart && i > apex && !isTailStart(k)) return k;
    } else if (p.lStart > i) {
      return forStart ? k : k - 1;
    }
  }
  return forStart ? n : n - 1;
}

void CPeakProcess::FitLineRange(float a, float b, double& intercept, double& slope,
                                double& r2) const {
  if (b < a) std::swap(a, b);  // a reversed range is the same range
  const int n = sampleCount();
  const float mps = minutesPerSample();
  // The early returns leave intercept, slope and r2 untouched, so the caller must set them
  // beforehand.
  if (n == 0 || mps <= 0.0f) return;
  int s = toIntSat(a / mps);
  if (s >= n) return;
  s = std::max(s, 0);
  const int e = std::min(toIntSat(b / mps), n - 1);
  if (e < s) return;  // the whole range lies before the first sample
  r2 = 1.0;
  double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
  for (int i = s; i <= e; ++i) {
    const double x = static_cast<double>(static_cast<float>(i) * mps);
    const double y = m_vSamples[i];
    sx += x;
    sxx += x * x;
    sy += y;
    syy += y * y;
    sxy += x * y;
  }
  const double cnt = e - s + 1;
  const double d = cnt * sxx - sx * sx;
  // A single sample makes d zero and has no slope of its own, so the line y = x stands in for the
  // division.
  if (FloatEqual(static_cast<float>(d), 0.0f)) {
    slope = 1.0;
    intercept = 0.0;
  } else {
    slope = (cnt * sxy - sx * sy) / d;
    intercept = (sxx * sy - sx * sxy) / d;
  }
  const double vxx = sxx - sx * sx / cnt, vyy = syy - sy * sy / cnt, vxy = sxy - sx * sy / cnt;
  // A flat signal or a single sample has no spread to divide by and counts as a perfect fit, r2 =
  // 1.
  const double r = (vxx != 0.0 && vyy != 0.0) ? vxy / std::sqrt(vxx * vyy) : 1.0;
  r2 = r * r;
}

}  // namespace kv
