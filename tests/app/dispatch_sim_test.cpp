// The workstation against the simulated instrument (kv7400-sim on a pseudo-terminal): the
// detector's start-up status is answered, detector data open the first acquisition window,
// start and stop given in the window reach the instrument byte for byte, and the instrument's
// own start begins a run in the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "app/acquisition_frame.h"
#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "instrument/condition_download.h"
#include "instrument/inst_commands.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "project/project_store.h"
#include "project/ui/project_view.h"
#include "sim/instrument_model.h"
#include "sim/sim_host.h"
#include "tests/app/pty_instrument.h"
#include "tests/ui/qt_test_env.h"

namespace {

using namespace plat::ui;
using namespace std::chrono_literals;

// How long a test waits for what it expects of the program and the simulator: generous, since
// the machine may be loaded; a passing test waits only until it happens.
constexpr std::chrono::milliseconds kGenerous = 30s;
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
    for (sim::Captured& c : sim::readCaptureFile(capture_)) out.push_back(std::move(c.payload));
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
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::sampleRate(0x20, 1, 50)); }, kGenerous));
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::languageRequest(0x20, true)); }, kGenerous));
  // Once on the first detector data, once more on the zero status.
  EXPECT_TRUE(pumpUntil([&] { return count(inst::sampleRate(0x20, 1, 50)) >= 2; }, kGenerous));

  // The window is opened anew, as the audit trail says.
  auto openedWindows = [&] {
    int n = 0;
    for (const auto& e : audit.entries())
      n += plat::gbkToUtf8(e.text).rfind("检测器窗口，lKey=1112", 0) == 0;
    return n;
  };
  ASSERT_TRUE(pumpUntil([&] { return openedWindows() == 2; }, kGenerous));
  ASSERT_EQ(acq->documents().size(), 1u);
  Document* doc = acq->documents().front();
  EXPECT_EQ(doc->title(), QStringLiteral("UVD1"));
  auto* frame = dynamic_cast<CDblChlChildFrame*>(doc->frame());
  ASSERT_NE(frame, nullptr);
  auto* chart = dynamic_cast<RecordingChart*>(frame->frameViews().front());
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return chart->samples >= 20; }, kGenerous)) << chart->samples;
  EXPECT_EQ(main->m_mapChannelWnd.count(1112), 1u);

  // The instrument's own start begins a run in the window, and nothing is sent back.
  ASSERT_TRUE(pumpUntil([&] { return frame->isAcquiring(); }, kGenerous));
  EXPECT_EQ(chart->events, std::vector<std::string>{"start 0"});
  EXPECT_EQ(count(inst::acquisitionControl(0x20, true)), 0u);

  // Stop from the window: asked, then 0x81/0x22 to the system module.
  box.prompter().push(IDYES);
  EXPECT_TRUE(sendCommand(frame, Cmd::AcqStop));
  EXPECT_FALSE(frame->isAcquiring());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, qstr(62286));
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::acquisitionControl(0x20, false)); }, kGenerous));

  // Start from the window: no question, 0x81/0x21.
  EXPECT_TRUE(sendCommand(frame, Cmd::AcqStart));
  EXPECT_TRUE(frame->isAcquiring());
  EXPECT_TRUE(pumpUntil([&] { return wrote(inst::acquisitionControl(0x20, true)); }, kGenerous));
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

namespace {

// The simulated instrument in this process, its detector data streaming.
kvtest::PtyInstrument streamingInstrument() {
  sim::InstrumentModel::Options o = kvtest::quietInstrument();
  o.detectorData = true;
  return kvtest::PtyInstrument(o);
}

// The acquisition window the start-up packet opened, once the instrument's data fill it.
CDblChlChildFrame* runningWindow(CZeloApp& app) {
  DocTemplate* acq = app.templateById(kTemplateAcquisition);
  CDblChlChildFrame* frame = nullptr;
  pumpUntil(
      [&] {
        if (acq->documents().empty()) return false;
        frame = dynamic_cast<CDblChlChildFrame*>(acq->documents().front()->frame());
        auto* chart = frame ? dynamic_cast<RecordingChart*>(frame->frameViews().front()) : nullptr;
        return chart && chart->samples >= 20;
      },
      5s);
  return frame;
}

// An instrument that repeats its all-zero detector status 150 times a second gets two answers
// each; they pile up no further than one of each, and the analyst's confirmed Stop overtakes
// them on its way to the instrument.
TEST_F(DispatchSimTest, AStopOvertakesAFloodOfAutomaticAnswers) {
  kvtest::PtyInstrument instrument = streamingInstrument();
  ASSERT_TRUE(instrument.ok());
  instrument.wireProgram();
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  auto& link = static_cast<SerialInstrumentLink*>(app.mainWnd()->instrumentLink())->link();
  CDblChlChildFrame* frame = runningWindow(app);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(sendCommand(frame, Cmd::AcqStart));
  const inst::Command start = inst::acquisitionControl(0x20, true);
  const inst::Command stop = inst::acquisitionControl(0x20, false);
  ASSERT_TRUE(pumpUntil([&] { return instrument.count(start) == 1; }, kGenerous));

  std::atomic<int> statuses{0};
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    const std::uint8_t zeros[12] = {};
    const Bytes status = sim::InstrumentModel::payload(0x70, 0x80, zeros);
    auto next = std::chrono::steady_clock::now();
    while (flooding) {
      instrument.host().sendBurst({status});
      ++statuses;
      next += std::chrono::microseconds(6667);
      std::this_thread::sleep_until(next);
    }
  });
  std::size_t longest = 0;
  pumpUntil(
      [&] {
        longest = std::max(longest, link.queue().pending());
        return statuses >= 450;  // three seconds of it
      },
      10s);
  box.prompter().push(IDYES);
  // What the link had handed to the line when the Stop was clicked; the Stop goes ahead of
  // every answer still waiting, so on the line it comes right after those.
  const std::uint64_t handedOn = link.queue().counts().written + link.queue().inFlight();
  ASSERT_TRUE(sendCommand(frame, Cmd::AcqStop));
  const bool arrived = pumpUntil([&] { return instrument.count(stop) == 1; }, 30s);
  flooding = false;
  flood.join();
  ASSERT_TRUE(arrived);
  const auto heard = instrument.heard();
  const auto at = std::find(heard.begin(), heard.end(), Bytes(stop.begin(), stop.end()));
  EXPECT_EQ(std::uint64_t(at - heard.begin()), handedOn) << "the Stop waited behind answers";
  EXPECT_LE(longest, 4u) << "the answers did not pile up";
  // The instrument still had its answers, as fast as the pacing lets them go.
  EXPECT_GT(instrument.count(inst::sampleRate(0x20, 1, 50)), 50u);
  EXPECT_GT(instrument.count(inst::languageRequest(0x20, true)), 50u);

  app.mainWnd()->close();
  app.ExitInstance();
}

