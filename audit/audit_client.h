#pragma once
// The audit-trail writer. Every entry goes first into today's day file and then, while a
// live audit view listens, as the same 216 bytes over the audit socket.
#include <string>
#include <string_view>

#include "audit/audit_record.h"
#include "audit/audit_sink.h"

namespace kv {

class CAudit_TrailClient : public AuditSink {
 public:
  CAudit_TrailClient() = default;
  ~CAudit_TrailClient() override;
  CAudit_TrailClient(const CAudit_TrailClient&) = delete;
  CAudit_TrailClient& operator=(const CAudit_TrailClient&) = delete;

  // Prepares the log folder and today's file and tries to connect to a live view. Returns 1.
  int Start();
  // Closes the connection and marks the client disconnected.
  void Stop();
  bool IsConnected() const { return fd_ >= 0; }
  // When not connected, tries once to connect (called by the 2-second timer).
  void Reconnect();

  // Builds one record and files and sends it. The result tells whether it reached the day
  // file; a failed send only drops the connection (the next Reconnect restores it).
  bool WriteAuditRecord(std::string_view gbkText, int code, int source) override;

  // "<data root>/Log/" and today's day file in it.
  static std::string GetLogFolder();
  static std::string GetTodayLogPath();

  // A record with the defaults of a new entry made now: local time, user and computer
  // names, analyst "testa", everything else zero.
  static AuditRecord InitAuditRecord();

 private:
  bool EnsureDayFile();
  bool ConnectAuditPipe();
  void ClosePipe();

  int fd_ = -1;
  bool fileFailing_ = false;  // reported once per run of failures
};

}  // namespace kv
