/*
 * Binds the generic record library to analysis methods: parsing and encoding go through its static
 * functions, and an object works on the fixed file name inside its folder.
 */
#include "methods/method_library.h"

#include "plat/core/folders.h"

namespace kv {

MethodLibraryContent parseMethodLibrary(std::string_view data) {
  LibraryContent<AnalysisParam> parsed = MethodLibrary::parse(data);
  return {std::move(parsed.records), parsed.validBytes, parsed.whole};
}

std::string methodLibraryRecord(const AnalysisParam& method) {
  return MethodLibrary::entry(method);
}

MethodLibrary::MethodLibrary(const std::string& folder)
    : RecordLibrary(plat::joinPath(folder, kMethodLibraryFileName)) {}

}  // namespace kv
