#pragma once
// The project store: the projects of the data folder with their groups and chromatogram files,
// their analysis records, the list of open projects, the known projects, and the current
// project and group of each acquisition channel (kept in the settings store). The project
// tree shows it; the acquisition, imports, calibration and panels use its services.
//
// Disk layout under the data folder (<data root>/data_vu):
//   project.cfg            the open projects, one name per line (LF alone), ascending byte order
//   <project>/project.pty  the project's analysis record
//   <project>/*.src        its chromatogram files
//   <project>/<group>/     one folder per group, holding more chromatogram files
//   <project>/.lnk         only for a project kept elsewhere: names its real folder, where
//                          project.pty, the files and the group folders then lie
//
// Names: the record map is keyed by the lower-cased project name, so lookups of records ignore
// case; every other map and comparison uses names exactly. Names that become paths must be one
// path component (names.h); the store refuses any other and never creates a link target.
//
// Records have stable identity: the store hands out shared pointers, and a change of a
// project's record is assigned into the same object, so whoever holds it sees the change.
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_io.h"
#include "data/records.h"
#include "data/src_file.h"
#include "plat/core/file_set.h"

namespace kv {

// A folder of a project as deletes reach it: the project's own root (the data folder for a
// project kept there, the external folder its link names otherwise) and the path below it.
// Deletes, and whatever is made or written, go from root down through real folders only,
// never through a symbolic link.
struct ProjectPlace {
  std::string root;
  std::string inside;
};

// The project tree's selected item: its project and, for an item inside a group, the group.
struct ProjectSelection {
  std::string project;
  std::string group;
};

// What the store asks of the rest of the program. Any member may be left empty.
struct ProjectHooks {
  // English lines for the audit trail.
  std::function<void(const std::string& line)> audit;
  // Whether the main frame reports pump 0 (A) or 1 (B) switched on; unset counts as on.
  std::function<bool(int pump)> isPumpOn;
  // The tree's selection, used where no current project is set.
  std::function<ProjectSelection()> selection;
  // A chromatogram file joined a project (group empty) or a group: add and select its item.
  std::function<void(const std::string& project, const std::string& file, const std::string& group)>
      sampleFileAdded;
  // A project became open: append its item with its groups and files.
  std::function<void(const std::string& project)> projectAdded;
  // A project's lists were read again (its folder changed): rebuild its item's children.
  std::function<void(const std::string& project)> projectReloaded;
  // A project is no longer open (closed or deleted): remove its item.
  std::function<void(const std::string& project)> projectRemoved;
  // The current project was renamed: apply it to the channel windows again.
  std::function<void()> currentProjectRenamed;
};

// A calibration's values for one component, as the calibration table saves them.
struct CalibCoefficients {
  std::string name;  // compared exactly with the component rows' names
  int isIstd = 0;
  float slope = 0;  // first curve coefficient; 0 leaves the row as it is
  float intercept = 0;
};

enum class RecordLoad {
  Loaded,
  Missing,     // no project.pty (or no valid project folder)
  Unreadable,  // project.pty exists but does not read whole; it is never overwritten
};

enum class StoreStatus {
  Ok,
  InvalidName,    // not one valid path component
  NotLoaded,      // the project is not open or has no record
  Unreadable,     // the project's project.pty could not be read; it is not overwritten
  Duplicate,      // the name is taken (ignoring case) by another project
  IsCurrent,      // the current project of a channel is neither closed nor deleted
  NoRecord,       // made current without a record: the channels get the default record
  InDataFolder,   // a folder of the data folder is opened, not imported
  WriteFailed,    // a folder or file could not be written (nothing else was changed)
  FolderMissing,  // the project's folder cannot be found (its link names a folder that is gone)
  LinkRefused,    // a symbolic link stands where the project's or group's folder would be
};

class ProjectStore {
 public:
  static constexpr int kSlotCount = 3;

  // Reads the current project and group names of `station` (1, or any other number for the
  // second station) from the settings store. The disk is read by load().
  explicit ProjectStore(int station = 1, ProjectHooks hooks = {});

