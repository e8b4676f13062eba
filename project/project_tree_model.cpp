/*
 * Keeps the list of projects, groups and files that the project tree displays, and carries out the
 * tree's commands on the store. A command checks its preconditions (password, running acquisition,
 * current project or group, files open in windows), calls the store or a sample file function,
 * reports a refusal through TreeInteraction, and then calls sync() to bring the list in line with
 * the store again. The store remains the source of truth: apart from a project's name after a
 * rename, nodes are changed only by copying from it. Items are addressed by name through ItemRef,
 * so a reference may outlive its item and is looked up again before use.
 */
#include "project/project_tree_model.h"

#include <algorithm>
#include <filesystem>

#include "data/project_files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "project/names.h"
#include "project/project_services.h"
#include "project/texts.h"
#include "data/texts.h"

namespace kv {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A folder compared through its real path, so that a link or "x/.." does not hide where it is.
std::string canonical(const std::string& folder) {
  // weakly_canonical also accepts a path whose last parts do not exist yet. When it fails, the
  // folder is compared as it was given instead of raising an exception.
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(folder, ec);
  return ec ? folder : p.string();
}

// The data folder itself counts as well as whatever lies below it. Both sides go through
// canonical(), because comparing a resolved path with an unresolved one would miss a match.
bool inDataFolder(const std::string& folder) {
  const std::string data = canonical(ProjectStore::dataFolder());
  const std::string f = canonical(folder);
  return plat::equalsNoCase(f, data) || plat::isInside(data, f);
}

}  // namespace

// Statuses without a case of their own, such as WriteFailed, NotLoaded and NoRecord, end in the
// general disk message. A caller for which one of these means something else has to handle it
// before asking here, as setCurrentProject does with NoRecord and closeProjects with NotLoaded.
plat::TextId refusalMessage(StoreStatus s) {
  switch (s) {
    case StoreStatus::InvalidName:
      return txt::project::invalidName;
    case StoreStatus::Duplicate:
      return txt::project::duplicateProject;
    case StoreStatus::IsCurrent:
      return txt::project::currentProjectKept;
    case StoreStatus::Unreadable:
      return txt::project::unreadableRecord;
    case StoreStatus::InDataFolder:
      return txt::project::alreadyInDataFolder;
    case StoreStatus::FolderMissing:
      return txt::project::folderMissing;
    case StoreStatus::LinkRefused:
      return txt::project::linkRefused;
    default:
      return txt::project::diskFailed;
  }
}

namespace {

plat::TextId refusal(StoreStatus s) { return refusalMessage(s); }

// Whether the refusal of a rename is about the typed name, not the item's folder.
bool namesNewText(StoreStatus s) {
  return s != StoreStatus::FolderMissing && s != StoreStatus::LinkRefused;
}

// A typed name that can be a folder or file name of its kind; otherwise the analyst is told why.
bool usableName(const std::string& name, std::size_t maxBytes, TreeInteraction& ui) {
  const plat::NameProblem problem = plat::componentProblem(name, maxBytes);
  if (problem == plat::NameProblem::None) return true;
  ui.refuseName(name, problem, maxBytes);
  return false;
}

}  // namespace

// Takes over what the store has open at this moment; a store loaded afterwards shows up only after
// another sync().
ProjectTreeModel::ProjectTreeModel(ProjectStore& store) : store_(store) { sync(); }

// Rebuilds everything in the node except its name, which must be set beforehand because all
// lookups use it. The current marks follow channel 0 alone, while the guards on closing and
// deleting look at channels 0 and 1. A project that is no longer open gets an empty file list.
void ProjectTreeModel::fill(TreeProject& node) const {
  node.groups.clear();
  const std::string current = store_.GetCurrentProjectName(0);
  const std::string currentGroup = store_.GetCurrentGroupName(0);
  node.current = node.name == current;
  for (const auto& g : store_.groupsOf(node.name))
    node.groups.push_back({g, store_.groupFiles(node.name, g), node.current && g == currentGroup});
  const auto& open = store_.openProjects();
  const auto it = open.find(node.name);
  node.files = it == open.end() ? std::vector<std::string>() : it->second;
}

