// The maintenance commands, the pump and factory parameter models and the pump cleaning against
// the simulated instrument, headless and on a clock the test sets: what they send is compared
// byte for byte with the protocol's layout written out by hand, and the simulator's answers
// show what the instrument made of it.
#include <gtest/gtest.h>

#include <fstream>

#include "instrument/clock_timers.h"
#include "instrument/maintenance_commands.h"
#include "instrument/pump_cleaning.h"
#include "instrument/pump_parameters.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"
#include "sim_rig.h"
#include "tests/support/temp_home.h"

namespace {

using testing_inst::bytesOf;
using testing_inst::SimRig;
using Cmds = std::vector<inst::Command>;

// In milliseconds, the unit of the rig's clock.
constexpr std::uint32_t kMinute = 60000;

// A new fixture, and with it a new TempHome, is built for each test. The rigs are made in the test
// bodies, because some need a script that keeps a unit silent for a while.
class MaintenanceTest : public ::testing::Test {
 protected:
  kv::test::TempHome home;
};

TEST_F(MaintenanceTest, CounterResetsCarryTheDayAndTheSimulatorClearsWhatTheyName) {
  SimRig rig;
  rig.advanceTo(3 * kMinute);  // the pumps have reported once
  // The day is a decimal yymmdd number: 24 * 10000 + 3 * 100 + 5 = 240305.
  const std::int32_t day = inst::glpDate(rig.clock->date);
  EXPECT_EQ(day, 240305);
  // Without a count above zero beforehand, the zero after the reset would say nothing.
  ASSERT_GT(rig.model.copies().pumps[1].bootCount, 0);

  rig.deliver(inst::pumpCounterReset(0x20, 1, inst::PumpPart::Counters, day));
  // B1 AA 03 00 is 240305 = 0x0003AAB1, low byte first. The fourth byte is chosen so that all
  // sixteen add up to FF in the low byte, here 0x2FF.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 22 9E B1 AA 03 00 00 00 00 00 00 00 00 00"));
  // The pump reports its counters again: zeros.
  EXPECT_EQ(rig.model.copies().pumps[1].bootCount, 0);
  EXPECT_EQ(rig.model.copies().pumps[1].powerOnTime, "00:00:00");
  // Pump A keeps its count: the reset reaches only the pump addressed.
  EXPECT_GT(rig.model.copies().pumps[0].bootCount, 0);

  // The fourth pump: its seals at the CMC unit, its counters at 0xC3.
  EXPECT_EQ(inst::pumpCounterReset(0x20, 3, inst::PumpPart::RightSeal, day),
            bytesOf("20 E0 22 7D B1 AA 03 00 02 00 00 00 00 00 00 00"));
  // The part in byte 8 is 00 for the counters and 02 for the right seal above, and the part also
  // decides the address: E0 for the seal, C3 for the counters.
  EXPECT_EQ(inst::pumpCounterReset(0x20, 3, inst::PumpPart::Counters, day),
            bytesOf("20 C3 22 9C B1 AA 03 00 00 00 00 00 00 00 00 00"));

  // Pump A's left seal: volume and time from zero again.
  rig.deliver(inst::pumpCounterReset(0x20, 0, inst::PumpPart::LeftSeal, day));
  EXPECT_EQ(rig.model.copies().pumps[0].leftSealVolume, 0);
  EXPECT_EQ(rig.model.copies().pumps[0].leftSealTime, "00:00:00");
  // The right seal's volume is untouched, so the part in the command is respected and not just the
  // pump.
  EXPECT_GT(rig.model.copies().pumps[0].rightSealVolume, 0);
}

TEST_F(MaintenanceTest, TheOtherModulesResetsAndRequests) {
  SimRig rig;
  rig.advanceTo(kMinute);
  // A known total before the reset, so that the zero below is the reset's doing.
  ASSERT_EQ(rig.model.copies().valveTotal, 812);
  rig.deliver(inst::ovenCounterReset(0x20, 0, 240305));
  EXPECT_EQ(rig.sent.back(), bytesOf("20 01 22 5E B1 AA 03 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(rig.model.copies().valveTotal, 0);
  EXPECT_EQ(rig.model.copies().ovenTime, "00:00:00");

  rig.deliver(inst::lampCounterReset(0x20, 240305));
  // The lamp's new state is looked for a second later, when the detector has had time to report
  // again.
  rig.advanceTo(kMinute + 1000);
  EXPECT_EQ(rig.model.lampIgnitions(), 0);
  EXPECT_EQ(rig.model.lampChangeDateText(), "2024-03-05");

  // The quaternary unit keeps the day of a replacement and answers it when asked.
  struct Dates : inst::QuatGradGlpTarget {
    // Only the dates matter here, but the interface wants both methods.
    void SetRunTimes(const std::string&, const std::string&, const std::string&) override {}
    void SetChangeDates(int a, int b, int c) override { got = {a, b, c}; }
    std::array<int, 3> got{};
  } dates;
  // Attached before the request, since the answer is passed to whatever target is attached when it
  // comes.
  auto open = rig.model.dialogs().attach<inst::QuatGradGlpTarget>(dates);
  rig.deliver(inst::quatPartReset(0x20, 2, 240305));
  rig.deliver(inst::quatDateRequest(0x20));
  EXPECT_EQ(rig.sent.back(), bytesOf("20 D0 84 8B 00 00 00 00 00 00 00 00 00 00 00 00"));
  // Part 2 is the third of the dates, counted from 0. The other two are still the simulator's own,
  // so the reset changed one date only.
  EXPECT_EQ(dates.got, (std::array<int, 3>{261201, 261202, 240305}));

  // The sampler's command carries the part in byte 4 and no day.
  EXPECT_EQ(inst::samplerPartReplaced(0x20, 4),
            bytesOf("20 A0 25 16 04 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST_F(MaintenanceTest, PumpControlParametersRoundHalfAwayAndRefuseWhatSixteenBitsCannotHold) {
  SimRig rig;
  inst::PumpCorrectModel a(rig, 0);
  auto open = rig.model.dialogs().attach<inst::PumpCorrectTarget>(a);
  ASSERT_TRUE(a.SendParams(inst::PumpCorrectModel::Kind::Request));
  // Byte 4 tells the kinds apart: 03 requests, 01 sets and 02 requests the defaults. D0 07 is
  // 2000, the pressure constant 2.0 in thousandths.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 23 22 03 00 00 00 D0 07 00 00 00 00 00 00"));
  // -0.013 becomes -13, in 16 bits 0xFFF3, sent as F3 FF.
  a.pressureZero = -0.013f;
  ASSERT_TRUE(a.SendParams(inst::PumpCorrectModel::Kind::Set));
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 23 32 01 00 00 00 D0 07 F3 FF 00 00 00 00"));
  // The pump answered with what it keeps now.
  EXPECT_FLOAT_EQ(a.pressureZero, -0.013f);
  ASSERT_TRUE(a.SendParams(inst::PumpCorrectModel::Kind::RequestDefault));
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 23 FA 02 00 00 00 00 00 00 00 00 00 00 00"));

  // 12.4 thousandths round to 12, while 12.5 and -12.5 go away from zero to 13 and -13. The last
  // two rows are the ends of the signed 16-bit range, which must still be accepted.
  for (auto [v, w] : {std::pair{0.0124f, 12},
                      {-0.0125f, -13},
                      {0.0125f, 13},
                      {32.767f, 32767},
                      {-32.768f, -32768}}) {
    SCOPED_TRACE(v);
    // The result is empty for a value that does not fit, so it is tested before it is
    // dereferenced.
    ASSERT_TRUE(inst::thousandthsShort(v));
    EXPECT_EQ(*inst::thousandthsShort(v), w);
  }
  // 40 would arrive as -25536: refused, nothing sent.
  const std::size_t before = rig.sent.size();
  a.pressureConstant = 40.0f;
  // 0 names the pressure constant, the field just set too high.
  EXPECT_EQ(a.outOfRange(), 0);
  EXPECT_FALSE(a.SendParams(inst::PumpCorrectModel::Kind::Set));
  // Storing defaults is held to the same limit as setting.
  EXPECT_FALSE(a.SendParams(inst::PumpCorrectModel::Kind::StoreDefault));
  EXPECT_EQ(rig.sent.size(), before);

  // The fourth pump's goes to the CMC unit.
  inst::PumpCorrectModel d(rig, 3);
  d.SendParams(inst::PumpCorrectModel::Kind::Request);
  EXPECT_EQ(rig.sent.back()[1], 0xE0);
}

TEST_F(MaintenanceTest, PumpParametersAskEverySecondUntilAnsweredAndSendTheAdjustmentOnlyAfterOne) {
  // The script keeps unit C0 silent for the first 3500 ms, so the opening request and its first
  // repeats go unanswered.
  SimRig rig("quiet 0 3500 C0\n");
  inst::PumpCorrectModel correct(rig, 0);
  auto open = rig.model.dialogs().attach<inst::PumpCorrectTarget>(correct);
  inst::PumpParamModel param(rig, *rig.clock, 0);
  // Answers for the parameter dialog arrive at the control parameter model, which hands them on
  // through this pointer. Without it the requests would go on.
  correct.paramDialog = &param;

  param.open();
  // Steps of 100 ms, finer than the one-second repeat, stand in for a running timer. The loop goes
  // on to 6 s, well past the answer, so a request that failed to stop would be counted.
  for (std::uint32_t t = 100; t <= 6000; t += 100) {
    rig.advanceTo(t);
    param.poll();
  }
  const Cmds requests = rig.sentTo(0xC0, 0x25);
  ASSERT_EQ(requests.size(), 5u);  // at 0, 1, 2, 3 s unanswered, answered at 4 s
  EXPECT_EQ(requests[0], bytesOf("20 C0 25 FA 00 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_FALSE(param.requesting());
  // The simulator's value has replaced the model's own.
  EXPECT_EQ(param.a, 300);
  // The adjustment answer reaches the dialog only through a pump window of the frame: none yet.
  EXPECT_FALSE(param.adjustReceived());
  param.a = 100;
  param.b = 1600;
  param.confirm();
  // 64 is 100 and 40 06 is 0x0640 = 1600.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 24 50 01 00 00 00 64 00 00 00 40 06 00 00"));
  EXPECT_TRUE(rig.sentTo(0xC0, 0x29).empty());

  // With the pump's window open the 0x8A answer arrives; now 0x29 follows 0x24.
  rig.trendKeys = [](int) { return true; };
  // The adjustment answer takes another way than the 0x25 answer: through the pump window and not
  // through the control parameter model.
  rig.pumpDialog = &param;
  // The silence is long over, so the answers are in when open returns.
  param.open();
  ASSERT_TRUE(param.adjustReceived());
  EXPECT_EQ(param.peak, 500);
  EXPECT_EQ(param.a, 100);  // the simulator keeps what was written
  param.peak = 700;
  param.confirm();
  ASSERT_EQ(rig.sentTo(0xC0, 0x29).size(), 1u);
  // The peak of 700 is 0x02BC, sent as BC 02 in bytes 8 and 9. The other values were not edited by
  // the test.
  EXPECT_EQ(rig.sentTo(0xC0, 0x29)[0], bytesOf("20 C0 29 C0 0A 14 00 00 BC 02 58 02 00 00 00 00"));
}

TEST_F(MaintenanceTest, AnAnswerForAnotherPumpNeverReachesThePumpDialog) {
  SimRig rig;
  inst::PumpCorrectModel correct(rig, 0);
  auto open = rig.model.dialogs().attach<inst::PumpCorrectTarget>(correct);
  inst::PumpParamModel param(rig, *rig.clock, 0);
  correct.paramDialog = &param;
  // A value set by hand that differs from the 111 passed below, so any overwriting would show.
  param.a = 450;
  // Pump B is asked: its answer passes the panel, but pump A's dialog keeps its own values.
  rig.deliver(inst::buildCommand(0x20, 0xC1, 0x25, InstCmdParam{}));
  EXPECT_EQ(param.a, 450);
  // Called directly as well: the first argument is the pump, and 1 does not match the model's 0,
  // so all that follows is dropped.
  param.SetProgParams(1, 2, 111, 1111, 0);
  EXPECT_EQ(param.a, 450);
  param.SetAdjustParams(1, 1, 1, 1, 1, 1);
  // An adjustment taken over by mistake would also release the 0x29 command on the next confirm.
  EXPECT_FALSE(param.adjustReceived());
}

TEST_F(MaintenanceTest, DetectorAndOvenParameters) {
  SimRig rig("quiet 0 1500 70\n");
  inst::DetParamModel det(rig, *rig.clock);
  auto openDet = rig.model.dialogs().attach<inst::DetParamTarget>(det);
  det.open();
  for (std::uint32_t t = 100; t <= 4000; t += 100) {
    rig.advanceTo(t);
    det.poll();
  }
  // Requests at 0 and 1 s fall into the 1500 ms of silence, and the one at 2 s is answered, which
  // ends the repeats.
  EXPECT_EQ(rig.sentTo(0x70, 0x87).size(), 3u);
  EXPECT_EQ(det.correction, 2000);
  // Both values are the highest the dialog test enters with success: 15000 is 0x3A98, sent as 98
  // 3A, and 25000 is 0x61A8, sent as A8 61.
  det.zeroDrift = 15000;
  det.correction = 25000;
  det.confirm();
  EXPECT_EQ(rig.sent.back(), bytesOf("20 70 29 6B 98 3A 00 00 A8 61 00 00 00 00 00 00"));

  inst::OvenParamModel oven(rig);
  auto openOven = rig.model.dialogs().attach<inst::OvenParamTarget>(oven);
  oven.open();
  // Confirmed without an edit, so the command carries the values the model holds after opening: D0
  // 08 is 2256, and C6 62 at the end is 25286.
  oven.confirm();
  EXPECT_EQ(rig.sent.back(), bytesOf("20 01 24 A4 D0 08 C2 04 7B 00 81 54 C6 62 00 00"));
}

TEST_F(MaintenanceTest, SystemCleaningStartsWithItsFlowAndTimeAndStopsWhateverTheEditsHold) {
  SimRig rig;
  inst::SysCleanModel b(rig.model, 1, true, false);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.press(), inst::CleanRefusal::None);
  // 03 is system cleaning, E8 03 the flow 1.0 in thousandths, and 40 77 1B 00 is 1800000 ms, 30
  // minutes.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 DD 03 00 00 00 E8 03 00 00 40 77 1B 00"));
  ASSERT_EQ(rig.alarms.size(), 1u);
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms[0]), "泵B开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.");
  // The pump reports the cleaning; a dialog opened now offers the stop.
  rig.advanceTo(1000);
  ASSERT_TRUE(rig.model.IsSystemCleaning(1));
  inst::SysCleanModel again(rig.model, 1, true, false);
  ASSERT_TRUE(again.running());
  again.flow = 0.0f;  // whatever the edit holds
  again.time = -1.0f;
  // press is a toggle. While a cleaning runs it stops without looking at the settings, so values
  // that would be refused for a start cannot block the stop.
  EXPECT_EQ(again.press(), inst::CleanRefusal::None);
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 9A 03 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms.back()), "泵B停止清洗.");
  // The stop, too, shows in the shared state only after the pump's next report.
  rig.advanceTo(2000);
  EXPECT_FALSE(rig.model.IsSystemCleaning(1));

  // Starting wants a flow above 0 and below 10, and a positive time that fits the command.
  const std::size_t before = rig.sent.size();
  // 10 and 0 are the excluded ends of the flow. 40000 minutes are 2400000000 ms, beyond the
  // 2147483647 of a signed 32-bit value.
  for (auto [flow, time, refusal] : {std::tuple{10.0f, 30.0f, inst::CleanRefusal::Flow},
                                     {0.0f, 30.0f, inst::CleanRefusal::Flow},
                                     {1.0f, 0.0f, inst::CleanRefusal::Time},
                                     {1.0f, -5.0f, inst::CleanRefusal::Time},
                                     {1.0f, 40000.0f, inst::CleanRefusal::Time}}) {
    inst::SysCleanModel m(rig.model, 1, true, false);
    m.flow = flow;
    m.time = time;
    EXPECT_EQ(m.press(), refusal);
  }
  // None of the refused presses sent a command.
  EXPECT_EQ(rig.sent.size(), before);
}

TEST_F(MaintenanceTest, CleaningSettingsAreKeptPerPump) {
  SimRig rig;
  // The last flag adds a switch command to unit D0 on starting, as the count for D0 below shows.
  inst::SysCleanModel c(rig.model, 2, true, true);
  c.flow = 2.5f;
  c.time = 12.0f;
  ASSERT_EQ(c.press(), inst::CleanRefusal::None);
  EXPECT_EQ(rig.quatSwitches.size(), 0u);  // the switch is the model's own command
  EXPECT_EQ(rig.sentTo(0xD0, 0x81).size(), 1u);
  // Pump C is index 2. Storing its flow fills the places before it with the default 1.0, so the
  // index in the list stays the pump's number.
  EXPECT_EQ(inst::readCleanList("SysCleanFlux"), (std::vector<float>{1.0f, 1.0f, 2.5f}));
  inst::SysCleanModel reopened(rig.model, 2, true, false);
  EXPECT_FLOAT_EQ(reopened.flow, 2.5f);
  EXPECT_FLOAT_EQ(reopened.time, 12.0f);
  // Index 3 lies past the end of the stored list, so the default is used.
  inst::SysCleanModel other(rig.model, 3, true, false);
  EXPECT_FLOAT_EQ(other.flow, 1.0f);
}

TEST_F(MaintenanceTest, ACleaningWhoseSettingsCannotBeStoredStillRunsAndSaysSo) {
  SimRig rig;
  inst::SysCleanModel c(rig.model, 1, true, false);
  c.flow = 2.5f;
  // The failure is switched on just before the press and off again with 0 straight after, so
  // nothing else in the test is affected.
  plat::fs::failWritesAfter(1);
  ASSERT_EQ(c.press(), inst::CleanRefusal::None);
  plat::fs::failWritesAfter(0);
  EXPECT_FALSE(c.settingsSaved());
  // The start goes out although the store failed: cleaning the pump does not wait for the file.
  EXPECT_EQ(rig.sentTo(0xC1, 0x81).size(), 1u);
  EXPECT_TRUE(c.running());
  ASSERT_EQ(c.press(), inst::CleanRefusal::None);  // the stop stores nothing
  // The flag describes the last press. A stop has nothing to store, so it clears the earlier
  // failure.
  EXPECT_TRUE(c.settingsSaved());

  // The repeating cycle keeps to the same rule.
  inst::PlungerCycle cycle(rig.model, *rig.clock);
  plat::fs::failWritesAfter(1);
  ASSERT_EQ(cycle.press(), inst::CleanRefusal::None);
  plat::fs::failWritesAfter(0);
  EXPECT_FALSE(cycle.settingsSaved());
  EXPECT_TRUE(cycle.running());
  ASSERT_EQ(cycle.press(), inst::CleanRefusal::None);
  EXPECT_TRUE(cycle.settingsSaved());
}

TEST_F(MaintenanceTest, PlungerRodCleaningFromTheDialogAndTheWindowsCycle) {
  SimRig rig;
  inst::SysCleanModel plunger(rig.model, 0, false, false);
  ASSERT_EQ(plunger.press(), inst::CleanRefusal::None);
  // 04 is the plunger rod mode, 88 13 is 5000 for a flow of 5, and 80 4F 12 00 is 1200000 ms, 20
  // minutes.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 81 1E 04 00 00 00 88 13 00 00 80 4F 12 00"));
  rig.advanceTo(500);
  rig.advanceTo(1000);
  EXPECT_TRUE(rig.model.IsPlungerWashing(0));

  inst::PlungerCycle cycle(rig.model, *rig.clock);
  cycle.time = 1.0f;
  cycle.interval = 30.0f;
  // Cleared so that the counts below cover the cycle alone and not the dialog's cleaning before
  // it.
  rig.sent.clear();
  rig.alarms.clear();
  ASSERT_EQ(cycle.press(), inst::CleanRefusal::None);
  // C0 D4 01 00 is 120000 ms: the set minute and one more. The cycle sends its own stop after one
  // minute, before the instrument's time runs out.
  const inst::Command start = bytesOf("20 C0 81 1A 04 00 00 00 E8 03 00 00 C0 D4 01 00");
  EXPECT_EQ(rig.sent.back(), start);
  // One poll after an hour: every cleaning and stop in its order.
  rig.clock->tick = 1000 + 61 * kMinute;
  cycle.poll();
  const inst::Command stop = bytesOf("20 C0 81 9A 04 00 00 00 00 00 00 00 00 00 00 00");
  // The cycle began at 1000 ms. Counted from there, starts fall at 0, 30 and 60 minutes and stops
  // at 1, 31 and 61, so the poll at 61 minutes has to catch up on five events.
  EXPECT_EQ(rig.sentTo(0xC0, 0x81), (Cmds{start, stop, start, stop, start, stop}));
  EXPECT_EQ(cycle.cleaningsDone(), 3);
  EXPECT_FALSE(cycle.running());
  // Between two cleanings nothing runs, but the repetition is still on.
  EXPECT_TRUE(cycle.cycling());
  ASSERT_EQ(rig.alarms.size(), 6u);
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms[0]), "濡动泵开始清洗, 清洗时间1.0.");
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms[1]), "濡动泵停止清洗.");

  // Stopping by hand ends the repetition.
  rig.clock->tick += 29 * kMinute;
  cycle.poll();
  ASSERT_TRUE(cycle.running());
  cycle.press();
  EXPECT_FALSE(cycle.cycling());
  rig.clock->tick += 120 * kMinute;
  const std::size_t n = rig.sent.size();
  // Two hours hold several intervals, so a repetition that was still on would send something here.
  cycle.poll();
  EXPECT_EQ(rig.sent.size(), n);
}

