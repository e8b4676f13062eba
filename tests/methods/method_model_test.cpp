/*
 * Tests the model behind the method pages together with the unit rules, the name check and the
 * message texts it relies on. A stored method enters through `LoadMethod`, is held in separate
 * integration, quantitation and component parts, and leaves through `GatherMethod`. Choosing a
 * quantitation method or a calibration changes several of these parts at once, so the tests look
 * at the side effects on units, link and table. Pure helper functions are checked with tables of
 * cases or single calls.
 */
#include <gtest/gtest.h>

#include "methods/method_library.h"
#include "methods/texts.h"
#include "methods/method_model.h"
#include "methods/quant_units.h"
#include "plat/core/strings.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

// The single component "a" has first factor 2.0, which lets a test recognise a table that came
// from this entry.
CalibrationEntry entry(const char* name, int method, int unit, int lineForm = 1) {
  CalibrationEntry e;
  e.name = name;
  e.quantMethod = static_cast<std::uint8_t>(method);
  e.concUnit = static_cast<std::uint16_t>(unit);
  e.lineForm = static_cast<std::uint8_t>(lineForm);
  e.components.emplace("a", CalibratedComponent{"a", 2.0f, 0.1f, 1, 1.5f, 0});
  return e;
}

}  // namespace

TEST(MethodModel, DefaultsKeepNameManualEventsAndZeroAdjustment) {
  MethodModel m;
  // A model with no sampling period set starts at 20, the same value that a period of 0 gives at
  // the end of this test.
  EXPECT_EQ(m.integration.separation, 20);
  m.integration.methodName = "keep";
  m.integration.slope = 5;
  m.integration.separation = 1;
  m.integration.stopTime = 3;
  m.integration.tailMode = 2;
  m.integration.useHandEvents = 1;
  m.integration.useZero = 1;
  m.integration.zeroValue = 12;
  m.integration.findNegPeaks = 1;
  m.quant.quantMethod = 3;
  m.quant.quantBasis = 1;
  m.quant.resetUnit = 1;
  m.quant.sampleAmount = 7;
  // The default separation depends on the sampling period: with 100 it becomes 10.
  m.setSamplingPeriod(100);
  // Each field was moved off its default above, so what survives here was kept and not merely
  // equal to the default.
  m.SetDefaults(true);
  EXPECT_EQ(m.integration.methodName, "keep");
  EXPECT_EQ(m.integration.slope, 100.0f);
  EXPECT_EQ(m.integration.separation, 10);
  EXPECT_EQ(m.integration.stopTime, 999999.0f);
  EXPECT_EQ(m.integration.tailMode, 0);
  EXPECT_EQ(m.integration.useHandEvents, 1);
  EXPECT_EQ(m.integration.useZero, 1);
  EXPECT_EQ(m.integration.zeroValue, 12.0f);
  EXPECT_EQ(m.integration.findNegPeaks, 1);
  EXPECT_EQ(m.quant.quantMethod, 0);
  EXPECT_EQ(m.quant.quantBasis, 0);
  EXPECT_EQ(m.quant.resetUnit, 0);
  EXPECT_EQ(m.quant.sampleAmount, 7.0f);  // not a quantitation default of the button
  m.setSamplingPeriod(0);
  m.SetDefaults(false);
  EXPECT_EQ(m.integration.separation, 20);
}

