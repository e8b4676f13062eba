#pragma once
// The audit day files: "<data root>/Log/%04d_%02d_%02d.aud", a 36-byte header followed by
// 216-byte records in the order written. Both stations append to the same file, so every
// append is one write() under an exclusive flock on an O_APPEND descriptor.
#include <cstdint>
#include <string>
#include <vector>

#include "audit/audit_record.h"
#include "plat/core/clock.h"

namespace kv {

// "<data root>/Log/" (with the trailing separator).
std::string auditLogFolder();
// "%04d_%02d_%02d.aud" of the date of `t`.
std::string auditDayFileName(const plat::SysTime& t);
// The day file of the date of `t` in auditLogFolder().
std::string auditDayFilePath(const plat::SysTime& t);

// Creates the day file holding only the header where none exists (an empty file gets its
// header too). An existing file is never truncated. False when the file cannot be made.
bool CreateAuditFile(const std::string& path);

// Files one record at the end of the day file, creating the file with its header first when
// it does not exist. Existing bytes are never rewritten: a torn record left by a failed write
// is zero-padded to a whole record so that later records stay aligned. False when the record
// could not be filed completely (nothing of it is left behind then).
bool AppendAuditRecord(const std::string& path, const AuditRecord& record);

struct AuditFileContents {
  enum class State { Unreadable, NoMarker, Ok };
  State state = State::Unreadable;
  std::vector<AuditRecord> records;  // whole records only, in file order
  std::uint64_t tailBytes = 0;       // bytes of a torn record after the last whole one
};

// Reads a day file. A file shorter than the header, or whose marker is not 1.0, yields no
// record; a trailing partial record is left out. Text fields keep their raw bytes.
AuditFileContents ReadAuditFile(const std::string& path);

}  // namespace kv
