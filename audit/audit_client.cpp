#include "audit/audit_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "audit/audit_file.h"
#include "audit/audit_socket.h"
#include "plat/core/files.h"
#include "plat/core/identity.h"

namespace kv {

CAudit_TrailClient::~CAudit_TrailClient() { Stop(); }

int CAudit_TrailClient::Start() {
  ClosePipe();
  EnsureDayFile();
  ConnectAuditPipe();
  return 1;
}

void CAudit_TrailClient::Stop() { ClosePipe(); }

void CAudit_TrailClient::Reconnect() {
  if (!IsConnected()) ConnectAuditPipe();
}

std::string CAudit_TrailClient::GetLogFolder() { return auditLogFolder(); }

std::string CAudit_TrailClient::GetTodayLogPath() { return auditDayFilePath(plat::now()); }

AuditRecord CAudit_TrailClient::InitAuditRecord() {
  AuditRecord r;
  r.time = plat::now();
  plat::setField(r.analyst, "testa");
  // Looked up once: the user of a process does not change, and the host name hardly.
  static const std::string user = plat::userName();
  static const std::string computer = plat::computerName();
  plat::setField(r.user, user);
  plat::setField(r.computer, computer);
  return r;
}

bool CAudit_TrailClient::EnsureDayFile() {
  plat::fs::ensureFolders(GetLogFolder());
  return CreateAuditFile(GetTodayLogPath());
}

bool CAudit_TrailClient::WriteAuditRecord(std::string_view gbkText, int code, int source) {
  AuditRecord r = InitAuditRecord();
  r.setEntryText(gbkText);
  r.eventCode = std::uint8_t(code & 0xFF);
  r.source = std::uint8_t(source & 0xFF);

  // The day file first, whatever becomes of the live view. The file of the record's own date:
  // the first entry after midnight starts the new day's file.
  const std::string path = auditDayFilePath(r.time);
  bool filed = AppendAuditRecord(path, r);
  if (!filed && plat::fs::ensureFolders(GetLogFolder())) filed = AppendAuditRecord(path, r);
  if (!filed && !fileFailing_)
    std::fprintf(stderr, "kv7400: cannot write the audit file %s\n", path.c_str());
  fileFailing_ = !filed;

  if (IsConnected()) {
    // Never wait for the view: it is served on the user-interface thread, maybe of this very
    // process. A record that does not go out whole ends the connection, so the view drops
    // the torn part; the reconnect timer restores it.
    const auto bytes = r.toBytes();
    ssize_t sent;
    do {
      sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(bytes.size())) ClosePipe();
  }
  return filed;
}

bool CAudit_TrailClient::ConnectAuditPipe() {
  sockaddr_un addr{};
  if (!makeSocketAddress(auditSocketPath(), addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // Non-blocking: with nobody listening this fails at once, and a view too busy to take
  // the connection is tried again by the next timer tick instead of stalling the caller.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      !isPeerTrusted(fd)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void CAudit_TrailClient::ClosePipe() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kv
