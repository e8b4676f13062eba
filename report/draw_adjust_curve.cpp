#include "report/draw_adjust_curve.h"

#include <algorithm>

#include "data/units.h"
#include "plat/core/format.h"
#include "report/report_records.h"
#include "report/table_layout.h"

namespace kv {

namespace {
constexpr std::size_t kPointBytes = 12;  // one stored point
}  // namespace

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
  if (placeholder() != 0) return;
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
  for (const FitPair& p : c.points) WriteCurvePoint(ar, CurvePoint{p.x, p.y, p.count});
}

Scene CDrawAdjustCurve::BuildScene() const {
  const int s = std::max(1, fontScale());
  const RptRect n = position_.normalized();
  const CalibCurve& c = curve_;
  Scene sc;
  sc.width = n.width();
  sc.height = n.height();
  sc.fill({0, 0, sc.width, sc.height}, 0xFFFFFF);
  const int pw = sc.width - 90 * s, ph = sc.height - 90 * s;
  const CurveScale k = c.scale(pw, ph);
  // The plot's top-left corner (texts) and bottom-left corner (axes, grid, line, points).
  const RptPoint top{80 * s, 50 * s};
  const RptPoint o{80 * s, 50 * s + ph};

  const SceneFont title{s < 2 ? (largeFontSize() - 2) * s : fontSize() * s, 0, false, {}};
  const plat::gbk equation = c.equation();
  if (!equation.empty()) {
    sc.text({top.x - 50 * s, top.y - 45 * s}, equation, title);
    const CurveTextBox b = CalibCurve::methodNameBox(CurveForm::Report, pw, s);
    sc.placedText({}, {top.x + b.left, top.y + b.top, top.x + b.right, top.y + b.bottom},
                  TextPlace::BoxRightMid, c.methodName(), title);
  }
  sc.text({top.x + pw / 2, top.y + ph + 20 * s}, c.concentrationTitle(), title);
  sc.text({top.x - 20 * s, top.y - 25 * s}, c.responseTitle(), title);
  // A plot too small for a cell, or empty ranges: the texts alone.
  if (!k.usable()) return sc;

  const ScenePen pen{ScenePenStyle::Solid, s > 1 ? s : 0, 0};
  const SceneFont axis{fontSize() * s, 0, false, {}};
  const int xEnd = c.xDivisions * k.xCell, yEnd = c.yDivisions * k.yCell;
  float v = c.xMin;
  for (int i = 0; i <= c.xDivisions; ++i) {
    const int x = o.x + i * k.xCell;
    sc.line({x, o.y + s}, {x, o.y + 6 * s}, pen);
    sc.text({x - 10 * s, o.y + 5 * s}, plat::fmt(CalibCurve::xTickFormat(CurveForm::Report), v),
            axis);
    v += k.xStep;
  }
  sc.line(o, {o.x + xEnd + 10 * s, o.y}, pen);
  v = c.yMin;
  for (int i = 0; i <= c.yDivisions; ++i) {
    const int y = o.y - i * k.yCell;
    sc.line({o.x - s, y}, {o.x - 6 * s, y}, pen);
    sc.placedText({}, {o.x - 60 * s, y - 5 * s, o.x - 6 * s, y + 15 * s}, TextPlace::BoxCentre,
                  plat::fmt(CalibCurve::yTickFormat(), v), axis);
    v += k.yStep;
  }
  sc.line({o.x - s, o.y}, {o.x - s, o.y - yEnd - 10 * s}, pen);

  const ScenePen dots{ScenePenStyle::GridDots, 0, 0xC0C0C0};
  for (int i = 1; i <= c.xDivisions; ++i) {
    const int x = o.x + i * k.xCell;
    sc.line({x, o.y}, {x, o.y - yEnd + s}, dots);
  }
  for (int i = 1; i <= c.yDivisions; ++i) {
    const int y = o.y - i * k.yCell;
    sc.line({o.x, y}, {o.x + xEnd - s, y}, dots);
  }
  // A value at the plot's corner plus an offset in pixels, saturated once into a coordinate.
  auto at = [&](float x, float y, int dx = 0, int dy = 0) {
    return RptPoint{toCoord(o.x + c.mapX(k, x) + dx), toCoord(o.y + c.mapY(k, y) + dy)};
  };
  if (const auto e = c.lineEnds(k)) sc.line(at(e->x0, e->y0), at(e->x1, e->y1), pen);
  const ScenePen green{ScenePenStyle::Solid, 0, 0x00C000};
  const int h = 5 * s;
  for (const FitPair& p : c.points) {
    sc.line(at(p.x, p.y, -h, 0), at(p.x, p.y, h, 0), green);
    sc.line(at(p.x, p.y, 0, -h), at(p.x, p.y, 0, h), green);
    sc.line(at(p.x, p.y, -h, h), at(p.x, p.y, h, -h), green);
    sc.line(at(p.x, p.y, -h, -h), at(p.x, p.y, h, h), green);
  }
  return sc;
}

}  // namespace kv
