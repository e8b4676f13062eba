#pragma once
// The method library "analysis.pty" in the data folder (data/record_library.h): entries of the
// float 1.4 followed by an AnalysisParam disk form. A method whose rows are cut short in the file
// (or counted beyond it) is kept without them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_library.h"
#include "data/records.h"
#include "plat/core/gbk.h"

namespace kv {

inline constexpr std::string_view kMethodLibraryFileName = "analysis.pty";

struct MethodRecordTraits {
  static constexpr LibraryCodec<AnalysisParam> kCodec{&WriteAnalysisParam, &ReadAnalysisParam};
  static constexpr bool kKeepCut = true;
  static constexpr std::size_t kNameBytes = sizeof(AnalysisParam::MethodName) - 1;
  static const char* nameField(const AnalysisParam& m) { return m.MethodName; }
  static void setName(AnalysisParam& m, std::string_view name) { m.setMethodName(name); }
};

// The methods of library file bytes in file order; `validBytes` is the length of the whole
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

class MethodLibrary : public RecordLibrary<AnalysisParam, MethodRecordTraits> {
 public:
  using Rename = Change;

  // The library of "analysis.pty" in `folder` (not read yet).
  explicit MethodLibrary(const std::string& folder);

  // Names of the library: see RecordLibrary::load.
  std::vector<plat::gbk> LoadMethodLibrary(bool reload) { return load(reload); }
  bool FindMethod(std::string_view name, AnalysisParam* out) const { return findCopy(name, out); }
  // Sets the entry of the method's name (replacing one) and appends one record to the file.
  bool AddMethod(const AnalysisParam& method) { return add(method); }
  // With a method: appends its record. Without: rewrites the file from the whole library.
  bool SaveMethodLibrary(const AnalysisParam* method) { return save(method); }
  bool replaceMethod(std::string_view oldName, const AnalysisParam& method) {
    return replace(oldName, method);
  }
  bool removeMethod(std::string_view name) { return remove(name); }
  Rename renameMethod(std::string_view oldName, std::string_view newName) {
    return rename(oldName, newName);
  }
};

}  // namespace kv