TEST_F(MaintenanceTest, AnIntervalShorterThanTheCleaningStopsItAndEndsTheCycle) {
  SimRig rig;
  inst::PlungerCycle cycle(rig.model, *rig.clock);
  cycle.time = 5.0f;
  cycle.interval = 2.0f;
  cycle.press();
  rig.clock->tick = 60 * kMinute;
  cycle.poll();
  // The interval runs out at 2 minutes while the 5-minute cleaning is still going. That counts as
  // a stop and not as the next start, and nothing follows in the remaining 58 minutes.
  EXPECT_EQ(rig.sentTo(0xC0, 0x81).size(), 2u);  // the start, and its stop at 2 minutes
  EXPECT_FALSE(cycle.running());
  EXPECT_FALSE(cycle.cycling());
}

TEST_F(MaintenanceTest, TheWindowStartsByItselfOnlyWhenAskedAndAllowedAndStopsOnceMoreWhenItGoes) {
  SimRig rig;
  {
    inst::PlungerCycle cycle(rig.model, *rig.clock);
    // Neither startOnOpen alone nor a plain open is enough: a start needs both flags, so each is
    // tried before they are combined.
    cycle.open();
    EXPECT_TRUE(rig.sent.empty());
    cycle.startOnOpen = true;
    cycle.autoStart = false;
    cycle.open();
    EXPECT_TRUE(rig.sent.empty());
    cycle.autoStart = true;
    cycle.open();
    EXPECT_EQ(rig.sent.size(), 1u);
    rig.clock->tick = 2 * kMinute;
    cycle.poll();
    // The start and the stop the cycle sent when its time was up.
    EXPECT_EQ(rig.sent.size(), 2u);
    // Gone after a cleaning that ended by itself: the stop once more.
    cycle.destroyed();
  }
  EXPECT_EQ(rig.sent.size(), 3u);
  // Byte 4 is the mode: 04 for the plunger rod.
  EXPECT_EQ(rig.sent[2][4], 4);
}