// A start while a project's conditions are still on their way: the rest of the download is not
// sent, and the batch line counts it.
TEST_F(DispatchSimTest, ARunStartedDuringADownloadLeavesTheRestUnsentAndCounted) {
  kvtest::PtyInstrument instrument = streamingInstrument();
  ASSERT_TRUE(instrument.ok());
  instrument.wireProgram();
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* main = app.mainWnd();
  auto* tree = dynamic_cast<CProjectView*>(main->workspaceView(CMainFrame::ProjectTab));
  ASSERT_NE(tree, nullptr);
  // A 40-row binary gradient: 86 commands, five seconds on the line.
  kv::AnalysisRecord rec;
  rec.setProjectName("grad40");
  rec.InstCond.PumpMode = 1;
  for (int i = 0; i < 40; ++i) {
    kv::PumpGradStep step;
    step.StepTime = 0.5f * float(i);
    step.StepFlow = 1.0f;
    step.StepRatio[0] = float(i);
    step.StepRatio[1] = float(100 - i);
    rec.InstCond.GradSteps.push_back(step);
  }
  ASSERT_EQ(tree->store().StoreProjectRecord(rec), kv::StoreStatus::Ok);
  ASSERT_EQ(tree->store().setCurrentProject("grad40"), kv::StoreStatus::Ok);
  CDblChlChildFrame* frame = runningWindow(app);
  ASSERT_NE(frame, nullptr);
  const std::size_t before = instrument.heard().size();

  tree->OnExecPrj();
  std::vector<Bytes> download;
  for (const inst::DownloadStep& step :
       inst::projectDownloadSteps(0x20, tree->store().GetCurrentInstCond(0), {}))
    if (step.command) download.emplace_back(step.command->begin(), step.command->end());
  ASSERT_EQ(download.size(), 86u);
  const std::string queued = "Instrument conditions of project grad40: 86 commands queued";
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& e : audit.entries()) out.push_back(plat::gbkToUtf8(e.text));
    return out;
  };
  ASSERT_EQ(texts().back(), queued);
  ASSERT_TRUE(pumpUntil([&] { return instrument.heard().size() >= before + 10; }, 30s));
  ASSERT_TRUE(sendCommand(frame, Cmd::AcqStart));

  // Once the queue has run empty, the batch line says what became of the download.
  const std::string head = plat::strings().text("link.batchWithdrawn").substr(0, 10);
  ASSERT_TRUE(pumpUntil([&] { return texts().back().rfind(head, 0) == 0; }, 30s)) << texts().back();
  const Bytes start = [] {
    const inst::Command c = inst::acquisitionControl(0x20, true);
    return Bytes(c.begin(), c.end());
  }();
  ASSERT_TRUE(pumpUntil([&] { return instrument.count(start) == 1; }, 30s));
  const std::vector<Bytes> heard = instrument.heard();
  const auto startAt = std::find(heard.begin() + std::ptrdiff_t(before), heard.end(), start);
  ASSERT_NE(startAt, heard.end());
  // The download's commands that went out are its first ones, in order, all before the start.
  std::size_t written = 0;
  for (auto it = heard.begin() + std::ptrdiff_t(before); it != heard.end(); ++it) {
    if (std::find(download.begin(), download.end(), *it) == download.end()) continue;
    ASSERT_LT(it, startAt) << "a download command after the start";
    ASSERT_LT(written, download.size());
    EXPECT_EQ(*it, download[written]);
    ++written;
  }
  EXPECT_GE(written, 10u);
  EXPECT_LT(written, download.size());
  // The batch line counts the rest of the download as withdrawn. Besides the download's
  // commands that went out, its written ones may take in the start (when a command of the
  // download was still on its way when the rest was withdrawn) and the automatic answers that
  // left meanwhile, as many as a busy machine let through: at most what the instrument hears
  // (an answer written just before the line may reach it after the start did).
  const std::string line = texts().back();
  const auto batch = [&](std::size_t n) {
    return plat::fmt(plat::strings().text("link.batchWithdrawn"), int(n), 0, 0,
                     int(download.size() - written));
  };
  std::optional<std::size_t> counted;
  for (std::size_t n = written; n <= heard.size() - before + download.size() && !counted; ++n)
    if (line == batch(n)) counted = n;
  ASSERT_TRUE(counted) << line;
  EXPECT_TRUE(pumpUntil([&] { return instrument.heard().size() - before >= *counted; }, 30s))
      << line << ": the instrument heard " << instrument.heard().size() - before;

  main->close();
  app.ExitInstance();
}

}  // namespace