  // Everything the tree needs at creation: the known projects, the open projects of
  // "project.cfg" with their lists, the current names settled on open projects, and the
  // records. False when "project.cfg" is missing (nothing is open then).
  bool load();

  void setHooks(ProjectHooks hooks) { hooks_ = std::move(hooks); }
  const ProjectHooks& hooks() const { return hooks_; }
  // An English line for the audit trail.
  void audit(const std::string& line) const;

  // ---- folders ----
  static std::string dataFolder();
  // The project's real folder (through its link file); empty for an invalid name or a link
  // that names no usable folder.
  std::string projectFolder(std::string_view name) const;
  // The real folder of the project, plus "/" and the group when group is not empty; empty when
  // a name is invalid, the folder cannot be found or lies behind a symbolic link. Paths are
  // built only on a folder this gives, so nothing is written beside a folder that is gone.
  std::string GetGroupFolder(std::string_view project, std::string_view group) const;
  // Why GetGroupFolder gives no folder: FolderMissing for a linked project whose folder is gone,
  // LinkRefused for a project or group folder that is a symbolic link, InvalidName for a name
  // that is no folder name; Ok when it gives one.
  StoreStatus folderStatus(std::string_view project, std::string_view group = {}) const;
  // Where deletes reach the project's folder, or its group's when group is not empty; none
  // for an invalid name or a link that names no usable folder.
  std::optional<ProjectPlace> placeOf(std::string_view project, std::string_view group = {}) const;
  // The project that a folder (a real project folder, or a group folder in it) belongs to, with
  // the group; empty when unknown. Folders are compared ignoring ASCII case.
  std::string projectOfFolder(std::string_view folder, std::string* group = nullptr) const;

  // ---- loading ----
  // Empties the open projects and opens each valid name of "project.cfg" in file order. False
  // when the file is missing.
  bool ReloadProjectList();
  // Reads the file and group lists of one project; the project is open afterwards when its
  // real folder holds project.pty. Its earlier lists are always replaced.
  bool LoadProjectFolder(const std::string& name);
  // The ".src" files (names only) and the sub-folders of a folder, each sorted by name. Symbolic
  // links are neither files nor groups: nothing of the project lies behind one.
  static void ListSrcAndGroups(const std::string& folder, std::vector<std::string>& files,
                               std::vector<std::string>* groups);
  // Reads the project's project.pty into the record map; the head's project name becomes the
  // folder's name. A file that does not read whole is reported and leaves the map unchanged.
  RecordLoad LoadProjectRecord(const std::string& name);
  // Reads the record of every open project that has none.
  void LoadMissingRecords();
  // Names of open projects whose project.pty could not be read.
  std::vector<std::string> unreadableProjects() const;

  // ---- records ----
  // True when a record of that name (ignoring case) is loaded; copies it when asked.
  bool FindProject(std::string_view name, AnalysisRecord* record = nullptr) const;
  std::shared_ptr<AnalysisRecord> record(std::string_view name) const;
  const std::shared_ptr<AnalysisRecord>& defaultRecord() const { return default_; }

  // Creates the project's folder in the data folder and returns its real folder: the external
  // folder named by `external` (a link file is written for it) when that is an absolute path
  // to an existing folder elsewhere, otherwise the folder in the data folder, or the folder an
  // existing link names when followLink is set. nullopt for an invalid name or a failure.
  std::optional<std::string> CreateProjectFolder(std::string_view name, std::string_view external,
                                                 bool followLink = true);
  // Writes the record to project.pty in the project's real folder (atomically). Refused for a
  // project whose project.pty could not be read.
  StoreStatus SaveProjectRecord(const AnalysisRecord& record, bool followLink = true);

