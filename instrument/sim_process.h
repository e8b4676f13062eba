#pragma once
// Starting the simulated instrument for a station when no instrument is attached.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace inst {

// A running kv7400-sim child; stopped (SIGTERM, then SIGKILL) when this object goes away.
class SimProcess {
 public:
  SimProcess(pid_t pid, std::string linkPath) : pid_(pid), linkPath_(std::move(linkPath)) {}
  SimProcess(SimProcess&& other) noexcept;
  SimProcess& operator=(SimProcess&& other) noexcept;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess();

  pid_t pid() const { return pid_; }
  // The pseudo-terminal path to open like any serial device.
  const std::string& linkPath() const { return linkPath_; }
  void stop();
  // Forgets the child without stopping it (it has already exited).
  void release() { pid_ = -1; }

 private:
  pid_t pid_ = -1;
  std::string linkPath_;
};

// Starts `simExecutable --station N --link <runFolder>/sim-N --exit-with-parent [extraArgs…]`
// (the child ends with this process, even after a crash) and waits up to
// `waitMs` for the link to appear. nullopt when it cannot be started or no link appears (the
// child is then stopped).
std::optional<SimProcess> startSimulator(int station, const std::string& simExecutable,
                                         const std::string& runFolder,
                                         const std::vector<std::string>& extraArgs = {},
                                         int waitMs = 2000);
// The same in the program's run folder, with the simulator installed beside the program.
std::optional<SimProcess> startSimulator(int station);
// The link path a station's simulator uses.
std::string simulatorLinkPath(const std::string& runFolder, int station);
// kv7400-sim in the folder of the running program (they are installed together).
std::string simulatorBesideProgram();

}  // namespace inst
