// Manual integration with the mouse on a loaded chromatogram: every tool edits the peaks and
// records an event row that the next integration replays; undo puts the peaks, groups and
// samples back and switches off only the row the edit appended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "display/view_options.h"
#include "results/ana_result.h"
#include "tests/results/results_home.h"
#include "tests/results/src_maker.h"

namespace {

using kv::CAnaResult;
using kv::HandEvent;
using kv::PeakResult;

// Peaks match when their start, end and area are exactly equal at the same index; names, heights
// and types are not compared. The floats are compared without a tolerance, so a replayed edit has
// to reproduce the area to the last bit.
bool samePeaks(const std::vector<PeakResult>& a, const std::vector<PeakResult>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].lStart != b[i].lStart || a[i].lEnd != b[i].lEnd || a[i].fArea != b[i].fArea)
      return false;
  return true;
}

// The panel the tools ask: which row to select, whether the component page is showing.
class MockHost : public kv::ResultHost {
 public:
  // The tests count these calls to see whether a click reached the panel.
  MOCK_METHOD(void, selectResultRow, (int), (override));
  MOCK_METHOD(bool, componentPageActive, (), (override));
};

// Three peaks at samples 1000, 2500 and 4200 (50 ms), a dip at 3300 that is a negative peak,
// and a stored time event of the method that no edit may touch.
class ManualTools : public kvtest::ResultsHome {
 protected:
  void SetUp() override {
    ResultsHome::SetUp();
    samples_ = kvtest::threePeaks();
    // At 3300 the neighbouring peaks add nothing: gaussians() stops at 12 deviations, and 2500 is
    // 800 / 60 = 13.3 away, so the sample there is exactly -30.
    const std::vector<float> dip = kvtest::gaussians(6000, {{{3300, 40, -30}}});
    for (std::size_t i = 0; i < samples_.size(); ++i) samples_[i] += dip[i];
    kv::AnalysisRecord rec = kvtest::newRecord();
    rec.Param.UseHandEvents = 1;
    // At 4.9 min, sample 5880 of 6000, the event lies behind the last peak. Its EndMin is 0, as
    // for an event with a single time.
    rec.Param.HandEvents = {HandEvent{1, 4.9f, 0, 1.0f, 1}};
    file_ = path("tools.src");
    kvtest::writeSrc(file_, samples_, 50, rec);
    r_.attachHost(&host_);
    ASSERT_EQ(r_.LoadAndCompute(file_), 1);
    ASSERT_EQ(r_.m_vPeaks.size(), 3u);
    // Both are globals outside the fixture, so a value left by an earlier test would change what a
    // click does. -1 stands for no mouse tool.
    kv::ManualToolIndex = -1;
    kv::ChartToolMode = 0;
  }
  void TearDown() override {
    kv::ManualToolIndex = -1;
    kv::ChartToolMode = 0;
  }
  // The view's clicks: the first is click 0, a second one click 1.
  void clicks(int tool, std::initializer_list<int> at) {
    kv::ManualToolIndex = tool;
    int n = 0;
    for (int i : at) r_.OnPicDblClk(i, n++);
  }
  // A live reference, not a copy: tests take the size before an edit and compare it afterwards.
  const std::vector<HandEvent>& events() const { return r_.pages().events; }

  std::vector<float> samples_;
  std::string file_;
  // Declared before r_ and so destroyed after it, because the result calls the host through the
  // pointer given in SetUp.
  testing::NiceMock<MockHost> host_;
  CAnaResult r_;
};

// One edit by mouse: `at` holds the clicked samples in click order, followed by the type of the
// appended row and the number of peaks and groups left.
struct ToolCase {
  const char* name;
  int tool;
  std::vector<int> at;
  int eventType;
  std::size_t peaksAfter;
  std::size_t groupsAfter;
};

