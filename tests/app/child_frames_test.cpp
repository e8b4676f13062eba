// The child frames in the running program: the acquisition window's two panes and their sizes,
// the close questions and the shared acquiring flag, print preview and zero in a run, the bars
// that follow the active window, and frames whose panes cannot be made.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QToolBar>

#include "app/acquisition_frame.h"
#include "app/child_frames.h"
#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "instrument/inst_packet.h"
#include "plat/core/clock.h"
#include "plat/core/settings.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "plat/ui/window_classes.h"
#include "tests/app/inst_payload.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

using kvtest::instPayload;

class TestChart : public View, public AcquisitionSink {
 public:
  TestChart() {
    messages().on<Msg::ACQSTART>([this](int) { running = true; }).on<Msg::ACQSTOP>([this] {
      running = false;
    });
    commands().add(Cmd::FilePrintPreview, [this] { ++viewPreviews; });
  }
  void addSample(float, bool) override {}
  bool isRunning() const override { return running; }
  void previewRun() override { ++previews; }
  void zeroBaseline(bool) override { ++zeros; }
  std::string runFileName() const override { return "/data/P1/B-1214-1600.src"; }
  bool running = false;
  int previews = 0, viewPreviews = 0, zeros = 0;
};

class ChildFramesTest : public ::testing::Test {
 protected:
  ChildFramesTest() {
    acquisitionViewFactory() = [] { return new TestChart; };
    // The attenuation control is in use: its bar follows the active window.
    plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
        ->setDword("AtteUsed", 1);
    EXPECT_TRUE(app.InitInstance({}));
    main = app.mainWnd();
    main->resize(1200, 900);
    main->show();
    kvtest::pump();
    uvd = frameOf(1112);
  }
  ~ChildFramesTest() override {
    if (main) main->close();
    app.ExitInstance();
    acquisitionViewFactory() = nullptr;
    statusViewFactory() = nullptr;
    kvtest::pump();
  }
  void feed(const std::vector<std::uint8_t>& p) { main->OnInstFrame(p, plat::tickMs()); }
  CDblChlChildFrame* frameOf(int key) {
    auto it = main->m_mapChannelWnd.find(key);
    return it == main->m_mapChannelWnd.end() ? nullptr
                                             : dynamic_cast<CDblChlChildFrame*>(it->second.data());
  }
  TestChart* chartOf(CDblChlChildFrame* f) { return dynamic_cast<TestChart*>(f->GetChartView()); }
  // The single-value window: it records from its first value on.
  CDblChlChildFrame* openUvs() {
    feed(instPayload(0x70, 0xA0, 0, 1000, 1));
    return frameOf(1113);
  }
  // A pump voltage trend window (opened by its first payload whatever the trend settings).
  CDblChlChildFrame* openTrend() {
    feed(instPayload(0xC0, 0x87, 0, 1500, 0));
    return frameOf(1193);
  }
  bool enabled(ChildFrame* f, Cmd id) {
    main->mdi()->activate(f);
    return main->queryCommand(id).enabled;
  }
  QString pathPane() { return main->statusPanes()->paneText(2); }

  kvtest::Sandbox box;
  CZeloApp app;
  CMainFrame* main = nullptr;
  CDblChlChildFrame* uvd = nullptr;
};

