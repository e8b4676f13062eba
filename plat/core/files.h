#pragma once
// File helpers with the program's rules: checked writes, atomic whole-file rewrites,
// listings sorted by name.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::fs {

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// A regular file its owner may write ("attributes exactly archive").
bool isExactlyArchive(const std::string& path);
// A directory its owner may write.
bool isExactlyDirectory(const std::string& path);
bool isReadOnly(const std::string& path);
// The entry itself is a symbolic link (whatever it names, if anything).
bool isSymlink(const std::string& path);
std::optional<std::uint64_t> fileSize(const std::string& path);

// Creates one folder level; true only when it was created now.
bool ensureFolder(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool ensureFolders(const std::string& path);
// rename that never replaces an existing target.
bool moveNoReplace(const std::string& from, const std::string& to);
// Copies to a target that must not exist yet.
bool copyNoReplace(const std::string& from, const std::string& to);
// Moves a file, to another file system too (copied, then the original removed). Without
// `replace` an existing target stays and the move fails.
bool moveFile(const std::string& from, const std::string& to, bool replace);
bool removeFile(const std::string& path);
// Removes a folder tree; links are removed, never followed.
bool removeRecursive(const std::string& path);

// Whether a listing takes symbolic links for what they name (Follow) or leaves them out
// (Skip: neither a link among the entries nor a folder that is itself a link is listed).
enum class Links { Follow, Skip };

// Regular files of `folder` matching `pattern`, sorted by name; names only. "*" and "*.*"
// match every name; otherwise '*' and '?' are wildcards and letters match without ASCII case
// ("*.src" finds "A.SRC").
std::vector<std::string> listFiles(const std::string& folder, std::string_view pattern = "*",
                                   Links links = Links::Follow);
std::vector<std::string> listFolders(const std::string& folder, Links links = Links::Follow);

// Deleting inside a tree without ever leaving it through a symbolic link: `inside` names a
// folder below `root` (parts separated by '/'; empty for root itself), each part of which must
// be a real folder, not a link. `root` is taken as it is.
// The regular files of that folder matching `pattern` (links among them stay); nullopt when the
// folder cannot be reached without a link, else whether every one of them went.
std::optional<bool> removeFilesBeneath(const std::string& root, std::string_view inside,
                                       std::string_view pattern);
// The entry `name` of that folder (a link is removed itself); false when the folder cannot be
// reached without a link, or the entry is a folder or does not go.
bool removeEntryBeneath(const std::string& root, std::string_view inside, std::string_view name);
// Making things inside such a tree keeps the same rule.
// Whether root/inside can be reached without a link below root: every part of it that exists
// is a real folder (the parts from the first missing one on may still be made).
bool noLinkBeneath(const std::string& root, std::string_view inside);
// Makes the folder `name` in root/inside, which must be reached without a link; true when a
// real folder (made now or before, never a link) stands there afterwards.
bool makeFolderBeneath(const std::string& root, std::string_view inside, std::string_view name);
// Birth time where the file system keeps it, else the modification time.
std::optional<std::time_t> creationTime(const std::string& path);

// Whole-file helpers.
std::optional<std::string> readFile(const std::string& path, std::uint64_t maxBytes = UINT64_MAX);
// Writes the complete file to a temporary file in the same folder, syncs it and renames it
// over `path`. Returns false (and leaves `path` as it was) on any failure.
bool writeFileAtomic(const std::string& path, std::string_view bytes);
// Text lines; a final CR of each line is stripped.
std::optional<std::vector<std::string>> readLines(const std::string& path);

// Open descriptors, read or written to the end through interrupted calls.
// Everything from the current position; nothing when a read fails or passes maxBytes.
std::optional<std::string> readAll(int fd, std::uint64_t maxBytes = UINT64_MAX);
// False when any part could not be written.
bool writeAll(int fd, const void* data, std::size_t n);

// A C stream closed when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
// Opens `path` for binary reading; null for an empty path or a failed open.
FilePtr openRead(const std::string& path);
// At most the first `n` bytes of a file; nullopt when it does not open.
std::optional<std::string> readPrefix(const std::string& path, std::size_t n);

// fflush + ftruncate at the current position.
bool truncateHere(std::FILE* f);

// A new file built beside its destination and renamed over it on commit(). Destroyed
// without commit(), it removes the temporary file and leaves the destination untouched.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  std::FILE* handle() const { return file_; }
  bool write(const void* data, std::size_t n);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Every write so far succeeded.
  bool good() const { return good_; }
  // Flushes, syncs and closes the new file, which waits beside the destination for commit();
  // false on any failure (commit() then fails too).
  bool finish();
  // finish() unless done, then renames; false on any failure (the destination is untouched).
  // With Replace::No a file that appeared at the destination meanwhile stays, and commit fails.
  enum class Replace { Yes, No };
  bool commit(Replace replace = Replace::Yes);
  const std::string& path() const { return path_; }
  const std::string& tempPath() const { return temp_; }

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool good_ = false;
};

// Fails the n-th following write of AtomicFile and writeFileAtomic (tests of full disks).
// n = 0 switches the fault off.
void failWritesAfter(int n);

}  // namespace plat::fs
