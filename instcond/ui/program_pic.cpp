/*
 * Prepares a chart base from a plot's settings and maps program points to pixels through it. Call
 * applyPlotSetup before plotPixels, because the mapping goes through the base's scales.
 */
#include "instcond/ui/program_pic.h"

namespace kv {

void applyPlotSetup(CDrawBasePic& pic, const PlotSetup& s) {
  pic.m_crCurves.assign(s.colours.begin(), s.colours.end());
  pic.m_nXDiv = s.xDivisions;
  pic.m_nYDiv = s.yDivisions;
  // Pointer and length go in together, so the unit text need not end in a zero byte.
  pic.m_strXUnit = QString::fromUtf8(s.xUnit.data(), qsizetype(s.xUnit.size()));
  pic.m_strYUnit = QString::fromUtf8(s.yUnit.data(), qsizetype(s.yUnit.size()));
  pic.m_fXMin = float(s.x.min);
  pic.m_fXMax = float(s.x.max);
  pic.m_fYMin = float(s.y.min);
  pic.m_fYMax = float(s.y.max);
  pic.m_nLeftMargin = s.marginLeft;
  pic.m_nRightMargin = s.marginRight;
  pic.m_nBottomMargin = s.marginBottom;
  pic.m_nTopMargin = s.marginTop;
  pic.m_bXDecimals = s.xDecimals ? 1 : 0;
  pic.m_bYDecimals = s.yDecimals ? 1 : 0;
}

// Keeps one pixel per point in the same order, so indices match; empty points give an empty
// vector.
std::vector<QPoint> plotPixels(const CDrawBasePic& pic, const PlotPoints& points) {
  std::vector<QPoint> out;
  out.reserve(points.size());
  for (const PlotPoint& p : points)
    out.emplace_back(pic.XToPixel(float(p.x)), pic.YToPixel(float(p.y)));
  return out;
}

}  // namespace kv
