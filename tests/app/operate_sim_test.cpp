// The status panel's commands against the simulated instrument (kv7400-sim on a
// pseudo-terminal): what each command puts on the line, byte for byte in the instrument's
// capture, with the pump states and the quaternary unit the instrument reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QEventLoop>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/status_wiring.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "data/record_io.h"
#include "display/ui/draw_pic_view.h"
#include "instcond/ui/pump_set_dlg.h"
#include "instrument/ui/set_vu_main_view.h"
#include "instrument/alarm_log.h"
#include "instrument/status_commands.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "instcond/ui/cmc_oven_page.h"
#include "plat/ui/command.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "project/project_store.h"
#include "project/ui/project_view.h"
#include "app/acquisition_frame.h"
#include "app/templates.h"
#include "sim/sim_host.h"
#include "tests/instrument/status_host_fake.h"
#include "tests/ui/qt_test_env.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing_inst::bytesOf;

// How long a test waits for what it expects of the program and the simulator: generous, since
// the machine may be loaded; a passing test waits only until it happens.
constexpr std::chrono::milliseconds kGenerous = 30s;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class OperateSimTest : public ::testing::Test {
 protected:
  OperateSimTest() { kv::auditLog().setSink(&audit); }
  ~OperateSimTest() override {
    if (app_) {
      app_->mainWnd()->close();
      app_->ExitInstance();
    }
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }
  // Starts the program on kv7400-sim with this scenario; the current project is `conditions`.
  CMainFrame* start(const std::string& scenarioText, const kv::InstCondRecord& conditions) {
    CMainFrame* main = startProgram(scenarioText);
    if (!main) return nullptr;
    kv::AnalysisRecord rec;
    rec.setProjectName("operate");
    rec.InstCond = conditions;
    EXPECT_EQ(tree_->store().StoreProjectRecord(rec), kv::StoreStatus::Ok);
    EXPECT_EQ(tree_->store().setCurrentProject("operate"), kv::StoreStatus::Ok);
    return main;
  }
  // Starts the program on kv7400-sim with this scenario and the projects the data folder holds.
  CMainFrame* startProgram(const std::string& scenarioText) {
    const std::string scenario = box.path().toStdString() + "/scenario.txt";
    std::ofstream(scenario) << scenarioText;
    CZeloApp::frameWiring() = [this, scenario](CMainFrame& f) {
      SerialInstrumentLink::SimulatorSetup setup;
      setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
      setup.extraArgs = {"--capture", capture_, "--scenario", scenario};
      f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1, setup));
    };
    app_ = std::make_unique<CZeloApp>();
    if (!app_->InitInstance({})) return nullptr;
    CMainFrame* main = app_->mainWnd();
    tree_ = dynamic_cast<CProjectView*>(main->workspaceView(CMainFrame::ProjectTab));
    return main;
  }
  inst::StatusModel& model() { return *processStatusModel(); }
  // The status panel of the first acquisition window.
  static CSetVuMainView* statusPanel(CMainFrame& main) {
    for (QWidget* w : main.findChildren<QWidget*>())
      if (auto* panel = dynamic_cast<CSetVuMainView*>(w)) return panel;
    return nullptr;
  }
  std::vector<Bytes> captured() const {
    std::vector<Bytes> out;
    for (sim::Captured& c : sim::readCaptureFile(capture_)) out.push_back(std::move(c.payload));
    return out;
  }
  // Waits until the capture holds `want` after the first `from` payloads.
  bool wrote(const inst::Command& want, std::size_t from = 0,
             std::chrono::milliseconds limit = kGenerous) const {
    return pumpUntil(
        [&] {
          const auto all = captured();
          for (std::size_t i = from; i < all.size(); ++i)
            if (all[i] == Bytes(want.begin(), want.end())) return true;
          return false;
        },
        limit);
  }
  // The program gives the pumps and the oven the current conditions at their first report and
  // again once their controls come alive (a download to the pumps closes with command 0x01 to
  // the system module, byte 4 = 2; the oven gets one command). What a test sends itself is told
  // apart from those once both rounds have gone out.
  bool conditionsSentTwice() {
    return pumpUntil(
        [&] {
          std::size_t closed = 0;
          for (const Bytes& c : capturedTo(0x00, 0x01, 0)) closed += c[4] == 2;
          return closed >= 2 && capturedTo(0x01, 0x20, 0).size() >= 2;
        },
        kGenerous);
  }
  // What the capture holds after `from` for one module (byte 1) and command (byte 2).
  std::vector<Bytes> capturedTo(std::uint8_t module, std::uint8_t command, std::size_t from) {
    std::vector<Bytes> out;
    const auto all = captured();
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].size() > 2 && all[i][1] == module && all[i][2] == command) out.push_back(all[i]);
    return out;
  }

  kvtest::Sandbox box;
  kv::AuditCapture audit;
  std::string capture_ = box.path().toStdString() + "/capture.txt";
  std::unique_ptr<CZeloApp> app_;
  CProjectView* tree_ = nullptr;
};

