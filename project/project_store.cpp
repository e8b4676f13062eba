/*
 * Holds the open projects of one data folder in memory and keeps them in step with the disk: their
 * file and group lists, their analysis records, and the project and group each slot works on. A
 * name goes through resolve(), which finds the project's own folder or the external one its link
 * file names, and placeOf() splits that into a root and the part beneath it for the link checks
 * and deletes. The constructor reads just the current names from the settings; load() must run
 * before there are open projects to look up. Operations that change the disk do so first and touch
 * the maps afterwards, so a failed write leaves memory as it was. Records are shared objects found
 * by lower-cased name and updated in place, while open_, groups_ and groupFiles_ use the name as
 * spelled.
 */
#include "project/project_store.h"

#include <algorithm>

#include "data/float_math.h"
#include "data/project_files.h"
#include "plat/core/clock.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "project/names.h"
#include "project/project_services.h"
#include "project/src_record.h"

namespace kv {

namespace {

// A project.pty larger than this is not a record.
constexpr std::uint64_t kMaxRecordFile = 64ull << 20;

// Folds a name into the key form used by records_, unreadable_ and folderMap_. Each lookup in
// those must go through it, or a name in another case misses its entry.
std::string lower(std::string_view s) { return plat::toLowerGbk(s); }

std::string nameOf(const AnalysisRecord& r) { return plat::getField(r.ProjectName); }
std::string folderOfRecord(const AnalysisRecord& r) { return plat::getField(r.ProjectFolder); }

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool containsNoCase(const std::vector<std::string>& list, std::string_view s) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& e) { return plat::equalsNoCase(e, s); });
}

// The record of a project.pty when the file reads whole: the mark is 1.4 and what was read
// encodes back to exactly the file's bytes (nothing cut, padded or refused on the way).
std::optional<AnalysisRecord> readWholeRecord(const std::string& path) {
  // One byte above the limit is asked for, so a file of exactly 64 MiB (67,108,864 bytes) still
  // passes the size test below and one byte more does not. Anything shorter than the head is
  // refused before decoding starts.
  const auto bytes = plat::fs::readFile(path, kMaxRecordFile + 1);
  if (!bytes || bytes->size() > kMaxRecordFile || bytes->size() < kHeadDiskSize)
    return std::nullopt;
  MemorySource in(*bytes);
  AnalysisRecord read;
  if (ReadAnalysisRecord(in, read) != 1 || recordBytes(read) != *bytes) return std::nullopt;
  return read;
}

bool isAbsolute(std::string_view p) { return !p.empty() && p.front() == '/'; }

// A folder a record names as the project's external folder, when it can be used: an absolute
// path (a Windows path maps into the data root or is refused) to an existing folder.
std::optional<std::string> usableExternal(std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  auto path = plat::fromStored(stored);
  // The path is trimmed only after it proved usable. Without the trim "/ext/p1/" and "/ext/p1"
  // would count as different folders when callers compare the result with a link's target; a lone
  // "/" is kept.
  if (!path || !isAbsolute(*path) || !plat::fs::isDirectory(*path)) return std::nullopt;
  while (path->size() > 1 && path->back() == '/') path->pop_back();
  return path;
}

}  // namespace

// default_ is one object handed to every caller that finds no record, so a change made through
// that pointer would show up as the defaults everywhere. The names loaded here are not checked
// against the open projects yet; settleCurrentNames() does that during load().
ProjectStore::ProjectStore(int station, ProjectHooks hooks)
    : station_(station), hooks_(std::move(hooks)), default_(std::make_shared<AnalysisRecord>()) {
  LoadCurrentProject();
  LoadCurrentGroup();
}

void ProjectStore::audit(const std::string& line) const {
  if (hooks_.audit) hooks_.audit(line);
}

std::string ProjectStore::dataFolder() { return GetDataFolder(); }

// The order matters: settleCurrentNames() needs the open projects and groups that
// ReloadProjectList() fills, and LoadMissingRecords() walks the same list. The result only tells
// whether the project list was read; the other steps run either way.
bool ProjectStore::load() {
  ensureDataFolder();
  refreshKnownProjects();
  const bool listed = ReloadProjectList();
  settleCurrentNames();
  LoadMissingRecords();
  return listed;
}

// ---- folders ---------------------------------------------------------------------------------

std::optional<ProjectStore::Resolved> ProjectStore::resolve(std::string_view name) const {
  // No value means the name cannot be a folder name. Otherwise dataPath is the folder in the data
  // folder and real is where the project's files lie. An empty real stands for a symbolic link or
  // a link file without a usable target, so callers must test it before joining anything to it.
  // For a plain folder real equals dataPath and existence is not checked here.
  const auto path = childPath(dataFolder(), name, kProjectNameBytes);
  if (!path) return std::nullopt;
  Resolved r;
  r.dataPath = *path;
  r.real = *path;
  // A project lies in a folder of the data folder (or where its link file says); a symbolic link
  // there would take listings and deletes out of the data folder.
  if (plat::fs::isSymlink(*path)) {
    r.symlink = true;
    r.real.clear();
    return r;
  }
  if (HasLinkFile(*path)) {
    r.linked = true;
    std::string target = ResolveLinkFolder(*path);
    // A link counts only when it names an absolute path to an existing folder.
    r.real = isAbsolute(target) && plat::fs::isDirectory(target) ? target : std::string();
  }
  return r;
}

std::string ProjectStore::projectFolder(std::string_view name) const {
  const auto r = resolve(name);
  return r ? r->real : std::string();
}

std::optional<ProjectPlace> ProjectStore::placeOf(std::string_view project,
                                                  std::string_view group) const {
  const auto r = resolve(project);
  if (!r || r->real.empty()) return std::nullopt;
  // The group is checked as a child name before it is put into a path, so a name childPath()
  // refuses gives no place at all. An empty group means the project's own folder.
  if (!group.empty() && !childPath(r->real, group, kGroupNameBytes)) return std::nullopt;
  ProjectPlace place;
  // For project "P1" and group "G" a plain project gives the data folder as root and "P1/G" as the
  // inside part. A linked one gives the external folder as root and just "G", and with no group
  // its inside part is empty.
  if (r->linked) {
    place.root = r->real;
    place.inside = std::string(group);
  } else {
    place.root = dataFolder();
    place.inside = plat::fileNameOf(r->dataPath);
    if (!group.empty()) place.inside += "/" + std::string(group);
  }
  return place;
}

std::string ProjectStore::GetGroupFolder(std::string_view project, std::string_view group) const {
  const auto place = placeOf(project, group);
  // Nothing of a project lies behind a symbolic link, the rule the deletes follow.
  if (!place || !plat::fs::noLinkBeneath(place->root, place->inside)) return {};
  return place->inside.empty() ? place->root : plat::joinPath(place->root, place->inside);
}

