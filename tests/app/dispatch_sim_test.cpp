// The workstation against the simulated instrument (kv7400-sim on a pseudo-terminal): the
// detector's start-up status is answered, detector data open the first acquisition window,
// start and stop given in the window reach the instrument byte for byte, and the instrument's
// own start begins a run in the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/acquisition_frame.h"
#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "instrument/inst_commands.h"
#include "plat/core/gbk.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "tests/ui/qt_test_env.h"

namespace {

using namespace plat::ui;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The chart of an acquisition window as the acquisition view will plug in: it takes samples
// through AcquisitionSink and the run through the messages.
class RecordingChart : public View, public AcquisitionSink {
 public:
  RecordingChart() {
    messages()
        .on<Msg::ACQSTART>([this](int arg) { events.push_back("start " + std::to_string(arg)); })
        .on<Msg::ACQSTOP>([this](bool cancel) { events.push_back(cancel ? "cancel" : "stop"); })
        .on<Msg::CLEARFILENAME>([this] { events.push_back("clear"); });
  }
  void addSample(float, bool) override { ++samples; }
  int samples = 0;
  std::vector<std::string> events;
};

class DispatchSimTest : public ::testing::Test {
 protected:
  DispatchSimTest() {
    kv::auditLog().setSink(&audit);
    acquisitionViewFactory() = [] { return new RecordingChart; };
  }
  ~DispatchSimTest() override {
    CZeloApp::frameWiring() = nullptr;
    acquisitionViewFactory() = nullptr;
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }
  // What the program wrote to the instrument, one payload per line of the capture.
  std::vector<Bytes> captured() const {
    std::vector<Bytes> out;
    std::ifstream in(capture_);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string ms, hex;
      words >> ms;
      Bytes p;
      while (words >> hex) p.push_back(std::uint8_t(std::stoul(hex, nullptr, 16)));
      out.push_back(std::move(p));
    }
    return out;
  }
  bool wrote(const inst::Command& c) const {
    const Bytes want(c.begin(), c.end());
    for (const Bytes& p : captured())
      if (p == want) return true;
    return false;
  }
  std::size_t count(const inst::Command& c) const {
    const Bytes want(c.begin(), c.end());
    std::size_t n = 0;
    for (const Bytes& p : captured()) n += p == want;
    return n;
  }

  kvtest::Sandbox box;
  kv::AuditCapture audit;
  std::string capture_ = box.path().toStdString() + "/capture.txt";
};

TEST_F(DispatchSimTest, PacketsReachTheWindowAndStartAndStopReachTheInstrument) {
  const std::string scenario = box.path().toStdString() + "/scenario.txt";
  // A detector that has just been switched on reports an all-zero status a second in; the
  // instrument starts a run by itself four seconds in.
  std::ofstream(scenario) << "noise 0.01\n"
                             "at 1000 send 20 70 80 -- 00 00 00 00 00 00 00 00 00 00 00 00\n"
                             "start-run 4000\n";
  CZeloApp::frameWiring() = [&](CMainFrame& f) {
    SerialInstrumentLink::SimulatorSetup setup;
    setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
    setup.extraArgs = {"--capture", capture_, "--scenario", scenario};
    f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1, setup));
  };
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->instrumentLink()->isOpen());
  DocTemplate* acq = app.templateById(kTemplateAcquisition);

  // The start-up packet opened "UVD1"; closed, the next detector data open it again.
  ASSERT_EQ(acq->documents().size(), 1u);
  acq->documents().front()->frame()->closeFrame();
  EXPECT_TRUE(acq->documents().empty());

  // The detector's all-zero status: the sampling speed and the language request go out.
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::sampleRate(0x20, 1, 50)); }, 5s));
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::languageRequest(0x20, true)); }, 3s));
  // Once on the first detector data, once more on the zero status.
  EXPECT_TRUE(pumpUntil([&] { return count(inst::sampleRate(0x20, 1, 50)) >= 2; }, 2s));

  // The window is opened anew, as the audit trail says.
  auto openedWindows = [&] {
    int n = 0;
    for (const auto& e : audit.entries())
      n += plat::gbkToUtf8(e.text).rfind("检测器窗口，lKey=1112", 0) == 0;
    return n;
  };
  ASSERT_TRUE(pumpUntil([&] { return openedWindows() == 2; }, 5s));
  ASSERT_EQ(acq->documents().size(), 1u);
  Document* doc = acq->documents().front();
  EXPECT_EQ(doc->title(), QStringLiteral("UVD1"));
  auto* frame = dynamic_cast<CDblChlChildFrame*>(doc->frame());
  ASSERT_NE(frame, nullptr);
  auto* chart = dynamic_cast<RecordingChart*>(frame->frameViews().front());
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return chart->samples >= 20; }, 3s)) << chart->samples;
  EXPECT_EQ(main->m_mapChannelWnd.count(1112), 1u);

  // The instrument's own start begins a run in the window, and nothing is sent back.
  ASSERT_TRUE(pumpUntil([&] { return frame->isAcquiring(); }, 6s));
  EXPECT_EQ(chart->events, std::vector<std::string>{"start 0"});
  EXPECT_EQ(count(inst::acquisitionControl(0x20, true)), 0u);

  // Stop from the window: asked, then 0x81/0x22 to the system module.
  box.prompter().push(IDYES);
  EXPECT_TRUE(sendCommand(frame, Cmd::AcqStop));
  EXPECT_FALSE(frame->isAcquiring());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, qstr(62286));
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::acquisitionControl(0x20, false)); }, 2s));

  // Start from the window: no question, 0x81/0x21.
  EXPECT_TRUE(sendCommand(frame, Cmd::AcqStart));
  EXPECT_TRUE(frame->isAcquiring());
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::acquisitionControl(0x20, true)); }, 2s));
  EXPECT_EQ(chart->events, (std::vector<std::string>{"start 0", "stop", "start 0"}));
  EXPECT_EQ(box.prompter().boxes().size(), 1u);

  // A declined stop changes nothing.
  box.prompter().push(IDNO);
  sendCommand(frame, Cmd::AcqStop);
  EXPECT_TRUE(frame->isAcquiring());
  std::this_thread::sleep_for(100ms);
  kvtest::pump(50);
  EXPECT_EQ(count(inst::acquisitionControl(0x20, false)), 1u);

  main->close();
  app.ExitInstance();
}

}  // namespace
