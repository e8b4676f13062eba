// The status panel offscreen: groups laid out for the installed modules, the derivatisation
// and quaternary changes, and two windows' panels fed by the dispatcher acting once.
#include "instrument/ui/set_vu_main_view.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <map>
#include <memory>

#include "data/admin_gate.h"
#include "fake_time.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/param_dialogs.h"
#include "plat/core/files.h"
#include "instrument/inst_commands.h"
#include "plat/core/strings.h"
#include "instrument/packet_dispatch.h"
#include "plat/core/settings.h"
#include "tests/ui/qt_test_env.h"
#include "tests/ui/text_fit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a 16-byte answer as a module would send it: address, module, command and checksum, up to
// four single bytes from byte 4, then two 32-bit numbers at bytes 8 and 12.
Bytes payload(std::uint8_t module, std::uint8_t command, std::vector<std::uint8_t> head = {},
              std::uint32_t l8 = 0, std::uint32_t l12 = 0) {
  Bytes p(16, 0);
  p[0] = 0x20;
  p[1] = module;
  p[2] = command;
  // Stops at four bytes, because byte 8 already belongs to l8.
  for (std::size_t i = 0; i < head.size() && i < 4; ++i) p[4 + i] = head[i];
  for (int i = 0; i < 4; ++i) {
    // Low byte first: 37500 is 0x927C and goes out as 7C 92 00 00.
    p[std::size_t(8 + i)] = std::uint8_t(l8 >> (8 * i));
    p[std::size_t(12 + i)] = std::uint8_t(l12 >> (8 * i));
  }
  // Computed last, when the other bytes are in place; a change to the packet after this would
  // leave the checksum stale.
  p[3] = inst::checksumOf(p);
  return p;
}

// The host behind the model in the panel tests. The record is a plain member, so conditions() is
// never null here, and a test changes the settings by writing to host.record.
struct RecordingHost : inst::StatusHost {
  const kv::InstCondRecord* conditions() override { return &record; }
  std::uint8_t address() override { return 0x20; }
  void send(const inst::DownloadSteps& steps) override {
    for (const auto& s : steps)
      if (s.command) sent.push_back(*s.command);
  }
  void sendPumpVoltSwitch(bool) override {}
  void logPumpState(char, const std::string&, const std::string&, const std::string&) override {}
  void sendSampleQueue() override { ++queueSends; }
  // Goes into the same list as the download steps, so a test that looks for one control command
  // has to clear the list of set-up commands first.
  void sendControl(const inst::Command& c) override { sent.push_back(c); }
  void pumpStartStop(int action, int pump) override { pumpSwitches.emplace_back(action, pump); }
  void quatSwitch(bool on, int part) override { quatSwitches.emplace_back(on, part); }
  int sentTo(std::uint8_t module) const {
    int n = 0;
    for (const auto& c : sent) n += c[1] == module;
    return n;
  }
  kv::InstCondRecord record;
  std::vector<inst::Command> sent;
  std::vector<std::pair<int, int>> pumpSwitches;
  std::vector<std::pair<bool, int>> quatSwitches;
  int queueSends = 0;
};

// Tests create the model themselves, after they have set up host.record or the stored settings.
// Model and views are locals of the test body, so they are gone before the host and the clock they
// use.
class StatusPanelTest : public ::testing::Test {
 protected:
  // Shared ownership lets several views hold the same model, as the windows of one process do.
  std::shared_ptr<inst::StatusModel> makeModel(inst::PanelModules modules = {}) {
    return std::make_shared<inst::StatusModel>(clock, host, modules);
  }
  kvtest::Sandbox sandbox;
  testing_inst::FakeClock clock;
  RecordingHost host;
};

using C = CSetVuMainView::Control;

// At most one of the casts succeeds, since a control is a label, a button or a group box. A
// missing control or one of another type gives an empty string.
QString textOf(const CSetVuMainView& v, C id) {
  auto* l = dynamic_cast<QLabel*>(v.control(id));
  auto* b = dynamic_cast<QPushButton*>(v.control(id));
  auto* g = dynamic_cast<QGroupBox*>(v.control(id));
  return l ? l->text() : b ? b->text() : g ? g->title() : QString();
}