// The symlink flag has to be tested first: resolve() empties real for a symbolic link too, and the
// other order would report it as a missing folder.
StoreStatus ProjectStore::reachable(const Resolved& r) {
  if (r.symlink) return StoreStatus::LinkRefused;
  if (r.real.empty()) return StoreStatus::FolderMissing;
  return StoreStatus::Ok;
}

// Gives the reason when GetGroupFolder() returns an empty path. The project name was already
// accepted by the first test, so the second InvalidName is about the group name.
StoreStatus ProjectStore::folderStatus(std::string_view project, std::string_view group) const {
  const auto r = resolve(project);
  if (!r) return StoreStatus::InvalidName;
  if (const StoreStatus s = reachable(*r); s != StoreStatus::Ok) return s;
  const auto place = placeOf(project, group);
  if (!place) return StoreStatus::InvalidName;
  return plat::fs::noLinkBeneath(place->root, place->inside) ? StoreStatus::Ok
                                                             : StoreStatus::LinkRefused;
}

std::string ProjectStore::projectOfFolder(std::string_view folder, std::string* group) const {
  std::string_view f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.remove_suffix(1);
  // Only two levels are matched: the project's folder itself, or a folder directly in it, which is
  // then reported as the group. With a project at "/d/P1", "/d/P1/G" gives P1 and group "G", while
  // "/d/P1/G/x" does not match P1. The group name is taken from the path and is not checked
  // against the project's groups.
  const std::string parent = plat::folderOf(f);
  for (const auto& [name, files] : open_) {
    const std::string real = projectFolder(name);
    if (real.empty()) continue;
    if (plat::equalsNoCase(real, f)) {
      if (group) group->clear();
      return name;
    }
    if (plat::equalsNoCase(real, parent)) {
      if (group) *group = plat::fileNameOf(f);
      return name;
    }
  }
  if (group) group->clear();
  return {};
}

// ---- loading ---------------------------------------------------------------------------------

bool ProjectStore::ReloadProjectList() {
  // records_ is left alone here, because other holders keep pointers to those objects. Records of
  // projects no longer open are sorted out after the folders have been read.
  open_.clear();
  groups_.clear();
  groupFiles_.clear();
  folderMap_.clear();
  std::vector<std::string> names;
  const bool listed = ReadProjectCfg(dataFolder(), names);
  if (!listed) audit("Project list missing: " + plat::joinPath(dataFolder(), kProjectCfgName));
  for (const auto& name : names) LoadProjectFolder(name);
  // Records of projects that stayed open keep their identity; the others go.
  std::set<std::string> keep;
  for (const auto& [name, files] : open_) keep.insert(lower(name));
  // The keys are collected first and dropped in a second loop, since dropRecord() erases from
  // records_ and would invalidate the iterator of a loop still running over it.
  std::vector<std::string> gone;
  for (const auto& [key, rec] : records_)
    if (!keep.count(key)) gone.push_back(key);
  for (const auto& key : gone) dropRecord(key);
  std::erase_if(unreadable_, [&](const std::string& key) { return !keep.count(key); });
  return listed;
}

// Opens or refreshes one project. All the failing returns come before the first change to the
// lists, so a project that can no longer be read keeps its earlier entries. The record file only
// has to exist; whether it can be read is decided in LoadProjectRecord().
bool ProjectStore::LoadProjectFolder(const std::string& name) {
  if (name.empty()) return false;
  const auto r = resolve(name);
  if (!r) {
    audit("Project name refused as a folder name: " + name);
    return false;
  }
  if (r->symlink) {
    audit("Project folder is a symbolic link, not opened: " + r->dataPath);
    return false;
  }
  // Must come before the path below is built, because real is empty here and the record file would
  // be looked for in the wrong place.
  if (r->linked && r->real.empty()) {
    audit("Project link names no usable folder: " + plat::joinPath(r->dataPath, kLinkFileName));
    return false;
  }
  if (!plat::fs::exists(plat::joinPath(r->real, kProjectPtyName))) return false;

  // The project's earlier lists go whatever this read finds.
  groups_.erase(name);
  eraseGroupFiles(name);
  for (auto it = folderMap_.begin(); it != folderMap_.end();)
    it = it->second == name ? folderMap_.erase(it) : std::next(it);
  // Only linked projects get an entry: the key is the lower-cased external folder, the value the
  // project name. That is why a project's entry is removed by searching the values.
  if (r->linked) folderMap_[lower(r->real)] = name;

  std::vector<std::string> files, groups;
  ListSrcAndGroups(r->real, files, &groups);
  open_[name] = std::move(files);
  std::vector<std::string> valid;
  for (const auto& g : groups) {
    // A folder whose name is refused is skipped with an audit line, and the project still opens
    // with its other groups.
    if (!isValidGroupName(g)) {
      audit("Group folder name refused: " + plat::joinPath(r->real, g));
      continue;
    }
    std::vector<std::string> groupFileList;
    ListSrcAndGroups(plat::joinPath(r->real, g), groupFileList, nullptr);
    groupFiles_[groupKey(name, g)] = std::move(groupFileList);
    valid.push_back(g);
  }
  // groups_ holds an entry only when there is at least one group. groupsOf() turns a missing entry
  // into an empty list, and removeGroup() keeps to the same rule.
  if (!valid.empty()) groups_[name] = std::move(valid);
  return true;
}

// Appends to the lists without clearing them, so callers pass empty ones. A null groups pointer
// leaves out the subfolders; that is how a group's own folder is read, as groups do not nest.
// Links are skipped, so files reached through one never enter a project's lists.
void ProjectStore::ListSrcAndGroups(const std::string& folder, std::vector<std::string>& files,
                                    std::vector<std::string>* groups) {
  using plat::fs::Links;
  for (auto& f : plat::fs::listFiles(folder, "*.src", Links::Skip)) files.push_back(std::move(f));
  if (groups)
    for (auto& g : plat::fs::listFolders(folder, Links::Skip)) groups->push_back(std::move(g));
}

RecordLoad ProjectStore::LoadProjectRecord(const std::string& name) {
  const auto r = resolve(name);
  if (!r || r->real.empty()) return RecordLoad::Missing;
  const std::string path = plat::joinPath(r->real, kProjectPtyName);
  if (!plat::fs::exists(path)) return RecordLoad::Missing;
  const std::string key = lower(name);

  // When the file cannot be read, a record loaded earlier stays in records_, but the key in
  // unreadable_ makes SaveProjectRecord() and StoreProjectRecord() refuse to write over the file.
  // The insert result limits the audit line to the first failure until a later read succeeds.
  auto whole = readWholeRecord(path);
  if (!whole) {
    if (unreadable_.insert(key).second) audit("Project record unreadable, left as it is: " + path);
    return RecordLoad::Unreadable;
  }
  unreadable_.erase(key);
  AnalysisRecord read = std::move(*whole);
  // The folder's name is the project's name, whatever an outside rename left in the head.
  if (nameOf(read) != name) read.setProjectName(name);
  // Assigning through the existing pointer keeps the object that currentRecord_ and other holders
  // share, so they see the new contents. Replacing the pointer would leave them on the old record.
  // The name set above is changed in memory only; the file keeps its head until the next save.
  if (auto it = records_.find(key); it != records_.end())
    *it->second = std::move(read);
  else
    records_.emplace(key, std::make_shared<AnalysisRecord>(std::move(read)));
  return RecordLoad::Loaded;
}