TEST_F(ManualTools, EachToolEditsRecordsReplaysAndUndoes) {
  // From three peaks, deleting 2300 to 2700 takes out the one at 2500 and leaves two, while a
  // split gives four. Grouping 800 to 2800 takes in the apexes 1000 and 2500 but not 4200, and
  // keeps the three peaks beside the new group.
  const std::vector<ToolCase> cases = {
      {"add peak over the flat end", 0, {5200, 5700}, 9, 4, 0},
      {"delete the middle peak", 1, {2300, 2700}, 10, 2, 0},
      {"delete picked from right to left", 1, {2700, 2300}, 10, 2, 0},
      {"delete the single peak", 12, {1000}, 10, 2, 0},
      {"split the middle peak", 8, {2560}, 13, 4, 0},
      {"split at the apex", 8, {2500}, 13, 4, 0},
      {"group the first two peaks", 16, {800, 2800}, 21, 3, 1},
  };
  // The cases share one result, so this state has to be restored at the end of each pass.
  const std::vector<PeakResult> before = r_.m_vPeaks;
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t rows = events().size();
    kv::ManualToolIndex = c.tool;
    for (std::size_t n = 0; n < c.at.size(); ++n) r_.OnPicDblClk(c.at[n], static_cast<int>(n));

    EXPECT_EQ(r_.m_vPeaks.size(), c.peaksAfter);
    EXPECT_EQ(r_.m_vGroupPeaks.size(), c.groupsAfter);
    // An assertion, as the code below reads the last row and must not take the method's stored
    // event for the new one.
    ASSERT_EQ(events().size(), rows + 1);
    const HandEvent& row = events().back();
    EXPECT_EQ(row.EventType, c.eventType);
    EXPECT_EQ(row.Enabled, 1);
    // A row with EndMin 0 has no range, so its start is compared with itself. The case picked from
    // 2700 back to 2300 must be stored with the earlier time first.
    EXPECT_LE(row.StartMin, row.EndMin == 0 ? row.StartMin : row.EndMin)
        << "the recorded range is in ascending order, so that it replays";

    // Copied before undo replaces the peaks, to be compared with the replay.
    const std::vector<PeakResult> edited = r_.m_vPeaks;

    // Undo: peaks, groups and their count as before, the appended row switched off.
    EXPECT_EQ(r_.UndoHandEvent(), 0);
    // Undo goes back a single step, so nothing is left to undo.
    EXPECT_EQ(r_.CanUndo(), 0);
    EXPECT_TRUE(samePeaks(r_.m_vPeaks, before));
    EXPECT_TRUE(r_.m_vGroupPeaks.empty());
    EXPECT_EQ(r_.m_lGroupCount, 0);
    EXPECT_EQ(events().back().Enabled, 0);

    // The next integration reproduces the edit from its row.
    r_.pages().events.back().Enabled = 1;
    // Undo left the row in the list, so switching it on is enough for the replay.
    r_.Recalculate();
    EXPECT_TRUE(samePeaks(r_.m_vPeaks, edited));
    EXPECT_EQ(r_.m_vGroupPeaks.size(), c.groupsAfter);

    // Without removing the row the next case would start from an edited chromatogram.
    r_.pages().events.pop_back();
    r_.Recalculate();
    ASSERT_TRUE(samePeaks(r_.m_vPeaks, before));
    EXPECT_EQ(events().size(), rows);
  }
}

// A double click without a tool can be undone although it appended no row. The last row is then
// the method's own, and an undo that simply switched off the last row would disable it.
TEST_F(ManualTools, UndoAfterAClickThatRecordedNothingLeavesTheMethodsEventsAlone) {
  clicks(-1, {2500});
  ASSERT_EQ(r_.CanUndo(), 1);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(r_.UndoHandEvent(), 0);
  EXPECT_EQ(events().back().Enabled, 1) << "the stored event stays on";
}

