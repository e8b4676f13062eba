#include "plat/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "plat/core/gbk.h"

namespace plat::fs {
namespace {

std::atomic<int> writesUntilFault{0};

// True when the simulated full disk makes this write fail.
bool injectedFault() {
  int n = writesUntilFault.load();
  while (n > 0) {
    if (writesUntilFault.compare_exchange_weak(n, n - 1)) return n == 1;
  }
  return false;
}

std::optional<struct stat> statOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// '*' and '?' wildcards; both texts come folded to lower case.
bool globMatch(std::string_view pat, std::string_view name) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() && (pat[p] == '?' || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

std::string folderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t currentUmask() {
  // umask() cannot be read without changing it; /proc tells it safely.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse directory syncs; the rename is done either way
  ::close(fd);
}

// The entries of an open folder (the descriptor is taken over and closed) that `keep` takes,
// sorted by name; links are looked at themselves or for what they name.
template <typename Keep>
std::vector<std::string> listEntriesAt(int fd, Links links, Keep keep) {
  std::vector<std::string> out;
  if (fd < 0) return out;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return out;
  }
  const int flags = links == Links::Skip ? AT_SYMLINK_NOFOLLOW : 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, flags) != 0) continue;
    if (keep(name, st)) out.emplace_back(name);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

template <typename Keep>
std::vector<std::string> listEntries(const std::string& folder, Links links, Keep keep) {
  const int nofollow = links == Links::Skip ? O_NOFOLLOW : 0;
  return listEntriesAt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow), links,
                       keep);
}

// How a walk from root down through `inside` ended.
enum class Walk {
  Reached,     // every part is a real folder
  Missing,     // a part does not exist (nothing of the way is a link)
  Blocked,     // a part is a link, no folder, "." or ".."
  Unreadable,  // a part cannot be opened (no link seen; a write there fails on its own)
};

Walk walkEnd(int error) {
  if (error == ENOENT) return Walk::Missing;
  return error == ELOOP || error == ENOTDIR ? Walk::Blocked : Walk::Unreadable;
}

// Walks root/inside part by part without following a link below root; the open descriptor of
// the folder reached (only with Walk::Reached, else -1).
std::pair<int, Walk> walkBeneath(const std::string& root, std::string_view inside) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {-1, errno == ENOENT ? Walk::Missing : Walk::Unreadable};
  while (!inside.empty()) {
    const std::size_t slash = inside.find('/');
    const std::string part(inside.substr(0, slash));
    inside = slash == std::string_view::npos ? std::string_view() : inside.substr(slash + 1);
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      ::close(fd);
      return {-1, Walk::Blocked};
    }
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const Walk end = next < 0 ? walkEnd(errno) : Walk::Reached;
    ::close(fd);
    if (next < 0) return {-1, end};
    fd = next;
  }
  return {fd, Walk::Reached};
}

// An open descriptor of root/inside reached without following a link below root; -1 when
// there is none.
int openFolderBeneath(const std::string& root, std::string_view inside) {
  return walkBeneath(root, inside).first;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
  return globMatch(toLowerGbk(pattern), toLowerGbk(name));
}

bool removeTreeAt(int parentFd, const char* name) {
  struct stat st {};
  if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  bool ok = true;
  for (const auto& n : names) ok = removeTreeAt(fd, n.c_str()) && ok;
  ::closedir(d);
  return ok && (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

}  // namespace

void failWritesAfter(int n) { writesUntilFault.store(n > 0 ? n : 0); }

bool exists(const std::string& path) { return statOf(path).has_value(); }

bool isDirectory(const std::string& path) {
  auto st = statOf(path);
  return st && S_ISDIR(st->st_mode);
}

bool isExactlyArchive(const std::string& path) {
  auto st = statOf(path);
  return st && S_ISREG(st->st_mode) && (st->st_mode & S_IWUSR);
}

bool isExactlyDirectory(const std::string& path) {
  auto st = statOf(path);
  return st && S_ISDIR(st->st_mode) && (st->st_mode & S_IWUSR);
}

bool isReadOnly(const std::string& path) {
  auto st = statOf(path);
  return st && !(st->st_mode & S_IWUSR);
}

bool isSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  auto st = statOf(path);
  if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st->st_size);
}