// The pump dialog that runs as the modal window.
CPumpSetDlg* pumpDialog() {
  if (QWidget* w = QApplication::activeModalWidget())
    for (QWidget* c : w->findChildren<QWidget*>())
      if (auto* d = dynamic_cast<CPumpSetDlg*>(c)) return d;
  return nullptr;
}

kv::InstCondRecord isocratic() {
  kv::InstCondRecord c;
  c.FlowA = 1.0f;
  c.FlowB = 2.0f;
  c.UpperPressure = 25.0f;
  c.TotalFlow = 3.0f;
  return c;
}

TEST_F(OperateSimTest, LampValvesAndPumpBsDialogReachTheInstrument) {
  CMainFrame* main = start("pump-on 0 0\n", isocratic());
  ASSERT_NE(main, nullptr);
  // Both pumps report (the instrument has pumps A and B).
  ASSERT_TRUE(
      pumpUntil([&] { return processStatusModel() && model().GetPumpType() == 2; }, kGenerous));
  inst::StatusCommands commands(model());

  commands.OnLampSwitch(true);
  EXPECT_TRUE(wrote(bytesOf("20 70 28 46 01 00 00 00 00 00 00 00 00 00 00 00")));
  commands.SetCmcValves(0);
  EXPECT_TRUE(wrote(bytesOf("20 E0 20 DC 01 01 01 00 00 00 00 00 00 00 00 00")));

  // Pump B's dialog, from the panel's button, confirmed with 1.5 mL/min in isocratic mode, once
  // the pumps report and the program has given them the conditions.
  CSetVuMainView* panel = statusPanel(*main);
  ASSERT_NE(panel, nullptr);
  auto* settings =
      dynamic_cast<QPushButton*>(panel->control(CSetVuMainView::Control::PumpBSettings));
  ASSERT_TRUE(pumpUntil([&] { return settings->isEnabled(); }, kGenerous));
  ASSERT_TRUE(conditionsSentTwice());
  const std::size_t before = captured().size();
  bool confirmed = false;
  QTimer::singleShot(0, [&] {
    CPumpSetDlg* d = pumpDialog();
    ASSERT_NE(d, nullptr);
    d->setText(CPumpSetDlg::Control::PumpFlow, QStringLiteral("1.5"));
    d->window()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    confirmed = true;
  });
  settings->click();
  ASSERT_TRUE(confirmed);
  ASSERT_TRUE(wrote(bytesOf("20 C1 20 1C 01 00 00 00 DC 05 00 00 00 00 00 00"), before));
  EXPECT_EQ(capturedTo(0xC1, 0x20, before),
            (std::vector<Bytes>{
                {0x20, 0xC1, 0x20, 0xF2, 3, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0x61, 0, 0},  // limits
                {0x20, 0xC1, 0x20, 0x1C, 1, 0, 0, 0, 0xDC, 0x05, 0, 0, 0, 0, 0, 0}}));
  // Written back to the current project, on disk.
  const std::string pty = tree_->store().projectFolder("operate") + "/project.pty";
  kv::AnalysisRecord onDisk;
  plat::fs::FilePtr f = plat::fs::openRead(pty);
  ASSERT_TRUE(f) << pty;
  ASSERT_EQ(kv::ReadAnalysisRecord(f.get(), onDisk), 1);
  EXPECT_FLOAT_EQ(onDisk.InstCond.FlowB, 1.5f);
  EXPECT_FLOAT_EQ(onDisk.InstCond.FlowA, 1.0f);
}

TEST_F(OperateSimTest, StoppingPumpAInBinaryGradientStopsPumpB) {
  kv::InstCondRecord binary = isocratic();
  binary.PumpMode = 1;
  CMainFrame* main = start("pump-on 0 0\npump-on 0 1\n", binary);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return processStatusModel() && model().pumpState(0) == 3 && model().pumpState(1) == 3;
      },
      kGenerous));
  const std::size_t before = captured().size();
  inst::StatusCommands(model()).OnPumpStartStop(0);  // 1495
  EXPECT_TRUE(wrote(bytesOf("20 C0 81 9E 00 00 00 00 00 00 00 00 00 00 00 00"), before));
  EXPECT_TRUE(wrote(bytesOf("20 C1 81 9D 00 00 00 00 00 00 00 00 00 00 00 00"), before));
  // The instrument says so.
  EXPECT_TRUE(
      pumpUntil([&] { return model().pumpState(0) == 0 && model().pumpState(1) == 0; }, kGenerous));
}

