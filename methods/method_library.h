#pragma once
// The method library "analysis.pty" in the data folder: records of the float 1.4 followed by
// an AnalysisParam disk form, until the end of the file. Adding appends a record, so a name may
// be stored twice; the later record counts. Every other change rewrites the whole file, one
// record per name in name order. Every write builds the complete new file beside the old one
// and renames it over it, so a failed write leaves the old file whole.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "plat/core/gbk.h"

namespace kv {

inline constexpr std::string_view kMethodLibraryFileName = "analysis.pty";

// The records of a library file in file order. Reading stops at a record whose tag is not 1.4
// or whose fixed part is cut short; a record whose rows are cut short (or counted beyond the
// file) is kept without them and ends the reading. `validBytes` is the length of the whole
// records read.
struct MethodLibraryContent {
  std::vector<AnalysisParam> methods;
  std::size_t validBytes = 0;
  bool whole = true;  // every byte belonged to a record
};
MethodLibraryContent parseMethodLibrary(std::string_view bytes);
// One library record: the tag 1.4 and the method's disk form. Empty when the method cannot be
// stored (more rows than the disk form holds).
std::string methodLibraryRecord(const AnalysisParam& method);

class MethodLibrary {
 public:
  // The library of "analysis.pty" in `folder` (not read yet).
  explicit MethodLibrary(std::string folder);

  const std::string& filePath() const { return path_; }

  // Names of the library. With `reload` the library is emptied first. A library already in
  // memory gives its names in name order; an empty one reads the file and gives the names of
  // its records in file order (a name stored twice appears twice).
  std::vector<plat::gbk> LoadMethodLibrary(bool reload);
  // True when the last read of the file ignored bytes after an unreadable record.
  bool fileWasDamaged() const { return damaged_; }

  // True when a method of exactly that name is held; it is then copied into `out` if given.
  bool FindMethod(std::string_view name, AnalysisParam* out) const;
  const AnalysisParam* find(std::string_view name) const;
  std::vector<plat::gbk> names() const;
  std::size_t size() const { return methods_.size(); }

  // Every change below is made in memory first; the result tells whether the file was written
  // (false: the old file is unchanged and the caller reports it).

  // Sets the entry of the method's name (replacing one) and appends one record to the file.
  bool AddMethod(const AnalysisParam& method);
  // With a method: appends its record. Without: rewrites the file from the whole library.
  bool SaveMethodLibrary(const AnalysisParam* method);
  // The edited method of a properties sheet: a changed name drops the old entry.
  bool replaceMethod(std::string_view oldName, const AnalysisParam& method);
  bool removeMethod(std::string_view name);
  bool removeAll();

  enum class Rename { Done, Refused, WriteFailed };
  // Refused for an empty name or one the library holds (nothing changes).
  Rename renameMethod(std::string_view oldName, std::string_view newName);

 private:
  std::string path_;
  std::map<plat::gbk, AnalysisParam> methods_;
  bool damaged_ = false;
};

}  // namespace kv
