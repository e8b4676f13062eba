// The computations the control runs over its curves: the repeatability statistics of an
// overlay and the pump cam test.
#include "display/multi_chrom_display.h"

namespace kv {

// The kv:: prefix is needed because the member's own name hides the free function. Rows and groups
// are replaced together, so they come from the same run.
void MultiChromDisplay::ComputeRepeatability() {
  RepeatResult r = kv::ComputeRepeatability(m_vCurves, repeatSettings());
  m_vRepeatRows = std::move(r.rows);
  m_mapGroups = std::move(r.groups);
}

void MultiChromDisplay::AutoOffsetByPeak(int k) {
  kv::AutoOffsetByPeak(m_vCurves, repeatSettings(), k);
}

void MultiChromDisplay::ClearAutoOffsets() { kv::ClearAutoOffsets(m_vCurves); }

void MultiChromDisplay::SetRtUseXOffset(int on) {
  m_bRtUseXOffset = on ? 1 : 0;
  statisticsChanged(false);
}

void MultiChromDisplay::SetAutoOffset(int on, int k) {
  const bool wasOn = m_bAutoOffset != 0, nowOn = on != 0;
  // A new peak number matters only while the offset is on: going from peak 2 to 3 while it is off
  // stores 3 and recomputes nothing.
  const bool change = wasOn != nowOn || (nowOn && k != m_nAutoPeakNo);
  m_bAutoOffset = nowOn ? 1 : 0;
  m_nAutoPeakNo = k;
  if (change) {
    AutoOffsetByPeak(m_nAutoPeakNo);
    ComputeRepeatability();
  }
  changed(false);
}

void MultiChromDisplay::SetRtWindow(int percent) {
  m_nRtWindow = percent;
  // The curves are aligned again with the new window before the statistics are told of the change.
  AutoOffsetByPeak(m_nAutoPeakNo);
  statisticsChanged(false);
}

void MultiChromDisplay::SetNamedOnly(int on) {
  m_bNamedOnly = on ? 1 : 0;
  statisticsChanged(false);
}

std::optional<CamDelays> MultiChromDisplay::EvaluateCam(int first, int count) const {
  // One or two neighbouring curves are accepted, and the whole range must exist before m_vCurves
  // is indexed.
  if (first < 0 || count < 1 || count > 2 || first + count > curveCount()) return std::nullopt;
  std::vector<const std::vector<float>*> curves;
  for (int j = 0; j < count; ++j)
    curves.push_back(&m_vCurves[static_cast<std::size_t>(first + j)].samples);
  return kv::EvaluateCam(curves, GetSamplingValue());
}

CamTestResult MultiChromDisplay::OnCamTest() const {
  const int n = curveCount();
  // Any other number of curves gives the default result, while a failed evaluation gives Invalid.
  if (n < 1 || n > 2) return {};
  std::optional<CamDelays> d = EvaluateCam(0, n);
  if (!d) return {CamTestResult::Invalid, {}};
  return {CamTestResult::Done, {*d}};
}

CamTestResult MultiChromDisplay::OnCamTestList(int mode) const {
  const int n = curveCount();
  // The mode is also the number of curves per evaluation: four curves in mode 2 are taken as 0
  // with 1 and 2 with 3, so an odd count cannot be paired.
  if (n == 0 || (mode != 1 && mode != 2) || (mode == 2 && n % 2 != 0)) return {};
  CamTestResult r{CamTestResult::Done, {}};
  for (int i = 0; i < n; i += mode) {
    std::optional<CamDelays> d = EvaluateCam(i, mode);
    // One failed evaluation discards the rows already gathered.
    if (!d) return {CamTestResult::Invalid, {}};
    r.rows.push_back(*d);
  }
  return r;
}

}  // namespace kv
