// The pump and column-oven dialogs the status panel opens, without their windows: what they load
// from and save into the conditions, the entries they refuse, and the packets their OK sends
// (written out from the protocol tables).
#include <gtest/gtest.h>

#include "instcond/column_oven_model.h"
#include "instcond/pump_set_model.h"
#include "tests/instcond/command_hex.h"

using namespace kv;

namespace {

// The record the tests start from. Each takes its own copy, so changes do not carry over; the two
// flows add up to the total flow.
InstCondRecord conditions() {
  InstCondRecord c;
  c.FlowA = 1.0f;
  c.FlowB = 2.0f;
  c.UpperPressure = 25.0f;
  c.TotalFlow = 3.0f;
  c.OvenTemp = 30.0f;
  c.derivTemp = 30.0f;
  c.microPumpFlow = 1.0f;
  return c;
}

TEST(PumpSetModel, PumpBWritesOnlyItsOwnFlowAndSendsItsLimitsAndBothFlows) {
  InstCondRecord c = conditions();
  // The argument picks the pump: 0 is pump A, 1 is pump B.
  PumpSetModel m(1);
  m.LoadInstCond(c, 2, 0.0f);
  EXPECT_FLOAT_EQ(m.pumpFlow, 2.0f);
  EXPECT_EQ(m.caption(), "设置泵B");
  EXPECT_EQ(PumpSetModel(0).caption(), "设置泵A");

  m.pumpFlow = 1.5f;  // edit 1068
  c.FlowA = 9.0f;     // whatever the record holds now, pump A keeps its flow as loaded
  EXPECT_TRUE(m.SaveInstCond(c, false));
  EXPECT_FLOAT_EQ(c.FlowB, 1.5f);
  // The 9.0 is overwritten with the 1.0 the model loaded.
  EXPECT_FLOAT_EQ(c.FlowA, 1.0f);

  const SendPlan plan = m.ok(0x20, false);
  EXPECT_FALSE(plan.refused());
  EXPECT_TRUE(plan.warnings.empty());
  // Values go out in thousandths, low byte first: A8 61 is 25000 for the limit of 25.0, E8 03 is
  // 1000 for pump A's 1.0, DC 05 is 1500 for pump B's 1.5.
  EXPECT_EQ(kvtest::commandHex(plan.steps),
            (std::vector<std::string>{"20 C1 20 F2 03 00 00 00 00 00 00 00 A8 61 00 00",
                                      "20 C0 20 13 01 00 00 00 E8 03 00 00 00 00 00 00",
                                      "20 C1 20 1C 01 00 00 00 DC 05 00 00 00 00 00 00"}));
}

TEST(PumpSetModel, AFlowAboveFiveIsWarnedAndSentButNothingGoesOutDuringAnAcquisition) {
  PumpSetModel m(0);
  m.LoadInstCond(conditions(), 0, 0.0f);
  m.pumpFlow = 6.5f;
  const SendPlan warned = m.ok(0x20, false);
  // A warning leaves the steps in the plan; a refusal empties it.
  ASSERT_EQ(warned.warnings.size(), 1u);
  EXPECT_EQ(warned.warnings[0].key, "62351");
  EXPECT_FALSE(warned.steps.empty());

  m.pumpFlow = 5.0f;  // the advice starts above 5.0
  EXPECT_TRUE(m.ok(0x20, false).warnings.empty());

  // The flow is 5.0 by now, which gives no warning, so the refusal comes from the acquisition
  // alone.
  const SendPlan acquiring = m.ok(0x20, true);
  ASSERT_TRUE(acquiring.refused());
  EXPECT_EQ(acquiring.refusal->key, "62433");
  EXPECT_TRUE(acquiring.steps.empty());
}

TEST(PumpSetModel, CompareOnlyTakesJustTheLimitsAndSaysWhetherTheyChanged) {
  InstCondRecord c = conditions();
  PumpSetModel m(0);
  m.LoadInstCond(c, 0, 0.0f);
  m.pumpFlow = 4.0f;
  // The flow differs from the record, 4.0 against 1.0, but only the limits count here, so the
  // answer is no change.
  EXPECT_FALSE(m.SaveInstCond(c, true));
  m.pump.highLimit = 30.0f;
  m.pump.pressUnit = 1;
  EXPECT_TRUE(m.SaveInstCond(c, true));
  EXPECT_FLOAT_EQ(c.UpperPressure, 30.0f);
  EXPECT_EQ(c.PressureUnit, 1);
  EXPECT_FLOAT_EQ(c.FlowA, 1.0f);  // the flows stay
}

TEST(PumpSetModel, GradientStepsByTimeAndFunctionTakeTheTotalFlow) {
  InstCondRecord c = conditions();
  auto step = [](float t, std::int16_t f, float a) {
    PumpGradStep s;
    s.StepTime = t;
    s.StepFunction = f;
    s.StepFlow = 1.0f;
    s.StepRatio[0] = a;
    s.StepRatio[1] = 100 - a;
    return s;
  };
  // Out of order on purpose. Steps are sorted by time and then by function; two with the same time
  // and function become one, the later entry winning. That leaves time 0, time 5 with 60 %, and
  // time 5 with function 2.
  c.GradSteps = {step(5, 0, 50), step(0, 0, 100), step(5, 0, 60), step(5, 2, 0)};
  PumpSetModel m(0);
  m.LoadInstCond(c, 2, 0.0f);
  m.pump.totalFlow = 1.2f;
  ASSERT_TRUE(m.SaveInstCond(c, false));
  ASSERT_EQ(c.GradSteps.size(), 3u);  // the second step at 5 min replaced the first
  EXPECT_FLOAT_EQ(c.GradSteps[0].StepTime, 0);
  EXPECT_FLOAT_EQ(c.GradSteps[1].StepRatio[0], 60);
  EXPECT_EQ(c.GradSteps[2].StepFunction, 2);
  // Each step was built with a flow of 1.0 and must now carry the total flow.
  for (const auto& s : c.GradSteps) EXPECT_FLOAT_EQ(s.StepFlow, 1.2f);
}

TEST(ColumnOvenModel, EntriesAreReadToExactTenthsAndCheckedInTheDialogsOrder) {
  struct Row {
    const char* oven;
    const char* deriv;
    const char* micro;
    bool unit;
    int focus;  // 0: accepted
    const char* key;
  };
  // The entries at the limits, 80.0, 180.0 and 6.0, are accepted and those just above refused. The
  // focus is the control whose entry was refused.
  const Row rows[] = {
      {"80.0", "", "", false, 0, ""},
      {"80.5", "", "", false, 1070, "62328"},
      {"80.05", "", "", false, 0, ""},  // cut to 80.0, as decimal text is read
      {"0", "x", "x", false, 0, ""},    // without the unit its entries are not checked
      {"-1", "", "", false, 1070, "61715"},
      {"abc", "", "", false, 1070, "61713"},
      {"35", "180.0", "6.0", true, 0, ""},
      {"35", "180.1", "6.0", true, 1071, "62615"},
      {"35", "100", "6.1", true, 1072, "62616"},
      {"35", "100", "-0.1", true, 1072, "61715"},
      {"81", "181", "7", true, 1070, "62328"},  // the first refusal
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.oven) + " " + r.deriv + " " + r.micro);
    // A new model for each row, so that no value or unit setting carries over from the row before.
    ColumnOvenModel m;
    m.SetDerivUnit(r.unit);
    const SendPlan plan = m.ok(0x20, r.oven, r.deriv, r.micro, false);
    EXPECT_EQ(plan.refused() ? plan.refusal->focus : 0, r.focus);
    EXPECT_EQ(plan.refused() ? plan.refusal->key : "", r.key);
    // A plan has steps exactly when it is not refused.
    EXPECT_EQ(plan.steps.empty(), plan.refused());
  }
  ColumnOvenModel range;
  const SendPlan below = range.ok(0x20, "-1", "", "", false);
  // The refusal brings the allowed range along as text.
  EXPECT_EQ(below.refusal->args, (std::vector<std::string>{"0", "80.0"}));

  ColumnOvenModel m;
  m.SetDerivUnit(true);
  // Tenths such as 2.3 have no exact binary form, so these show that reading does not cut them to
  // the tenth below.
  ASSERT_FALSE(m.ok(0x20, "2.3", "120.7", "0.5", false).refused());
  EXPECT_FLOAT_EQ(m.ovenTemp, 2.3f);
  EXPECT_FLOAT_EQ(m.derivTemp, 120.7f);
  EXPECT_FLOAT_EQ(m.microPumpFlow, 0.5f);
}

