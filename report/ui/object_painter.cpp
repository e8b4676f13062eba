/*
 * Paints report objects on a Dc, choosing the painter by run-time type. drawObject tries the two
 * kinds handled here, then DrawOnPage, then a scene the object builds itself. The two local
 * painters put back each drawing attribute they change, so the next object starts from the
 * caller's state.
 */
#include "report/ui/object_painter.h"

#include <algorithm>

#include "plat/ui/text.h"
#include "report/draw_shapes.h"
#include "report/ui/table_painter.h"
#include "report/ui/scene_painter.h"

using namespace plat::ui;

namespace kv {

namespace {

constexpr std::uint32_t kNullBrushStyle = 1;  // BS_NULL / BS_HOLLOW

void drawRect(Dc& dc, const CDrawRect& r) {
  const RptRect p = r.GetPosition();
  const LogPen& lp = r.pen();
  Pen pen{int(lp.style), lp.widthX, lp.color};
  Brush brush{r.brush().style == kNullBrushStyle, r.brush().color};
  // A missing pen or brush is replaced by a null one, since the Dc would otherwise draw with
  // whatever the caller had selected.
  const Pen oldPen = dc.selectPen(r.hasPen() ? pen : Pen{PS_NULL, 0, 0});
  const Brush oldBrush = dc.selectBrush(r.hasBrush() ? brush : Brush{true, 0});
  const int oldMode = dc.setBkMode(TRANSPARENT);
  switch (r.shape()) {
    case CDrawRect::Rectangle: {
      // A one-unit black frame just inside the edges; pen and brush do not apply.
      dc.frameRect(toQRect(p.normalized()), 0);
      break;
    }
    case CDrawRect::RoundRectangle:
      dc.roundRect(p.left, p.top, p.right, p.bottom, r.roundness().x, r.roundness().y);
      break;
    case CDrawRect::Ellipse:
      dc.ellipse(p.left, p.top, p.right, p.bottom);
      break;
    case CDrawRect::Line: {
      const RptRect e = r.lineEnds();
      dc.moveTo(e.left, e.top);
      dc.lineTo(e.right, e.bottom);
      break;
    }
  }
  dc.setBkMode(oldMode);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
}

void drawText(Dc& dc, const CDrawEdit& e) {
  const int oldMode = dc.setBkMode(TRANSPARENT);
  const RptRect n = e.GetPosition().normalized();
  // The box is opaque: white covers whatever was painted under it.
  dc.fillSolidRect(toQRect(n), 0xFFFFFF);
  const Font old =
      dc.selectFont(CreateTextFont(e.fontFace(), e.fontSize() * e.fontScale(), 0, false, false));
  const COLORREF oldColor = dc.setTextColor(0);
  for (const TextBand& b : e.textBands()) {
    QRect band = toQRect(b.rect);
    dc.drawText(fromGbk(b.line), band, DT_LEFT | DT_SINGLELINE);
  }
  dc.setTextColor(oldColor);
  dc.selectFont(old);
  dc.setBkMode(oldMode);
}

}  // namespace

QRect toQRect(const RptRect& r) {
  const auto in = [](int v) { return std::clamp(v, -(1 << 29), 1 << 29); };
  // QRect's two-point constructor counts both corners as inside, hence the minus 1: left 10 and
  // right 20 give a last column of 19 and a width of 10.
  return QRect(QPoint(in(r.left), in(r.top)), QPoint(in(r.right) - 1, in(r.bottom) - 1));
}

Font CreateTextFont(const plat::gbk& face, int height, int angle, bool bold, bool italic) {
  return Font{height, angle * 10, bold ? 700 : 400, italic, fromGbk(face)};
}

void drawObject(Dc& dc, const CDrawObj& obj) {
  if (auto* r = dynamic_cast<const CDrawRect*>(&obj)) return drawRect(dc, *r);
  if (auto* e = dynamic_cast<const CDrawEdit*>(&obj)) return drawText(dc, *e);
  // True ends the search, so an object DrawOnPage has painted is not painted again as a scene.
  if (DrawOnPage(dc, obj, 0, 0)) return;
  if (auto* s = dynamic_cast<const SceneSource*>(&obj)) {
    const RptRect n = obj.GetPosition().normalized();
    return paintScene(dc, s->BuildScene(), {n.left, n.top}, obj.fontFace());
  }
}

void DrawTracker(Dc& dc, const CDrawObj& obj, int state) {
  if (state == 0) return;
  const int n = obj.GetHandleCount();
  // The squares are 7 x 7 window pixels whatever the mapping.
  const QPoint unit = dc.toLogical(1, 1) - dc.toLogical(0, 0);
  // One window pixel may come out as 0 page units; at least 1 keeps the squares from vanishing.
  const int ux = std::max(1, unit.x()), uy = std::max(1, unit.y());
  for (int h = 1; h <= n; ++h) {
    const RptPoint p = obj.GetHandle(h);
    // 3 pixels one way and 4 the other make 7: with ux 1 and x 100 the square covers 97 to 103, as
    // 104 is excluded.
    dc.invertRect(toQRect(RptRect{p.x, p.y, p.x, p.y}.inflated(3 * ux, 3 * uy, 4 * ux, 4 * uy)));
  }
}

}  // namespace kv
