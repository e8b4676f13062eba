/*
 * Turns a calibration curve into painter calls: texts first, then axes with ticks, grid, fitted
 * line and point marks. The equation and captions go out before the check for a usable scale, so a
 * tiny plot still gets them. One scale, computed at the start, places ticks, grid, line and marks
 * alike, so they agree with each other. Fixed offsets are multiplied by s, while pw and ph are
 * used as given.
 */
#include "methods/calib_curve_drawing.h"

#include <algorithm>

#include "plat/core/format.h"

namespace kv {

namespace {
// Far-off points are drawn at the edge of this range, which leaves room for the offsets a
// painter adds, so no coordinate wraps around.
constexpr std::int64_t kFar = 1'000'000'000;

// Clamping comes before the narrowing: 5'000'000'000 becomes 1'000'000'000, which fits an int with
// room to spare.
int plotCoord(std::int64_t v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); }
}  // namespace

void drawCalibCurve(const CalibCurve& c, CurveForm form, int pw, int ph, int s,
                    CurvePainter& painter) {
  const CurveScale k = c.scale(pw, ph);

  const plat::gbk equation = c.equation();
  if (!equation.empty()) {
    const int left = form == CurveForm::Screen ? -20 * s : -50 * s;
    painter.label(CurveLabel::Equation, equation, {left, -45 * s, left, -45 * s},
                  LabelPlace::TopLeft);
    const CurveTextBox b = CalibCurve::methodNameBox(form, pw, s);
    painter.label(CurveLabel::MethodName, c.methodName(), {b.left, b.top, b.right, b.bottom},
                  b.rightAligned ? LabelPlace::BoxRightMid : LabelPlace::TopLeft);
  }
  const PlotPoint xCaption{pw / 2, ph + 20 * s}, yCaption{-20 * s, -25 * s};
  painter.label(CurveLabel::XCaption, c.concentrationTitle(),
                {xCaption.x, xCaption.y, xCaption.x, xCaption.y}, LabelPlace::TopLeft);
  painter.label(CurveLabel::YCaption, c.responseTitle(),
                {yCaption.x, yCaption.y, yCaption.x, yCaption.y}, LabelPlace::TopLeft);
  // A plot too small for a cell, or empty ranges: the texts alone.
  if (!k.usable()) return;

  // Axes, from the plot's bottom-left corner.
  const int xEnd = c.xDivisions * k.xCell, yEnd = c.yDivisions * k.yCell;
  // The value and the position advance together, v by one step and x by one cell: xMin 0 and xStep
  // 2.5 label the ticks 0, 2.5, 5 and so on. There is one tick more than there are divisions.
  float v = c.xMin;
  for (int i = 0; i <= c.xDivisions; ++i) {
    const int x = i * k.xCell;
    painter.stroke(CurveStroke::Axis, {x, ph + s}, {x, ph + 6 * s});
    const int lx = x - 10 * s, ly = ph + 5 * s;
    painter.label(CurveLabel::XTick, plat::fmt(CalibCurve::xTickFormat(form), v), {lx, ly, lx, ly},
                  LabelPlace::TopLeft);
    v += k.xStep;
  }
  painter.stroke(CurveStroke::Axis, {0, ph}, {xEnd + 10 * s, ph});
  v = c.yMin;
  for (int i = 0; i <= c.yDivisions; ++i) {
    const int y = ph - i * k.yCell;
    painter.stroke(CurveStroke::Axis, {-s, y}, {-6 * s, y});
    painter.label(CurveLabel::YTick, plat::fmt(CalibCurve::yTickFormat(), v),
                  {-60 * s, y - 5 * s, -6 * s, y + 15 * s}, LabelPlace::BoxCentre);
    v += k.yStep;
  }
  painter.stroke(CurveStroke::Axis, {-s, ph}, {-s, ph - yEnd - 10 * s});

  // Starts at 1 because the axis already stands at 0, and stops s short of the last horizontal
  // line.
  for (int i = 1; i <= c.xDivisions; ++i) {
    const int x = i * k.xCell;
    painter.stroke(CurveStroke::Grid, {x, ph}, {x, ph - yEnd + s});
  }
  for (int i = 1; i <= c.yDivisions; ++i) {
    const int y = ph - i * k.yCell;
    painter.stroke(CurveStroke::Grid, {0, y}, {xEnd - s, y});
  }

  // A value plus an offset in pixels, kept within the drawable range once.
  auto at = [&](float x, float y, int dx = 0, int dy = 0) {
    return PlotPoint{plotCoord(c.mapX(k, x) + dx), plotCoord(ph + c.mapY(k, y) + dy)};
  };
  if (const auto e = c.lineEnds(k))
    painter.stroke(CurveStroke::Line, at(e->x0, e->y0), at(e->x1, e->y1));
  const int h = 5 * s;
  // Four strokes crossing at the point make a star. With s = 1 and a point at x = 100 the
  // horizontal one runs from 95 to 105, with 105 itself left out.
  for (const FitPair& p : c.points) {
    painter.stroke(CurveStroke::Point, at(p.x, p.y, -h, 0), at(p.x, p.y, h, 0));
    painter.stroke(CurveStroke::Point, at(p.x, p.y, 0, -h), at(p.x, p.y, 0, h));
    painter.stroke(CurveStroke::Point, at(p.x, p.y, -h, h), at(p.x, p.y, h, -h));
    painter.stroke(CurveStroke::Point, at(p.x, p.y, -h, -h), at(p.x, p.y, h, h));
  }
}

}  // namespace kv
