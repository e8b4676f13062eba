/*
 * Prepares a calibration curve for drawing: axis ranges, pixel scale, the visible part of the line
 * and the texts around it. Points determine the ranges, scale() turns ranges and plot size into
 * cells and steps, and mapX(), mapY() and lineEnds() work from that scale. It must therefore be
 * computed again after the ranges or the plot size change. The orientation decides which variable
 * the line solves for, in both the drawing and the equation.
 */
#include "methods/calib_curve.h"

#include <algorithm>
#include <cmath>

#include "data/axis_scale.h"
#include "data/float_math.h"
#include "methods/quant_units.h"
#include "methods/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {
plat::gbk gbkText(plat::TextId id) { return plat::utf8ToGbk(plat::text(id)); }

struct AxisFit {
  float min = 0, max = 0;
  std::int32_t divisions = 0;
};

// Extends the range to whole tick steps, one step beyond the data. With lo 4, hi 10, belowMin set
// and a step of 2, g = 12 / 2 = 6 and h = 2 / 2 = 1, so the axis runs from 2 to 12.
AxisFit fitAxis(float lo, float hi, bool startAtZero, bool belowMin) {
  if (hi == lo || startAtZero) lo = 0;
  const float f = GetAxisTickStep(hi - lo);
  const int g = RoundToInt((hi + f) / f);
  const int h = belowMin ? RoundToInt((lo - f) / f) : 0;
  AxisFit a;
  a.max = static_cast<float>(g) * f;
  a.min = static_cast<float>(h) * f;
  const std::int64_t d = std::int64_t{g} - h;
  // Up to five steps are split in half for a finer grid: the 5 steps from 2 to 12 become 10
  // divisions of 1. The difference is taken in 64 bits so it cannot overflow, and the clamp keeps
  // the count between 1 and 1000.
  a.divisions = static_cast<std::int32_t>(std::clamp<std::int64_t>(d <= 5 ? d * 2 : d, 1, 1000));
  return a;
}
}  // namespace

// The line is taken even when the point is rejected; the ranges are then refitted from the points
// already there.
void CalibCurve::addPoint(float x, float y, float k, float b, float r) {
  if (std::isfinite(x) && std::isfinite(y)) points.push_back({x, y, 1});
  fitRanges();
  slope = k;
  intercept = b;
  correlation = r;
}

// Expects finite points, because a NaN would break the ordering that minmax_element needs. Points
// that did not come through addPoint() should pass dropNonFinitePoints() first.
void CalibCurve::fitRanges() {
  const std::size_t n = points.size();
  if (n == 0) return;
  bool allXEqual = true;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (!FloatEqual(points[i].x, points[i + 1].x)) allXEqual = false;
  // A single point never enters the loop, so allXEqual stays true and both axes start at 0.
  const bool zero = fromZero != 0 || allXEqual;
  const bool belowMin = n > 1 && !zero;
  auto [yLo, yHi] = std::minmax_element(
      points.begin(), points.end(), [](const FitPair& a, const FitPair& b) { return a.y < b.y; });
  const AxisFit y = fitAxis(yLo->y, yHi->y, zero, belowMin);
  auto [xLo, xHi] = std::minmax_element(
      points.begin(), points.end(), [](const FitPair& a, const FitPair& b) { return a.x < b.x; });
  const AxisFit x = fitAxis(xLo->x, xHi->x, zero, belowMin);
  yMin = y.min;
  yMax = y.max;
  yDivisions = y.divisions;
  xMin = x.min;
  xMax = x.max;
  xDivisions = x.divisions;
}

