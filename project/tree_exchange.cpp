// The project tree's exchange of methods and conditions with their libraries, and the files
// whose reports are printed.
#include "plat/core/gbk.h"
#include "project/project_tree_model.h"
#include "project/src_record.h"
#include "project/texts.h"

namespace kv {

bool ProjectTreeModel::exportPart(const ItemRef& item, RecordPart part, RecordLibraries& libraries,
                                  TreeInteraction& ui) {
  if (item.project.empty()) return false;
  AnalysisRecord source;
  if (item.kind() == ItemKind::File) {
    const std::string path = filePath(item);
    // An unreadable record would go into the library as an empty method under the typed name,
    // replacing a stored one of that name.
    if (path.empty() || readSrcRecord(path, source) != SrcStatus::Ok) {
      ui.inform(txt::project::exchangeUnreadable, path.empty() ? item.file : path);
      return false;
    }
  } else {
    const auto record = store_.record(item.project);
    if (!record) {
      ui.inform(txt::project::unreadableRecord, item.project);
      return false;
    }
    source = *record;
  }
  const auto name = ui.askLibraryName(part, partName(source, part));
  if (!name || name->empty()) return false;
  setPartName(source, part, *name);
  if (!libraries.add(part, source)) {
    ui.inform(txt::project::notStored, partName(source, part));
    return false;
  }
  return true;
}

bool ProjectTreeModel::importPart(const ItemRef& item, RecordPart part, RecordLibraries& libraries,
                                  TreeInteraction& ui) {
  if (item.project.empty()) return false;
  const bool intoFile = item.kind() == ItemKind::File;
  const std::string path = intoFile ? filePath(item) : std::string();
  if (intoFile) {
    if (path.empty()) return false;
    // The window would write its own record back over the imported one.
    if (ui.isFileOpen(path)) {
      ui.inform(txt::project::openInWindow, path);
      return false;
    }
  } else if (!store_.record(item.project)) {
    ui.inform(txt::project::unreadableRecord, item.project);
    return false;
  }
  if (!passProtection(ui)) return false;
  const auto chosen = ui.chooseLibraryEntry(part, libraries.names(part));
  if (!chosen) return false;
  AnalysisRecord entry;
  if (!libraries.find(part, *chosen, entry)) {
    ui.inform(txt::project::notInLibrary, *chosen);
    return false;
  }

  if (intoFile) {
    // Rewritten whole beside the old file: the stored results stay behind the new record.
    const SrcStatus s = editSrcRecord(path, [&](AnalysisRecord& r) {
      copyPart(entry, r, part);
      return true;
    });
    if (s != SrcStatus::Ok) ui.inform(txt::project::exchangeUnreadable, path);
    return s == SrcStatus::Ok;
  }

  // A method is asked for once more before it replaces the project's.
  if (part == RecordPart::Method && !passProtection(ui)) return false;
  const auto record = store_.record(item.project);
  if (!record) return false;
  AnalysisRecord changed = *record;
  copyPart(entry, changed, part);
  const StoreStatus s = part == RecordPart::Method ? store_.UpdateProjectMethod(changed)
                                                   : store_.UpdateProjectInstCond(changed);
  if (s != StoreStatus::Ok) {
    ui.inform(refusalMessage(s), item.project);
    return false;
  }
  if (plat::equalsNoCase(item.project, store_.GetCurrentProjectName(0))) ui.currentRecordChanged();
  return true;
}

std::vector<std::string> ProjectTreeModel::selectedFilePaths(
    const std::vector<ItemRef>& selection) const {
  std::vector<std::string> paths;
  for (const auto& item : selection)
    if (const std::string path = filePath(item); !path.empty()) paths.push_back(path);
  return paths;
}

}  // namespace kv
