// kv7400-sim: the simulated instrument on a pseudo-terminal.
//   kv7400-sim --station N --link <path> [--scenario <file>] [--capture <file>]
//   [--capture-sent <file>] [--counter-period <ms>] [--sampler-minute-ms <ms>]
//   [--sampler-prepare-ms <ms>] [--exit-with-parent]
// The slave side of the pseudo-terminal is linked at <path>; open it like a serial device.
// --capture writes what the program sent, --capture-sent what the instrument sent, one
// "<ms> <hex payload>" line per payload. The autosampler's analysis minutes and its preparation
// before each injection can be shortened for tests.
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "sim/instrument_model.h"
#include "sim/sim_host.h"

namespace {

sim::SimHost* g_host = nullptr;

void onSignal(int) {
  if (g_host) g_host->requestStop();
}

int usage(const char* why) {
  std::fprintf(stderr,
               "kv7400-sim: %s\nusage: kv7400-sim --station N --link <path> [--scenario <file>] "
               "[--capture <file>] [--capture-sent <file>] [--counter-period <ms>] "
               "[--sampler-minute-ms <ms>] [--sampler-prepare-ms <ms>] [--exit-with-parent]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int station = 1;
  std::string link, scenarioPath, capturePath, sentPath;
  bool exitWithParent = false;
  long counterPeriod = 60000;
  sim::Autosampler::Timing sampler;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--station" && hasValue) {
      station = std::atoi(argv[++i]);
    } else if (a == "--link" && hasValue) {
      link = argv[++i];
    } else if (a == "--scenario" && hasValue) {
      scenarioPath = argv[++i];
    } else if (a == "--capture" && hasValue) {
      capturePath = argv[++i];
    } else if (a == "--capture-sent" && hasValue) {
      sentPath = argv[++i];
    } else if (a == "--counter-period" && hasValue) {
      // How often the pumps report their counters (a minute, as the instrument does; 0: never).
      counterPeriod = std::atol(argv[++i]);
      if (counterPeriod < 0 || counterPeriod > 3600000)
        return usage("--counter-period is 0..3600000");
    } else if (a == "--sampler-minute-ms" && hasValue) {
      sampler.minuteMs = std::uint32_t(std::max(1, std::atoi(argv[++i])));
    } else if (a == "--sampler-prepare-ms" && hasValue) {
      sampler.prepareMs = std::uint32_t(std::max(0, std::atoi(argv[++i])));
    } else if (a == "--exit-with-parent") {
      exitWithParent = true;
    } else if (a == "--help" || a == "-h") {
      usage("the simulated instrument");
      return 0;
    } else {
      return usage(("unknown argument " + a).c_str());
    }
  }
  if (exitWithParent) {
    // Started by the workstation: do not outlive it, even when it crashes.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) return 0;
  }
  if (station != 1 && station != 2) return usage("--station must be 1 or 2");
  if (link.empty()) return usage("--link is required");

  sim::Scenario scenario = sim::Scenario::standard();
  if (!scenarioPath.empty()) {
    std::ifstream in(scenarioPath, std::ios::binary);
    if (!in) return usage(("cannot read " + scenarioPath).c_str());
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = sim::Scenario::parse(text.str(), &error);
    if (!parsed) return usage((scenarioPath + ": " + error).c_str());
    scenario = std::move(*parsed);
  }

  int master = -1, slave = -1;
  termios raw{};
  ::cfmakeraw(&raw);
  if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
    std::perror("kv7400-sim: openpty");
    return 1;
  }
  // Keep the slave open ourselves so the line does not hang up when the program closes it.
  const char* slaveName = ::ttyname(slave);
  if (!slaveName) {
    std::perror("kv7400-sim: ttyname");
    return 1;
  }
  ::unlink(link.c_str());
  if (::symlink(slaveName, link.c_str()) != 0) {
    std::perror(("kv7400-sim: link " + link).c_str());
    return 1;
  }

  sim::InstrumentModel::Options options;
  options.station = station;
  options.counterPeriodMs = std::uint32_t(counterPeriod);
  options.sampler = sampler;
  sim::InstrumentModel model(options, std::move(scenario));
  sim::SimHost host(master, model);
  if (!capturePath.empty() && !host.setCaptureFile(capturePath)) {
    ::unlink(link.c_str());
    return usage(("cannot write " + capturePath).c_str());
  }
  if (!sentPath.empty() && !host.setSentCaptureFile(sentPath)) {
    ::unlink(link.c_str());
    return usage(("cannot write " + sentPath).c_str());
  }
  g_host = &host;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  host.run();

  g_host = nullptr;
  ::unlink(link.c_str());
  ::close(slave);
  ::close(master);
  return 0;
}
