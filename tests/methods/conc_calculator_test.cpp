// The concentration calculator with its worked values.
#include <gtest/gtest.h>

#include "methods/conc_calculator.h"

using kv::ConcCalculator;

namespace {

// `setParams` has to come first: `start` picks the units from the unit given and works the volume
// back from the concentration.
ConcCalculator started(const char* unitName, int unit, double conc) {
  ConcCalculator c;
  c.setParams("A", unitName, conc, unit);
  c.start();
  return c;
}

// An index outside the list yields a marker text, so a missing selection shows up as a plain
// mismatch instead of a read past the end.
std::string chosen(const std::vector<std::string>& list, int i) {
  return i >= 0 && i < int(list.size()) ? list[std::size_t(i)] : std::string("<none>");
}

TEST(ConcCalculator, MilligramsPerMillilitre) {
  ConcCalculator c = started("mg/mL", 1, 1.0);
  EXPECT_FLOAT_EQ(c.amount, 1);
  EXPECT_FLOAT_EQ(c.purity, 100);
  EXPECT_FLOAT_EQ(c.volume, 1) << "1 x 0.001 x 100 / (100 x 0.001 x 1 x 1)";
  EXPECT_EQ(chosen(c.amountUnits(), c.amountChoice()), "mg");
  EXPECT_EQ(chosen(c.volumeUnits(), c.volumeChoice()), "mL");
  EXPECT_EQ(c.volumeUnits(), (std::vector<std::string>{"mL", "L"}));
  ASSERT_TRUE(c.compute());
  EXPECT_EQ(c.concentrationText(), "1.0000");
}

TEST(ConcCalculator, MicrogramsPerMillilitreFromMilligramsWeighed) {
  ConcCalculator c = started("ug/mL", 3, 5.0);
  EXPECT_EQ(chosen(c.amountUnits(), c.amountChoice()), "ug");
  c.amount = 10;
  c.purity = 99.5f;
  c.volume = 100;
  // Choosing a unit recalculates at once, with no call to `compute`. 10 mg of 99.5 % purity is
  // 9.95 mg; in 100 mL that is 0.0995 mg/mL, or 99.5 ug/mL.
  c.chooseAmountUnit(1);  // "mg"
  EXPECT_NEAR(c.concentration, 99.5, 1e-9);
  EXPECT_EQ(c.concentrationText(), "99.5000");
}

TEST(ConcCalculator, AMassUnitHasNoVolume) {
  ConcCalculator c = started("mg", 6, 2.0);
  EXPECT_FALSE(c.volumeEnabled());
  // For a mass unit the divisor is cut from the displayed rule, in step with the disabled volume;
  // unit 1 keeps its rule as given.
  EXPECT_EQ(kv::ruleTextFor(6, "组分浓度 = 标准品量*组分纯度/定量体积"),
            "组分浓度 = 标准品量*组分纯度");
  EXPECT_EQ(kv::ruleTextFor(1, "a*b/c"), "a*b/c");
  c.amount = 3;
  c.purity = 50;
  // A zero volume would be refused for a unit that divides by it, as the last test shows. Here the
  // result is 3 x 0.5 = 1.5.
  c.volume = 0;  // not used
  ASSERT_TRUE(c.compute());
  EXPECT_NEAR(c.concentration, 3 * 0.001 * 50 / (0.001 * 100), 1e-9);
}

TEST(ConcCalculator, PercentWithAVolumeAmountWeighsInVolumes) {
  ConcCalculator c = started("%", 0, 1.0);
  EXPECT_EQ(c.amountUnits(), (std::vector<std::string>{"ug", "mg", "g", "uL", "mL"}));
  EXPECT_EQ(chosen(c.amountUnits(), c.amountChoice()), "mg");
  EXPECT_EQ(c.volumeUnits(), (std::vector<std::string>{"ug", "mg", "g", "kg"}));
  EXPECT_EQ(chosen(c.volumeUnits(), c.volumeChoice()), "mg");
  // The kind of amount decides the list for the sample: a volume amount swaps the mass units for
  // uL and mL. The selection moves to the unit just chosen, since the old "mg" is not in the new
  // list.
  c.chooseAmountUnit(4);  // "mL"
  EXPECT_EQ(c.volumeUnits(), (std::vector<std::string>{"uL", "mL"}));
  EXPECT_EQ(chosen(c.volumeUnits(), c.volumeChoice()), "mL");
  // Volume factors are relative to the litre, so 1 mL counts as 0.001.
  EXPECT_DOUBLE_EQ(c.volumeFactor(), 0.001);
  // And back to a mass: the sample is weighed again.
  c.chooseAmountUnit(2);  // "g"
  EXPECT_EQ(c.volumeUnits(), (std::vector<std::string>{"ug", "mg", "g", "kg"}));
  EXPECT_EQ(chosen(c.volumeUnits(), c.volumeChoice()), "g");
}

TEST(ConcCalculator, DefaultUnitsOfTheOtherUnits) {
  struct Row {
    const char* unit;
    int index;
    const char* amount;
    const char* volume;
  };
  // Each row gives the unit text, its index and the pair that `start` should preselect. For the
  // slash units the volume choice is the unit in the denominator; ppm weighs mg in mg.
  for (const Row& r :
       {Row{"mg/100mL", 2, "mg", "mL"}, Row{"ug/L", 5, "ug", "L"}, Row{"mg/kg", 8, "mg", "kg"},
        Row{"mg/g", 9, "mg", "g"}, Row{"ppm", 10, "mg", "mg"}}) {
    SCOPED_TRACE(r.unit);
    ConcCalculator c = started(r.unit, r.index, 1.0);
    EXPECT_EQ(chosen(c.amountUnits(), c.amountChoice()), r.amount);
    EXPECT_EQ(chosen(c.volumeUnits(), c.volumeChoice()), r.volume);
  }
}

TEST(ConcCalculator, NinesRoundUp) {
  ConcCalculator c = started("mg/mL", 1, 1.0);
  c.amount = 0.99994f;
  c.volume = 1;
  ASSERT_TRUE(c.compute());
  EXPECT_EQ(c.concentrationText(), "1.0000");
}

TEST(ConcCalculator, UnitsWithoutAFactorAndZeroDivisorsAreRefused) {
  ConcCalculator m3 = started("mg/m3", 12, 1.0);
  EXPECT_FALSE(m3.hasFactor());
  EXPECT_FALSE(m3.compute());
  // A refused calculation must leave the earlier concentration in place rather than a zero or a
  // partial result.
  EXPECT_DOUBLE_EQ(m3.concentration, 1.0);

  ConcCalculator c = started("mg/mL", 1, 2.0);
  c.volume = 0;
  EXPECT_FALSE(c.compute());
  EXPECT_DOUBLE_EQ(c.concentration, 2.0);
  // A component without a concentration yet keeps the volume it had.
  ConcCalculator fresh = started("mg/mL", 1, 0.0);
  EXPECT_FLOAT_EQ(fresh.volume, 100);
}

}  // namespace
