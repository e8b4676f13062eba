/*
 * Holds one calibration curve as a report object, stores it in archives and draws it. The curve is
 * filled either through the setters and AddPoint or by the reading serialize, which replaces it
 * whole. BuildScene gives it to drawCalibCurve, which calls back into ScenePainter for strokes and
 * labels, and the painter turns these into scene operations. The two serialize methods must keep
 * the same field order, or stored reports no longer read back.
 */
#include "report/draw_adjust_curve.h"

#include <algorithm>

#include "data/units.h"
#include "methods/calib_curve_drawing.h"
#include "plat/core/format.h"
#include "report/report_records.h"
#include "report/table_layout.h"

namespace kv {

namespace {
constexpr std::size_t kPointBytes = 12;  // one stored point
}  // namespace

// Views are told and the document marked modified only once the object belongs to a document.
// makeReportBlock adds its points before that, so building a report triggers no redraws here.
void CDrawAdjustCurve::AddPoint(float x, float y, float k, float b, float r) {
  curve_.addPoint(x, y, k, b, r);
  if (document()) {
    InvalidateViews();
    setModified();
  }
}

void CDrawAdjustCurve::SetCalibration(std::int32_t method, std::int32_t orientation,
                                      std::int32_t heightFlag, std::int32_t option) {
  curve_.method = method;
  curve_.orientation = orientation;
  curve_.heightBasis = heightFlag;
  curve_.option = option;
}

void CDrawAdjustCurve::SetConcUnit(int unitIndex) { curve_.unit = ConcUnitName(unitIndex); }

void CDrawAdjustCurve::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  // A placeholder stores only the base part. Reader and writer make the same test, which keeps the
  // archive position right for whatever follows.
  if (placeholder() != 0) return;
  // Reading goes into a local curve, so an exception on the way leaves the present one untouched.
  // Orientation and height basis are not stored and keep the initial values of CalibCurve.
  CalibCurve c;
  c.slope = ar.f32();
  c.intercept = ar.f32();
  c.correlation = ar.f32();
  c.method = ar.i32();
  c.option = ar.i32();
  c.componentName = ar.string();
  c.unit = ar.string();
  c.fromZero = ar.i32();
  c.yMin = ar.f32();
  c.yMax = ar.f32();
  c.xMin = ar.f32();
  c.xMax = ar.f32();
  const std::int32_t n = table::readRowCount(ar, kPointBytes);
  c.points.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    CurvePoint p;
    ReadCurvePoint(ar, p);
    c.points.push_back({p.x, p.y, p.weight});
  }
  // A point that is not a finite number is no calibration point: it is left out.
  c.dropNonFinitePoints();
  // This comes after the filtering, so the ranges see only the points kept. Three stored points
  // with one NaN leave two to fit; a single NaN point leaves none and takes the empty ranges.
  if (c.points.empty())
    c.defaultEmptyRanges();
  else
    c.fitRanges();
  curve_ = std::move(c);
}

void CDrawAdjustCurve::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  const CalibCurve& c = curve_;
  ar.f32(c.slope);
  ar.f32(c.intercept);
  ar.f32(c.correlation);
  ar.i32(c.method);
  ar.i32(c.option);
  ar.string(c.componentName);
  ar.string(c.unit);
  ar.i32(c.fromZero);
  ar.f32(c.yMin);
  ar.f32(c.yMax);
  ar.f32(c.xMin);
  ar.f32(c.xMax);
  ar.i32(static_cast<std::int32_t>(c.points.size()));
  // The third value is called count in the curve and weight in the stored point; the reader maps
  // it back by position.
  for (const FitPair& p : c.points) WriteCurvePoint(ar, CurvePoint{p.x, p.y, p.count});
}

namespace {

// The curve's strokes and texts as scene operations, the plot's top-left corner at `top`.
class ScenePainter : public CurvePainter {
 public:
  // The general pen has width 0 at scale 1 and width s above it, so 3 at scale 3. The fonts are
  // copied, but the scene is held by reference and must outlive the painter.
  ScenePainter(Scene& scene, RptPoint top, int s, const SceneFont& title, const SceneFont& axis)
      : sc_(scene),
        top_(top),
        title_(title),
        axis_(axis),
        pen_{ScenePenStyle::Solid, s > 1 ? s : 0, 0} {}

  void stroke(CurveStroke kind, PlotPoint from, PlotPoint to) override {
    sc_.line(at(from), at(to), penOf(kind));
  }
  void label(CurveLabel kind, const plat::gbk& text, PlotRect box, LabelPlace place) override {
    // Tick labels take the axis font, every other label the title font.
    const SceneFont& font = kind == CurveLabel::XTick || kind == CurveLabel::YTick ? axis_ : title_;
    switch (place) {
      case LabelPlace::TopLeft:
        sc_.text(at({box.left, box.top}), text, font);
        break;
      case LabelPlace::BoxCentre:
      case LabelPlace::BoxRightMid: {
        const RptPoint a = at({box.left, box.top}), b = at({box.right, box.bottom});
        sc_.placedText(
            {}, {a.x, a.y, b.x, b.y},
            place == LabelPlace::BoxCentre ? TextPlace::BoxCentre : TextPlace::BoxRightMid, text,
            font);
        break;
      }
    }
  }

 private:
  // The sum is formed in 64 bits, so adding the plot's offset cannot overflow before toCoord
  // narrows it.
  RptPoint at(PlotPoint p) const {
    return {toCoord(std::int64_t{top_.x} + p.x), toCoord(std::int64_t{top_.y} + p.y)};
  }
  // Grid and points have fixed colours and width 0 at every scale; only axes and the curve line
  // use the pen that grows.
  ScenePen penOf(CurveStroke kind) const {
    switch (kind) {
      case CurveStroke::Grid:
        return {ScenePenStyle::GridDots, 0, 0xC0C0C0};
      case CurveStroke::Point:
        return {ScenePenStyle::Solid, 0, 0x00C000};
      case CurveStroke::Axis:
      case CurveStroke::Line:
        break;
    }
    return pen_;
  }

  Scene& sc_;
  RptPoint top_;
  SceneFont title_, axis_;
  ScenePen pen_;
};

}  // namespace

Scene CDrawAdjustCurve::BuildScene() const {
  // A scale below 1 would make fonts and margins vanish or turn negative.
  const int s = std::max(1, fontScale());
  const RptRect n = position_.normalized();
  Scene sc;
  sc.width = n.width();
  sc.height = n.height();
  sc.fill({0, 0, sc.width, sc.height}, 0xFFFFFF);
  // At scale 1 the title font is based on the large size less 2; from scale 2 on it equals the
  // axis font.
  const SceneFont title{s < 2 ? (largeFontSize() - 2) * s : fontSize() * s, 0, false, {}};
  const SceneFont axis{fontSize() * s, 0, false, {}};
  ScenePainter painter(sc, {80 * s, 50 * s}, s, title, axis);
  // The margins are 80 left, 10 right, 50 above and 40 below, times the scale. An object of 770 x
  // 280 at scale 1 gets a plot of 680 x 190 starting at (80, 50).
  drawCalibCurve(curve_, CurveForm::Report, sc.width - 90 * s, sc.height - 90 * s, s, painter);
  return sc;
}

}  // namespace kv
