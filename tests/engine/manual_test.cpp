// The manual operations, each done once as an interactive edit and then replayed from the event
// it recorded; grouping, inversions and the one-step undo.
#include <gtest/gtest.h>

#include "data/engine/hand_event_undo.h"
#include "tests/engine/engine_fixture.h"

namespace kv::test {
namespace {

// An engine whose interactive edits become rows of its method, as the result panel's event page
// keeps them.
class Recorder : public CPeakProcess {
 public:
  void OnHandEventAdded(float s, float e, float v, int type) override {
    if (!m_bInteractive) return;
    m_pParam->UseHandEvents = 1;
    m_pParam->HandEvents.push_back(HandEvent{type, s, e, v, 1});
  }
  void AddComponentGroup(int first, int last, int group) override {
    groups.push_back({first, last, group});
    m_vGroupPeaks.emplace_back();
  }
  struct Group {
    int first, last, group;
  };
  std::vector<Group> groups;
};

// Peaks at 600, a fused pair at 1500/1600, 2600 and 3000, a negative peak at 3500 that is only
// found on request, and a peak at 900 too low to pass the minimum height; a slight drift.
std::vector<float> fixture() {
  return Chromatogram(4000)
      .gauss(600, 20, 10)
      .gauss(900, 15, 0.008)
      .gauss(1500, 25, 12)
      .gauss(1600, 25, 8)
      .gauss(2600, 30, 6)
      .gauss(3000, 20, 4)
      .gauss(3500, 20, -5)
      .drift(0.00005)
      .v;
}

struct Manual {
  AnalysisParam method = defaultMethod();
  Recorder e;
  FakeHost host;
  Manual() {
    setUpEngine(e, EngineSetup().method(method).samples(fixture()).host(host));
    e.Integrate(1);
  }
  const PeakResult& peak(int k) const { return e.m_vPeaks.at(static_cast<std::size_t>(k)); }
  int count() const { return e.peakCount(); }
};

struct Snapshot {
  std::vector<PeakResult> peaks;
  BaseLineMap pieces;
  DropLineMap drops;
  std::vector<std::int32_t> tailStart, tailEnd;
  explicit Snapshot(const CPeakProcess& e)
      : peaks(e.m_vPeaks),
        pieces(e.m_mapBaseLine),
        drops(e.m_mapVBaseLine),
        tailStart(e.m_vTailStart),
        tailEnd(e.m_vTailEnd) {}
};

// A full integration with the recorded events gives what the interactive edit left.
void expectReplays(Manual& m, int events = 1) {
  ASSERT_EQ(m.method.HandEventCount(), events);
  const Snapshot before(m.e);
  m.e.Integrate(1);
  EXPECT_EQ(m.method.HandEventCount(), events) << "a replayed event was recorded again";
  ASSERT_EQ(m.e.m_vPeaks.size(), before.peaks.size());
  for (std::size_t k = 0; k < before.peaks.size(); ++k) {
    const PeakResult& a = before.peaks[k];
    const PeakResult& b = m.e.m_vPeaks[k];
    EXPECT_EQ(b.lStart, a.lStart) << "peak " << k;
    EXPECT_EQ(b.lEnd, a.lEnd) << "peak " << k;
    EXPECT_EQ(b.type(), a.type()) << "peak " << k;
    EXPECT_EQ(b.lPositive, a.lPositive) << "peak " << k;
    EXPECT_EQ(b.bManual, a.bManual) << "peak " << k;
    EXPECT_NEAR(b.fArea, a.fArea, 1e-5) << "peak " << k;
    EXPECT_NEAR(b.fHeight, a.fHeight, 1e-5) << "peak " << k;
    EXPECT_NEAR(b.fAreaPct, a.fAreaPct, 1e-3) << "peak " << k;
  }
  EXPECT_EQ(m.e.m_mapBaseLine, before.pieces);
  EXPECT_EQ(m.e.m_mapVBaseLine, before.drops);
  EXPECT_EQ(m.e.m_vTailStart, before.tailStart);
  EXPECT_EQ(m.e.m_vTailEnd, before.tailEnd);
}

const HandEvent& lastEvent(const Manual& m) { return m.method.HandEvents.back(); }

TEST(ManualFixture, FoundPeaks) {
  Manual m;
  ASSERT_EQ(m.count(), 5);
  const int apexes[] = {600, 1500, 1600, 2600, 3000};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(m.e.apexIndexOf(m.peak(k)), apexes[k], 1);
  EXPECT_EQ(m.peak(1).type(), "BV");
  EXPECT_EQ(m.peak(2).type(), "VB");
  EXPECT_TRUE(m.method.HandEvents.empty());
}

TEST(Manual, AddPeakRange) {
  Manual m;
  m.e.AddPeakRange(950, 850, 1);  // a reversed pair is put in order
  ASSERT_EQ(m.count(), 6);
  const PeakResult& p = m.peak(1);
  EXPECT_EQ(p.bManual, 1);
  EXPECT_EQ(p.lPositive, 1);
  EXPECT_NEAR(m.e.apexIndexOf(p), 900, 1);
  EXPECT_EQ(p.type(), "BB");
  bool found = false;
  m.e.FindBaseLine(p, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(m.method.HandEventCount(), 1);
  EXPECT_EQ(lastEvent(m).EventType, 9);
  EXPECT_NEAR(lastEvent(m).StartMin, 850.0f / 1200.0f, 1e-6);
  expectReplays(m);
}

TEST(Manual, AddPeakInsideAPeakDoesNothingAndRecordsNothing) {
  Manual m;
  m.e.m_bResultChanged = 1;  // an earlier edit is still to be saved
  m.e.AddPeakRange(550, 650, 1);
  EXPECT_EQ(m.count(), 5);
  EXPECT_TRUE(m.method.HandEvents.empty());
  EXPECT_EQ(m.e.m_bResultChanged, 1);
}

TEST(Manual, AddSinglePeakFindsTheDetectedPeakAgain) {
  Manual m;
  const PeakResult old = m.peak(3);
  m.e.DeleteSinglePeak(2600);
  ASSERT_EQ(m.count(), 4);
  m.e.AddSinglePeak(2600);
  ASSERT_EQ(m.count(), 5);
  EXPECT_EQ(m.peak(3).bManual, 1);
  EXPECT_EQ(m.peak(3).lStart, old.lStart);
  EXPECT_EQ(m.peak(3).lEnd, old.lEnd);
  EXPECT_NEAR(m.peak(3).fArea, old.fArea, 1e-4);
  ASSERT_EQ(m.method.HandEventCount(), 2);
  EXPECT_EQ(lastEvent(m).EventType, 9);
  EXPECT_EQ(lastEvent(m).EndMin, 0.0f);  // the single-point form
  expectReplays(m, 2);
}

TEST(Manual, DeleteSinglePeak) {
  Manual m;
  m.e.DeleteSinglePeak(600);
  ASSERT_EQ(m.count(), 4);
  EXPECT_NEAR(m.e.apexIndexOf(m.peak(0)), 1500, 1);
  EXPECT_EQ(lastEvent(m).EventType, 10);
  float sum = 0.0f;
  for (const PeakResult& p : m.e.m_vPeaks) sum += p.fAreaPct;
  EXPECT_NEAR(sum, 100.0f, 1e-3);
  expectReplays(m);
}

TEST(Manual, DeletePeakRangeCutsNeighboursOnlyWhenAsked) {
  // The range runs from after the first peak's apex to before the third peak's apex.
  Manual plain;
  const PeakResult first = plain.peak(0), third = plain.peak(2);
  plain.e.DeletePeakRange(650, 1580, 1, 0);
  ASSERT_EQ(plain.count(), 4);
  EXPECT_EQ(plain.peak(0).lEnd, first.lEnd);
  EXPECT_EQ(plain.peak(1).lStart, third.lStart);
  expectReplays(plain);

  Manual cut;
  cut.e.DeletePeakRange(650, 1580, 1, 1);
  ASSERT_EQ(cut.count(), 4);
  EXPECT_LE(cut.peak(0).lEnd, 650);
  EXPECT_GE(cut.peak(1).lStart, 1580);
  EXPECT_LT(cut.peak(0).fArea, first.fArea);
}

TEST(Manual, ValleyBaselineOverTheFusedPair) {
  Manual m;
  const float before = m.peak(1).fArea + m.peak(2).fArea;
  m.e.ValleyBaseline(1400, 1700);
  EXPECT_EQ(m.peak(1).type(), "BB");
  EXPECT_EQ(m.peak(2).type(), "BB");
  EXPECT_EQ(m.e.m_mapVBaseLine.count(1553), 0u);
  for (int k : {1, 2}) {
    bool found = false;
    m.e.FindBaseLine(m.peak(k), found);
    EXPECT_TRUE(found) << "peak " << k << " keeps its piece";
    EXPECT_GT(m.peak(k).fArea, 0.0f);
  }
  EXPECT_LT(m.peak(1).fArea + m.peak(2).fArea, before);
  expectReplays(m);
}

TEST(Manual, ValleyBaselineOverPlainPeaksChangesNothingButIsRecorded) {
  Manual m;
  const Snapshot before(m.e);
  m.e.ValleyBaseline(2500, 3050);
  EXPECT_EQ(m.e.m_mapBaseLine, before.pieces);
  EXPECT_EQ(lastEvent(m).EventType, 7);
}

TEST(Manual, ForceDropLinesRestoresTheCommonBaseline) {
  Manual m;
  m.e.ValleyBaseline(1400, 1700);
  const float valley = m.peak(1).fArea + m.peak(2).fArea;
  m.e.ForceDropLines(1400, 1700);
  EXPECT_EQ(m.e.m_mapVBaseLine.count(1553), 1u);
  EXPECT_EQ(m.peak(1).type(), "BV");
  EXPECT_EQ(m.peak(2).type(), "VB");
  bool found = false;
  const BaseLine common = m.e.FindBaseLine(m.peak(1), found);
  ASSERT_TRUE(found);
  EXPECT_EQ(common.fStartValue, m.peak(1).fStartValue);
  EXPECT_GT(m.peak(1).fArea + m.peak(2).fArea, valley);  // the valley no longer cuts the pair
  EXPECT_EQ(lastEvent(m).EventType, 8);
  expectReplays(m, 2);
}

TEST(Manual, GroupPeaksBuildsOneGroupPerEvent) {
  Manual m;
  m.e.GroupPeaks(1400, 1700);
  ASSERT_EQ(m.e.groups.size(), 1u);
  EXPECT_EQ(m.e.groups[0].first, 1);
  EXPECT_EQ(m.e.groups[0].last, 2);
  EXPECT_EQ(m.e.m_lGroupCount, 1);
  EXPECT_EQ(lastEvent(m).EventType, 21);
  // The run rebuilds the groups from the events once, after the results.
  m.e.groups.clear();
  m.e.Integrate(1);
  ASSERT_EQ(m.e.groups.size(), 1u);
  EXPECT_EQ(m.e.groups[0].group, 0);
  EXPECT_EQ(m.e.m_lGroupCount, 1);
  EXPECT_EQ(m.method.HandEventCount(), 1);
}

TEST(Manual, ForceTailingMakesTheHigherPeakTheTailingPeak) {
  Manual m;
  m.e.ForceTailing(1400, 1700);
  ASSERT_EQ(m.e.m_vTailStart.size(), 1u);
  EXPECT_EQ(m.e.m_vTailStart[0], 1);
  EXPECT_EQ(m.e.m_vTailEnd[0], 2);
  EXPECT_EQ(m.e.m_bTailPeak, 1);
  EXPECT_EQ(m.peak(1).lEnd, m.peak(2).lEnd);  // the tailing peak spans its rider
  EXPECT_EQ(m.peak(1).szType[0], 'S');
  EXPECT_EQ(m.peak(2).szType[0], 'T');
  EXPECT_GT(m.peak(1).fArea, 0.0f);
  EXPECT_GT(m.peak(2).fArea, 0.0f);
  EXPECT_EQ(lastEvent(m).EventType, 16);
  // A full run also honours the event when it derives the tail ranges and fits their baseline
  // to tangent points, so the replay is compared with a replay.
  m.e.Integrate(1);
  ASSERT_EQ(m.e.m_vTailStart.size(), 1u);
  EXPECT_EQ(m.e.m_vTailStart[0], 1);
  EXPECT_EQ(m.e.m_vTailEnd[0], 2);
  expectReplays(m);
}

TEST(Manual, ForceTailingWithoutARiderDoesNothing) {
  Manual m;
  const Snapshot before(m.e);
  m.e.ForceTailing(2500, 2700);
  EXPECT_TRUE(m.e.m_vTailStart.empty());
  EXPECT_EQ(m.e.m_mapBaseLine, before.pieces);
  EXPECT_EQ(lastEvent(m).EventType, 16);  // the row stays recorded
}

TEST(Manual, FindNegativePeaks) {
  Manual m;
  m.e.FindNegativePeaks(3300, 3800);
  ASSERT_EQ(m.count(), 6);
  EXPECT_EQ(m.peak(5).lPositive, 0);
  EXPECT_NEAR(m.e.apexIndexOf(m.peak(5)), 3500, 1);
  EXPECT_GT(m.peak(5).fArea, 0.0f);  // an area above (here: below) the baseline is positive
  EXPECT_EQ(lastEvent(m).EventType, 17);
  expectReplays(m);
}

TEST(Manual, NegativePeakOperationsTakeAReversedRangeAsTheSameRange) {
  Manual forward, reversed;
  forward.e.InvertNegativePeak(3350, 3650, 1);
  reversed.e.InvertNegativePeak(3650, 3350, 1);
  EXPECT_EQ(reversed.e.m_vSamples, forward.e.m_vSamples);
  EXPECT_EQ(reversed.e.m_mapInverted, forward.e.m_mapInverted);
  ASSERT_EQ(reversed.count(), forward.count());
  for (int k = 0; k < forward.count(); ++k) {
    EXPECT_EQ(reversed.peak(k).lStart, forward.peak(k).lStart);
    EXPECT_EQ(reversed.peak(k).lEnd, forward.peak(k).lEnd);
  }

  Manual found, foundReversed;
  found.e.FindNegativePeaks(3300, 3800);
  foundReversed.e.FindNegativePeaks(3800, 3300);
  ASSERT_EQ(foundReversed.count(), found.count());
  for (int k = 0; k < found.count(); ++k) {
    EXPECT_EQ(foundReversed.peak(k).lStart, found.peak(k).lStart);
    EXPECT_EQ(foundReversed.peak(k).lEnd, found.peak(k).lEnd);
  }
}

TEST(Manual, InvertNegativePeakOnceAndReplayedAtLoading) {
  Manual m;
  m.e.InvertNegativePeak(3350, 3650, 1);
  ASSERT_EQ(m.count(), 6);
  const PeakResult inverted = m.peak(5);
  EXPECT_EQ(inverted.lPositive, 1);
  EXPECT_EQ(inverted.bManual, 1);
  EXPECT_NEAR(m.e.apexIndexOf(inverted), 3500, 1);
  const std::vector<float> mirrored = m.e.m_vSamples;
  m.e.InvertNegativePeak(3350, 3650, 1);  // the same range again: mirrored once only
  EXPECT_EQ(m.e.m_vSamples, mirrored);
  EXPECT_EQ(lastEvent(m).EventType, 18);

  // Loading the chromatogram again mirrors the range before the run, which then finds the peak.
  CPeakProcess fresh;
  setUpEngine(fresh, EngineSetup().method(m.method).samples(fixture()));
  fresh.ApplyInversionEvents();
  EXPECT_EQ(fresh.m_vSamples, mirrored);
  fresh.Integrate(1);
  ASSERT_EQ(fresh.peakCount(), 6);
  EXPECT_EQ(fresh.m_vPeaks[5].lPositive, 1);
  EXPECT_NEAR(fresh.apexIndexOf(fresh.m_vPeaks[5]), 3500, 1);
}

TEST(Manual, ExtendBaseLevel) {
  Manual m;
  m.e.ExtendBaseLevel(1400, 1700, 1, 1);  // forward: the level of the pair's start
  const float level = m.peak(1).fStartValue;
  for (int k : {1, 2}) {
    bool found = false;
    const BaseLine piece = m.e.FindBaseLine(m.peak(k), found);
    ASSERT_TRUE(found);
    EXPECT_EQ(piece.fStartValue, level);
    EXPECT_EQ(piece.fEndValue, level);
  }
  EXPECT_EQ(m.e.m_mapVBaseLine.count(m.peak(2).lEnd), 1u);  // the drifted end drops to the level
  EXPECT_EQ(lastEvent(m).EventType, 19);
  expectReplays(m);
}

TEST(Manual, ExtendBaseLevelBackwardOnARisingBaselineIsRefusedButRecorded) {
  Manual m;
  const Snapshot before(m.e);
  m.e.ExtendBaseLevel(1400, 1700, 0, 1);  // the pair's start lies below its end's level
  EXPECT_EQ(m.e.m_mapBaseLine, before.pieces);
  EXPECT_EQ(lastEvent(m).EventType, 20);
}

TEST(Manual, AddSplitLineAfterTheApex) {
  Manual m;
  const PeakResult p = m.peak(0);
  m.e.AddSplitLine(640);
  ASSERT_EQ(m.count(), 6);
  EXPECT_EQ(m.peak(0).lStart, p.lStart);
  EXPECT_EQ(m.peak(0).lEnd, 640);
  EXPECT_NEAR(m.e.apexIndexOf(m.peak(0)), 600, 1);
  EXPECT_EQ(m.peak(1).lStart, 640);
  EXPECT_EQ(m.peak(1).lEnd, p.lEnd);
  EXPECT_EQ(m.e.m_mapVBaseLine.count(640), 1u);
  EXPECT_NEAR(m.peak(0).fArea + m.peak(1).fArea, p.fArea, 1e-4);
  EXPECT_EQ(lastEvent(m).EventType, 13);
  expectReplays(m);
}

TEST(Manual, AddSplitLineBeforeTheApexPutsTheNewPartFirst) {
  Manual m;
  const PeakResult p = m.peak(0);
  m.e.AddSplitLine(560);
  ASSERT_EQ(m.count(), 6);
  EXPECT_EQ(m.peak(0).lEnd, 560);
  EXPECT_EQ(m.peak(1).lStart, 560);
  EXPECT_NEAR(m.e.apexIndexOf(m.peak(1)), 600, 1);
  EXPECT_EQ(m.peak(1).lEnd, p.lEnd);
}

TEST(Manual, DeleteSplitLineJoinsIntoTheHigherPeak) {
  Manual m;
  const PeakResult a = m.peak(1), b = m.peak(2);
  m.e.DeleteSplitLine(1560);
  ASSERT_EQ(m.count(), 4);
  EXPECT_EQ(m.peak(1).lStart, a.lStart);
  EXPECT_EQ(m.peak(1).lEnd, b.lEnd);
  EXPECT_NEAR(m.e.apexIndexOf(m.peak(1)), 1500, 1);
  EXPECT_EQ(m.e.m_mapVBaseLine.count(1553), 0u);
  EXPECT_NEAR(m.peak(1).fArea, a.fArea + b.fArea, 1e-4);
  EXPECT_EQ(lastEvent(m).EventType, 14);
  expectReplays(m);
}

TEST(Manual, DeleteSplitLineWithoutANeighbourKeepsTheDropLine) {
  Manual m;
  m.e.ExtendBaseLevel(1400, 1700, 1, 1);  // leaves a drop line at the pair's last end
  const int end = m.peak(2).lEnd;
  const DropLineMap drops = m.e.m_mapVBaseLine;
  ASSERT_EQ(drops.count(end), 1u);
  m.e.m_vPeaks.resize(3);  // the pair's second peak is now the last peak
  m.e.DeleteSplitLine(end - 2);
  EXPECT_EQ(m.count(), 3);
  EXPECT_EQ(m.e.m_mapVBaseLine, drops);
}

TEST(Manual, MoveSplitLine) {
  Manual m;
  const PeakResult a = m.peak(1), b = m.peak(2);
  m.e.MoveSplitLine(1570);
  EXPECT_EQ(m.peak(1).lEnd, 1570);
  EXPECT_EQ(m.peak(2).lStart, 1570);
  EXPECT_EQ(m.e.m_mapVBaseLine.count(1553), 0u);
  EXPECT_EQ(m.e.m_mapVBaseLine.count(1570), 1u);
  EXPECT_GT(m.peak(1).fArea, a.fArea);
  EXPECT_LT(m.peak(2).fArea, b.fArea);
  EXPECT_NEAR(m.peak(1).fArea + m.peak(2).fArea, a.fArea + b.fArea, 1e-4);
  EXPECT_EQ(lastEvent(m).EventType, 15);
  expectReplays(m);
}

TEST(Manual, AdjustPeakEndMovesTheEndNearerTheClick) {
  Manual start;
  start.e.AdjustPeakEnd(2500, 1, 0, 1);  // before the apex of the peak at 2600
  EXPECT_EQ(start.peak(3).lStart, 2500);
  EXPECT_EQ(lastEvent(start).EventType, 11);
  expectReplays(start);

  Manual end;
  const PeakResult p = end.peak(4);
  end.e.AdjustPeakEnd(3040, 0, 0, 1);  // after the apex of the peak at 3000
  EXPECT_EQ(end.peak(4).lEnd, 3040);   // (the new chord may move the start to a tangent point)
  EXPECT_LT(end.peak(4).fArea, p.fArea);
  EXPECT_EQ(lastEvent(end).EventType, 12);
  expectReplays(end);
}

TEST(Manual, AdjustedEndStaysClearOfTheNextPeak) {
  Manual m;
  const int next = m.peak(2).lStart;
  m.e.AdjustPeakEnd(1520, 0, 0, 1);  // after the apex of the first peak of the pair
  EXPECT_EQ(m.peak(1).lEnd, 1520);
  m.e.AdjustPeakEnd(next + 30, 0, 0, 0);  // inside the second peak, before its apex
  for (int k = 1; k < m.count(); ++k) EXPECT_LE(m.peak(k - 1).lEnd, m.peak(k).lStart);
}

TEST(Manual, AdjustTailingGroupEndMovesTheTailingPeaksEnd) {
  Manual m;
  m.e.ForceTailing(1400, 1700);
  const int riderEnd = m.peak(2).lEnd;
  m.e.AdjustPeakEnd(riderEnd + 40, 0, 1, 1);
  EXPECT_EQ(m.peak(1).lEnd, riderEnd + 40);
  EXPECT_EQ(lastEvent(m).EventType, 12);
  EXPECT_EQ(lastEvent(m).Value, 1.0f);
}

TEST(Manual, AdjustTailingGroupStartUsesThePlainForm) {
  // The start side has no end of the tailing peak to move: the rider's own start moves, on a
  // piece from its own samples (never from a start value of 0).
  Manual m;
  m.e.ForceTailing(1400, 1700);
  const PeakResult rider = m.peak(2);
  m.e.AdjustPeakEnd(rider.lStart + 10, 1, 1, 1);
  const PeakResult& p = m.peak(2);
  EXPECT_GE(p.lStart, rider.lStart + 10);
  bool found = false;
  const BaseLine piece = m.e.FindBaseLine(p, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(piece.fStartValue, m.e.m_vSamples[static_cast<std::size_t>(p.lStart)]);
  EXPECT_GT(p.fArea, 0.0f);
}

// A fused run at 1000/1100/1200 whose two last peaks are forced into a tailing group: the
// tailing peak starts at the drop line by the first peak and, once its end is moved on, ends
// past its rider.
struct TailedRun {
  Engine g{Chromatogram(2000).gauss(1000, 25, 6).gauss(1100, 25, 12).gauss(1200, 25, 8).v};
  int riderEnd = 0;
  TailedRun() {
    g.run();
    g.e.ForceTailing(1080, 1300);
    riderEnd = g.e.m_vPeaks.at(2).lEnd;
    g.e.AdjustPeakEnd(riderEnd + 40, 0, 1, 0);
  }
  const PeakResult& peak(int k) const { return g.e.m_vPeaks.at(static_cast<std::size_t>(k)); }
};

void expectStartOrder(const CPeakProcess& e) {
  for (int k = 1; k < e.peakCount(); ++k)
    EXPECT_LE(e.m_vPeaks[static_cast<std::size_t>(k - 1)].lStart,
              e.m_vPeaks[static_cast<std::size_t>(k)].lStart)
        << "peak " << k;
}

TEST(Manual, MoveSplitLineKeepsATailingPeaksStartBeforeItsRider) {
  TailedRun t;
  ASSERT_EQ(t.g.e.m_vTailStart, std::vector<std::int32_t>{1});
  ASSERT_EQ(t.g.e.m_vTailEnd, std::vector<std::int32_t>{2});
  const int start = t.peak(1).lStart;
  ASSERT_EQ(t.g.e.m_mapVBaseLine.count(start), 1u);
  ASSERT_GT(t.peak(1).lEnd, t.riderEnd + 20);
  // Past the rider, in the tailing peak's own tail: the drop line at its start would have to
  // jump the rider.
  t.g.e.MoveSplitLine(t.riderEnd + 20);
  expectStartOrder(t.g.e);
  EXPECT_EQ(t.peak(1).lStart, start);
  EXPECT_EQ(t.peak(0).lEnd, start);
  EXPECT_EQ(t.g.e.m_mapVBaseLine.count(start), 1u);
  // Short of the rider the split line moves as usual.
  t.g.e.MoveSplitLine(start + 15);
  EXPECT_EQ(t.peak(1).lStart, start + 15);
  EXPECT_EQ(t.peak(0).lEnd, start + 15);
  expectStartOrder(t.g.e);
}

TEST(Manual, AdjustPeakStartKeepsATailingPeaksStartBeforeItsRider) {
  // A tailing peak whose recorded apex lies past its first rider's start (as random runs have
  // left one): a start clicked before that apex may still not jump the rider.
  TailedRun t;
  PeakResult& tailing = t.g.e.m_vPeaks.at(1);
  const PeakResult rider = t.peak(2);
  tailing.fRetTime = rider.fRetTime;
  const PeakResult before = tailing;
  t.g.e.AdjustPeakEnd(rider.lStart + 20, 1, 0, 0);
  expectStartOrder(t.g.e);
  EXPECT_EQ(t.peak(1).lStart, before.lStart);
  EXPECT_EQ(t.peak(1).lEnd, before.lEnd);
  EXPECT_EQ(t.peak(2).lStart, rider.lStart);
}

// ---- Events ----------------------------------------------------------------------------------

TEST(ManualEvents, DisabledAndReversedEventsDoNothing) {
  Engine t(fixture());
  t.event(10, 0.5f, 0.55f, 0.0f, 0);  // disabled: would delete the peak at 600
  t.event(10, 2.2f, 2.1f);            // end before start
  t.run();
  EXPECT_EQ(t.e.peakCount(), 5);
  t.event(10, 0.5f, 0.0f);  // end time 0: the single-point form deletes the peak under 0.5 min
  t.run();
  ASSERT_EQ(t.e.peakCount(), 4);
  EXPECT_NEAR(t.e.apexIndexOf(t.e.m_vPeaks[0]), 1500, 1);
}

TEST(ManualEvents, TimesBeyondTheLastSampleAreClamped) {
  Engine t(fixture());
  t.event(12, 10.0f, 0.0f);  // adjust an end at 10 min: the last sample
  t.event(13, 10.0f, 0.0f);  // split at 10 min
  t.run();
  EXPECT_EQ(t.e.peakCount(), 5);
  for (const PeakResult& p : t.e.m_vPeaks) EXPECT_LT(p.lEnd, t.e.sampleCount());
}

TEST(ManualEvents, GroupLabelsCountOnlyGroupsThatAreBuilt) {
  struct Labels : Recorder {
    void LabelGroupPeaks(int first, int last, int group) override {
      labels.push_back({first, last, group});
    }
    std::vector<Group> labels;
  } e;
  AnalysisParam m = defaultMethod();
  m.UseHandEvents = 1;
  m.HandEvents.push_back(HandEvent{21, 0.45f, 0.55f, 0, 0});  // disabled
  m.HandEvents.push_back(HandEvent{21, 1.15f, 1.45f, 0, 1});
  setUpEngine(e, EngineSetup().method(m).samples(fixture()));
  e.Integrate(1);
  e.Integrate(0);
  ASSERT_EQ(e.labels.size(), 1u);
  EXPECT_EQ(e.labels[0].group, 0);  // letter A, like its group result
  EXPECT_EQ(e.labels[0].first, 1);
  EXPECT_EQ(e.labels[0].last, 2);
}

TEST(ManualEvents, SeveralEditsReplayTogether) {
  // The negative-peak search comes first: done interactively it rebuilds every baseline and
  // runs the rejection pass with repair, which a replay leaves to the run.
  Manual m;
  m.e.FindNegativePeaks(3300, 3800);
  m.e.AddPeakRange(850, 950, 1);
  m.e.AddSplitLine(640);
  m.e.MoveSplitLine(1570);
  m.e.AdjustPeakEnd(3040, 0, 0, 1);
  m.e.ExtendBaseLevel(2450, 2750, 1, 1);
  m.e.DeleteSinglePeak(2600);
  const int n = m.method.HandEventCount();
  expectReplays(m, n);
  expectReplays(m, n);  // and again: every run gives the same
}

// ---- Undo ------------------------------------------------------------------------------------

TEST(Undo, PutsBackPeaksBaselinesRangesAndGroups) {
  Manual m;
  HandEventUndo undo;
  EXPECT_FALSE(undo.canUndo());
  const Snapshot before(m.e);
  undo.save(m.e, m.method.HandEventCount());
  m.e.ForceTailing(1400, 1700);
  m.e.GroupPeaks(1400, 1700);
  ASSERT_TRUE(undo.canUndo());
  const auto out = undo.undo(m.e, m.method.HandEventCount());
  EXPECT_TRUE(out.undone);
  EXPECT_TRUE(out.disableLastRow);
  EXPECT_FALSE(out.samplesRestored);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(m.e.m_mapBaseLine, before.pieces);
  EXPECT_EQ(m.e.m_mapVBaseLine, before.drops);
  EXPECT_TRUE(m.e.m_vTailStart.empty());
  EXPECT_EQ(m.e.m_bTailPeak, 0);
  EXPECT_TRUE(m.e.m_vGroupPeaks.empty());
  EXPECT_EQ(m.e.m_lGroupCount, 0);
  ASSERT_EQ(m.e.m_vPeaks.size(), before.peaks.size());
  EXPECT_EQ(m.e.m_vPeaks[1].lEnd, before.peaks[1].lEnd);
}

TEST(Undo, AnEditThatRecordedNothingLeavesTheStoredRowsAlone) {
  Manual m;
  m.method.UseHandEvents = 1;
  m.method.HandEvents.push_back(HandEvent{7, 1.1f, 1.5f, 0, 1});  // a stored event
  HandEventUndo undo;
  undo.save(m.e, m.method.HandEventCount());
  m.e.AddPeakRange(550, 650, 1);  // inside a peak: nothing happens, nothing is recorded
  const auto out = undo.undo(m.e, m.method.HandEventCount());
  EXPECT_TRUE(out.undone);
  EXPECT_FALSE(out.disableLastRow);
}

TEST(Undo, InversionRestoresTheSamplesAndMayBeDoneAgain) {
  Manual m;
  const std::vector<float> original = m.e.m_vSamples;
  HandEventUndo undo;
  undo.save(m.e, m.method.HandEventCount());
  undo.saveSampleRange(m.e, 3350, 3650);
  m.e.InvertNegativePeak(3350, 3650, 1);
  ASSERT_NE(m.e.m_vSamples, original);
  const auto out = undo.undo(m.e, m.method.HandEventCount());
  EXPECT_TRUE(out.samplesRestored);
  EXPECT_EQ(out.first, 3350);
  EXPECT_EQ(out.last, 3650);
  EXPECT_EQ(m.e.m_vSamples, original);
  EXPECT_EQ(m.e.peakCount(), 5);
  m.e.InvertNegativePeak(3350, 3650, 1);
  EXPECT_NE(m.e.m_vSamples, original);
  EXPECT_EQ(m.e.peakCount(), 6);
}

}  // namespace
}  // namespace kv::test