TEST(MethodModel, LoadAndGatherCarryEveryField) {
  AnalysisParam p;
  p.SetDefaults();
  p.setMethodName("M1");
  p.setAdjustName("Std1");
  p.Slope = 11;
  p.HeightRatio = 77;
  p.Separation = 33;
  // Stored values are a thousandth of the shown ones: 0.25 is held as 250 and divided again on
  // gathering, hence the tolerant float comparison further down.
  p.ZeroValue = 0.25f;
  p.UseZero = 1;
  p.FindNegPeaks = 1;
  p.TailMode = 1;
  p.CurUnit = 3;
  p.RealUnit = 5;
  p.SampleType = 2;
  p.PpmToMgm3 = 1;
  p.QuantMethod = 2;
  p.AdjustBasis = 1;
  p.Dilution = 4;
  p.SampleUnit = 2;
  p.VolumeUnit = 1;
  p.DefTimeWindow = 9;
  p.AllowSameComponent = 1;
  p.Components = {ComponentRow::newRow("a", 9)};
  p.HandEvents = {HandEvent{18, 1, 2, 0, 1}};
  // These two are set so that the test can show they do not pass through the model; a caller that
  // needs them has to carry them over itself.
  p.Extra = {1, 2, 3};
  p.ExtraSlot = 0xDEADBEEF;

  MethodModel m;
  m.LoadMethod(p);
  EXPECT_EQ(m.integration.zeroValue, 250.0f);  // shown in uV
  AnalysisParam g = m.GatherMethod();
  EXPECT_EQ(plat::getField(g.MethodName), "M1");
  EXPECT_EQ(plat::getField(g.AdjustName), "Std1");
  EXPECT_EQ(g.Slope, 11.0f);
  EXPECT_EQ(g.HeightRatio, 77);
  EXPECT_EQ(g.Separation, 33);
  EXPECT_FLOAT_EQ(g.ZeroValue, 0.25f);
  EXPECT_EQ(g.TailMode, 1);
  EXPECT_EQ(g.CurUnit, 3);
  EXPECT_EQ(g.RealUnit, 5);
  EXPECT_EQ(g.SampleType, 2);
  EXPECT_EQ(g.PpmToMgm3, 1);
  EXPECT_EQ(g.QuantMethod, 2);
  EXPECT_EQ(g.AdjustBasis, 1);
  EXPECT_EQ(g.Dilution, 4.0f);
  EXPECT_EQ(g.SampleUnit, 2);
  EXPECT_EQ(g.VolumeUnit, 1);
  EXPECT_EQ(g.DefTimeWindow, 9);
  EXPECT_EQ(g.AllowSameComponent, 1);
  ASSERT_EQ(g.Components.size(), 1u);
  ASSERT_EQ(g.HandEvents.size(), 1u);
  EXPECT_EQ(g.HandEvents[0].EventType, 18);
  EXPECT_TRUE(g.Extra.empty());  // gathering starts from an empty block
  EXPECT_EQ(g.ExtraSlot, 0u);

  p.DefTimeWindow = 0;  // 0 leaves the table's window as it is
  m.LoadMethod(p);
  EXPECT_EQ(m.components.defTimeWindow, 9);

  // The model accepts names of any length and the cut happens on gathering. 25 characters become
  // 19 and 40 become 31, leaving room for a terminator.
  m.integration.methodName = std::string(25, 'n');
  m.quant.adjustName = std::string(40, 'c');
  g = m.GatherMethod();
  EXPECT_EQ(plat::getField(g.MethodName).size(), 19u);
  EXPECT_EQ(plat::getField(g.AdjustName).size(), 31u);
}

