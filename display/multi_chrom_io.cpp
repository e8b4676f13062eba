// The control's multi-chromatogram file: what it stores of the control and takes back.
#include "display/multi_chrom_display.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/float_math.h"

namespace kv {

namespace {

// Pins a value to the range of T instead of wrapping: 40000 becomes 32767 as int16, where a plain
// cast would give -25536.
template <typename T>
T saturate(std::int32_t v) {
  return static_cast<T>(
      std::clamp<std::int32_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Offsets read from a file can hold any bit pattern. Just these three are cleaned; fScanEnd stays
// as read.
void sanitize(CurveInfo& c) {
  for (float* v : {&c.fAutoOffset, &c.fXOffset, &c.fYOffset})
    if (!std::isfinite(*v)) *v = 0.0f;
}

}  // namespace

MultiFileStatus MultiChromDisplay::SaveMultiFile(const std::string& path,
                                                 const MultiPrintInfo& info) const {
  MultiChromHead head;
  head.windowFlag = m_bOverlay != 0 ? 1 : 0;
  head.autoOffset = saturate<std::int16_t>(m_bAutoOffset);
  head.rtWindow = saturate<std::int16_t>(m_nRtWindow);
  head.autoPeakNo = m_nAutoPeakNo;
  head.rtUseXOffset = static_cast<std::int8_t>(m_bRtUseXOffset & 0xFF);
  head.namedOnly = static_cast<std::uint8_t>(m_bNamedOnly & 0xFF);
  SrcFileHeader h;
  FillSrcHeader(h, sampleCount());
  // Comes after FillSrcHeader, so that the fill cannot overwrite the slot.
  setZeroOffset(h, m_fZeroOffset);
  return writeMultiChromFile(path, head, h, m_vCurves, m_vRepeatRows, info);
}

void MultiChromDisplay::takeZeroOffset() {
  std::optional<AnalysisRecord> project;
  // Without a host or a record for the project, m_Param keeps its present method.
  if (host()) project = host()->runRecord(host()->currentProjectName(0), 0);
  if (project) {
    // The project's method, with the working zero settings as they are.
    const std::int32_t useZero = m_Param.UseZero;
    const float zero = m_Param.ZeroValue;
    m_Param = project->Param;
    m_Param.UseZero = useZero;
    m_Param.ZeroValue = zero;
  }
  // takeRecord may have left the pointer on m_Record; moving it first keeps the two writes below
  // out of the record of a curve.
  m_pParam = &m_Param;
  m_pParam->UseZero = 1;
  m_pParam->ZeroValue = m_fZeroOffset;
}

MultiLoadResult MultiChromDisplay::LoadMultiFile(const std::string& path, MultiPrintInfo* info) {
  if (path.empty()) return MultiLoadResult::NotOpened;
  // Read aside, so a refused file leaves the curves and options of the control as they were.
  MultiChromFile f;
  switch (readMultiChromFile(path, f)) {
    case MultiFileStatus::Ok:
      break;
    case MultiFileStatus::NotMultiFile:
      return MultiLoadResult::NotMultiFile;
    default:
      return MultiLoadResult::NotOpened;
  }
  return showMultiFile(std::move(f), info);
}

MultiLoadResult MultiChromDisplay::showMultiFile(MultiChromFile f, MultiPrintInfo* info) {
  // With another magic the three fields count as unset and the control keeps its own values.
  if (f.head.magic == kMultiFileMagic) {
    m_bAutoOffset = f.head.autoOffset;
    m_nAutoPeakNo = f.head.autoPeakNo;
    m_nRtWindow = f.head.rtWindow;
  }
  m_bRtUseXOffset = f.head.rtUseXOffset;
  m_bNamedOnly = f.head.namedOnly;

  takeHeader(f.header);
  const float zero = zeroOffsetOf(f.header);
  m_fZeroOffset = std::isfinite(zero) ? zero : 0.0f;
  if (!FloatEqual(m_fZeroOffset, 0.0f)) takeZeroOffset();

  // Also empties the groups, which the file does not carry; in an overlay ComputeRepeatability
  // runs again below.
  FreeCurves();
  m_vCurves = std::move(f.curves);
  for (OverlayCurve& c : m_vCurves) sanitize(c.info);
  m_vRepeatRows = std::move(f.rows);
  m_bFromFile = 1;
  if (info) *info = f.print;
  repaint(true);

  // The host hears of the load when the file's kind matches the window's mode, and for an
  // arithmetic file when it holds three curves, two sources and the result. Otherwise the curves
  // are still taken over, without a notice.
  if (f.head.windowFlag >= 1) {
    if (m_bOverlay) {
      ComputeRepeatability();
      if (overlayHost_) {
        overlayHost_->overlayLoaded(f.print);
        overlayHost_->overlayChanged(true);
      }
    }
  } else if (!m_bOverlay && curveCount() == 3 && overlayHost_) {
    overlayHost_->arithmeticLoaded();
  }
  // Still valid here, as the moves above took just the curves and rows out of f.
  return f.complete ? MultiLoadResult::Loaded : MultiLoadResult::Incomplete;
}

}  // namespace kv