TEST(ColumnOvenModel, LoadSaveAndWhatOkSends) {
  InstCondRecord c = conditions();
  ColumnOvenModel m;
  m.LoadInstCond(c);
  EXPECT_FLOAT_EQ(m.derivTemp, 25.0f);  // not loaded without the unit
  m.ovenTemp = 70.0f;
  m.derivTemp = 99.0f;
  m.SaveInstCond(c);
  // The 99.0 set in the model is not saved without the unit; the record keeps its own 30.0.
  EXPECT_FLOAT_EQ(c.derivTemp, 30.0f);
  EXPECT_FLOAT_EQ(c.OvenTemp, 70.0f);
  // The oven temperature goes out in thousandths, low byte first: 80 38 01 00 is 80000 for 80.0.
  EXPECT_EQ(kvtest::commandHex(m.ok(0x20, "80.0", "", "", false).steps),
            (std::vector<std::string>{"20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00"}));

  m.SetDerivUnit(true);
  // With the unit two more packets follow. 20 BF 02 00 is 180000, thousandths again, but the micro
  // pump's flow goes out in tenths: 3C is 60 for 6.0.
  EXPECT_EQ(kvtest::commandHex(m.ok(0x20, "80.0", "180.0", "6.0", false).steps),
            (std::vector<std::string>{"20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00",
                                      "20 01 20 DB 01 00 00 00 20 BF 02 00 01 00 00 00",
                                      "20 01 20 7F 01 00 00 00 3C 00 00 00 02 00 00 00"}));
  const SendPlan acquiring = m.ok(0x20, "50", "50", "1", true);
  EXPECT_EQ(acquiring.refusal->key, "62433");
  EXPECT_TRUE(acquiring.steps.empty());
  // All three entries are valid, so the refusal points to no control.
  EXPECT_EQ(acquiring.refusal->focus, 0);
  EXPECT_FLOAT_EQ(m.ovenTemp, 50.0f);  // the conditions keep what was typed
}

}  // namespace
