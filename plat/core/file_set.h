#pragma once
// Files replaced all together or not at all. Each new file is built beside its destination
// first (stage); commit() puts every one of them in place, or, when one cannot be, puts back
// the ones already replaced. Until the set is destroyed, rollback() can still put the old files
// back, for a later step of the same change that failed. Destroying the set keeps what it
// holds now and removes every temporary and kept old file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/files.h"

namespace plat::fs {

class FileSet {
 public:
  FileSet() = default;
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Builds the new file of `path` through `write`, which returns false when it fails. False
  // when the file cannot be built; the set then commits nothing.
  bool stage(const std::string& path, const std::function<bool(AtomicFile&)>& write);
  bool stage(const std::string& path, std::string_view bytes);
  // Puts every staged file in place; false, with every destination as it was, on any failure.
  bool commit();
  // Puts back what commit() replaced (a file that did not exist goes again); false when a file
  // could not be put back.
  bool rollback();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::unique_ptr<AtomicFile> file;
    std::string path;
    std::string old;  // the replaced file, kept under a hidden name until the set goes
    bool placed = false;
  };
  bool place(Entry& e);

  std::vector<Entry> entries_;
  bool good_ = true;
};

}  // namespace plat::fs
