#pragma once
// CDrawBasePic: the small value-against-value chart that the instrument-condition plots derive
// from: two axes with ticks, labels and unit captions, a filled plot area with a dotted grid,
// and whatever curves and labels a derived plot adds. Drawn double-buffered on every paint.
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "plat/ui/dc.h"

namespace kv {

class CDrawBasePic : public QWidget {
 public:
  explicit CDrawBasePic(int curveColours, QWidget* parent = nullptr);

  // Fields a derived plot sets in its constructor.
  QRect m_rcClient, m_rcPlot;
  plat::ui::COLORREF m_crBack = 0xFFFFFF, m_crPlot = 0xDDFFFF, m_crGrid = 0xC0C0C0,
                     m_crFrameLight = 0xC0C0C0, m_crFrameDark = 0x7F7F7F;
  std::vector<plat::ui::COLORREF> m_crCurves;  // one per curve; the first is black
  int m_nLeftMargin = 35, m_nRightMargin = 20, m_nBottomMargin = 20, m_nTopMargin = 5;
  int m_nXDiv = 10, m_nYDiv = 5;
  int m_nXPixDiv = 1, m_nYPixDiv = 1;
  float m_fXStep = 0, m_fYStep = 0;
  QString m_strXUnit = "s", m_strYUnit = "nm";
  float m_fXMin = 0.0f, m_fXMax = 500.0f, m_fYMin = 150.0f, m_fYMax = 900.0f;
  int m_bXDecimals = 1, m_bYDecimals = 1;

  // The colour of curve i; black for a curve without an entry.
  plat::ui::COLORREF curveColour(std::size_t i) const;

  virtual void DrawAxes(plat::ui::Dc& dc);
  virtual void DrawTicks(plat::ui::Dc& dc, int p, bool horizontal);
  virtual void DrawGrid(plat::ui::Dc& dc, bool fill);
  virtual void DrawCurves(plat::ui::Dc&) {}
  virtual void DrawLabels(plat::ui::Dc&) {}
  virtual int XToPixel(float x) const;
  virtual int YToPixel(float y) const;
  virtual bool NeedsLayout() const { return false; }
  virtual void UpdateLayout() {}
  // The whole control into a picture of the given size (the paint copies it to the screen).
  virtual QImage Redraw(QSize size, bool drawAxes = true);

  // The layout step: plot rectangle, pixels per division and steps for a client size.
  void layout(QSize client);
  // Offsets before a major tick of the four minor ticks of a division of `perDiv` pixels.
  static std::array<int, 4> minorTickOffsets(int perDiv);
  static QString tickLabel(float v, bool decimals);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace kv