TEST_F(OperateSimTest, WithTheQuaternaryUnitTheDegasserAndMixerAreSwitched) {
  CMainFrame* main =
      start("at 500 send 20 D0 80 -- 00 00 00 00 00 00 00 00 00 00 00 00\n", isocratic());
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return processStatusModel() && model().quatPresent(); }, kGenerous));
  inst::StatusCommands commands(model());
  using A = inst::StatusCommands::CleanAction;
  EXPECT_EQ(commands.OnSystemClean(1), A::Switched);  // 1440: degasser on
  EXPECT_TRUE(wrote(bytesOf("20 D0 81 8A 03 01 00 00 00 00 00 00 00 00 00 00")));
  EXPECT_EQ(commands.OnPlungerWash(1), A::Switched);  // 1444: mixer on
  EXPECT_TRUE(wrote(bytesOf("20 D0 81 89 04 01 00 00 00 00 00 00 00 00 00 00")));
  EXPECT_FALSE(commands.mayOpenPumpSettings(1));  // 1297 opens nothing
}

TEST_F(OperateSimTest, APumpDialogConfirmedDuringAnAcquisitionSendsNothing) {
  CMainFrame* main = start("", isocratic());
  ASSERT_NE(main, nullptr);
  plat::ui::DocTemplate* acq = app_->templateById(kTemplateAcquisition);
  ASSERT_FALSE(acq->documents().empty());
  auto* window = dynamic_cast<CDblChlChildFrame*>(acq->documents().front()->frame());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      pumpUntil([&] { return processStatusModel() && model().GetPumpType() == 2; }, kGenerous));
  ASSERT_TRUE(plat::ui::sendCommand(window, plat::ui::Cmd::AcqStart));
  ASSERT_TRUE(pumpUntil([&] { return main->IsAnyChannelAcquiring(); }, kGenerous));

  // Pump A's dialog confirmed while the channel acquires: 62433, nothing sent.
  CSetVuMainView* panel = statusPanel(*main);
  ASSERT_NE(panel, nullptr);
  // The conditions the start of the acquisition sends have reached the instrument (the oven's
  // come last of the pumps' and the oven's).
  ASSERT_TRUE(wrote(bytesOf("20 01 20 BD 01 00 00 00 00 00 00 00 00 00 00 00"), 0, kGenerous));
  inst::StatusCommands commands(model());
  auto* settings =
      dynamic_cast<QPushButton*>(panel->control(CSetVuMainView::Control::PumpASettings));
  ASSERT_TRUE(pumpUntil([&] { return settings->isEnabled(); }, kGenerous));  // the pump reports
  ASSERT_TRUE(conditionsSentTwice());
  const std::size_t before = captured().size();
  // The panel knows the chart above it: the dialog's plot puts its cursor at the minutes the
  // run has gone (between what the chart showed before the click and after the dialog).
  auto* chart = dynamic_cast<kv::CDrawPicView*>(window->GetChartView());
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(panel->chartView(), chart);
  ASSERT_TRUE(pumpUntil([&] { return chart->Chart().GetSampleCount() > 0; }, kGenerous));
  const float elapsedBefore =
      float(chart->Chart().GetSampleCount()) * chart->Chart().GetSamplingValue() / 60000.0f;
  float cursor = 0;
  bool confirmed = false;
  QTimer::singleShot(0, [&] {
    CPumpSetDlg* d = pumpDialog();
    ASSERT_NE(d, nullptr);
    cursor = d->plot()->cursor().time();
    d->setText(CPumpSetDlg::Control::PumpFlow, QStringLiteral("1.5"));
    // OK is greyed while a channel acquires; a press that reaches it all the same sends nothing.
    auto* buttons = d->window()->findChild<QDialogButtonBox*>();
    EXPECT_FALSE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
    emit buttons->accepted();
    confirmed = true;
  });
  settings->click();
  ASSERT_TRUE(confirmed);
  const float elapsedAfter =
      float(chart->Chart().GetSampleCount()) * chart->Chart().GetSamplingValue() / 60000.0f;
  EXPECT_GT(elapsedBefore, 0.0f);
  EXPECT_GE(cursor, elapsedBefore);
  EXPECT_LE(cursor, elapsedAfter);
  ASSERT_FALSE(box.prompter().boxes().empty());
  EXPECT_EQ(box.prompter().boxes().back().text,
            QStringLiteral("正在进样, 没有发送最新设置数据至仪器!"));
  commands.OnLampSwitch(false);  // a command that does go out, to know the line is heard
  ASSERT_TRUE(wrote(bytesOf("20 70 28 47 00 00 00 00 00 00 00 00 00 00 00 00"), before));
  EXPECT_TRUE(capturedTo(0xC0, 0x20, before).empty());
  EXPECT_TRUE(capturedTo(0xC1, 0x20, before).empty());
  EXPECT_TRUE(capturedTo(0x01, 0x20, before).empty());
}