TEST_F(MaintenanceTest, TheAdvancedCleaningStepRunsItsTimeAndWarnsOfTheBypassValve) {
  SimRig rig;
  // Step 2 of the procedure for pump index 1, which is pump B.
  inst::AdvCleanStep step(rig.model, *rig.clock, 2, 1);
  EXPECT_EQ(step.instruction().key(), "62355");
  std::optional<plat::TextId> warning;
  // Pump B has reported no pressure yet: the open bypass valve is warned of in step 2.
  rig.advanceTo(1000);
  // A warning does not refuse the start: press returns None, sends the command and passes the text
  // out for the caller to show.
  ASSERT_EQ(step.press(&warning), inst::CleanRefusal::None);
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->key(), "62363");
  // (30 + 1) minutes: the instrument's duration runs a minute past the step's own.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 92 03 00 00 00 E8 03 00 00 A0 61 1C 00"));
  // 65 s after the start, to show that the progress text splits them into minutes and seconds,
  // 01:05.
  rig.clock->tick = 1000 + 65000;
  step.poll();
  EXPECT_EQ(step.elapsedSeconds(), 65);
  EXPECT_EQ(step.progress(), "正在清洗, 已清洗时间 01:05, 请稍候...");
  // Exactly the step's 30 minutes. The instrument was given 31, so it is the step that ends the
  // cleaning.
  rig.clock->tick = 1000 + 30 * kMinute;
  step.poll();
  EXPECT_TRUE(step.over());
  EXPECT_FALSE(step.running());
  EXPECT_EQ(step.progress(), "清洗结束!");
  // The start and the step's own stop.
  EXPECT_EQ(rig.sentTo(0xC1, 0x81).size(), 2u);
}

