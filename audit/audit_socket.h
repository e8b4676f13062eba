#pragma once
// The local socket between the audit writers and the live audit view: its address and the
// check that the process at the other end is our own user.
#include <sys/types.h>
#include <sys/un.h>

#include <functional>
#include <optional>
#include <string>

namespace kv {

// "<run>/audit.sock"; a path that does not fit a socket address becomes
// "/tmp/kv7400-<uid>/audit-<hash>.sock". Empty when no private folder is available.
std::string auditSocketPath();
std::string auditSocketPathIn(const std::string& runFolder);
// "<run>/<stem>.sock" for another local endpoint of the program, with the same fallback
// ("/tmp/kv7400-<uid>/<stem>-<hash>.sock").
std::string localSocketPathIn(const std::string& runFolder, const std::string& stem);

// The uid of the process at the other end of a connected local socket.
using PeerUidReader = std::function<std::optional<uid_t>(int fd)>;
// Replaces how peer uids are read, so tests can pose as another user; an empty function
// restores SO_PEERCRED. Returns the reader in use before.
PeerUidReader setPeerUidReader(PeerUidReader reader);
// True when the peer of a connected socket runs as our effective user.
bool isPeerTrusted(int fd);

// Fills a sockaddr_un for `path`; false when the path does not fit.
bool makeSocketAddress(const std::string& path, sockaddr_un& addr);

}  // namespace kv
