// The chromatogram and acquisition views in a window of their own (offscreen): the run's end
// with its names and failures, and the mouse tools on a loaded chromatogram.
#include <gtest/gtest.h>

#include <QMenu>
#include <fstream>

#include "data/src_file.h"
#include "display/ui/draw_pic_view.h"
#include "display/ui/run_services.h"
#include "display/view_options.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/menu.h"
#include "plat/ui/text.h"
#include "tests/ui/qt_test_env.h"

namespace {

using kv::CDrawPicView;
using plat::ui::Cmd;

// The program around the view, as far as a run needs it.
struct FakeServices : kv::RunServices {
  // Both names are empty unless a test sets them, so a test that sets neither gives the view no
  // file name from any side.
  std::string name, automatic;
  // Keeps just the latest text of a pane; a later call replaces the earlier one.
  std::map<int, std::string> panes;
  std::vector<std::string> audits;
  std::vector<std::string> registered;
  bool hasMainFrame() override { return true; }
  std::string runFileName(const std::string&, int, bool, int, int) override { return name; }
  std::string automaticFileName(const std::string&, int, int) override { return automatic; }
  void setStatusPaneText(int pane, const std::string& t) override { panes[pane] = t; }
  void audit(const std::string& line) override { audits.push_back(line); }
  // The record is blank but for the project name passed in, so the name read back from a run file
  // tells which project the view asked for.
  std::optional<kv::AnalysisRecord> runRecord(const std::string& project, int) override {
    kv::AnalysisRecord r;
    plat::setField(r.ProjectName, project);
    return r;
  }
  std::string currentProjectName(int) override { return "P1"; }
  std::pair<std::string, std::string> projectOfFile(const std::string&) override {
    return {"P1", "G1"};
  }
  // The folder is dropped from the path, so a test can expect a fixed string wherever the sandbox
  // lies.
  void addFileToProject(const std::string& p, const std::string& g,
                        const std::string& path) override {
    registered.push_back(p + "/" + g + "/" + plat::fileNameOf(path));
  }
};

// Values from `from` up to but not including `to`: ramp(0, 500) is 500 samples, 0 to 499. Each
// sample equals its index, so a lost, doubled or shifted one breaks the comparison with what add()
// sent.
std::vector<float> ramp(int from, int to) {
  std::vector<float> v;
  for (int i = from; i < to; ++i) v.push_back(static_cast<float>(i));
  return v;
}

// Runs the view against a sandbox folder and the fake services. The members are built in the order
// declared and destroyed in reverse, so the view goes first and the folder and the services
// outlive it.
class RunEndTest : public ::testing::Test {
 protected:
  RunEndTest() {
    kv::setRunServices(&services);
    // The title must be set before CreateTempFile(), since the safety copy takes its name from it:
    // temp/UVD1.tmp.
    doc.setTitle("UVD1");
    view.attach(&doc);
    view.SetSamplingValue(50);
    view.CreateTempFile();
  }
  ~RunEndTest() override {
    // The hooks capture locals of the test body, which are gone by now. Clearing them here also
    // covers a test that an ASSERT left early.
    plat::ui::setFileDialogHook(nullptr);
    // The services die with this fixture, so the global pointer set in the constructor must not
    // stay behind for the next test.
    kv::setRunServices(nullptr);
  }
  std::string at(const std::string& name) const { return box.path().toStdString() + "/" + name; }
  // Sends the same values as ramp(from, to) holds, which lets a test compare the file with a ramp.
  void add(int from, int to) {
    for (int i = from; i < to; ++i) view.AddSample(static_cast<float>(i), 0);
  }
  // A function with a return value cannot use ASSERT, so a failed read is recorded and the test
  // goes on with whatever is in `f`.
  kv::SrcFile read(const std::string& path) {
    kv::SrcFile f;
    EXPECT_EQ(kv::readSrcFile(path, f, kv::SrcReadDepth::Record), kv::SrcStatus::Ok) << path;
    return f;
  }
  std::vector<QString> boxTexts() {
    std::vector<QString> out;
    for (const auto& b : box.prompter().boxes()) out.push_back(b.text);
    return out;
  }

