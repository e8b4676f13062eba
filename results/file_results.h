#pragma once
// The results of a chromatogram file as its window shows them on opening it, for those that
// read results without a window (the calibration's standards).
#include <string>

#include "data/src_file.h"

namespace kv {

// Reads the file into `out` with its results: those stored with it, or, for a file stored
// without results, those its own method finds in its samples, as the chromatogram window finds
// them (a run of two hours or more is not integrated). The file is never written. The samples
// are not kept in `out`.
SrcStatus readWithResults(const std::string& path, SrcFile& out);

}  // namespace kv
