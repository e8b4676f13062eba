#pragma once
// The live audit view's end of the audit socket. It listens on the user-only socket, takes
// connections from writers of our own user only, and hands every record they send to its
// view. Nothing blocks and no thread is used: the view's timer calls service().
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "audit/audit_stream.h"

namespace kv {

class AuditViewModel;

class CAudit_TrailServer {
 public:
  CAudit_TrailServer() = default;
  ~CAudit_TrailServer();
  CAudit_TrailServer(const CAudit_TrailServer&) = delete;
  CAudit_TrailServer& operator=(const CAudit_TrailServer&) = delete;

  // Listens on auditSocketPath(). False when it cannot, for example because another live
  // view already listens there; the view then shows no live records.
  bool StartPipeServer();
  // Closes every connection and the listening socket and removes the socket file.
  void StopPipeServer();
  bool isRunning() const { return listenFd_ >= 0; }

  // The receiver of the records; none drops them.
  void SetView(AuditViewModel* view) { view_ = view; }
  AuditViewModel* GetView() const { return view_; }

  // Accepts waiting writers and reads what they have sent, waiting at most `timeoutMs` for
  // something to arrive (0: not at all). Complete records go to the view in the order each
  // writer sent them; a torn record waits for its remaining bytes. Returns the number of
  // records received.
  int service(int timeoutMs = 0);

  std::size_t connectionCount() const { return connections_.size(); }
  const std::string& socketPath() const { return path_; }

  // Writers served at once; further connections are refused until one ends.
  static constexpr std::size_t kMaxConnections = 16;

 private:
  struct Connection {
    int fd = -1;
    AuditStreamReader reader;
  };

  bool CreateAuditPipe();
  void ClosePipeInstance(std::size_t index);
  void acceptWaiting();
  // Reads what one connection holds; false when the writer closed it or it failed.
  bool readFrom(Connection& c, int& received);

  int listenFd_ = -1;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::vector<Connection> connections_;
  AuditViewModel* view_ = nullptr;
};

}  // namespace kv
