// The link against the simulated instrument through a real pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "fake_time.h"
#include "instrument/inst_commands.h"
#include "instrument/inst_link.h"
#include "instrument/inst_packet.h"
#include "sim/instrument_model.h"
#include "sim/scenario.h"
#include "sim/sim_host.h"
#include "tests/instrument/loop_timer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a test waits for what it expects of the program and the simulator: generous, since
// the machine may be loaded; a passing test waits only until it happens.
constexpr std::chrono::milliseconds kGenerous = 30s;

using kvtest::LoopTimer;
using kvtest::SendTicks;

class PtyLink : public ::testing::Test {
 protected:
  void startSim(sim::InstrumentModel::Options options, sim::Scenario scenario) {
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, &raw, nullptr), 0);
    path_ = ::ttyname(slave_);
    // The link discards what arrived before it was opened, so open it before the instrument talks.
    ASSERT_TRUE(link_->open(path_, 17)) << link_->lastError();
    model_ = std::make_unique<sim::InstrumentModel>(options, std::move(scenario));
    host_ = std::make_unique<sim::SimHost>(master_, *model_);
    host_->start();
  }
  static sim::InstrumentModel::Options quiet() {
    sim::InstrumentModel::Options o;
    o.periodicStatus = false;
    o.detectorData = false;
    o.greeting = false;
    return o;
  }
  void TearDown() override {
    link_.reset();
    host_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    plat::setClock(nullptr);
  }
  // Drains until `enough` holds or the time is up; returns whether it held.
  template <typename Pred>
  bool pump(Pred enough, std::chrono::milliseconds limit, std::vector<Bytes>* got = nullptr) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      link_->drain([&](const inst::InstLink::Received& r) {
        if (got) got->push_back(r.bytes);
      });
      if (timer_.due()) sent_.fire(*link_);
      if (enough()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return enough();
  }

  int master_ = -1, slave_ = -1;
  std::string path_;
  std::unique_ptr<sim::InstrumentModel> model_;
  std::unique_ptr<sim::SimHost> host_;
  LoopTimer timer_;
  SendTicks sent_;
  std::unique_ptr<inst::InstLink> link_ = std::make_unique<inst::InstLink>(sent_, timer_);
};