// A project whose record could not be read has no entry in records_ unless one was loaded before,
// so each call tries its file again. A file that has become readable is therefore picked up
// without reopening the project.
void ProjectStore::LoadMissingRecords() {
  for (const auto& [name, files] : open_)
    if (records_.find(lower(name)) == records_.end()) LoadProjectRecord(name);
}

std::vector<std::string> ProjectStore::unreadableProjects() const {
  std::vector<std::string> out;
  for (const auto& [name, files] : open_)
    if (unreadable_.count(lower(name))) out.push_back(name);
  return out;
}

// ---- records ---------------------------------------------------------------------------------

bool ProjectStore::FindProject(std::string_view name, AnalysisRecord* out) const {
  // The caller gets a copy, so changes to it do not reach the store. record() instead returns the
  // shared object itself, where a change is seen by all holders but is not written to disk.
  const auto rec = record(name);
  if (!rec) return false;
  if (out) *out = *rec;
  return true;
}

std::shared_ptr<AnalysisRecord> ProjectStore::record(std::string_view name) const {
  if (name.empty()) return nullptr;
  const auto it = records_.find(lower(name));
  return it == records_.end() ? nullptr : it->second;
}

std::optional<std::string> ProjectStore::CreateProjectFolder(std::string_view name,
                                                             std::string_view external,
                                                             bool followLink) {
  // Makes the project's folder and returns the folder its record belongs in, which is not always
  // the one just made. A usable external folder wins and gets a link file; next comes an existing
  // link, if followLink allows it; last the folder in the data folder.
  const auto r = resolve(name);
  if (!r) return std::nullopt;
  if (r->symlink) {
    audit("Project folder is a symbolic link, nothing is written through it: " + r->dataPath);
    return std::nullopt;
  }
  EnsureFolder(dataFolder());
  // The folder in the data folder is made for an external project too, because the link file has
  // to lie in it.
  if (!plat::fs::makeFolderBeneath(dataFolder(), {}, plat::fileNameOf(r->dataPath)))
    return std::nullopt;
  if (!external.empty()) {
    const auto target = usableExternal(external);
    // A folder that is the project's own place in the data folder gets no link, as it would point
    // to itself. A link that already names the target is not written again.
    if (target && !plat::equalsNoCase(*target, r->dataPath)) {
      if (!(r->linked && r->real == *target) && !WriteLinkFile(r->dataPath, *target))
        return std::nullopt;
      return *target;
    }
    if (!target)
      audit("Project folder not usable, kept in the data folder: " + std::string(external));
  }
  // Reached when the record names no external folder, an unusable one, or the project's own. With
  // followLink an existing link still decides where the record goes.
  if (followLink && r->linked) {
    if (r->real.empty()) return std::nullopt;  // never write beside a link that names nothing
    return r->real;
  }
  return r->dataPath;
}

// Writes to disk only; records_ is for the caller to update once this returns Ok. The folder is
// made, and a link possibly written, before the record itself, so a later failure can leave those
// behind.
StoreStatus ProjectStore::SaveProjectRecord(const AnalysisRecord& record, bool followLink) {
  const std::string name = nameOf(record);
  if (!isValidProjectName(name)) return StoreStatus::InvalidName;
  if (unreadable_.count(lower(name))) return StoreStatus::Unreadable;
  const auto real = CreateProjectFolder(name, folderOfRecord(record), followLink);
  if (!real) {
    audit("Project folder could not be made: " + name);
    // CreateProjectFolder() only says that it failed. Resolving the name again recovers the
    // reason, such as LinkRefused or FolderMissing, and WriteFailed is left for a folder that
    // looks reachable.
    const auto r = resolve(name);
    const StoreStatus why = r ? reachable(*r) : StoreStatus::InvalidName;
    return why == StoreStatus::Ok ? StoreStatus::WriteFailed : why;
  }
  // The file is inspected only when no record is in memory under this name. With one loaded, the
  // file was read or written by this store before, and unreadable_ has been tested above.
  const std::string path = plat::joinPath(*real, kProjectPtyName);
  // A file there that this store could not read is somebody's data: leave it.
  if (!records_.count(lower(name)) && plat::fs::exists(path) && !readWholeRecord(path)) {
    audit("Project record unreadable, not overwritten: " + path);
    return StoreStatus::Unreadable;
  }
  // The atomic write replaces the record as a whole, so a failure part way does not leave a cut
  // file that readWholeRecord() would then refuse.
  if (!plat::fs::writeFileAtomic(path, recordBytes(record))) {
    audit("Project record not written: " + path);
    return StoreStatus::WriteFailed;
  }
  return StoreStatus::Ok;
}

StoreStatus ProjectStore::StoreProjectRecord(const AnalysisRecord& rec) {
  const std::string name = nameOf(rec);
  if (!isValidProjectName(name)) return StoreStatus::InvalidName;
  const std::string key = lower(name);
  if (unreadable_.count(key)) return StoreStatus::Unreadable;
  const auto existing = records_.find(key);
  const bool isNew = existing == records_.end();
  // An open project whose record went missing gets it back under its own item.
  const bool open = isOpen(name);
  // Three cases pass: a record already held for a project open by this name, an open project
  // without a record, and a name that is neither open nor known in any case. A record found under
  // the same key while no project is open by this name counts as a duplicate.
  if (isNew ? !open && !isNewProjectName(name) : !open) return StoreStatus::Duplicate;
  if (isNew && !open) {
    // A project folder made since the known projects were read is not replaced either.
    const auto r = resolve(name);
    if (r && r->symlink) return StoreStatus::LinkRefused;
    if (r && (plat::fs::exists(plat::joinPath(r->dataPath, kProjectPtyName)) ||
              plat::fs::exists(plat::joinPath(r->dataPath, kLinkFileName))))
      return StoreStatus::Duplicate;
  }

  // Copied before the stored record is overwritten, since the comparison at the end needs the old
  // value. For the same reason rec must not be the stored object itself: then old and new folder
  // would be equal and a moved project would keep its old link.
  const std::string oldFolder = isNew ? std::string() : folderOfRecord(*existing->second);
  const std::string newFolder = folderOfRecord(rec);
  // A project moved back into the data folder is written there, not through its old link.
  const bool followLink = !(newFolder.empty() && !oldFolder.empty());
  // Disk first: if the save fails, neither records_ nor open_ has changed and no hook has been
  // called.
  if (const StoreStatus s = SaveProjectRecord(rec, followLink); s != StoreStatus::Ok) return s;

  if (isNew) {
    // An open project only gets its record back here. A project that was not open is also added to
    // the open and known lists and announced through the hook.
    records_.emplace(key, std::make_shared<AnalysisRecord>(rec));
    if (!open) {
      open_.emplace(name, std::vector<std::string>());
      addKnown(name);
      if (hooks_.projectAdded) hooks_.projectAdded(name);
    }
  } else {
    *existing->second = rec;
  }
  // A list that cannot be written leaves an audit line but does not change the status, as the
  // record is already on disk by then.
  writeProjectCfg();
  if (oldFolder != newFolder) UpdateProjectLink(name, oldFolder, newFolder);
  return StoreStatus::Ok;
}

