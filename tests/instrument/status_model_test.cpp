// The per-process status model: decoders with worked values, state changes and their audit
// lines, liveness with the tick wrap, settings re-sent once when a module reports again, and
// one action per answer however many panels forward it.
#include "instrument/status_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_time.h"
#include "instrument/inst_commands.h"

namespace {

using inst::StatusModel;
using inst::StatusModule;
using inst::StatusText;
using testing_inst::FakeClock;

// Both lists sit in one struct so that assigning an empty Sent clears them together between the
// steps of a test; the audit lines are outside it and have to be cleared on their own.
struct Sent {
  std::vector<inst::Command> commands;
  std::vector<bool> voltSwitches;  // true: the CMC pump's
};

// The model reads its conditions from this host and hands its requests back to it, where they are
// kept for comparison. Requests that are not overridden here fall to StatusHost's own bodies.
class FakeHost : public inst::StatusHost {
 public:
  // Points into record itself, so a test can edit host.record between calls. After record.reset()
  // the model gets null, which is the case of no conditions at all.
  const kv::InstCondRecord* conditions() override { return record ? &*record : nullptr; }
  std::uint8_t address() override { return 0x20; }
  void send(const inst::DownloadSteps& steps) override {
    // A step may carry no command; dropping those keeps the list comparable with
    // inst::commandCount.
    for (const auto& s : steps)
      if (s.command) sent.commands.push_back(*s.command);
    ++batches;
  }
  void sendPumpVoltSwitch(bool cmc) override { sent.voltSwitches.push_back(cmc); }
  void logPumpState(char letter, const std::string& from, const std::string& to,
                    const std::string& alarm) override {
    // An empty field keeps its bar, so a line with no earlier state and no alarm text reads like
    // A||运行中|.
    audit.push_back(std::string(1, letter) + "|" + from + "|" + to + "|" + alarm);
  }

