// The pump part's model: the percentage balancing, the gradient table and its step editor, the
// controls by mode and hardware, and what "设置" sends.
#include "instcond/pump_model.h"

#include <gtest/gtest.h>

#include "tests/instcond/command_hex.h"

using namespace kv;

namespace {

PumpModel quaternary() {
  PumpModel p;
  p.pumpConfig = 3;
  p.resetEditor();
  return p;
}

TEST(PumpBalancing, ATakesUpTheDifference) {
  // Pumps A and B: the editor starts at A 0, B 100; typing B = 30 makes A 70.
  PumpModel ab;
  ab.pumpConfig = 2;
  ab.resetEditor();
  EXPECT_EQ(ab.stepPct, (Percents{0, 100, 0, 0}));
  ab.typePercent(PercentSet::Step, 1, 30);
  EXPECT_EQ(ab.stepPct, (Percents{70, 30, 0, 0}));

  // The quaternary unit: B = 60 with A 50, C 30 gives A 10; then C = 50 is cut back to 40.
  PumpModel q = quaternary();
  q.stepPct = {50, 50, 30, 0};
  q.typePercent(PercentSet::Step, 1, 60);
  EXPECT_EQ(q.stepPct, (Percents{10, 60, 30, 0}));
  q.typePercent(PercentSet::Step, 2, 50);
  EXPECT_EQ(q.stepPct, (Percents{0, 60, 40, 0}));

  // The initial ratios follow the same rule.
  q.typePercent(PercentSet::InitRatio, 3, 20);
  EXPECT_EQ(q.initRatio, (Percents{30, 50, 0, 20}));
}

TEST(PumpBalancing, ShownValuesKeepOneDecimal) {
  Percents p{0, 0, 0, 0};
  p[1] = 33.33f;
  balancePercents(p, 1);
  EXPECT_EQ(p[0], 66.7f);  // A's edit shows "66.7"
  EXPECT_EQ(percentText(66.7f), "66.7");
  EXPECT_EQ(percentText(70), "70");
  // A cut that does not land on a shown value settles.
  Percents q{0, 60.04f, 0, 0};
  q[2] = 50;
  balancePercents(q, 2);
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(q[2], 40.0f);
}

TEST(PumpSteps, KeyedByTimeAndFunctionInTableOrder) {
  PumpModel p;
  p.pumpMode = 1;
  p.totalFlow = 1.0f;
  auto store = [&](float t, int f, bool modify = false, std::optional<std::size_t> sel = {}) {
    p.stepTime = t;
    p.stepFunction = f;
    return p.storeStep(modify, sel);
  };
  EXPECT_EQ(store(5, 0), 0u);
  EXPECT_EQ(store(1.234f, 0), 0u);
  EXPECT_EQ(store(5, 2), 2u);  // the same time: the flow step first
  EXPECT_EQ(store(3, 0), 1u);
  ASSERT_EQ(p.table.size(), 4u);
  EXPECT_EQ(p.rowTexts(0)[0], "1.23");

  // "增加" on a held key replaces that step: one row for it.
  p.stepPct = {20, 80, 0, 0};
  EXPECT_EQ(store(3, 0), 1u);
  EXPECT_EQ(p.table.size(), 4u);
  EXPECT_EQ(p.table.at(1)->StepRatio[0], 20.0f);

  // "修改" to a new key removes the selected row's step first.
  EXPECT_EQ(store(4, 0, true, 1), 1u);
  EXPECT_EQ(p.table.size(), 4u);
  EXPECT_FALSE(p.table.find({3, 0}));

  // Deleting by the row's position: a step at 1.234 min goes, although its row shows "1.23".
  ASSERT_TRUE(p.deleteStep(0));
  EXPECT_FALSE(p.table.find({1.234f, 0}));
  EXPECT_EQ(p.table.size(), 3u);
  EXPECT_FALSE(p.deleteStep(3));
  p.clearSteps();
  EXPECT_TRUE(p.table.empty());
}

TEST(PumpSteps, SelectingARowLoadsTheEditor) {
  PumpModel p = quaternary();
  p.totalFlow = 2.0f;
  p.stepTime = 1;
  p.stepPct = {10, 20, 30, 40};
  p.storeStep(false, std::nullopt);
  p.stepTime = 2;
  p.stepFunction = 1;
  p.storeStep(false, std::nullopt);

  p.totalFlow = 3.0f;
  p.selectStep(0);
  EXPECT_EQ(p.stepPct, (Percents{10, 20, 30, 40}));
  EXPECT_EQ(p.stepTime, 1.0f);
  EXPECT_EQ(p.stepFunction, 0);
  EXPECT_EQ(p.totalFlow, 3.0f);  // not taken from the step
  // A function step holds 0, 0, 0, 0: the balancing shows A = 100.
  p.selectStep(1);
  EXPECT_EQ(p.stepPct, (Percents{100, 0, 0, 0}));
  EXPECT_EQ(p.stepFunction, 1);
  EXPECT_EQ(p.rowTexts(1)[1], "函数");
}

TEST(PumpControls, EnabledByModeAndHardware) {
  PumpModel p;
  p.pumpConfig = 2;
  PumpControls c = p.controls();
  EXPECT_FALSE(c.stepButtons);  // isocratic: the table keeps its steps, the buttons rest
  EXPECT_EQ(c.modes, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(c.stepPercents, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(c.initRatios, (std::array<bool, 4>{}));
  EXPECT_TRUE(c.totalFlowEdit);
  EXPECT_EQ(c.totalFlowTitle.key(), "62484");
  p.chooseMode(1);
  EXPECT_TRUE(p.controls().stepButtons);

  PumpModel q = quaternary();
  q.chooseMode(2);
  c = q.controls();
  EXPECT_TRUE(c.stepButtons);
  EXPECT_EQ(c.modes, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(c.stepPercents, (std::array<bool, 4>{false, true, true, true}));
  EXPECT_EQ(c.initRatios, (std::array<bool, 4>{false, true, true, true}));
  EXPECT_FALSE(c.totalFlowEdit);
  EXPECT_EQ(c.totalFlowTitle.key(), "62483");

  PumpModel one;
  EXPECT_EQ(one.controls().modes, (std::array<bool, 3>{true, false, false}));
}

TEST(PumpRatios, TenthsOfAPercent) {
  PumpModel p;
  p.initRatio = {33.3f, 33.3f, 33.4f, 0};
  EXPECT_EQ(p.quatRatios(), (std::array<std::int16_t, 4>{333, 333, 334, 0}));
  p.setQuatRatios({555, 445, 0, 0});
  EXPECT_FLOAT_EQ(p.initRatio[0], 55.5f);
  EXPECT_EQ(p.quatRatios(), (std::array<std::int16_t, 4>{555, 445, 0, 0}));
}

TEST(PumpLimits, IsocraticSendsPumpALimitsOnly) {
  PumpModel p;
  p.pumpMode = 0;
  p.pressUnit = 1;  // bar
  p.lowLimit = 0.5f;
  p.highLimit = 40.0f;
  const SendPlan plan = p.setLimits(0x20, -1, false);
  ASSERT_FALSE(plan.refused());
  EXPECT_EQ(kvtest::commandHex(plan.steps),
            std::vector<std::string>{"20 C0 20 1B 03 00 00 00 32 00 00 00 A0 0F 00 00"});
}

TEST(PumpLimits, BinaryGradientSendsBothPumps) {
  PumpModel p;
  p.pumpMode = 1;
  p.lowLimit = 0;
  p.highLimit = 25.0f;                                      // MPa: 25000 kPa = A8 61
  p.table.store(PumpGradStep{0, 1, 0, 0, {50, 50, 0, 0}});  // never sent with the limits
  EXPECT_EQ(kvtest::commandHex(p.setLimits(0x20, -1, false).steps),
            (std::vector<std::string>{"20 C0 20 F3 03 00 00 00 00 00 00 00 A8 61 00 00",
                                      "20 C1 20 F2 03 00 00 00 00 00 00 00 A8 61 00 00"}));
}

TEST(PumpLimits, RefusedOutOfRangeInvertedOrWhileAcquiring) {
  struct Row {
    const char* what;
    int unit;
    float low, high;
    bool acquiring;
    const char* key;
    int focus;
  };
  const Row rows[] = {
      {"inverted", 0, 20, 10, false, "62242", 1008},
      {"equal", 0, 10, 10, false, "62242", 1008},
      {"negative lower", 0, -1, 10, false, "cond.pressure_range", 1008},
      {"above 42 MPa", 0, 0, 42.5f, false, "cond.pressure_range", 1009},
      {"50 and 45 (both above)", 0, 50, 45, false, "cond.pressure_range", 1008},
      {"above 420 bar", 1, 0, 421, false, "cond.pressure_range", 1009},
      {"above 6090 psi", 2, 0, 6091, false, "cond.pressure_range", 1009},
      {"acquiring", 0, 0, 25, true, "62433", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PumpModel p;
    p.pressUnit = row.unit;
    p.lowLimit = row.low;
    p.highLimit = row.high;
    const SendPlan plan = p.setLimits(0x20, -1, row.acquiring);
    ASSERT_TRUE(plan.refused());
    EXPECT_EQ(plan.refusal->key, row.key);
    EXPECT_EQ(plan.refusal->focus, row.focus);
    EXPECT_TRUE(plan.steps.empty());
  }
  const auto range = checkPressureLimits(0, 421, 1);
  EXPECT_EQ(range->args, (std::vector<std::string>{"420", "bar"}));
  // The highest limit of each unit passes.
  for (auto [unit, high] : {std::pair{0, 42.0f}, {1, 420.0f}, {2, 6090.0f}})
    EXPECT_FALSE(checkPressureLimits(0, high, unit)) << unit;
}

}  // namespace