// Works in three steps: drop closed projects, refill those that stay, append newly open ones. The
// store's map is sorted by name but the tree is not: with B shown and A opened later, the tree
// reads B, A. Nodes may move in memory here, so pointers from findProject() must not be kept
// across a call.
void ProjectTreeModel::sync() {
  const auto& open = store_.openProjects();
  std::erase_if(projects_, [&](const TreeProject& p) { return !open.count(p.name); });
  for (auto& p : projects_) fill(p);
  for (const auto& [name, files] : open) {
    if (findProject(name)) continue;
    TreeProject node;
    node.name = name;
    fill(node);
    projects_.push_back(std::move(node));
  }
}

std::vector<std::string> ProjectTreeModel::projectOrder() const {
  std::vector<std::string> out;
  for (const auto& p : projects_) out.push_back(p.name);
  return out;
}

// ---- lookups ---------------------------------------------------------------------------------

const TreeProject* ProjectTreeModel::findProject(std::string_view name) const {
  // A linear search with exact, case-sensitive comparison, like the store's map of open projects.
  // The pointer returned points into projects_.
  for (const auto& p : projects_)
    if (p.name == name) return &p;
  return nullptr;
}

// Answers from the lists of the last sync(), not from the disk. An empty group means the project's
// own level and an empty file means the container itself, so {P, "", ""} asks for project P and
// {P, g, ""} for its group g.
bool ProjectTreeModel::exists(const ItemRef& item) const {
  const TreeProject* p = findProject(item.project);
  if (!p) return false;
  if (item.group.empty()) return item.file.empty() || contains(p->files, item.file);
  for (const auto& g : p->groups)
    if (g.name == item.group) return item.file.empty() || contains(g.files, item.file);
  return false;
}

// Empty when the store can name no usable folder, for instance when a linked project's folder is
// gone; callers must check before building a path on it.
std::string ProjectTreeModel::itemFolder(const ItemRef& item) const {
  return store_.GetGroupFolder(item.project, item.group);
}

std::string ProjectTreeModel::filePath(const ItemRef& item) const {
  if (item.kind() != ItemKind::File) return {};
  return sampleFilePath(store_, item.project, item.group, item.file);
}

// The store's folder lookup gives project and group, and the last part of the path gives the file.
// The result is still checked against the tree, since a folder can belong to a project while the
// file is not in its list.
std::optional<ItemRef> ProjectTreeModel::FindSampleItem(const std::string& path) const {
  std::string group;
  const std::string project = GetProjectNameOfFile(store_, path, &group);
  if (project.empty()) return std::nullopt;
  ItemRef ref{project, group, plat::fileNameOf(path)};
  if (!exists(ref)) return std::nullopt;
  return ref;
}

// ---- menus -----------------------------------------------------------------------------------

const std::vector<TreeCommand>& ProjectTreeModel::menuCommands(TreeMenu menu) {
  using enum TreeCommand;
  // The order matters beyond the display: menuEntries() disables by position when several items
  // are selected. Here position 10 is DeleteProjectFiles, so inserting or removing an entry before
  // it means adjusting that limit too.
  static const std::vector<TreeCommand> project = {
      NewProject,      DeleteProject, OpenProject,        CloseProject,
      Separator,       Protect,       Separator,          NewGroup,
      DeleteAllGroups, Separator,     DeleteProjectFiles, Separator,
      ImportData,      ImportProject, ImportChromatogram, MoveChromatogram,
      Separator,       ImportMethod,  ImportInstCond,     ExportMethod,
      ExportInstCond,  Separator,     SetCurrentProject,  Separator,
      Rename,          Separator,     Properties};
  // Positions 0 and 1, DeleteFiles and PrintReport, are the ones that stay enabled for several
  // files.
  static const std::vector<TreeCommand> file = {DeleteFiles,  PrintReport,    ImportMethod,
                                                ExportMethod, ExportInstCond, Separator,
                                                Rename,       Separator,      Properties};
  // Position 5 is the separator after DeleteGroupFiles; the import and move commands behind it are
  // for a single group.
  static const std::vector<TreeCommand> group = {
      SetCurrentGroup, ClearCurrentGroup, Separator,          DeleteGroup,     DeleteGroupFiles,
      Separator,       ImportData,        ImportChromatogram, MoveChromatogram};
  switch (menu) {
    case TreeMenu::SampleFile:
      return file;
    case TreeMenu::Group:
      return group;
    case TreeMenu::Project:
      break;
  }
  return project;
}