void ProjectStore::UpdateProjectLink(const std::string& name, std::string_view oldFolder,
                                     std::string_view newFolder) {
  const auto r = resolve(name);
  if (!r) return;
  // SaveProjectRecord() has normally written the link already, so this mostly finds it in place.
  // The old link file is deleted only when the record changed from an external folder to none.
  if (!newFolder.empty()) {
    const auto target = usableExternal(newFolder);
    if (target && !plat::equalsNoCase(*target, r->dataPath) && !(r->linked && r->real == *target))
      if (!WriteLinkFile(r->dataPath, *target)) audit("Project link not written: " + r->dataPath);
  } else if (!oldFolder.empty()) {
    DeleteLinkFile(r->dataPath);
  }
  // The entry for the old folder is removed here because LoadProjectFolder() can return before its
  // own cleanup. The reload is needed since the files and groups now come from a different folder.
  for (auto it = folderMap_.begin(); it != folderMap_.end();)
    it = it->second == name ? folderMap_.erase(it) : std::next(it);
  if (LoadProjectFolder(name) && hooks_.projectReloaded) hooks_.projectReloaded(name);
}

// Changes a copy, saves it and only then assigns it to the shared object, so a failed save leaves
// the record in memory as it was. The copy's own name and folder decide where it is written, so
// the change function must leave ProjectName and ProjectFolder alone.
StoreStatus ProjectStore::updateRecord(std::string_view name,
                                       const std::function<void(AnalysisRecord&)>& change) {
  const auto rec = record(name);
  if (!rec) return StoreStatus::NotLoaded;
  AnalysisRecord changed = *rec;
  change(changed);
  if (const StoreStatus s = SaveProjectRecord(changed); s != StoreStatus::Ok) return s;
  *rec = std::move(changed);
  return StoreStatus::Ok;
}

// The record passed in supplies the project name and the one part to copy; its other fields are
// ignored. The two methods that follow work the same way, the last one replacing the component
// rows and leaving the rest of Param.
StoreStatus ProjectStore::UpdateProjectMethod(const AnalysisRecord& from) {
  return updateRecord(nameOf(from), [&](AnalysisRecord& r) { r.Param = from.Param; });
}

StoreStatus ProjectStore::UpdateProjectInstCond(const AnalysisRecord& from) {
  return updateRecord(nameOf(from), [&](AnalysisRecord& r) { r.InstCond = from.InstCond; });
}

StoreStatus ProjectStore::ReplaceProjectComponents(const AnalysisRecord& from) {
  return updateRecord(nameOf(from),
                      [&](AnalysisRecord& r) { r.Param.Components = from.Param.Components; });
}

StoreStatus ProjectStore::replaceProjectInstCond(std::string_view name,
                                                 const InstCondRecord& conditions) {
  return updateRecord(name, [&](AnalysisRecord& r) {
    // The project keeps its own CondName while all the other conditions are replaced. The array is
    // saved byte for byte, since the assignment of the whole struct would overwrite it.
    // UpdateProjectInstCond() differs here and takes over the name as well.
    char keep[sizeof r.InstCond.CondName];
    std::copy(std::begin(r.InstCond.CondName), std::end(r.InstCond.CondName), keep);
    r.InstCond = conditions;
    std::copy(std::begin(keep), std::end(keep), r.InstCond.CondName);
  });
}

// ---- open projects, groups and files ---------------------------------------------------------

void ProjectStore::eraseGroupFiles(const std::string& project) {
  std::erase_if(groupFiles_, [&](const auto& e) { return e.first.first == project; });
}

std::vector<std::string> ProjectStore::groupsOf(std::string_view project) const {
  const auto it = groups_.find(std::string(project));
  return it == groups_.end() ? std::vector<std::string>() : it->second;
}

std::vector<std::string> ProjectStore::groupFiles(std::string_view project,
                                                  std::string_view group) const {
  const auto it = groupFiles_.find(groupKey(project, group));
  return it == groupFiles_.end() ? std::vector<std::string>() : it->second;
}

bool ProjectStore::writeProjectCfg() {
  std::vector<std::string> names;
  for (const auto& [name, files] : open_) names.push_back(name);
  // The folder may not exist yet, for instance on a first start, and the list could not be written
  // without it.
  EnsureFolder(dataFolder());
  if (WriteProjectCfg(dataFolder(), names)) return true;
  audit("Project list not written: " + plat::joinPath(dataFolder(), kProjectCfgName));
  return false;
}

void ProjectStore::refreshKnownProjects() {
  known_.clear();
  for (const auto& name : plat::fs::listFolders(dataFolder(), plat::fs::Links::Skip)) {
    if (!isValidProjectName(name)) continue;
    const auto r = resolve(name);
    if (!r || r->real.empty()) continue;
    // A linked project counts as known without a look at its record file, while a plain folder
    // needs one. A link with no usable target was already left out because its real folder is
    // empty.
    if (r->linked || plat::fs::exists(plat::joinPath(r->real, kProjectPtyName)))
      known_.push_back(name);
  }
}

void ProjectStore::addKnown(const std::string& name) {
  // The binary search needs known_ in ascending byte order. refreshKnownProjects() appends in the
  // order listFolders() returns, so that order has to be ascending too. A name already present is
  // not added twice.
  const auto at = std::lower_bound(known_.begin(), known_.end(), name);
  if (at == known_.end() || *at != name) known_.insert(at, name);
}

// Names differing only in case count as taken, because they would share one key in records_. Both
// lists are asked: a closed project is only in known_, and an open one may have come from the
// project list after known_ was read.
bool ProjectStore::isNewProjectName(std::string_view name) const {
  if (containsNoCase(known_, name)) return false;
  return std::none_of(open_.begin(), open_.end(),
                      [&](const auto& e) { return plat::equalsNoCase(e.first, name); });
}

bool ProjectStore::isNewGroupName(std::string_view project, std::string_view group) const {
  return !containsNoCase(groupsOf(project), group);
}

