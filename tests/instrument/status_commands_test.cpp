// The status panel's commands without the panel: the packets they compose (written out from the
// protocol tables), the main frame's switches they ask for, and the project saves of the
// settings commands.
#include "instrument/status_commands.h"

#include <gtest/gtest.h>

#include "fake_time.h"
#include "plat/core/gbk.h"
#include "status_host_fake.h"

namespace {

using testing_inst::bytesOf;
using Switches = std::vector<std::pair<int, int>>;

class StatusCommandsTest : public ::testing::Test {
 protected:
  void pumpReports(int pump, int state) { model.OnPumpStatus(pump, 1000, 8000, state, 0); }

  testing_inst::FakeClock clock{100000};
  testing_inst::RecordingStatusHost host;
  inst::StatusModel model{clock, host};
  inst::StatusCommands commands{model};
};

TEST_F(StatusCommandsTest, LampAndCmcValves) {
  commands.OnLampSwitch(true);
  commands.OnLampSwitch(false);
  EXPECT_EQ(host.controls, (std::vector<inst::Command>{
                               bytesOf("20 70 28 46 01 00 00 00 00 00 00 00 00 00 00 00"),
                               bytesOf("20 70 28 47 00 00 00 00 00 00 00 00 00 00 00 00")}));
  host.sent.clear();
  commands.SetCmcValves(0);  // outside 1 and 2: position 1
  commands.SetCmcValves(2);
  EXPECT_EQ(host.sent, (std::vector<inst::Command>{
                           bytesOf("20 E0 20 DC 01 01 01 00 00 00 00 00 00 00 00 00"),
                           bytesOf("20 E0 20 DB 01 02 00 01 00 00 00 00 00 00 00 00")}));
}

TEST_F(StatusCommandsTest, PumpStartStopFollowsTheStateAndThePartnerInBinaryGradient) {
  host.record->PumpMode = 1;  // high-pressure binary gradient
  pumpReports(0, 3);
  commands.OnPumpStartStop(0);  // pump A runs: stop A, and its partner B
  EXPECT_EQ(host.pumpSwitches, (Switches{{0, 0}, {0, 1}}));

  host.pumpSwitches.clear();
  pumpReports(1, 0);
  commands.OnPumpStartStop(1);  // pump B stopped: start B, and A
  EXPECT_EQ(host.pumpSwitches, (Switches{{1, 1}, {1, 0}}));

  host.pumpSwitches.clear();
  commands.OnPumpStartStop(3);  // the CMC pump, never reported: stopped, and so is pump A
  EXPECT_EQ(host.pumpSwitches, (Switches{{0, 3}, {0, 0}}));

  host.pumpSwitches.clear();
  commands.OnPumpStartStop(2);  // the extraction pump has no partner
  EXPECT_EQ(host.pumpSwitches, (Switches{{0, 2}}));

  host.pumpSwitches.clear();
  host.record->PumpMode = 0;
  commands.OnPumpStartStop(0);
  EXPECT_EQ(host.pumpSwitches, (Switches{{0, 0}}));
  EXPECT_TRUE(host.alarms.empty());
}

TEST_F(StatusCommandsTest, StoppingACleaningPumpIsAnAlarmText) {
  pumpReports(0, 4);
  commands.OnPumpStartStop(0);
  EXPECT_EQ(host.pumpSwitches, (Switches{{0, 0}}));
  EXPECT_EQ(host.alarms, std::vector<std::string>{plat::utf8ToGbk("泵A停止清洗.")});
  pumpReports(3, 4);
  commands.OnPumpStartStop(3);
  EXPECT_EQ(host.alarms.back(), plat::utf8ToGbk("CMC泵停止清洗."));
}

TEST_F(StatusCommandsTest, CleaningButtons) {
  using A = inst::StatusCommands::CleanAction;
  pumpReports(0, 3);
  EXPECT_EQ(commands.OnSystemClean(0), A::StopPumpFirst);
  pumpReports(0, 4);  // cleaning: the dialog opens (to stop it)
  EXPECT_EQ(commands.OnSystemClean(0), A::OpenDialog);
  pumpReports(0, 0x80);  // an alarm is no running pump
  EXPECT_EQ(commands.OnSystemClean(0), A::OpenDialog);
  EXPECT_EQ(commands.OnSystemClean(1), A::OpenDialog);  // never reported
  EXPECT_EQ(commands.OnPlungerWash(1), A::OpenDialog);  // plunger-rod cleaning of pump A
  EXPECT_TRUE(host.quatSwitches.empty());
}

TEST_F(StatusCommandsTest, WithTheQuaternaryUnitPumpBsButtonsSwitchItsDegasserAndMixer) {
  model.OnQuatGradStatus(0, 0, 0);
  ASSERT_EQ(model.GetPumpType(), 3);
  using A = inst::StatusCommands::CleanAction;
  EXPECT_EQ(commands.OnSystemClean(1), A::Switched);  // 1440
  EXPECT_TRUE(model.indicator(inst::Indicator::Degasser));
  EXPECT_EQ(commands.OnPlungerWash(1), A::Switched);  // 1444
  EXPECT_TRUE(model.indicator(inst::Indicator::Mixer));
  EXPECT_EQ(commands.OnSystemClean(1), A::Switched);
  EXPECT_FALSE(model.indicator(inst::Indicator::Degasser));
  EXPECT_EQ(host.quatSwitches,
            (std::vector<std::pair<bool, int>>{{true, 0}, {true, 1}, {false, 0}}));
  // 1297 (pump B's settings) does nothing; pump A's still opens.
  EXPECT_FALSE(commands.mayOpenPumpSettings(1));
  EXPECT_TRUE(commands.mayOpenPumpSettings(0));
  // 1443 and 1445 stay plunger-rod cleaning.
  EXPECT_EQ(commands.OnPlungerWash(0), A::OpenDialog);
  EXPECT_EQ(commands.OnPlungerWash(2), A::OpenDialog);
}

TEST_F(StatusCommandsTest, PumpSettingsOpenForThePumpsTheConfigurationHas) {
  EXPECT_TRUE(commands.mayOpenPumpSettings(0));  // nothing reported: pump type 0
  EXPECT_FALSE(commands.mayOpenPumpSettings(1));
  pumpReports(1, 0);  // only pump B reported: type 1
  EXPECT_FALSE(commands.mayOpenPumpSettings(0));
  EXPECT_TRUE(commands.mayOpenPumpSettings(1));
  pumpReports(0, 0);  // both
  EXPECT_TRUE(commands.mayOpenPumpSettings(0));
  EXPECT_TRUE(commands.mayOpenPumpSettings(1));
}

TEST_F(StatusCommandsTest, ASettingsDialogIsSentAndWrittenBackToTheProject) {
  host.record->FlowA = 1.0f;
  pumpReports(0, 0);
  host.sent.clear();  // pump A's set-up on its first report
  const inst::DownloadSteps steps{{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00"), 0},
                                  {std::nullopt, 50}};
  ASSERT_TRUE(commands.sendSettings(steps));
  EXPECT_EQ(
      host.sent,
      (std::vector<inst::Command>{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00")}));

  // Closed without a change (Cancel with the same limits): the project is not written.
  ASSERT_TRUE(commands.settingsClosed([](kv::InstCondRecord&) { return false; }, 1));
  EXPECT_EQ(host.saves, 0);
  ASSERT_TRUE(commands.settingsClosed(
      [](kv::InstCondRecord& c) {
        c.FlowA = 1.5f;
        return true;
      },
      1));
  EXPECT_EQ(host.saves, 1);
  EXPECT_FLOAT_EQ(host.record->FlowA, 1.5f);
  EXPECT_EQ(model.text(inst::flowOf(0)), "1.50");  // the summary shows it
}

TEST_F(StatusCommandsTest, NothingIsSentWhileAChannelAcquires) {
  host.acquiring = true;
  EXPECT_FALSE(
      commands.sendSettings({{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00"), 0}}));
  EXPECT_TRUE(host.sent.empty());
}

TEST_F(StatusCommandsTest, TheOtherSettingsAreWrittenBackToTheProject) {
  const auto changed = [](kv::InstCondRecord&) { return true; };
  const auto unchanged = [](kv::InstCondRecord&) { return false; };
  EXPECT_TRUE(commands.settingsClosed(changed, 3));    // the detector
  EXPECT_TRUE(commands.settingsClosed(unchanged, 1));  // extraction pump: Cancel, nothing changed
  EXPECT_TRUE(commands.settingsClosed(changed, 1));
  EXPECT_TRUE(commands.settingsClosed(changed, 0));  // the CMC oven too
  EXPECT_EQ(host.saves, 3);
  host.saveWorks = false;
  EXPECT_FALSE(commands.settingsClosed(changed, 0));
  EXPECT_FALSE(commands.settingsClosed(changed, 3));
}

TEST_F(StatusCommandsTest, ACmcPumpModeChangeIsAudited) {
  host.record->CmcWorkMode = 1;
  EXPECT_TRUE(commands.cmcPumpSettingsClosed(true, false, 0));
  ASSERT_EQ(host.audit.size(), 1u);
  EXPECT_EQ(host.audit[0].first, 4);
  EXPECT_EQ(host.audit[0].second, plat::utf8ToGbk("CMC泵模式切换：从模式1 至模式2"));
  EXPECT_TRUE(commands.cmcPumpSettingsClosed(true, false, 1));   // the same mode: no line
  EXPECT_TRUE(commands.cmcPumpSettingsClosed(false, false, 0));  // Cancel: no line
  EXPECT_EQ(host.audit.size(), 1u);
}

}  // namespace
