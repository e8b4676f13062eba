#pragma once
// Cuts the byte stream of one writer connection into 216-byte records. A record split over
// several reads waits for its remaining bytes; every text field of a record taken from the
// stream is forced to end in a zero.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audit/audit_record.h"

namespace kv {

class AuditStreamReader {
 public:
  // Takes the next bytes of the stream and appends the records they complete to `out`.
  void feed(const void* data, std::size_t n, std::vector<AuditRecord>& out);
  // Bytes of a record not yet complete.
  std::size_t pendingBytes() const { return have_; }
  void reset() { have_ = 0; }

 private:
  std::array<std::uint8_t, AuditRecord::kSize> partial_{};
  std::size_t have_ = 0;
};

}  // namespace kv