// The first selected item decides the menu, even when the selection mixes kinds. The commands
// therefore have to skip items of other kinds themselves, as deleteGroups and deleteFiles do.
TreeMenu ProjectTreeModel::menuFor(const std::vector<ItemRef>& selection) const {
  if (selection.empty()) return TreeMenu::Project;
  switch (selection.front().kind()) {
    case ItemKind::File:
      return TreeMenu::SampleFile;
    case ItemKind::Group:
      return TreeMenu::Group;
    case ItemKind::Project:
      break;
  }
  return TreeMenu::Project;
}

// Starts each entry enabled and unchecked, then only takes away. The rules for several items go by
// position in the command list, the others by command.
std::vector<MenuEntry> ProjectTreeModel::menuEntries(const std::vector<ItemRef>& selection,
                                                     TreeInteraction& ui) const {
  const TreeMenu menu = menuFor(selection);
  const bool several = selection.size() > 1;
  const bool acquiring = anyAcquiring();
  std::vector<MenuEntry> out;
  const auto& commands = menuCommands(menu);
  for (std::size_t pos = 0; pos < commands.size(); ++pos) {
    MenuEntry e{commands[pos], true, false};
    switch (menu) {
      case TreeMenu::Project:
        if (several && pos >= 10) e.enabled = false;
        // Changing the project during a run would redirect the channels' data. With several items
        // selected, the position rule above has already disabled this command.
        if (!several && e.command == TreeCommand::SetCurrentProject && acquiring) e.enabled = false;
        if (e.command == TreeCommand::Protect) e.checked = protected_;
        // Commands on an item need one: with nothing selected only the store-wide ones stay.
        if (selection.empty() && e.command != TreeCommand::NewProject &&
            e.command != TreeCommand::OpenProject && e.command != TreeCommand::ImportProject &&
            e.command != TreeCommand::Protect)
          e.enabled = false;
        break;
      case TreeMenu::SampleFile:
        if (several && pos >= 2) e.enabled = false;
        // Compared by the file's full path, so a file of the same name in another group does not
        // block the import.
        if (!several && e.command == TreeCommand::ImportMethod &&
            isOpenInWindow(selection.front(), ui))
          e.enabled = false;
        break;
      case TreeMenu::Group:
        if ((e.command == TreeCommand::SetCurrentGroup ||
             e.command == TreeCommand::ClearCurrentGroup) &&
            (several || acquiring))
          e.enabled = false;
        if (several && pos >= 5) e.enabled = false;
        break;
    }
    // Separators fall under the position rules as well, so their enabled state is restored last.
    if (e.command == TreeCommand::Separator) e.enabled = true;
    out.push_back(e);
  }
  return out;
}

// ---- label editing ---------------------------------------------------------------------------

bool ProjectTreeModel::holdsOpenFile(const ItemRef& item, TreeInteraction& ui) const {
  const TreeProject* p = findProject(item.project);
  if (!p) return false;
  // Tests one list of files, with an empty group for the project's own. A project item is checked
  // with its own files and those of all its groups, a group item with that group's files alone,
  // since renaming a folder changes the path of every file below it.
  const auto anyOpen = [&](const std::string& group, const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& f) {
      return isOpenInWindow({item.project, group, f}, ui);
    });
  };
  if (item.group.empty() && anyOpen({}, p->files)) return true;
  for (const auto& g : p->groups)
    if ((item.group.empty() || g.name == item.group) && anyOpen(g.name, g.files)) return true;
  return false;
}

