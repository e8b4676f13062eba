// Grouping the peaks of overlaid runs and their repeatability, with the worked cases.
#include "display/repeatability.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plat/core/gbk.h"
#include "tests/display/overlay_fixture.h"

using kv::OverlayCurve;
using kv::RepeatSettings;
using kvtest::peak;

namespace {

// Builds small sets of runs by hand, groups their peaks into components and checks the mean,
// spread and count of each group. Peaks are gathered by name or, when unnamed, by a time window,
// and the result holds both the summary rows and the groups behind them, keyed by name. Alignment
// is a separate step that has to come first: it stores a shift in each run, which the grouping
// applies only when its settings ask for it.
OverlayCurve curve(std::vector<kv::PeakResult> peaks, bool shown = true) {
  OverlayCurve c;
  c.info.bShow = shown ? 1 : 0;
  c.hasResults = true;
  c.peaks = std::move(peaks);
  return c;
}

// Group names are held in GBK, so the prefix is converted before comparing; the digits are the
// same bytes in either encoding.
std::string generated(const char* digits) { return plat::utf8ToGbk("Varnek别名") + digits; }

// The pointer leads into r.rows, so r must outlive it; a missing name gives null, which callers
// assert against before reading a field.
const kv::RepeatRow* rowNamed(const kv::RepeatResult& r, const std::string& name) {
  for (const kv::RepeatRow& row : r.rows)
    if (row.name() == name) return &row;
  return nullptr;
}

TEST(Repeatability, ThreeRunsOfOneComponent) {
  const std::vector<OverlayCurve> curves{curve({peak("A", 2.00f, 100, 10, 5)}),
                                         curve({peak("A", 2.02f, 102, 11, 5)}),
                                         curve({peak("A", 1.98f, 98, 9, 5)})};
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, {});
  ASSERT_EQ(r.rows.size(), 1u);
  const kv::RepeatRow& a = r.rows[0];
  EXPECT_EQ(a.name(), "A");
  EXPECT_NEAR(a.fMeanTime, 2.00, 1e-6);
  // The spread divides by n - 1: the times differ from 2.00 by 0, 0.02 and -0.02, giving
  // sqrt(0.0008 / 2) = 0.02, which is 1 % of the mean. Dividing by n would give about 0.82 %.
  EXPECT_NEAR(a.fTimeRsd, 1.0, 1e-4);
  EXPECT_NEAR(a.fMeanArea, 100.0, 1e-4);
  EXPECT_NEAR(a.fAreaRsd, 2.0, 1e-4);
  EXPECT_NEAR(a.fMeanHeight, 10.0, 1e-5);
  EXPECT_NEAR(a.fHeightRsd, 10.0, 1e-4);
  EXPECT_EQ(a.fContentRsd, 0.0f);  // equal contents
  EXPECT_EQ(a.fCount, 3.0f);
  ASSERT_EQ(r.groups.at("A").size(), 3u);
  // Height comes before area here, the reverse of the order in which peak() takes them.
  EXPECT_EQ(r.groups.at("A")[1], (kv::GroupSample{1, 2.02f, 11, 102, 5}));
}

TEST(Repeatability, ASingleRunHasCountOneAndNoSpread) {
  const kv::RepeatResult r = kv::ComputeRepeatability(
      {curve({peak("A", 1.0f, 3, 2), peak("", 2.0f, 4, 1), peak("B", 3.0f, 5, 1)})}, {});
  ASSERT_EQ(r.rows.size(), 3u);
  for (const kv::RepeatRow& row : r.rows) {
    EXPECT_EQ(row.fCount, 1.0f);
    // With one sample n - 1 is zero, so the spread is set to 0 instead of becoming NaN.
    EXPECT_EQ(row.fTimeRsd, 0.0f);
    EXPECT_EQ(row.fAreaRsd, 0.0f);
    EXPECT_EQ(row.fHeightRsd, 0.0f);
    EXPECT_EQ(row.fContentRsd, 0.0f);
  }
  // Rows in time order; the unnamed peak has the first generated name.
  EXPECT_EQ(r.rows[0].name(), "A");
  EXPECT_EQ(r.rows[1].name(), generated("000"));
  EXPECT_EQ(r.rows[2].name(), "B");
}