  std::optional<kv::InstCondRecord> record = kv::InstCondRecord{};
  Sent sent;
  int batches = 0;
  std::vector<std::string> audit;
};

// Commands of a module among those sent.
int countTo(const std::vector<inst::Command>& cs, std::uint8_t module) {
  // Byte 1 of a command names the module it goes to; the comparison adds 1 or 0.
  int n = 0;
  for (const auto& c : cs) n += c[1] == module;
  return n;
}

TEST(StatusDecoders, WorkedValues) {
  struct Row {
    const char* name;
    int pump;
    std::int32_t raw;
    int state;
    int unit;
    const char* text;
  };
  // Pumps 0 and 1 report thousandths of a MPa: 12345 is 12.345 MPa or 123.45 bar, and 1000 is 1
  // MPa or 145.00 psi. Pump 3 reports tenths, so 1234 gives 123.40. From state 0x80 on, a text or
  // nothing takes the place of the number, whatever raw holds.
  const Row rows[] = {
      {"pump A in bar", 0, 12345, 3, 1, "123.45"},
      {"pump B in MPa", 1, 8000, 1, 0, "8.00"},
      {"psi factor is 145", 0, 1000, 1, 2, "145.00"},
      {"unknown unit counts as MPa", 0, 1000, 1, 7, "1.00"},
      {"CMC pump reports tenths", 3, 1234, 1, 0, "123.40"},
      {"negative pressure", 0, -500, 0, 0, "-0.50"},
      {"over-pressure", 0, 99999, 0x80, 0, "过压"},
      {"under-pressure", 1, 0, 0x81, 0, "欠压"},
      {"other alarm code has no text", 0, 12345, 0x85, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(inst::pumpPressureText(r.pump, r.raw, r.state, r.unit), r.text);
  }
  const std::pair<int, const char*> states[] = {
      {0xFF, "停止"}, {0, "停止"}, {1, "准备中"}, {3, "运行中"},  {4, "清洗"},
      {7, "萃取"},    {8, "报警"}, {9, "报警"},   {0x80, "报警"},
  };
  for (auto [state, text] : states) {
    SCOPED_TRACE(state);
    EXPECT_EQ(inst::pumpStateText(state), text);
  }
  EXPECT_EQ(inst::flowText(1500), "1.50");
  // Alarm states run from 0x80 to 0xFE. 0xFF is the state of a pump before its first report and
  // has to stay outside that range, or a pump that is not there would count as an alarm.
  EXPECT_TRUE(inst::isPumpAlarm(0x80));
  EXPECT_TRUE(inst::isPumpAlarm(0xFE));
  EXPECT_FALSE(inst::isPumpAlarm(0xFF));  // never reported
  EXPECT_TRUE(inst::isPumpRunning(127));
  EXPECT_FALSE(inst::isPumpRunning(0x80));

  // One 32-bit value carries both: the low ten bits are the wavelength, the bits above them the
  // date as yymmdd, so 140305 reads 2014-03-05.
  const std::uint32_t packed = 254u | (140305u << 10);
  EXPECT_EQ(inst::detectorWavelength(packed), 254);
  EXPECT_EQ(inst::lampChangeDate(packed), "2014-03-05");
}

// clock and host are declared before model because model is built from them, and members are
// initialised in the order of their declaration.
class StatusModelTest : public ::testing::Test {
 protected:
  FakeClock clock{100000};
  FakeHost host;
  StatusModel model{clock, host};
};

TEST_F(StatusModelTest, PumpStartIsShownAndAudited) {
  host.record->PressureUnit = 1;  // bar
  // Puts pump A in the stopped state first, so that the next report is a change from 停止; the audit
  // is then cleared to leave just the lines of that change.
  model.OnPumpStatus(0, 1500, 0, 0, 0);
  host.audit.clear();
  EXPECT_EQ(model.pumpButtonCaption(0), "泵启动");

  model.OnPumpStatus(0, 1500, 12345, 3, 0);
  // One change of state gives two audit lines: the first with the old and the new state, the
  // second with the old state left empty.
  EXPECT_EQ(host.audit, (std::vector<std::string>{"A|停止|运行中|", "A||运行中|"}));
  EXPECT_EQ(model.pumpButtonCaption(0), "泵停止");
  EXPECT_TRUE(model.pumpRunningAt(0));
  EXPECT_EQ(model.text(StatusText::PressureA), "123.45");
  EXPECT_EQ(model.text(StatusText::FlowA), "1.50");
  EXPECT_EQ(model.text(StatusText::StateA), "运行中");
  EXPECT_FALSE(model.IsPressureZero(0));

  // Starts as true so that the check below proves the call wrote false through the pointer.
  bool pumpB = true;
  EXPECT_TRUE(model.GetPumpsRunning(&pumpB));
  EXPECT_FALSE(pumpB);  // never reported counts as not running
}

TEST_F(StatusModelTest, OverPressureAlarmIsRedAndLoggedOnce) {
  model.OnPumpStatus(1, 1000, 5000, 3, 0);
  host.audit.clear();
  // Flow and pressure stay as they were; the state alone turns the pressure text into 过压 and makes
  // it red. The alarm text appears in the first of the two audit lines and not in the second.
  model.OnPumpStatus(1, 1000, 5000, 0x80, 0);
  const StatusText pressureB = inst::pressureOf(1);
  EXPECT_EQ(model.text(pressureB), "过压");
  EXPECT_TRUE(model.isRed(pressureB));
  EXPECT_EQ(model.text(inst::stateOf(1)), "报警");
  EXPECT_EQ(host.audit, (std::vector<std::string>{"B|运行中|报警|过压", "B||报警|"}));
  EXPECT_TRUE(model.anyPumpAlarm());

  // The same state again is no change, so the count stays at 2.
  model.OnPumpStatus(1, 1000, 5000, 0x80, 0);
  EXPECT_EQ(host.audit.size(), 2u);
  model.OnPumpStatus(1, 1000, 5000, 3, 0);
  EXPECT_FALSE(model.isRed(pressureB));
  EXPECT_EQ(model.text(pressureB), "5.00");
}

TEST_F(StatusModelTest, ModuleValues) {
  // Temperatures come in thousandths of a degree: 35500 shows as 35.5. The button caption names
  // what a click would do, so a working oven offers 柱箱关.
  model.OnOvenStatus(3, 35500);
  EXPECT_EQ(model.text(StatusText::OvenActual), "35.5");
  EXPECT_TRUE(model.indicator(inst::Indicator::Oven));
  EXPECT_EQ(model.indicatorCaption(inst::Indicator::Oven), "柱箱关");
  model.OnOvenStatus(0, 30000);
  EXPECT_EQ(model.indicatorCaption(inst::Indicator::Oven), "柱箱开");

  // The 250 is the CMC pump's pressure in tenths and shows as 25.00; a valve position of 7 is
  // neither of the known ones and reads Error.
  model.OnCmcStatus(45000, 500, 250, 1, 0, 1, 7, 0);
  EXPECT_EQ(model.text(StatusText::CmcTemperature), "45.0");
  EXPECT_EQ(model.text(StatusText::TenPortValve), "Load");
  EXPECT_EQ(model.text(StatusText::SixPortValve), "Error");
  EXPECT_EQ(model.text(inst::pressureOf(3)), "25.00");
  // The temperature is still 45000, but the alarm code in the last argument replaces the number
  // with 过热.
  model.OnCmcStatus(45000, 500, 250, 1, 0, 0, 0, 0x88);
  EXPECT_EQ(model.text(StatusText::CmcTemperature), "过热");
  EXPECT_TRUE(model.isRed(StatusText::CmcTemperature));

  // Seconds shown as minutes: 150 / 60 = 2.50.
  model.OnExtractStatus(150, 0);
  EXPECT_EQ(model.text(StatusText::ExtractMinutes), "2.50");
  EXPECT_EQ(model.text(StatusText::ExtractValve), "Load");

  // 3723 seconds are 1 hour, 2 minutes and 3 seconds.
  model.OnDetectorStatus(3723, 254u | (140305u << 10), 12);
  EXPECT_EQ(model.wavelength(), 254);
  EXPECT_EQ(model.lampChangeDateText(), "2014-03-05");
  EXPECT_EQ(model.lampRunTime(), "01:02:03");
  EXPECT_EQ(model.lampIgnitions(), 12);

  // Derivatisation hidden: today's injections; the micro pump's flow takes the same text.
  model.ShowInjectCounts(1234, 5);
  EXPECT_EQ(model.text(StatusText::InjectTotal), "1234");
  EXPECT_EQ(model.text(StatusText::InjectToday), "5");
  // The first argument picks the part: 1 is the micro pump, whose 25 is in tenths and reads 2.5; 0
  // is the derivatisation oven, in thousandths of a degree. The flow overwrites the 5 injections
  // shown before.
  model.OnDerivStatus(1, 3, 25);
  EXPECT_EQ(model.text(StatusText::InjectToday), "2.5");
  EXPECT_TRUE(model.indicator(inst::Indicator::MicroPump));

  // With the quaternary unit present, pump B's texts show the unit instead: 65 seconds appear in
  // the flow's place and the run state in the pressure's. The ratios are in tenths of a percent.
  model.OnQuatGradRatio(65, {500, 300, 200, 0});
  model.OnQuatGradStatus(1, 0, 1);
  EXPECT_TRUE(model.quatPresent());
  EXPECT_EQ(model.GetPumpType(), 3);
  EXPECT_EQ(model.text(StatusText::QuatRatio), "50.0%,30.0%,20.0%,0.0%");
  EXPECT_EQ(model.text(inst::flowOf(1)), "00:01:05");
  EXPECT_EQ(model.text(inst::pressureOf(1)), "运行");
}

TEST_F(StatusModelTest, PumpTypeFollowsWhatReported) {
  EXPECT_EQ(model.GetPumpType(), 0);
  // Pump B reports first because type 1 means B without A; once A has reported too, the type is 2.
  model.OnPumpStatus(1, 0, 0, 0, 0);
  EXPECT_EQ(model.GetPumpType(), 1);
  model.OnPumpStatus(0, 0, 0, 0, 0);
  EXPECT_EQ(model.GetPumpType(), 2);
}

TEST_F(StatusModelTest, ConditionSummary) {
  kv::InstCondRecord& c = *host.record;
  c.FlowA = 1.0f;
  c.FlowB = 0.25f;
  c.OvenTemp = 40.0f;
  c.PressureUnit = 2;
  c.DetMode = 1;
  // A single step is both the first and the last wavelength, and 254.9 is cut to 254, not rounded
  // to 255.
  c.WaveSteps = {{0, 254.9f, 0}};
  model.UpdateConditionSummary(0, -1);
  EXPECT_EQ(model.text(StatusText::FlowA), "1.00");
  EXPECT_EQ(model.text(inst::flowOf(1)), "0.25");
  EXPECT_EQ(model.text(StatusText::PressureA), "0.00");
  EXPECT_EQ(model.text(StatusText::UnitB), "psi");
  EXPECT_EQ(model.text(StatusText::OvenSet), "40.0");
  EXPECT_EQ(model.text(StatusText::DetectorSummary), "时间波长: 254-254 nm");
  EXPECT_TRUE(model.text(StatusText::UnitC).empty());  // no extraction pump installed

  c.DetMode = 2;
  // The scan runs downwards here, and the summary keeps the order of the record instead of sorting
  // it.
  c.ScanStart = 700;
  c.ScanEnd = 190;
  c.ScanStep = 2;
  model.UpdateConditionSummary(3, -1);
  EXPECT_EQ(model.text(StatusText::DetectorSummary), "波长扫描:700-190nm 步长:2.00");
  c.DetMode = 0;
  c.ResponseTime = 0.5f;
  model.beginWaveScan();
  EXPECT_EQ(model.text(StatusText::DetectorSummary), "正在查特征波长,请等待...");
  model.SetEnergies(100, 200);  // the next sample ends the scan's note
  EXPECT_EQ(model.text(StatusText::DetectorSummary), "响应时间: 0.5 s");
  EXPECT_FALSE(model.scanInProgress());
}

TEST_F(StatusModelTest, PumpAIsSetUpOnItsFirstReportAndAgainAfterAnAbsence) {
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  const auto& sent = host.sent.commands;
  ASSERT_GE(sent.size(), 3u);
  // The expected steps come from the same builder the model uses, so this test covers the
  // brackets, the count and the moment of sending, not the bytes of the settings.
  const inst::DownloadSteps pump = inst::pumpSteps(0x20, *host.record, inst::PumpSelector::AandB);
  const auto between = std::int32_t(inst::commandCount(pump));
  EXPECT_EQ(sent.front(), inst::downloadBracket(0x20, true, 0));
  // The closing bracket carries the number of commands with both brackets counted, hence the 2
  // added to the settings between them.
  EXPECT_EQ(sent.back(), inst::downloadBracket(0x20, false, between + 2));
  EXPECT_EQ(sent.size(), std::size_t(between) + 2);
  EXPECT_EQ(host.sent.voltSwitches, std::vector<bool>{false});

  // Reporting on: nothing more.
  host.sent = {};
  clock.advance(1000);
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  EXPECT_TRUE(host.sent.commands.empty());

  // The timer enables the controls, which arms one more set-up for the next report.
  model.onLivenessTimer();
  EXPECT_TRUE(model.isEnabled(inst::ControlSet::PumpA));
  clock.advance(1000);
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  EXPECT_EQ(host.sent.commands.size(), std::size_t(between) + 2);
  host.sent = {};
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  EXPECT_TRUE(host.sent.commands.empty());

  // Silent for more than 5 s: greyed; back again: set up once more, once.
  clock.advance(5001);
  EXPECT_FALSE(model.isAlive(StatusModule::PumpA));
  model.onLivenessTimer();
  EXPECT_FALSE(model.isEnabled(inst::ControlSet::PumpA));
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  EXPECT_TRUE(host.sent.commands.empty());  // the flag is armed by enabling
  model.onLivenessTimer();
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  model.OnPumpStatus(0, 1000, 8000, 1, 0);
  EXPECT_EQ(host.sent.commands.size(), std::size_t(between) + 2);
  EXPECT_EQ(host.sent.voltSwitches, std::vector<bool>{false});
}

TEST_F(StatusModelTest, LivenessBoundaryAndTickWrap) {
  // 0xFFFFF000 is 4096 ticks before the wrap, so 5000 ticks later the clock stands at 904. The age
  // must still come out as 5000, which is just alive; 5001 is not.
  clock.set(0xFFFFF000u);
  model.OnOvenStatus(0, 30000);
  clock.advance(5000);  // wraps past 2^32
  EXPECT_TRUE(model.isAlive(StatusModule::Oven));
  clock.advance(1);
  EXPECT_FALSE(model.isAlive(StatusModule::Oven));
  EXPECT_FALSE(model.isAlive(StatusModule::Detector));  // never reported
}

TEST_F(StatusModelTest, EachModuleIsSetUpOnItsFirstReport) {
  model.OnOvenStatus(0, 30000);
  model.OnOvenStatus(0, 30000);
  EXPECT_EQ(countTo(host.sent.commands, inst::module::kOven),
            int(inst::commandCount(inst::ovenSteps(0x20, *host.record))));

  // The detector enables its own controls: settings go with its first and its second status.
  const int detector = int(inst::commandCount(inst::detectorSteps(0x20, *host.record)));
  ASSERT_GT(detector, 0);
  // The first report sends the settings and also enables the controls, which arms one more
  // sending; the second uses that up and the third sends nothing.
  for (int i = 0; i < 3; ++i) model.OnDetectorStatus(10, 254, 1);
  EXPECT_EQ(countTo(host.sent.commands, inst::module::kDetector), 2 * detector);
  EXPECT_TRUE(model.isEnabled(inst::ControlSet::Detector));

  // The CMC pump gets its voltage switch only.
  model.OnCmcStatus(30000, 0, 0, 0, 0, 0, 0, 0);
  model.OnCmcStatus(30000, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(host.sent.voltSwitches, std::vector<bool>{true});
}

TEST_F(StatusModelTest, WithoutConditionsNothingIsSentAndMpaHolds) {
  // conditions() now returns null. The pressure unit falls back to MPa, so 12345 shows as 12.35,
  // and the detector mode to 0.
  host.record.reset();
  model.OnPumpStatus(0, 1000, 12345, 1, 0);
  model.OnOvenStatus(0, 30000);
  model.OnDetectorStatus(10, 254, 1);
  EXPECT_TRUE(host.sent.commands.empty());
  EXPECT_EQ(model.text(StatusText::PressureA), "12.35");
  EXPECT_EQ(model.GetDetectorMode(), 0);
}

TEST_F(StatusModelTest, DerivatisationControlsFollowTheOvenThatReports) {
  EXPECT_FALSE(model.derivShown());
  model.OnDerivStatus(0, 3, 42000);
  EXPECT_EQ(model.text(StatusText::OvenSet), "42.0");
  // Taken as the measure of one set-up: the total at the end must be exactly twice this, although
  // two more reports follow.
  const std::size_t first = host.sent.commands.size();
  EXPECT_GT(first, 0u);
  model.onLivenessTimer();
  EXPECT_TRUE(model.derivShown());
  model.OnDerivStatus(0, 3, 42000);  // shown again: its settings once more
  model.OnDerivStatus(0, 3, 42000);
  EXPECT_EQ(host.sent.commands.size(), 2 * first);
}

TEST_F(StatusModelTest, CleaningThatEndsSwitchesTheQuaternaryUnitOff) {
  model.OnQuatGradStatus(1, 1, 1);
  model.OnPumpStatus(1, 0, 0, 4, 0);
  EXPECT_TRUE(model.IsSystemCleaning(1));
  // Drops whatever the unit's and the pump's first reports sent, so the one command left belongs
  // to the step from state 4, cleaning, to 0.
  host.sent = {};
  model.OnPumpStatus(1, 0, 0, 0, 0);
  ASSERT_EQ(host.sent.commands.size(), 1u);
  const inst::Command& off = host.sent.commands[0];
  EXPECT_EQ(off[1], inst::module::kQuatGrad);
  EXPECT_EQ(off[2], inst::cmd::kControl);
  EXPECT_EQ(off[4], 0);
}

TEST(StatusModelClaim, EachAnswerActsOnceWhateverThePanels) {
  FakeClock clock;
  FakeHost host;
  StatusModel model(clock, host);
  // Just the addresses are used, as three distinct panels; the values are not read.
  const int a = 0, b = 0, c = 0;
  int acted = 0;
  // One call stands for one answer of a module, forwarded by the listed panels in this order.
  auto deliver = [&](std::initializer_list<const void*> panels) {
    for (const void* p : panels)
      if (model.claim(1, p)) ++acted;
  };
  deliver({&a});
  deliver({&a});
  EXPECT_EQ(acted, 2);  // one panel: every call acts
  acted = 0;
  // Three answers forwarded by two panels are six claims, of which three may act.
  for (int i = 0; i < 3; ++i) deliver({&a, &b});
  EXPECT_EQ(acted, 3);
  acted = 0;
  deliver({&c, &a, &b});  // a new window: its first answer is a repeat, a acts
  deliver({&c, &a, &b});
  EXPECT_EQ(acted, 2);
  acted = 0;
  model.forgetPanel(&c);
  model.forgetPanel(&a);  // the windows close
  // Until now b came after another panel and did not act. With those forgotten it has to act on
  // every answer, starting with the first.
  deliver({&b});
  deliver({&b});
  EXPECT_EQ(acted, 2);
}

}  // namespace
