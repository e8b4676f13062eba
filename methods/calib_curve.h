#pragma once
// One calibration curve as the calibration window and the report both show it: the points of
// one component, its line y = k x + b with the correlation, the method and response basis that
// name the axes, the automatic axis ranges and the scale of a plot. The two forms differ only
// in the X tick labels and where the method name stands.
#include <cstdint>
#include <optional>
#include <vector>

#include "methods/calibration_fit.h"
#include "plat/core/gbk.h"

namespace kv {

enum class CurveForm { Screen, Report };

// Pixels per division and units per division of a plot of a given size.
struct CurveScale {
  int xCell = 0, yCell = 0;
  float xStep = 0, yStep = 0;
  // Cells and steps that can place a point; otherwise only the texts are drawn.
  bool usable() const { return xCell >= 1 && yCell >= 1 && xStep > 0 && yStep > 0; }
};

// Where the method's name stands, relative to the plot's top-left corner: the calibration
// window writes it from the box's top-left corner, the report right-aligns it in the box.
struct CurveTextBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool rightAligned = false;
};

struct CurveEnds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // in the axes' units
};

class CalibCurve {
 public:
  float slope = 0;               // k
  float intercept = 0;           // b
  float correlation = 0;         // shown with the equation
  std::vector<FitPair> points;   // x on the concentration axis, y on the response axis
  std::int32_t method = 1;       // 1 corrected normalisation .. 4 index method
  std::int32_t heightBasis = 0;  // non-zero: the response is the peak height
  std::int32_t option = 0;       // passed on, not drawn
  float xMin = 0, xMax = 5.0f, yMin = 0, yMax = 10.0f;
  std::int32_t xDivisions = 5, yDivisions = 5;
  plat::gbk componentName;
  plat::gbk unit = "mg/mL";
  std::int32_t fromZero = 0;     // both automatic ranges start at 0
  std::int32_t orientation = 1;  // 1: the response as a function of the amount; 0: the reverse

  // Appends the point (one that is not a finite number on both axes is no point and is left
  // out), refits the ranges, then takes the line.
  void addPoint(float x, float y, float k, float b, float r);
  // Leaves out the points that are not finite on both axes (a damaged file's).
  void dropNonFinitePoints();
  // Ranges and divisions from the points; nothing without points.
  void fitRanges();
  // Empty or non-finite ranges (as a damaged file may hold) become 0..5 and 0..10 in 5
  // divisions each.
  void defaultEmptyRanges();

  CurveScale scale(int plotWidth, int plotHeight) const;
  // Offsets from the plot's bottom-left corner (upwards is negative), in 64 bits: a point far
  // off the plot is saturated only where it becomes a coordinate.
  std::int64_t mapX(const CurveScale& sc, float x) const;
  std::int64_t mapY(const CurveScale& sc, float y) const;
  // The fitted line's ends within the plot; none when k is exactly 0 (or k or b is no finite
  // number) or there are no points.
  std::optional<CurveEnds> lineEnds(const CurveScale& sc) const;

  // "Na :   曲线方程 : A = 2.500000*(W), 相关系数:  0.99912"; empty when k is exactly 0 or
  // the method is unknown.
  plat::gbk equation() const;
  // The method's name; empty when k is exactly 0 or the method is unknown.
  plat::gbk methodName() const;
  plat::gbk responseTitle() const;
  plat::gbk concentrationTitle() const;
  static const char* xTickFormat(CurveForm form) {
    return form == CurveForm::Screen ? "%3.4f" : "%3.2f";
  }
  static const char* yTickFormat() { return "%3.1f"; }
  // `width` is the plot's width (the window's client width on screen); s the drawing scale.
  static CurveTextBox methodNameBox(CurveForm form, int width, int s);

 private:
  bool hasLine() const;
  char letter() const { return heightBasis != 0 ? 'H' : 'A'; }
};

}  // namespace kv