  // Creates or replaces a project from a record (wizard, properties): saved first, then the
  // maps, "project.cfg" and, when the external folder changed, the link and lists.
  StoreStatus StoreProjectRecord(const AnalysisRecord& record);
  void UpdateProjectLink(const std::string& name, std::string_view oldFolder,
                         std::string_view newFolder);
  // The loaded project named in `record` takes the record's method, conditions or component
  // table; saved at once.
  StoreStatus UpdateProjectMethod(const AnalysisRecord& record);
  StoreStatus UpdateProjectInstCond(const AnalysisRecord& record);
  StoreStatus ReplaceProjectComponents(const AnalysisRecord& record);
  // The project's conditions become `conditions`, except that they keep the project's
  // condition name.
  StoreStatus replaceProjectInstCond(std::string_view name, const InstCondRecord& conditions);

  // ---- open projects, groups and files ----
  const std::map<std::string, std::vector<std::string>>& openProjects() const { return open_; }
  bool isOpen(std::string_view name) const { return open_.find(std::string(name)) != open_.end(); }
  std::vector<std::string> groupsOf(std::string_view project) const;
  std::vector<std::string> groupFiles(std::string_view project, std::string_view group) const;
  const std::map<std::string, std::string>& folderMap() const { return folderMap_; }
  // Writes "project.cfg" from the open projects.
  bool writeProjectCfg();

  // Project folders of the data folder that hold project.pty or a valid link file, in byte
  // order; kept current on create, open, import, rename and delete.
  const std::vector<std::string>& knownProjects() const { return known_; }
  void refreshKnownProjects();
  // False when a known or open project has the name, ignoring case.
  bool isNewProjectName(std::string_view name) const;
  bool isNewGroupName(std::string_view project, std::string_view group) const;

  // Opens a known project: its lists, record and item; "project.cfg" rewritten.
  StoreStatus OpenProject(const std::string& name);
  // Closes or deletes an open project (deleting removes its folder in the data folder; the
  // external folder of a linked project stays). The current project of a channel is refused.
  StoreStatus closeProject(const std::string& name);
  StoreStatus deleteProject(const std::string& name);
  // Renames an open project: its folder in the data folder, the maps, the record (the same
  // object, now under the new name), the project name inside its chromatogram files and its
  // project.pty, the known projects, "project.cfg" and the current names. All or nothing: when
  // a file cannot be written (WriteFailed) whatever had changed is put back. A chromatogram
  // file without a whole head to rename is left as it is (audit line).
  StoreStatus renameProject(const std::string& name, const std::string& newName);
  // Renames a group folder of an open project, with its lists and the current group names;
  // all or nothing as a project.
  StoreStatus renameGroup(const std::string& project, const std::string& group,
                          const std::string& newName);
  // Imports the project kept in `folder` (an absolute path outside the data folder) under
  // `name`: the name is written into its project.pty when it differs, a link to the folder is
  // made, the folder becomes the record's project folder, and the project is opened.
  StoreStatus importProject(const std::string& folder, const std::string& name);

  // Adds a group folder to an open project, or removes one (with its folder, or only its
  // chromatogram files when removeFolder is false).
  StoreStatus addGroup(const std::string& project, const std::string& group);
  StoreStatus removeGroup(const std::string& project, const std::string& group, bool removeFolder);

  // Registers a newly written chromatogram file; false when it was listed already.
  bool AddSampleFile(const std::string& project, const std::string& file, const std::string& group);

  // ---- current project and group (slot = acquisition channel 0..2) ----
  void LoadCurrentProject();
  bool SaveCurrentProject();
  void LoadCurrentGroup();
  bool SaveCurrentGroup();
  std::string GetCurrentProjectName(int slot) const;
  std::string GetCurrentGroupName(int slot) const;
  // Makes an open project current on every channel (groups cleared) and stores it. NoRecord
  // when the project has no record: the channels then get the default record (warn the
  // analyst). NotLoaded, and nothing changes, for a project that is not open.
  StoreStatus setCurrentProject(const std::string& name);
  // Sets (or, with an empty group, clears) the current group of every channel whose current
  // project is `project`, and stores it. Refused for a group the project does not have.
  bool setCurrentGroup(const std::string& project, const std::string& group);

