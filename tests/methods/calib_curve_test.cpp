/*
 * Checks a calibration curve first as plain numbers and text, then as a drawing. addPoint feeds in
 * a point together with its line, and the tests read back axis ranges, equation, titles and the
 * line ends cut to the plot. The drawing tests pass the same kind of curve to drawCalibCurve with
 * a Recorder as painter, which keeps strokes and labels by kind, so nothing has to be rendered.
 * Chinese text is written as UTF-8 here and goes through zh before it is compared, because the
 * curve returns GBK bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "methods/calib_curve.h"
#include "methods/calib_curve_drawing.h"

#include <algorithm>
#include "plat/core/gbk.h"

namespace {

using kv::CalibCurve;

std::string zh(const char* utf8) { return plat::utf8ToGbk(utf8); }

TEST(CalibCurve, RangesFollowThePoints) {
  // One point: both axes start at 0 (all x are equal when there is one).
  CalibCurve one;
  // The arguments are x, y, slope, intercept and correlation. Ten divisions over 0 to 2.5 make an
  // x step of 0.25.
  one.addPoint(2, 8, 4, 0, 1);
  EXPECT_FLOAT_EQ(one.xMin, 0);
  EXPECT_FLOAT_EQ(one.xMax, 2.5f);
  EXPECT_EQ(one.xDivisions, 10);
  EXPECT_FLOAT_EQ(one.yMin, 0);
  EXPECT_FLOAT_EQ(one.yMax, 9);
  // Equal x values force both minima to 0.
  CalibCurve same;
  for (float y : {40.0f, 50.0f, 60.0f}) same.addPoint(3, y, 1, 0, 1);
  EXPECT_FLOAT_EQ(same.xMin, 0);
  EXPECT_FLOAT_EQ(same.yMin, 0);
  // Spread points get a tick step below their smallest value.
  CalibCurve spread;
  // Only the first pair names its type; the other braces take theirs from it. The x step is 5,
  // giving 10 - 5 and 30 + 5. The y step is 500: 1000 - 500 is the minimum, and 2900 + 500 = 3400
  // is rounded to the tick at 3500.
  for (auto [x, y] : {std::pair{10.0f, 1000.0f}, {20.0f, 2100.0f}, {30.0f, 2900.0f}})
    spread.addPoint(x, y, 95, 50, 0.999f);
  EXPECT_FLOAT_EQ(spread.xMin, 5);
  EXPECT_FLOAT_EQ(spread.xMax, 35);
  EXPECT_FLOAT_EQ(spread.yMin, 500);
  EXPECT_FLOAT_EQ(spread.yMax, 3500);
  // Areas are stored x 60000, so responses of 10^10 occur: the step keeps growing with them
  // (no billions of grid lines).
  CalibCurve huge;
  huge.addPoint(1, 1e10f, 1e10f, 0, 1);
  huge.addPoint(2, 3e10f, 1e10f, 0, 1);
  EXPECT_LE(huge.yDivisions, 40);
}

TEST(CalibCurve, EquationsAndTitles) {
  // An empty equation also stands for an empty method name, since the loop below ties the two
  // together. The titles are compared separately because they can remain when there is no
  // equation.
  struct Row {
    const char* name;
    float k, b;
    int method, orientation, height;
    const char* equation;
    const char* response;
    const char* concentration;
  };
  // Spacing and number format are part of the expected text. An intercept of 0 drops its term, a
  // negative slope turns the plus into a minus, and 0.004 is printed with an exponent. A slope of
  // 0 removes the equation but keeps both titles, while method 7 also loses the concentration
  // title.
  const Row rows[] = {
      {"external standard", 2.5f, 0, 3, 1, 0,
       "Na :   曲线方程 : A = 2.500000*(W), 相关系数:  0.99912", "A [uAU*s]", "W [mg/mL]"},
      {"negative slope", -2.5f, -0.3f, 3, 1, 0,
       "Na :   曲线方程 : A = -0.300000 - 2.500000*(W) , 相关系数:  0.99912", "A [uAU*s]",
       "W [mg/mL]"},
      {"internal standard by height", 1.25f, 0.5f, 2, 1, 1,
       "Na :   曲线方程 : H/Hi = 0.500000 + 1.250000*(C/Ci) , 相关系数:  0.99912", "H/Hi", "C/Ci"},
      {"reverse form", 0.004f, 0, 1, 0, 0,
       "Na :   曲线方程 : C = 4.000000E-03*(A) , 相关系数:  0.99912", "A [uAU*s]", "C [%]"},
      {"index method", 1.5f, 2.0f, 4, 1, 0,
       "Na :   曲线方程 : lnA = 2.000000 + 1.500000*(lnC) , 相关系数:  0.99912", "lnA [ln(uAU*s)]",
       "lnW [ln(mg/mL)]"},
      {"no line", 0, 1.0f, 3, 1, 0, "", "A [uAU*s]", "W [mg/mL]"},
      {"unknown method", 2.5f, 0, 7, 1, 0, "", "A [uAU*s]", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CalibCurve c;
    c.componentName = "Na";
    c.slope = r.k;
    c.intercept = r.b;
    c.correlation = 0.99912f;
    c.method = r.method;
    c.orientation = r.orientation;
    c.heightBasis = r.height;
    EXPECT_EQ(c.equation(), zh(r.equation));
    EXPECT_EQ(c.responseTitle(), r.response);
    EXPECT_EQ(c.concentrationTitle(), r.concentration);
    EXPECT_EQ(c.methodName().empty(), std::string(r.equation).empty());
  }
  CalibCurve ext;
  // The slope must be set as well as the method: with a slope of 0 the method name is empty, as
  // the "no line" row shows.
  ext.slope = 1;
  ext.method = 3;
  EXPECT_EQ(ext.methodName(), zh("外标法"));
  EXPECT_STREQ(CalibCurve::xTickFormat(kv::CurveForm::Screen), "%3.4f");
  EXPECT_STREQ(CalibCurve::xTickFormat(kv::CurveForm::Report), "%3.2f");
  // The window writes the method name from a point; the report right-aligns it in a box.
  const kv::CurveTextBox screen = CalibCurve::methodNameBox(kv::CurveForm::Screen, 500, 1);
  // The expected values fit offsets multiplied by the last argument: 500 - 80 x 1 = 420 here, and
  // for the report 500 - 80 x 10 = -300 and 500 - 10 x 10 = 400.
  EXPECT_EQ(std::make_pair(screen.left, screen.top), std::make_pair(420, -40));
  EXPECT_FALSE(screen.rightAligned);
  const kv::CurveTextBox report = CalibCurve::methodNameBox(kv::CurveForm::Report, 500, 10);
  EXPECT_EQ(std::make_pair(report.left, report.right), std::make_pair(-300, 400));
  EXPECT_TRUE(report.rightAligned);
}

TEST(CalibCurve, LineIsCutAtThePlot) {
  CalibCurve c;
  c.addPoint(1, 2, 2, 0, 1);
  c.addPoint(4, 8, 2, 0, 1);
  // The range is overridden after the points are in, because adding points sets it, and before
  // scale() is taken. The line is y = 2x, so a cut at a given y lies at x = y / 2.
  c.xMin = 0;
  c.xMax = 10;  // the line enters the plot at y = yMin (1) and leaves it at y = yMax
  const kv::CurveScale sc = c.scale(500, 400);
  const auto e = c.lineEnds(sc);
  ASSERT_TRUE(e);
  EXPECT_FLOAT_EQ(e->y0, c.yMin);
  EXPECT_FLOAT_EQ(e->x0, c.yMin / 2);
  EXPECT_FLOAT_EQ(e->y1, c.yMax);
  EXPECT_FLOAT_EQ(e->x1, c.yMax / 2);
  c.slope = 0;
  // The scale is the one made before the slope changed, so lineEnds takes the slope from the curve
  // itself. A level line gives no ends.
  EXPECT_FALSE(c.lineEnds(sc));
}

}  // namespace

namespace {

// What a drawing asked for, by kind.
struct Recorder : kv::CurvePainter {
  struct Stroke {
    kv::CurveStroke kind;
    kv::PlotPoint from, to;
  };
  struct Label {
    kv::CurveLabel kind;
    plat::gbk text;
    kv::PlotRect box;
    kv::LabelPlace place;
  };
  std::vector<Stroke> strokes;
  std::vector<Label> labels;
  void stroke(kv::CurveStroke kind, kv::PlotPoint from, kv::PlotPoint to) override {
    strokes.push_back({kind, from, to});
  }
  void label(kv::CurveLabel kind, const plat::gbk& text, kv::PlotRect box,
             kv::LabelPlace place) override {
    labels.push_back({kind, text, box, place});
  }
  int count(kv::CurveStroke k) const {
    return int(std::count_if(strokes.begin(), strokes.end(),
                             [k](const Stroke& s) { return s.kind == k; }));
  }
  // Returns the first label of the kind, so for ticks the one drawn first, or nullptr if there was
  // none. The pointer refers into labels and may dangle once another label is recorded.
  const Label* find(kv::CurveLabel k) const {
    for (const auto& l : labels)
      if (l.kind == k) return &l;
    return nullptr;
  }
};

TEST(CalibCurveAxes, ThroughOriginStartsBothAxesAtZero) {
  CalibCurve far;
  far.fromZero = 1;
  far.addPoint(50, 1000, 20, 0, 1);
  far.addPoint(60, 1200, 20, 0, 1);
  EXPECT_FLOAT_EQ(far.xMin, 0);
  EXPECT_FLOAT_EQ(far.yMin, 0);
  EXPECT_FLOAT_EQ(far.xMax, 70);    // step 10 (span 60), one beyond 60
  EXPECT_FLOAT_EQ(far.yMax, 1500);  // step 500 (span 1200): round(1700 / 500) x 500
  // Without the option the axes start a tick below the points.
  CalibCurve near;
  // Same points as above: the x span is now 10 instead of 60, so the step is 5 and the axis starts
  // at 50 - 5 = 45.
  near.addPoint(50, 1000, 20, 0, 1);
  near.addPoint(60, 1200, 20, 0, 1);
  EXPECT_FLOAT_EQ(near.xMin, 45);
  EXPECT_FLOAT_EQ(near.yMin, 950);  // step 50 (span 200)
}

TEST(CalibCurveAxes, OnePointLineRunsThroughIt) {
  CalibCurve c;
  c.addPoint(2, 8, 4, 0, 1);  // k = y / x
  const kv::CurveScale sc = c.scale(500, 300);
  // The axes run to 2.5 and 9, as in the first test. The line y = 4x reaches the top at x = 2.25,
  // before the right edge, so the end is checked by its ratio and not by a fixed x.
  const auto e = c.lineEnds(sc);
  ASSERT_TRUE(e);
  EXPECT_FLOAT_EQ(e->x0, 0);
  EXPECT_FLOAT_EQ(e->y0, 0);
  EXPECT_FLOAT_EQ(e->y1, 4 * e->x1);
}

TEST(CalibCurveAxes, AllPointsAtOneXStillSpanATickBeyond) {
  CalibCurve c;
  c.addPoint(3, 40, 1, 0, 1);
  c.addPoint(3, 60, 1, 0, 1);
  EXPECT_FLOAT_EQ(c.xMin, 0);
  EXPECT_GT(c.xMax, 3);
  EXPECT_FLOAT_EQ(c.yMin, 0);
}

TEST(CalibCurveAxes, HugeSpansDrawABoundedGrid) {
  // Areas are stored x 60000: a span of 4e9 happens. The tick step grows with it.
  CalibCurve c;
  // Slope 4e9 and intercept -3e9 pass through both points: 4e9 - 3e9 = 1e9 and 8e9 - 3e9 = 5e9.
  c.addPoint(1, 1e9f, 4e9f, -3e9f, 1);
  c.addPoint(2, 5e9f, 4e9f, -3e9f, 1);
  Recorder r;
  kv::drawCalibCurve(c, kv::CurveForm::Screen, 600, 300, 1, r);
  EXPECT_GT(r.count(kv::CurveStroke::Grid), 0);
  EXPECT_LE(r.count(kv::CurveStroke::Grid), 40);
  EXPECT_EQ(r.count(kv::CurveStroke::Line), 1);
}

TEST(CalibCurveDrawing, TheTwoFormsDifferInTickLabelsAndTextPlaces) {
  CalibCurve c;
  c.componentName = "A";
  c.method = 3;
  c.addPoint(1, 2, 1.95f, 0.1f, 0.99803f);
  c.addPoint(2, 4.1f, 1.95f, 0.1f, 0.99803f);
  c.addPoint(3, 5.9f, 1.95f, 0.1f, 0.99803f);
  Recorder screen, report;
  kv::drawCalibCurve(c, kv::CurveForm::Screen, 500, 200, 1, screen);
  kv::drawCalibCurve(c, kv::CurveForm::Report, 500, 200, 1, report);
  // The first tick is 0.5, one step below the smallest x; four decimals in the window and two in
  // the report.
  EXPECT_EQ(screen.find(kv::CurveLabel::XTick)->text, "0.5000");
  EXPECT_EQ(report.find(kv::CurveLabel::XTick)->text, "0.50");
  EXPECT_EQ(screen.find(kv::CurveLabel::Equation)->box.left, -20);
  EXPECT_EQ(report.find(kv::CurveLabel::Equation)->box.left, -50);
  EXPECT_EQ(screen.find(kv::CurveLabel::MethodName)->place, kv::LabelPlace::TopLeft);
  EXPECT_EQ(report.find(kv::CurveLabel::MethodName)->place, kv::LabelPlace::BoxRightMid);
  // Everything else is the same drawing.
  EXPECT_EQ(screen.strokes.size(), report.strokes.size());
  // Three points at four strokes each.
  EXPECT_EQ(screen.count(kv::CurveStroke::Point), 12);
  EXPECT_EQ(screen.find(kv::CurveLabel::XCaption)->text, "W [mg/mL]");
  const kv::PlotRect x = screen.find(kv::CurveLabel::XCaption)->box;
  // The caption is anchored at half the width, 500 / 2, and 20 below the plot height of 200.
  EXPECT_EQ(std::make_pair(x.left, x.top), std::make_pair(250, 220));

  // A slope of exactly 0: points and axes, no line, equation or method name.
  c.slope = 0;
  Recorder flat;
  kv::drawCalibCurve(c, kv::CurveForm::Screen, 500, 200, 1, flat);
  EXPECT_EQ(flat.count(kv::CurveStroke::Line), 0);
  EXPECT_EQ(flat.count(kv::CurveStroke::Point), 12);
  EXPECT_GT(flat.count(kv::CurveStroke::Axis), 0);
  EXPECT_EQ(flat.find(kv::CurveLabel::Equation), nullptr);
  EXPECT_EQ(flat.find(kv::CurveLabel::MethodName), nullptr);
}

}  // namespace