TEST(Repeatability, UnnamedPeaksJoinTheGroupWhoseWindowHoldsThem) {
  // The window around 5.00 is 4.75 .. 5.25 at 5 %.
  const std::vector<OverlayCurve> curves{curve({peak("", 5.00f)}), curve({peak("", 5.20f)}),
                                         curve({peak("", 5.40f)})};
  // The group's window stays on its first peak: 5.20 joins, but 5.40 lies beyond 5.25 and starts a
  // group of its own. Were the window to move to 5.20, it would reach 5.46 and take 5.40 in.
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, {});
  ASSERT_EQ(r.groups.size(), 2u);
  const auto& g0 = r.groups.at(generated("000"));
  ASSERT_EQ(g0.size(), 2u);
  EXPECT_EQ(g0[1].nCurve, 1);
  const auto& g1 = r.groups.at(generated("001"));
  ASSERT_EQ(g1.size(), 1u);
  EXPECT_EQ(g1[0].nCurve, 2);
  // A wider window takes the third run in too.
  RepeatSettings wide;
  // At 10 % the window around 5.00 runs from 4.50 to 5.50.
  wide.rtWindow = 10;
  EXPECT_EQ(kv::ComputeRepeatability(curves, wide).groups.size(), 1u);
  // And the nearest reference wins when two windows hold a time.
  kv::RefTimeMap map{{5.0f, "x"}, {5.3f, "y"}};
  // 5.2 lies in both windows, 4.75 to 5.25 and 5.035 to 5.565, and is 0.1 from "y" but 0.2 from
  // "x". A time outside both, such as 6.0, gives an empty name.
  EXPECT_EQ(kv::FindGroupByTime(5.2f, map, 0, 0, {}), "y");
  EXPECT_EQ(kv::FindGroupByTime(5.1f, map, 0, 0, {}), "x");
  EXPECT_EQ(kv::FindGroupByTime(6.0f, map, 0, 0, {}), "");
}

TEST(Repeatability, TwoPeaksOfOneRunInOneGroup) {
  // Run 2 has two peaks named "A": the one nearer the group's first peak stays.
  const std::vector<OverlayCurve> curves{curve({peak("A", 2.00f)}),
                                         curve({peak("A", 2.30f), peak("A", 2.05f)})};
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, {});
  ASSERT_EQ(r.rows.size(), 2u);
  const auto& a = r.groups.at("A");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_FLOAT_EQ(a[1].fTime, 2.05f);
  const auto& other = r.groups.at(generated("000"));
  ASSERT_EQ(other.size(), 1u);
  EXPECT_FLOAT_EQ(other[0].fTime, 2.30f);
  EXPECT_EQ(other[0].nCurve, 1);
}

TEST(Repeatability, NamedOnlyLeavesUnnamedPeaksOut) {
  const std::vector<OverlayCurve> curves{curve({peak("A", 2.0f), peak("", 3.0f)}),
                                         curve({peak("", 2.0f), peak("", 3.0f)})};
  RepeatSettings s;
  s.namedOnly = true;
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, s);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].name(), "A");
  // The unnamed peak of the second run elutes at exactly the time of "A" and still must not be
  // counted.
  EXPECT_EQ(r.rows[0].fCount, 1.0f);
  for (const auto& [name, g] : r.groups) EXPECT_FALSE(kv::isGeneratedName(name));
}

TEST(Repeatability, AZeroMeanGivesNoRsdButAZeroContentRsd) {
  const std::vector<OverlayCurve> curves{curve({peak("A", 2.0f, 1.0f, 1.0f, 0.0f)}),
                                         curve({peak("A", 2.0f, -1.0f, 2.0f, 0.0f)})};
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, {});
  ASSERT_EQ(r.rows.size(), 1u);
  // A relative spread has no meaning over a zero mean, so it is NaN, which the tables show as
  // blank. Contents that are all zero are the exception and give 0.
  EXPECT_TRUE(std::isnan(r.rows[0].fAreaRsd));  // areas 1 and -1: mean 0
  EXPECT_FALSE(std::isnan(r.rows[0].fHeightRsd));
  EXPECT_EQ(r.rows[0].fContentRsd, 0.0f);
}

TEST(Repeatability, EveryGroupKeepsItsRowWhenTwoNamesShareATime) {
  // Two components registered at the same time used to leave a nameless row of zeros.
  const std::vector<OverlayCurve> curves{curve({peak("A", 3.0f, 2), peak("B", 3.0f, 4)}),
                                         curve({peak("B", 3.0f, 6)})};
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, {});
  ASSERT_EQ(r.rows.size(), 2u);
  ASSERT_NE(rowNamed(r, "A"), nullptr);
  ASSERT_NE(rowNamed(r, "B"), nullptr);
  // Rows are looked up by name because both stand at 3.0 min, where time order does not say which
  // comes first. Mean areas of 2 for "A" and counts of 2 for "B" show that neither took the
  // other's peaks.
  EXPECT_EQ(rowNamed(r, "B")->fCount, 2.0f);
  EXPECT_EQ(rowNamed(r, "A")->fMeanArea, 2.0f);
}