TEST_F(MaintenanceTest, TheCleaningLogShowsThePumpsItsBoxesAsk) {
  const std::string path = home.path() + "/KV7400_clean.log";
  {
    // Binary mode leaves the CR LF line ends as they are written on every platform.
    std::ofstream out(path, std::ios::binary);
    auto line = [&](const char* t, const char* text) {
      out << t << '\t' << plat::utf8ToGbk(text) << "\r\n";
    };
    line("2024-03-05 09:00:00", "泵A开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.");
    line("2024-03-05 09:01:00", "泵B开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.");
    line("2024-03-05 09:02:00", "泵C开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.");
    line("2024-03-05 09:03:00", "濡动泵停止清洗.");
    line("2024-03-05 09:04:00", "CMC泵停止清洗.");
    line("2024-03-05 09:05:00", "泵B停止清洗.");
    line("2024-03-05 09:06:00", "溶剂A低于溶剂下限, 分析没有开始!");
  }
  // The pump passed in sets the first filter: 1 shows pump B alone until the mask is changed.
  inst::CleanLogModel log(path, 1);
  log.load();
  auto shown = [&] {
    std::vector<std::string> out;
    // The first 11 characters are the date and a space, so 09:01:00 is left. The numbers count the
    // rows shown and not the lines of the file.
    for (const inst::AlarmLogRow& r : log.FillList())
      out.push_back(r.number + " " + r.time.substr(11) + " " + plat::gbkToUtf8(r.text));
    return out;
  };
  const std::string startB = "泵B开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.";
  EXPECT_EQ(shown(), (std::vector<std::string>{"1 09:01:00 " + startB, "2 09:05:00 泵B停止清洗."}));
  // Every box: still never pump C, nor an alarm of another kind.
  log.mask = 0xF;
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "1 09:00:00 泵A开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.",
                         "2 09:01:00 " + startB, "3 09:03:00 濡动泵停止清洗.",
                         "4 09:04:00 CMC泵停止清洗.", "5 09:05:00 泵B停止清洗."}));
  log.mask = 0x4;
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_EQ(log.columns(), (std::vector<std::string>{"序号", "时间", "清洗事件"}));
}

