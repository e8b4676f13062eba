#pragma once
// Where the logging service hands its entries: the audit-trail writer, or a test's stand-in.
#include <string_view>

namespace kv {

class AuditSink {
 public:
  virtual ~AuditSink() = default;
  // `gbkText` is cut to 127 bytes at a character boundary; only the low bytes of `code` and
  // `source` are kept. True when the entry was filed.
  virtual bool WriteAuditRecord(std::string_view gbkText, int code, int source) = 0;
};

}  // namespace kv