bool ProjectTreeModel::renamable(const ItemRef& item, TreeInteraction& ui) const {
  if (!exists(item)) return false;
  switch (item.kind()) {
    case ItemKind::Project:
      // The next run's folder must not move under a running acquisition; an open window keeps
      // the path of its file.
      if (anyAcquiring() && isCurrentOfStation(item.project)) return false;
      return !holdsOpenFile(item, ui);
    case ItemKind::Group:
      // Only the group that is current together with its project is held; other groups of the same
      // project can still be renamed during a run.
      if (anyAcquiring() && isCurrentGroupOfStation(item.project, item.group)) return false;
      return !holdsOpenFile(item, ui);
    case ItemKind::File:
      return !isOpenInWindow(item, ui);
  }
  return false;
}

bool ProjectTreeModel::isOpenInWindow(const ItemRef& item, TreeInteraction& ui) const {
  // A file whose folder cannot be named is in no window.
  const std::string path = filePath(item);
  return !path.empty() && ui.isFileOpen(path);
}

std::optional<std::size_t> ProjectTreeModel::beginLabelEdit(const ItemRef& item,
                                                            TreeInteraction& ui) const {
  // Renamability is tested first, so the password is not asked for an item that could not be
  // edited anyway. No value means that editing must not start; otherwise the result is the byte
  // limit for the edit field.
  if (!renamable(item, ui) || !passProtection(ui)) return std::nullopt;
  return kLabelEditBytes;
}

// Returns whether the new name was taken, so that the caller can keep or restore the label. Empty
// or unchanged text ends quietly, without a message or a sync.
bool ProjectTreeModel::endLabelEdit(const ItemRef& item, const std::string& newText,
                                    TreeInteraction& ui) {
  if (newText.empty() || newText == item.text()) return false;
  // Checked again because a run may have started or a window opened the file since
  // beginLabelEdit(). The password is not asked a second time.
  if (!renamable(item, ui)) return false;
  bool ok = false;
  switch (item.kind()) {
    case ItemKind::Project: {
      if (!usableName(newText, kLabelEditBytes, ui)) break;
      const StoreStatus s = store_.renameProject(item.project, newText);
      ok = s == StoreStatus::Ok;
      // A failed write gets its own message with the old name, because the store has put
      // everything back and the project still bears it.
      if (s == StoreStatus::WriteFailed)
        ui.inform(txt::project::renameFailed, item.project);
      else if (!ok)
        ui.inform(refusal(s), namesNewText(s) ? newText : item.project);
      // The item keeps its place in the tree.
      for (auto& p : projects_)
        if (ok && p.name == item.project) p.name = newText;
      break;
    }
    case ItemKind::Group: {
      if (!usableName(newText, kLabelEditBytes, ui)) break;
      const StoreStatus s = store_.renameGroup(item.project, item.group, newText);
      ok = s == StoreStatus::Ok;
      if (!ok) ui.inform(refusal(s), namesNewText(s) ? newText : folderRefusalArg(item, s));
      break;
    }
    case ItemKind::File: {
      if (!usableName(newText, kLabelEditBytes, ui)) break;
      // The extension may be left out: typing "run2" for run1.src gives run2.src. If the completed
      // name equals the present one, nothing is renamed and the result is false.
      const std::string name = isSrcName(newText) ? newText : newText + ".src";
      if (name == item.file) break;
      const FileStatus s = renameSampleFile(store_, item.project, item.group, item.file, name);
      ok = s == FileStatus::Ok;
      if (s == FileStatus::InvalidName) ui.inform(txt::project::invalidName, name);
      if (s == FileStatus::Exists) ui.inform(txt::project::fileExists, name);
      if (s == FileStatus::Failed || s == FileStatus::Missing)
        ui.inform(txt::project::diskFailed, name);
      break;
    }
  }
  // sync() matches nodes by name. A renamed project already carries its new name in projects_ at
  // this point, so it is refilled in place; otherwise it would be dropped and appended at the end.
  sync();
  return ok;
}

// ---- commands --------------------------------------------------------------------------------

std::vector<std::string> ProjectTreeModel::selectedProjects(
    const std::vector<ItemRef>& selection) const {
  // Reduces items of every kind to their projects, each named once in order of first appearance. A
  // group and a file of P together with project Q give P, Q, so a project command runs once for
  // each.
  std::vector<std::string> out;
  for (const auto& item : selection)
    if (!item.project.empty() && !contains(out, item.project)) out.push_back(item.project);
  return out;
}