  kvtest::Sandbox box;
  FakeServices services;
  plat::ui::Document doc;
  CDrawPicView view;
};

TEST_F(RunEndTest, AStoppedRunIsWrittenWithTheProjectsRecordAndRegistered) {
  services.name = at("U1-0101.src");
  // Without a started run nothing below means anything, hence ASSERT here and EXPECT for the
  // checks that stand alone.
  ASSERT_EQ(view.OnAcqStart(0), 1);
  EXPECT_TRUE(view.IsRunning());
  EXPECT_EQ(view.OnAcqStart(0), 0) << "a start while running is ignored";
  add(0, 500);
  // `false` ends the run normally and writes it; `true` cancels it, as in
  // ACancelledRunWritesNothingAndLeavesTheCopyAsItWas.
  ASSERT_EQ(view.OnAcqStop(false), 1);

  EXPECT_FALSE(view.IsRunning());
  EXPECT_TRUE(view.GetRunFileName().empty());
  const kv::SrcFile f = read(at("U1-0101.src"));
  EXPECT_EQ(f.samples, ramp(0, 500));
  EXPECT_EQ(plat::getField(f.record.ProjectName), "P1");
  EXPECT_EQ(services.registered, std::vector<std::string>{"P1/G1/U1-0101.src"});
  // The first two audit lines are checked by position, so the begin line has to come before the
  // write line.
  EXPECT_EQ(services.audits.front(), "Begin JY[" + at("U1-0101.src") + "]");
  EXPECT_EQ(services.audits[1], "Write file[" + at("U1-0101.src") + "]");
  // The safety copy was completed and closed at the stop.
  EXPECT_EQ(plat::fs::fileSize(at("temp/UVD1.tmp")), 500u * 4);
  EXPECT_EQ(view.OnAcqStop(false), 0) << "a stop while idle is ignored";
}

// A name that exists: the analyst is told and asked for another. Samples that arrive while the
// dialog is open are not the run's, and cancelling never replaces the earlier chromatogram.
TEST_F(RunEndTest, AnExistingNameIsNeverOverwrittenAndTheRunIsFrozenAtTheStop) {
  services.name = at("U1-0101.src");
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // run starts.
  std::ofstream(services.name) << "the earlier chromatogram";
  // Runs inside OnAcqStop(), while the view waits for the dialog's answer, so the samples added
  // here reach the view in the middle of the stop.
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest& r) {
    EXPECT_EQ(r.name, QStringLiteral("U1-0101.src"));
    add(1000, 1100);  // the instrument goes on sending
    // An empty list is what a cancelled dialog returns.
    return std::vector<QString>{};
  });
  view.OnAcqStart(0);
  add(0, 400);
  view.OnAcqStop(false);

  EXPECT_EQ(boxTexts(), std::vector<QString>{plat::ui::qstr(62634)});
  EXPECT_EQ(plat::fs::readFile(at("U1-0101.src")), "the earlier chromatogram");
  // After the cancel the view adds a number before the extension. The file has the 400 samples
  // from before the stop and none of the 100 sent during the dialog.
  EXPECT_EQ(read(at("U1-0101-1.src")).samples, ramp(0, 400));
  EXPECT_EQ(services.panes[2], at("U1-0101-1.src")) << "the analyst sees the name it took";
  // Searches all the audit lines, so the test does not depend on where the line with the new name
  // stands.
  EXPECT_NE(std::find_if(services.audits.begin(), services.audits.end(),
                         [](const std::string& a) { return a.find("U1-0101-1.src") != a.npos; }),
            services.audits.end());
  // 400 samples of the run plus the 100 sent while the dialog was open.
  EXPECT_EQ(view.Chart().GetSampleCount(), 500) << "the live signal still shows them";
}

TEST_F(RunEndTest, AChosenNameOver28CharactersIsCut) {
  services.name = at("U1-0101.src");
  std::ofstream(services.name) << "x";
  // The limit applies to the name without its extension: 30 letters are cut to 28 and ".src" is
  // kept.
  const std::string chosen = at(std::string(30, 'a') + ".src");
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest&) {
    return std::vector<QString>{QString::fromStdString(chosen)};
  });
  view.OnAcqStart(0);
  add(0, 10);
  view.OnAcqStop(false);
  // Two messages in this order: first that the name exists, then that the chosen one was cut.
  EXPECT_EQ(boxTexts(), (std::vector<QString>{plat::ui::qstr(62634), plat::ui::qstr(62375)}));
  EXPECT_EQ(read(at(std::string(28, 'a') + ".src")).samples, ramp(0, 10));
}

