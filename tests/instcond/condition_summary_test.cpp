// The texts of the condition summary tab.
#include "instcond/condition_summary.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Values that the tests below leave alone, such as 254 nm, an oven at 30.00 and a response time of
// 1.0, come from SetDefaults.
InstCondRecord conditions() {
  InstCondRecord c;
  c.SetDefaults();
  c.FlowA = 1.0f;
  c.FlowB = 0.5f;
  return c;
}

TEST(ConditionSummary, Flows) {
  InstCondRecord c = conditions();
  EXPECT_EQ(summarizeCondition(c, true).flow, "1.00,0.50");
  EXPECT_EQ(summarizeCondition(c, false).flow, "1.00");  // pump B silent: pump A alone
  c.PumpMode = 1;                                        // high-pressure gradient: no flow
  // The flow is optional: here it is absent, which differs from an empty text.
  EXPECT_FALSE(summarizeCondition(c, true).flow);
  c.PumpMode = 2;
  EXPECT_EQ(summarizeCondition(c, false).flow, "1.00");
}

TEST(ConditionSummary, Texts) {
  InstCondRecord c = conditions();
  c.setCondName("x");
  plat::setField(c.ColumnModel, "C18");
  const ConditionSummary s = summarizeCondition(c, false);
  EXPECT_EQ(s.separationMode, "高压等度");
  EXPECT_EQ(s.detectorMode, "单波长");
  EXPECT_EQ(s.ovenTemp, "30.00");
  EXPECT_EQ(s.responseTime, "1.0");
  EXPECT_EQ(s.wavelength, "254 nm ");
  EXPECT_EQ(s.columnModel, "C18");
  c.PumpMode = 2;
  c.DetMode = 2;
  const ConditionSummary scan = summarizeCondition(c, false);
  EXPECT_EQ(scan.separationMode, "四元梯度混合器");
  // The scan line is built from the default start, end and step, and replaces the single
  // wavelength because DetMode is now 2.
  EXPECT_EQ(scan.wavelength, "700-190nm 步长:1.00");
  c.PumpMode = 9;
  // An unknown mode yields an empty text instead of failing.
  EXPECT_EQ(summarizeCondition(c, false).separationMode, "");
}

TEST(ConditionSummary, ProgramRange) {
  InstCondRecord c = conditions();
  c.DetMode = 1;
  c.WaveSteps = {{60, 254, 0}, {60, 280, 0}, {60, 220, 0}};
  // The range names the first and last steps in table order, not the smallest and largest
  // wavelength: 280 in the middle does not show.
  EXPECT_EQ(summarizeCondition(c, false).wavelength, "254-220 nm");
  c.WaveSteps = {{60, 230, 0}};
  // A single step is both ends of the range.
  EXPECT_EQ(summarizeCondition(c, false).wavelength, "230-230 nm");
  c.WaveSteps.clear();
  EXPECT_EQ(summarizeCondition(c, false).wavelength, "0-0 nm");
  EXPECT_EQ(summarizeCondition(c, false).detectorMode, "时间波长");
}

}  // namespace