TEST_F(StatusPanelTest, GroupsCloseUpForTheInstalledModules) {
  // The base positions are scaled by 1.5 and cut to whole pixels: 365 * 1.5 = 547.5 becomes 547.
  const int ovenX = int(365 * 1.5), detectorX = int(494 * 1.5), samplerX = int(620 * 1.5),
            extractX = int(746 * 1.5), cmcX = int(880 * 1.5);
  struct Row {
    const char* name;
    inst::PanelModules modules;
    std::map<C, int> x;  // group -> left edge; groups not named are hidden
  };
  // The shifts fill the places of absent modules. With the sampler, it stands at 930 - 380 = 550,
  // near the oven's usual 547, and oven and detector move 190 to the right. Without it, a lone
  // extraction pump moves left to 1119 - 190 = 929, and a lone CMC group to 1320 - 390 = 930.
  const Row rows[] = {
      {"none installed", {}, {{C::OvenGroup, ovenX}, {C::DetectorGroup, detectorX}}},
      {"autosampler only",
       {1, false, false, true},
       {{C::SamplerGroup, samplerX - 380},
        {C::OvenGroup, ovenX + 190},
        {C::DetectorGroup, detectorX + 190}}},
      {"extraction pump only",
       {1, true, false, false},
       {{C::OvenGroup, ovenX}, {C::DetectorGroup, detectorX}, {C::ExtractGroup, extractX - 190}}},
      {"CMC only",
       {1, false, true, false},
       {{C::OvenGroup, ovenX}, {C::DetectorGroup, detectorX}, {C::CmcGroup, cmcX - 390}}},
      {"everything",
       {1, true, true, true},
       {{C::SamplerGroup, samplerX - 380},
        {C::OvenGroup, ovenX + 190},
        {C::DetectorGroup, detectorX + 190},
        {C::ExtractGroup, extractX},
        {C::CmcGroup, cmcX}}},
  };
  int noneWidth = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CSetVuMainView view(makeModel(r.modules));
    for (C id : {C::SamplerGroup, C::OvenGroup, C::DetectorGroup, C::ExtractGroup, C::CmcGroup}) {
      QWidget* g = view.control(id);
      ASSERT_TRUE(g);
      const auto it = r.x.find(id);
      // The view is not shown in this test, so isVisible() would be false for every group;
      // isHidden() tells which ones the layout hid itself.
      EXPECT_EQ(!g->isHidden(), it != r.x.end()) << int(id);
      if (it != r.x.end()) {
        EXPECT_EQ(g->x(), it->second) << int(id);
      }
    }
    // This row has to come before "everything", which compares its width with the one stored here.
    if (std::string(r.name) == "none installed") noneWidth = view.contentWidth();
    if (std::string(r.name) == "everything") {
      EXPECT_GT(view.contentWidth(), noneWidth + 550);
    }
  }
}

TEST_F(StatusPanelTest, EditionWithoutLampControlHidesTheLampButtons) {
  CSetVuMainView full(makeModel());
  // The 0 in the first field is the edition without lamp control; the other three fields are the
  // optional modules.
  CSetVuMainView basic(makeModel({0, false, false, false}));
  EXPECT_FALSE(full.control(C::LampOn)->isHidden());
  EXPECT_TRUE(basic.control(C::LampOn)->isHidden());
  EXPECT_TRUE(basic.control(C::LampOff)->isHidden());
  // Without the lamp buttons the remaining two close up: the scan button moves 10 down and the GLP
  // button 33 up, as y grows downwards.
  EXPECT_EQ(basic.control(C::WaveScan)->y(), full.control(C::WaveScan)->y() + 10);
  EXPECT_EQ(basic.control(C::DetectorGlp)->y(), full.control(C::DetectorGlp)->y() - 33);
}

