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

TEST_F(StatusCommandsTest, ThePumpDialogIsSentAndWrittenBackToTheProject) {
  host.record->FlowA = 1.0f;
  host.record->FlowB = 2.0f;
  host.record->UpperPressure = 25.0f;
  pumpReports(0, 0);
  pumpReports(1, 0);
  host.sent.clear();  // pump A's set-up on its first report
  auto dialog = commands.openPumpDialog(1, 0.0f);
  ASSERT_TRUE(dialog);
  EXPECT_FLOAT_EQ(dialog->pumpFlow, 2.0f);
  EXPECT_EQ(dialog->pumpConfig, 2);
  dialog->pumpFlow = 1.5f;

  ASSERT_TRUE(commands.sendPumpDialog(*dialog));
  EXPECT_EQ(host.sent, (std::vector<inst::Command>{
                           bytesOf("20 C1 20 F2 03 00 00 00 00 00 00 00 A8 61 00 00"),
                           bytesOf("20 C0 20 13 01 00 00 00 E8 03 00 00 00 00 00 00"),
                           bytesOf("20 C1 20 1C 01 00 00 00 DC 05 00 00 00 00 00 00")}));
  EXPECT_FLOAT_EQ(host.record->FlowB, 2.0f);  // the conditions change when the dialog closes
  ASSERT_TRUE(commands.pumpDialogClosed(*dialog, true));
  EXPECT_FLOAT_EQ(host.record->FlowB, 1.5f);
  EXPECT_FLOAT_EQ(host.record->FlowA, 1.0f);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(model.text(inst::flowOf(1)), "1.50");  // the summary shows it

  // Cancel: only changed pressure limits are kept and written.
  auto again = commands.openPumpDialog(0, 0.0f);
  again->pumpFlow = 4.0f;
  ASSERT_TRUE(commands.pumpDialogClosed(*again, false));
  EXPECT_EQ(host.saves, 1);
  again->highPressLimit = 30.0f;
  ASSERT_TRUE(commands.pumpDialogClosed(*again, false));
  EXPECT_EQ(host.saves, 2);
  EXPECT_FLOAT_EQ(host.record->UpperPressure, 30.0f);
  EXPECT_FLOAT_EQ(host.record->FlowA, 1.0f);
}

TEST_F(StatusCommandsTest, NothingIsSentWhileAChannelAcquires) {
  host.acquiring = true;
  auto pump = commands.openPumpDialog(0, 1.5f);
  ASSERT_TRUE(pump);
  EXPECT_FLOAT_EQ(pump->elapsedMinutes, 1.5f);
  EXPECT_FALSE(commands.sendPumpDialog(*pump));
  EXPECT_FALSE(commands.sendOvenDialog(commands.openOvenDialog()));
  EXPECT_TRUE(host.sent.empty());
}

TEST_F(StatusCommandsTest, TheOvenDialogAndTheOtherSettingsAreWrittenBackToTheProject) {
  host.record->OvenTemp = 30.0f;
  inst::OvenDialogValues oven = commands.openOvenDialog();
  EXPECT_FALSE(oven.derivUnit);  // the derivatisation oven has not reported
  EXPECT_FLOAT_EQ(oven.ovenTemp, 30.0f);
  ASSERT_FALSE(inst::checkOvenEntries(oven, "80.0", "", ""));
  ASSERT_TRUE(commands.sendOvenDialog(oven));
  EXPECT_EQ(
      host.sent,
      (std::vector<inst::Command>{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00")}));
  ASSERT_TRUE(commands.ovenDialogConfirmed(oven));
  EXPECT_FLOAT_EQ(host.record->OvenTemp, 80.0f);
  EXPECT_EQ(model.text(inst::StatusText::OvenSet), "80.0");

  EXPECT_TRUE(commands.detectorSettingsConfirmed());
  EXPECT_TRUE(commands.extractPumpSettingsClosed(false, false));  // Cancel, nothing changed
  EXPECT_TRUE(commands.extractPumpSettingsClosed(false, true));
  EXPECT_TRUE(commands.cmcOvenSettingsConfirmed());  // the CMC oven too
  EXPECT_EQ(host.saves, 4);
  host.saveWorks = false;
  EXPECT_FALSE(commands.detectorSettingsConfirmed());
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
