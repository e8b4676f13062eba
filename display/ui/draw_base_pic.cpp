/*
 * Turns a value range and a client size into a finished chart picture. layout() fixes the whole
 * pixels per division, and the axes, the grid and the value-to-pixel conversions work from these,
 * so it must run first. Redraw() does the steps in order on an off-screen image whose origin is
 * the plot's bottom-left corner, with the plot at negative y; a derived plot adds its labels and
 * curves last, through the hooks.
 */
#include "display/ui/draw_base_pic.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "data/engine/numeric.h"
#include "display/ui/text_fonts.h"

namespace kv {

using plat::ui::Dc;

CDrawBasePic::CDrawBasePic(int curveColours, QWidget* parent) : QWidget(parent) {
  m_crCurves.assign(static_cast<std::size_t>(std::max(curveColours, 0)), 0);
  // Redraw() fills the whole picture, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

plat::ui::COLORREF CDrawBasePic::curveColour(std::size_t i) const {
  return i < m_crCurves.size() ? m_crCurves[i] : 0;
}

void CDrawBasePic::layout(QSize client) {
  m_rcClient = QRect(QPoint(0, 0), client);
  const int w = std::max(0, client.width() - (m_nLeftMargin + m_nRightMargin));
  const int h = std::max(0, client.height() - (m_nTopMargin + m_nBottomMargin));
  m_rcPlot = QRect(0, 0, w, h);
  // Both counts are divisors below, so zero or a negative count becomes 1.
  m_nXDiv = std::max(1, m_nXDiv);
  m_nYDiv = std::max(1, m_nYDiv);
  // A client area smaller than the margins still has one pixel per division.
  m_nXPixDiv = std::max(1, (w - w % 10) / m_nXDiv);
  // The height is cut to a multiple of ten before dividing: 208 counts as 200 and gives 40 pixels
  // to each of 5 divisions, so the drawn plot can be smaller than m_rcPlot.
  m_nYPixDiv = std::max(1, (h - h % 10) / m_nYDiv);
  m_fXStep = (m_fXMax - m_fXMin) / static_cast<float>(m_nXDiv);
  m_fYStep = (m_fYMax - m_fYMin) / static_cast<float>(m_nYDiv);
}

int CDrawBasePic::XToPixel(float x) const {
  const double span = static_cast<double>(m_fXMax) - m_fXMin;
  // An empty range has no scale: every value lands on the origin instead of dividing by zero.
  if (span == 0.0) return 0;
  // Scaled to the width of the whole divisions, not to m_rcPlot, so that curves meet the ticks:
  // with 10 divisions of 34 pixels over 0 to 500, the value 250 gives 170.
  return engine::toIntSat((x - m_fXMin) * m_nXDiv * m_nXPixDiv / span);
}

int CDrawBasePic::YToPixel(float y) const {
  const double span = static_cast<double>(m_fYMax) - m_fYMin;
  if (span == 0.0) return 0;
  return engine::toIntSat(-(y - m_fYMin) * m_nYDiv * m_nYPixDiv / span);
}

// Splits a division into five nearly equal steps and returns the ends of the first four. The
// remainder goes to the leading steps, one pixel each: 32 pixels give 7, 14, 20 and 26, with 6
// left.
std::array<int, 4> CDrawBasePic::minorTickOffsets(int perDiv) {
  std::array<int, 4> out{};
  const int q = perDiv / 5;
  int r = perDiv % 5, p = 0;
  for (int& o : out) {
    int step = q;
    if (r > 0) {
      ++step;
      --r;
    }
    p += step;
    o = p;
  }
  return out;
}

QString CDrawBasePic::tickLabel(float v, bool decimals) {
  return decimals ? QString::asprintf("%.2f", v)
                  : QString::number(engine::toIntSat(static_cast<double>(v)));
}

void CDrawBasePic::DrawTicks(Dc& dc, int p, bool horizontal) {
  // The offsets run back from the major tick at p towards the origin: leftwards on the x axis,
  // downwards on the y axis, where p is negative.
  for (int o : minorTickOffsets(horizontal ? m_nXPixDiv : m_nYPixDiv)) {
    if (horizontal)
      dc.draw3dRect(QRect(QPoint(p - o - 1, 1), QPoint(p - o + 1, 4)).normalized(), m_crFrameLight,
                    m_crFrameDark);
    else
      dc.draw3dRect(QRect(QPoint(-4, p + o - 1), QPoint(-1, p + o + 1)).normalized(),
                    m_crFrameLight, m_crFrameDark);
  }
}

void CDrawBasePic::DrawAxes(Dc& dc) {
  const int W = m_nXDiv * m_nXPixDiv, H = m_nYDiv * m_nYPixDiv;
  dc.draw3dRect(QRect(-2, -H, 2, H), m_crFrameLight, m_crFrameDark);
  dc.draw3dRect(QRect(0, 0, W, 2), m_crFrameLight, m_crFrameDark);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const plat::ui::Font oldFont = dc.selectFont(CreateTextFont(QStringLiteral("Arial"), 12));
  float v = m_fXMin;
  for (int i = 0; i <= m_nXDiv; ++i) {
    const int p = i * m_nXPixDiv;
    if (p != 0) DrawTicks(dc, p, true);
    dc.draw3dRect(QRect(p - 1, 1, 2, 5), m_crFrameLight, m_crFrameDark);
    dc.textOut(p - 3, 5, tickLabel(v, m_bXDecimals));
    v += m_fXStep;
  }
  dc.textOut(W + 20, 5, "[" + m_strXUnit + "]");
  const unsigned oldAlign = dc.setTextAlign(plat::ui::TA_RIGHT);
  v = m_fYMin;
  for (int j = 0; j <= m_nYDiv; ++j) {
    const int p = -j * m_nYPixDiv;
    if (p != 0) DrawTicks(dc, p, false);
    dc.draw3dRect(QRect(-6, p - 1, 5, 2), m_crFrameLight, m_crFrameDark);
    dc.textOut(-8, p - 4, tickLabel(v, m_bYDecimals));
    v += m_fYStep;
  }
  dc.textOut(-8, -H + 5, "[" + m_strYUnit + "]");
  dc.setTextAlign(oldAlign);
  dc.selectFont(oldFont);
  dc.setBkMode(oldBk);
}

void CDrawBasePic::DrawGrid(Dc& dc, bool fill) {
  const int W = m_nXDiv * m_nXPixDiv, H = m_nYDiv * m_nYPixDiv;
  if (fill) dc.fillSolidRect(QRect(0, -H, W, H), m_crPlot);
  const plat::ui::Pen old = dc.selectPen({plat::ui::PS_DOT, 1, m_crGrid});
  for (int k = 1; k <= m_nXDiv; ++k) {
    dc.moveTo(k * m_nXPixDiv, 0);
    dc.lineTo(k * m_nXPixDiv, -H);
  }
  for (int k = 1; k <= m_nYDiv; ++k) {
    dc.moveTo(0, -k * m_nYPixDiv);
    dc.lineTo(W, -k * m_nYPixDiv);
  }
  dc.selectPen(old);
}

QImage CDrawBasePic::Redraw(QSize size, bool drawAxes) {
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  layout(size);
  img.fill(plat::ui::toQColor(m_crBack));
  {
    Dc dc(&img);
    dc.setViewportOrg(m_nLeftMargin, size.height() - m_nBottomMargin);
    if (drawAxes) DrawAxes(dc);
    if (NeedsLayout()) UpdateLayout();
    DrawGrid(dc, true);
    DrawLabels(dc);
    DrawCurves(dc);
  }
  return img;
}

void CDrawBasePic::paintEvent(QPaintEvent*) {
  const QImage img = Redraw(size(), true);
  QPainter(this).drawImage(0, 0, img);
}

}  // namespace kv
