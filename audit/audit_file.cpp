#include "audit/audit_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"

namespace kv {
namespace {

// An open descriptor that is closed on every path; close() reports the result.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool lockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::optional<std::uint64_t> sizeOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return std::uint64_t(st.st_size);
}

bool readAt(int fd, void* buf, std::size_t n, off_t at) {
  auto* p = static_cast<std::uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= std::size_t(r);
    at += r;
  }
  return true;
}

// Opens the day file for appending and takes the lock; the header is in place afterwards
// unless the file is someone else's. A header cut short by a failed write is completed.
// Returns the file size at that point.
std::optional<std::uint64_t> openLockedWithHeader(Fd& fd) {
  if (fd.get() < 0 || !lockExclusive(fd.get())) return std::nullopt;
  auto size = sizeOf(fd.get());
  if (!size) return std::nullopt;
  const auto header = AuditFileHeader{}.toBytes();
  if (*size < header.size()) {
    std::uint8_t have[AuditFileHeader::kSize];
    if (*size > 0 &&
        (!readAt(fd.get(), have, *size, 0) || std::memcmp(have, header.data(), *size) != 0)) {
      return size;  // not our file: appended to as it is, readers take nothing from it
    }
    if (!plat::fs::writeAll(fd.get(), header.data() + *size, header.size() - *size)) {
      if (::ftruncate(fd.get(), off_t(*size)) !=
          0) { /* leaves a torn header, completed next time */
      }
      return std::nullopt;
    }
    size = header.size();
  }
  return size;
}

int openForAppend(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

}  // namespace

std::string auditLogFolder() { return plat::joinPath(plat::dataRoot(), "Log") + "/"; }

std::string auditDayFileName(const plat::SysTime& t) {
  return plat::fmt("%04d_%02d_%02d.aud", int(t.year), int(t.month), int(t.day));
}

std::string auditDayFilePath(const plat::SysTime& t) {
  return auditLogFolder() + auditDayFileName(t);
}

bool CreateAuditFile(const std::string& path) {
  Fd fd(openForAppend(path));
  if (!openLockedWithHeader(fd)) return false;
  return fd.close();
}

bool AppendAuditRecord(const std::string& path, const AuditRecord& record) {
  Fd fd(openForAppend(path));
  auto size = openLockedWithHeader(fd);
  if (!size) return false;

  // Records of a file with our header start at 36 + 216 n; a torn record of an earlier failed
  // write is padded so that this and later records start where readers look for them.
  std::uint8_t head[AuditFileHeader::kSize];
  if (*size >= AuditFileHeader::kSize && readAt(fd.get(), head, sizeof head, 0) &&
      AuditFileHeader::fromBytes(head).isValid()) {
    std::uint64_t torn = (*size - AuditFileHeader::kSize) % AuditRecord::kSize;
    if (torn != 0) {
      const std::uint8_t zeros[AuditRecord::kSize] = {};
      if (!plat::fs::writeAll(fd.get(), zeros, AuditRecord::kSize - torn)) {
        if (::ftruncate(fd.get(), off_t(*size)) != 0) { /* the next append pads again */
        }
        return false;
      }
      *size += AuditRecord::kSize - torn;
    }
  }

  const auto bytes = record.toBytes();
  if (!plat::fs::writeAll(fd.get(), bytes.data(), bytes.size())) {
    // Take back whatever part of the record reached the file; we still hold the lock.
    if (::ftruncate(fd.get(), off_t(*size)) != 0) { /* the next append pads the torn record */
    }
    return false;
  }
  return fd.close();
}

AuditFileContents ReadAuditFile(const std::string& path) {
  AuditFileContents out;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rbe"), &std::fclose);
  if (!f) return out;
  out.state = AuditFileContents::State::Ok;
  std::uint8_t head[AuditFileHeader::kSize];
  if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return out;  // no record
  if (!AuditFileHeader::fromBytes(head).isValid()) {
    out.state = AuditFileContents::State::NoMarker;
    return out;
  }
  // Records are taken while whole ones come; growth is bounded by what the file holds.
  std::uint8_t buf[AuditRecord::kSize * 64];
  std::size_t have = 0;
  for (;;) {
    std::size_t n = std::fread(buf + have, 1, sizeof buf - have, f.get());
    have += n;
    std::size_t whole = have / AuditRecord::kSize;
    for (std::size_t i = 0; i < whole; ++i)
      out.records.push_back(AuditRecord::fromBytes(buf + i * AuditRecord::kSize));
    std::size_t rest = have - whole * AuditRecord::kSize;
    std::memmove(buf, buf + whole * AuditRecord::kSize, rest);
    have = rest;
    if (n == 0) break;
  }
  out.tailBytes = have;
  return out;
}

}  // namespace kv