TEST_F(ChildFramesTest, AcquisitionWindowKeepsTheStatusPanelAt224PixelsUntilDragged) {
  auto* f = dynamic_cast<CChildFrame6*>(uvd);
  ASSERT_NE(f, nullptr);
  // The tab carries the detector's name, given after the window was made.
  QTabBar* tabs = main->mdi()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("UVD1"));
  EXPECT_NE(dynamic_cast<TestChart*>(f->GetChartView()), nullptr);
  ASSERT_NE(f->statusPanel(), nullptr);
  EXPECT_EQ(f->statusPanel(), dynamic_cast<inst::StatusPanel*>(f->GetStatusView()));

  f->resize(900, 700);
  EXPECT_EQ(f->GetStatusView()->height(), 224);
  f->resize(900, 800);
  EXPECT_EQ(f->GetStatusView()->height(), 224);

  // The analyst drags the bar: a resize keeps the dragged heights.
  f->splitter()->setSizes({500, 295});
  emit f->splitter()->splitterMoved(500, 1);
  f->resize(900, 850);
  EXPECT_EQ(f->GetStatusView()->height(), 295);

  // Hidden, the chart takes the whole window; shown again, the automatic layout returns.
  sendCommand(f, Cmd::ViewInstStatus);
  EXPECT_FALSE(f->GetStatusView()->isVisible());
  EXPECT_EQ(f->GetChartView()->height(), 850);
  EXPECT_FALSE(*main->queryCommand(Cmd::ViewInstStatus).checked);
  sendCommand(f, Cmd::ViewInstStatus);
  EXPECT_TRUE(f->GetStatusView()->isVisible());
  EXPECT_EQ(f->GetStatusView()->height(), 224);
  EXPECT_TRUE(*main->queryCommand(Cmd::ViewInstStatus).checked);
  f->resize(900, 700);
  EXPECT_EQ(f->GetStatusView()->height(), 224);

  // Shown in a window lower than 500 pixels: 3 : 2.
  f->resize(900, 400);
  sendCommand(f, Cmd::ViewInstStatus);
  sendCommand(f, Cmd::ViewInstStatus);
  EXPECT_EQ(f->GetStatusView()->height(), 400 * 2 / 5);
}

TEST_F(ChildFramesTest, ClosingAnAcquisitionWindowAsksWhileAnyChannelRecords) {
  CDblChlChildFrame* uvs = openUvs();
  ASSERT_NE(uvs, nullptr);
  ASSERT_TRUE(uvs->IsAcquiring());
  ASSERT_FALSE(uvd->IsAcquiring());

  // UVD1 records nothing itself, yet the other channel's run makes it ask.
  box.prompter().push(IDNO);
  uvd->closeFrame();
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, qstr(62280));
  EXPECT_EQ(frameOf(1112), uvd);

  box.prompter().push(IDYES);
  main->SetChannelsAcquiring(true);
  uvd->closeFrame();
  EXPECT_EQ(main->m_mapChannelWnd.count(1112), 0u);
  EXPECT_FALSE(main->GetChannelsAcquiring());  // a closed acquisition window clears the flag
  kvtest::pump();
  EXPECT_EQ(app.templateById(kTemplateAcquisition)->documents().size(), 1u);

  // Nothing records any more: the last window closes without a question.
  sendCommand(uvs, Cmd::AcqStop);  // asks 62286
  box.prompter().clear();
  uvs->closeFrame();
  EXPECT_TRUE(box.prompter().boxes().empty());
  EXPECT_TRUE(main->m_mapChannelWnd.empty());
}

TEST_F(ChildFramesTest, ATrendWindowAsksForItsOwnRunAndLeavesTheSharedFlagAlone) {
  main->m_bDetStart = 1;
  CDblChlChildFrame* trend = openTrend();
  ASSERT_NE(trend, nullptr);
  EXPECT_TRUE(trend->IsIndependent());
  EXPECT_NE(dynamic_cast<CChildFrame*>(trend), nullptr);

  sendCommand(uvd, Cmd::AcqStart);
  ASSERT_TRUE(main->GetChannelsAcquiring());
  ASSERT_FALSE(trend->IsAcquiring());  // a trend window keeps its own flag

  // Not recording itself: it closes without a question, and the run still counts as running.
  trend->closeFrame();
  EXPECT_TRUE(box.prompter().boxes().empty());
  EXPECT_EQ(main->m_mapChannelWnd.count(1193), 0u);
  EXPECT_TRUE(main->GetChannelsAcquiring());
  EXPECT_TRUE(main->IsAnyChannelAcquiring());
  EXPECT_FALSE(enabled(uvd, Cmd::AcqStart));
  EXPECT_TRUE(enabled(uvd, Cmd::AcqStop));

  // A recording trend window asks.
  trend = openTrend();
  sendCommand(trend, Cmd::AcqStart);
  ASSERT_TRUE(trend->IsAcquiring());
  box.prompter().push(IDNO);
  trend->closeFrame();
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(frameOf(1193), trend);
}

