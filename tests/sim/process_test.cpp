// The kv7400-sim program, started the way the workstation starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "instrument/inst_commands.h"
#include "instrument/inst_link.h"
#include "instrument/inst_packet.h"
#include "instrument/sim_process.h"
#include "sim/sim_host.h"
#include "tests/support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string simExecutable() { return KV_SIM_EXECUTABLE; }

// Stands in for the program's timer: it drops the requested delay and only notes that one was
// asked for. The test loop polls the flag and calls onTimer() itself, so the link is driven from
// the test's own thread.
class TimerStub : public inst::SendTimer {
 public:
  void arm(std::uint32_t) override { armed = true; }
  bool armed = false;
};

class SimProcessTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_, whose initialiser reads its path; members are built in
  // declaration order.
  kv::test::TempHome home_;
  const std::string dir_ = home_.path();
};

TEST_F(SimProcessTest, StartsTalksAndStops) {
  const std::string capture = dir_ + "/capture.txt";
  const std::string sentCapture = dir_ + "/sent.txt";
  auto process = inst::startSimulator(2, simExecutable(), dir_,
                                      {"--capture", capture, "--capture-sent", sentCapture});
  ASSERT_TRUE(process) << simExecutable();
  EXPECT_EQ(process->linkPath(), dir_ + "/sim-2");
  // Kept now because process.reset() below gives up the handle, and the check that the process is
  // gone still needs the number.
  const pid_t pid = process->pid();

  TimerStub timer;
  inst::InstLink link(plat::clock(), timer);
  ASSERT_TRUE(link.open(process->linkPath(), 17)) << link.lastError();
  bool greeted = false;
  int data = 0;
  std::vector<std::vector<std::uint8_t>> received;
  const auto until = Clock::now() + 5s;
  // Waiting for the queue to empty as well keeps the line open until both replies have left; the
  // capture check below relies on them.
  while ((!greeted || data < 10 || link.queue().pending() > 0) && Clock::now() < until) {
    link.drain([&](const inst::InstLink::Received& r) {
      received.emplace_back(r.bytes.begin(), r.bytes.end());
      const CInstPacket p(r.bytes);
      EXPECT_TRUE(p.VerifyChecksum());
      if (p.GetModule() == 0x70 && p.GetCommand() == 0x80 && p.GetLong4() == 0 &&
          p.GetLong8() == 0) {
        // The detector may repeat its all-zero status before the reply reaches it, so only the
        // first one is answered.
        if (!greeted) {
          // What the program answers to the all-zero detector status.
          link.send(inst::sampleRate(0x20, 2, 20));
          link.send(inst::languageRequest(0x20, true));
        }
        greeted = true;
      }
      if (p.GetModule() == 0x70 && p.GetCommand() == 0xA0) ++data;
    });
    if (timer.armed) {
      // Cleared before onTimer(), so that a new request made inside that call is not lost.
      timer.armed = false;
      std::this_thread::sleep_for(10ms);
      link.onTimer();
    }
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(greeted);
  EXPECT_GE(data, 10);
  link.close();

  // Gives the simulator time to record the last commands before its capture is read.
  std::this_thread::sleep_for(100ms);
  std::ifstream in(capture);
  std::stringstream text;
  text << in.rdbuf();
  // Station 2's sampling speed goes to module 0x71, not 0x70.
  EXPECT_NE(text.str().find(" 20 71 25 "), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(" 20 70 81 "), std::string::npos) << text.str();

  // The instrument's own capture holds what it sent, in order; the link heard a stretch of it
  // (what was written before the line was opened may be gone).
  std::vector<std::vector<std::uint8_t>> sent;
  for (sim::Captured& c : sim::readCaptureFile(sentCapture)) sent.push_back(std::move(c.payload));
  // An empty list would match at any offset and let the search below pass without proof.
  ASSERT_FALSE(received.empty());
  bool found = false;
  // Slides the heard payloads along the sent ones: 12 heard and 15 sent gives offsets 0 to 3.
  // Adding on the left avoids the unsigned wrap a subtraction would give when fewer were sent than
  // heard.
  for (std::size_t k = 0; !found && k + received.size() <= sent.size(); ++k)
    found = std::equal(received.begin(), received.end(), sent.begin() + std::ptrdiff_t(k));
  EXPECT_TRUE(found) << received.size() << " payloads heard, " << sent.size() << " sent";

  process.reset();
  // Signal 0 only probes. An exited child that nobody has waited for still counts as existing, so
  // this also requires it to be reaped.
  EXPECT_NE(::kill(pid, 0), 0);  // gone
  struct stat st {};
  // lstat looks at the link itself, so one left dangling would still be noticed.
  EXPECT_NE(::lstat((dir_ + "/sim-2").c_str(), &st), 0);  // and its link removed
}

TEST_F(SimProcessTest, RefusesAMissingProgram) {
  EXPECT_FALSE(inst::startSimulator(1, dir_ + "/no-such-sim", dir_, {}, 300));
  // A program that never makes the link is stopped after the wait.
  EXPECT_FALSE(inst::startSimulator(1, "/bin/sleep", dir_, {}, 300));
}

TEST(ChooseDevice, SettingsAndEnvironment) {
  ::unsetenv("KV7400_SERIAL");
  using K = inst::DeviceChoice::Kind;
  EXPECT_EQ(inst::chooseDevice(std::nullopt, std::nullopt).kind,
            K::Simulator);  // fresh installation
  EXPECT_EQ(inst::chooseDevice(1, std::nullopt).path, "/dev/ttyS0");
  // An empty setting counts as none, and port n maps to ttyS(n-1).
  EXPECT_EQ(inst::chooseDevice(4, std::string()).path, "/dev/ttyS3");
  EXPECT_EQ(inst::chooseDevice(0, std::nullopt).kind, K::NoPort);
  EXPECT_EQ(inst::chooseDevice(-2, std::nullopt).kind, K::NoPort);
  EXPECT_EQ(inst::chooseDevice(1, std::string("sim")).kind, K::Simulator);
  EXPECT_EQ(inst::chooseDevice(1, std::string("/dev/ttyUSB0")).path, "/dev/ttyUSB0");
  ::setenv("KV7400_SERIAL", "/dev/pts/9", 1);
  // The environment variable wins over both the port number and the setting, hence the unsetenv
  // before the first case.
  EXPECT_EQ(inst::chooseDevice(0, std::string("sim")).path, "/dev/pts/9");
  ::unsetenv("KV7400_SERIAL");
}

}  // namespace

namespace {

TEST(SimulatorPath, BesideTheProgram) {
  const std::string path = inst::simulatorBesideProgram();
  EXPECT_EQ(path.substr(path.rfind('/')), "/kv7400-sim");
  EXPECT_EQ(path[0], '/');
}

}  // namespace
