#pragma once
// Writing back what the properties sheet of a project or of a chromatogram file changed: the
// head (never the project's name) and the method always; the conditions for a project unless
// its channel is acquiring, and never into a chromatogram file.
#include <string>

#include "data/records.h"
#include "data/src_file.h"
#include "project/project_head.h"
#include "project/project_store.h"

namespace kv {

// The method to store: the sheet's, with the method's extra block of the loaded record kept
// only when the record's head flag byte is 1.
AnalysisParam methodToStore(const AnalysisRecord& loaded, const AnalysisParam& edited);

// The project's record as the sheet leaves it: a fresh record with the head (under the loaded
// name), the method and, unless `keepConditions`, the edited conditions (the loaded ones
// otherwise).
AnalysisRecord projectPropertiesRecord(const AnalysisRecord& loaded, const ProjectHead& head,
                                       const AnalysisParam& method,
                                       const InstCondRecord& conditions, bool keepConditions);

// Writes head and method into the chromatogram file at `path`, its conditions and every other
// byte as they were (the atomic rewrite keeps the result sections). The record is read from
// the file again: a file that no longer reads whole is left alone.
SrcStatus storeSampleProperties(const std::string& path, const ProjectHead& head,
                                const AnalysisParam& method);

}  // namespace kv