TEST_F(StatusPanelTest, DerivatisationButtonsComeAndGoWithItsReports) {
  auto model = makeModel();
  CSetVuMainView view(model);
  QWidget* glp = view.control(C::OvenGlp);
  const int hiddenY = glp->y();
  EXPECT_TRUE(view.control(C::DerivSwitch)->isHidden());
  EXPECT_EQ(hiddenY, view.control(C::DerivSwitch)->y());  // the GLP button takes its row
  EXPECT_EQ(textOf(view, C::InjectTodayLabel), "当日:");

  // The report reaches the model through the view, but the buttons appear when the liveness timer
  // has run. The flow label replaces the one for today's injections because both share one value.
  view.OnDerivStatus(0, 3, 42000);
  model->onLivenessTimer();
  EXPECT_FALSE(view.control(C::DerivSwitch)->isHidden());
  EXPECT_GT(glp->y(), view.control(C::MicroPumpSwitch)->y());
  EXPECT_EQ(textOf(view, C::InjectTodayLabel), "流量:");
  EXPECT_EQ(textOf(view, C::OvenSet), "42.0");
  EXPECT_EQ(textOf(view, C::DerivSwitch), "衍生关");

  // One millisecond past the 5 seconds a module may be silent; the timer then hides the buttons
  // and the GLP button goes back to its row.
  clock.advance(5001);
  model->onLivenessTimer();
  EXPECT_TRUE(view.control(C::DerivSwitch)->isHidden());
  EXPECT_EQ(glp->y(), hiddenY);
}

TEST_F(StatusPanelTest, SwitchesAndTheWavelengthScanAreSharedByEveryPanel) {
  host.record.DetMode = 0;
  host.record.ResponseTime = 1.0f;
  auto model = makeModel();
  CSetVuMainView first(model), second(model);
  auto* oven = dynamic_cast<QPushButton*>(first.control(C::OvenSwitch));
  // A click on a disabled button does nothing in Qt, so the indicator must stay off.
  oven->click();  // greyed while the oven does not report
  EXPECT_FALSE(model->indicator(inst::Indicator::Oven));
  first.OnOvenStatus(0, 30000);
  model->onLivenessTimer();
  // The indicator turns on with the click, without a further report from the oven, and the second
  // panel shows it because both read the one model.
  oven->click();
  EXPECT_TRUE(model->indicator(inst::Indicator::Oven));
  EXPECT_EQ(textOf(second, C::OvenSwitch), "柱箱关");

  const QString summary = textOf(first, C::DetectorSummary);
  EXPECT_EQ(summary, "响应时间: 1.0 s");
  // The answer has to be queued before the call, which asks its question and takes the answer from
  // this queue.
  sandbox.prompter().push(plat::ui::IDNO);
  first.OnWaveScan();
  EXPECT_FALSE(model->scanInProgress());
  EXPECT_EQ(textOf(second, C::DetectorSummary), summary);
  sandbox.prompter().push(plat::ui::IDYES);
  first.OnWaveScan();
  EXPECT_TRUE(model->scanInProgress());
  EXPECT_EQ(textOf(second, C::DetectorSummary), "正在查特征波长,请等待...");
  // A sample through one panel ends the scan for the model, so the summary comes back in the other
  // panel as well.
  first.SetEnergies(1000, 2000);  // the next sample
  EXPECT_EQ(textOf(second, C::DetectorSummary), summary);
}

// Two acquisition windows, each with its panel, both showing the process's one model.
struct Window : inst::ChartWindow {
  explicit Window(CSetVuMainView* p) : panel(p) {}
  inst::StatusPanel* statusPanel() override { return panel; }
  void addSample(float, bool) override {}
  CSetVuMainView* panel;
};

// The least a dispatcher needs: the open windows and a count of the sample queue requests. The map
// hands the windows out in the order of their keys, so the panel of 1112 gets an answer before
// that of 1113.
struct Frame : inst::DispatchHost {
  std::map<int, Window*> windows;
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override {
    std::vector<std::pair<int, inst::ChartWindow*>> out;
    for (auto& [k, w] : windows) out.emplace_back(k, w);
    return out;
  }
  inst::ChartWindow* chartWindow(int key) override {
    auto it = windows.find(key);
    return it == windows.end() ? nullptr : it->second;
  }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup&) override {
    return nullptr;
  }
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup&) override { return nullptr; }
  std::optional<inst::DetectorConditions> detectorConditions() override { return {}; }
  void notifyChannelFrames(inst::AcqCommand, int, int) override {}
  void routeAcqCommand(inst::AcqCommand, int, int) override {}
  void sendSampleRate() override {}
  void sendLanguageRequest() override {}
  std::uint32_t now() override { return 0; }
  void logRes(plat::TextId, int, int) override {}
  void sendSampleQueue() override { ++queueSends; }
  int queueSends = 0;
};