TEST_F(RunEndTest, AStopWithoutANameTakesTheAutomaticName) {
  // `name` stays empty, so the run starts without a name and the automatic one is used at the
  // stop.
  services.automatic = at("U1-auto.src");
  view.OnAcqStart(0);
  EXPECT_TRUE(view.GetRunFileName().empty());
  add(0, 20);
  view.OnAcqStop(false);
  EXPECT_FALSE(view.IsRunning());
  EXPECT_EQ(read(at("U1-auto.src")).samples, ramp(0, 20));
}

// When the run file cannot be written, the run still ends and its samples stay in a copy that
// the next run does not replace.
TEST_F(RunEndTest, AFailedWriteKeepsTheSafetyCopyAndSaysSo) {
  // Two ways to fail: no name at all, as the automatic one is empty too, and a name in a folder
  // that does not exist.
  for (const std::string& name : {std::string(), at("missing/U1.src")}) {
    SCOPED_TRACE(name);
    // Cleared in each pass, so that the count of one message below holds for that pass alone.
    box.prompter().clear();
    services.name = name;
    view.OnAcqStart(0);
    add(0, 400);
    view.OnAcqStop(false);
    EXPECT_FALSE(view.IsRunning());
    EXPECT_EQ(box.prompter().boxes().size(), 1u);
  }
  // One numbered copy for each pass, both complete: 400 samples of 4 bytes are 1600 bytes. The
  // second pass took the next number instead of replacing the first copy.
  EXPECT_EQ(plat::fs::fileSize(at("temp/UVD1-1.tmp")), 400u * 4);
  EXPECT_EQ(plat::fs::fileSize(at("temp/UVD1-2.tmp")), 400u * 4);
  EXPECT_FALSE(plat::fs::exists(at("temp/UVD1.tmp")));
}

TEST_F(RunEndTest, ACancelledRunWritesNothingAndLeavesTheCopyAsItWas) {
  services.name = at("U1-0101.src");
  view.OnAcqStart(0);
  add(0, 750);
  view.OnAcqStop(true);
  EXPECT_FALSE(view.IsRunning());
  EXPECT_FALSE(plat::fs::exists(services.name));
  EXPECT_TRUE(box.prompter().boxes().empty());
  // 750 samples were sent but the copy holds 2400 bytes, which is 600 samples of 4 bytes. The last
  // 150 were not yet in the file, and a cancel does not add them as a normal stop does.
  EXPECT_EQ(plat::fs::fileSize(at("temp/UVD1.tmp")), 600u * 4);
}

TEST_F(RunEndTest, ATitleThatIsNoFileNameDoesNotNameTheTemporaryFiles) {
  doc.setTitle("../../UVD1");
  // Called again because the constructor already named the copy after the old title.
  view.CreateTempFile();
  services.name = at("U1.src");
  view.OnAcqStart(0);
  add(0, 300);
  // The copy falls back to the fixed name "chart" and stays in the temp folder.
  EXPECT_TRUE(plat::fs::exists(at("temp/chart.tmp")));
  EXPECT_FALSE(plat::fs::exists(at("UVD1.tmp")));
}

TEST_F(RunEndTest, ClearFileNameForgetsTheName) {
  view.SetRunFileName(at("x.src"));
  plat::ui::sendMsg<plat::ui::Msg::CLEARFILENAME>(&view);
  EXPECT_TRUE(view.GetRunFileName().empty());
}

// ---- mouse tools on a loaded chromatogram -------------------------------------------------

struct RecordingPane : kv::ResultPane {
  // The first number is the sample index under the mouse. The second is the point's number, 0 or
  // 1, for a two-point command and the Ctrl state for a one-point command.
  std::vector<std::pair<int, int>> clicks;
  std::vector<int> selected;
  int undos = 0;
  bool canUndo = false;
  void OnPicDblClk(int s, int n) override { clicks.emplace_back(s, n); }
  void SelectPeakAt(int s) override { selected.push_back(s); }
  void SetComponentTime(int, float) override {}
  int UndoHandEvent() override { return ++undos; }
  int CanUndo() override { return canUndo; }
};

