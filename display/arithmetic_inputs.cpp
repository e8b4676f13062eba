/*
 * Ties the inputs of an arithmetic operation to the display that computes it. The operation
 * decides whether one or two paths are needed; compute() checks them, compares them with
 * m_strLastFile to decide on a reload, then hands everything to CombineCurves. restoreFrom() fills
 * the same fields from three stored curves and marks their paths as already computed.
 */
#include "display/arithmetic_inputs.h"

#include "plat/core/gbk.h"

namespace kv {

ArithmeticControls controlsFor(int op) {
  switch (static_cast<CurveOp>(op)) {
    case CurveOp::Difference:
    case CurveOp::Sum:
      return {.x = true};
    case CurveOp::Segments:
      return {.windows = true};
    case CurveOp::YShift:
      return {.y = true, .secondFile = false};
    case CurveOp::Flip:
      return {.secondFile = false};
  }
  return {};
}

// The first reversed window wins: {5, 3, 9, 8} gives First although both are reversed.
WindowError checkWindows(const std::array<float, 4>& w) {
  if (w[1] < w[0]) return WindowError::First;
  if (w[3] < w[2]) return WindowError::Second;
  return WindowError::None;
}

CombineResult ArithmeticInputs::compute(MultiChromDisplay& d) {
  // Checked before controlsFor(), whose fallback for an unknown number would ask for two files.
  if (m_nOperation < 0 || m_nOperation > 4) return {CombineResult::NoSource};
  if (controlsFor(m_nOperation).secondFile) {
    if (m_strFile[0].empty() || m_strFile[1].empty()) return {CombineResult::NoSource};
    // The arrays are compared as a whole, so one changed path asks for a reload of the pair.
    const int reload = m_strFile == m_strLastFile ? 0 : 1;
    const CombineResult r = d.CombineCurves(m_strFile[0], m_strFile[1], m_nOperation, m_vColors,
                                            reload, m_fXOffset, m_fWindows);
    // A refused pair leaves the display empty, so the same paths are read again next time.
    m_strLastFile = m_strFile;
    return r;
  }
  if (m_strFile[0].empty()) return {CombineResult::NoSource};
  // Only the first path counts here; a different second path causes no reload.
  const int reload = m_strFile[0] == m_strLastFile[0] ? 0 : 1;
  const CombineResult r =
      d.CombineCurves(m_strFile[0], {}, m_nOperation, m_vColors, reload, m_fYOffset, m_fWindows);
  m_strLastFile[0] = m_strFile[0];
  // The second curve is empty now: a later operation on two files reads both again.
  if (reload) m_strLastFile[1].clear();
  return r;
}

void ArithmeticInputs::setColour(MultiChromDisplay& d, int i, COLORREF c) {
  if (i < 0 || i > 2) return;
  // Stored before the curve count is checked, so a colour chosen on an empty display is kept for
  // the next computation.
  m_vColors[static_cast<std::size_t>(i)] = c;
  if (i >= d.curveCount()) return;
  const CurveInfo& info = d.m_vCurves[static_cast<std::size_t>(i)].info;
  const std::string name = i < 2 ? plat::utf8ToGbk(m_strFile[static_cast<std::size_t>(i)]) : "";
  d.SetCurveParams(i, name, c, info.fXOffset, info.fYOffset, info.bShow, 0);
}

bool ArithmeticInputs::restoreFrom(const std::vector<OverlayCurve>& curves) {
  // Tested before any assignment, so a refusal leaves the inputs as they were.
  if (curves.size() != 3) return false;
  for (std::size_t i = 0; i < 2; ++i) {
    m_strFile[i] = plat::gbkToUtf8(curves[i].info.file());
    m_strLastFile[i] = m_strFile[i];
  }
  m_fXOffset = curves[1].info.fXOffset;
  m_fYOffset = curves[1].info.fYOffset;
  // The result curve carries the operation and the windows packed in its stInjectTime.
  const ArithmeticParams p = UnpackArithmeticParams(curves[2].info.stInjectTime);
  // A stamp no operation stands for (a damaged file) leaves the sum.
  m_nOperation = p.op >= 0 && p.op <= 4 ? p.op : 1;
  m_fWindows = p.windows;
  for (std::size_t i = 0; i < 3; ++i) m_vColors[i] = curves[i].info.crColor;
  return true;
}

}  // namespace kv
