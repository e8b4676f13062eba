/*
 * Assembles the next library content from the old file's readable prefix, when appending, and the
 * given entries, then puts it in place with a single commit.
 */
#include "data/record_library.h"

#include "plat/core/files.h"
#include "plat/core/folders.h"

namespace kv {

bool writeLibraryFile(const std::string& path, const std::vector<std::string>& entries, bool append,
                      std::size_t (*validBytes)(std::string_view)) {
  for (const auto& e : entries)
    if (e.empty()) return false;
  // Read even without append, because the result then shows whether an existing file is readable.
  auto old = plat::fs::readFile(path);
  if (!old && plat::fs::exists(path)) return false;
  std::string kept;
  if (append && old) {
    kept = std::move(*old);
    kept.resize(validBytes(kept));
  }
  plat::fs::ensureFolders(plat::folderOf(path));  // the data folder of a fresh installation
  plat::fs::AtomicFile file(path);
  if (!file.isOpen() || (!kept.empty() && !file.write(kept))) return false;
  for (const auto& e : entries)
    if (!file.write(e)) return false;
  return file.commit();
}

}  // namespace kv
