// The import dialog's sources: for each index of its list the file filter and the reader.
#include <array>

#include "project/importers.h"

namespace kv {

namespace {

ImportedData readText(const std::string& path) { return ImportTextFile(path, "mV"); }

constexpr std::array<ImportSource, kImportSourceCount> kSources{{
    {"62197", &ImportTmpFile},
    {"62231", &readText},
    {"62228", &ImportOrgStdFile},
    {"62228", &ImportOrgStdFile},
    {"62228", &ImportOrgStdFile},
    {"62228", &ImportOrgStdFile},
    {"62228", &ImportOrgStdFile},
    {"62230", &ImportDatPairsFile},
    {"62229", &ImportSgSigFile},
    {"62232", &ImportRawFile},
    {"62233", &ImportSrdFile},
    {"62234", &ImportDatScaledFile},
    {"62235", &ImportHwFile},
    {"62235", &ImportHwFile},
    {"62236", &ImportSlaSlbFile},
    {"62228", &ImportOrgStdScanFile},
    {"62237", &ImportCheFile},
}};

constexpr ImportSource kNone{"62231", nullptr};

}  // namespace

const ImportSource& importSource(int index) {
  if (index < 0 || index >= kImportSourceCount) return kNone;
  return kSources[static_cast<std::size_t>(index)];
}

}  // namespace kv
