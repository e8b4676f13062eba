#pragma once
// Imported data written as a chromatogram file of a project: the header of an imported
// chromatogram or wavelength scan, its samples and the project's run record.
#include <string>
#include <string_view>

#include "data/records.h"
#include "data/src_file.h"
#include "project/importers.h"

namespace kv {

class ProjectStore;

// The header of imported data. A chromatogram: run length truncate(interval x n / 60000 + 1)
// minutes, the sampling interval; a scan: the high and low wavelength, the step. Both: the
// signal range of the samples widened to whole numbers (15 and 5 without samples), the colours
// white, red and blue, the unit, format 2.
SrcFileHeader importedHeader(const ImportedData& data);

// Writes a new chromatogram file at `path`: header, samples and the run record of `project`
// (none when the project has no record). An existing file is never replaced. OpenFailed when
// the file cannot be made (or exists), WriteFailed when a write fails; nothing stays behind.
SrcStatus WriteImportedSrc(const std::string& path, const ImportedData& data,
                           const ProjectStore& store, std::string_view project);

}  // namespace kv
