// Tail-peak ranges: detection, codes and keeping the ranges valid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "tests/engine/engine_fixture.h"

namespace kv {
namespace {

using test::Chromatogram;
using test::Engine;

TEST(Tailing, SolventPeakWithRiders) {
  Engine t(Chromatogram(3000).tailing(200, 30, 300, 800).gauss(1000, 15, 10).gauss(2500, 30, 10).v);
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(t.e.m_bTailPeak, 1);
  ASSERT_EQ(t.e.m_vTailStart.size(), 1u);
  const int f = t.e.m_vTailStart[0], l = t.e.m_vTailEnd[0];
  EXPECT_EQ(f, 0);
  EXPECT_EQ(l, static_cast<int>(peaks.size()) - 1);
  EXPECT_EQ(peaks[0].szType[0], 'S');
  EXPECT_EQ(peaks[0].lEnd, peaks[l].lEnd);  // the tailing peak spans its riders
  for (int k = 1; k <= l; ++k) EXPECT_EQ(peaks[k].szType[0], 'T') << k;
  // The rider at 1000 is skimmed off the tail: its piece lies well above zero.
  bool found = false;
  const BaseLine skim = t.e.FindBaseLine(peaks[1], found);
  ASSERT_TRUE(found);
  EXPECT_GT(skim.fStartValue, 10.0f);
  // The tailing peak keeps the rest: the whole span minus its riders minus its baseline.
  const PeakResult& f0 = peaks[0];
  const float dt = t.e.minutesPerSample();
  double whole = 0;
  for (int i = f0.lStart + 1; i <= f0.lEnd; ++i)
    whole += (t.e.m_vSamples[i - 1] + t.e.m_vSamples[i]) * dt / 2.0;
  for (int k = 1; k <= l; ++k) whole -= peaks[k].fArea;
  const BaseLine base = t.e.FindBaseLine(f0, found);
  ASSERT_TRUE(found);
  whole -= (base.fStartValue + base.fEndValue) * dt * (base.lEnd - base.lStart) / 2.0;
  EXPECT_NEAR(f0.fArea, std::fabs(whole), std::fabs(whole) * 1e-4);
  // Riders are measured above their skim lines.
  for (int k = 1; k <= l; ++k) EXPECT_GT(peaks[k].fArea, 0.0f);
}

TEST(Tailing, NotTallerThanTheNextNeverTails) {
  Engine t(Chromatogram(3000).gauss(500, 10, 100).gauss(540, 10, 200).v);
  std::vector<std::int32_t> firsts, lasts;
  t.run();
  t.e.DetectTailRanges(firsts, lasts);
  for (int f : firsts) EXPECT_NE(f, 0);
}

// A tall narrow peak with no tail, then within two minutes a pair meeting at a valley and a peak
// alone, on a slowly rising baseline. Steep enough to tail, the first peak's signal comes to rest
// long before the next peak: it carries nothing. Taken for riders, the pair was each cut off at
// the valley's height (the smaller 23 % short).
TEST(Tailing, SteepPeakThatComesToRestCarriesNothing) {
  struct Known {
    double centre, sd, height;
  };
  const Known known[] = {{1000, 35, 287}, {3800, 40, 150}, {4010, 39, 15}, {5500, 42, 77}};
  Chromatogram c(8000, 1.6f);
  for (const Known& k : known) c.gauss(k.centre, k.sd, k.height);
  c.drift(0.02 / 1500).noise(0.001, 7);
  Engine t(c.v, 40);
  const auto& peaks = t.run().m_vPeaks;
  EXPECT_EQ(t.e.m_bTailPeak, 0);
  // Each true peak's area (mV min) against the one reported peak holding its centre: the pair
  // members within what the drop line between them takes from the smaller (some 5 %).
  for (const Known& k : known) {
    const double area = k.height * k.sd * std::sqrt(2 * M_PI) * t.e.minutesPerSample();
    int holding = 0;
    for (const PeakResult& p : peaks) {
      if (p.lStart > k.centre || p.lEnd < k.centre) continue;
      ++holding;
      EXPECT_EQ(std::string(p.type()).find_first_of("ST"), std::string::npos) << k.centre;
      EXPECT_NEAR(p.fArea, area, 0.05 * area) << k.centre;
    }
    EXPECT_EQ(holding, 1) << k.centre;
  }
}

// Ranges after deletions, on a hand-made peak list.
struct RangeFixture : ::testing::Test {
  Engine t{Chromatogram(1000).gauss(100, 10, 50).gauss(300, 10, 5).gauss(500, 10, 5).v};
  void SetUp() override {
    for (int apex : {100, 300, 500}) {
      PeakResult p;
      p.lStart = apex - 50;
      p.lEnd = apex + 50;
      p.lPositive = 1;
      t.e.ComputePeakData(p);
      t.e.m_vPeaks.push_back(p);
    }
    t.e.m_vPeaks[0].setType("SBV");
    t.e.m_vPeaks[1].setType("TBB");
    t.e.m_vPeaks[2].setType("TBB");
    t.e.AddSplit(0, 2);
  }
};

TEST_F(RangeFixture, DeletingTheOnlyRiderLeavesCodeEndingInB) {
  t.e.DeletePeak(2);
  ASSERT_EQ(t.e.m_vTailEnd.size(), 1u);
  EXPECT_EQ(t.e.m_vTailEnd[0], 1);
  t.e.DeletePeak(1);
  ASSERT_EQ(t.e.m_vTailEnd.size(), 1u);
  EXPECT_EQ(t.e.m_vTailEnd[0], 0);
  EXPECT_STREQ(t.e.m_vPeaks[0].szType, "SBB");
}

TEST_F(RangeFixture, DeletingTheTailingPeakRemovesTheRange) {
  t.e.DeletePeak(0);
  EXPECT_EQ(t.e.m_bTailPeak, 0);
  EXPECT_TRUE(t.e.m_vTailStart.empty());
  EXPECT_STREQ(t.e.m_vPeaks[0].szType, "BB");  // relabelled: no rider any more
}

TEST_F(RangeFixture, RemovingWithJoinPutsTheEndBack) {
  t.e.m_vPeaks[0].lEnd = 550;
  t.e.removeTailRanges(0, 0, true);
  EXPECT_EQ(t.e.m_bTailPeak, 0);
  EXPECT_EQ(t.e.m_vPeaks[0].lEnd, t.e.m_vPeaks[1].lStart);
  EXPECT_STREQ(t.e.m_vPeaks[1].szType, "BB");
}

// A rejection pass that removes a tailing peak with many riders: every rider loses its "T", also
// those past the part of the list the pass held when it erased the tailing peak.
TEST(Tailing, RejectedTailingPeakLeavesNoStaleLabels) {
  Chromatogram c(4000);
  for (int k = 0; k < 6; ++k) c.gauss(300 + 600 * k, 15, 20);
  Engine t(c.v);
  for (int k = 0; k < 6; ++k) {
    PeakResult p;
    p.lStart = 300 + 600 * k - 100;
    p.lEnd = 300 + 600 * k + 100;
    p.lPositive = 1;
    t.e.ComputePeakData(p);
    p.fHalfWidth = 0.5f;
    p.setType(k == 0 ? "SBB" : "TBB");
    t.e.m_vPeaks.push_back(p);
  }
  t.e.m_vPeaks[0].fArea = 0.0f;  // the tailing peak fails the minimum area
  t.e.AddSplit(0, 5);
  for (auto pass : {&CPeakProcess::rejectPeaks, &CPeakProcess::rejectPeaksWithRepair}) {
    test::Engine copy(t.e.m_vSamples);
    copy.e.m_vPeaks = t.e.m_vPeaks;
    copy.e.m_vTailStart = t.e.m_vTailStart;
    copy.e.m_vTailEnd = t.e.m_vTailEnd;
    copy.e.m_bTailPeak = t.e.m_bTailPeak;
    (copy.e.*pass)();
    ASSERT_EQ(copy.e.peakCount(), 5);
    EXPECT_TRUE(copy.e.resultSections().tails.ranges.empty());
    for (const PeakResult& p : copy.e.m_vPeaks) EXPECT_STREQ(p.szType, "BB");
  }
}

TEST_F(RangeFixture, StoredRangeOutsideThePeaksIsSkippedWithAnAuditLine) {
  t.e.m_vTailStart = {0, 1};
  t.e.m_vTailEnd = {2, 9};  // the second pair indexes past the peaks
  t.e.ComputeTailAreas(-1);
  EXPECT_EQ(t.host.lines.size(), 1u);
  EXPECT_EQ(t.e.m_vTailEnd[1], 9);  // kept as stored
}

TEST_F(RangeFixture, ForcedTailingMakesTheTallestTheTailingPeak) {
  t.e.m_vTailStart.clear();
  t.e.m_vTailEnd.clear();
  t.e.m_bTailPeak = 0;
  // From the rising half of peak 0 to the falling half of peak 2.
  t.event(16, 60 * t.e.minutesPerSample(), 540 * t.e.minutesPerSample());
  std::vector<std::int32_t> firsts, lasts;
  EXPECT_TRUE(t.e.DetectTailRanges(firsts, lasts));
  ASSERT_FALSE(firsts.empty());
  EXPECT_EQ(firsts[0], 0);
  EXPECT_EQ(lasts[0], 2);
  // An event that selects no peak does nothing.
  t.e.m_vPeaks.clear();
  EXPECT_FALSE(t.e.DetectTailRanges(firsts, lasts));
  EXPECT_TRUE(firsts.empty());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Range finding on a hand-made peak list (50 ms, slope 100 uV/min: a steepness above 320 per
// second of half width is a tailing peak below 0.04 min, above 80 below 0.16 min).
struct ListFixture : ::testing::Test {
  test::Engine t{std::vector<float>(5000, 0.0f)};
  // A peak with its height above its own piece of baseline.
  void add(int start, int end, float height, float halfWidth) {
    PeakResult p;
    p.lStart = start;
    p.lEnd = end;
    p.lPositive = 1;
    p.fHeight = height;
    p.fHalfWidth = halfWidth;
    p.fRetTime = static_cast<float>((start + end) / 2) * t.e.minutesPerSample();
    t.e.m_vPeaks.push_back(p);
    t.e.m_mapBaseLine[{start, end}] = BaseLine{start, end, 0.0f, 0.0f};
  }
  std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>> ranges() {
    std::vector<std::int32_t> f, l;
    t.e.DetectTailRanges(f, l);
    return {f, l};
  }
};

TEST_F(ListFixture, CandidatesAndTheirRiders) {
  add(100, 200, 100, 0.005f);  // 333 per s: tailing
  add(200, 300, 1, 0.05f);
  add(300, 400, 2, 0.05f);
  add(1000, 1100, 50, 0.002f);  // 417 per s: tailing
  add(1100, 1200, 1, 0.05f);
  add(1200, 1300, 1, 0.05f);
  const auto [f, l] = ranges();
  EXPECT_EQ(f, (std::vector<std::int32_t>{0, 3}));
  EXPECT_EQ(l, (std::vector<std::int32_t>{2, 5}));
}

TEST_F(ListFixture, NextPeakIsTheNextCandidate) {
  add(100, 200, 100, 0.005f);
  add(200, 300, 100, 0.005f);  // as tall and as steep: a candidate of its own
  add(300, 400, 2, 0.05f);
  const auto [f, l] = ranges();
  EXPECT_EQ(f, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(l, (std::vector<std::int32_t>{2}));
}

TEST_F(ListFixture, LowerThanTheNextPeakIsNoCandidate) {
  add(100, 200, 100, 0.001f);  // very steep, but the next peak is taller
  add(200, 300, 101, 0.5f);
  add(300, 400, 2, 0.05f);
  EXPECT_TRUE(ranges().first.empty());
}

TEST_F(ListFixture, RiderMoreThanTwoMinutesAwayEndsTheRange) {
  add(100, 200, 100, 0.005f);
  add(200, 300, 1, 0.05f);
  add(2801, 2900, 1, 0.05f);  // 2501 samples (2.08 min) after the previous end
  add(2900, 3000, 1, 0.05f);
  const auto [f, l] = ranges();
  EXPECT_EQ(f, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(l, (std::vector<std::int32_t>{1}));
}

TEST_F(ListFixture, SteepRiderEndsTheRange) {
  add(100, 200, 100, 0.005f);
  add(200, 300, 1, 0.05f);
  add(300, 400, 1, 0.0f);  // no width but a height: steeper than any threshold
  add(400, 500, 1, 0.05f);
  const auto [f, l] = ranges();
  EXPECT_EQ(f, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(l, (std::vector<std::int32_t>{1}));
}

TEST_F(ListFixture, RiderTallerThanTheTailingPeakEndsTheRange) {
  add(100, 200, 10, 0.0005f);  // a spike of the noise: steep, but low
  add(200, 300, 1, 0.05f);
  add(300, 400, 50, 0.3f);  // wide and far taller: a peak of its own, not a rider
  add(400, 500, 1, 0.05f);
  const auto [f, l] = ranges();
  EXPECT_EQ(f, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(l, (std::vector<std::int32_t>{1}));
}

TEST_F(ListFixture, GoneRangePutsTheTailingPeaksEndBack) {
  // One that spans its former riders ends where the next starts; one that ends before that keeps
  // its end.
  for (const auto& [end, kept] : {std::pair{400, 200}, std::pair{150, 150}}) {
    t.e.m_vPeaks.clear();
    add(100, end, 1, 0.05f);
    add(200, 300, 1, 0.05f);
    add(300, 400, 1, 0.05f);
    t.e.AddSplit(0, 2);
    EXPECT_TRUE(t.e.UpdateTailRanges(false));
    EXPECT_EQ(t.e.m_bTailPeak, 0);
    EXPECT_EQ(t.e.m_vPeaks[0].lEnd, kept);
    EXPECT_FALSE(t.e.UpdateTailRanges(false));  // nothing changed any more
  }
}

TEST(Tailing, BareTailKeepsItsEndAboveALevelDrop) {
  // The baseline falls from 25 to 5 mV over samples 200..1200. Before the baselines a peak's
  // height is its raw level, so a one-sample-wide bump at 25 mV looks steep enough to carry the
  // peak after the fall as a rider; that rider lies below the line and is dropped.
  test::Engine t{Chromatogram(2000, 25.0f).step(200, -20.0, 1000).v};
  for (const auto& [start, end, height, halfWidth] :
       {std::tuple{100, 180, 25.1f, 0.0005f}, std::tuple{1300, 1400, 5.1f, 0.05f}}) {
    PeakResult p;
    p.lStart = start;
    p.lEnd = end;
    p.lPositive = 1;
    p.fStartValue = t.e.m_vSamples[start];
    p.fEndValue = t.e.m_vSamples[end];
    p.fHeight = height;
    p.fHalfWidth = halfWidth;
    p.fRetTime = static_cast<float>((start + end) / 2) * t.e.minutesPerSample();
    t.e.m_vPeaks.push_back(p);
  }
  t.e.BuildBaseLines(1);
  EXPECT_EQ(t.e.m_bTailPeak, 0);
  // Its end stays where it came back to its level, not at the foot of the fall.
  EXPECT_EQ(t.e.m_vPeaks[0].lEnd, 180);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(RangeRecords, OpenAndLastSplit) {
  CPeakProcess e;
  int f = -1, l = -1;
  EXPECT_EQ(e.GetOpenSplit(f, l), 0);
  e.AddSplit(2, 0);  // still open
  EXPECT_EQ(e.GetOpenSplit(f, l), 1);
  EXPECT_EQ(f, 2);
  e.AddSplit(5, 7);
  EXPECT_EQ(e.GetOpenSplit(f, l), 0);  // an earlier open range does not count
  EXPECT_EQ(f, 0);
  e.SetLastSplit(5, 8);
  EXPECT_EQ(e.FindSplitInterval(8, f, l), 2);
  EXPECT_EQ(l, 8);
  EXPECT_EQ(e.FindSplitInterval(4, f, l), 0);
  e.m_bTailPeak = 0;
  EXPECT_EQ(e.FindSplitInterval(8, f, l), 0);
}

TEST(RangeRecords, RemovingASingleTailingPeakStripsItsPrefix) {
  CPeakProcess e;
  PeakResult p;
  p.setType("SBB");
  e.m_vPeaks = {p};
  e.AddSplit(0, 0);
  e.removeTailRanges(0, 0, false);
  EXPECT_EQ(e.m_bTailPeak, 0);
  ASSERT_EQ(e.m_vPeaks.size(), 1u);
  EXPECT_STREQ(e.m_vPeaks[0].szType, "BB");
}

TEST(RangeRecords, InsertionShiftsRanges) {
  CPeakProcess e;
  e.m_vPeaks.resize(8);
  e.AddSplit(1, 3);
  e.AddSplit(5, 6);
  e.ShiftTailRanges(0, 1, 2, 0, 0, 0);  // inserted at 2: inside the first, before the second
  EXPECT_EQ(e.m_vTailStart, (std::vector<std::int32_t>{1, 6}));
  EXPECT_EQ(e.m_vTailEnd, (std::vector<std::int32_t>{4, 7}));
  e.ShiftTailRanges(1, 0, 0, 0, 0, 0);  // deleted before both
  EXPECT_EQ(e.m_vTailStart, (std::vector<std::int32_t>{0, 5}));
  EXPECT_EQ(e.m_vTailEnd, (std::vector<std::int32_t>{3, 6}));
}

}  // namespace
}  // namespace kv