// Without protection it passes at once and asks nothing. Commands call it before their loop, so
// one password covers the whole selection.
bool ProjectTreeModel::passProtection(TreeInteraction& ui) const {
  if (!protected_ || ui.verifyUser()) return true;
  ui.inform(txt::data::passwordRefused, {});
  return false;
}

bool ProjectTreeModel::isCurrentOfStation(const std::string& project) const {
  return project == store_.GetCurrentProjectName(0) || project == store_.GetCurrentProjectName(1);
}

// Project and group must match on the same channel. With A/g1 on channel 0 and B/g2 on channel 1,
// A/g2 is not current although both names occur.
bool ProjectTreeModel::isCurrentGroupOfStation(const std::string& project,
                                               const std::string& group) const {
  for (int slot = 0; slot < 2; ++slot)
    if (project == store_.GetCurrentProjectName(slot) && group == store_.GetCurrentGroupName(slot))
      return true;
  return false;
}

// Keeps the byte order of the store's known projects.
std::vector<std::string> ProjectTreeModel::openCandidates() const {
  std::vector<std::string> out;
  for (const auto& name : store_.knownProjects())
    if (!store_.isOpen(name)) out.push_back(name);
  return out;
}

// A project that fails to open is reported and the rest are still tried; the tree is synced once,
// after the last.
void ProjectTreeModel::openProjects(const std::vector<std::string>& names, TreeInteraction& ui) {
  for (const auto& name : names) {
    const StoreStatus s = store_.OpenProject(name);
    if (s != StoreStatus::Ok) ui.inform(refusal(s), name);
  }
  sync();
}

void ProjectTreeModel::closeProjects(const std::vector<ItemRef>& selection, TreeInteraction& ui) {
  for (const auto& name : selectedProjects(selection)) {
    if (isCurrentOfStation(name)) {
      ui.inform(txt::project::currentProjectKept, name);
      continue;
    }
    const StoreStatus s = store_.closeProject(name);
    // NotLoaded means the project is closed already, which is what was wanted, so no message
    // appears.
    if (s != StoreStatus::Ok && s != StoreStatus::NotLoaded) ui.inform(refusal(s), name);
  }
  sync();
}

void ProjectTreeModel::deleteProjects(const std::vector<ItemRef>& selection, TreeInteraction& ui) {
  if (!passProtection(ui)) return;
  for (const auto& name : selectedProjects(selection)) {
    // Tested before the question, so the analyst is not asked to confirm a deletion that would be
    // refused.
    if (isCurrentOfStation(name)) {
      ui.inform(txt::project::currentProjectKept, name);
      continue;
    }
    if (!ui.confirm(txt::project::askDeleteProject, name)) continue;
    const StoreStatus s = store_.deleteProject(name);
    if (s != StoreStatus::Ok) ui.inform(refusal(s), name);
  }
  sync();
}

// A folder that yields no project name ends the import without a message. The location is checked
// before the name, so nobody is asked for a new name for a folder that cannot be imported.
bool ProjectTreeModel::importProject(const std::string& folder, TreeInteraction& ui) {
  if (folder.empty()) return false;
  std::string name = ReadProjectName(folder);
  if (name.empty()) return false;
  if (inDataFolder(folder)) {
    ui.inform(txt::project::alreadyInDataFolder, {});
    return false;
  }
  // A name that is taken, or that cannot be a folder name, is asked for again.
  while (!isValidProjectName(name) || !store_.isNewProjectName(name)) {
    // Each round says what is wrong with the name, then asks for another; only a valid, unused
    // name or a cancelled question ends the loop.
    if (isValidProjectName(name))
      ui.inform(txt::project::duplicateProject, name);
    else
      usableName(name, kProjectNameBytes, ui);
    auto entered = ui.askProjectName();
    if (!entered) return false;
    name = std::move(*entered);
  }
  // The store is given the resolved path, the same form that was compared with the data folder.
  const StoreStatus s = store_.importProject(canonical(folder), name);
  sync();
  if (s == StoreStatus::Ok) return true;
  ui.inform(refusal(s), name);
  return false;
}

