#pragma once
// Changes to the analysis record stored inside an existing chromatogram file.
//
// Every change builds the complete new file beside the old one and renames it over it: the
// header and samples are copied as they are, the new record follows, then every byte that
// followed the old record (the result sections) exactly as it was. A record of another size so
// never misplaces the results, and a failure leaves the old file untouched.
//
// Before anything is written the file must be a chromatogram file whose samples lie within it
// and whose record reads whole: its mark is 1.4 and the record read encodes back to the very
// bytes stored. Anything else is refused and the file is left alone.
#include <functional>
#include <string>
#include <string_view>

#include "data/records.h"
#include "data/src_file.h"
#include "plat/core/file_set.h"

namespace kv {

// Reads the record of a chromatogram file under the rules above (Refused when it does not
// read whole; also when the file has no record).
SrcStatus readSrcRecord(const std::string& path, AnalysisRecord& record);

// Replaces the record with `record`. A file that ends after its samples (no record yet) gets
// the record appended.
SrcStatus WriteSrcTrailer(const std::string& path, const AnalysisRecord& record);

// Lets `edit` change the record read from the file and writes the result back; nothing is
// written when edit returns false (the result is then Ok).
SrcStatus editSrcRecord(const std::string& path, const std::function<bool(AnalysisRecord&)>& edit);

// Puts `name` (cut to 31 bytes at a character boundary) into the project-name field of the
// record's head; every other byte of the file stays as it was. Needs a head with mark 1.4.
SrcStatus RenameProjectInSrc(const std::string& path, std::string_view name);
// The same change, only staged in `set`: the file is replaced when the set commits.
SrcStatus stageProjectRename(const std::string& path, std::string_view name,
                             plat::fs::FileSet& set);

}  // namespace kv