// The CMC unit installed and reporting its oven on: the panel's "CMC柱箱" opens the oven page
// alone showing the oven on; OK sends the temperature and start switch, and the project file
// keeps them.
TEST_F(OperateSimTest, TheCmcOvenPageSendsItsSettingsAndTheProjectFileKeepsThem) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  ASSERT_TRUE(key && key->setDword("InstallCMCPump", 1));
  std::string scenario = "pump-on 0 0\n";
  // The CMC unit reports every second: stopped, oven on (state 1), 30.0 degrees.
  for (int ms = 500; ms <= 30500; ms += 1000)
    scenario +=
        "at " + std::to_string(ms) + " send 20 E0 80 -- 00 00 00 01 00 00 30 75 00 00 00 00\n";
  CMainFrame* main = start(scenario, isocratic());
  ASSERT_NE(main, nullptr);
  CSetVuMainView* panel = statusPanel(*main);
  ASSERT_NE(panel, nullptr);
  auto* oven = dynamic_cast<QPushButton*>(panel->control(CSetVuMainView::Control::CmcOven));
  ASSERT_NE(oven, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return oven->isEnabled() && model().cmcOvenOn(); }, kGenerous));
  const std::size_t before = captured().size();
  bool confirmed = false;
  QTimer::singleShot(0, [&] {
    CCmcOvenPage* page = nullptr;
    if (QWidget* w = QApplication::activeModalWidget())
      for (QWidget* c : w->findChildren<QWidget*>())
        if ((page = dynamic_cast<CCmcOvenPage*>(c))) break;
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->ovenButton()->isChecked());
    page->setText(CCmcOvenPage::Control::OvenTemp, QStringLiteral("45.5"));
    page->controlAs<QAbstractButton>(CCmcOvenPage::Control::AutoStart)->setChecked(true);
    page->window()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    confirmed = true;
  });
  oven->click();
  ASSERT_TRUE(confirmed);
  EXPECT_TRUE(wrote(bytesOf("20 E0 2A 0C C7 01 00 00 01 00 00 00 00 00 00 00"), before));
  const std::string pty = tree_->store().projectFolder("operate") + "/project.pty";
  kv::AnalysisRecord onDisk;
  plat::fs::FilePtr f = plat::fs::openRead(pty);
  ASSERT_TRUE(f) << pty;
  ASSERT_EQ(kv::ReadAnalysisRecord(f.get(), onDisk), 1);
  EXPECT_FLOAT_EQ(onDisk.InstCond.CmcOvenTemp, 45.5f);
  EXPECT_EQ(onDisk.InstCond.CmcOvenAutoStart, 1);
  EXPECT_FLOAT_EQ(onDisk.InstCond.FlowA, 1.0f);  // the rest as it was
}

