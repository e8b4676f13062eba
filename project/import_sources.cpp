// The import dialog's sources: for each index of its list the file filter and the reader.
#include <array>

#include "project/importers.h"
#include "project/texts.h"

namespace kv {

namespace {

// The table holds pointers to functions that take only a path. A default argument is not part of a
// function's type, so ImportTextFile needs this wrapper.
ImportedData readText(const std::string& path) { return ImportTextFile(path, "mV"); }

// A row's position is its list index, so the repeated rows must stay: 2 to 6 share one filter and
// reader, as do 12 and 13, while 15 has the filter of 2 to 6 but its own reader.
constexpr std::array<ImportSource, kImportSourceCount> kSources{{
    {txt::project::tmpFilter, &ImportTmpFile},
    {txt::project::textFilter, &readText},
    {txt::project::orgStdFilter, &ImportOrgStdFile},
    {txt::project::orgStdFilter, &ImportOrgStdFile},
    {txt::project::orgStdFilter, &ImportOrgStdFile},
    {txt::project::orgStdFilter, &ImportOrgStdFile},
    {txt::project::orgStdFilter, &ImportOrgStdFile},
    {txt::project::datPairsFilter, &ImportDatPairsFile},
    {txt::project::sgSigFilter, &ImportSgSigFile},
    {txt::project::rawFilter, &ImportRawFile},
    {txt::project::srdFilter, &ImportSrdFile},
    {txt::project::datScaledFilter, &ImportDatScaledFile},
    {txt::project::hwFilter, &ImportHwFile},
    {txt::project::hwFilter, &ImportHwFile},
    {txt::project::slaSlbFilter, &ImportSlaSlbFile},
    {txt::project::orgStdFilter, &ImportOrgStdScanFile},
    {txt::project::cheFilter, &ImportCheFile},
}};

constexpr ImportSource kNone{txt::project::textFilter, nullptr};

}  // namespace

// The result refers to static data and stays valid. Callers must test `read` for null before
// calling it.
const ImportSource& importSource(int index) {
  if (index < 0 || index >= kImportSourceCount) return kNone;
  return kSources[static_cast<std::size_t>(index)];
}

}  // namespace kv
