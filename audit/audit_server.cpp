#include "audit/audit_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "audit/audit_socket.h"
#include "audit/audit_view_model.h"

namespace kv {
namespace {

// Bytes taken from one writer per service() call, so a flooding writer cannot hold up the
// user-interface thread; the rest waits in the socket for the next call.
constexpr std::size_t kReadBudget = 64 * 1024;

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// True when a process listens on the socket file at `addr`.
bool someoneListens(const sockaddr_un& addr) {
  int probe = newSocket();
  if (probe < 0) return true;  // cannot tell: leave the file alone
  int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  int err = errno;
  ::close(probe);
  return rc == 0 || (err != ECONNREFUSED && err != ENOENT);
}

}  // namespace

CAudit_TrailServer::~CAudit_TrailServer() { StopPipeServer(); }

bool CAudit_TrailServer::StartPipeServer() {
  if (isRunning()) return true;
  return CreateAuditPipe();
}

bool CAudit_TrailServer::CreateAuditPipe() {
  path_ = auditSocketPath();
  sockaddr_un addr{};
  if (!makeSocketAddress(path_, addr)) return false;
  int fd = newSocket();
  if (fd < 0) return false;
  auto bindIt = [&] {
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  };
  bool bound = bindIt();
  if (!bound && errno == EADDRINUSE) {
    // A socket file left by a view that ended without removing it is ours to replace; one
    // that still has a listener belongs to another live view.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() &&
        !someoneListens(addr) && (::unlink(path_.c_str()) == 0 || errno == ENOENT)) {
      bound = bindIt();
    }
  }
  struct stat st {};
  if (!bound || ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 ||
      ::stat(path_.c_str(), &st) != 0) {
    if (bound) ::unlink(path_.c_str());
    ::close(fd);
    return false;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  listenFd_ = fd;
  return true;
}

void CAudit_TrailServer::StopPipeServer() {
  while (!connections_.empty()) ClosePipeInstance(connections_.size() - 1);
  if (listenFd_ < 0) return;
  ::close(listenFd_);
  listenFd_ = -1;
  // Remove the socket file only if it is still the one we made.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
    ::unlink(path_.c_str());
}

void CAudit_TrailServer::ClosePipeInstance(std::size_t index) {
  if (index >= connections_.size()) return;
  ::close(connections_[index].fd);
  connections_.erase(connections_.begin() + std::ptrdiff_t(index));
}

void CAudit_TrailServer::acceptWaiting() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nobody else waits; other errors: try again next time
    }
    if (connections_.size() >= kMaxConnections || !isPeerTrusted(fd)) {
      ::close(fd);
      continue;
    }
    connections_.push_back(Connection{fd, {}});
  }
}

bool CAudit_TrailServer::readFrom(Connection& c, int& received) {
  std::uint8_t buf[4096];
  std::vector<AuditRecord> records;
  for (std::size_t taken = 0; taken < kReadBudget;) {
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      c.reader.reset();  // a writer that left mid-record: its torn bytes mean nothing
      return false;
    }
    taken += std::size_t(n);
    records.clear();
    c.reader.feed(buf, std::size_t(n), records);
    received += int(records.size());
    if (view_) {
      for (const auto& r : records) view_->AddRecordLine(r);
    }
  }
  return true;
}

int CAudit_TrailServer::service(int timeoutMs) {
  if (!isRunning()) return 0;
  std::vector<pollfd> fds;
  fds.push_back({listenFd_, POLLIN, 0});
  for (const auto& c : connections_) fds.push_back({c.fd, POLLIN, 0});
  int rc;
  do {
    rc = ::poll(fds.data(), fds.size(), timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0) return 0;

  // New writers first, so what they sent right after connecting is read in this call too.
  if (fds[0].revents & POLLIN) acceptWaiting();
  int received = 0;
  std::vector<std::size_t> ended;
  for (std::size_t i = 0; i < connections_.size(); ++i) {
    if (!readFrom(connections_[i], received)) ended.push_back(i);
  }
  for (auto i = ended.rbegin(); i != ended.rend(); ++i) ClosePipeInstance(*i);
  return received;
}

}  // namespace kv