StoreStatus ProjectStore::OpenProject(const std::string& name) {
  if (!isValidProjectName(name)) return StoreStatus::InvalidName;
  if (isOpen(name)) return StoreStatus::Ok;
  if (!LoadProjectFolder(name)) return StoreStatus::NotLoaded;
  // The result is not needed: a project with an unreadable record opens all the same, and its
  // files and groups can be used while GetCurrentProjectRecord() falls back to the defaults.
  // WriteFailed from the last step means the project is open in memory but the project list was
  // not written.
  LoadProjectRecord(name);
  addKnown(name);
  if (hooks_.projectAdded) hooks_.projectAdded(name);
  return writeProjectCfg() ? StoreStatus::Ok : StoreStatus::WriteFailed;
}

bool ProjectStore::isCurrentAnywhere(std::string_view name) const {
  return std::any_of(currentProject_.begin(), currentProject_.end(),
                     [&](const std::string& c) { return c == name; });
}

void ProjectStore::dropRecord(const std::string& key) {
  const auto it = records_.find(key);
  if (it == records_.end()) return;
  // The slots cache the pointer, so without this reset GetCurrentProjectRecord() would go on
  // serving a record the store has dropped. Other holders keep a valid object, but one the store
  // no longer updates.
  for (auto& cached : currentRecord_)
    if (cached == it->second) cached.reset();
  records_.erase(it);
}

void ProjectStore::forgetProject(const std::string& name) {
  const std::string key = lower(name);
  // Another open project may share the record (names differing only in case).
  const bool shared = std::any_of(open_.begin(), open_.end(), [&](const auto& e) {
    return e.first != name && lower(e.first) == key;
  });
  if (!shared) {
    dropRecord(key);
    unreadable_.erase(key);
  }
  // open_ and known_ are left to the caller: closing removes the project from the first only,
  // deleting removes it from both.
  groups_.erase(name);
  eraseGroupFiles(name);
  for (auto it = folderMap_.begin(); it != folderMap_.end();)
    it = it->second == name ? folderMap_.erase(it) : std::next(it);
}

// Only closes the project; nothing in its folder is touched. It stays in known_, so its name
// remains taken and it can be opened again.
StoreStatus ProjectStore::closeProject(const std::string& name) {
  if (!isOpen(name)) return StoreStatus::NotLoaded;
  if (isCurrentAnywhere(name)) return StoreStatus::IsCurrent;
  forgetProject(name);
  open_.erase(name);
  if (hooks_.projectRemoved) hooks_.projectRemoved(name);
  return writeProjectCfg() ? StoreStatus::Ok : StoreStatus::WriteFailed;
}

StoreStatus ProjectStore::deleteProject(const std::string& name) {
  const auto r = resolve(name);
  if (!r) return StoreStatus::InvalidName;
  // Only a project: any other name of the data folder is the method library, the project list
  // or a folder that is no project.
  if (!isOpen(name) && !contains(known_, name)) return StoreStatus::NotLoaded;
  if (isCurrentAnywhere(name)) return StoreStatus::IsCurrent;
  // Only the folder in the data folder goes; a linked project's external folder stays.
  if (plat::fs::exists(r->dataPath) && !plat::fs::removeRecursive(r->dataPath)) {
    audit("Project folder not deleted: " + r->dataPath);
    return StoreStatus::WriteFailed;
  }
  // Read before the entry is erased, because projectRemoved is only called for a project that was
  // open. A known but closed project can be deleted too, without that hook.
  const bool wasOpen = isOpen(name);
  forgetProject(name);
  open_.erase(name);
  if (auto it = std::find(known_.begin(), known_.end(), name); it != known_.end()) known_.erase(it);
  if (wasOpen && hooks_.projectRemoved) hooks_.projectRemoved(name);
  return writeProjectCfg() ? StoreStatus::Ok : StoreStatus::WriteFailed;
}

// Runs after the folder has moved but before the maps change: real is the place the files are in
// now, while open_, groups_ and groupFiles_ are still looked up under the old name. The new
// contents are only gathered in the set; renameProject() commits them together. False means the
// whole rename must be undone.
bool ProjectStore::stageRename(const std::string& name, const std::string& newName,
                               const std::string& real, plat::fs::FileSet& set) {
  const auto stageFiles = [&](const std::string& folder, const std::vector<std::string>& files) {
    for (const auto& file : files) {
      const auto path = childPath(folder, file, kFileNameBytes);
      if (!path) continue;
      const SrcStatus s = stageProjectRename(*path, newName, set);
      if (s == SrcStatus::Ok) continue;
      // A file with no head to rename, or gone since it was listed, is none of the rename.
      if (s == SrcStatus::NotChromatogram || s == SrcStatus::Refused || !plat::fs::exists(*path)) {
        audit("Project name not changed in " + *path);
        continue;
      }
      audit("Project name could not be written into " + *path);
      return false;
    }
    return true;
  };
  if (const auto it = open_.find(name); it != open_.end() && !stageFiles(real, it->second))
    return false;
  for (const auto& group : groupsOf(name)) {
    // A group folder swapped for a link holds none of the project's files.
    if (!plat::fs::noLinkBeneath(real, group)) continue;
    const auto folder = childPath(real, group, kGroupNameBytes);
    if (folder && !stageFiles(*folder, groupFiles(name, group))) return false;
  }
  // A record that could not be read is not rewritten, since encoding it again could lose what it
  // holds. The rest of the rename goes on, and the mark in unreadable_ moves to the new name
  // later.
  if (!unreadable_.count(lower(name))) {
    const std::string pty = plat::joinPath(real, kProjectPtyName);
    const auto bytes = projectRecordNamed(real, newName);
    if (!bytes || !set.stage(pty, *bytes)) {
      audit("Project name could not be written into " + pty);
      return false;
    }
  }
  // Built by hand because open_ still holds the old name at this point. With A, C and M open and A
  // renamed to N, the staged list is C, M, N. Staging it in the same set makes the list change
  // together with the files.
  std::vector<std::string> names{newName};
  for (const auto& [open, files] : open_)
    if (open != name) names.push_back(open);
  std::sort(names.begin(), names.end());
  const std::string cfg = plat::joinPath(dataFolder(), kProjectCfgName);
  const auto text = projectCfgText(names);
  if (!text || !set.stage(cfg, *text)) {
    audit("Project list not written: " + cfg);
    return false;
  }
  return true;
}