TEST_F(PtyLink, SplitFramesAndJunkArriveWholeAndInOrder) {
  auto scenario = sim::Scenario::parse(R"(
    at 0 send 20 70 80 -- 00 00 00 00 00 00 00 00 00 00 00 00
    at 20 junk ff 55 10 41 aa
    at 40 split 3 20 c0 80 -- 01 10 00 00 e8 03 00 00 00 10 00 00
    at 120 junk 00 11 22
    at 140 split 1 20 01 80 -- 10 10 10 10
    at 300 zero-checksum 20 70 a0 00 e8 03 00 00 64 00 00 00 00 00 00 00
    at 320 wrong-checksum 20 70 a0 00 e8 03 00 00 64 00 00 00 00 00 00 00
    at 340 send 20 00 81 -- 22 00 00 00 00 00 00 00 00 00 00 00
  )");
  ASSERT_TRUE(scenario);
  startSim(quiet(), *scenario);
  std::vector<Bytes> got;
  ASSERT_TRUE(pump([&] { return got.size() >= 6; }, kGenerous, &got)) << got.size();
  std::this_thread::sleep_for(100ms);
  pump([] { return false; }, 50ms, &got);
  ASSERT_EQ(got.size(), 6u);
  auto withSum = [](Bytes p) {
    p[3] = inst::checksumOf(p);
    return p;
  };
  EXPECT_EQ(got[0], withSum({0x20, 0x70, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(got[1],
            withSum({0x20, 0xC0, 0x80, 0, 0x01, 0x10, 0, 0, 0xE8, 0x03, 0, 0, 0, 0x10, 0, 0}));
  EXPECT_EQ(got[2], withSum({0x20, 0x01, 0x80, 0, 0x10, 0x10, 0x10, 0x10}));
  EXPECT_EQ(got[3], (Bytes{0x20, 0x70, 0xA0, 0x00, 0xE8, 0x03, 0, 0, 0x64, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(got[4].size(), 16u);
  EXPECT_EQ(got[5], withSum({0x20, 0x00, 0x81, 0, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const bool accepted[] = {true, true, true, true, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CInstPacket(got[i]).VerifyChecksum(), accepted[i]) << i;
}

std::size_t burstCount() {
  if (const char* env = std::getenv("KV7400_BURST_COUNT")) return std::strtoul(env, nullptr, 10);
  return 360000;  // an hour at 100 samples per second
}

TEST_F(PtyLink, DetectorBurstSurvivesStalledConsumer) {
  const std::size_t count = burstCount();
  startSim(quiet(), {});
  std::vector<Bytes> burst;
  burst.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    InstCmdParam p;
    p.SetLongs(std::int32_t(i), std::int32_t(~i), 0);  // many sequence numbers hold 0x10 bytes
    const auto c = inst::buildCommand(0x20, 0x70, 0xA0, p);
    burst.emplace_back(c.begin(), c.end());
  }
  host_->sendBurst(std::move(burst));

  std::size_t received = 0;
  std::size_t outOfOrder = 0;
  int stalls = 0;
  const auto until = Clock::now() + 120s;
  while (received < count && Clock::now() < until) {
    link_->drain([&](const inst::InstLink::Received& r) {
      const CInstPacket packet(r.bytes);
      if (!packet.VerifyChecksum() || packet.GetLong4() != received ||
          packet.GetLong8() != ~std::uint32_t(received))
        ++outOfOrder;
      ++received;
      // The user-interface side is busy for two seconds now and then.
      if (received == count / 3 || received == 2 * count / 3) {
        ++stalls;
        std::this_thread::sleep_for(2s);
      }
    });
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(received, count);
  EXPECT_EQ(outOfOrder, 0u);
  EXPECT_EQ(stalls, 2);
  if (count > 2 * plat::SerialLink::kQueueCapacity) {
    EXPECT_GT(link_->serial().stats().queueFull, 0u);  // the queue did fill, and nothing was lost
  }
  EXPECT_EQ(link_->serial().pending(), 0u);
}

TEST_F(PtyLink, ClosingDeliversNothingAfterwards) {
  auto options = quiet();
  options.detectorData = true;
  options.sampleRate = 1000;
  startSim(options, {});
  std::atomic<int> notifications{0};
  link_->setNotify([&] { ++notifications; });
  ASSERT_TRUE(link_->open(path_, 17)) << link_->lastError();
  const auto until = Clock::now() + kGenerous;
  while (link_->serial().pending() < 20 && Clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_GE(link_->serial().pending(), 20u);
  EXPECT_GE(notifications.load(), 1);
  // A long pause in the write queue does not hold up closing, and what was handed over before
  // it still goes out (a stop command sent just before the program closes).
  link_->serial().pause(10000);
  const auto stop = inst::frameOwn(inst::acquisitionControl(0x20, false));
  link_->serial().send(*stop, 0);
  const auto t0 = Clock::now();
  link_->close();
  EXPECT_LT(Clock::now() - t0, 5s) << "closing waited for the pause";
  EXPECT_EQ(link_->serial().stats().writesDropped, 0u);
  EXPECT_EQ(link_->serial().stats().writesFailed, 0u);
  const auto heardUntil = Clock::now() + kGenerous;
  while (host_->capturedCount() < 1 && Clock::now() < heardUntil) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(host_->capturedCount(), 1u);
  EXPECT_EQ(host_->captured()[0].payload[4], 0x22);
  const int after = notifications.load();
  std::this_thread::sleep_for(100ms);
  int handled = 0;
  EXPECT_EQ(link_->drain([&](const inst::InstLink::Received&) { ++handled; }), 0u);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(notifications.load(), after);

  // Closing from inside the handler stops delivery at once, even with payloads still queued.
  ASSERT_TRUE(link_->open(path_, 17)) << link_->lastError();
  while (link_->serial().pending() < 20 && Clock::now() < until + 3s)
    std::this_thread::sleep_for(1ms);
  handled = 0;
  link_->drain([&](const inst::InstLink::Received&) {
    ++handled;
    link_->close();
  });
  EXPECT_EQ(handled, 1);
}

TEST_F(PtyLink, RawModePassesChunksUnframed) {
  startSim(quiet(), {});
  link_->setRawMode(true);
  const Bytes bytes = {0x10, 0x02, 0x20, 0x10,
                       0x10, 0x10, 0x03, 0x10};  // a trailing DLE is not held back
  host_->sendRaw(bytes);
  Bytes got;
  bool allRaw = true;
  const auto until = Clock::now() + kGenerous;
  while (got.size() < bytes.size() && Clock::now() < until) {
    link_->drain([&](const inst::InstLink::Received& r) {
      allRaw = allRaw && r.raw;
      got.insert(got.end(), r.bytes.begin(), r.bytes.end());
    });
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(allRaw);
}

TEST_F(PtyLink, DownloadOf200CommandsArrivesWhileInstrumentTalks) {
  sim::InstrumentModel::Options options;  // periodic status and detector data at 50 per second
  startSim(options, sim::Scenario::standard());
  std::vector<Bytes> heard;
  ASSERT_TRUE(
      pump([&] { return !heard.empty(); }, kGenerous, &heard));  // the instrument speaks first

  std::vector<Bytes> commands;
  for (int i = 0; i < 200; ++i) {
    InstCmdParam p;
    p.Set(1, 0, 0, 0, i * 60000, i * 10);  // gradient rows, 0x10 bytes included
    const auto c = inst::buildCommand(0x20, 0xC0, 0x21, p);
    commands.emplace_back(c.begin(), c.end());
    link_->send(commands.back());
  }
  ASSERT_TRUE(pump(
      [&] {
        return link_->queue().pending() == 0 && link_->queue().inFlight() == 0 &&
               host_->capturedCount() >= 200;
      },
      kGenerous, &heard));
  const auto captured = host_->captured();
  ASSERT_EQ(captured.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(captured[i].payload, commands[i]) << i;
  EXPECT_EQ(link_->queue().counts().written, 200u);
  EXPECT_EQ(link_->queue().counts().dropped, 0u);
  // Paced at 10 ms, never bunched up (as the queue let them go: the reading end's stamps
  // bunch up whenever a loaded machine delays a read).
  const auto& ticks = sent_.ticks();
  ASSERT_EQ(ticks.size(), 200u);
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 10u) << i;
  EXPECT_GT(heard.size(), 50u);  // detector data (50 per second) kept coming meanwhile
  EXPECT_EQ(model_->commandsReceived(), 200u);
}

TEST_F(PtyLink, CommandsAreDroppedOnceTheInstrumentIsSilent) {
  auto fake = std::make_shared<testing_inst::FakeClock>();
  plat::setClock(fake);  // the link stamps received payloads with this clock too
  link_ = std::make_unique<inst::InstLink>(*fake, timer_);
  auto scenario = sim::Scenario::parse("at 0 send 20 70 80 -- 00 00 00 01 00 00 00 00 00 00 00 00");
  ASSERT_TRUE(scenario);
  startSim(quiet(), *scenario);
  std::vector<Bytes> heard;
  ASSERT_TRUE(pump([&] { return heard.size() == 1; }, kGenerous, &heard));

  for (int i = 0; i < 3; ++i) link_->send(inst::acquisitionControl(0x20, true), 0);
  link_->onTimer();     // the owner's timer fires
  fake->advance(5001);  // five seconds of silence
  for (int i = 0; i < 5; ++i) link_->send(inst::acquisitionControl(0x20, false));
  link_->onTimer();
  // Written counts once the writer has put the bytes on the line.
  ASSERT_TRUE(pump([&] { return link_->queue().inFlight() == 0; }, kGenerous));
  EXPECT_EQ(link_->queue().counts().written, 3u);
  EXPECT_EQ(link_->queue().counts().dropped, 5u);
  EXPECT_TRUE(link_->queue().isStale());
  ASSERT_TRUE(pump([&] { return host_->capturedCount() >= 3; }, kGenerous));
  std::this_thread::sleep_for(100ms);
  const auto captured = host_->captured();
  ASSERT_EQ(captured.size(), 3u);
  for (const auto& c : captured) EXPECT_EQ(c.payload[4], 0x21);
}

}  // namespace

namespace {

// Other makers' detectors: no simulator, the test plays the detector on the master side.
TEST(ForeignLink, GreetingRecordsAndNoCommands) {
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  LoopTimer timer;
  {
    inst::InstLink link(plat::clock(), timer);
    ASSERT_TRUE(link.open(::ttyname(slave), 19)) << link.lastError();
    // The type-19 detector is woken with E0 00 00 00.
    std::uint8_t greeting[8] = {};
    std::size_t got = 0;
    const auto until = Clock::now() + kGenerous;
    while (got < 4 && Clock::now() < until) {
      const ssize_t n = ::read(master, greeting + got, sizeof greeting - got);
      if (n > 0)
        got += std::size_t(n);
      else
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(Bytes(greeting, greeting + got), (Bytes{0xE0, 0, 0, 0}));

    const Bytes records = {0x00, 0x8D, 0x00, 0x00, 0x05, 0x8C, 0x7F, 0x00, 0x01};
    ASSERT_EQ(::write(master, records.data(), records.size()), ssize_t(records.size()));
    std::vector<Bytes> payloads;
    const auto until2 = Clock::now() + kGenerous;
    while (payloads.empty() && Clock::now() < until2) {
      link.drain([&](const inst::InstLink::Received& r) { payloads.push_back(r.bytes); });
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(payloads, (std::vector<Bytes>{{0x11, 0x61, 0xA0, 0x00, 0x05, 0, 0, 0}}));
    // Commands go out framed as on the own link, whatever the detector makes of them.
    link.send(inst::acquisitionControl(0x20, true));
    link.onTimer();
    const auto until4 = Clock::now() + kGenerous;
    while (link.queue().inFlight() > 0 && Clock::now() < until4) {
      link.drain([](const inst::InstLink::Received&) {});
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(link.queue().counts().written, 1u);
    Bytes wire;
    const auto until3 = Clock::now() + kGenerous;
    while (wire.size() < 20 && Clock::now() < until3) {
      std::uint8_t b[64];
      const ssize_t n = ::read(master, b, sizeof b);
      if (n > 0)
        wire.insert(wire.end(), b, b + n);
      else
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(wire, *inst::frameOwn(inst::acquisitionControl(0x20, true)));
  }
  ::close(slave);
  ::close(master);
}

}  // namespace

namespace {

// A device that stops taking bytes (nobody reads the other side) must not hold up closing
// beyond the half second closing allows for the last writes.
TEST(SerialLinkClose, AStalledDeviceDoesNotHoldUpClosing) {
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  {
    plat::SerialLink link;
    ASSERT_TRUE(
        link.open(::ttyname(slave), {115200, false}, inst::makeFrameParser(inst::kOwnLinkType)))
        << link.lastError();
    const Bytes block(plat::SerialLink::kMaxWrite, 0x55);
    for (int i = 0; i < 4000; ++i) ASSERT_TRUE(link.send(block, 0));
    // Wait until the writer has filled the line and is waiting for room.
    std::uint64_t written = 0;
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(20ms);
      const std::uint64_t now = link.stats().bytesWritten;
      if (now == written && now > 0) break;
      written = now;
    }
    std::this_thread::sleep_for(100ms);
    const auto t0 = Clock::now();
    link.close();
    EXPECT_LT(Clock::now() - t0, 1s);
    EXPECT_GT(link.stats().writesDropped, 0u);
  }
  ::close(slave);
  ::close(master);
}

}  // namespace