TEST_F(ChildFramesTest, WithDetStartOneStartShowsEveryAcquisitionWindowRecording) {
  main->m_bDetStart = 1;
  main->m_nJYAdvanceMask = 0;
  statusViewFactory() = nullptr;  // the placeholder panel will do
  feed(instPayload(0x70, 0xA0, 0, 1000, 1));
  CDblChlChildFrame* uvs = frameOf(1113);
  ASSERT_NE(uvs, nullptr);
  // The single-value window started at once; every acquisition window shares that.
  EXPECT_TRUE(uvd->IsAcquiring());
  EXPECT_FALSE(enabled(uvd, Cmd::AcqStart));
  EXPECT_TRUE(enabled(uvd, Cmd::AcqStop));
  box.prompter().push(IDYES);
  sendCommand(uvd, Cmd::AcqStop);
  EXPECT_FALSE(uvs->IsAcquiring());
  EXPECT_TRUE(enabled(uvs, Cmd::AcqStart));

  // Without DetStart each window has its own flag.
  main->m_bDetStart = 0;
  sendCommand(uvs, Cmd::AcqStart);
  uvs->sendAcqCommand(inst::AcqCommand::Stop, true, 0);
  EXPECT_FALSE(uvs->IsAcquiring());
  EXPECT_TRUE(uvd->IsAcquiring());
}

TEST_F(ChildFramesTest, PrintPreviewAndZeroFollowTheRun) {
  TestChart* chart = chartOf(uvd);
  ASSERT_NE(chart, nullptr);
  EXPECT_FALSE(enabled(uvd, Cmd::FilePrintPreview));
  EXPECT_TRUE(enabled(uvd, Cmd::Zero));

  sendCommand(uvd, Cmd::AcqStart);
  ASSERT_TRUE(chart->running);
  EXPECT_TRUE(enabled(uvd, Cmd::FilePrintPreview));
  main->route(Cmd::FilePrintPreview);
  EXPECT_EQ(chart->previews, 1);
  EXPECT_EQ(chart->viewPreviews, 0);  // the frame keeps the command from the view

  // A baseline run may be zeroed; a standard's or a sample's may not.
  EXPECT_TRUE(enabled(uvd, Cmd::Zero));
  main->route(Cmd::Zero);
  EXPECT_EQ(chart->zeros, 1);
  sendCommand(uvd, Cmd::InjectStandard);
  EXPECT_FALSE(enabled(uvd, Cmd::Zero));
  sendCommand(uvd, Cmd::InjectSample);
  EXPECT_FALSE(enabled(uvd, Cmd::Zero));
  box.prompter().push(IDYES);
  sendCommand(uvd, Cmd::AcqStop);
  EXPECT_TRUE(enabled(uvd, Cmd::Zero));
  EXPECT_FALSE(enabled(uvd, Cmd::FilePrintPreview));
}

