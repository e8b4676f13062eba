// The condition page's model: ranges, the flow's text, the name check and the total flow.
#include "instcond/condition_page.h"

#include <gtest/gtest.h>

#include "instcond/condition_library.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

TEST(ConditionPage, Ranges) {
  EXPECT_TRUE(kOvenTempRange.contains(80));
  EXPECT_FALSE(kOvenTempRange.contains(80.1));
  EXPECT_TRUE(kOvenTempRange.contains(0));
  EXPECT_TRUE(kPumpFlowRange.contains(9.999));
  EXPECT_FALSE(kPumpFlowRange.contains(10));
  EXPECT_FALSE(kPumpFlowRange.contains(-0.1));
}

TEST(ConditionPage, FlowTextStaysInsideTheRange) {
  struct Row {
    float flow;
    const char* text;
  };
  const Row rows[] = {
      {1.0f, "1.0"},
      {1.26f, "1.3"},
      {9.94f, "9.9"},
      // "%.1f" would show 10.0, which the page itself refuses: the page could not be left.
      {9.96f, "9.960"},
      {9.999f, "9.999"},
      {0, "0.0"},
  };
  for (const Row& row : rows) EXPECT_EQ(flowText(row.flow), row.text) << row.flow;
}

TEST(ConditionPage, NameCheckOfANewCondition) {
  kv::test::TempHome home;
  ConditionLibrary lib(home.path());
  InstCondRecord held;
  held.setCondName("ABCDEFGHIJKLMNOPQRS");  // 19 bytes
  lib.AddInstCond(held);

  EXPECT_EQ(checkNewConditionName("", lib), (Notice{"62061", {}, 1141}));
  EXPECT_EQ(checkNewConditionName("ABCDEFGHIJKLMNOPQRS", lib)->key, "62035");
  // Equal only once cut to what the record holds: refused as well.
  EXPECT_EQ(checkNewConditionName("ABCDEFGHIJKLMNOPQRSTUVWXY", lib)->key, "62035");
  EXPECT_FALSE(checkNewConditionName("ABCDEFGHIJKLMNOPQR", lib));
  EXPECT_FALSE(checkNewConditionName("abcdefghijklmnopqrs", lib));
}

TEST(ConditionPage, NameAndPumpBFlow) {
  ConditionPageModel page;
  EXPECT_TRUE(page.nameEditable());
  page.name = "Gly";
  EXPECT_FALSE(page.nameEditable());  // a stored condition keeps its name
  EXPECT_FALSE(ConditionPageModel::showsPumpBFlow(false));
}

TEST(ConditionPage, TotalFlowReachesStepsUpToTheFirstThatHasIt) {
  ConditionPageModel page;
  for (auto [t, flow] : {std::pair{0.0f, 2.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}})
    page.pump.table.store(PumpGradStep{t, flow, 0, 0, {50, 50, 0, 0}});
  page.pump.totalFlow = 1.0f;
  page.takeTotalFlow();
  EXPECT_EQ(page.pump.table.at(0)->StepFlow, 1.0f);
  EXPECT_EQ(page.pump.table.at(1)->StepFlow, 1.0f);
  EXPECT_EQ(page.pump.table.at(2)->StepFlow, 2.0f);
}

}  // namespace