// "Block the analysis" ticked and bottle A below its lower limit while pump A runs: no analysis
// starts, whoever starts it (the analyst's Start, the instrument's own start, its injection
// valve's signal, the autosampler's next injection). Each refusal is told and kept in the alarm
// log; nothing goes to the instrument. With the bottle refilled the same signal starts the run.
TEST_F(OperateSimTest, ALowBottleFeedingARunningPumpRefusesEveryStart) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  key->setSz("SolventActual", "50,2000,2000,2000");
  key->setSz("SolventLowerLimit", "100");
  key->setDword("SolventMask", 1);
  CMainFrame* main = start("pump-on 0 0\n", isocratic());
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(
      pumpUntil([&] { return processStatusModel() && model().pumpState(0) == 3; }, kGenerous));
  ASSERT_EQ(model().solvent().blockingBottle(), 0);
  plat::ui::DocTemplate* acq = app_->templateById(kTemplateAcquisition);
  ASSERT_FALSE(acq->documents().empty());
  auto* window = dynamic_cast<CDblChlChildFrame*>(acq->documents().front()->frame());
  ASSERT_NE(window, nullptr);

  const QString told = QStringLiteral("溶剂A低于溶剂下限, 分析没有开始!");
  const std::size_t before = captured().size();
  const std::vector<inst::Command> instrumentStarts = {
      bytesOf("20 00 81 3D 21 00 00 00 00 00 00 00 00 00 00 00"),   // the instrument's start
      bytesOf("20 01 83 5A 00 00 00 00 00 00 00 00 01 00 00 00"),   // the injection valve
      bytesOf("20 A0 85 B9 01 00 00 00 00 00 00 00 00 00 00 00")};  // the autosampler, sample 1
  std::size_t boxes = box.prompter().boxes().size();
  ASSERT_TRUE(plat::ui::sendCommand(window, plat::ui::Cmd::AcqStart));
  ASSERT_TRUE(pumpUntil([&] { return box.prompter().boxes().size() == boxes + 1; }, kGenerous));
  for (const inst::Command& start : instrumentStarts) {
    boxes = box.prompter().boxes().size();
    plat::ui::sendMsg<plat::ui::Msg::INSTFRAME>(main, plat::ui::Bytes(start));
    ASSERT_TRUE(pumpUntil([&] { return box.prompter().boxes().size() == boxes + 1; }, kGenerous));
  }
  for (const auto& b : box.prompter().boxes()) EXPECT_EQ(b.text, told);
  EXPECT_EQ(box.prompter().boxes().size(), 4u);
  EXPECT_FALSE(window->isAcquiring());
  EXPECT_FALSE(main->IsAnyChannelAcquiring());
  std::ifstream log(inst::alarmLogPath(), std::ios::binary);
  int lines = 0;
  for (std::string line; std::getline(log, line);) {
    EXPECT_NE(line.find(plat::utf8ToGbk(told.toStdString())), std::string::npos) << line;
    ++lines;
  }
  EXPECT_EQ(lines, 4);

  // Bottle A refilled: the injection valve's signal starts the run, which the instrument hears.
  model().applySolventDialog({2000, 2000, 2000, 2000}, 100);
  ASSERT_FALSE(model().solvent().blockingBottle());
  plat::ui::sendMsg<plat::ui::Msg::INSTFRAME>(main, plat::ui::Bytes(instrumentStarts[1]));
  EXPECT_TRUE(window->isAcquiring());
  EXPECT_TRUE(wrote(bytesOf("20 00 81 3D 21 00 00 00 00 00 00 00 00 00 00 00"), before));
  EXPECT_EQ(box.prompter().boxes().size(), 4u);
}

// A project stored with an upper limit of 99999 MPa: the program says so when it reads the
// project, and the download at the pumps' first report sends its flows without those limits.
TEST_F(OperateSimTest, AStoredProjectWithWrongLimitsIsReportedAndItsLimitsAreNotSent) {
  {
    kv::ProjectStore store;
    store.load();
    kv::AnalysisRecord rec;
    rec.setProjectName("wrong");
    rec.InstCond = isocratic();
    rec.InstCond.UpperPressure = 99999.0f;
    ASSERT_EQ(store.StoreProjectRecord(rec), kv::StoreStatus::Ok);
    ASSERT_EQ(store.setCurrentProject("wrong"), kv::StoreStatus::Ok);
  }
  CMainFrame* main = startProgram("pump-on 0 0\n");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(tree_->store().GetCurrentProjectName(0), "wrong");
  std::vector<QString> texts;
  for (const auto& b : box.prompter().boxes()) texts.push_back(b.text);
  EXPECT_EQ(texts,
            std::vector<QString>{QStringLiteral("项目[wrong]的压力限超出0到42 MPa或下限不低于上限, "
                                                "不会发送到仪器。请在仪器条件中改正。")});
  // The flows of pumps A and B, 1.0 and 2.0 mL/min.
  ASSERT_TRUE(wrote(bytesOf("20 C1 20 26 01 00 00 00 D0 07 00 00 00 00 00 00"), 0, kGenerous));
  EXPECT_TRUE(wrote(bytesOf("20 C0 20 13 01 00 00 00 E8 03 00 00 00 00 00 00")));
  for (const std::uint8_t pump : {0xC0, 0xC1})
    for (const Bytes& c : capturedTo(pump, 0x20, 0)) EXPECT_NE(c[4], 3) << "limits were sent";
}

}  // namespace
