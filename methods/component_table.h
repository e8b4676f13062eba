#pragma once
// The component table of a method as its page edits it: the rows in table order, the window
// given to new rows and the "several peaks per component" flag.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "methods/calibration_catalog.h"
#include "methods/component_file.h"

namespace kv {

class ComponentTable {
 public:
  std::vector<ComponentRow> rows;
  std::uint8_t defTimeWindow = 5;
  std::int16_t allowSameComponent = 0;

  // A row with the values of a new table row. (The empty name is a literal: a null view must
  // never reach the field copy.)
  ComponentRow newRow(std::string_view name = "") const {
    return ComponentRow::newRow(name, defTimeWindow);
  }

  // Drops rows without a name (what confirming the table does).
  void removeUnnamed();

  // Row editing. Indices count from 0; an index out of range changes nothing.
  std::size_t appendRow();                // a new row at the end
  std::size_t insertRow(std::size_t at);  // a new row before `at` (at the end past it)
  void removeRow(std::size_t at);
  bool moveUp(std::size_t at);    // swaps with the row above
  bool moveDown(std::size_t at);  // swaps with the row below
  void clear() { rows.clear(); }
  // A component marker dragged to `time`: row `at` takes it when it carries exactly `name`.
  bool SetComponentTime(std::size_t at, std::string_view name, float time);

  // Taking the peaks of a result: the rows so far are kept aside as the known components and
  // the table starts empty; each peak is then offered with AddComponentAtTime.
  void beginTakePeaks();
  // Adds a row for a peak at `time` (minutes) unless a row lies within 0.005 min of it. A known
  // component of that name comes back with its own settings; any other peak becomes a new row
  // at the peak's time. Returns the index of the added row.
  std::optional<std::size_t> AddComponentAtTime(float time, std::string_view name);

  // A calibration chosen for the method (none: the empty entry or a calibration no longer
  // listed). When every row is a calibrated component and the calibration has as many
  // components (or carries group results), marks and factors are updated in place; otherwise
  // the table becomes the calibration's components in retention-time order.
  void ApplyCalibration(const CalibrationEntry* calibration);

  // ".zf" files. Importing replaces the table by the file's rows; a file that cannot be read
  // leaves the table as it was (false). Exporting drops unnamed rows first; an empty table
  // writes nothing.
  bool importFile(const std::string& path);
  ComponentSave exportFile(const std::string& path);

  // The row of exactly that name.
  const ComponentRow* find(std::string_view name) const;

 private:
  std::vector<ComponentRow> known_;
};

// Name of the first group result ("组_A" in GBK), which marks a calibration with group results.
plat::gbk firstGroupName();

}  // namespace kv
