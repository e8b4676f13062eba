/*
 * Draws a computed scene operation by operation, either at a place on a page or into a picture of
 * its own. paintScene() sets the clip, asks Reaches whether an operation can touch the wanted band
 * and passes those that can to Replay, which shifts them by the origin and draws them. The picture
 * functions build on it: RenderToDib() packs what renderObject() returns, and that comes from
 * renderScene(), which paints at origin (0, 0). Replay puts back the pens, brushes, fonts and text
 * settings it changes, so no operation depends on the one before.
 */
#include "report/ui/scene_painter.h"

#include <algorithm>
#include <cstdlib>

#include "plat/ui/text.h"
#include "report/ui/object_painter.h"

using namespace plat::ui;

namespace kv {

namespace {

// Solid leaves the switch for the final return, which also serves a style value outside the enum.
// None becomes a null pen, so a frame or line with it leaves no stroke.
Pen toPen(const ScenePen& p) {
  switch (p.style) {
    case ScenePenStyle::GridDots:
      return Pen{PS_USERSTYLE, p.width, p.color};
    case ScenePenStyle::None:
      return Pen{PS_NULL, 0, 0};
    case ScenePenStyle::Dash:
      return Pen{PS_DASH, p.width, p.color};
    case ScenePenStyle::Dot:
      return Pen{PS_DOT, p.width, p.color};
    case ScenePenStyle::DashDot:
      return Pen{PS_DASHDOT, p.width, p.color};
    case ScenePenStyle::Solid:
      break;
  }
  return Pen{PS_SOLID, p.width, p.color};
}

class Replay {
 public:
  // Keeps references to the drawing layer and the face, so both must outlive the object. at() adds
  // the origin in 64 bits before toCoord() brings the sum back to a coordinate, so large values
  // cannot overflow in the addition.
  Replay(Dc& dc, RptPoint origin, const plat::gbk& face) : dc_(dc), o_(origin), face_(face) {}

