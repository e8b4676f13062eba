#pragma once
// The description of a project as the first page of the new-project wizard and of the
// properties sheet shows it: the head of its analysis record, its name checks, and the folder
// the folder button proposes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "plat/core/clock.h"
#include "plat/core/gbk.h"

namespace kv {

// The head fields, as GBK texts; each is cut to its record field (at a character boundary)
// only when it is written.
struct ProjectHead {
  plat::gbk projectName;
  plat::gbk sample;
  plat::gbk analyst;
  plat::SysTime created = plat::now();
  plat::gbk laboratory;
  plat::gbk submitter;
  plat::gbk folder;
  plat::gbk description;
  plat::gbk baseline;
  int autoReport = 1;  // 1 built-in layout, 0 the template file
  plat::gbk templateFile;
  std::uint8_t keepExtra = 0;  // carried unchanged
};

// Field widths of the record's texts (the bytes a text may take are one fewer).
namespace headBytes {
inline constexpr std::size_t kName = sizeof(AnalysisRecord::ProjectName) - 1;
inline constexpr std::size_t kSample = sizeof(AnalysisRecord::Sample) - 1;
inline constexpr std::size_t kAnalyst = sizeof(AnalysisRecord::Analyst) - 1;
inline constexpr std::size_t kLaboratory = sizeof(AnalysisRecord::Laboratory) - 1;
inline constexpr std::size_t kSubmitter = sizeof(AnalysisRecord::Submitter) - 1;
inline constexpr std::size_t kFolder = sizeof(AnalysisRecord::ProjectFolder) - 1;
inline constexpr std::size_t kDescription = sizeof(AnalysisRecord::Description) - 1;
inline constexpr std::size_t kBaseline = sizeof(AnalysisRecord::BaselineFile) - 1;
inline constexpr std::size_t kTemplate = sizeof(AnalysisRecord::TemplateFile) - 1;
}  // namespace headBytes

// The record's head as the page shows it. A stored time that is no valid date leaves the
// time the head was made with (now).
ProjectHead loadHead(const AnalysisRecord& record);
// Writes the head into the record, each text cut to its field at a character boundary; the
// project name is `name` (the wizard passes the typed one, the properties sheet the loaded one,
// so that a name typed there never renames the project). The version and the bytes the head
// does not name stay.
void fillHead(const ProjectHead& head, std::string_view name, AnalysisRecord& record);

// What the new-project wizard says to a typed name: empty (62059), not one path component fit
// for the record's name field, or a name a known or open project has, letters compared
// ignoring case (62210).
enum class ProjectNameCheck { Ok, Empty, Invalid, Duplicate };
ProjectNameCheck checkNewProjectName(std::string_view name, const std::vector<std::string>& taken);

// The folder the folder button proposes: the chosen folder with the project name appended.
std::string folderWithProject(std::string_view folder, std::string_view name);

// What becomes of the folder a new project's head names (GBK, as the record stores it): none
// named (the project goes into the data folder), an existing folder, one to be made inside an
// existing folder when the wizard finishes, or one that cannot be used (not absolute, longer
// than the record holds, a file, a folder that already holds a project, no existing folder to
// make it in); the project then goes into the data folder.
enum class NewProjectFolder { None, Existing, ToMake, Unusable };
NewProjectFolder planNewProjectFolder(std::string_view stored);
// As the wizard finishes: makes the folder the head names when it is to be made, and empties
// the head's folder when it cannot be used, so that the head names the folder the project is
// in. False when a folder was named and is not used.
bool settleNewProjectFolder(AnalysisRecord& record);

}  // namespace kv