TEST_F(StatusPanelTest, TwoWindowsShowOneModelAndSendOnce) {
  host.record.PressureUnit = 1;
  auto model = makeModel();
  auto first = std::make_unique<CSetVuMainView>(model);
  auto second = std::make_unique<CSetVuMainView>(model);
  Window w1(first.get()), w2(second.get());
  Frame frame;
  frame.windows = {{1112, &w1}, {1113, &w2}};
  inst::PacketDispatcher dispatcher(frame);

  // Worked out from the same builders the model uses, so the counts below stay right when the
  // settings gain or lose a command.
  const int ovenSetUp = int(inst::commandCount(inst::ovenSteps(0x20, host.record)));
  const int detectorSetUp = int(inst::commandCount(inst::detectorSteps(0x20, host.record)));
  for (int i = 0; i < 3; ++i) {
    // Oven in state 3 at 37.5 degrees. Three rounds through two windows make six calls on the
    // model, which must act as for three answers.
    dispatcher.dispatch(payload(0x01, 0x80, {3, 0}, 0, 37500));
    // Pump B in state 0x80, over-pressure: the raw 12345 does not show now, but it does as 123.45
    // bar once the state is 3 again.
    dispatcher.dispatch(payload(0xC1, 0x80, {0x80}, 1000, 12345));
    dispatcher.dispatch(payload(0x70, 0x80, {10}, 254u | (140305u << 10), 3));
    clock.advance(1000);
  }
  dispatcher.dispatch(payload(0xA0, 0x27));
  // One set-up for three answers: the liveness timer does not run in this test, so the oven's
  // controls are never enabled and no second sending is armed.
  EXPECT_EQ(host.sentTo(inst::module::kOven), ovenSetUp);
  EXPECT_EQ(host.sentTo(inst::module::kDetector), 2 * detectorSetUp);  // its first and second
  EXPECT_EQ(frame.queueSends, 1);

  for (CSetVuMainView* v : {first.get(), second.get()}) {
    SCOPED_TRACE(v == first.get() ? "first" : "second");
    EXPECT_EQ(textOf(*v, C::OvenActual), "37.5");
    EXPECT_EQ(textOf(*v, C::PumpBPressure), "过压");
    EXPECT_NE(v->control(C::PumpBPressure)->styleSheet().indexOf("255,0,0"), -1);
    EXPECT_EQ(textOf(*v, C::PumpBState), "报警");
    EXPECT_EQ(textOf(*v, C::OvenSwitch), "柱箱关");
    EXPECT_TRUE(
        v->control(C::DetectorSettings)->isEnabled());  // the detector enables its own controls
    EXPECT_FALSE(v->control(C::OvenSettings)->isEnabled());  // the oven waits for the timer
  }

  // The first window closes: the second carries on alone, still acting once per answer.
  frame.windows.erase(1112);
  // After the window has left the map: w1 still holds a raw pointer to this panel, and a dispatch
  // that found it there would call into a deleted object.
  first.reset();
  dispatcher.dispatch(payload(0xC1, 0x80, {3}, 1000, 12345));
  EXPECT_EQ(textOf(*second, C::PumpBPressure), "123.45");
  // An empty style sheet means that the red of the alarm is gone too, not just its text.
  EXPECT_EQ(second->control(C::PumpBPressure)->styleSheet(), "");
}

TEST_F(StatusPanelTest, PumpLampAndCleaningButtonsActThroughTheCommands) {
  auto model = makeModel();
  CSetVuMainView view(model);
  auto click = [&](C id) { dynamic_cast<QPushButton*>(view.control(id))->click(); };
  click(C::PumpAStart);  // greyed while pump A does not report
  EXPECT_TRUE(host.pumpSwitches.empty());
  view.OnPumpStatus(0, 1000, 8000, 3, 0);
  view.OnDetectorStatus(10, 254, 3);
  // Enables the buttons of the two modules that have just reported; without this the clicks below
  // would do nothing.
  model->onLivenessTimer();
  // The first reports sent the settings of pump and detector; with those cleared, the lamp command
  // is the one entry left to check.
  host.sent.clear();
  click(C::PumpAStart);  // pump A runs: stop it
  EXPECT_EQ(host.pumpSwitches, (std::vector<std::pair<int, int>>{{0, 0}}));
  click(C::LampOn);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0][1], inst::module::kDetector);
  EXPECT_EQ(host.sent[0][4], 1);  // lamp on
  click(C::PumpAClean);           // system cleaning while pump A runs
  // Cleaning is refused while the pump runs, with a message box in place of the dialog.
  ASSERT_EQ(sandbox.prompter().boxes().size(), 1u);
  EXPECT_EQ(sandbox.prompter().boxes()[0].text, "请先停泵,然后再进行系统清洗!");
}