// A log both languages wrote: every cleaning line is shown by its kind whichever language it
// is in and whichever language the viewer runs in; other lines never.
TEST_F(MaintenanceTest, TheCleaningLogShowsTheLinesOfBothLanguagesByTheirKind) {
  const std::string path = home.path() + "/KV7400_clean.log";
  {
    std::ofstream out(path, std::ios::binary);
    for (const char* text :
         {"泵A开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.", "Pump A stopped cleaning.",
          "Pump B started cleaning, flow  1 mL, cleaning time 30.0 min.", "泵B停止清洗.",
          "Plunger rod started cleaning, cleaning time 5.0.", "CMC pump stopped cleaning.",
          "Solvent A is below its lower limit: the analysis was not started!"})
      out << "2024-03-05 09:00:00\t" << plat::utf8ToGbk(text) << "\r\n";
  }
  for (const plat::Language ui : {plat::Language::Chinese, plat::Language::English}) {
    SCOPED_TRACE(int(ui));
    // The language is shared by the whole process, so it is set back to Chinese after the loop for
    // the tests that follow.
    plat::strings().setLanguage(ui);
    inst::CleanLogModel log(path, 0);
    log.load();
    // The file is loaded once; a new mask only filters the loaded rows again.
    auto shown = [&](std::uint32_t mask) {
      log.mask = mask;
      std::vector<std::string> out;
      for (const inst::AlarmLogRow& r : log.FillList()) out.push_back(plat::gbkToUtf8(r.text));
      return out;
    };
    EXPECT_EQ(shown(0x1),
              (std::vector<std::string>{"泵A开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.",
                                        "Pump A stopped cleaning."}));
    EXPECT_EQ(shown(0x2),
              (std::vector<std::string>{
                  "Pump B started cleaning, flow  1 mL, cleaning time 30.0 min.", "泵B停止清洗."}));
    EXPECT_EQ(shown(0x4),
              (std::vector<std::string>{"Plunger rod started cleaning, cleaning time 5.0."}));
    EXPECT_EQ(shown(0x8), (std::vector<std::string>{"CMC pump stopped cleaning."}));
    // Six of the seven lines are cleaning lines. The solvent warning stays out under every mask.
    EXPECT_EQ(shown(0xF).size(), 6u);
  }
  plat::strings().setLanguage(plat::Language::Chinese);
}

