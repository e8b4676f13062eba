#pragma once
// The method library tree of the workspace: one item per stored method, and the commands
// of its context menu that add, edit, rename and delete methods. It is a workspace tree: the
// base shows the menu and runs the label edits. Every change is written to the library file at
// once; a failed write is reported, and the file, the library and the tree stay as they were.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "methods/calibration_catalog.h"
#include "methods/method_library.h"
#include "workspace/ui/wrksp_view.h"

class CAnalysisSheet;

class CAnalysisView : public CWrkspView {
 public:
  // The library of `folder` (the data folder), loaded at once.
  explicit CAnalysisView(const std::string& folder, QWidget* parent = nullptr);

  // Services of the other views.
  std::vector<plat::gbk> LoadMethodLibrary(bool reload);
  bool FindMethod(std::string_view name, kv::AnalysisParam* out) const;
  // Sets the entry of the method's name (replacing one), appends a record and, for a new
  // name, an item.
  void AddMethod(const kv::AnalysisParam* method);
  bool SaveMethodLibrary(const kv::AnalysisParam* method);
  const kv::MethodLibrary& library() const { return library_; }

  // The calibrations the quantitation page offers; until a host sets them, those of the
  // calibration file in the data folder, read for each sheet.
  void setCalibrations(std::vector<kv::CalibrationEntry> catalog) { catalog_ = std::move(catalog); }
  // Where the calibrations come from when none were set (the main frame's cache); without
  // one they are read from the data folder each time.
  void setCalibrationSource(std::function<std::vector<kv::CalibrationEntry>()> source) {
    source_ = std::move(source);
  }
  std::vector<kv::CalibrationEntry> calibrations() const;

  // Commands of the context menu (renaming is the base's).
  void OnAddMethod();
  void OnDeleteMethod();
  void OnDeleteAllMethods();
  void OnProperties();
  // The end of a label edit: refused (false) for an empty name or one the library holds.
  bool renameItem(QTreeWidgetItem* item, const QString& newName) override;

  QTreeWidgetItem* itemOf(const QString& name) const;

  // How a sheet runs (tests script it); protection is the base's `permission`.
  std::function<int(CAnalysisSheet&)> runSheet;

 private:
  QTreeWidgetItem* appendItem(const QString& name);
  // Reports a write that failed.
  bool written(bool ok);

  std::string folder_;
  kv::MethodLibrary library_;
  std::optional<std::vector<kv::CalibrationEntry>> catalog_;
  std::function<std::vector<kv::CalibrationEntry>()> source_;
};