  void operator()(const SceneFill& f) {
    dc_.fillSolidRect(toQRect(f.rect.offset(o_.x, o_.y)), f.color);
  }
  void operator()(const SceneFrame& f) {
    const RptRect r = f.rect.offset(o_.x, o_.y);
    const Pen old = dc_.selectPen(toPen(f.pen));
    const Brush oldBrush = dc_.selectBrush(Brush{false, 0xFFFFFF});
    dc_.rectangle(r.left, r.top, r.right, r.bottom);
    dc_.selectBrush(oldBrush);
    dc_.selectPen(old);
  }
  void operator()(const SceneLine& l) {
    const Pen old = dc_.selectPen(toPen(l.pen));
    const RptPoint a = at(l.from), b = at(l.to);
    dc_.moveTo(a.x, a.y);
    dc_.lineTo(b.x, b.y);
    dc_.selectPen(old);
  }
  void operator()(const ScenePolyline& l) {
    std::vector<QPoint> pts;
    pts.reserve(l.points.size());
    for (const RptPoint& p : l.points) {
      const RptPoint q = at(p);
      pts.emplace_back(q.x, q.y);
    }
    const Pen old = dc_.selectPen(toPen(l.pen));
    // One point makes no segment for a polyline, so it is drawn as a line from the point to
    // itself.
    if (pts.size() == 1) {
      dc_.moveTo(pts[0].x(), pts[0].y());
      dc_.lineTo(pts[0].x(), pts[0].y());
    } else {
      dc_.polyline(pts);
    }
    dc_.selectPen(old);
  }
  void operator()(const SceneText& t) {
    // The angle is passed on times ten, 90 becoming 900, and bold chooses weight 700 over 400. A
    // text without a face takes the one given to paintScene().
    const Font old =
        dc_.selectFont(Font{t.font.height, t.font.angle * 10, t.font.bold ? 700 : 400, false,
                            fromGbk(t.font.face.empty() ? face_ : t.font.face)});
    const COLORREF oldColour = dc_.setTextColor(t.color);
    const QString s = fromGbk(t.text);
    // The two top placements hang the text on the point t.at through the text alignment; the two
    // box placements fit it into t.box and leave the alignment alone.
    switch (t.place) {
      case TextPlace::TopLeft:
      case TextPlace::TopCentre: {
        const unsigned oldAlign = dc_.setTextAlign(
            t.place == TextPlace::TopCentre ? TA_CENTER | TA_TOP : TA_LEFT | TA_TOP);
        const RptPoint a = at(t.at);
        dc_.textOut(a.x, a.y, s);
        dc_.setTextAlign(oldAlign);
        break;
      }
      case TextPlace::BoxCentre:
      case TextPlace::BoxRightMid: {
        QRect r = toQRect(t.box.offset(o_.x, o_.y));
        dc_.drawText(s, r,
                     t.place == TextPlace::BoxCentre ? DT_CENTER | DT_SINGLELINE
                                                     : DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        break;
      }
    }
    dc_.setTextColor(oldColour);
    dc_.selectFont(old);
  }

 private:
  // A scene point at the scene's place on the page.
  RptPoint at(RptPoint p) const { return {toCoord(p.x + 0LL + o_.x), toCoord(p.y + 0LL + o_.y)}; }

  Dc& dc_;
  RptPoint o_;
  const plat::gbk& face_;
};

// Whether an operation may reach into the band. A line's pen, a text's glyphs reach at most
// twice their size beyond their coordinates; turned texts and polylines are always drawn.
struct Reaches {
  const RowBand& band;
  // A width of 3 gives 2 * 3 + 2 = 8; zero or negative widths give 2, so thin lines at the edge of
  // the band are still drawn.
  static long long penReach(const ScenePen& p) { return 2LL * std::max(0, p.width) + 2; }
  bool operator()(const SceneFill& f) const { return band.meets(f.rect.top, f.rect.bottom, 1); }
  bool operator()(const SceneFrame& f) const {
    return band.meets(f.rect.top, f.rect.bottom, penReach(f.pen));
  }
  bool operator()(const SceneLine& l) const {
    return band.meets(l.from.y, l.to.y, penReach(l.pen));
  }
  bool operator()(const ScenePolyline&) const { return true; }
  bool operator()(const SceneText& t) const {
    // A turned text can extend up or down by its whole length, which is not known here, so it is
    // not tested against the band.
    if (t.font.angle != 0) return true;
    // A height of 0 is the device's 12 pixels.
    const long long reach = 2 * std::max<long long>(std::llabs(t.font.height), 12) + 2;
    // A text hung on a point is tested as a span of no height widened by the reach. Height 10
    // counts as 12 and reaches 26; height -20 counts by its size and reaches 42.
    return t.place == TextPlace::TopLeft || t.place == TextPlace::TopCentre
               ? band.meets(t.at.y, t.at.y, reach)
               : band.meets(t.box.top, t.box.bottom, reach);
  }
};

}  // namespace

void paintScene(Dc& dc, const Scene& scene, RptPoint origin, const plat::gbk& face,
                const RowBand& band) {
  if (scene.width <= 0 || scene.height <= 0) return;
  QPainter& painter = dc.painter();
  // Covers the clip set below; the background mode belongs to the drawing layer and is put back
  // separately.
  painter.save();
  const QPoint a = dc.toDevice(origin.x, origin.y);
  const QPoint b =
      dc.toDevice(toCoord(origin.x + 0LL + scene.width), toCoord(origin.y + 0LL + scene.height));
  // QRect built from two points includes both corners, hence the step back by one: a scene 100
  // pixels wide at 0 covers 0 to 99. Intersecting keeps a clip that is already set on the painter
  // in force.
  if (scene.clip) painter.setClipRect(QRect(a, b - QPoint(1, 1)).normalized(), Qt::IntersectClip);
  const int oldMode = dc.setBkMode(TRANSPARENT);
  Replay replay(dc, origin, face);
  const Reaches reaches{band};
  // Operations run in list order, so later ones cover earlier ones. The band test uses the scene's
  // own coordinates and therefore comes before Replay shifts anything.
  for (const SceneOp& op : scene.ops)
    if (std::visit(reaches, op)) std::visit(replay, op);
  dc.setBkMode(oldMode);
  painter.restore();
}

QImage renderScene(const Scene& scene, const plat::gbk& face) {
  // At least one pixel each way, since a QImage of zero size is null: an empty scene yields a
  // white picture of one unit along its empty side. A null image here means the picture could not
  // be created.
  QImage img(std::max(1, scene.width), std::max(1, scene.height), QImage::Format_RGB32);
  if (img.isNull()) return img;
  img.fill(Qt::white);
  {
    // The inner block ends the Dc, and with it the painting on img, before the image is returned.
    Dc dc(&img);
    paintScene(dc, scene, {0, 0}, face);
  }
  return img;
}

QImage renderObject(const CDrawObj& obj) {
  // A cast across to the scene interface, which not every report object has; those without it give
  // a null image, and RenderToDib() turns that into an empty vector.
  auto* source = dynamic_cast<const SceneSource*>(&obj);
  return source ? renderScene(source->BuildScene(), obj.fontFace()) : QImage();
}

std::vector<std::uint8_t> RenderToDib(const CDrawObj& obj) {
  const QImage img = renderObject(obj);
  return img.isNull() ? std::vector<std::uint8_t>() : toDib24(img);
}

}  // namespace kv