// The detector's control parameters behind the administrator gate, as a person opens them from
// the panel, with the stored password damaged: no entry opens them, the default neither, and
// the message names the file and the line to remove; once it is removed the default opens them.
TEST_F(StatusPanelTest, ADamagedStoredPasswordKeepsTheControlParametersShut) {
  // Puts a password record into the settings, so that there is one to damage.
  ASSERT_TRUE(kv::changeAdminPassword("tavo314", "lab-2026"));
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  ASSERT_TRUE(key);
  std::string hash = *key->getBinary(kv::kAdminPasswordValue);
  hash.resize(hash.size() / 2);  // the record cut short
  ASSERT_TRUE(key->setBinary(kv::kAdminPasswordValue, hash));
  const std::string settings = plat::reg::Store::user()->filePath();

  auto model = makeModel();
  CSetVuMainView view(model);
  view.OnDetectorStatus(10, 254, 3);
  model->onLivenessTimer();
  auto* button = dynamic_cast<QPushButton*>(view.control(C::DetectorControl));
  ASSERT_TRUE(button && button->isEnabled());

  // Each entry typed into the gate and OK; then Cancel. True when the parameters opened.
  const auto tryGate = [&](std::vector<QString> entries) {
    bool opened = false;
    // Armed before the click, because the click does not return while the dialog is open. The
    // entries are copied, as the handler runs later.
    kvtest::whenModal([&, entries](QWidget* w) {
      auto* gate = dynamic_cast<CAdminPwdDlg*>(w);
      ASSERT_NE(gate, nullptr);
      for (const QString& e : entries) {
        gate->setText(CAdminPwdDlg::Control::Password, e);
        gate->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // An accepted entry closes the gate, so the rest of the list is not typed.
        if (!gate->isVisible()) break;
      }
      if (gate->isVisible()) {
        gate->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        return;
      }
      // The parameters open once the gate has closed, so their handler is armed from inside this
      // one. It notes the type of the dialog and closes it, which lets the click return.
      kvtest::whenModal([&](QWidget* params) {
        opened = dynamic_cast<CDetParamDlg*>(params) != nullptr;
        params->close();
      });
    });
    button->click();
    kvtest::pump();
    return opened;
  };
  sandbox.prompter().clear();
  // Tries the default and the password set above. Both are refused, and each refusal shows one
  // message, which makes the two boxes checked next.
  EXPECT_FALSE(tryGate({QStringLiteral("tavo314"), QStringLiteral("lab-2026")}));
  ASSERT_EQ(sandbox.prompter().boxes().size(), 2u);
  for (const auto& b : sandbox.prompter().boxes()) {
    EXPECT_TRUE(b.text.contains(QString::fromStdString(settings))) << b.text.toStdString();
    EXPECT_TRUE(b.text.contains(QStringLiteral("\"AdminPassword\""))) << b.text.toStdString();
  }

  // The reset the message describes.
  std::string text = *plat::fs::readFile(settings);
  const std::size_t at = text.find("\"AdminPassword\"=");
  ASSERT_NE(at, std::string::npos);
  // Removes the whole line with its line break. If it were the last line and had none, npos + 1
  // would wrap to 0 and the count become huge, and erase would stop at the end of the text.
  text.erase(at, text.find('\n', at) + 1 - at);
  // The file is changed underneath the settings store, so the next attempt succeeds only if the
  // password is looked up afresh.
  ASSERT_TRUE(plat::fs::writeFileAtomic(settings, text));
  sandbox.prompter().clear();
  EXPECT_TRUE(tryGate({QStringLiteral("tavo314")}));
  EXPECT_TRUE(sandbox.prompter().boxes().empty());
}

