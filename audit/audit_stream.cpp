/*
 * Reassembles fixed-size records from a byte stream whose reads may end anywhere, carrying the
 * unfinished tail in partial_ between calls.
 */
#include "audit/audit_stream.h"

#include <algorithm>
#include <cstring>

namespace kv {

void AuditStreamReader::feed(const void* data, std::size_t n, std::vector<AuditRecord>& out) {
  if (n == 0) return;
  auto* p = static_cast<const std::uint8_t*>(data);
  auto take = [&out](const std::uint8_t* bytes) {
    AuditRecord r = AuditRecord::fromBytes(bytes);
    r.terminateTexts();
    out.push_back(r);
  };
  // With 200 bytes waiting and 300 arriving, 16 complete the first record, 216 make a second and
  // 68 wait.
  if (have_ > 0) {
    std::size_t k = std::min(n, partial_.size() - have_);
    std::memcpy(partial_.data() + have_, p, k);
    have_ += k;
    p += k;
    n -= k;
    if (have_ < partial_.size()) return;
    take(partial_.data());
    have_ = 0;
  }
  for (; n >= AuditRecord::kSize; p += AuditRecord::kSize, n -= AuditRecord::kSize) take(p);
  std::memcpy(partial_.data(), p, n);
  have_ = n;
}

}  // namespace kv
