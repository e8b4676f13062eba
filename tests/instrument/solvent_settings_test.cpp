// The solvent dialog's values in the settings: their forms, a shorter list, a missing limit.
#include "instrument/solvent_settings.h"

#include <gtest/gtest.h>

#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace {

using SolventSettingsTest = kv::test::HomeTest;

TEST_F(SolventSettingsTest, ValuesAndTheirSettingsForms) {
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
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getSz("SolventTotal"), "1000,2000,500,4000");
  EXPECT_EQ(key->getSz("SolventActual"), "900,1500,0,4000");
  EXPECT_EQ(key->getDword("SolventMask"), 1u);
  EXPECT_EQ(key->getSz("SolventLowerLimit"), "150");

  inst::SolventSettings again;
  again.load();
  EXPECT_EQ(again.actual, s.actual);
  EXPECT_EQ(again.mask, 1u);  // 1227 checked, 1229 not

  key->setSz("SolventActual", "10,20");  // a shorter list sets only its first entries
  key->deleteValue("SolventLowerLimit");
  inst::SolventSettings shorter;
  shorter.load();
  EXPECT_EQ(shorter.actual, (std::array<int, 4>{10, 20, 2000, 2000}));
  EXPECT_EQ(shorter.lowerLimit, 0);  // a missing lower limit reads 0
  EXPECT_EQ(inst::solventResetQuestion(2), "你确认要重新设置溶剂C: 实际容量=总容量?");
  shorter.refill(2);
  EXPECT_EQ(shorter.actual[2], 500);
}

}  // namespace
