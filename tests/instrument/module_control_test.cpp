// The module switches: which modules each command reaches, and its first parameter bytes.
#include "instrument/module_control.h"

#include <gtest/gtest.h>

namespace {

// "module/command/b0/b1" of each command.
std::vector<std::string> brief(const std::vector<inst::Command>& cs) {
  std::vector<std::string> out;
  for (const inst::Command& c : cs) {
    char s[32];
    std::snprintf(s, sizeof s, "%02X/%02X/%d/%d", c[1], c[2], c[4], c[5]);
    out.push_back(s);
  }
  return out;
}

TEST(ModuleControl, PumpStartStop) {
  struct Row {
    int action, pump;
    std::vector<std::string> want;
  };
  const Row rows[] = {
      {1, 0, {"C0/81/9/0", "D0/81/9/0"}},  // pump A also drives the gradient unit
      {0, 0, {"C0/81/0/0", "D0/81/0/0"}},
      {5, 0, {"C0/81/5/0"}},
      {1, 1, {"C1/81/9/0"}},
      {0, 3, {"E0/81/0/0"}},  // 3 and above: the CMC pump
      {1, 7, {"E0/81/9/0"}},
      {2, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.action * 10 + r.pump);
    EXPECT_EQ(brief(inst::pumpStartStop(0x20, r.action, r.pump)), r.want);
  }
}

TEST(ModuleControl, SwitchesAndFollowUps) {
  const auto sw = inst::moduleSwitch(0x20, 1, 2);
  ASSERT_EQ(sw.size(), 1u);
  EXPECT_EQ(brief(sw)[0], "01/81/9/0");
  EXPECT_EQ(sw[0][8], 2);  // the unit as int32 at parameter byte 4
  EXPECT_TRUE(inst::moduleSwitch(0x20, 2, 0).empty());
  EXPECT_EQ(brief({inst::quatSwitch(0x20, 1, 0), inst::quatSwitch(0x20, 0, 1)}),
            (std::vector<std::string>{"D0/81/3/1", "D0/81/4/0"}));
  EXPECT_EQ(brief({inst::extractPumpRun(0x20, true), inst::ovenProgramReset(0x20),
                   inst::pumpVoltSwitch(0x20, true, true), inst::waveScan(0x20)}),
            (std::vector<std::string>{"C2/81/33/0", "01/23/0/0", "E0/87/1/0", "70/24/0/0"}));
}

}  // namespace
