#pragma once
// How a calibration curve is drawn, once for the calibration window, its print-out and the
// report: the texts, the axes with their ticks, the grid, the fitted line and the point marks,
// in coordinates relative to the plot's top-left corner (y downwards; the plot's bottom-left
// corner is (0, plotHeight)). A painter decides how each kind of stroke and text looks.
#include <cstdint>

#include "methods/calib_curve.h"
#include "plat/core/gbk.h"

namespace kv {

struct PlotPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PlotPoint&) const = default;
};

struct PlotRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PlotRect&) const = default;
};

enum class CurveStroke {
  Axis,   // tick marks and the two axis lines
  Grid,   // dotted grid lines inside the plot
  Line,   // the fitted line
  Point,  // the four strokes of a point mark
};

enum class CurveLabel {
  Equation,
  MethodName,
  XCaption,
  YCaption,
  XTick,
  YTick,
};

enum class LabelPlace {
  TopLeft,      // box.left, box.top is the text's top-left corner
  BoxCentre,    // centred horizontally in the box, its top at box.top, one line
  BoxRightMid,  // right-aligned and vertically centred in the box, one line
};

class CurvePainter {
 public:
  virtual ~CurvePainter() = default;
  // From `from` to `to`, the end point left out.
  virtual void stroke(CurveStroke kind, PlotPoint from, PlotPoint to) = 0;
  virtual void label(CurveLabel kind, const plat::gbk& text, PlotRect box, LabelPlace place) = 0;
};

// Draws the curve for a plot of plotWidth x plotHeight; s scales the fixed offsets (1 on screen
// and paper, 10 in the PDF export). A plot too small for a cell gets its texts only.
void drawCalibCurve(const CalibCurve& curve, CurveForm form, int plotWidth, int plotHeight, int s,
                    CurvePainter& painter);

}  // namespace kv