StoreStatus ProjectStore::renameProject(const std::string& name, const std::string& newName) {
  if (!isOpen(name)) return StoreStatus::NotLoaded;
  if (!isValidProjectName(newName)) return StoreStatus::InvalidName;
  if (newName == name) return StoreStatus::Ok;
  if (isOpen(newName)) return StoreStatus::Duplicate;
  // A change of case only, such as "Alpha" to "ALPHA", skips this test; isNewProjectName() would
  // otherwise find the project itself and refuse it.
  if (lower(newName) != lower(name) && !isNewProjectName(newName)) return StoreStatus::Duplicate;
  const auto from = resolve(name);
  const auto to = resolve(newName);
  if (!from || !to) return StoreStatus::InvalidName;
  if (const StoreStatus s = reachable(*from); s != StoreStatus::Ok) {
    audit("Project not renamed, its folder cannot be reached: " + from->dataPath);
    return s;
  }
  if (to->symlink) return StoreStatus::Duplicate;  // the name is a link's
  // For a linked project only the folder with the link file moves and the external folder keeps
  // its place, so the files are then edited there. A target that already exists makes the move
  // fail instead of being replaced.
  if (!plat::fs::moveNoReplace(from->dataPath, to->dataPath)) {
    audit("Project folder not renamed: " + from->dataPath);
    return StoreStatus::WriteFailed;
  }
  // The folder has moved; every file follows, or everything goes back.
  const std::string real = from->linked ? from->real : to->dataPath;
  bool done = false;
  {
    // Its temporary and kept old files go while the folder is where they are.
    plat::fs::FileSet set;
    done = stageRename(name, newName, real, set) && set.commit();
    // Only slot 0 is kept in the settings, so only its name matters here. It is stored after the
    // commit, and a failure rolls the files back so that settings, files and folder name still
    // agree.
    if (done && currentProject_[0] == name && !storeCurrentName("CurrentProject", newName)) {
      audit("Current project not stored: " + newName);
      if (!set.rollback()) audit("Files of the project not all put back: " + real);
      done = false;
    }
  }
  if (!done) {
    if (plat::fs::moveNoReplace(to->dataPath, from->dataPath))
      audit("Project not renamed, nothing changed: " + name);
    else
      audit("Project not renamed, its folder could not be moved back: " + to->dataPath);
    return StoreStatus::WriteFailed;
  }

  // The record object stays the same; only its key and head name change.
  const std::string oldKey = lower(name), newKey = lower(newName);
  // The old entry is erased before the new one is made. For a change of case both keys are equal,
  // and the other order would delete the entry just written. The same holds for unreadable_ below.
  if (auto it = records_.find(oldKey); it != records_.end()) {
    auto rec = it->second;
    records_.erase(it);
    rec->setProjectName(newName);
    records_[newKey] = rec;
  }
  if (unreadable_.erase(oldKey)) unreadable_.insert(newKey);
  auto files = std::move(open_[name]);
  open_.erase(name);
  open_[newName] = std::move(files);
  if (auto it = groups_.find(name); it != groups_.end()) {
    auto groups = std::move(it->second);
    groups_.erase(it);
    for (const auto& g : groups) {
      // Taking out the node lets its key be changed without copying the file list. A group that
      // has no list is skipped but keeps its place in the project's groups.
      auto node = groupFiles_.extract(groupKey(name, g));
      if (node.empty()) continue;
      node.key() = groupKey(newName, g);
      groupFiles_.insert(std::move(node));
    }
    groups_[newName] = std::move(groups);
  }
  for (auto& [folder, project] : folderMap_)
    if (project == name) project = newName;
  if (auto it = std::find(known_.begin(), known_.end(), name); it != known_.end()) known_.erase(it);
  addKnown(newName);

  bool wasCurrent = false;
  // All slots are updated, though only the name of slot 0 was written to the settings. The hook is
  // called once, however many slots had the project.
  for (auto& current : currentProject_)
    if (current == name) {
      current = newName;
      wasCurrent = true;
    }
  if (wasCurrent && hooks_.currentProjectRenamed) hooks_.currentProjectRenamed();
  return StoreStatus::Ok;
}

StoreStatus ProjectStore::renameGroup(const std::string& project, const std::string& group,
                                      const std::string& newName) {
  if (!isOpen(project)) return StoreStatus::NotLoaded;
  if (!contains(groupsOf(project), group)) return StoreStatus::NotLoaded;
  if (!isValidGroupName(newName)) return StoreStatus::InvalidName;
  if (newName == group) return StoreStatus::Ok;
  // As with projects, a change of case alone is let through, because the group would otherwise
  // clash with its own name.
  if (lower(newName) != lower(group) && !isNewGroupName(project, newName))
    return StoreStatus::Duplicate;
  if (const StoreStatus s = folderStatus(project, group); s != StoreStatus::Ok) return s;
  if (folderStatus(project, newName) == StoreStatus::LinkRefused)
    return StoreStatus::Duplicate;  // the name is a link's
  const std::string from = GetGroupFolder(project, group);
  const std::string to = GetGroupFolder(project, newName);
  if (from.empty() || to.empty()) return StoreStatus::InvalidName;
  if (!plat::fs::moveNoReplace(from, to)) {
    audit("Group folder not renamed: " + from);
    return StoreStatus::WriteFailed;
  }
  // The settings are written while memory still has the old name. If that fails, the folder is
  // moved back and no map has to be restored.
  if (currentProject_[0] == project && currentGroup_[0] == group &&
      !storeCurrentName("CurrentGroup", newName)) {
    if (!plat::fs::moveNoReplace(to, from)) audit("Group folder not moved back: " + to);
    audit("Current group not stored, group not renamed: " + from);
    return StoreStatus::WriteFailed;
  }
  for (auto& g : groups_[project])
    if (g == group) g = newName;
  // The list only changes its key. The file names in it stay valid because they are relative to
  // the group's folder, and the files themselves are not edited.
  if (auto node = groupFiles_.extract(groupKey(project, group)); !node.empty()) {
    node.key() = groupKey(project, newName);
    groupFiles_.insert(std::move(node));
  }
  for (int s = 0; s < kSlotCount; ++s)
    if (currentProject_[s] == project && currentGroup_[s] == group) currentGroup_[s] = newName;
  return StoreStatus::Ok;
}

StoreStatus ProjectStore::importProject(const std::string& folder, const std::string& name) {
  // The head names the folder as records store paths.
  const auto chosen = plat::toStored(folder);
  // Going through the stored form puts the chosen folder under the same tests as a folder named in
  // a record, and gives the path without trailing slashes.
  const auto real = chosen ? usableExternal(*chosen) : std::nullopt;
  if (!real) return StoreStatus::NotLoaded;
  const std::string realStored = plat::toStored(*real).value_or(std::string());
  // The name found there only shows that the folder holds a project; the imported project takes
  // the name passed in.
  const std::string stored = ReadProjectName(*real);
  if (stored.empty()) return StoreStatus::NotLoaded;
  // A project of the data folder is opened, never linked to.
  if (plat::equalsNoCase(*real, dataFolder()) || plat::isInside(dataFolder(), *real))
    return StoreStatus::InDataFolder;
  // The stored path has to be shorter than the record's field, which leaves room for the closing
  // zero; a longer one could not be kept whole.
  if (!isValidProjectName(name) || realStored.size() >= sizeof(AnalysisRecord{}.ProjectFolder))
    return StoreStatus::InvalidName;
  if (!isNewProjectName(name)) return StoreStatus::Duplicate;
  const auto r = resolve(name);
  if (r && r->symlink) return StoreStatus::LinkRefused;
  // Any existing folder of that name blocks the import, even one without a record. The cleanup
  // further down relies on this: the folder it removes can only be the one made by this call.
  if (!r || plat::fs::exists(r->dataPath)) return StoreStatus::Duplicate;
  const std::string pty = plat::joinPath(*real, kProjectPtyName);
  auto rec = readWholeRecord(pty);
  if (!rec) {
    audit("Project record unreadable, not imported: " + pty);
    return StoreStatus::Unreadable;
  }
  // The head names the chosen folder, so saves go there and not to another machine's path.
  rec->setProjectName(name);
  plat::setField(rec->ProjectFolder, realStored);
  if (!CreateProjectFolder(name, realStored)) {
    audit("Project folder could not be made: " + name);
    return StoreStatus::WriteFailed;
  }
  if (!plat::fs::writeFileAtomic(pty, recordBytes(*rec))) {
    audit("Project record not written: " + pty);
    // Removes the new folder with its link file from the data folder. The imported folder itself
    // is left in place.
    plat::fs::removeRecursive(r->dataPath);
    return StoreStatus::WriteFailed;
  }
  addKnown(name);
  return OpenProject(name);
}

