// The pump, column-oven and solvent dialogs' values and checks: what they load from and save
// into the conditions, the entries they refuse, the packets their OK sends (written out from the
// protocol tables) and the solvent values in the settings.
#include "instrument/module_settings.h"

#include <gtest/gtest.h>

#include "plat/core/settings.h"
#include "status_host_fake.h"
#include "tests/support/temp_home.h"

namespace {

using testing_inst::bytesOf;

// Flow A, flow B and the total flow all differ, so a test that reads or writes the wrong one gets
// a visibly wrong number.
kv::InstCondRecord conditions() {
  kv::InstCondRecord c;
  c.FlowA = 1.0f;
  c.FlowB = 2.0f;
  c.UpperPressure = 25.0f;
  c.TotalFlow = 3.0f;
  c.OvenTemp = 30.0f;
  c.derivTemp = 30.0f;
  c.microPumpFlow = 1.0f;
  return c;
}

TEST(PumpDialog, PumpBWritesOnlyItsOwnFlowAndSendsItsLimitsAndBothFlows) {
  kv::InstCondRecord c = conditions();
  inst::PumpDialogValues v;
  v.pumpIndex = 1;
  // pumpIndex must be set before loading, because it decides which of the record's flows lands in
  // pumpFlow: index 1 takes FlowB, 2.0.
  v.LoadInstCond(c, 2, 0.0f);
  EXPECT_FLOAT_EQ(v.pumpFlow, 2.0f);
  EXPECT_EQ(inst::pumpDialogCaption(1), "设置泵B");
  EXPECT_EQ(inst::pumpDialogCaption(0), "设置泵A");

  v.pumpFlow = 1.5f;  // edit 1068
  c.FlowA = 9.0f;     // whatever the record holds now, pump A keeps its flow as loaded
  EXPECT_TRUE(v.SaveInstCond(c, false));
  EXPECT_FLOAT_EQ(c.FlowB, 1.5f);
  // The save writes both flows back: B from the edit, and A from the copy taken at load, so the
  // 9.0 set in between is overwritten with 1.0.
  EXPECT_FLOAT_EQ(c.FlowA, 1.0f);

  // Pressures and flows go out in thousandths, little-endian: 25.0 becomes 25000 = 0x61A8, sent as
  // A8 61, and the flows 1.0 and 1.5 become E8 03 and DC 05. The fourth byte brings the low byte
  // of the packet's sum to 0xFF: in the flow A packet the other bytes add up to 0x1EC, and 0xEC +
  // 0x13 = 0xFF.
  EXPECT_EQ(inst::pumpDialogSteps(0x20, c, 1, 2),
            (inst::DownloadSteps{
                {bytesOf("20 C1 20 F2 03 00 00 00 00 00 00 00 A8 61 00 00"), 0},
                {std::nullopt, 50},
                {bytesOf("20 C0 20 13 01 00 00 00 E8 03 00 00 00 00 00 00"), 0},
                {std::nullopt, 50},
                {bytesOf("20 C1 20 1C 01 00 00 00 DC 05 00 00 00 00 00 00"), 0},
                {std::nullopt, 50},
            }));
}

TEST(PumpDialog, CompareOnlyTakesJustTheLimitsAndSaysWhetherTheyChanged) {
  kv::InstCondRecord c = conditions();
  inst::PumpDialogValues v;
  v.LoadInstCond(c, 0, 0.0f);
  v.pumpFlow = 4.0f;
  // The flow entry is ignored in this mode, so 4.0 alone is no change; the result turns true once
  // the limit and the unit below differ from the record.
  EXPECT_FALSE(v.SaveInstCond(c, true));
  v.highPressLimit = 30.0f;
  v.pressUnit = 1;
  EXPECT_TRUE(v.SaveInstCond(c, true));
  EXPECT_FLOAT_EQ(c.UpperPressure, 30.0f);
  EXPECT_EQ(c.PressureUnit, 1);
  EXPECT_FLOAT_EQ(c.FlowA, 1.0f);  // the flows stay
}

TEST(PumpDialog, GradientStepsByTimeAndFunctionTakeTheTotalFlow) {
  kv::InstCondRecord c = conditions();
  auto step = [](float t, std::int16_t f, float a) {
    kv::PumpGradStep s;
    s.StepTime = t;
    s.StepFunction = f;
    s.StepFlow = 1.0f;
    s.StepRatio[0] = a;
    s.StepRatio[1] = 100 - a;
    return s;
  };
  // The steps are out of order, with two at 5 min and function 0. Saving sorts by time, then
  // function, and keeps the later duplicate: 0/0, 5/0 with ratio 60, and 5/2, which survives
  // because its function differs.
  c.GradSteps = {step(5, 0, 50), step(0, 0, 100), step(5, 0, 60), step(5, 2, 0)};
  inst::PumpDialogValues v;
  v.LoadInstCond(c, 2, 0.0f);
  v.totalFlow = 1.2f;
  ASSERT_TRUE(v.SaveInstCond(c, false));
  ASSERT_EQ(c.GradSteps.size(), 3u);  // the second step at 5 min replaced the first
  EXPECT_FLOAT_EQ(c.GradSteps[0].StepTime, 0);
  EXPECT_FLOAT_EQ(c.GradSteps[1].StepRatio[0], 60);
  EXPECT_EQ(c.GradSteps[2].StepFunction, 2);
  for (const auto& s : c.GradSteps) EXPECT_FLOAT_EQ(s.StepFlow, 1.2f);
}

TEST(PumpDialog, FlowChecks) {
  using F = inst::FlowCheck;
  // Both ends of 0.0 to 5.0 pass without advice, while 10.0 itself is already refused, so the
  // advisory range stops just short of it.
  EXPECT_EQ(inst::checkPumpFlow(6.5), F::Advice);  // warned and sent
  EXPECT_EQ(inst::checkPumpFlow(10.0), F::OutOfRange);
  EXPECT_EQ(inst::checkPumpFlow(9.999), F::Advice);
  EXPECT_EQ(inst::checkPumpFlow(5.0), F::Ok);
  EXPECT_EQ(inst::checkPumpFlow(0.0), F::Ok);
  EXPECT_EQ(inst::checkPumpFlow(-0.001), F::OutOfRange);
}

TEST(OvenDialog, EntriesReadToExactTenths) {
  inst::OvenDialogValues v;
  struct Row {
    const char* oven;
    const char* deriv;
    const char* micro;
    bool unit;
    int control;  // 0: accepted
    const char* message;
  };
  // Entries are cut to tenths before the limits apply, hence 80.05 passes as 80.0 and 80.5 does
  // not. They are checked in the order oven, deriv, micro, and the first refusal ends the check,
  // so the last row reports only 1070.
  const Row rows[] = {
      {"80.0", "", "", false, 0, ""},
      {"80.5", "", "", false, 1070, "柱箱的最高温度不得高于80度!"},
      {"80.05", "", "", false, 0, ""},  // cut to 80.0, as decimal text is read
      {"0", "x", "x", false, 0, ""},    // without the unit its entries are not checked
      {"-1", "", "", false, 1070, "请填入一个在0和80.0之间的数字。"},
      {"abc", "", "", false, 1070, "请键入一个数。"},
      {"35", "180.0", "6.0", true, 0, ""},
      {"35", "180.1", "6.0", true, 1071, "衍生炉的最高温度不得高于180度!"},
      {"35", "100", "6.1", true, 1072, "微量泵的最高流量不得高于6.0mL/min!"},
      {"81", "181", "7", true, 1070, "柱箱的最高温度不得高于80度!"},  // the first refusal
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.oven) + " " + r.deriv + " " + r.micro);
    v.derivUnit = r.unit;
    const auto refusal = inst::checkOvenEntries(v, r.oven, r.deriv, r.micro);
    EXPECT_EQ(refusal ? refusal->control : 0, r.control);
    EXPECT_EQ(refusal ? refusal->message : "", r.message);
  }
  v.derivUnit = true;
  // An accepted check also stores the numbers in v. 2.3 has no exact binary form, so cutting a
  // scaled float could give 2.2; the result has to match the typed tenth.
  ASSERT_FALSE(inst::checkOvenEntries(v, "2.3", "120.7", "0.5"));
  EXPECT_FLOAT_EQ(v.ovenTemp, 2.3f);
  EXPECT_FLOAT_EQ(v.derivTemp, 120.7f);
  EXPECT_FLOAT_EQ(v.microPumpFlow, 0.5f);
}