TEST(MethodModel, CalibrationChosenByExactName) {
  std::vector<CalibrationEntry> catalog = {entry("std10", 3, 4), entry("Std1", 3, 3, 0),
                                           entry("area", 2, 5)};
  MethodModel m;
  m.chooseQuantMethod(3);
  // The list starts with an empty entry and holds the calibrations of the current quantitation
  // method in catalog order; "area" belongs to method 2 and is left out. Indexes are therefore one
  // higher than the position among the matches.
  auto choices = m.calibrationChoices(catalog);
  EXPECT_EQ(choices, (std::vector<plat::gbk>{"", "std10", "Std1"}));

  m.quant.adjustName = "Std1";
  EXPECT_EQ(m.selectedCalibration(choices), 2u);  // not the first that begins with it
  m.quant.adjustName = "Std";
  EXPECT_EQ(m.selectedCalibration(choices), std::nullopt);  // no prefix match
  m.quant.adjustName = "gone";
  EXPECT_EQ(m.selectedCalibration(choices), std::nullopt);
  EXPECT_EQ(plat::getField(m.GatherMethod().AdjustName), "gone");  // an unlisted name stays stored

  // "Std1" was built with unit 3 and line form 0. The unit goes into both the current and the real
  // unit, and the line form becomes the basis.
  m.chooseCalibration("Std1", catalog);
  EXPECT_EQ(m.quant.curUnit, 3);
  EXPECT_EQ(m.quant.realUnit, 3);
  EXPECT_EQ(m.quant.adjustBasis, 0);
  ASSERT_EQ(m.components.rows.size(), 1u);  // the empty table became the calibration's
  EXPECT_EQ(m.components.rows[0].Factor1, 2.0f);

  m.chooseCalibration("", catalog);  // the empty entry drops the link
  EXPECT_EQ(m.quant.adjustName, "");
  EXPECT_EQ(m.quant.curUnit, 0);
  EXPECT_EQ(m.quant.adjustBasis, 0);

  m.chooseQuantMethod(1);  // corrected normalization: always "%"
  // "std10" carries unit 4, yet the unit stays 0 under method 1; the link itself is still stored.
  m.chooseCalibration("std10", catalog);
  EXPECT_EQ(m.quant.curUnit, 0);
  EXPECT_EQ(m.quant.adjustName, "std10");

  // The units were 0 already after the step above, so they are set to 4 here to make the clearing
  // visible.
  m.quant.curUnit = 4;
  m.quant.realUnit = 4;
  m.chooseQuantMethod(0);  // leaving for normalization clears the calibration and the units
  EXPECT_EQ(m.quant.adjustName, "");
  EXPECT_EQ(m.quant.curUnit, 0);
  EXPECT_EQ(m.quant.realUnit, 0);
  EXPECT_FALSE(m.calibrationEnabled());
  m.chooseQuantMethod(2);
  EXPECT_TRUE(m.istdAmountEnabled());
}

TEST(QuantUnits, FieldFlagsAndFormulaOfEveryPair) {
  // `flags` is a sum of bits naming the entry fields a pair of units needs: 14 is 8 + 4 + 2 and 6
  // is 4 + 2. The pair 6 to 1 needs the volume field alone, bit 4.
  struct Case {
    int cur, real, flags;
    const char* formula;
  };
  // units: 1 mg/mL (volume concentration), 6 mg (mass), 0 % (fraction)
  const Case cases[] = {
      {1, 1, 14, "实际含量=当前含量*换算倍数*定容体积*稀释倍数/样品量"},
      {1, 6, 4, "实际含量=当前含量*换算倍数*定容体积*稀释倍数"},
      {1, 0, 6, "实际含量=当前含量*换算倍数*定容体积*稀释倍数/样品量"},
      {6, 1, 4, "实际含量=当前含量*换算倍数/(定容体积*稀释倍数)"},
      {6, 7, 1, "实际含量=当前含量*换算倍数"},
      {6, 9, 2, "实际含量=当前含量*换算倍数/样品量"},
      {10, 13, 14, "实际含量=当前含量*换算倍数*定容体积*稀释倍数/样品量"},
      {8, 7, 4, "实际含量=当前含量*换算倍数*定容体积*稀释倍数"},
      {0, 8, 6, "实际含量=当前含量*换算倍数*定容体积*稀释倍数/样品量"},
      {14, 1, 6, ""},
      {6, 200, 6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.cur << " -> " << c.real);
    EXPECT_EQ(unitFieldFlags(true, c.cur, c.real), c.flags) << c.cur << "->" << c.real;
    // With unit conversion switched off no field is needed, whatever the pair.
    EXPECT_EQ(unitFieldFlags(false, c.cur, c.real), 0);
    EXPECT_EQ(formulaText(c.cur, c.real), c.formula) << c.cur << "->" << c.real;
  }
  EXPECT_EQ(quantMethodName(2), "内标法");
  EXPECT_EQ(quantMethodName(5), "");

  MethodModel m;
  m.quant.curUnit = 6;
  m.quant.realUnit = 6;
  // Equal units still give 0 here because conversion is off; the same pair yields 1 once
  // `setResetUnit` turns it on.
  EXPECT_EQ(m.unitFlags(), 0);
  m.setResetUnit(true);
  EXPECT_EQ(m.unitFlags(), 1);
  m.setRealUnit(1);
  EXPECT_EQ(m.unitFlags(), kUnitVolume);
}

