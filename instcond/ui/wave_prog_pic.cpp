/*
 * Draws the wavelength program as a staircase, taking range and points from the wave plot
 * functions.
 */
#include "instcond/ui/wave_prog_pic.h"

#include "instcond/ui/program_pic.h"
#include "instcond/wave_plot.h"

namespace kv {

CWaveProgPic::CWaveProgPic(QWidget* parent) : CDrawBasePic(1, parent) {
  applyPlotSetup(*this, waveProgramPlotSetup());
}

void CWaveProgPic::SetProgram(const std::vector<WaveProgStep>& steps) {
  steps_ = steps;
  // The axis is set together with the steps, so both match at the next redraw.
  const PlotRange x = waveProgramTimeRange(steps_);
  m_fXMin = float(x.min);
  m_fXMax = float(x.max);
  update();
}

void CWaveProgPic::DrawCurves(plat::ui::Dc& dc) {
  const PlotPoints stairs = waveProgramStaircase(steps_);
  if (stairs.empty()) return;
  const plat::ui::Pen old = dc.selectPen({plat::ui::PS_SOLID, 1, curveColour(0)});
  dc.polyline(plotPixels(*this, stairs));
  // The previous pen goes back for later drawing.
  dc.selectPen(old);
}

}  // namespace kv