void CalibCurve::dropNonFinitePoints() {
  std::erase_if(points,
                [](const FitPair& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
}

void CalibCurve::defaultEmptyRanges() {
  const bool finite =
      std::isfinite(xMin) && std::isfinite(xMax) && std::isfinite(yMin) && std::isfinite(yMax);
  // One unusable axis resets both, together with their divisions, so the ranges stay a matching
  // pair.
  if (finite && xMin != xMax && yMin != yMax) return;
  xMin = 0;
  xMax = 5.0f;
  yMin = 0;
  yMax = 10.0f;
  xDivisions = yDivisions = 5;
}

CurveScale CalibCurve::scale(int plotWidth, int plotHeight) const {
  CurveScale sc;
  // Divisions below 1 are raised to 1, since they are divisors here.
  const int xd = std::max(1, xDivisions), yd = std::max(1, yDivisions);
  // The size is rounded down to a multiple of 10 before dividing: a width of 437 with 5 divisions
  // gives 430 / 5 = 86 pixels per cell. A size of zero or less leaves the cell at 0, which makes
  // the scale unusable.
  if (plotWidth > 0) sc.xCell = (plotWidth - plotWidth % 10) / xd;
  if (plotHeight > 0) sc.yCell = (plotHeight - plotHeight % 10) / yd;
  sc.xStep = (xMax - xMin) / static_cast<float>(xd);
  sc.yStep = (yMax - yMin) / static_cast<float>(yd);
  // A zero step also fails usable(), so broken ranges do not reach the mapping.
  if (!std::isfinite(sc.xStep)) sc.xStep = 0;
  if (!std::isfinite(sc.yStep)) sc.yStep = 0;
  return sc;
}

// Needs a usable scale, as the step is a divisor. With xMin 0, a step of 1 and cells of 86 pixels,
// x = 2.5 maps to 215.
std::int64_t CalibCurve::mapX(const CurveScale& sc, float x) const {
  return toInt64Sat((static_cast<double>(x) - xMin) / sc.xStep * sc.xCell);
}

std::int64_t CalibCurve::mapY(const CurveScale& sc, float y) const {
  return toInt64Sat(-(static_cast<double>(y) - yMin) / sc.yStep * sc.yCell);
}

bool CalibCurve::hasLine() const {
  // A zero slope is excluded because lineEnds() divides by it.
  return !FloatEqualExact(slope, 0) && std::isfinite(slope) && std::isfinite(intercept);
}

std::optional<CurveEnds> CalibCurve::lineEnds(const CurveScale& sc) const {
  if (!hasLine() || points.empty() || !sc.usable()) return std::nullopt;
  const double k = slope, b = intercept;
  const bool forward = orientation != 0;
  // With orientation 0 the line reads x = k * y + b, so the two helpers swap formulas.
  auto yAt = [&](double x) { return forward ? k * x + b : (x - b) / k; };
  auto xAt = [&](double y) { return forward ? (y - b) / k : k * y + b; };
  // The plot's upper edge as a mapY() offset: 5 divisions of 40 pixels put it at -200.
  const int top = -std::max(1, yDivisions) * sc.yCell;
  // Evaluates the line at one x limit; if the result falls below or above the plot, the end moves
  // along the line to where it crosses yMin or yMax. With y = 4x on the ranges 0..5 and 0..10, x =
  // 5 gives 20, so the end becomes (2.5, 10).
  auto end = [&](double x, float& outX, float& outY) {
    double y = yAt(x);
    const std::int64_t my = mapY(sc, static_cast<float>(y));
    if (my > 0) {
      y = yMin;
      x = xAt(y);
    } else if (my < top) {
      y = yMax;
      x = xAt(y);
    }
    outX = static_cast<float>(x);
    outY = static_cast<float>(y);
  };
  CurveEnds e;
  end(xMin, e.x0, e.y0);
  end(xMax, e.x1, e.y1);
  return e;
}

plat::gbk CalibCurve::equation() const {
  // Limiting the method to 1..4 here means that the default branches below stand for method 4
  // alone.
  if (!hasLine() || method < 1 || method > 4) return {};
  plat::gbk title = gbkText(txt::methods::curveEquation);
  if (!componentName.empty()) title = componentName + " :   " + title;
  const plat::gbk label = gbkText(txt::methods::correlationLabel);
  const char c = letter();
  const std::string ref = heightBasis != 0 ? "Hi" : "Ai";
  const double k = slope, b = intercept, r = correlation;
  // The intercept is printed first, so the slope's sign becomes the operator and its magnitude
  // follows: b = 1 and k = -2.5 give "1.000000 - 2.500000*(W)" for method 3.
  const char sign = slope >= 0 ? '+' : '-';
  const double absK = std::fabs(k);
  const bool forward = orientation != 0;
  // Without an intercept the slope stands alone and is printed with its own sign.
  if (FloatEqualExact(intercept, 0)) {
    if (!forward) {
      switch (method) {
        case 1:
          return plat::fmt("%s : C = %E*(%c) , %s %.5f", title, k, c, label, r);
        case 2:
          return plat::fmt("%s : C/Ci=%E*(%c/%s) , %s %.5f", title, k, c, ref, label, r);
        case 3:
          return plat::fmt("%s : W = %E*(%c) , %s %.5f", title, k, c, label, r);
        default:
          return plat::fmt("%s : lnC = %E*(ln%c) , %s %.5f", title, k, c, label, r);
      }
    }
    switch (method) {
      case 1:
        return plat::fmt("%s : %c = %E*(C) , %s %.5f", title, c, k, label, r);
      case 2:
        return plat::fmt("%s : %c/%s=%f*(C/Ci) , %s %.5f", title, c, ref, k, label, r);
      case 3:
        return plat::fmt("%s : %c = %f*(W), %s %.5f", title, c, k, label, r);
      default:
        return plat::fmt("%s : ln%c = %f*(lnC) , %s %.5f", title, c, k, label, r);
    }
  }
  if (!forward) {
    switch (method) {
      case 1:
        return plat::fmt("%s : C = %f %c %E*(%c) , %s %.5f", title, b, sign, absK, c, label, r);
      case 2:
        return plat::fmt("%s : C/Ci = %f %c %E*(%c/%s) , %s %.5f", title, b, sign, absK, c, ref,
                         label, r);
      case 3:
        return plat::fmt("%s : W = %f %c %E*(%c) , %s %.5f", title, b, sign, absK, c, label, r);
      default:
        return plat::fmt("%s : lnC = %f %c %E*(ln%c) , %s %.5f", title, b, sign, absK, c, label, r);
    }
  }
  switch (method) {
    case 1:
      return plat::fmt("%s : %c = %f %c %E*(C) , %s %.5f", title, c, b, sign, absK, label, r);
    case 2:
      return plat::fmt("%s : %c/%s = %f %c %f*(C/Ci) , %s %.5f", title, c, ref, b, sign, absK,
                       label, r);
    case 3:
      return plat::fmt("%s : %c = %f %c %f*(W) , %s %.5f", title, c, b, sign, absK, label, r);
    default:
      return plat::fmt("%s : ln%c = %f %c %f*(lnC) , %s %.5f", title, c, b, sign, absK, label, r);
  }
}

plat::gbk CalibCurve::methodName() const {
  if (!hasLine() || method < 1 || method > 4) return {};
  return plat::utf8ToGbk(quantMethodName(method));
}

// Negative offsets lie above the plot's top edge. The screen box has no extent and ignores s, as
// only its corner is used; in a report, width 1000 and s = 2 give a box from (840, -60) to (980,
// -20).
CurveTextBox CalibCurve::methodNameBox(CurveForm form, int width, int s) {
  if (form == CurveForm::Screen) return {width - 80, -40, width - 80, -40, false};
  return {width - 80 * s, -30 * s, width - 10 * s, -10 * s, true};
}

plat::gbk CalibCurve::responseTitle() const {
  const char c = letter();
  // An area is signal times time, so only the area basis adds the seconds to the unit.
  const char* suffix = heightBasis != 0 ? "" : "*s";
  switch (method) {
    case 2:
      return plat::fmt("%c/%s", c, heightBasis != 0 ? "Hi" : "Ai");
    case 4:
      return plat::fmt("ln%c [ln(%s%s)]", c, "uAU", suffix);
    // Unlike equation(), an unknown method still gets a title here, the plain one shared by
    // methods 1 and 3.
    default:
      return plat::fmt("%c [%s%s]", c, "uAU", suffix);
  }
}

plat::gbk CalibCurve::concentrationTitle() const {
  switch (method) {
    case 1:
      return "C [%]";
    case 2:
      return "C/Ci";
    case 3:
      return plat::fmt("W [%s]", unit);
    case 4:
      return plat::fmt("lnW [ln(%s)]", unit);
    default:
      return {};
  }
}

}  // namespace kv