// Both windows' panels hand on the pumps' seal counters; the one set of bottles loses what was
// pumped once.
TEST_F(StatusPanelTest, TwoWindowsDrainTheBottlesOnce) {
  // Written before LoadSolventSettings(), which reads the bottles' contents from here.
  plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
      ->setSz("SolventActual", "1000,1000,1000,1000");
  auto model = makeModel();
  model->LoadSolventSettings();
  CSetVuMainView first(model), second(model);
  Window w1(&first), w2(&second);
  Frame frame;
  frame.windows = {{1112, &w1}, {1113, &w2}};
  inst::PacketDispatcher dispatcher(frame);
  // The first counter is just a starting point. The second is 5 higher, so 1000 becomes 995; had
  // each panel subtracted its own share, it would be 990, and counting from zero would give 875.
  dispatcher.dispatch(payload(0xC0, 0x83, {120, 0, 120, 0}));
  dispatcher.dispatch(payload(0xC0, 0x83, {125, 0, 125, 0}));
  EXPECT_EQ(model->solvent().actual(0), 995);
  EXPECT_EQ(model->text(inst::solventOf(0)), "995 mL");
}

TEST_F(StatusPanelTest, QuaternaryUnitTakesOverPumpB) {
  auto model = makeModel();
  CSetVuMainView view(model);
  // Degasser on, mixer off, so the two buttons offer the opposite: 脱气关 and 混合器开. The 2 is the
  // state shown as 程序 in the place of pump B's pressure.
  view.OnQuatGradStatus(1, 0, 2);
  EXPECT_EQ(textOf(view, C::PumpBGroup), "四元梯度混合器");
  EXPECT_TRUE(view.control(C::PumpBSettings)->isHidden());
  EXPECT_TRUE(view.control(C::PumpBUnit)->isHidden());
  EXPECT_EQ(textOf(view, C::PumpBClean), "脱气关");
  EXPECT_EQ(textOf(view, C::PumpBWash), "混合器开");
  EXPECT_EQ(textOf(view, C::PumpBStateLabel), "配比:");
  EXPECT_EQ(textOf(view, C::PumpBPressure), "程序");
  EXPECT_EQ(view.GetPumpType(), 3);
}

}  // namespace

// Every button and value of the panel, with every module shown, fits its place in both
// languages: the places are fixed, so the texts have to be short enough.
TEST_F(StatusPanelTest, EveryTextFitsInBothLanguages) {
  for (plat::Language lang : {plat::Language::Chinese, plat::Language::English}) {
    // Set before the view is built, so that its captions are made in this language.
    plat::strings().setLanguage(lang);
    SCOPED_TRACE(lang == plat::Language::Chinese ? "Chinese" : "English");
    auto model = makeModel({1, true, true, true});
    CSetVuMainView view(model);
    // As wide as the content asks for, so that a text is cut by its own place and not by the edge
    // of the view.
    view.resize(view.contentWidth(), 300);
    view.show();
    kvtest::pump();
    for (const std::string& cut : kvtest::cutTexts(&view)) ADD_FAILURE() << cut;
    // The detector's summary breaks into lines: each form, with wide values, stays whole
    // inside its group.
    auto* summary = dynamic_cast<QLabel*>(view.control(C::DetectorSummary));
    ASSERT_TRUE(summary);
    const QRect inside = summary->parentWidget()->contentsRect();
    // Each mode has its own form of summary: response time, wavelengths over time, or scan range
    // with step.
    for (int mode : {0, 1, 2}) {
      host.record.DetMode = mode;
      host.record.ResponseTime = 10.0f;
      host.record.ScanStart = 190;
      host.record.ScanEnd = 800;
      host.record.ScanStep = 10.0f;
      // The first and the last step give the range shown, here 190 to 800.
      host.record.WaveSteps.resize(2);
      host.record.WaveSteps[0].StepWavelength = 190;
      host.record.WaveSteps[1].StepWavelength = 800;
      model->UpdateConditionSummary(3, -1);
      kvtest::pump();
      // The height the wrapped text needs at the label's fixed width, which can be more than the
      // label's present height.
      const int bottom = summary->y() + summary->heightForWidth(summary->width());
      EXPECT_LE(bottom, inside.bottom()) << summary->text().toStdString();
    }
  }
  // The language belongs to the whole process, and the other tests compare Chinese texts.
  plat::strings().setLanguage(plat::Language::Chinese);
}
