#pragma once
// The one way every part of the program writes to the audit trail:
//
//   kv::auditLog().LogText(0, plat::fmt("Write file[%s]", name));
//   kv::auditLog().LogResString(4, txt::<folder>::<text>, letter, oldState, newState, alarm);
//   alarm);
//
// Texts and %s arguments are GBK (convert file-system paths with plat::utf8ToGbk). Entries
// go to the audit-trail writer (the day file, and the live view when one listens) unless a
// test has installed its own sink. No windows are involved, so headless code logs the same.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_client.h"
#include "audit/audit_sink.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"

namespace kv {

class AuditLog {
 public:
  // Writes `gbkText` with source 0 (system).
  void LogText(int code, std::string_view gbkText) { write(gbkText, code, 0); }

  // Formats the text with the arguments (printf rules of plat::fmt) and writes the result with
  // the source the code implies: 0 for code 0, 2 for code 4, 1 otherwise.
  template <typename... A>
  void LogResString(int code, plat::TextId text, const A&... args) {
    // The table text is UTF-8; the record and the %s arguments are GBK, so the format is
    // converted first and the arguments go in unchanged.
    write(plat::vformat(plat::utf8ToGbk(plat::text(text)),
                        std::vector<plat::FormatArg>{plat::detail::toArg(args)...}),
          code, sourceOfCode(code));
  }
  // The old form, by string number, left for the folders still to move onto TextId.
  template <typename... A>
  void LogResString(int code, unsigned stringId, const A&... args) {
    LogResString(code, plat::TextId(stringId), args...);
  }

  static int sourceOfCode(int code) { return code == 0 ? 0 : code == 4 ? 2 : 1; }

  // The writer's connection to the live view, for the main frame: start() when it is
  // created, reconnect() from its 2-second timer while !isConnected(), stop() when it goes.
  int start();
  void stop();
  void reconnect();
  bool isConnected();

  // Sends entries to `sink` instead of the writer (nullptr: back to the writer). Returns
  // the sink installed before (nullptr for the writer).
  AuditSink* setSink(AuditSink* sink);

  // Entries may come from any thread; they are written one at a time.
  void write(std::string_view gbkText, int code, int source);

 private:
  std::mutex mutex_;
  CAudit_TrailClient client_;
  AuditSink* sink_ = nullptr;
};

// The program's audit trail.
AuditLog& auditLog();

// Installs a sink for the lifetime of the object (tests).
class ScopedAuditSink {
 public:
  explicit ScopedAuditSink(AuditSink& sink) : previous_(auditLog().setSink(&sink)) {}
  ~ScopedAuditSink() { auditLog().setSink(previous_); }
  ScopedAuditSink(const ScopedAuditSink&) = delete;
  ScopedAuditSink& operator=(const ScopedAuditSink&) = delete;

 private:
  AuditSink* previous_;
};

// A sink that keeps the entries in memory, for tests of code that logs.
class AuditCapture : public AuditSink {
 public:
  struct Entry {
    plat::gbk text;  // as it would be stored: cut to 127 bytes
    int code;        // low byte
    int source;      // low byte
  };
  bool WriteAuditRecord(std::string_view gbkText, int code, int source) override;
  std::vector<Entry> entries() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace kv
