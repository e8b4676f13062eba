#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "plat/core/gbk.h"
#include "report/draw_adjust_curve.h"
#include "tests/report/object_archive.h"

namespace {

using kv::CDrawAdjustCurve;

std::string zh(const char* utf8) { return plat::utf8ToGbk(utf8); }

CDrawAdjustCurve externalCurve() {
  CDrawAdjustCurve curve({0, 0, 600, 300}, 0);
  curve.SetComponentName("Na");
  curve.AddPoint(1, 2.4f, 2.5f, 0, 0.99912f);
  curve.AddPoint(2, 5.1f, 2.5f, 0, 0.99912f);
  curve.AddPoint(4, 9.9f, 2.5f, 0, 0.99912f);
  curve.SetCalibration(3, 1, 1, 5);
  curve.SetConcUnit(4);
  return curve;
}

TEST(AdjustCurveObject, ArchiveRoundTrip) {
  CDrawAdjustCurve curve = externalCurve();
  const std::string bytes = kvtest::archiveBytes(curve);
  EXPECT_EQ(kvtest::recordOf(bytes, "CDrawAdjustCurve").size(),
            52u + 20 + 3 + 5 + 4 + 16 + 4 + 3 * 12);
  auto back = kvtest::readBack<CDrawAdjustCurve>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(kvtest::archiveBytes(*back), bytes);
  // The response basis is not stored: a curve read back says 'A'.
  EXPECT_EQ(back->curve().responseTitle(), "A [uAU*s]");
  EXPECT_EQ(back->curve().concentrationTitle(), "W [mg/L]");
  EXPECT_EQ(back->curve().option, 5);
  // A placeholder stores nothing more and still shows its default frame.
  CDrawAdjustCurve ph({0, 0, 600, 300}, 1);
  const std::string phBytes = kvtest::archiveBytes(ph);
  EXPECT_EQ(kvtest::recordOf(phBytes, "CDrawAdjustCurve").size(), 52u);
  EXPECT_NE(ph.BuildScene().findText("5.00"), nullptr);
}

TEST(AdjustCurveObject, DamagedRecords) {
  const std::string good = kvtest::archiveBytes(externalCurve());
  const std::size_t countAt = good.size() - 4 - 3 * 12;
  for (std::int32_t bad : {-1, 4, 0x10000000}) {
    SCOPED_TRACE(bad);
    std::string bytes = good;
    std::memcpy(bytes.data() + countAt, &bad, 4);
    EXPECT_THROW(kvtest::readBack<CDrawAdjustCurve>(bytes), plat::ArchiveError);
  }
  // No points and X min = X max: the default ranges, drawn without dividing by zero.
  std::string empty = good.substr(0, countAt);
  const float same = 3.0f;
  std::memcpy(empty.data() + countAt - 8, &same, 4);
  std::memcpy(empty.data() + countAt - 4, &same, 4);
  empty.append(4, '\0');
  auto back = kvtest::readBack<CDrawAdjustCurve>(empty);
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->curve().xMax, 5);
  EXPECT_FLOAT_EQ(back->curve().yMax, 10);
  EXPECT_NE(back->BuildScene().findText("10.0"), nullptr);
}

TEST(AdjustCurveObject, Drawing) {
  CDrawAdjustCurve curve = externalCurve();
  kv::Scene sc = curve.BuildScene();
  EXPECT_NE(sc.findText(zh("外标法")), nullptr);
  EXPECT_NE(sc.findText("W [mg/L]"), nullptr);
  int green = 0;
  for (const kv::SceneLine* l : sc.lines()) green += l->pen.color == 0x00C000;
  EXPECT_EQ(green, 12);
  // Too small for a cell: the texts alone, no axes or points.
  CDrawAdjustCurve tiny({0, 0, 95, 95}, 0);
  tiny.AddPoint(1, 2, 2, 0, 1);
  EXPECT_TRUE(tiny.BuildScene().lines().empty());
}

// Points that are no numbers are no calibration points, whether given or read from a file;
// a line that is no number is not drawn. A point far off the plot is drawn saturated once at
// the edge of the coordinates, its strokes never wrapping round.
TEST(AdjustCurveObject, PointsThatAreNoNumbersAreLeftOut) {
  CDrawAdjustCurve curve = externalCurve();
  curve.AddPoint(std::nanf(""), 1, 2.5f, 0, 0.99912f);
  curve.AddPoint(1, INFINITY, 2.5f, 0, 0.99912f);
  EXPECT_EQ(curve.curve().points.size(), 3u);

  std::string bytes = kvtest::archiveBytes(externalCurve());
  const float nan = std::nanf("");
  std::memcpy(bytes.data() + bytes.size() - 12, &nan, 4);  // the last point's x
  std::memcpy(bytes.data() + 6 + std::strlen("CDrawAdjustCurve") + 52, &nan, 4);  // k
  auto back = kvtest::readBack<CDrawAdjustCurve>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->curve().points.size(), 2u);
  EXPECT_TRUE(back->curve().equation().empty()) << "no line, no equation";

  CDrawAdjustCurve far({0, 0, 600, 300}, 0);
  far.AddPoint(1, 2, 2.5f, 0, 1);
  far.AddPoint(2, 5, 2.5f, 0, 1);
  far.SetCalibration(3, 1, 0, 0);
  const_cast<kv::CalibCurve&>(far.curve()).points.push_back({3e38f, -3e38f, 1});
  // Each point is four strokes, the first one level from left to right.
  std::vector<const kv::SceneLine*> green;
  for (const kv::SceneLine* l : far.BuildScene().lines())
    if (l->pen.color == 0x00C000) green.push_back(l);
  ASSERT_EQ(green.size(), 3u * 4);
  int strokes = 0;
  for (std::size_t i = 0; i < green.size(); i += 4, ++strokes)
    EXPECT_LE(green[i]->from.x, green[i]->to.x);
  EXPECT_EQ(strokes, 3);
}

}  // namespace