TEST(OvenDialog, LoadSaveAndWhatOkSends) {
  kv::InstCondRecord c = conditions();
  inst::OvenDialogValues v;
  v.LoadInstCond(c);
  EXPECT_FLOAT_EQ(v.derivTemp, 25.0f);  // not loaded without the unit
  v.ovenTemp = 80.0f;
  v.derivTemp = 99.0f;
  v.SaveInstCond(c);
  // Saving without the unit leaves the record's 30.0 alone, although the dialog value was set to
  // 99.0.
  EXPECT_FLOAT_EQ(c.derivTemp, 30.0f);
  EXPECT_EQ(inst::ovenDialogSteps(0x20, c, false),
            (inst::DownloadSteps{{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00"), 0}}));
  v.derivUnit = true;
  v.derivTemp = 180.0f;
  v.microPumpFlow = 6.0f;
  v.SaveInstCond(c);
  // Both temperatures go in thousandths (80000 = 0x13880, 180000 = 0x2BF20), but the micro pump's
  // flow goes in tenths: 6.0 is sent as 0x3C = 60.
  EXPECT_EQ(inst::ovenDialogSteps(0x20, c, true),
            (inst::DownloadSteps{{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00"), 0},
                                 {bytesOf("20 01 20 DB 01 00 00 00 20 BF 02 00 01 00 00 00"), 0},
                                 {bytesOf("20 01 20 7F 01 00 00 00 3C 00 00 00 02 00 00 00"), 0}}));
}

using SolventDialog = kv::test::HomeTest;

TEST_F(SolventDialog, ValuesAndTheirSettingsForms) {
  inst::SolventSettings fresh;
  fresh.load();  // no key yet: the defaults stay
  EXPECT_EQ(fresh.lowerLimit, 100);
  EXPECT_EQ(fresh.total[3], 2000);

  inst::SolventSettings s;
  s.total = {1000, 2000, 500, 4000};
  s.actual = {900, 1500, 0, 4000};
  s.mask = 1;  // only check box 1227
  s.lowerLimit = 150;
  ASSERT_TRUE(s.save());
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  EXPECT_EQ(key->getSz("SolventTotal"), "1000,2000,500,4000");
  EXPECT_EQ(key->getSz("SolventActual"), "900,1500,0,4000");
  EXPECT_EQ(key->getDword("SolventMask"), 1u);
  EXPECT_EQ(key->getSz("SolventLowerLimit"), "150");

  inst::SolventSettings again;
  again.load();
  EXPECT_EQ(again.actual, s.actual);
  EXPECT_EQ(again.mask & 1u, 1u);  // 1227 checked
  EXPECT_EQ(again.mask & 2u, 0u);  // 1229 not

  key->setSz("SolventActual", "10,20");  // a shorter list sets only its first entries
  key->deleteValue("SolventLowerLimit");
  inst::SolventSettings shorter;
  // The key exists now. List entries that are not given keep their default of 2000, but the absent
  // limit does not keep its 100 as it did when there was no key at all.
  shorter.load();
  EXPECT_EQ(shorter.actual, (std::array<int, 4>{10, 20, 2000, 2000}));
  EXPECT_EQ(shorter.lowerLimit, 0);  // a missing lower limit reads 0
  EXPECT_EQ(inst::solventResetQuestion(2), "你确认要重新设置溶剂C: 实际容量=总容量?");
}

}  // namespace
