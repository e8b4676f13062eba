#pragma once
// What the project tree shows and does, without widgets: the open projects with their groups
// and chromatogram files in the tree's order, which of them is current (drawn in colour), the
// context menu of a selection with its greyed entries, label-edit rules, and the tree's
// commands (open, close, delete, import, groups, files, current project and group, refresh).
// The view draws the model and asks the analyst through a TreeInteraction.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/core/folders.h"
#include "project/project_store.h"
#include "project/record_exchange.h"
#include "project/texts.h"

namespace kv {

enum class ItemKind { Project, Group, File };

// A tree item by its place: a project, a group of it, or a file of the project or of a group.
// The kind follows from the level, never from the text.
struct ItemRef {
  ItemRef() = default;
  ItemRef(std::string p, std::string g = {}, std::string f = {})
      : project(std::move(p)), group(std::move(g)), file(std::move(f)) {}

  std::string project;
  std::string group;
  std::string file;

  ItemKind kind() const {
    return !file.empty() ? ItemKind::File : !group.empty() ? ItemKind::Group : ItemKind::Project;
  }
  // The item's own label.
  const std::string& text() const {
    return !file.empty() ? file : !group.empty() ? group : project;
  }
  bool operator==(const ItemRef&) const = default;
};

struct TreeGroup {
  std::string name;
  std::vector<std::string> files;
  bool current = false;  // channel 0's current group
  bool operator==(const TreeGroup&) const = default;
};

struct TreeProject {
  std::string name;
  std::vector<TreeGroup> groups;
  std::vector<std::string> files;
  bool current = false;  // channel 0's current project
  bool operator==(const TreeProject&) const = default;
};

// The context menus of the tree; the numbers are the menus' resource numbers.
enum class TreeMenu { Project = 131, SampleFile = 180, Group = 363 };

// The commands of the tree's menus; the window gives them their command numbers and texts.
enum class TreeCommand {
  Separator,
  NewProject,
  DeleteProject,
  OpenProject,
  CloseProject,
  Protect,
  NewGroup,
  DeleteAllGroups,
  DeleteProjectFiles,
  ImportData,
  ImportProject,
  ImportChromatogram,
  MoveChromatogram,
  ImportMethod,
  ImportInstCond,
  ExportMethod,
  ExportInstCond,
  SetCurrentProject,
  Rename,
  Properties,
  DeleteFiles,
  PrintReport,
  SetCurrentGroup,
  ClearCurrentGroup,
  DeleteGroup,
  DeleteGroupFiles,
};

struct MenuEntry {
  TreeCommand command = TreeCommand::Separator;
  bool enabled = true;
  bool checked = false;
};

// What the tree asks of the analyst and tells the rest of the program. A message's %s takes
// `arg`.
class TreeInteraction {
 public:
  virtual ~TreeInteraction() = default;
  // OK/Cancel question; true for OK.
  virtual bool confirm(plat::TextId question, const std::string& arg) = 0;
  virtual void inform(plat::TextId message, const std::string& arg) = 0;
  // A typed name that cannot be a project, group or file name, and why (maxBytes: the limit
  // of its kind).
  virtual void refuseName(const std::string& name, plat::NameProblem problem,
                          std::size_t maxBytes) {
    (void)problem;
    (void)maxBytes;
    inform(txt::project::invalidName, name);
  }
  // The user check of a protected project store; true when the user is verified.
  virtual bool verifyUser() = 0;
  // A new name for an imported project whose name is taken or unusable; nullopt: cancelled.
  virtual std::optional<std::string> askProjectName() = 0;
  // The file sequence counters start again (current project or group changed).
  virtual void resetSequence() {}
  // Channel 0's current project changed: apply it to the channels and send its conditions.
  virtual void currentProjectChanged() {}
  // Whether a chromatogram file is open in a window.
  virtual bool isFileOpen(const std::string& /*path*/) { return false; }
  // Channel 0's current project's record changed in place: the channels take it again.
  virtual void currentRecordChanged() {}

  // ---- imports ----
  // The full path of a new chromatogram file in `folder`, named as channel 0 names its runs;
  // empty when no name can be formed.
  virtual std::string importFileName(const std::string& /*folder*/) { return {}; }
  // Points per second of an acquisition channel (slot 0 or 1); 0 when unknown.
  virtual int sampleRate(int /*slot*/) { return 0; }

  // ---- libraries ----
  // The name under which a method or conditions go into their library, `initial` offered;
  // nullopt when cancelled.
  virtual std::optional<std::string> askLibraryName(RecordPart /*part*/,
                                                    const std::string& /*initial*/) {
    return std::nullopt;
  }
  // One of the library's names; nullopt when cancelled.
  virtual std::optional<std::string> chooseLibraryEntry(RecordPart /*part*/,
                                                        const std::vector<std::string>& /*names*/) {
    return std::nullopt;
  }
};

// The message that tells why a store command was refused.
plat::TextId refusalMessage(StoreStatus s);

// Label edits take at most this many GBK bytes, as the names of record fields hold.
inline constexpr std::size_t kLabelEditBytes = 31;

class ProjectTreeModel {
 public:
  explicit ProjectTreeModel(ProjectStore& store);

  ProjectStore& store() { return store_; }
  const ProjectStore& store() const { return store_; }

  // Takes the store's open projects: those shown keep their place, new ones go last.
  void sync();
  const std::vector<TreeProject>& projects() const { return projects_; }
  std::vector<std::string> projectOrder() const;