StoreStatus ProjectStore::addGroup(const std::string& project, const std::string& group) {
  if (!isOpen(project)) return StoreStatus::NotLoaded;
  if (!isValidGroupName(group)) return StoreStatus::InvalidName;
  if (!isNewGroupName(project, group)) return StoreStatus::Duplicate;
  if (const StoreStatus s = folderStatus(project, group); s != StoreStatus::Ok) return s;
  const auto place = placeOf(project);
  if (!place) return StoreStatus::InvalidName;
  // Made beneath the project's folder as the deletes reach it: never through a link.
  if (!plat::fs::makeFolderBeneath(place->root, place->inside, group)) {
    audit("Group folder not created: " + GetGroupFolder(project, group));
    return StoreStatus::WriteFailed;
  }
  // A first group creates the project's entry in groups_. The bare subscript on the next line
  // creates an empty file list, which AddSampleFile() needs in order to record files for the
  // group.
  groups_[project].push_back(group);
  groupFiles_[groupKey(project, group)];
  return StoreStatus::Ok;
}

// With removeFolder the folder goes with everything in it and the group leaves the lists. Without
// it only the *.src files are deleted, and the group stays with an empty list.
StoreStatus ProjectStore::removeGroup(const std::string& project, const std::string& group,
                                      bool removeFolder) {
  if (!isOpen(project)) return StoreStatus::NotLoaded;
  // Only a group of the project: any other name would take the record or another folder with it.
  if (!contains(groupsOf(project), group)) return StoreStatus::NotLoaded;
  const std::string folder = GetGroupFolder(project, group);
  if (group.empty()) return StoreStatus::InvalidName;
  if (folder.empty()) {
    const StoreStatus s = folderStatus(project, group);
    return s == StoreStatus::Ok ? StoreStatus::InvalidName : s;
  }
  const GroupKey key = groupKey(project, group);
  if (removeFolder) {
    // A folder that is already gone counts as deleted, so the group can still be taken off the
    // lists.
    if (plat::fs::exists(folder) && !plat::fs::removeRecursive(folder)) {
      audit("Group folder not deleted: " + folder);
      return StoreStatus::WriteFailed;
    }
    if (auto it = groups_.find(project); it != groups_.end()) {
      auto& list = it->second;
      if (auto g = std::find(list.begin(), list.end(), group); g != list.end()) list.erase(g);
      if (list.empty()) groups_.erase(it);
    }
    groupFiles_.erase(key);
    return StoreStatus::Ok;
  }
  // Only the group's own files: never through a link to another folder.
  const std::optional<ProjectPlace> place = placeOf(project, group);
  // Three outcomes are kept apart: no value means the place was refused and nothing was deleted,
  // false means some files are still there, and true means all of them went.
  const std::optional<bool> removed =
      place ? plat::fs::removeFilesBeneath(place->root, place->inside, "*.src") : std::nullopt;
  if (!removed) {
    audit("Group folder is not a folder of the project, nothing deleted: " + folder);
    return StoreStatus::WriteFailed;
  }
  if (auto it = groupFiles_.find(key); it != groupFiles_.end()) it->second.clear();
  if (!*removed) audit("Chromatogram files of a group not all deleted: " + folder);
  return *removed ? StoreStatus::Ok : StoreStatus::WriteFailed;
}

bool ProjectStore::AddSampleFile(const std::string& project, const std::string& file,
                                 const std::string& group) {
  std::vector<std::string>* list = nullptr;
  if (group.empty()) {
    if (auto it = open_.find(project); it != open_.end()) list = &it->second;
  } else if (auto it = groupFiles_.find(groupKey(project, group)); it != groupFiles_.end()) {
    list = &it->second;
  }
  // False is returned only for a file already in its list. If the project is not open or the group
  // has no list, nothing is recorded here, but the hook is still called and the result is true.
  if (list) {
    if (contains(*list, file)) return false;
    list->push_back(file);
  }
  if (hooks_.sampleFileAdded) hooks_.sampleFileAdded(project, file, group);
  return true;
}

// ---- current project and group ---------------------------------------------------------------

std::string ProjectStore::currentValueName(std::string_view base) const {
  // Station 1 uses the plain name, any other station the name with a 2 added: "CurrentProject" and
  // "CurrentProject2". The stations can then keep their current projects apart in the same
  // settings key.
  std::string value(base);
  if (station_ != 1) value += '2';
  return value;
}

namespace {
std::optional<plat::reg::Key> settingsKey() {
  return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
}

// The names were read into a 256-byte buffer: a longer value counts as none.
std::string readName(std::string_view value) {
  const auto key = settingsKey();
  if (!key) return {};
  const auto r = key->getSz(value, 256);
  return r.status == plat::reg::SzStatus::Ok ? r.text : std::string();
}
}  // namespace

void ProjectStore::LoadCurrentProject() {
  const std::string name = readName(currentValueName("CurrentProject"));
  // Only one name is stored per station, so all slots start out equal. The cached records belong
  // to the names just replaced and must go with them.
  currentProject_.fill(name);
  for (auto& cached : currentRecord_) cached.reset();
}

void ProjectStore::LoadCurrentGroup() {
  currentGroup_.fill(readName(currentValueName("CurrentGroup")));
}

// Takes the value as an argument and not from the slots, so the renames can store a new name
// before memory changes and still back out. False covers both a key that cannot be opened and a
// value that cannot be written.
bool ProjectStore::storeCurrentName(std::string_view base, const std::string& value) {
  auto key = settingsKey();
  return key && key->setSz(currentValueName(base), value);
}

bool ProjectStore::SaveCurrentProject() {
  return storeCurrentName("CurrentProject", currentProject_[0]);
}

bool ProjectStore::SaveCurrentGroup() { return storeCurrentName("CurrentGroup", currentGroup_[0]); }

