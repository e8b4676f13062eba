// The mapping between a condition sheet's pages and an InstCondRecord, both ways.
#include "instcond/condition_sheet.h"

#include <gtest/gtest.h>

#include "instcond/condition_library.h"
#include "tests/data/bytes_builder.h"

using namespace kv;

namespace {

// A stored condition with 3 gradient and 2 detector steps, as the sheet itself builds one.
InstCondRecord stored() {
  ConditionSheetModel sheet;
  sheet.setPumpConfig(2);
  ConditionPageModel& c = sheet.condition;
  c.name = "Gly";
  c.instName = "KV7400";
  c.columnModel = "C18";
  c.columnSpec = "4.6x250";
  c.mobilePhase = "MeOH/H2O";
  c.ovenTemp = 35;
  c.flowA = 1.2f;
  c.flowB = 0.8f;
  c.pump.pumpMode = 1;
  c.pump.totalFlow = 1.0f;
  c.pump.pressUnit = 1;
  c.pump.highLimit = 300;
  c.pump.table.store(PumpGradStep{10, 1, 0, 0, {80, 20, 0, 0}});
  c.pump.table.store(PumpGradStep{0, 1, 0, 0, {30, 70, 0, 0}});
  c.pump.table.store(PumpGradStep{5, 1, 1, 0, {0, 0, 0, 0}});
  sheet.detector.detMode = 1;
  sheet.detector.steps = {{100, 254, 1.5f}, {200, 280, 2.5f}};
  return sheet.buildRecord();
}

std::string bytesOf(const InstCondRecord& r) { return conditionLibraryEntry(r); }

TEST(ConditionSheet, NewConditionWithoutExtractionAndCmcPages) {
  const InstCondRecord r = stored();
  EXPECT_EQ(plat::getField(r.CondName), "Gly");
  EXPECT_EQ(r.PumpSetting, 2);
  ASSERT_EQ(r.GradSteps.size(), 3u);
  EXPECT_EQ(r.GradSteps[1].StepFunction, 1);  // table order: time, then function
  EXPECT_EQ(r.QuatRatio[0], 500);
  // Every extraction and CMC field and count is zero, and so are the two fields no page edits
  // (offsets of the fixed part, behind the 4-byte tag).
  const std::string b = bytesOf(r);
  const std::pair<std::size_t, std::size_t> zero[] = {{44, 8},  {74, 10}, {108, 8}, {168, 4},
                                                      {176, 8}, {193, 3}, {197, 3}};
  for (auto [off, n] : zero) EXPECT_EQ(b.substr(4 + off, n), std::string(n, '\0')) << off;
  EXPECT_EQ(b.size(), 4u + 264u + 3 * 28u + 2 * 12u);
}

TEST(ConditionSheet, LongNameIsCutTo19Bytes) {
  ConditionSheetModel sheet;
  sheet.condition.name = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  sheet.condition.columnSpec = std::string(30, 'x');
  const InstCondRecord r = sheet.buildRecord();
  EXPECT_EQ(plat::getField(r.CondName), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(plat::getField(r.ColumnSpec).size(), 23u);
  // A double-byte character is never split.
  sheet.condition.name = std::string(18, 'a') + "\xB0\xA1";
  EXPECT_EQ(plat::getField(sheet.buildRecord().CondName), std::string(18, 'a'));
}

TEST(ConditionSheet, LoadingAndConfirmingUnchangedGivesTheSameRecord) {
  const InstCondRecord r = stored();
  ConditionSheetModel sheet;
  sheet.setPumpConfig(2);
  sheet.loadPages(r);
  EXPECT_FALSE(sheet.condition.nameEditable());
  const InstCondRecord again = sheet.buildRecord();
  EXPECT_EQ(bytesOf(again), bytesOf(r)) << kvtest::firstDiff(bytesOf(again), bytesOf(r));
}

TEST(ConditionSheet, ChoosingAnotherConditionReplacesThePrograms) {
  ConditionSheetModel sheet;
  sheet.loadPages(stored());
  InstCondRecord other;
  other.SetDefaults();
  other.GradSteps = {PumpGradStep{2, 1, 0, 0, {60, 40, 0, 0}}};
  other.WaveSteps = {{60, 230, 0}};
  sheet.loadPages(other);
  EXPECT_EQ(sheet.condition.pump.table.size(), 1u);
  EXPECT_EQ(sheet.detector.steps.size(), 1u);
}

TEST(ConditionSheet, EditingKeepsTheValuesNoPageEdits) {
  InstCondRecord r = stored();
  r.derivTemp = 45.0f;
  r.microPumpFlow = 0.3f;
  r.CarriedValue1 = 7.0f;
  ConditionSheetModel sheet;
  sheet.loadPages(r);
  sheet.condition.ovenTemp = 40;
  const InstCondRecord edited = sheet.buildRecord();
  EXPECT_EQ(edited.derivTemp, 45.0f);
  EXPECT_EQ(edited.microPumpFlow, 0.3f);
  EXPECT_EQ(edited.CarriedValue1, 7.0f);
  EXPECT_EQ(edited.OvenTemp, 40.0f);
  // A new condition has them zero.
  EXPECT_EQ(ConditionSheetModel().buildRecord().derivTemp, 0.0f);
}

TEST(ConditionSheet, OptionalPagesOnlyWhenAdded) {
  InstCondRecord r = stored();
  r.ExtractMode = 1;
  r.ExtractFlow = 2.5f;
  r.ExtractSteps = {{1, 1, 0, 0}};
  r.CmcFlow = 0.7f;
  r.CmcOvenTemp = 42;
  r.CmcSteps = {{1, 1, 2, 0}};
  // Without the pages those values are dropped: the record is rebuilt from the pages present.
  ConditionSheetModel without;
  without.loadPages(r);
  const InstCondRecord dropped = without.buildRecord();
  EXPECT_EQ(dropped.ExtractFlow, 0.0f);
  EXPECT_TRUE(dropped.CmcSteps.empty());

  ConditionSheetModel with;
  with.addExtractPumpPage();
  with.addCmcPages();
  with.loadPages(r);
  EXPECT_EQ(with.extract->highLimit, 300.0f);  // the main limits are shown there
  const InstCondRecord kept = with.buildRecord();
  EXPECT_EQ(kept.ExtractFlow, 2.5f);
  EXPECT_EQ(kept.ExtractMode, 1);
  EXPECT_EQ(kept.ExtractSteps.size(), 1u);
  EXPECT_EQ(kept.CmcFlow, 0.7f);
  EXPECT_EQ(kept.CmcOvenTemp, 42.0f);
  EXPECT_EQ(kept.CmcSteps.size(), 1u);
  EXPECT_EQ(bytesOf(kept).size(), bytesOf(r).size());
}

}  // namespace