TEST_F(ChildFramesTest, TheActiveWindowDecidesThePathPaneAndTheBars) {
  main->mdi()->activate(uvd);
  EXPECT_EQ(pathPane(), QStringLiteral("/data/P1/B-1214-1600.src"));

  Document* report = app.templateById(kTemplateReport)->openDocumentFile(std::nullopt, true);
  ASSERT_NE(report, nullptr);
  EXPECT_NE(dynamic_cast<CChildFrame3*>(report->frame()), nullptr);
  EXPECT_TRUE(main->chromToolbar()->isHidden());
  EXPECT_FALSE(main->reportToolbar()->isHidden());

  main->mdi()->activate(uvd);
  EXPECT_FALSE(main->chromToolbar()->isHidden());
  EXPECT_TRUE(main->reportToolbar()->isHidden());

  // Closing the active report window gives the chromatogram toolbar back too.
  main->mdi()->activate(report->frame());
  report->frame()->closeFrame();
  kvtest::pump();
  EXPECT_FALSE(main->chromToolbar()->isHidden());
  EXPECT_TRUE(main->reportToolbar()->isHidden());

  // A trend window shows the attenuation bar while it is active.
  CDblChlChildFrame* trend = openTrend();
  main->mdi()->activate(trend);
  EXPECT_FALSE(main->atteBar()->isHidden());
  main->mdi()->activate(uvd);
  EXPECT_TRUE(main->atteBar()->isHidden());

  // The live audit window: no runs are started from it, and closing it during a run asks
  // nothing.
  main->m_bDetStart = 1;
  sendCommand(uvd, Cmd::AcqStart);
  main->OnShowLogWindow();
  auto* audit = dynamic_cast<CChildFrame*>(main->activeChild());
  ASSERT_NE(audit, nullptr);
  EXPECT_TRUE(pathPane().isEmpty());
  EXPECT_FALSE(main->queryCommand(Cmd::AcqStart).enabled);
  EXPECT_FALSE(main->queryCommand(Cmd::AcqStop).enabled);
  box.prompter().clear();
  audit->closeFrame();
  EXPECT_TRUE(box.prompter().boxes().empty());
  EXPECT_TRUE(main->GetChannelsAcquiring());
}

TEST_F(ChildFramesTest, TwoRowFramesLayOutTheirPanesAndForwardToThem) {
  Document* overlay = app.templateById(kTemplateOverlay)->openDocumentFile(std::nullopt, true);
  ASSERT_NE(overlay, nullptr);
  auto* f = dynamic_cast<CChildFrame4*>(overlay->frame());
  ASSERT_NE(f, nullptr);
  f->resize(800, 600);
  EXPECT_EQ(f->GetOpenMultiView()->height() + f->GetMultiPicView()->height() +
                f->splitter()->handleWidth(),
            600);
  EXPECT_EQ(f->GetOpenMultiView()->height(), 600 / 2 - 30);

  // Printing goes to the chart whichever pane is active.
  int printed = 0;
  f->GetMultiPicView()->commands().add(Cmd::FilePrint, [&printed] { ++printed; });
  f->setActiveView(f->GetOpenMultiView());
  EXPECT_TRUE(enabled(f, Cmd::FilePrint));
  main->route(Cmd::FilePrint);
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(enabled(f, Cmd::FilePrintPreview));  // the overlay chart previews its report

  Document* cal = app.templateById(kTemplateCalibration)->openDocumentFile(std::nullopt, true);
  ASSERT_NE(cal, nullptr);
  auto* c = dynamic_cast<CChildFrame2*>(cal->frame());
  ASSERT_NE(c, nullptr);
  c->resize(800, 600);
  EXPECT_EQ(c->GetAdjustCurveView()->height(), 600 * 3 / 5 - 5);
  EXPECT_TRUE(pathPane().isEmpty());
}

TEST_F(ChildFramesTest, AFrameWhosePaneCannotBeMadeDoesNotOpen) {
  statusViewFactory() = [](plat::ui::View*) { return nullptr; };
  feed(instPayload(0x70, 0xA0, 0, 1000, 1));
  EXPECT_EQ(main->m_mapChannelWnd.count(1113), 0u);
  EXPECT_EQ(app.templateById(kTemplateAcquisition)->documents().size(), 1u);

  paneViewFactory(PaneView::ArithmeticForm) = [] { return nullptr; };
  EXPECT_EQ(app.templateById(kTemplateArithmetic)->openDocumentFile(std::nullopt, true), nullptr);
  EXPECT_TRUE(app.templateById(kTemplateArithmetic)->documents().empty());
  paneViewFactory(PaneView::ArithmeticForm) = nullptr;
}

}  // namespace
