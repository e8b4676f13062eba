#pragma once
// CInstView: the condition library tree of the workspace, over "Instcond.pty" in the data
// folder: one item per condition, and the commands of its context menu (menu 150) that add,
// delete, import, rename and edit conditions. Every change reaches the file at once; a failed
// write is reported, and the file, the library and the tree stay as they were. The library's three
// services (the names, a condition by name, storing a condition) serve the condition page, the
// wizard and the summary.
#include <functional>
#include <string>
#include <vector>

#include "instcond/condition_library.h"
#include "workspace/ui/wrksp_view.h"

class CInstSheet;

class CInstView : public CWrkspView {
 public:
  // The library of `folder` (the data folder), read at once.
  explicit CInstView(const std::string& folder, QWidget* parent = nullptr);

  // Services of the other windows.
  std::vector<plat::gbk> LoadInstCondLibrary(bool reload) {
    return library_.LoadInstCondLibrary(reload);
  }
  bool FindInstCond(std::string_view name, kv::InstCondRecord* out) const {
    return library_.FindInstCond(name, out);
  }
  // Stores the condition under its name (replacing one), appends its entry to the file and, for
  // a new name, adds an item.
  void AddInstCond(const kv::InstCondRecord* condition);
  kv::ConditionLibrary& library() { return library_; }

  // Commands of the context menu (renaming is the base's).
  void OnAddInstCond();
  void OnDeleteInstCond();
  void OnDeleteAllInstCond();
  void OnInstCondProperties();
  void OnImportInstCond();
  // The end of a label edit: refused (false) for an empty name or one the library holds.
  bool renameItem(QTreeWidgetItem* item, const QString& newName) override;

  QTreeWidgetItem* itemOf(const QString& name) const;

  // How a sheet runs (tests script it); protection is the base's `permission`.
  std::function<int(CInstSheet&)> runSheet;

 private:
  void FillTree();
  QTreeWidgetItem* AddTreeItem(const QString& name);
  // The sheet of the installed modules.
  void setUpSheet(CInstSheet& sheet) const;
  bool written(bool ok);

  kv::ConditionLibrary library_;
};
