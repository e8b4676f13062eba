// The main frame's side of received payloads that reach beyond the windows: the pump's flow
// download, the open pump parameter dialog, and the autosampler's injected sample with the
// queue read from the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/acquisition_frame.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "instrument/condition_download.h"
#include "instrument/inst_packet.h"
#include "instrument/pump_param_target.h"
#include "plat/core/clock.h"
#include "plat/ui/view.h"
#include "plat/ui/window_registry.h"
#include "project/project_store.h"
#include "instrument/inst_commands.h"
#include "tests/app/inst_payload.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using Payload = std::vector<std::uint8_t>;

namespace {

using kvtest::instPayload;

// What the frame hands its link: the payloads with their kinds, and each withdrawal.
struct LinkLog {
  std::vector<Payload> sent;
  std::vector<inst::SendKind> kinds;
  int withdrawals = 0;
  void clear() { *this = {}; }
};

class SendLog : public InstrumentLink {
 public:
  explicit SendLog(LinkLog& log) : log_(log) {}
  bool open(int, int) override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
  void send(std::span<const std::uint8_t> p, inst::SendKind kind) override {
    log_.sent.emplace_back(p.begin(), p.end());
    log_.kinds.push_back(kind);
  }
  void withdrawDownloads() override { ++log_.withdrawals; }
  bool isStale() override { return false; }

 private:
  LinkLog& log_;
};

class Chart : public View, public AcquisitionSink {
 public:
  void addSample(float, bool) override {}
  void setChannelText(const std::string& t) override { project = t; }
  void setStopTime(float m) override { stopTime = m; }
  void applyProject(const kv::AnalysisRecord&, bool autoZero, bool programMode) override {
    applied.push_back(autoZero ? "zero" : programMode ? "program" : "plain");
  }
  std::vector<std::string> applied;
  std::string project;
  float stopTime = -1;
};

struct PumpDialog : QWidget, inst::PumpParamTarget {
  std::vector<std::string> got;
  void SetProgParams(int n, std::uint32_t l4, std::uint16_t, std::uint16_t,
                     std::uint32_t) override {
    got.push_back("prog " + std::to_string(n) + " " + std::to_string(l4));
  }
  void SetAdjustParams(int n, int, int, int, std::uint16_t, std::uint16_t) override {
    got.push_back("adjust " + std::to_string(n));
  }
};

class MainFrameDispatchTest : public ::testing::Test {
 protected:
  MainFrameDispatchTest() {
    acquisitionViewFactory() = [] { return new Chart; };
    CZeloApp::frameWiring() = [this](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<SendLog>(link));
    };
  }
  ~MainFrameDispatchTest() override {
    if (main) main->close();
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
    acquisitionViewFactory() = nullptr;
    kvtest::pump();
  }
  void start() {
    ASSERT_TRUE(app.InitInstance({}));
    main = app.mainWnd();
    main->setProjectStore(&store);
    link.clear();
  }
  void feed(const Payload& p) { main->OnInstFrame(p, plat::tickMs()); }

  kvtest::Sandbox box;
  LinkLog link;
  std::vector<Payload>& sent = link.sent;
  kv::ProjectStore store;
  CZeloApp app;
  CMainFrame* main = nullptr;
};

TEST_F(MainFrameDispatchTest, ThePumpsFlowAnswerDownloadsPumpsAAndBWithThatFlow) {
  start();
  kv::InstCondRecord& c = store.GetCurrentInstCond(0);
  feed(instPayload(0xC2, 0x89, 1250));  // 1.25 mL/min
  const auto steps = inst::pumpSteps(0x20, c, inst::PumpSelector::AandB, false, 1.25);
  std::vector<Payload> want;
  for (const auto& s : steps)
    if (s.command) want.emplace_back(s.command->begin(), s.command->end());
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(sent, want);

  sent.clear();
  feed(instPayload(0xC1, 0x89, 1250));  // from another module: nothing
  EXPECT_TRUE(sent.empty());
}