TEST(Repeatability, HiddenRunsAndRunsWithoutResultsAreLeftOut) {
  std::vector<OverlayCurve> curves{curve({peak("A", 2.0f, 50)}, false), curve({peak("", 4.0f)}),
                                   curve({peak("A", 2.0f, 70)})};
  OverlayCurve noResults;
  curves.push_back(noResults);
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, {});
  // Run 2 is the reference now; "A" comes from run 3 alone.
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].name(), "A");
  // Had the hidden run counted, the mean area would be 60.
  EXPECT_EQ(r.rows[0].fMeanArea, 70.0f);
  EXPECT_EQ(r.rows[1].name(), generated("000"));
  // nCurve is the position in the full list of curves, hidden ones included, so the second run
  // keeps index 1 although it is the first one used.
  EXPECT_EQ(r.groups.at(generated("000"))[0].nCurve, 1);
}

TEST(Repeatability, OffsetsMoveTheTimesWhenTheyAreUsed) {
  std::vector<OverlayCurve> curves{curve({peak("A", 2.0f)}), curve({peak("A", 2.1f)})};
  curves[1].info.fXOffset = -6.0f;  // seconds
  curves[1].info.fAutoOffset = -12.0f;
  // Offsets are in seconds and times in minutes. Unused, they leave the mean of 2.0 and 2.1; the X
  // offset of -6 s moves 2.1 to 2.0, and the automatic one of -12 s moves it to 1.9. Each setting
  // brings in its own offset only.
  EXPECT_FLOAT_EQ(kv::ComputeRepeatability(curves, {}).rows[0].fMeanTime, 2.05f);
  RepeatSettings x;
  x.rtUseXOffset = true;
  EXPECT_FLOAT_EQ(kv::ComputeRepeatability(curves, x).rows[0].fMeanTime, 2.0f);
  RepeatSettings a;
  a.autoOffset = true;
  EXPECT_FLOAT_EQ(kv::ComputeRepeatability(curves, a).rows[0].fMeanTime, 1.95f);
}

TEST(Repeatability, AlignmentOnAReferencePeak) {
  std::vector<OverlayCurve> curves{curve({peak("A", 1.0f), peak("B", 3.0f)}),
                                   curve({peak("A", 1.05f), peak("B", 3.1f)}),
                                   curve({peak("", 0.9f), peak("", 2.9f)})};
  RepeatSettings s;
  s.autoOffset = true;
  // The peak number counts from 1, so 2 is "B" at 3.0 min in the first run, the reference. Each
  // other run gets the reference time minus its own, times 60: (3.0 - 3.1) * 60 = -6 s and (3.0 -
  // 2.9) * 60 = 6 s.
  kv::AutoOffsetByPeak(curves, s, 2);
  EXPECT_NEAR(curves[1].info.fAutoOffset, -6.0f, 1e-4);  // "B" elutes 0.1 min later
  // An unnamed peak matches by the window around the reference time.
  EXPECT_NEAR(curves[2].info.fAutoOffset, 6.0f, 1e-4);
  EXPECT_EQ(curves[0].info.fAutoOffset, 0.0f);
  const kv::RepeatResult r = kv::ComputeRepeatability(curves, s);
  ASSERT_NE(rowNamed(r, "B"), nullptr);
  EXPECT_NEAR(r.groups.at("B")[1].fTime, 3.0f, 1e-5);  // moved 0.1 min earlier

  // Switched off, the offsets stay but are no longer used.
  RepeatSettings off;
  kv::AutoOffsetByPeak(curves, off, 2);
  EXPECT_NEAR(curves[1].info.fAutoOffset, -6.0f, 1e-4);
  EXPECT_NEAR(kv::ComputeRepeatability(curves, off).groups.at("B")[1].fTime, 3.1f, 1e-5);

  // Peak 0, or a peak the reference run does not have, clears them.
  kv::AutoOffsetByPeak(curves, s, 3);
  EXPECT_EQ(curves[1].info.fAutoOffset, 0.0f);
  // A value other than zero is put back first, so that the clearing can be seen.
  curves[1].info.fAutoOffset = 5;
  kv::AutoOffsetByPeak(curves, s, 0);
  EXPECT_EQ(curves[1].info.fAutoOffset, 0.0f);
  // A hidden reference run leaves them as they are.
  curves[1].info.fAutoOffset = 5;
  curves[0].info.bShow = 0;
  // With the reference shown, peak 1 would give (1.0 - 1.05) * 60 = -3 s; the 5 that stays proves
  // nothing was computed or cleared.
  kv::AutoOffsetByPeak(curves, s, 1);
  EXPECT_EQ(curves[1].info.fAutoOffset, 5.0f);
}

}  // namespace
