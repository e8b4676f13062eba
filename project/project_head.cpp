/*
 * Moves a project's head between its analysis record and an editable form, and judges the name and
 * folder typed for a new project. loadHead and fillHead mirror each other field by field.
 * planNewProjectFolder only looks at the disk and classifies the stored folder;
 * settleNewProjectFolder acts on that answer, making the folder or clearing the field.
 */
#include "project/project_head.h"

#include "data/project_files.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "project/names.h"

namespace kv {

namespace {

// The month is checked before it indexes kDays. February counts 29 days there, so the leap year
// rule matters only for day 29: it passes in 2000 and fails in 1900.
bool isValidDate(const plat::SysTime& t) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= kDays[t.month - 1] && t.hour < 24 && t.minute < 60 && t.second < 60 &&
         t.milliseconds < 1000 &&
         (t.month != 2 || t.day < 29 ||
          (t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0)));
}

}  // namespace

ProjectHead loadHead(const AnalysisRecord& r) {
  ProjectHead h;
  h.projectName = plat::getField(r.ProjectName, sizeof r.ProjectName);
  h.sample = plat::getField(r.Sample, sizeof r.Sample);
  h.analyst = plat::getField(r.Analyst, sizeof r.Analyst);
  if (isValidDate(r.CreateTime)) h.created = r.CreateTime;
  h.laboratory = plat::getField(r.Laboratory, sizeof r.Laboratory);
  h.submitter = plat::getField(r.Submitter, sizeof r.Submitter);
  h.folder = plat::getField(r.ProjectFolder, sizeof r.ProjectFolder);
  h.description = plat::getField(r.Description, sizeof r.Description);
  h.baseline = plat::getField(r.BaselineFile, sizeof r.BaselineFile);
  h.autoReport = r.AutoReport;
  h.templateFile = plat::getField(r.TemplateFile, sizeof r.TemplateFile);
  h.keepExtra = r.KeepExtra;
  return h;
}

// A field added here needs its counterpart in loadHead, or saving an unedited head would overwrite
// the stored value with the head's default.
void fillHead(const ProjectHead& h, std::string_view name, AnalysisRecord& r) {
  plat::setField(r.ProjectName, name);
  plat::setField(r.Sample, h.sample);
  plat::setField(r.Analyst, h.analyst);
  r.CreateTime = h.created;
  plat::setField(r.Laboratory, h.laboratory);
  plat::setField(r.Submitter, h.submitter);
  plat::setField(r.ProjectFolder, h.folder);
  plat::setField(r.Description, h.description);
  plat::setField(r.BaselineFile, h.baseline);
  r.AutoReport = h.autoReport;
  plat::setField(r.TemplateFile, h.templateFile);
  r.KeepExtra = h.keepExtra;
}

ProjectNameCheck checkNewProjectName(std::string_view name, const std::vector<std::string>& taken) {
  // Tested ahead of validity so that an empty name gets its own answer.
  if (name.empty()) return ProjectNameCheck::Empty;
  if (!isValidProjectName(name)) return ProjectNameCheck::Invalid;
  for (const std::string& t : taken)
    if (plat::equalsNoCase(t, name)) return ProjectNameCheck::Duplicate;
  return ProjectNameCheck::Ok;
}

NewProjectFolder planNewProjectFolder(std::string_view stored) {
  if (stored.empty()) return NewProjectFolder::None;
  // A longer path would be cut on its way into the record and could then name a different folder.
  if (stored.size() > headBytes::kFolder) return NewProjectFolder::Unusable;
  std::optional<std::string> path = plat::fromStored(stored);
  // Trailing slashes come off next so that the last component is a real name: "/a/b//" becomes
  // "/a/b", and "/" stays as it is.
  if (!path || path->empty() || path->front() != '/') return NewProjectFolder::Unusable;
  while (path->size() > 1 && path->back() == '/') path->pop_back();
  if (plat::fs::isDirectory(*path)) {
    // Another project's record there would be written over.
    return plat::fs::exists(plat::joinPath(*path, kProjectPtyName)) ? NewProjectFolder::Unusable
                                                                    : NewProjectFolder::Existing;
  }
  if (plat::fs::exists(*path)) return NewProjectFolder::Unusable;
  // Only the last component may be missing: for "/a/b/c" the folder "/a/b" must already exist.
  const std::string parent = plat::folderOf(*path);
  const std::string name = plat::fileNameOf(*path);
  if (parent.empty() || !plat::fs::isDirectory(parent) || !plat::isValidComponent(name))
    return NewProjectFolder::Unusable;
  return NewProjectFolder::ToMake;
}

bool settleNewProjectFolder(AnalysisRecord& record) {
  const plat::gbk stored = plat::getField(record.ProjectFolder);
  switch (planNewProjectFolder(stored)) {
    case NewProjectFolder::None:
    case NewProjectFolder::Existing:
      return true;
    case NewProjectFolder::ToMake:
      // Dereferencing is sound because ToMake is returned only after the same text converted. The
      // isDirectory test accepts a folder that is there although ensureFolder returned false.
      if (const std::string path = *plat::fromStored(stored);
          plat::fs::ensureFolder(path) || plat::fs::isDirectory(path))
        return true;
      break;
    case NewProjectFolder::Unusable:
      break;
  }
  // Reached both for an unusable folder and for one that could not be made.
  plat::setField(record.ProjectFolder, std::string_view());
  return false;
}

std::string folderWithProject(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace kv