// Where each command waits in the link's queue: the detector's questions get automatic
// answers, a person's start and pump switches go ahead, and a start stops a waiting download.
TEST_F(MainFrameDispatchTest, CommandsReachTheLinkWithTheirPlaceInTheQueue) {
  using inst::SendKind;
  start();
  feed(instPayload(0x70, 0x80));  // the detector's all-zero status
  const inst::Command rate = inst::sampleRate(0x20, 1, 50);
  const inst::Command language = inst::languageRequest(0x20, true);
  EXPECT_EQ(sent,
            (std::vector<Payload>{{rate.begin(), rate.end()}, {language.begin(), language.end()}}));
  EXPECT_EQ(link.kinds, (std::vector{SendKind::Answer, SendKind::Answer}));
  EXPECT_EQ(link.withdrawals, 0);

  link.clear();
  main->RouteAcqCommand(Cmd::AcqStart, 0, 0);
  EXPECT_EQ(link.withdrawals, 1);
  EXPECT_EQ(link.kinds, std::vector{SendKind::Control});
  main->RouteAcqCommand(Cmd::AcqStop, 0, 0);
  main->OnPumpStartStop(1, 0);
  EXPECT_EQ(link.withdrawals, 1);
  EXPECT_EQ(link.kinds, std::vector<SendKind>(link.sent.size(), SendKind::Control));
  EXPECT_GE(link.sent.size(), 3u);

  // The instrument's own start sends nothing, but a waiting download stops all the same.
  link.clear();
  feed(instPayload(0x00, 0x81, 0x21));
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(link.withdrawals, 1);
}

TEST_F(MainFrameDispatchTest, PumpAnswersReachTheOpenDialogOfThatPump) {
  start();
  PumpDialog dlg;
  WindowRegistry::instance().add(inst::kPumpParamKind, 0, &dlg);
  // Only while the pump's window is in the channel-window map.
  feed(instPayload(0xC0, 0x85, 7));
  EXPECT_TRUE(dlg.got.empty());
  main->m_bShowVuCurve = 1;
  main->m_nVuCurveMask = 0b10;
  feed(instPayload(0xC0, 0x80, 0, 0, 1000));  // opens pump A's pressure trend (1192)
  ASSERT_EQ(main->m_mapChannelWnd.count(1192), 1u);
  feed(instPayload(0xC0, 0x85, 7));
  feed(instPayload(0xC1, 0x85, 8));  // pump B's dialog is not open
  feed(instPayload(0xC0, 0x8A));
  EXPECT_EQ(dlg.got, (std::vector<std::string>{"prog 0 7", "adjust 0"}));
  WindowRegistry::instance().remove(inst::kPumpParamKind, 0);
}

TEST_F(MainFrameDispatchTest, AnInjectedSampleGivesEveryWindowItsProjectAndRunTime) {
  // The queue of the data folder: sample 1 runs method 3 (30 minutes) for project P7.
  std::string entry(200, '\0');
  entry[2] = 2;
  entry.replace(40, 2, "P7");
  entry.replace(104, 2, "S1");
  const std::string folder = box.path().toStdString() + "/data_vu";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/sampler.pty", std::ios::binary) << entry;
  start();
  EXPECT_EQ(main->GetQueueProject(1), "P7");

  auto* frame = dynamic_cast<CDblChlChildFrame*>(main->m_mapChannelWnd[1112].data());
  ASSERT_NE(frame, nullptr);
  auto* chart = dynamic_cast<Chart*>(frame->GetChartView());
  feed(instPayload(0xA0, 0x85, 1));
  EXPECT_TRUE(frame->IsAcquiring());
  EXPECT_EQ(chart->project, "P7");
  EXPECT_FLOAT_EQ(chart->stopTime, 30.0f);
  // The oven's programme was reset before the run started.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front()[1], 0x01);
  EXPECT_EQ(sent.front()[2], 0x23);
}

TEST_F(MainFrameDispatchTest, EveryChartWindowTakesTheCurrentProject) {
  start();
  main->m_bShowVuCurve = 1;
  main->m_nVuCurveMask = 0b10;
  feed(instPayload(0xC0, 0x80, 0, 0, 1000));  // a trend window takes it too
  store.GetCurrentInstCond(0).DetMode = 1;
  main->ApplyCurrentProjectToChannels();
  for (int key : {1112, 1192}) {
    SCOPED_TRACE(key);
    auto* frame = dynamic_cast<CDblChlChildFrame*>(main->m_mapChannelWnd[key].data());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(dynamic_cast<Chart*>(frame->GetChartView())->applied,
              std::vector<std::string>{"program"});
  }
}

}  // namespace