// Shows a chart with one peak and calls the mouse handlers directly with pixel positions. The
// result pane is not connected here; tests that need it call setResultPane().
class MouseToolTest : public ::testing::Test {
 protected:
  MouseToolTest() {
    // The tool mode and the selected command are globals shared by all charts, so they are reset
    // both before and after each test.
    kv::ChartToolMode = 0;
    kv::ManualToolIndex = -1;
    // The mouse positions in the tests are pixels in a window of this size.
    view.resize(600, 400);
    view.show();
    kv::CDrawPic& c = view.Chart();
    c.SetSamplingValue(100);
    // A bell-shaped peak of height 50 at sample 1500 with a width of 60: at sample 1560 it is 50 x
    // exp(-0.5), about 30.3.
    for (int i = 0; i < 3000; ++i)
      c.m_vSamples.push_back(50.0f * std::exp(-0.5f * std::pow((i - 1500) / 60.0f, 2.0f)));
    // The samples went straight into the vector, so the chart has to be told before FullView works
    // out its range from them.
    c.invalidateSamples();
    c.OnZoom(kv::cmd::FullView);
    kvtest::pump();
  }
  ~MouseToolTest() override {
    kv::ChartToolMode = 0;
    kv::ManualToolIndex = -1;
  }
  // The visible width of the time axis: smaller after zooming in, larger after zooming out.
  float xSpan() const { return view.Chart().m_fXMax - view.Chart().m_fXMin; }
  void drag(QPoint from, QPoint to) {
    view.OnLButtonDown({}, from);
    view.OnMouseMove(to);
    view.OnLButtonUp({}, to);
  }

  kvtest::Sandbox box;
  CDrawPicView view;
  RecordingPane pane;
};

TEST_F(MouseToolTest, ARubberBandZoomsOnlyWhenItIsBigEnough) {
  const float full = xSpan();
  drag({200, 150}, {230, 160});
  EXPECT_FLOAT_EQ(xSpan(), full) << "30 x 10 does not zoom";
  EXPECT_EQ(kv::ChartToolMode, 0);

  drag({200, 150}, {300, 250});
  const float zoomed = xSpan();
  EXPECT_LT(zoomed, full);
  drag({300, 250}, {200, 150});
  EXPECT_GT(xSpan(), zoomed) << "the same band drawn to the left zooms out";
  EXPECT_EQ(kv::ChartToolMode, 0);
}

TEST_F(MouseToolTest, AHeldRightButtonPansAndAQuickOneDoesNot) {
  view.OnRButtonDown({300, 200});
  // Waits 150 ms longer than the hold time, so that the hold has surely been noticed before the
  // mode is checked.
  kvtest::pump(kv::CDrawBasePicView::kRightHoldMs + 150);
  EXPECT_EQ(kv::ChartToolMode, 1);
  EXPECT_TRUE(view.moveLock());
  const float before = view.Chart().m_fXMin;
  view.OnMouseMove({200, 200});
  view.OnRButtonUp({200, 200});
  EXPECT_NE(view.Chart().m_fXMin, before);
  EXPECT_EQ(kv::ChartToolMode, 0);
  EXPECT_FALSE(view.moveLock());

  // No events are processed between press and release, so the hold time cannot run out here.
  view.OnRButtonDown({300, 200});
  view.OnRButtonUp({300, 200});
  EXPECT_TRUE(view.rightHold()) << "a quick click leaves the menu to show";
  view.OnMouseMove({100, 100});
  EXPECT_EQ(kv::ChartToolMode, 0);
}

