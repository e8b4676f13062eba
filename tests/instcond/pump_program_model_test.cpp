// The extraction-pump, CMC and CMC-oven pages' models: program tables, rows, record exchange and
// what they send.
#include "instcond/pump_program_model.h"

#include <gtest/gtest.h>

#include "instcond/cmc_oven_model.h"
#include "tests/instcond/command_hex.h"

using namespace kv;

namespace {

void add(PumpProgramModel& page, float time, int operation, float value) {
  page.stepTime = time;
  page.stepOperation = operation;
  page.stepValue = value;
  ASSERT_TRUE(page.storeStep(false, std::nullopt).position);
}

TEST(ProgramPage, RowsAreNumberedInTableOrder) {
  ExtractPumpModel page;
  add(page, 1, 1, 0.5f);
  add(page, 3, 0, 1);
  page.stepTime = 2;
  page.stepOperation = 2;
  page.stepValue = 1.25f;
  EXPECT_EQ(page.storeStep(false, std::nullopt).position, 1u);  // between the two rows
  const ProgramRow rows[] = {page.row(0), page.row(1), page.row(2)};
  EXPECT_EQ(rows[0].number, "1");
  EXPECT_EQ(rows[1].number, "2");
  EXPECT_EQ(rows[1].value, "1.25");
  EXPECT_EQ(rows[2].number, "3");
  EXPECT_EQ(rows[2].time, "3.00");
  EXPECT_EQ(rows[2].operation, 0);
  EXPECT_EQ(rows[2].value, "1");  // a valve step

  // Deleting the middle row leaves two rows numbered 1 and 2.
  ASSERT_TRUE(page.deleteStep(1));
  EXPECT_EQ(page.row(1).number, "2");
  EXPECT_EQ(page.row(1).time, "3.00");
}

TEST(ProgramPage, DeleteGoesByPositionNotByTheShownTime) {
  CmcModel page;
  add(page, 1.234f, 2, 1);
  add(page, 1.23f, 2, 2);  // shows the same "1.23"
  ASSERT_TRUE(page.deleteStep(1));
  ASSERT_EQ(page.table.size(), 1u);
  EXPECT_EQ(page.table.at(0)->StepTime, 1.23f);
}

TEST(ProgramPage, The256thStepIsRefused) {
  ExtractPumpModel page;
  for (int i = 0; i < 255; ++i) add(page, float(i), 2, 1);
  page.stepTime = 300;
  const StepStore refused = page.storeStep(false, std::nullopt);
  EXPECT_FALSE(refused.position);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(refused.refusal->key, "cond.program_full");
  EXPECT_EQ(page.table.size(), 255u);
  // A held key still changes, and "修改" of a selected row moves it.
  page.stepTime = 5;
  page.stepValue = 9;
  EXPECT_EQ(page.storeStep(false, std::nullopt).position, 5u);
  page.stepTime = 300;
  EXPECT_EQ(page.storeStep(true, 0).position, 254u);
  EXPECT_EQ(page.table.size(), 255u);
}

TEST(CmcPage, ValveStepsTakeTheComboValue) {
  CmcModel page;
  EXPECT_TRUE(CmcModel::valueIsValve(0));
  EXPECT_FALSE(CmcModel::valueIsValve(2));
  page.stepTime = 1;
  page.stepOperation = 1;  // six-port valve
  page.valveState = 1;     // LOAD
  page.stepValue = 7;
  ASSERT_TRUE(page.storeStep(false, std::nullopt).position);
  EXPECT_EQ(page.table.at(0)->StepValue, 1.0f);
  EXPECT_EQ(page.row(0).value, "LOAD");
  page.stepTime = 2;
  page.stepOperation = 2;  // CMC pump
  ASSERT_TRUE(page.storeStep(false, std::nullopt).position);
  EXPECT_EQ(page.row(1).value, "7.00");

  page.valveState = 0;
  page.selectStep(0);
  EXPECT_EQ(page.valveState, 1);
  EXPECT_EQ(page.stepOperation, 1);
  EXPECT_EQ(page.stepValue, 7.0f);  // untouched by a valve step
}

TEST(ProgramPage, ModesEnableTheirControls) {
  ExtractPumpModel e;
  EXPECT_TRUE(e.flowEditable());
  EXPECT_FALSE(e.programButtons());
  e.extractMode = 1;
  EXPECT_FALSE(e.flowEditable());
  EXPECT_TRUE(e.programButtons());
  CmcModel c;
  EXPECT_TRUE(c.endHeightEditable());
  c.workMode = 1;
  EXPECT_TRUE(c.programButtons());
}

TEST(ProgramPage, LimitsAreSentAlone) {
  ExtractPumpModel e;  // single-pump mode, 0 to 25 MPa
  add(e, 1, 2, 1);     // never sent with the limits
  EXPECT_EQ(kvtest::commandHex(e.setLimits(0x20, false).steps),
            std::vector<std::string>{"20 C2 20 F1 03 00 00 00 00 00 00 00 A8 61 00 00"});
  CmcModel c;
  c.pressUnit = 1;  // bar: 2.5 bar = 250 kPa, 200 bar = 20000 kPa
  c.lowLimit = 2.5f;
  c.highLimit = 200;
  EXPECT_EQ(kvtest::commandHex(c.setLimits(0x20, false).steps),
            std::vector<std::string>{"20 E0 20 74 03 00 00 00 FA 00 00 00 20 4E 00 00"});
  c.highLimit = 421;
  EXPECT_EQ(c.setLimits(0x20, false).refusal->key, "cond.pressure_range");
  c.highLimit = 1;
  EXPECT_EQ(c.setLimits(0x20, false).refusal->key, "62242");
  c.highLimit = 200;
  EXPECT_EQ(c.setLimits(0x20, true).refusal->key, "62433");
}

TEST(ProgramPage, StandaloneOkWarnsAboutHighFlowsAndSendsEverything) {
  CmcModel c;
  c.cmcFlow = 5.5f;
  c.tenPort = 1;
  add(c, 2, 2, 0.8f);
  const SendPlan plan = c.standaloneOk(0x20, false);
  ASSERT_FALSE(plan.refused());
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_EQ(plan.warnings[0].key, "62351");
  // Limits, the initial flow with the valves, one program row, the end of the program.
  const auto hex = kvtest::commandHex(plan.steps);
  ASSERT_EQ(hex.size(), 4u);
  EXPECT_EQ(hex[1], "20 E0 20 4C 01 00 01 00 7C 15 00 00 00 00 00 00");
  EXPECT_EQ(hex[2], "20 E0 21 25 01 00 00 00 C0 D4 01 00 20 03 00 00");
  EXPECT_EQ(c.standaloneOk(0x20, true).refusal->key, "62433");
}

TEST(ProgramPage, RecordExchangeAndCompareOnly) {
  InstCondRecord r;
  r.SetDefaults();
  r.ExtractMode = 1;
  r.ExtractFlow = 2.0f;
  r.ExtractSteps = {{1, 1, 0, 0}, {0.5f, 0.3f, 1, 0}};
  ExtractPumpModel e;
  add(e, 9, 2, 1);  // emptied by the load
  e.loadInstCond(r);
  ASSERT_EQ(e.table.size(), 2u);
  EXPECT_EQ(e.table.at(0)->StepTime, 0.5f);
  EXPECT_EQ(e.pumpFlow, 2.0f);

  // Only the limits and unit: the result says whether they changed.
  EXPECT_FALSE(e.saveInstCond(r, true));
  e.highLimit = 30;
  e.pumpFlow = 3;
  EXPECT_TRUE(e.saveInstCond(r, true));
  EXPECT_EQ(r.UpperPressure, 30.0f);
  EXPECT_EQ(r.ExtractFlow, 2.0f);
  EXPECT_TRUE(e.saveInstCond(r, false));
  EXPECT_EQ(r.ExtractFlow, 3.0f);

  // The CMC page compares its own limits and unit.
  r.CmcLowerPressure = 2.5f;
  CmcModel c;
  c.loadInstCond(r);
  EXPECT_EQ(c.lowLimit, 2.5f);
  EXPECT_EQ(c.startHeight, 500);
  EXPECT_FALSE(c.saveInstCond(r, true));
  c.pressUnit = 2;
  EXPECT_TRUE(c.saveInstCond(r, true));
  EXPECT_EQ(r.CmcPressureUnit, 2);
}

TEST(CmcOven, TheButtonSendsTheStateItShows) {
  CmcOvenModel oven;  // opened with the oven off
  SendPlan first = oven.toggleOven(0x20, false);
  EXPECT_EQ(kvtest::commandHex(first.steps),
            std::vector<std::string>{"20 E0 81 75 08 00 01 00 00 00 00 00 00 00 00 00"});
  EXPECT_TRUE(oven.ovenOn);
  SendPlan second = oven.toggleOven(0x20, false);
  EXPECT_EQ(kvtest::commandHex(second.steps),
            std::vector<std::string>{"20 E0 81 76 08 00 00 00 00 00 00 00 00 00 00 00"});
  EXPECT_FALSE(oven.ovenOn);
  // While a channel acquires nothing is sent and the button keeps its state.
  EXPECT_EQ(oven.toggleOven(0x20, true).refusal->key, "62433");
  EXPECT_FALSE(oven.ovenOn);

  oven.ovenTemp = 40;
  oven.autoStart = true;
  EXPECT_EQ(kvtest::commandHex(oven.standaloneOk(0x20, false).steps),
            std::vector<std::string>{"20 E0 2A 43 90 01 00 00 01 00 00 00 00 00 00 00"});
}

}  // namespace
