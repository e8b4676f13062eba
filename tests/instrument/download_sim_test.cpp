// A project's conditions sent to the simulated instrument through a real pseudo-terminal: the
// whole download arrives byte for byte, in order, with the pauses between modules.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "instrument/condition_download.h"
#include "instrument/inst_commands.h"
#include "instrument/inst_link.h"
#include "plat/core/gbk.h"
#include "project/project_store.h"
#include "sim/instrument_model.h"
#include "sim/sim_host.h"
#include "tests/instrument/loop_timer.h"
#include "tests/support/temp_home.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a test waits for what it expects of the program and the simulator: generous, since
// the machine may be loaded; a passing test waits only until it happens.
constexpr std::chrono::milliseconds kGenerous = 30s;

using kvtest::LoopTimer;
using kvtest::SendTicks;

Bytes command(std::uint8_t module, std::uint8_t cmd, const InstCmdParam& p) {
  const auto c = inst::buildCommand(0x20, module, cmd, p);
  return {c.begin(), c.end()};
}

class DownloadToSim : public kv::test::HomeTest {
 protected:
  void SetUp() override { folder("data_vu"); }
  static kv::AnalysisRecord record(const std::string& name) {
    kv::AnalysisRecord r;
    r.setProjectName(name);
    return r;
  }
  void TearDown() override {
    link_.reset();
    host_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  void startSim() {
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, &raw, nullptr), 0);
    ASSERT_TRUE(link_->open(::ttyname(slave_), 17)) << link_->lastError();
    sim::InstrumentModel::Options options;  // status and detector data keep coming meanwhile
    model_ = std::make_unique<sim::InstrumentModel>(options, sim::Scenario::standard());
    host_ = std::make_unique<sim::SimHost>(master_, *model_);
    host_->start();
  }
  template <typename Pred>
  bool pump(Pred enough, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      link_->drain([&](const inst::InstLink::Received&) { ++heard_; });
      if (timer_.due()) sent_.fire(*link_);
      if (enough()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return enough();
  }

  int master_ = -1, slave_ = -1;
  std::size_t heard_ = 0;
  std::unique_ptr<sim::InstrumentModel> model_;
  std::unique_ptr<sim::SimHost> host_;
  LoopTimer timer_;
  SendTicks sent_;
  std::unique_ptr<inst::InstLink> link_ = std::make_unique<inst::InstLink>(sent_, timer_);
};

TEST_F(DownloadToSim, FortyRowBinaryGradientArrivesWhole) {
  // A project whose conditions hold a 40-row binary gradient, made current as the tree does.
  kv::ProjectStore store;
  store.load();
  auto rec = record("grad40");
  auto& c = rec.InstCond;
  c.PumpMode = 1;
  c.DetMode = 0;
  c.Wavelength = 254;
  c.PressureUnit = 0;
  c.LowerPressure = 0;
  c.UpperPressure = 40;
  c.OvenTemp = 35.5f;
  for (int i = 0; i < 40; ++i) {
    kv::PumpGradStep s;
    s.StepTime = 0.5f * float(i);
    s.StepFlow = 1.0f;
    s.StepRatio[0] = float(i);
    s.StepRatio[1] = float(100 - i);
    c.GradSteps.push_back(s);
  }
  ASSERT_EQ(store.StoreProjectRecord(rec), kv::StoreStatus::Ok);
  ASSERT_EQ(store.setCurrentProject("grad40"), kv::StoreStatus::Ok);
  const auto& cond = store.GetCurrentInstCond(0);
  const auto steps = inst::projectDownloadSteps(0x20, cond, {});

  // What the instrument must receive, in this order.
  std::vector<Bytes> expected;
  InstCmdParam p;
  p.SetLongs(254, 0, 0);
  expected.push_back(command(0x70, 0x22, p));
  for (int pump = 0; pump < 2; ++pump) {
    const std::uint8_t m = std::uint8_t(0xC0 + pump);
    p = {};
    p.Set(3, 0, 0, 0, 0, 40000);
    expected.push_back(command(m, 0x20, p));
    for (int i = 0; i < 40; ++i) {
      p = {};
      p.Set(1, 0, 0, 0, i * 30000, (pump == 0 ? i : 100 - i) * 10);
      expected.push_back(command(m, 0x21, p));
    }
    p = {};
    p.SetCommand(0x24, 0);
    expected.push_back(command(m, 0x81, p));
  }
  p = {};
  p.SetLongs(1, 35500, 0);
  expected.push_back(command(0x01, 0x20, p));
  ASSERT_EQ(expected.size(), 84u + 2u);

  startSim();
  ASSERT_TRUE(pump([&] { return heard_ > 0; }, kGenerous));  // the instrument speaks first
  inst::PacedSendQueue::Counts batch;
  bool drained = false;
  link_->queue().setDrainedCallback([&](const inst::PacedSendQueue::Counts& b) {
    batch = b;
    drained = true;
  });
  const inst::DownloadSink sink{[&](std::span<const std::uint8_t> b) { link_->send(b); },
                                [&](std::uint32_t ms) { link_->pause(ms); }};
  std::size_t queued = 0;
  ASSERT_EQ(inst::queueDownload(
                steps, sink, [] { return false; }, &queued),
            inst::DownloadResult::Queued);
  EXPECT_EQ(queued, expected.size());
  ASSERT_TRUE(
      pump([&] { return drained && host_->capturedCount() >= expected.size(); }, kGenerous));
  std::this_thread::sleep_for(100ms);

  const auto captured = host_->captured();
  ASSERT_EQ(captured.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(captured[i].payload, expected[i]) << "command " << i;
  // The batch report counts what reached the wire.
  EXPECT_EQ(batch.written, expected.size());
  EXPECT_EQ(batch.dropped, 0u);
  // Gradient rows leave at least 60 ms apart (10 ms gap and the 50 ms pause), as the queue
  // paced them; the stamps of the reading end only keep the order.
  const auto& ticks = sent_.ticks();
  ASSERT_EQ(ticks.size(), expected.size());
  for (std::size_t i = 2; i < 42; ++i) EXPECT_GE(ticks[i + 1] - ticks[i], 60u) << "row " << i;
  for (std::size_t i = 1; i < captured.size(); ++i)
    EXPECT_GE(captured[i].ms, captured[i - 1].ms) << "command " << i;
}

}  // namespace