bool ensureFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool ensureFolders(const std::string& path) {
  if (path.empty()) return false;
  if (isDirectory(path)) return true;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return isDirectory(path);
}

bool moveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // File systems without the flag: a hard link is made only when the target is free.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool copyNoReplace(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!writeAll(out, buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  // The copy keeps the modification time, as copies on the old system did.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (ok) ::futimens(out, times);
  ok = (::fsync(out) == 0) && ok;
  ok = (::close(out) == 0) && ok;
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

bool moveFile(const std::string& from, const std::string& to, bool replace) {
  if (replace ? ::rename(from.c_str(), to.c_str()) == 0 : moveNoReplace(from, to)) return true;
  if (errno != EXDEV) return false;
  // Another file system: a copy beside the target, put in place, then the original goes.
  std::string temp = folderPart(to) + "/.move.XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(temp.c_str());
  if (!copyNoReplace(from, temp)) return false;
  const bool placed = replace ? ::rename(temp.c_str(), to.c_str()) == 0 : moveNoReplace(temp, to);
  if (!placed) {
    ::unlink(temp.c_str());
    return false;
  }
  syncFolder(folderPart(to));
  return ::unlink(from.c_str()) == 0;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool removeRecursive(const std::string& path) {
  // "link/" names the link's target and "x/.." another folder than x: a link is removed itself,
  // and a path whose last part is "." or ".." is refused.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  const std::string_view last =
      slash == std::string::npos ? std::string_view(p) : std::string_view(p).substr(slash + 1);
  if (p.empty() || last == "." || last == "..") return false;
  return removeTreeAt(AT_FDCWD, p.c_str());
}

std::vector<std::string> listFiles(const std::string& folder, std::string_view pattern,
                                   Links links) {
  // Names match without ASCII case, as the Windows file finder matched them.
  return listEntries(folder, links, [&](std::string_view name, const struct stat& st) {
    return S_ISREG(st.st_mode) && matchesPattern(pattern, name);
  });
}

std::vector<std::string> listFolders(const std::string& folder, Links links) {
  return listEntries(folder, links,
                     [](std::string_view, const struct stat& st) { return S_ISDIR(st.st_mode); });
}

std::optional<bool> removeFilesBeneath(const std::string& root, std::string_view inside,
                                       std::string_view pattern) {
  const int fd = openFolderBeneath(root, inside);
  if (fd < 0) return std::nullopt;
  const int keep = ::dup(fd);  // the listing closes its own
  if (keep < 0) {
    ::close(fd);
    return std::nullopt;
  }
  const std::vector<std::string> files =
      listEntriesAt(fd, Links::Skip, [&](std::string_view name, const struct stat& st) {
        return S_ISREG(st.st_mode) && matchesPattern(pattern, name);
      });
  bool ok = true;
  for (const std::string& f : files)
    if (::unlinkat(keep, f.c_str(), 0) != 0 && errno != ENOENT) ok = false;
  ::close(keep);
  return ok;
}

bool removeEntryBeneath(const std::string& root, std::string_view inside, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
    return false;
  const int fd = openFolderBeneath(root, inside);
  if (fd < 0) return false;
  const std::string n(name);
  struct stat st {};
  const bool ok = ::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
                  ::unlinkat(fd, n.c_str(), 0) == 0;
  ::close(fd);
  return ok;
}

bool noLinkBeneath(const std::string& root, std::string_view inside) {
  const auto [fd, how] = walkBeneath(root, inside);
  if (fd >= 0) ::close(fd);
  return how != Walk::Blocked;
}

bool makeFolderBeneath(const std::string& root, std::string_view inside, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
    return false;
  const int fd = openFolderBeneath(root, inside);
  if (fd < 0) return false;
  const std::string n(name);
  // An entry standing there already counts only when it is a real folder, never a link to one.
  struct stat st {};
  const bool ok = (::mkdirat(fd, n.c_str(), 0777) == 0 || errno == EEXIST) &&
                  ::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return ok;
}

std::optional<std::time_t> creationTime(const std::string& path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
  if (sx.stx_mask & STATX_BTIME) return static_cast<std::time_t>(sx.stx_btime.tv_sec);
  return static_cast<std::time_t>(sx.stx_mtime.tv_sec);
}

std::optional<std::string> readFile(const std::string& path, std::uint64_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) out = readAll(fd, maxBytes);
  ::close(fd);
  return out;
}