TEST(MethodModel, NewMethodNameCheck) {
  kv::test::TempHome dir;
  MethodLibrary lib(dir.path());
  lib.LoadMethodLibrary(true);
  AnalysisParam p;
  p.SetDefaults();
  p.setMethodName("exists");
  ASSERT_TRUE(lib.AddMethod(p));
  EXPECT_EQ(checkNewMethodName("", lib), NameCheck::Empty);
  EXPECT_EQ(checkNewMethodName("exists", lib), NameCheck::Duplicate);
  // Names are compared with case, as in the library itself, so "Exists" may stand beside "exists".
  EXPECT_EQ(checkNewMethodName("Exists", lib), NameCheck::Ok);
  EXPECT_EQ(nameCheckMessage(NameCheck::Empty), plat::TextId(62060));
  EXPECT_EQ(nameCheckMessage(NameCheck::Duplicate), plat::TextId(62015));
}

TEST(MethodModel, SignalUnitLabels) {
  // An empty result means the labels stay in their original unit, which is so for mV and for no
  // unit at all.
  EXPECT_EQ(labelUnitFor("mV"), std::nullopt);
  EXPECT_EQ(labelUnitFor(""), std::nullopt);
  EXPECT_EQ(labelUnitFor("mAU"), "uAU");
  EXPECT_EQ(labelUnitFor("nA"), "pA");
  EXPECT_EQ(labelUnitFor("V"), "V");  // not listed: used as it is
  EXPECT_EQ(relabel("[uv/min]", "pA"), "[pA/min]");
  EXPECT_EQ(relabel("[uv*s]", "pA"), "[pA*s]");
  // Relabelling replaces the text "uv". After the first call none is left, so a second unit has
  // nothing to act on and labels must be rebuilt to change the unit again.
  EXPECT_EQ(relabel(relabel("[uv]", "uAU"), "pA"), "[uAU]");  // only the first relabelling acts
}

// Arguments are passed in the same way for either language, so a translation with other
// conversions would format the wrong values.
TEST(MethodTexts, BothLanguagesHoldTheSameConversions) {
  const auto& zh = plat::strings().chinese();
  const auto& en = plat::strings().english();
  for (const plat::TextId& text :
       {plat::TextId(62015), plat::TextId(62060), plat::TextId(62072), plat::TextId(62076),
        plat::TextId(62919), plat::TextId(62924), txt::methods::adjustSaveFailed,
        txt::methods::librarySaveFailed, txt::methods::componentSaveFailed,
        txt::methods::componentTableEmpty}) {
    const std::string key = text.key();
    // The key is asserted before `at` is used, which would throw for a missing entry and hide
    // which key it was.
    ASSERT_TRUE(zh.count(key)) << key;
    ASSERT_TRUE(en.count(key)) << key;
    EXPECT_EQ(plat::conversionsOf(zh.at(key)), plat::conversionsOf(en.at(key))) << key;
  }
  // One text argument is expected, so a call that fills in this message has to pass exactly one
  // string.
  EXPECT_EQ(plat::conversionsOf(zh.at(txt::methods::librarySaveFailed.key())), "s");
}
