/*
 * Exercises the in-memory component table: collecting peaks, applying a calibration, editing rows
 * and exchanging them with a file. Taking peaks is a two-step protocol, where `beginTakePeaks`
 * empties the visible rows but remembers the named ones, and later calls to `AddComponentAtTime`
 * bring them back by name. Applying a calibration takes one of two routes: matching components
 * update the rows in place, while a mismatch replaces the whole table. Unnamed rows count as
 * unfinished and drop out at several of these steps.
 */
#include <gtest/gtest.h>

#include "methods/component_table.h"
#include "plat/core/files.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

ComponentRow named(const char* name, float time) {
  ComponentRow r = ComponentRow::newRow(name, 5);
  r.RetTime = time;
  return r;
}

// Components are stored under their own name, so the order of the list passed in is not kept as
// such.
CalibrationEntry calibration(std::vector<CalibratedComponent> comps) {
  CalibrationEntry e;
  e.name = "cal";
  e.quantMethod = 3;
  for (auto& c : comps) e.components.emplace(c.name, c);
  return e;
}

}  // namespace

TEST(ComponentTable, TakingPeaksKeepsKnownComponents) {
  ComponentTable t;
  t.rows = {named("a", 1.0f)};
  t.rows[0].Factor1 = 42;
  t.rows[0].Window = 0.3f;
  t.rows.push_back(ComponentRow());  // unnamed rows are dropped
  t.beginTakePeaks();
  EXPECT_TRUE(t.rows.empty());

  // The result is the index of the new row, or empty when the peak is refused. Index 0 is a
  // success, hence the comparison with 0u rather than a truth test.
  EXPECT_EQ(t.AddComponentAtTime(2.0f, "x"), 0u);
  EXPECT_FALSE(t.AddComponentAtTime(2.004f, "y"));  // within 0.005 min of a row
  EXPECT_FALSE(t.AddComponentAtTime(1.996f, "y"));
  EXPECT_EQ(t.AddComponentAtTime(2.006f, "z"), 1u);
  // The time 5.0 serves for the spacing check against the rows present; the row that comes back is
  // the remembered "a" with its own time of 1.0.
  EXPECT_EQ(t.AddComponentAtTime(5.0f, "a"), 2u);
  EXPECT_EQ(t.AddComponentAtTime(7.0f, ""), 3u);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[1].RetTime, 2.006f);
  EXPECT_EQ(t.rows[1].Window, 5.0f);
  EXPECT_EQ(t.rows[1].Factor1, 1.0f);
  EXPECT_EQ(t.rows[2].RetTime, 1.0f);  // a known component keeps its own settings
  EXPECT_EQ(t.rows[2].Factor1, 42.0f);
  EXPECT_EQ(t.rows[2].Window, 0.3f);
  EXPECT_EQ(t.rows[3].RetTime, 7.0f);
  EXPECT_EQ(t.rows[3].CompName[0], '\0');
}

TEST(ComponentTable, MatchingCalibrationUpdatesInPlace) {
  ComponentTable t;
  t.rows = {named("b", 2), named("a", 1)};
  t.rows[0].Window = 0.7f;
  t.rows[1].IstdAmount = 3;
  // The component times 1.1 and 2.2 differ from the rows' 1 and 2 on purpose, so an update that
  // copied times would show.
  CalibrationEntry cal = calibration({{"a", 2.0f, 0.5f, 1, 1.1f, 1}, {"b", 3.0f, -1, 1, 2.2f, 0}});
  t.ApplyCalibration(&cal);
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(plat::getField(t.rows[0].CompName), "b");  // order, widths, times and amounts stay
  EXPECT_EQ(t.rows[0].Window, 0.7f);
  EXPECT_EQ(t.rows[0].Factor1, 3.0f);
  EXPECT_EQ(t.rows[0].Factor2, -1.0f);
  EXPECT_EQ(t.rows[1].IsIstd, 1.0f);
  EXPECT_EQ(t.rows[1].IstdAmount, 3.0f);
  EXPECT_EQ(t.rows[1].RetTime, 1.0f);

  // Fewer rows than components match only when the calibration carries group results.
  t.rows = {named("a", 1)};
  // One row faces two components and a group entry. The group entry lets the smaller table count
  // as matching, so "a" gets its factor and no rows are added.
  CalibrationEntry withGroup = calibration(
      {{"a", 2, 0, 1, 1, 0}, {"b", 3, 0, 1, 2, 0}, {firstGroupName(), 4, 0, 1, 200, 0}});
  t.ApplyCalibration(&withGroup);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].Factor1, 2.0f);
}