TEST_F(MouseToolTest, TwoPointCommandsTakeTwoDoubleClicksThenTheMarkersFade) {
  view.setResultPane(&pane);
  view.OnManualTool(kv::CDrawBasePicView::kFirstManualTool);  // add a peak: two points
  EXPECT_EQ(kv::ManualToolIndex, 0);

  view.OnLButtonDblClk({200, 200});
  EXPECT_EQ(view.clickCount(), 1);
  view.OnKeyUp(Qt::Key_Escape);
  EXPECT_EQ(view.clickCount(), 0) << "Escape forgets the first point";

  view.OnLButtonDblClk({200, 200});
  view.OnLButtonDblClk({400, 200});
  // Three calls, not two: each double click reaches the pane at once, so the point that Escape
  // forgot is clicks[0] and the pair is clicks[1] and clicks[2].
  ASSERT_EQ(pane.clicks.size(), 3u);
  EXPECT_EQ(pane.clicks[1].second, 0);
  EXPECT_EQ(pane.clicks[2].second, 1);
  EXPECT_LT(pane.clicks[1].first, pane.clicks[2].first);
  EXPECT_EQ(view.clickCount(), 0);
  EXPECT_TRUE(view.Chart().m_bShowMarks);
  kvtest::pump(kv::CDrawBasePicView::kMarkerMs + 200);
  EXPECT_FALSE(view.Chart().m_bShowMarks);

  // A one-point command passes the Ctrl key as its second argument.
  view.OnManualTool(kv::CDrawBasePicView::kFirstManualTool + 5);
  // A double click is passed on with its position only, so the view has to remember Ctrl from the
  // key event.
  view.OnKeyDown(Qt::Key_Control);
  view.OnLButtonDblClk({300, 200});
  EXPECT_EQ(pane.clicks.back().second, 1);

  // Choosing the selected command again leaves none.
  view.OnManualTool(kv::CDrawBasePicView::kFirstManualTool + 5);
  EXPECT_EQ(kv::ManualToolIndex, -1);
}

TEST_F(MouseToolTest, ClicksSelectPeaksAndUndoGoesToTheResultPanel) {
  view.OnLButtonDblClk({300, 200});
  EXPECT_TRUE(pane.clicks.empty()) << "no result panel: double clicks do nothing";
  view.setResultPane(&pane);
  // Press and release at the same place count as a click and select a peak; with movement between
  // them they draw a rubber band.
  view.OnLButtonDown({}, {300, 200});
  view.OnLButtonUp({}, {300, 200});
  EXPECT_EQ(pane.selected.size(), 1u);
  // A double click right of the run's end stands for its last sample.
  view.OnLButtonDblClk({598, 200});
  ASSERT_EQ(pane.clicks.size(), 1u);
  // The chart has 3000 samples, so the last index is 2999; the position past the end is held to
  // it.
  EXPECT_EQ(pane.clicks[0].first, 2999);

  // Asks the command table as a menu would, with a fresh CmdUi each time so that no earlier state
  // is carried over.
  const auto undoEnabled = [&] {
    plat::ui::CmdUi ui;
    view.commands().update(static_cast<Cmd>(kv::CDrawBasePicView::kUndoHandEvent), ui);
    return ui.enabled;
  };
  EXPECT_FALSE(undoEnabled());
  pane.canUndo = true;
  EXPECT_TRUE(undoEnabled());
  // A selected command shows that undo also drops the selection, back to -1.
  kv::ManualToolIndex = 3;
  view.commands().run(static_cast<Cmd>(kv::CDrawBasePicView::kUndoHandEvent));
  EXPECT_EQ(pane.undos, 1);
  EXPECT_EQ(kv::ManualToolIndex, -1);
}

TEST_F(MouseToolTest, TheContextMenuFitsTheWindow) {
  // Builds the menu anew at each call, so it reflects whether a result pane is set at that moment.
  // The caller owns the returned menu, hence the unique_ptr.
  const auto ids = [&] {
    std::unique_ptr<QMenu> menu(view.buildContextMenu());
    plat::ui::Menu m(menu.get());
    std::vector<Cmd> out;
    for (int i = 0; i < m.itemCount(); ++i) out.push_back(m.itemId(i));
    return out;
  };
  const auto has = [](const std::vector<Cmd>& v, Cmd id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  };
  std::vector<Cmd> plain = ids();
  EXPECT_FALSE(has(plain, Cmd::HeaderFooter));
  EXPECT_FALSE(has(plain, Cmd::PdfReport));
  EXPECT_TRUE(has(plain, Cmd::PumpParams)) << "unit mV without a result panel";
  EXPECT_NE(plain.back(), Cmd::None) << "no separator left at the end";

  view.setResultPane(&pane);
  // With a result pane the two commands swap: PdfReport appears and PumpParams goes.
  std::vector<Cmd> withResults = ids();
  EXPECT_TRUE(has(withResults, Cmd::PdfReport));
  EXPECT_FALSE(has(withResults, Cmd::PumpParams));
}

}  // namespace
