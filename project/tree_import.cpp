// The project tree's imports: data files of other systems written as chromatogram files, and
// chromatogram files copied or moved into a project.
#include <algorithm>
#include <filesystem>

#include "data/src_file.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "project/data_import.h"
#include "project/importers.h"
#include "project/names.h"
#include "project/project_services.h"
#include "project/project_tree_model.h"
#include "project/texts.h"

namespace kv {

namespace {

// A path of the file system (from a file dialog) as the messages show it.
std::string shown(const std::string& path) { return plat::utf8ToGbk(path); }

// Tells the analyst why a read gave nothing usable; false when the import stops.
bool readUsable(const ImportedData& data, const std::string& file, TreeInteraction& ui) {
  switch (data.problem) {
    case ImportProblem::None:
    case ImportProblem::Short:
      break;
    case ImportProblem::OpenFailed:
      ui.inform(txt::project::importOpenFailed, shown(file));
      return false;
    case ImportProblem::FileTypeError:
      ui.inform(txt::project::importFileType, {});
      return false;
    case ImportProblem::FileVersionError:
      ui.inform(txt::project::importFileVersion, {});
      return false;
    case ImportProblem::Damaged:
      ui.inform(txt::project::importDamaged, shown(file));
      return false;
    case ImportProblem::ScanTooShort:
      ui.inform(txt::project::importScanTooShort, shown(file));
      return false;
  }
  // Without samples no chromatogram file is made.
  if (data.samples.empty()) {
    ui.inform(txt::project::importNoSamples, shown(file));
    return false;
  }
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::optional<ItemRef> ProjectTreeModel::importData(const ItemRef& selected, int source,
                                                    const std::string& file, TreeInteraction& ui) {
  const std::string folder = store_.isOpen(selected.project) ? itemFolder(selected) : std::string();
  if (folder.empty()) {
    refuseFolder(selected, ui);
    return std::nullopt;
  }
  const std::string path = ui.importFileName(folder);
  if (path.empty()) {
    ui.inform(txt::project::importNoName, {});
    return std::nullopt;
  }
  // The project and group that list the file are those of its own path.
  std::string group;
  const std::string project = GetProjectNameOfFile(store_, path, &group);
  if (project.empty()) {
    ui.inform(txt::project::selectProject, {});
    return std::nullopt;
  }

  const ImportSource& reader = importSource(source);
  ImportedData data;
  if (reader.read) data = reader.read(file);
  if (!readUsable(data, file, ui)) return std::nullopt;
  // A safety copy of this program takes the sampling rate of the channel that acquires into
  // the project.
  if (source == 0) {
    for (int slot = 0; slot < 2; ++slot) {
      if (project != store_.GetCurrentProjectName(slot)) continue;
      const int rate = ui.sampleRate(slot);
      if (rate <= 0) continue;  // unknown: no interval can come of it
      data.interval = std::max(1, 1000 / rate);
      break;
    }
  }

  const SrcStatus written = WriteImportedSrc(path, data, store_, project);
  if (written != SrcStatus::Ok) {
    ui.inform(txt::project::diskFailed, path);
    return std::nullopt;
  }
  const std::string name = plat::fileNameOf(path);
  store_.AddSampleFile(project, name, group);
  sync();
  if (source == 0)
    store_.audit(plat::fmt("Load temp data to  Current Project[%s],file[%s]", project, path));
  if (data.problem == ImportProblem::Short) ui.inform(txt::project::importShort, shown(file));
  if (data.timeUnitAssumed) {
    const bool seconds = data.timeUnit == TimeUnit::Seconds;
    store_.audit(
        plat::fmt("Text import of [%s] into [%s]: no unit beside the time column, %s assumed", file,
                  path, seconds ? "seconds" : "minutes"));
    ui.inform(seconds ? txt::project::importAssumedSeconds : txt::project::importAssumedMinutes,
              shown(file));
  }
  return ItemRef{project, group, name};
}

std::vector<ItemRef> ProjectTreeModel::transferChromatograms(const ItemRef& selected,
                                                             const std::vector<std::string>& paths,
                                                             bool move, TreeInteraction& ui) {
  std::vector<ItemRef> arrived;
  // A move takes files away from where they were: protected like deleting.
  if (move && !passProtection(ui)) return arrived;
  const std::string folder = store_.isOpen(selected.project) ? itemFolder(selected) : std::string();
  if (folder.empty()) {
    refuseFolder(selected, ui);
    return arrived;
  }
  for (const std::string& path : paths) {
    const std::string name = plat::fileNameOf(path);
    const auto target = childPath(folder, name, kFileNameBytes);
    if (!target || !isSrcName(name) || !IsSrcFile(path)) {
      ui.inform(txt::project::notChromatogram, shown(path));
      continue;
    }
    bool replace = false;
    if (plat::fs::exists(*target)) {
      if (sameFile(path, *target)) continue;  // already there
      // A copy never replaces a file; a move replaces one only when the analyst says so.
      if (!move) {
        ui.inform(txt::project::fileExists, *target);
        continue;
      }
      if (ui.isFileOpen(*target)) {
        ui.inform(txt::project::openInWindow, *target);
        continue;
      }
      if (!ui.confirm(txt::project::askReplaceFile, *target)) continue;
      replace = true;
    }
    // A window keeps the path of its file: an open file is not moved away under it.
    if (move && ui.isFileOpen(path)) {
      ui.inform(txt::project::openInWindow, shown(path));
      continue;
    }
    const std::optional<ItemRef> from = move ? FindSampleItem(path) : std::nullopt;
    const bool done =
        move ? plat::fs::moveFile(path, *target, replace) : plat::fs::copyNoReplace(path, *target);
    if (!done) {
      ui.inform(txt::project::diskFailed, shown(path));
      continue;
    }
    if (from) store_.LoadProjectFolder(from->project);
    store_.AddSampleFile(selected.project, name, selected.group);
    arrived.push_back({selected.project, selected.group, name});
  }
  sync();
  return arrived;
}

}  // namespace kv
