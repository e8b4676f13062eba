#include "project/project_services.h"

#include <sys/stat.h>

#include <algorithm>

#include "data/project_files.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "project/names.h"

namespace kv {

namespace {

// A directory entry as it is, without following a link.
bool entryExists(const std::string& path, bool* isDir = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (isDir) *isDir = S_ISDIR(st.st_mode);
  return true;
}

void reloadLists(ProjectStore& store, const std::string& project) {
  if (store.isOpen(project)) store.LoadProjectFolder(project);
}

}  // namespace

bool isSrcName(std::string_view name) {
  return name.size() > 4 && plat::toLowerGbk(name.substr(name.size() - 4)) == ".src";
}

bool ensureDataFolder() {
  const std::string folder = ProjectStore::dataFolder();
  EnsureFolder(folder);  // false when it exists already
  if (!plat::fs::isDirectory(folder)) return false;
  if (plat::fs::exists(plat::joinPath(folder, kProjectCfgName))) return true;
  // Other parts of the program make the folder too, so a new data folder is told by its
  // content: without any project a missing list loses nothing, and the installation's empty
  // list is made. With projects, the list went missing and stays missing (it is reported).
  for (const auto& sub : plat::fs::listFolders(folder)) {
    const std::string path = plat::joinPath(folder, sub);
    if (plat::fs::exists(plat::joinPath(path, kProjectPtyName)) || HasLinkFile(path)) return true;
  }
  WriteProjectCfg(folder, {});
  return true;
}

bool IsProjectFolder(const std::string& folder) {
  return plat::fs::isExactlyArchive(plat::joinPath(folder, kProjectPtyName));
}

std::string GetProjectNameOfFile(const ProjectStore& store, const std::string& path,
                                 std::string* group) {
  if (group) group->clear();
  const std::string folder = plat::folderOf(path);
  if (folder.empty()) return {};
  std::string inGroup;
  const std::string project = store.projectOfFolder(folder, &inGroup);
  if (project.empty() || !IsProjectFolder(store.projectFolder(project))) return {};
  if (inGroup.empty()) return project;
  // A sub-folder of the project counts only when it is one of its groups.
  const auto groups = store.groupsOf(project);
  const auto it = std::find(groups.begin(), groups.end(), inGroup);
  if (it == groups.end()) {
    // Folder names compare without case, as the real folder did: find the group as listed.
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const std::string& g) {
      return plat::equalsNoCase(g, inGroup);
    });
    if (same == groups.end()) return {};
    inGroup = *same;
  }
  if (group) *group = inGroup;
  return project;
}

std::vector<std::string> GetOtherProjectNames(const ProjectStore& store,
                                              const std::vector<std::string>& viewOrder) {
  const std::string current = store.GetCurrentProjectName(0);
  std::vector<std::string> out;
  for (const auto& name : viewOrder)
    if (store.isOpen(name) && !plat::equalsNoCase(name, current)) out.push_back(name);
  return out;
}

std::vector<std::string> GetGroupNames(const ProjectStore& store, const std::string& project) {
  return store.groupsOf(project.empty() ? store.GetCurrentProjectName(0) : project);
}

std::string sampleFilePath(const ProjectStore& store, const std::string& project,
                           const std::string& group, const std::string& file) {
  if (!store.isOpen(project) || !isSrcName(file)) return {};
  const std::string folder = store.GetGroupFolder(project, group);
  if (folder.empty()) return {};
  return childPath(folder, file, kFileNameBytes).value_or(std::string());
}

FileStatus deleteSampleFile(ProjectStore& store, const std::string& project,
                            const std::string& group, const std::string& file) {
  const std::string path = sampleFilePath(store, project, group, file);
  if (path.empty()) return FileStatus::InvalidName;
  bool isDir = false;
  if (!entryExists(path, &isDir)) return FileStatus::Missing;
  if (isDir) return FileStatus::InvalidName;
  // The entry itself (a link too, never the file it names), reached through the project's real
  // folders only.
  const std::optional<ProjectPlace> place = store.placeOf(project, group);
  if (!place || !plat::fs::removeEntryBeneath(place->root, place->inside, file)) {
    store.audit("File not deleted: " + path);
    return FileStatus::Failed;
  }
  store.audit("Delete file[" + path + "]");
  reloadLists(store, project);
  return FileStatus::Ok;
}

FileStatus deleteProjectFiles(ProjectStore& store, const std::string& project) {
  if (!store.isOpen(project)) return FileStatus::InvalidName;
  const std::string folder = store.projectFolder(project);
  const std::optional<ProjectPlace> place = store.placeOf(project);
  if (folder.empty() || !place) return FileStatus::InvalidName;
  // Only the project's own files: never through a link to another folder.
  const std::optional<bool> removed =
      plat::fs::removeFilesBeneath(place->root, place->inside, "*.src");
  if (!removed) {
    store.audit("Project folder is not a folder of the data folder, nothing deleted: " + folder);
    return FileStatus::InvalidName;
  }
  if (!*removed) store.audit("Chromatogram files of a project not all deleted: " + folder);
  reloadLists(store, project);
  return *removed ? FileStatus::Ok : FileStatus::Failed;
}

FileStatus renameSampleFile(ProjectStore& store, const std::string& project,
                            const std::string& group, const std::string& file,
                            const std::string& newName) {
  const std::string from = sampleFilePath(store, project, group, file);
  const std::string to = sampleFilePath(store, project, group, newName);
  if (from.empty() || to.empty() || !isValidFileName(newName)) return FileStatus::InvalidName;
  if (newName == file) return FileStatus::Ok;
  if (!entryExists(from)) return FileStatus::Missing;
  if (!plat::fs::moveNoReplace(from, to)) {
    if (entryExists(to)) return FileStatus::Exists;
    store.audit("File not renamed: " + from);
    return FileStatus::Failed;
  }
  reloadLists(store, project);
  return FileStatus::Ok;
}

std::shared_ptr<AnalysisRecord> recordToSend(ProjectStore& store) {
  const std::string current = store.GetCurrentProjectName(0);
  if (current.empty() || !store.record(current)) return nullptr;
  return store.GetCurrentProjectRecord(0);
}

}  // namespace kv
