#pragma once
// What the calibration window works on, without widgets: all calibrations of the workstation,
// the current one, its component list as the list box shows it, its standards as table rows for
// the selected component, and every change the analyst makes (new and deleted calibrations,
// standards added from chromatogram files and removed, concentrations, internal standards and
// their order, the two fit options). After each change the lines are fitted again.
// Texts are GBK; paths of chromatogram files are the file system's (UTF-8).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/src_file.h"
#include "methods/adjust_records.h"
#include "methods/calib_curve.h"
#include "plat/core/gbk.h"

namespace kv {

enum class AddStandardResult {
  Added,            // with the named peaks of its results
  AddedNoPoints,    // its results name no peak: a standard without points, as the analyst may
                    // still want to see it listed (and name its components, then read it again)
  AddedUnreadable,  // not a chromatogram or no readable record: listed without points too
  AlreadyListed,    // a standard of that file name is in the table (from whichever folder)
  PathUnusable,     // the path does not fit the record's 255 bytes of GBK: nothing added
  NoCalibration,
};

// One standard's row of the table for the selected component.
struct StandardRow {
  std::vector<plat::gbk> cells;
  bool drawn = false;  // its point has a concentration and is on the curve
};

// One step of saving the lines into the standards' own chromatogram files.
struct StandardSave {
  std::string path;  // UTF-8
  const AdjustSample* standard = nullptr;
  bool updateProject = false;  // the first standard of its project
  bool offerExport = false;    // the first standard of all
};

class CalibrationTable {
 public:
  static constexpr int kNone = -1;

  // How a standard's chromatogram is read: its record with its peaks and groups. Until one is
  // set, the results stored with the file; the program's reader also integrates a file stored
  // without results.
  using StandardReader = std::function<SrcStatus(const std::string& path, SrcFile& file)>;
  void setStandardReader(StandardReader reader) { reader_ = std::move(reader); }

  // ---- calibrations, in file order ----
  void setCalibrations(std::vector<AdjustInfo> list);
  const std::vector<AdjustInfo>& calibrations() const { return list_; }
  std::vector<plat::gbk> calibrationNames() const;
  int current() const { return current_; }
  AdjustInfo* calibration();
  const AdjustInfo* calibration() const;
  // Makes `index` current (none outside the list) and selects its first component.
  void select(int index);
  // A new calibration, or the one whose name equals `name` regardless of case; it becomes
  // current. The name is cut to its field at a character boundary. Returns its index.
  int create(std::string_view name, QuantMethod method);
  // Removes the calibration and selects the first one that is left (none when empty).
  void remove(int index);

  // ---- components, as the list box shows them ("*" marks an internal standard) ----
  const std::vector<plat::gbk>& componentRows() const { return rows_; }
  int componentRow() const { return componentRow_; }
  void selectComponent(int row);
  // The selected component's name (empty when none).
  plat::gbk componentName() const;
  // Turns the component of list row `row` into an internal standard or back; every line is
  // fitted again. False when there is no such row.
  bool toggleInternalStandard(int row);
  // Moves the component of list row `row` one row up (step -1) or down (+1); with the
  // internal-standard method every line is fitted again, since a component refers to the
  // internal standard above it. False when the move is not possible.
  bool moveComponent(int row, int step);

  // ---- standards ----
  AddStandardResult addStandard(const std::string& path);
  // Reads every standard's file again, since its results may have changed or been made since it
  // was added: its points are replaced, each keeping the concentration given to its name. A
  // file that cannot be read keeps its points; their paths (UTF-8) are returned. The lines are
  // not fitted here.
  std::vector<std::string> rereadStandards();
  bool removeStandard(int index);
  int standardCount() const;

  // ---- the table and the curve of the selected component ----
  std::vector<plat::gbk> columnTitles() const;
  std::vector<StandardRow> rows() const;
  CalibCurve curve() const;
  // The curve of the named component; with everyPoint also the points without a
  // concentration (as the print-out shows them).
  CalibCurve curveOf(const plat::gbk& name, bool everyPoint) const;
  // One curve per component entry of the current calibration, in list order, for printing.
  std::vector<CalibCurve> printedCurves() const;

  // ---- concentrations and options ----
  // A typed concentration (read as the C library reads a number) for the selected component's
  // point of standard `index`. False when that standard has no such point: nothing is stored.
  bool setConcentration(int index, std::string_view text);
  // The points of standard `index` as the concentration dialog returns them, and its unit.
  void setConcentrations(int index, const std::vector<AdjustPoint>& points, int unit);
  void setAverage(bool on);
  void setThroughOrigin(bool on);
  // Line form 1, every line fitted, the first component selected.
  void recalculate();

  // Where "save components" writes: each standard's file, in standard order.
  std::vector<StandardSave> savePlan(
      const std::function<std::string(const std::string& path)>& projectOf) const;

 private:
  // The points of the chromatogram at `path` for the current calibration, which takes in the
  // components they name; with setsBasis its response basis becomes the chromatogram's. None
  // when the file is no readable chromatogram.
  std::optional<std::vector<AdjustPoint>> readPoints(const std::string& path, bool setsBasis);
  void fillComponentRows();
  void refitAll();
  int componentOfRow(int row) const;

  StandardReader reader_ = [](const std::string& path, SrcFile& file) {
    return readSrcFile(path, file, SrcReadDepth::Results, false);
  };
  std::vector<AdjustInfo> list_;
  int current_ = kNone;
  std::vector<plat::gbk> rows_;
  std::vector<int> rowComponent_;  // list row -> component entry
  int componentRow_ = kNone;
};

}  // namespace kv
