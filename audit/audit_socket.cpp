/*
 * Derives the file-system path of a local socket and checks which user is at its other end. The
 * path lies in the run folder, or in a private folder under /tmp when it would be too long;
 * makeSocketAddress() then puts it into the form bind and connect take. The peer check goes
 * through a replaceable reader guarded by a mutex.
 */
#include "audit/audit_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "plat/core/folders.h"

namespace kv {
namespace {

std::optional<uid_t> peerCredUid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
    return std::nullopt;
  return cred.uid;
}

std::mutex& readerMutex() {
  static std::mutex m;
  return m;
}

PeerUidReader& currentReader() {
  static PeerUidReader reader = peerCredUid;
  return reader;
}

// A folder only we can enter: made 0700 when missing; refused when it is a link, not a
// directory or someone else's.
bool ensurePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat looks at the entry itself, so a link is refused instead of followed. This has to come
  // before the chmod, which does follow links.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  // Unsigned bytes keep the hash the same whether plain char is signed or not.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

bool makeSocketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit too: with a 108-byte sun_path the longest path is 107 bytes.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string localSocketPathIn(const std::string& runFolder, const std::string& stem) {
  if (runFolder.empty()) return {};
  std::string path = plat::joinPath(runFolder, stem + ".sock");
  if (path.size() < sizeof(sockaddr_un::sun_path)) return path;
  // Too long for a socket address: a name derived from the full path, so every process of
  // this installation arrives at the same one.
  std::string folder = "/tmp/kv7400-" + std::to_string(::geteuid());
  if (!ensurePrivateFolder(folder)) return {};
  char name[40];
  std::snprintf(name, sizeof name, "-%016llx.sock", static_cast<unsigned long long>(fnv1a(path)));
  return folder + "/" + stem + name;
}

std::string auditSocketPathIn(const std::string& runFolder) {
  return localSocketPathIn(runFolder, "audit");
}

std::string auditSocketPath() { return auditSocketPathIn(plat::runFolder()); }

PeerUidReader setPeerUidReader(PeerUidReader reader) {
  std::lock_guard lock(readerMutex());
  PeerUidReader old = std::move(currentReader());
  currentReader() = reader ? std::move(reader) : PeerUidReader(peerCredUid);
  return old;
}

bool isPeerTrusted(int fd) {
  PeerUidReader reader;
  {
    std::lock_guard lock(readerMutex());
    // Calling a copy outside the lock lets the reader take its time, or call setPeerUidReader()
    // itself, without a deadlock.
    reader = currentReader();
  }
  auto uid = reader(fd);
  // A uid that could not be read counts as a mismatch.
  return uid && *uid == ::geteuid();
}

}  // namespace kv
