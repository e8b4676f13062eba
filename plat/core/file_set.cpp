#include "plat/core/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat::fs {

FileSet::~FileSet() {
  for (const Entry& e : entries_)
    if (!e.old.empty()) ::unlink(e.old.c_str());
}

bool FileSet::stage(const std::string& path, const std::function<bool(AtomicFile&)>& write) {
  auto file = std::make_unique<AtomicFile>(path);
  // Closed at once: a set of many files must not hold a descriptor for each.
  const bool ok = good_ && file->isOpen() && write(*file) && file->finish();
  good_ = good_ && ok;
  if (ok) entries_.push_back({std::move(file), path, {}, false});
  return ok;
}

bool FileSet::stage(const std::string& path, std::string_view bytes) {
  return stage(path, [&](AtomicFile& f) { return f.write(bytes); });
}

bool FileSet::place(Entry& e) {
  struct stat st {};
  if (::lstat(e.path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;  // only a file is replaced, never a folder or link
    // The old file stays reachable under a second name, so that it can be put back.
    e.old = e.file->tempPath() + ".old";
    bool linked = ::link(e.path.c_str(), e.old.c_str()) == 0;
    bool movedAway = false;
    if (!linked && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EXDEV)) {
      // File systems without hard links: the old file steps aside instead.
      movedAway = ::rename(e.path.c_str(), e.old.c_str()) == 0;
    }
    if (!linked && !movedAway) {
      e.old.clear();
      return false;
    }
    if (!e.file->commit()) {
      if (movedAway) ::rename(e.old.c_str(), e.path.c_str());
      ::unlink(e.old.c_str());  // a no-op after the rename back
      e.old.clear();
      return false;
    }
  } else if (errno != ENOENT || !e.file->commit(AtomicFile::Replace::No)) {
    return false;
  }
  e.placed = true;
  return true;
}

bool FileSet::commit() {
  if (!good_) return false;
  for (Entry& e : entries_) {
    if (place(e)) continue;
    rollback();
    return false;
  }
  return true;
}

bool FileSet::rollback() {
  bool ok = true;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& e = *it;
    if (!e.placed) continue;
    const bool back = e.old.empty() ? ::unlink(e.path.c_str()) == 0
                                    : ::rename(e.old.c_str(), e.path.c_str()) == 0;
    if (!back) {
      ok = false;
      continue;
    }
    e.old.clear();
    e.placed = false;
  }
  return ok;
}

}  // namespace plat::fs