// Adds one group name to each project touched by the selection. The result is the first group
// actually created, or none when every project refused it or had it already.
std::optional<ItemRef> ProjectTreeModel::newGroup(const std::vector<ItemRef>& selection,
                                                  const std::string& name, TreeInteraction& ui) {
  if (!usableName(name, kGroupNameBytes, ui)) return std::nullopt;
  std::optional<ItemRef> first;
  for (const auto& project : selectedProjects(selection)) {
    const StoreStatus s = store_.addGroup(project, name);
    if (s == StoreStatus::Ok && !first) first = ItemRef{project, name, {}};
    // A name the project has already (in any case) is passed over silently.
    if (s == StoreStatus::FolderMissing || s == StoreStatus::LinkRefused)
      ui.inform(refusal(s), folderRefusalArg({project, name, {}}, s));
    else if (s != StoreStatus::Ok && s != StoreStatus::Duplicate)
      ui.inform(refusal(s), name);
  }
  sync();
  return first;
}

void ProjectTreeModel::deleteGroups(const std::vector<ItemRef>& selection, TreeInteraction& ui) {
  if (!passProtection(ui)) return;
  std::vector<std::string> done;
  for (const auto& item : selection) {
    if (item.kind() != ItemKind::Group || contains(done, item.group)) continue;
    done.push_back(item.group);  // two selected groups of one name count once
    if (isCurrentGroupOfStation(item.project, item.group)) {
      ui.inform(txt::project::currentGroupKept, item.group);
      continue;
    }
    // With true the group's folder goes along with its files; deleteGroupFiles passes false to
    // keep the group.
    const StoreStatus s = store_.removeGroup(item.project, item.group, true);
    if (s != StoreStatus::Ok) ui.inform(refusal(s), item.group);
  }
  sync();
}

void ProjectTreeModel::deleteAllGroups(const std::vector<ItemRef>& selection, TreeInteraction& ui) {
  if (!passProtection(ui)) return;
  for (const auto& project : selectedProjects(selection)) {
    // groupsOf() returns a copy, so removing groups from the store inside the loop does not
    // disturb the iteration.
    for (const auto& group : store_.groupsOf(project)) {
      // The current group keeps the next run's folder: it stays, as a single delete leaves it.
      if (isCurrentGroupOfStation(project, group)) {
        ui.inform(txt::project::currentGroupKept, group);
        continue;
      }
      const StoreStatus s = store_.removeGroup(project, group, true);
      if (s != StoreStatus::Ok) ui.inform(refusal(s), group);
    }
  }
  sync();
}

void ProjectTreeModel::deleteProjectFiles(const std::vector<ItemRef>& selection,
                                          TreeInteraction& ui) {
  if (!passProtection(ui)) return;
  for (const auto& project : selectedProjects(selection)) {
    if (!ui.confirm(txt::project::askDeleteProjectData, project)) continue;
    // The kv:: prefix is needed: inside the class the plain name finds this member and hides the
    // free function that deletes the files.
    if (kv::deleteProjectFiles(store_, project) == FileStatus::Ok) continue;
    // The file status does not say why the deletion failed, so the folder is examined afterwards:
    // an unreachable one gets its specific message, anything else counts as a disk error.
    if (store_.folderStatus(project) != StoreStatus::Ok)
      refuseFolder({project}, ui);
    else
      ui.inform(txt::project::diskFailed, project);
  }
  sync();
}

void ProjectTreeModel::deleteGroupFiles(const std::vector<ItemRef>& selection,
                                        TreeInteraction& ui) {
  if (!passProtection(ui)) return;
  std::vector<std::string> done;
  for (const auto& item : selection) {
    if (item.kind() != ItemKind::Group || contains(done, item.group)) continue;
    done.push_back(item.group);
    if (!ui.confirm(txt::project::askDeleteGroupData, item.group)) continue;
    // Only the chromatogram files go and the folder stays, so the current group is not excluded
    // here as it is when whole groups are deleted.
    const StoreStatus s = store_.removeGroup(item.project, item.group, false);
    if (s != StoreStatus::Ok) ui.inform(refusal(s), item.group);
  }
  sync();
}