TEST(ClockTimers, DuePeriodsFireInTheirOrderAndWhatAHandlerStartsCountsFromItsTime) {
  testing_inst::RigClock clock;
  inst::ClockTimers timers(clock);
  std::vector<std::pair<int, std::uint32_t>> fired;
  timers.set(1, 3000);
  timers.set(2, 5000);
  // The clock jumps 10 s in one go, so a single poll has to work off all periods that ended in
  // between.
  clock.tick = 10000;
  timers.poll([&](int id) {
    // While a handler runs, now() gives the time its period was due and not the clock's 10000.
    fired.emplace_back(id, timers.now());
    if (id == 2) timers.set(3, 1000);  // from 5 s on
  });
  // Timer 3 is set at 5000 and first fires at 6000, after timer 1, which is due at the same time.
  // At 10000 timer 2 goes first and sets timer 3 anew, so its next period ends at 11000 and no {3,
  // 10000} appears.
  EXPECT_EQ(fired, (std::vector<std::pair<int, std::uint32_t>>{{1, 3000},
                                                               {2, 5000},
                                                               {1, 6000},
                                                               {3, 6000},
                                                               {3, 7000},
                                                               {3, 8000},
                                                               {1, 9000},
                                                               {3, 9000},
                                                               {2, 10000}}));
}

}  // namespace