  // Where the channel's next chromatogram goes: the real folder of its current project (or of
  // the selected item) plus its current group; empty when no valid folder can be named.
  std::string GetStationDataPath(int slot) const;
  // The record of the channel's current project (slots 2 and above count as slot 0); the
  // default record when it has none. Never null.
  std::shared_ptr<AnalysisRecord> GetCurrentProjectRecord(int slot);
  InstCondRecord& GetCurrentInstCond(int slot) { return GetCurrentProjectRecord(slot)->InstCond; }

  // ---- records into chromatogram files ----
  // A copy of the project's record for a new run: the local time, the chart's zero settings
  // and, unless the pumps run the high-pressure binary mode, flow 0 for a pump reported off.
  std::optional<AnalysisRecord> runRecord(std::string_view project, int useZero,
                                          float zeroValue) const;
  // Writes that copy at the current position; false (nothing written) when the project has no
  // record, the stream is null or a write fails.
  bool WriteRunRecord(ByteSink& out, std::string_view project, int useZero, float zeroValue) const;
  bool WriteRunRecord(std::FILE* f, std::string_view project, int useZero, float zeroValue) const;

  // Writes a calibration's values into the component rows of a standard's chromatogram file:
  // a row without a calibrated component gets 0, 1.0, 0; a component whose slope is not 0 gives
  // its flag, slope and intercept; otherwise the row stays. Only a chromatogram file whose
  // record reads whole is written; otherwise nothing more happens (audit line). With
  // updateProject the loaded project named in the record takes the changed rows. The changed
  // rows go to rowsOut (for the component-file export).
  SrcStatus SaveCalibToSrc(const std::string& path,
                           const std::vector<CalibCoefficients>& calibration, bool updateProject,
                           std::vector<ComponentRow>* rowsOut = nullptr);

 private:
  using GroupKey = std::pair<std::string, std::string>;
  struct Resolved {
    std::string dataPath;  // the project's folder in the data folder
    std::string real;      // its real folder; empty when its link names no usable folder
    bool linked = false;
    bool symlink = false;  // the folder in the data folder is a symbolic link: no project
  };
  std::optional<Resolved> resolve(std::string_view name) const;
  static int slotIndex(int slot) { return slot >= 0 && slot < kSlotCount ? slot : 0; }
  std::string currentValueName(std::string_view base) const;
  void forgetProject(const std::string& name);
  void addKnown(const std::string& name);
  void eraseGroupFiles(const std::string& project);
  static GroupKey groupKey(std::string_view project, std::string_view group) {
    return {std::string(project), std::string(group)};
  }
  void dropRecord(const std::string& key);
  // Why the project's folder cannot be used: Ok, LinkRefused or FolderMissing.
  static StoreStatus reachable(const Resolved& r);
  // Stages in `set` every file a rename of `name` (whose folder now is `real`) rewrites.
  bool stageRename(const std::string& name, const std::string& newName, const std::string& real,
                   plat::fs::FileSet& set);
  bool storeCurrentName(std::string_view base, const std::string& value);
  void settleCurrentNames();
  bool isCurrentAnywhere(std::string_view name) const;
  StoreStatus updateRecord(std::string_view name,
                           const std::function<void(AnalysisRecord&)>& change);

  int station_;
  ProjectHooks hooks_;
  std::map<std::string, std::string> folderMap_;  // real folder (lower case) -> project
  std::map<std::string, std::shared_ptr<AnalysisRecord>> records_;  // lower-cased name -> record
  std::map<std::string, std::vector<std::string>> open_;            // name -> its own ".src" files
  std::map<std::string, std::vector<std::string>> groups_;          // name -> group names
  // (project, group) -> ".src" files; a pair, so that "a+b" and "a" + "b" never meet.
  std::map<GroupKey, std::vector<std::string>> groupFiles_;
  std::set<std::string> unreadable_;  // lower-cased names
  std::vector<std::string> known_;
  std::array<std::string, kSlotCount> currentProject_;
  std::array<std::string, kSlotCount> currentGroup_;
  std::array<std::shared_ptr<AnalysisRecord>, kSlotCount> currentRecord_;
  std::shared_ptr<AnalysisRecord> default_;
};

}  // namespace kv
