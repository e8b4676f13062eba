/*
 * Checks how calibration lines are fitted, from bare number pairs up to whole calibrations.
 * FitAdjustLine is tested alone with a table of cases. The other tests build an AdjustInfo from
 * listed components and standards holding points, matched by name. There transformAll first turns
 * response and concentration into fitY and fitX, dividing by an internal standard or taking
 * logarithms as the method asks. Then fitComponent or recalculate fits those values and writes the
 * line back into the points, so the transform has to come first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/peak_records.h"
#include "data/records.h"
#include "methods/calibration_fit.h"
#include "tests/support/case_name.h"

using namespace kv;

namespace {

// Pairs are {x, y}; k, b and r2 are the expected slope, intercept and determination. The text in
// what also names the test case, so it has to differ from row to row.
struct FitCase {
  const char* what;
  std::vector<FitPair> pairs;
  bool average;
  bool origin;
  float k, b, r2;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of FitCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.what; }

// The default amount of 100 is neutral: the index method shifts its intercept by ln(w / 100),
// which is 0 there.
AdjustPoint point(const char* name, float response, float conc, float w = 100.0f) {
  AdjustPoint p;
  p.setName(name);
  p.response = response;
  p.conc = conc;
  p.sampleAmount = w;
  return p;
}

AdjustSample standard(std::vector<AdjustPoint> pts) {
  AdjustSample s;
  s.points = std::move(pts);
  return s;
}

AdjustComponent component(const char* name, int istd = 0) {
  AdjustComponent c;
  c.setName(name);
  c.isIstd = istd;
  return c;
}

}  // namespace

// In the first row the means are 2 and 4, so the slope is 3.9 / 2 = 1.95, the intercept 4 - 3.9 =
// 0.1 and r2 = 3.9 x 3.9 / (2 x 7.62) = 0.99803. Through the origin the slope is sum(xy) /
// sum(xx): 24 / 10 = 2.4, with r2 = 1 - 0.4 / 8 = 0.95. Equal x has no slope to compute: two such
// points give a level line at the second y, three or more the fixed line y = x. Averaging runs
// before the pairs are counted, so {2, 4} and {2, 6} act as the one pair {2, 5}.
const FitCase kLineCases[] = {
    {"three points, worked numbers",
     {{1, 2}, {2, 4.1f}, {3, 5.9f}},
     false,
     false,
     1.95f,
     0.1f,
     0.99803f},
    {"one pair", {{2, 5}}, false, false, 2.5f, 0, 1},
    {"one pair through origin", {{2, 5}}, false, true, 2.5f, 0, 1},
    {"one pair at x = 0", {{0, 3}}, false, false, 0, 3, 1},
    {"two points exactly", {{1, 3}, {3, 7}}, false, false, 2, 1, 1},
    {"two points of equal x", {{2, 3}, {2, 7}}, false, false, 0, 7, 1},
    {"two points through origin", {{1, 3}, {3, 7}}, false, true, 2.4f, 0, 0.95f},
    {"averaging merges equal x into one pair", {{2, 4}, {2, 6}}, true, false, 2.5f, 0, 1},
    {"averaging before a two-point line", {{1, 2}, {1, 4}, {3, 7}}, true, false, 2, 1, 1},
    {"equal x vanish: fixed line", {{2, 1}, {2, 5}, {2, 9}}, false, false, 1, 0, 1},
    {"all x zero: fixed line", {{0, 1}, {0, 5}, {0, 9}}, false, false, 1, 0, 1},
    {"through origin with all x zero", {{0, 1}, {0, 5}, {0, 9}}, false, true, 0, 0, 1},
    {"constant y through origin", {{1, 2}, {2, 2}, {3, 2}}, false, true, 12.0f / 14.0f, 0, 1},
    {"constant y fitted", {{1, 2}, {2, 2}, {3, 2}}, false, false, 0, 2, 1},
};

class CalibrationFitLines : public ::testing::TestWithParam<FitCase> {};

TEST_P(CalibrationFitLines, LinesOfEveryRule) {
  const FitCase& c = GetParam();
  FitLine l = FitAdjustLine(c.pairs, QuantMethod::ExternalStandard, 100, c.average, c.origin);
  EXPECT_NEAR(l.slope, c.k, 1e-5) << c.what;
  EXPECT_NEAR(l.intercept, c.b, 1e-5) << c.what;
  EXPECT_NEAR(l.determination, c.r2, 1e-5) << c.what;
}
INSTANTIATE_TEST_SUITE_P(Rules, CalibrationFitLines, ::testing::ValuesIn(kLineCases),
                         kv::test::named(&FitCase::what));

TEST(CalibrationFit, TraceConcentrationsAreFitted) {
  // A fixed absolute tolerance on D would take these for equal x.
  std::vector<FitPair> pairs = {{0.0001f, 20.3f}, {0.0002f, 40.1f}, {0.0003f, 60.2f}};
  // The usual determinant n x sum(xx) - sum(x) x sum(x) is only 42e-8 - 36e-8 = 6e-8 here, though
  // the x values are well apart. The upper bound on r2 catches rounding that would carry it past
  // 1.
  FitLine l = FitAdjustLine(pairs, QuantMethod::ExternalStandard, 100, false, false);
  EXPECT_NEAR(l.slope, 199500.0, 5.0);
  EXPECT_NEAR(l.intercept, 0.3, 1e-2);
  EXPECT_GT(l.determination, 0.999f);
  EXPECT_LE(l.determination, 1.0f);
}

TEST(CalibrationFit, PairsAreNotChanged) {
  // Two pairs share x = 2, so averaging really has something to merge; the merging must happen
  // outside the caller's vector.
  std::vector<FitPair> pairs = {{2, 4}, {2, 6}, {3, 1}};
  auto copy = pairs;
  FitAdjustLine(pairs, QuantMethod::ExternalStandard, 100, true, false);
  ASSERT_EQ(pairs.size(), copy.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].y, copy[i].y);
}

TEST(CalibrationFit, IndexMethodShiftsInterceptBySampleAmount) {
  // The pairs are used as they are, already logarithms: slope 2, intercept 1. An amount of 50 adds
  // ln(50 / 100) = -0.693, and an amount of 0, which has no logarithm, adds nothing.
  std::vector<FitPair> pairs = {{0, 1}, {1, 3}};
  EXPECT_FLOAT_EQ(FitAdjustLine(pairs, QuantMethod::Index, 100, false, false).intercept, 1.0f);
  EXPECT_NEAR(FitAdjustLine(pairs, QuantMethod::Index, 50, false, false).intercept,
              1.0f - std::log(2.0f), 1e-6);
  EXPECT_FLOAT_EQ(FitAdjustLine(pairs, QuantMethod::Index, 0, false, false).intercept, 1.0f);
}

TEST(CalibrationReference, NearestInternalStandardAboveElseBelow) {
  AdjustInfo info;
  // "b" lies between two internal standards and "c" below both, which separates "nearest above"
  // from "first in the list" and from "nearest on either side".
  info.components = {component("a"), component("IS1", 1), component("b"), component("IS2", 1),
                     component("c")};
  EXPECT_EQ(referenceName(info, "a"), "IS1");  // none above: the first below
  EXPECT_EQ(referenceName(info, "IS1"), "IS1");
  EXPECT_EQ(referenceName(info, "b"), "IS1");
  EXPECT_EQ(referenceName(info, "IS2"), "IS2");
  EXPECT_EQ(referenceName(info, "c"), "IS2");
  info.components = {component("x"), component("y")};
  EXPECT_EQ(referenceName(info, "y"), "x");  // nothing flagged: the first entry
  info.components.clear();
  EXPECT_EQ(referenceName(info, "y"), "");
}

TEST(CalibrationTransform, InternalStandardDividesByItsReference) {
  AdjustInfo info = AdjustInfo::create("cal", QuantMethod::InternalStandard);
  info.components = {component("a"), component("IS1", 1), component("b"), component("IS2", 1),
                     component("c")};
  // With IS1, "a" becomes 100 / 50 = 2 over 2 / 4 = 0.5. With IS2, "c" becomes 40 / 20 = 2 over 10
  // / 5 = 2.
  info.samples.push_back(standard({point("a", 100, 2), point("IS1", 50, 4), point("b", 30, 1),
                                   point("IS2", 20, 5), point("c", 40, 10)}));
  transformAll(info);
  const auto& p = info.samples[0].points;
  EXPECT_FLOAT_EQ(p[0].fitY, 2.0f);
  EXPECT_FLOAT_EQ(p[0].fitX, 0.5f);
  EXPECT_FLOAT_EQ(p[1].fitY, 1.0f);  // the internal standard itself
  EXPECT_FLOAT_EQ(p[1].fitX, 1.0f);
  EXPECT_EQ(p[1].isIstd, 1);
  EXPECT_EQ(p[0].isIstd, 0);
  EXPECT_FLOAT_EQ(p[4].fitY, 2.0f);  // below the second standard: divided by IS2
  EXPECT_FLOAT_EQ(p[4].fitX, 2.0f);
  EXPECT_EQ(p[3].isIstd, 1);
}

TEST(CalibrationTransform, ReferenceMissingFromTheStandard) {
  AdjustInfo info = AdjustInfo::create("cal", QuantMethod::InternalStandard);
  info.components = {component("IS", 1), component("a")};
  info.samples.push_back(standard({point("a", 100, 2)}));
  // A stale flag: "a" is not an internal standard in the component list, and the transform must
  // overwrite the point's flag from there.
  info.samples[0].points[0].isIstd = 1;
  transformAll(info);
  const auto& p = info.samples[0].points[0];
  EXPECT_FLOAT_EQ(p.fitY, 100.0f);  // Ai = 0: the response itself
  EXPECT_FLOAT_EQ(p.fitX, 2.0f);
  EXPECT_EQ(p.isIstd, 0);
}

TEST(CalibrationTransform, ZeroResponseKeepsFitValuesAndStillCounts) {
  AdjustInfo info = AdjustInfo::create("cal", QuantMethod::ExternalStandard);
  info.averageEqual = 0;
  info.components = {component("a")};
  info.samples.push_back(standard({point("a", 10, 1)}));
  info.samples.push_back(standard({point("a", 0, 2)}));
  // Set by hand so that the test can tell "kept" from "computed": a response of 0 leaves both
  // values alone, and the fit still takes the pair (2, 20).
  info.samples[1].points[0].fitX = 2;
  info.samples[1].points[0].fitY = 20;
  transformAll(info);
  EXPECT_FLOAT_EQ(info.samples[1].points[0].fitY, 20.0f);
  ASSERT_TRUE(fitComponent(info, "a"));
  EXPECT_FLOAT_EQ(info.samples[0].points[0].slope, 10.0f);  // (1,10) and (2,20)
  EXPECT_FLOAT_EQ(info.samples[1].points[0].intercept, 0.0f);
}

TEST(CalibrationComponentFit, WritesLineAndDeviationsIntoEveryPoint) {
  AdjustInfo info = AdjustInfo::create("cal", QuantMethod::ExternalStandard);
  // "never" is listed but occurs in no standard, while "other" below occurs in a standard but is
  // not listed; neither gets a line.
  info.components = {component("a"), component("never")};
  info.samples.push_back(standard({point("a", 2, 1)}));
  info.samples.push_back(standard({point("a", 4.1f, 2)}));
  info.samples.push_back(standard({point("a", 5.9f, 3), point("other", 1, 1)}));
  info.samples.push_back(standard({point("a", 5, 0)}));
  info.samples[3].points[0].fitX = 0;  // C = 0: fitted at x = 0
  info.lineForm = 0;
  info.averageEqual = 0;
  transformAll(info);
  recalculate(info);
  EXPECT_EQ(info.lineForm, 1);
  // Four pairs now: (1,2) (2,4.1) (3,5.9) (0,5).
  const AdjustPoint& p0 = info.samples[0].points[0];
  for (const auto& s : info.samples) {
    EXPECT_EQ(s.points[0].slope, p0.slope);
    EXPECT_EQ(s.points[0].intercept, p0.intercept);
    EXPECT_EQ(s.points[0].determination, p0.determination);
  }
  // The fit gives k = 2.4 / 5 = 0.48 and b = 4.25 - 0.48 x 1.5 = 3.53. The first point reads back
  // as (2 - 3.53) / 0.48 = -3.1875, which is -418.75 per cent off C = 1. The last reads back as
  // 3.0625, and with C = 0 there is nothing to divide by.
  float k = p0.slope, b = p0.intercept;
  EXPECT_NEAR(p0.deviation, ((2 - b) / k - 1) * 100 / 1, 1e-3);
  EXPECT_NEAR(info.samples[3].points[0].deviation, (5 - b) / k - 0,
              1e-4);                                 // C = 0: plain difference
  EXPECT_EQ(info.samples[2].points[1].slope, 0.0f);  // not a listed component: untouched
  EXPECT_FALSE(fitComponent(info, "never"));
}

TEST(CalibrationComponentFit, IndexMethodSkipsPointsWithoutConcentration) {
  AdjustInfo info = AdjustInfo::create("cal", QuantMethod::Index);
  info.components = {component("a")};
  info.samples.push_back(standard({point("a", std::exp(1.0f), 1, 50)}));
  info.samples.push_back(standard({point("a", std::exp(3.0f), std::exp(1.0f), 50)}));
  // A concentration of 0 has no logarithm. The other two standards become (0, 1) and (1, 3), an
  // exact line of slope 2, so a determination of 1 shows that this point stayed out of the fit.
  info.samples.push_back(standard({point("a", 5, 0, 50)}));
  transformAll(info);
  EXPECT_TRUE(std::isfinite(info.samples[2].points[0].fitX));
  ASSERT_TRUE(fitComponent(info, "a"));
  const AdjustPoint& p = info.samples[0].points[0];
  EXPECT_NEAR(p.slope, 2.0f, 1e-5);
  EXPECT_NEAR(p.intercept, 1.0f - std::log(2.0f), 1e-5);  // W of the first standard is 50
  EXPECT_FLOAT_EQ(p.determination, 1.0f);
  EXPECT_TRUE(std::isfinite(info.samples[2].points[0].deviation));
}

TEST(CalibrationComponentFit, NewPointDefaults) {
  AdjustPoint p;
  EXPECT_EQ(p.determination, 1.0f);
  EXPECT_EQ(p.count, 1);
  EXPECT_EQ(p.slope, 0.0f);
  EXPECT_EQ(p.intercept, 0.0f);
  // Only one leading star is taken off as the internal standard mark, so a name that itself starts
  // with a star survives.
  EXPECT_EQ(componentOfLabel("*IS"), "IS");
  EXPECT_EQ(componentOfLabel("**x"), "*x");
}

TEST(CalibrationPoints, PointOfAStandardsPeak) {
  AdjustInfo info = AdjustInfo::create("cal", QuantMethod::InternalStandard);
  info.components = {component("IS", 1), component("a")};
  PeakResult peak;
  peak.setName("IS");
  peak.fArea = 0.5f;
  peak.fHeight = 0.25f;
  peak.fRetTime = 4.5f;
  AnalysisParam method;
  method.SampleAmount = 80;
  // The flag comes from the component list by the peak's name, the amount from the method. The
  // concentration is not known from a peak and starts at 0.
  AdjustPoint p = info.pointOf(peak, method);
  EXPECT_EQ(p.nameText(), "IS");
  EXPECT_EQ(p.isIstd, 1);
  EXPECT_EQ(p.response, 30000.0f);  // area x 60000
  EXPECT_EQ(p.sampleAmount, 80.0f);
  EXPECT_EQ(p.retTime, 4.5f);
  EXPECT_EQ(p.conc, 0.0f);
  EXPECT_EQ(p.determination, 1.0f);
  // The basis is read from the method on each call, so the same peak now gives 0.25 x 1000 instead
  // of 0.5 x 60000.
  method.QuantBasis = 1;
  peak.setName("a");
  p = info.pointOf(peak, method);
  EXPECT_EQ(p.response, 250.0f);  // height x 1000
  EXPECT_EQ(p.isIstd, 0);
}