void ProjectTreeModel::deleteFiles(const std::vector<ItemRef>& selection, TreeInteraction& ui) {
  if (!passProtection(ui)) return;
  for (const auto& item : selection) {
    if (item.kind() != ItemKind::File) continue;
    const std::string path = filePath(item);
    if (path.empty()) continue;
    if (!ui.confirm(txt::project::askDeleteFile, path)) continue;
    const FileStatus s = deleteSampleFile(store_, item.project, item.group, item.file);
    // A file that is already gone from the disk counts as deleted and is not reported.
    if (s != FileStatus::Ok && s != FileStatus::Missing) ui.inform(txt::project::diskFailed, path);
  }
  sync();
}

// Picks the name shown in the message. If project P is reachable but its group g is a link, the
// answer is g; if P's own folder is the link, it is P.
std::string ProjectTreeModel::folderRefusalArg(const ItemRef& item, StoreStatus s) const {
  // A missing folder is the project's; a link is the project's folder or the group's.
  if (s == StoreStatus::LinkRefused && store_.folderStatus(item.project) == StoreStatus::Ok)
    return item.group;
  return item.project;
}

void ProjectTreeModel::refuseFolder(const ItemRef& item, TreeInteraction& ui) const {
  // A project that is not open is not looked up on disk; like a folder with no link or
  // missing-folder problem, it leads to the request to select a project.
  const StoreStatus s = store_.isOpen(item.project) ? store_.folderStatus(item.project, item.group)
                                                    : StoreStatus::NotLoaded;
  if (s == StoreStatus::FolderMissing || s == StoreStatus::LinkRefused)
    ui.inform(refusal(s), folderRefusalArg(item, s));
  else
    ui.inform(txt::project::selectProject, {});
}

bool ProjectTreeModel::setCurrentProject(const ItemRef& item, TreeInteraction& ui) {
  if (anyAcquiring() || !store_.isOpen(item.project)) return false;
  const StoreStatus s = store_.setCurrentProject(item.project);
  if (s == StoreStatus::NotLoaded) return false;
  // NoRecord is a warning, not a failure: the project has become current and the channels use the
  // default record, so the steps below still run.
  if (s == StoreStatus::NoRecord) ui.inform(txt::project::noRecord, item.project);
  // The marks are updated before the interface is told, so that whatever it reads from the tree in
  // response is already the new state.
  sync();
  ui.currentProjectChanged();
  ui.resetSequence();
  return true;
}

// The result is the store's answer, false for a group the project does not have.
bool ProjectTreeModel::setCurrentGroup(const ItemRef& item, TreeInteraction& ui) {
  if (item.kind() != ItemKind::Group || anyAcquiring()) return false;
  const bool changed = store_.setCurrentGroup(item.project, item.group);
  sync();
  ui.resetSequence();
  return changed;
}

// Only the item's project is used, so any item inside it will do. The store takes the empty group
// name as a request to clear, on each channel whose current project this is.
bool ProjectTreeModel::clearCurrentGroup(const ItemRef& item, TreeInteraction& ui) {
  if (anyAcquiring()) return false;
  const bool changed = store_.setCurrentGroup(item.project, {});
  sync();
  ui.resetSequence();
  return changed;
}

bool ProjectTreeModel::refresh(const ItemRef& item) {
  if (item.kind() == ItemKind::File || !store_.isOpen(item.project)) return false;
  const TreeProject* before = findProject(item.project);
  // A copy is needed because sync() refills or removes the very node that before points to. A
  // project missing from the tree beforehand is compared as an empty node.
  const TreeProject old = before ? *before : TreeProject{};
  store_.LoadProjectFolder(item.project);
  sync();
  const TreeProject* after = findProject(item.project);
  // True tells the caller to redraw: the project has dropped out of the tree, for example because
  // its project.pty is gone, or its lists or current marks differ.
  return !after || !(*after == old);
}

// The store ignores a file it has listed already, so registering one twice does not show it twice.
void ProjectTreeModel::AddSampleFile(const std::string& project, const std::string& file,
                                     const std::string& group) {
  store_.AddSampleFile(project, file, group);
  sync();
}

}  // namespace kv