  // Whether a channel acquires (set by the program; none when unset).
  void setAcquiringProbe(std::function<bool()> probe) { acquiring_ = std::move(probe); }
  bool anyAcquiring() const { return acquiring_ && acquiring_(); }
  // The project-protection flag: the deleting commands ask for the user first.
  void setProtected(bool on) { protected_ = on; }
  bool isProtected() const { return protected_; }

  // ---- lookups ----
  const TreeProject* findProject(std::string_view name) const;
  bool exists(const ItemRef& item) const;
  // The folder of an item: its project's real folder, plus its group.
  std::string itemFolder(const ItemRef& item) const;
  // The full path of a file item; empty for any other item.
  std::string filePath(const ItemRef& item) const;
  // The file item that shows the chromatogram file at path, when the tree has one.
  std::optional<ItemRef> FindSampleItem(const std::string& path) const;

  // ---- menus ----
  static const std::vector<TreeCommand>& menuCommands(TreeMenu menu);
  TreeMenu menuFor(const std::vector<ItemRef>& selection) const;
  std::vector<MenuEntry> menuEntries(const std::vector<ItemRef>& selection,
                                     TreeInteraction& ui) const;

  // ---- label editing ----
  // The GBK byte limit of the item's label, or nullopt when it may not be renamed now: the
  // current project or group while a channel acquires, a file open in a window, a project or
  // group holding one, or a protected store whose user is not verified (asked here).
  std::optional<std::size_t> beginLabelEdit(const ItemRef& item, TreeInteraction& ui) const;
  // Renames the item; false (and the analyst told why) when the name is refused. A file name
  // that does not end in ".src" (in any case) gets it.
  bool endLabelEdit(const ItemRef& item, const std::string& newText, TreeInteraction& ui);

  // ---- commands; `selection` holds the selected items in tree order ----
  // Projects known in the data folder and not open.
  std::vector<std::string> openCandidates() const;
  void openProjects(const std::vector<std::string>& names, TreeInteraction& ui);
  void closeProjects(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  void deleteProjects(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  // Imports the project kept in `folder`; false when nothing was imported.
  bool importProject(const std::string& folder, TreeInteraction& ui);
  // Adds the group to each selected project; the ref of the first group made, if any.
  std::optional<ItemRef> newGroup(const std::vector<ItemRef>& selection, const std::string& name,
                                  TreeInteraction& ui);
  void deleteGroups(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  void deleteAllGroups(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  void deleteProjectFiles(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  void deleteGroupFiles(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  void deleteFiles(const std::vector<ItemRef>& selection, TreeInteraction& ui);
  bool setCurrentProject(const ItemRef& item, TreeInteraction& ui);
  bool setCurrentGroup(const ItemRef& item, TreeInteraction& ui);
  bool clearCurrentGroup(const ItemRef& item, TreeInteraction& ui);
  // Reads the selected project's or group's files again; true when they changed.
  bool refresh(const ItemRef& item);
  // A chromatogram file was written: it joins its project's or group's list.
  void AddSampleFile(const std::string& project, const std::string& file, const std::string& group);

  // ---- imports (tree_import.cpp) ----
  // Reads `file` with the reader of import source `source` and writes it as a new chromatogram
  // file into the folder of `selected` (a project, a group, or a file's folder). The ref of the
  // new file; nullopt (the analyst told why) when nothing was written.
  std::optional<ItemRef> importData(const ItemRef& selected, int source, const std::string& file,
                                    TreeInteraction& ui);
  // Copies (or moves) chromatogram files into the folder of `selected`; they are listed under
  // its project and group. A copy never replaces a file; a move asks first. The refs of the
  // files that arrived.
  std::vector<ItemRef> transferChromatograms(const ItemRef& selected,
                                             const std::vector<std::string>& paths, bool move,
                                             TreeInteraction& ui);

  // ---- methods, conditions and reports (tree_exchange.cpp) ----
  // The method or conditions of a file (its stored record) or project into their library under
  // a name the analyst gives. False when nothing was stored.
  bool exportPart(const ItemRef& item, RecordPart part, RecordLibraries& libraries,
                  TreeInteraction& ui);
  // A library entry the analyst picks into a file (rewritten keeping its results) or a project.
  // False when nothing changed.
  bool importPart(const ItemRef& item, RecordPart part, RecordLibraries& libraries,
                  TreeInteraction& ui);
  // The paths of the selected chromatogram files, in tree order.
  std::vector<std::string> selectedFilePaths(const std::vector<ItemRef>& selection) const;

 private:
  // The projects of the selection, each once with its first item.
  std::vector<std::string> selectedProjects(const std::vector<ItemRef>& selection) const;
  bool passProtection(TreeInteraction& ui) const;
  bool isCurrentOfStation(const std::string& project) const;
  bool isCurrentGroupOfStation(const std::string& project, const std::string& group) const;
  // Whether the item may be renamed now (beginLabelEdit without the user check).
  bool renamable(const ItemRef& item, TreeInteraction& ui) const;
  // A chromatogram file of the project (or of its group) is open in a window.
  bool holdsOpenFile(const ItemRef& item, TreeInteraction& ui) const;
  bool isOpenInWindow(const ItemRef& file, TreeInteraction& ui) const;
  void fill(TreeProject& node) const;
  // The item's folder cannot take anything: says why (its folder is gone or behind a link), or
  // asks for a project.
  void refuseFolder(const ItemRef& item, TreeInteraction& ui) const;
  // What a folder refusal names: the project, or the group whose folder is a link.
  std::string folderRefusalArg(const ItemRef& item, StoreStatus s) const;

  ProjectStore& store_;
  std::vector<TreeProject> projects_;
  std::function<bool()> acquiring_;
  bool protected_ = false;
};

}  // namespace kv
