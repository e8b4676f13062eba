/*
 * Draws a pump program as filled bands with a legend and a moving time cursor. SetProgram copies
 * the steps, hands them to the cursor and fits the time axis to them. DrawCurves paints from that
 * copy and starts the cursor timer, whose ticks advance the cursor and repaint the plot until the
 * cursor reports its end.
 */
#include "instcond/ui/gradient_pic.h"

#include "display/ui/text_fonts.h"
#include "instcond/ui/condition_host.h"
#include "instcond/ui/program_pic.h"

namespace kv {

using plat::ui::Dc;

CGradientPic::CGradientPic(QWidget* parent) : CDrawBasePic(kGradientChannels, parent) {
  applyPlotSetup(*this, gradientPlotSetup());
}

void CGradientPic::SetProgram(const std::vector<PumpGradStep>& steps) {
  steps_ = steps;
  cursor_.setProgram(steps_);
  const PlotRange x = gradientTimeRange(steps_);
  m_fXMin = float(x.min);
  m_fXMax = float(x.max);
  update();
}

void CGradientPic::OnCursorTimer() {
  // The repaint below follows even when the timer has just been stopped, so the cursor's last
  // state is drawn too.
  if (cursor_.tick(hostAcquiring())) killTimer(kGradientCursorTimer);
  update();
}

void CGradientPic::onTimer(int id) {
  if (id == kGradientCursorTimer) OnCursorTimer();
}

void CGradientPic::DrawCurves(Dc& dc) {
  // Returning before firstDrawing is asked means that an empty plot does not start the timer.
  if (steps_.empty()) return;
  if (cursor_.firstDrawing()) setTimer(kGradientCursorTimer, kGradientCursorPeriodMs);
  const std::vector<PlotPoints> bands = gradientBands(steps_, channels_);
  const plat::ui::Pen oldPen = dc.selectPen({plat::ui::PS_SOLID, 1, 0});
  for (std::size_t c = 0; c < bands.size(); ++c) {
    const plat::ui::Brush oldBrush = dc.selectBrush({false, curveColour(c)});
    dc.polygon(plotPixels(*this, bands[c]));
    dc.selectBrush(oldBrush);
  }
  dc.selectPen(oldPen);
  // Drawn after the bands, whose fill would cover the grid; the cursor follows last and lies on
  // top.
  DrawGrid(dc, false);
  const PlotPoints line = cursor_.line();
  // Any other number of points means there is no cursor to draw, and px[1] below relies on this
  // check.
  if (line.size() == 2) {
    const auto px = plotPixels(*this, line);
    const plat::ui::Pen old = dc.selectPen({plat::ui::PS_SOLID, 1, kGradientCursorColour});
    dc.moveTo(px[0].x(), px[0].y());
    dc.lineTo(px[1].x(), px[1].y());
    dc.selectPen(old);
  }
}

void CGradientPic::DrawLabels(Dc& dc) {
  // The legend right of the plot area: a raised frame with one row per channel.
  const int right = m_nXDiv * m_nXPixDiv;
  dc.draw3dRect(QRect(QPoint(right + 5, -100), QPoint(right + 42, -20)), m_crFrameLight,
                m_crFrameDark);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const plat::ui::Font oldFont = dc.selectFont(CreateTextFont(QStringLiteral("Arial"), 15));
  static const char* const kNames[] = {"A", "B", "C", "D"};
  for (int c = 0; c < kGradientChannels; ++c) {
    // Rows lie 15 units apart: A at -90, B at -75, C at -60 and D at -45, inside the frame from
    // -100 to -20.
    const int top = -90 + 15 * c;
    const plat::ui::COLORREF colour = curveColour(std::size_t(c));
    const plat::ui::COLORREF oldText = dc.setTextColor(colour);
    dc.textOut(right + 10, top, QString::fromLatin1(kNames[c]));
    dc.setTextColor(oldText);
    const plat::ui::Pen old = dc.selectPen({plat::ui::PS_SOLID, 1, colour});
    dc.moveTo(right + 20, top + 8);
    dc.lineTo(right + 38, top + 8);
    dc.selectPen(old);
  }
  dc.selectFont(oldFont);
  dc.setBkMode(oldBk);
}

}  // namespace kv