TEST_F(ManualTools, InversionIsUndoneWithItsSamplesAndCanBeRepeated) {
  const float dip = r_.m_vSamples[3300];
  ASSERT_LT(dip, -25.0f);
  // Picked from right to left; the range is given the other way round after the undo.
  clicks(13, {3500, 3100});
  EXPECT_GT(r_.m_vSamples[3300], 25.0f) << "the dip is mirrored into a peak";
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events().back().EventType, 18);
  EXPECT_EQ(r_.m_vPeaks.size(), 4u);

  // Undo returns 1 here, where the samples change back, and 0 for the edits above that changed
  // peaks alone.
  EXPECT_EQ(r_.UndoHandEvent(), 1);
  EXPECT_EQ(r_.m_vSamples, samples_);
  // The record of inverted ranges has to be cleared with the samples, since a range already
  // inverted is not mirrored again.
  EXPECT_TRUE(r_.m_mapInverted.empty());
  EXPECT_EQ(r_.m_vPeaks.size(), 3u);

  clicks(13, {3100, 3500});
  EXPECT_GT(r_.m_vSamples[3300], 25.0f) << "the same range inverts again after undo";
}

TEST_F(ManualTools, InversionSwitchedOnTheEventPageMirrorsOnceAndBack) {
  // At 50 ms a minute has 1200 samples, so samples 3100 and 3500 become 2.583 and 2.917 min.
  const HandEvent on{18, 3100.0f / 1200.0f, 3500.0f / 1200.0f, 0, 1};
  HandEvent off = on;
  off.Enabled = 0;
  r_.OnHandEventToggled(&on);
  EXPECT_GT(r_.m_vSamples[3300], 25.0f);
  EXPECT_EQ(r_.m_vPeaks.size(), 4u);
  const std::vector<float> inverted = r_.m_vSamples;
  r_.OnHandEventToggled(&on);
  EXPECT_EQ(r_.m_vSamples, inverted) << "switching on twice inverts once";

  r_.OnHandEventToggled(&off);
  // Switching off is compared with a tolerance, unlike undo, which must give back the exact
  // samples.
  for (std::size_t i = 0; i < samples_.size(); ++i)
    ASSERT_NEAR(r_.m_vSamples[i], samples_[i], 1e-4f) << i;
  EXPECT_TRUE(r_.m_mapInverted.empty());

  HandEvent other = on;
  other.EventType = 9;
  r_.OnHandEventToggled(&other);
  EXPECT_TRUE(r_.m_mapInverted.empty()) << "only inversions act at once";
}

TEST_F(ManualTools, ClickSelectsThePeakOnlyWithoutAMouseTool) {
  // gmock tries the newest expectation first: row 1 matches the one below, and a call with another
  // row falls to this one and fails.
  EXPECT_CALL(host_, selectResultRow(testing::_)).Times(0);
  EXPECT_CALL(host_, selectResultRow(1)).Times(1);
  r_.SelectPeakAt(2500);
  r_.SelectPeakAt(3000);  // between peaks
  // The click at 1000 would hit the first peak, so the chart tool alone must stop the selection.
  kv::ChartToolMode = 1;
  r_.SelectPeakAt(1000);
}

TEST_F(ManualTools, DoubleClickWithoutAToolOffersThePeakToTheComponentPage) {
  clicks(-1, {2500});
  EXPECT_TRUE(r_.pages().components.rows.empty()) << "the component page is not shown";
  // Until now the mock returned false, the default of gmock for a bool.
  ON_CALL(host_, componentPageActive()).WillByDefault(testing::Return(true));
  clicks(-1, {2500});
  ASSERT_EQ(r_.pages().components.rows.size(), 1u);
  EXPECT_FLOAT_EQ(r_.pages().components.rows[0].RetTime, r_.m_vPeaks[1].fRetTime);
  clicks(-1, {5000});  // no peak there
  EXPECT_EQ(r_.pages().components.rows.size(), 1u);
}

}  // namespace