TEST(ComponentTable, OtherCalibrationRebuildsTableInTimeOrderKeepingEqualTimes) {
  ComponentTable t;
  t.defTimeWindow = 3;
  // "unknown" has no counterpart among the components, so the table cannot match and is rebuilt;
  // both old rows go.
  t.rows = {named("a", 1), named("unknown", 9)};
  CalibrationEntry cal = calibration({{"late", 1, 0, 1, 5.0f, 0},
                                      {"b2", 2, 0, 1, 2.0f, 0},
                                      {"b1", 3, 0, 1, 2.0f, 1},
                                      {"first", 4, 0.5f, 1, 0.5f, 0}});
  t.ApplyCalibration(&cal);
  std::vector<std::string> names;
  for (const auto& r : t.rows) names.push_back(plat::getField(r.CompName));
  // b1 and b2 share the time 2.0. b1 comes first although it was listed second, so a tie follows
  // the order of the keyed components and the sort must be stable.
  EXPECT_EQ(names, (std::vector<std::string>{"first", "b1", "b2", "late"}));
  EXPECT_EQ(t.rows[0].Window, 3.0f);
  EXPECT_EQ(t.rows[0].Factor2, 0.5f);
  EXPECT_EQ(t.rows[1].IsIstd, 1.0f);
  EXPECT_EQ(t.rows[1].WindowKind, 0.0f);

  ComponentTable empty;  // an empty table never matches
  empty.ApplyCalibration(&cal);
  EXPECT_EQ(empty.rows.size(), 4u);

  ComponentTable kept;  // no calibration: only unnamed rows go
  kept.rows = {named("a", 1), ComponentRow()};
  kept.ApplyCalibration(nullptr);
  EXPECT_EQ(kept.rows.size(), 1u);
}

TEST(ComponentTable, RowEditing) {
  ComponentTable t;
  t.defTimeWindow = 2;
  EXPECT_EQ(t.appendRow(), 0u);
  t.rows[0] = named("a", 1);
  EXPECT_EQ(t.insertRow(0), 0u);
  EXPECT_EQ(t.rows[0].Window, 2.0f);
  EXPECT_EQ(t.rows[0].Factor1, 1.0f);
  // An index past the end appends: with two rows present the new one lands at 2.
  EXPECT_EQ(t.insertRow(9), 2u);
  t.rows[2] = named("c", 3);
  EXPECT_FALSE(t.moveUp(0));    // up on the first row
  EXPECT_FALSE(t.moveDown(2));  // down on the last row
  // Rows are now unnamed, a, c. Moving row 2 up gives unnamed, c, a, and moving row 0 down then
  // gives c, unnamed, a, which is why row 1 is removed below.
  EXPECT_TRUE(t.moveUp(2));
  EXPECT_EQ(plat::getField(t.rows[1].CompName), "c");
  EXPECT_TRUE(t.moveDown(0));
  EXPECT_EQ(plat::getField(t.rows[0].CompName), "c");
  // An index out of range is ignored, so the table keeps its three rows.
  t.removeRow(7);
  t.removeRow(1);  // the unnamed row
  ASSERT_EQ(t.rows.size(), 2u);
  // The name guards against a stale index: the time is set if the row at that index still carries
  // it.
  EXPECT_FALSE(t.SetComponentTime(0, "a", 4));  // another name at that row
  EXPECT_TRUE(t.SetComponentTime(1, "a", 4));
  EXPECT_EQ(t.rows[1].RetTime, 4.0f);
  EXPECT_FALSE(t.SetComponentTime(5, "a", 4));
}

TEST(ComponentTable, ImportAndExport) {
  kv::test::TempHome dir;
  ComponentTable t;
  t.rows = {named("a", 1), ComponentRow(), named("b", 2)};
  EXPECT_EQ(t.exportFile(dir / "t.zf"), ComponentSave::Saved);
  // Exporting also drops the unnamed row from the table itself, not just from the file.
  EXPECT_EQ(t.rows.size(), 2u);

  ComponentTable other;
  other.rows = {named("old", 9)};
  ASSERT_TRUE(other.importFile(dir / "t.zf"));
  ASSERT_EQ(other.rows.size(), 2u);
  EXPECT_EQ(plat::getField(other.rows[1].CompName), "b");
  // A file that cannot be read takes nothing away.
  EXPECT_FALSE(other.importFile(dir / "missing.zf"));
  EXPECT_EQ(other.rows.size(), 2u);
  other.clear();
  EXPECT_EQ(other.exportFile(dir / "empty.zf"), ComponentSave::Empty);
  EXPECT_FALSE(plat::fs::exists(dir / "empty.zf"));
}
