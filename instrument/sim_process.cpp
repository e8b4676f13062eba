/*
 * Launches a simulator as a child process and hands back an owner for it once the child's link
 * leads to a character device. The link path is built from the run folder and the station;
 * whatever lies there is removed before the spawn, so a link seen afterwards is the new child's.
 * The wait then watches the link, the child's exit and the deadline in turn. Ownership of the pid
 * moves with the object, and -1 means there is nothing to stop.
 */
#include "instrument/sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>
#include <thread>
#include <vector>

#include "plat/core/folders.h"

extern char** environ;

namespace inst {
namespace {

// Polls every 10 ms instead of blocking, so that stop() can escalate when the time is up. ECHILD
// counts as success because no such child is left to collect.
bool reap(pid_t pid, int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (true) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The link is a symbolic link to the pseudo-terminal; stat() follows it.
bool linkReady(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

// The source is left with pid -1, so its destructor does not stop the child that now belongs here.
SimProcess::SimProcess(SimProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), linkPath_(std::move(other.linkPath_)) {}

SimProcess& SimProcess::operator=(SimProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far must end first: once pid_ is overwritten, nothing could signal or
    // collect it.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    linkPath_ = std::move(other.linkPath_);
  }
  return *this;
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::stop() {
  // This also keeps -1 away from kill(), which would take it as every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!reap(pid_, 1000)) {
    ::kill(pid_, SIGKILL);
    reap(pid_, 1000);
  }
  pid_ = -1;
}

std::string simulatorLinkPath(const std::string& runFolder, int station) {
  return runFolder + "/sim-" + std::to_string(station);
}

std::optional<SimProcess> startSimulator(int station, const std::string& simExecutable,
                                         const std::string& runFolder,
                                         const std::vector<std::string>& extraArgs, int waitMs) {
  const std::string link = simulatorLinkPath(runFolder, station);
  ::unlink(link.c_str());  // a stale link of an earlier run
  std::vector<std::string> args = {simExecutable, "--station", std::to_string(station),
                                   "--link",      link,        "--exit-with-parent"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until posix_spawn() has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child starts with default signal handling and nothing blocked, whatever the program set.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  ::sigemptyset(&none);
  ::sigemptyset(&defaults);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, simExecutable.c_str(), nullptr, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  if (spawned != 0) return std::nullopt;
  // From here on the child has an owner: a return without release() stops it.
  SimProcess process(pid, link);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!linkReady(link)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {  // it exited: nothing to stop
      // waitpid() has collected the child, so its pid may be given to another process and must not
      // be signalled.
      process.release();
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;  // the destructor stops it
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return process;
}

std::string simulatorBesideProgram() {
  std::vector<char> buffer(4096);
  // readlink() adds no terminating zero; the string is therefore built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "kv7400-sim";
  const std::string self(buffer.data(), std::size_t(n));
  const auto slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/kv7400-sim";
}

std::optional<SimProcess> startSimulator(int station) {
  const std::string run = plat::runFolder();
  if (run.empty()) return std::nullopt;  // no safe place for the link
  return startSimulator(station, simulatorBesideProgram(), run);
}

}  // namespace inst
