#include <gtest/gtest.h>

#include <string>

#include "methods/calib_curve.h"
#include "plat/core/gbk.h"

namespace {

using kv::CalibCurve;

std::string zh(const char* utf8) { return plat::utf8ToGbk(utf8); }

TEST(CalibCurve, RangesFollowThePoints) {
  // One point: both axes start at 0 (all x are equal when there is one).
  CalibCurve one;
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
  struct Row {
    const char* name;
    float k, b;
    int method, orientation, height;
    const char* equation;
    const char* response;
    const char* concentration;
  };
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
  ext.slope = 1;
  ext.method = 3;
  EXPECT_EQ(ext.methodName(), zh("外标法"));
  EXPECT_STREQ(CalibCurve::xTickFormat(kv::CurveForm::Screen), "%3.4f");
  EXPECT_STREQ(CalibCurve::xTickFormat(kv::CurveForm::Report), "%3.2f");
  // The window writes the method name from a point; the report right-aligns it in a box.
  const kv::CurveTextBox screen = CalibCurve::methodNameBox(kv::CurveForm::Screen, 500, 1);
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
  EXPECT_FALSE(c.lineEnds(sc));
}

}  // namespace
