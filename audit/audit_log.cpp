/*
 * Passes audit entries from any thread to the installed sink, or to the writer client when none is
 * set. One mutex covers choosing the sink and calling it, so a sink that itself logs through
 * auditLog() would deadlock.
 */
#include "audit/audit_log.h"

namespace kv {

// Waits for a write in progress, so after the return the old sink is no longer being called from
// here.
AuditSink* AuditLog::setSink(AuditSink* sink) {
  std::lock_guard lock(mutex_);
  AuditSink* old = sink_;
  sink_ = sink;
  return old;
}

int AuditLog::start() {
  std::lock_guard lock(mutex_);
  return client_.Start();
}

void AuditLog::stop() {
  std::lock_guard lock(mutex_);
  client_.Stop();
}

void AuditLog::reconnect() {
  std::lock_guard lock(mutex_);
  client_.Reconnect();
}

bool AuditLog::isConnected() {
  std::lock_guard lock(mutex_);
  return client_.IsConnected();
}

void AuditLog::write(std::string_view gbkText, int code, int source) {
  std::lock_guard lock(mutex_);
  AuditSink& target = sink_ ? *sink_ : client_;
  target.WriteAuditRecord(gbkText, code, source);
}

AuditLog& auditLog() {
  // Never destroyed, so code that logs while the program shuts down still finds it.
  static AuditLog* log = new AuditLog;
  return *log;
}

bool AuditCapture::WriteAuditRecord(std::string_view gbkText, int code, int source) {
  std::lock_guard lock(mutex_);
  // Masked to what a record's one-byte fields can hold: code 0x104 is kept as 4.
  entries_.push_back(
      {plat::cutGbk(gbkText, AuditRecord::kTextSize - 1), code & 0xFF, source & 0xFF});
  return true;
}

std::vector<AuditCapture::Entry> AuditCapture::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void AuditCapture::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace kv
