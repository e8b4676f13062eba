#pragma once
// Services of the project tree that other parts of the program call and that need no window:
// which project and group hold a chromatogram file, the other open projects' names, renaming
// and deleting chromatogram files inside their project, the first start's data folder, and the
// record whose conditions a download sends.
#include <memory>
#include <string>
#include <vector>

#include "project/project_store.h"

namespace kv {

// Sets up a new data folder as an installation leaves it: the folder with an empty
// "project.cfg", made when the list is missing and no project is there yet. A list missing
// beside projects went missing later: it stays missing (and is reported). True when the
// folder exists afterwards.
bool ensureDataFolder();

// Whether `folder` holds the record of a project (a regular project.pty its owner may write).
bool IsProjectFolder(const std::string& folder);

// The open project that holds the chromatogram file at `path`, directly in its real folder or
// in one of its groups (then `group` names it); empty when neither an open project nor one of
// its groups holds it.
std::string GetProjectNameOfFile(const ProjectStore& store, const std::string& path,
                                 std::string* group = nullptr);

// The names of the open projects other than the current one (compared ignoring case), as
// written, in `viewOrder` (the tree's order of its projects).
std::vector<std::string> GetOtherProjectNames(const ProjectStore& store,
                                              const std::vector<std::string>& viewOrder);
// The groups of `project`, or of the current project when it is empty.
std::vector<std::string> GetGroupNames(const ProjectStore& store, const std::string& project);

// The full path of a chromatogram file of an open project (group may be empty); empty when a
// name is not a valid component or the file name does not end in ".src".
std::string sampleFilePath(const ProjectStore& store, const std::string& project,
                           const std::string& group, const std::string& file);

enum class FileStatus {
  Ok,
  InvalidName,  // not a chromatogram file name, or not inside its project
  Exists,       // the new name is taken
  Missing,
  Failed,  // the disk refused
};

// Deletes one chromatogram file of an open project: the file itself, or a link in its place
// (never what the link names). Writes the audit line "Delete file[<path>]".
FileStatus deleteSampleFile(ProjectStore& store, const std::string& project,
                            const std::string& group, const std::string& file);
// Deletes every chromatogram file directly in the project's real folder; groups stay.
FileStatus deleteProjectFiles(ProjectStore& store, const std::string& project);
// Renames a chromatogram file inside its folder; the new name ends in ".src" too.
FileStatus renameSampleFile(ProjectStore& store, const std::string& project,
                            const std::string& group, const std::string& file,
                            const std::string& newName);

// The record whose conditions a download sends: the current project's (channel 0), or null
// when that project has no record (nothing is sent then).
std::shared_ptr<AnalysisRecord> recordToSend(ProjectStore& store);

bool isSrcName(std::string_view name);

}  // namespace kv