std::string ProjectStore::GetCurrentProjectName(int slot) const {
  return currentProject_[slotIndex(slot)];
}
std::string ProjectStore::GetCurrentGroupName(int slot) const {
  return currentGroup_[slotIndex(slot)];
}

void ProjectStore::settleCurrentNames() {
  // With nothing open there is no project to fall back on, so the names from the settings stay as
  // they are.
  if (open_.empty()) return;
  for (int s = 0; s < kSlotCount; ++s) {
    if (!isOpen(currentProject_[s])) {
      currentProject_[s] = open_.begin()->first;
      currentRecord_[s].reset();
    }
    // Tested after the project, because a slot that was just given another project must have its
    // group checked against that one. The corrected names stay in memory and are not written to
    // the settings here.
    if (!currentGroup_[s].empty() && !contains(groupsOf(currentProject_[s]), currentGroup_[s]))
      currentGroup_[s].clear();
  }
}

// The group is cleared in all slots, since a group belongs to the project it was chosen in.
// NoRecord is not a refusal: the project is current by then, and the null pointers in the cache
// make GetCurrentProjectRecord() look for a record again.
StoreStatus ProjectStore::setCurrentProject(const std::string& name) {
  if (!isOpen(name)) return StoreStatus::NotLoaded;
  const auto rec = record(name);
  currentProject_.fill(name);
  currentGroup_.fill(std::string());
  currentRecord_.fill(rec);
  SaveCurrentProject();
  SaveCurrentGroup();
  if (rec) return StoreStatus::Ok;
  audit("Current project has no record; the default method and conditions apply: " + name);
  return StoreStatus::NoRecord;
}

bool ProjectStore::setCurrentGroup(const std::string& project, const std::string& group) {
  // An empty group is accepted without a lookup, as it stands for the project's own folder.
  if (!group.empty() && !contains(groupsOf(project), group)) return false;
  bool any = false;
  for (int s = 0; s < kSlotCount; ++s) {
    if (currentProject_[s] != project) continue;
    currentGroup_[s] = group;
    any = true;
  }
  // Nothing is stored when no slot has the project, so a group is never saved next to a project it
  // does not belong to. False then tells the caller that the choice had no effect.
  if (any) SaveCurrentGroup();
  return any;
}

std::string ProjectStore::GetStationDataPath(int slot) const {
  const int s = slotIndex(slot);
  if (currentProject_[s].empty()) {
    // The selection is asked only when the slot has no current project. An empty result means that
    // nothing is selected or that the folder was refused.
    const ProjectSelection sel = hooks_.selection ? hooks_.selection() : ProjectSelection();
    if (sel.project.empty()) return {};
    return GetGroupFolder(sel.project, sel.group);
  }
  return GetGroupFolder(currentProject_[s], currentGroup_[s]);
}

std::shared_ptr<AnalysisRecord> ProjectStore::GetCurrentProjectRecord(int slot) {
  LoadMissingRecords();
  // A slot number other than 0 or 1 is treated as slot 0.
  const int s = slot >= 0 && slot < 2 ? slot : 0;
  if (currentRecord_[s]) return currentRecord_[s];
  if (!currentProject_[s].empty()) {
    if (auto rec = record(currentProject_[s])) {
      currentRecord_[s] = rec;
      return rec;
    }
  } else if (hooks_.selection) {
    // This record is not cached, because the selection can change between calls while the slot
    // still has no project.
    if (auto rec = record(hooks_.selection().project)) return rec;
  }
  // No record: the defaults, never another project's method and conditions.
  return default_;
}

// ---- records into chromatogram files ---------------------------------------------------------

std::optional<AnalysisRecord> ProjectStore::runRecord(std::string_view project, int useZero,
                                                      float zeroValue) const {
  const auto rec = record(project);
  if (!rec) return std::nullopt;
  // Works on a copy, so the run's time, zero setting and flows reach neither the shared record nor
  // the project file.
  AnalysisRecord copy = *rec;
  copy.CreateTime = plat::now();
  copy.Param.UseZero = useZero;
  copy.Param.ZeroValue = zeroValue;
  // In pump mode 1 both flows stay as set. In the other modes a pump that is off is recorded with
  // flow 0: with FlowA 1.0, FlowB 0.5 and only pump 0 running, the run gets 1.0 and 0. Without the
  // hook the flows are left alone.
  if (copy.InstCond.PumpMode != 1 && hooks_.isPumpOn) {
    if (!hooks_.isPumpOn(0)) copy.InstCond.FlowA = 0;
    if (!hooks_.isPumpOn(1)) copy.InstCond.FlowB = 0;
  }
  return copy;
}

bool ProjectStore::WriteRunRecord(ByteSink& out, std::string_view project, int useZero,
                                  float zeroValue) const {
  const auto copy = runRecord(project, useZero, zeroValue);
  return copy && WriteAnalysisRecord(out, *copy);
}

bool ProjectStore::WriteRunRecord(std::FILE* f, std::string_view project, int useZero,
                                  float zeroValue) const {
  if (!f) return false;
  FileSink out(f);
  return WriteRunRecord(out, project, useZero, zeroValue);
}

SrcStatus ProjectStore::SaveCalibToSrc(const std::string& path,
                                       const std::vector<CalibCoefficients>& calibration,
                                       bool updateProject, std::vector<ComponentRow>* rowsOut) {
  AnalysisRecord changed;
  const SrcStatus status = editSrcRecord(path, [&](AnalysisRecord& r) {
    for (auto& row : r.Param.Components) {
      const std::string rowName = plat::getField(row.CompName);
      const auto it = std::find_if(calibration.begin(), calibration.end(),
                                   [&](const CalibCoefficients& c) { return c.name == rowName; });
      // A component without a calibration entry is reset to slope 1, offset 0 and no internal
      // standard. An entry with a slope other than zero is copied, and one whose slope counts as
      // zero leaves the row as it was. If two entries share a name, the first is used.
      if (it == calibration.end()) {
        row.IsIstd = 0;
        row.Factor1 = 1.0f;
        row.Factor2 = 0;
      } else if (!FloatEqual(it->slope, 0)) {
        row.IsIstd = static_cast<float>(it->isIstd);
        row.Factor1 = it->slope;
        row.Factor2 = it->intercept;
      }
    }
    // Keeps the edited record beyond the callback, since the rows and the project update below are
    // taken from it.
    changed = r;
    return true;
  });
  if (status != SrcStatus::Ok) {
    audit("Calibration not written into " + path + ": not a chromatogram file with a whole record");
    return status;
  }
  if (rowsOut) *rowsOut = changed.Param.Components;
  // The project is found by the name in the chromatogram's own head, not by the current project.
  // Only its component rows are replaced, and the returned status speaks for the chromatogram file
  // alone.
  if (updateProject) ReplaceProjectComponents(changed);
  return SrcStatus::Ok;
}

}  // namespace kv