std::optional<std::string> readAll(int fd, std::uint64_t maxBytes) {
  std::string out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A regular file says its size: one too large is refused before a byte is read.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return std::nullopt;
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() + static_cast<std::uint64_t>(n) > maxBytes) return std::nullopt;
    if (n == 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

bool writeAll(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
  AtomicFile f(path);
  return f.isOpen() && f.write(bytes) && f.commit();
}

std::optional<std::vector<std::string>> readLines(const std::string& path) {
  auto text = readFile(path);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text->size()) {
    auto nl = text->find('\n', start);
    if (nl == std::string::npos) nl = text->size();
    std::string line = text->substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = nl + 1;
  }
  return lines;
}

FilePtr openRead(const std::string& path) {
  return FilePtr(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
}

std::optional<std::string> readPrefix(const std::string& path, std::size_t n) {
  FilePtr f = openRead(path);
  if (!f) return std::nullopt;
  std::string out(n, '\0');
  out.resize(std::fread(out.data(), 1, n, f.get()));
  return out;
}

bool truncateHere(std::FILE* f) {
  if (!f || std::fflush(f) != 0) return false;
  const long pos = std::ftell(f);
  return pos >= 0 && ::ftruncate(::fileno(f), pos) == 0;
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  const std::string folder = folderPart(path_);
  const auto slash = path_.rfind('/');
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (name.empty()) return;
  std::string tmpl = (folder == "/" ? std::string() : folder) + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return;
  // The new file takes the old one's owner, group and permissions, or the usual ones for a new
  // file. Only root may give a file away; anyone may keep a group they belong to.
  struct stat st {};
  const bool replacing = ::stat(path_.c_str(), &st) == 0;
  if (replacing && ::fchown(fd, st.st_uid, st.st_gid) != 0)
    ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  const mode_t mode = replacing ? (st.st_mode & 07777) : (0666 & ~currentUmask());
  ::fchmod(fd, mode);  // after the owner: changing it clears the set-id bits
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return;
  }
  temp_ = std::move(tmpl);
  good_ = true;
}

AtomicFile::~AtomicFile() {
  if (file_) std::fclose(file_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool AtomicFile::write(const void* data, std::size_t n) {
  if (!file_ || !good_) return false;
  if (injectedFault() || (n > 0 && std::fwrite(data, 1, n, file_) != n)) good_ = false;
  return good_;
}

bool AtomicFile::finish() {
  if (!file_) return false;
  bool ok = good_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  good_ = ok;  // from now on: the new file is complete
  return ok;
}

bool AtomicFile::commit(Replace replace) {
  if (file_) finish();
  const bool complete = good_ && !temp_.empty();
  good_ = false;
  if (!complete) return false;  // the destructor removes the temp
  const bool moved = replace == Replace::Yes ? ::rename(temp_.c_str(), path_.c_str()) == 0
                                             : moveNoReplace(temp_, path_);
  if (!moved) return false;
  temp_.clear();
  syncFolder(folderPart(path_));
  return true;
}

}  // namespace plat::fs
