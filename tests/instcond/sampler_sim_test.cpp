// A confirmed sample sequence sent to the simulated instrument through a real pseudo-terminal:
// the rows and the end of the queue arrive byte for byte, in order, paced by the send queue
// while the instrument's packets keep being handled, and the simulated autosampler holds the
// queue it was sent.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "instcond/sampler_sequence.h"
#include "instrument/inst_link.h"
#include "sim/instrument_model.h"
#include "sim/sim_host.h"
#include "tests/instcond/sampler_fixtures.h"
#include "tests/instrument/loop_timer.h"
#include "tests/support/temp_home.h"

namespace {

using kvtest::Bytes;
using kvtest::hex;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a test waits for what it expects of the program and the simulator: generous, since
// the machine may be loaded; a passing test waits only until it happens.
constexpr std::chrono::milliseconds kGenerous = 30s;

class NoProjects : public kv::SequenceProjects {
 public:
  std::vector<std::string> otherProjectNames() override { return {}; }
  std::vector<std::string> groupNames(const std::string&) override { return {}; }
  bool isLoaded(const std::string&) override { return false; }
};

// The autosampler's commands into the link's paced queue, as the program sends them.
class QueueLink : public kv::SamplerLink {
 public:
  explicit QueueLink(inst::InstLink& link) : link_(link) {}
  void send(const inst::Command& c) override { link_.send(c); }

 private:
  inst::InstLink& link_;
};

class SequenceToSim : public kv::test::HomeTest {
 protected:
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
    sim::InstrumentModel::Options options;  // status every second, detector data every ms
    options.sampleRate = 1000;
    model_ = std::make_unique<sim::InstrumentModel>(options, sim::Scenario::standard());
    host_ = std::make_unique<sim::SimHost>(master_, *model_);
    host_->start();
    ASSERT_TRUE(pump([&] { return heard_ > 0; }, kGenerous));  // the instrument speaks first
  }
  // Runs the test's loop: received packets are handled, the send timer fires; each command the
  // queue lets go is noted with the number of packets handled before it.
  template <typename Pred>
  bool pump(Pred enough, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      link_->drain([&](const inst::InstLink::Received&) { ++heard_; });
      if (timer_.due()) {
        const std::size_t before = sent_.ticks().size();
        sent_.fire(*link_);
        for (std::size_t i = before; i < sent_.ticks().size(); ++i) heardAtSend_.push_back(heard_);
      }
      if (enough()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return enough();
  }
  std::vector<Bytes> captured() const {
    std::vector<Bytes> out;
    for (sim::Captured& c : host_->captured()) out.push_back(std::move(c.payload));
    return out;
  }

  std::string dir = folder("data_vu");
  int master_ = -1, slave_ = -1;
  std::size_t heard_ = 0;
  std::vector<std::size_t> heardAtSend_;
  std::unique_ptr<sim::InstrumentModel> model_;
  std::unique_ptr<sim::SimHost> host_;
  kvtest::LoopTimer timer_;
  kvtest::SendTicks sent_;
  std::unique_ptr<inst::InstLink> link_ = std::make_unique<inst::InstLink>(sent_, timer_);
  NoProjects projects_;
};

TEST_F(SequenceToSim, TheQueueArrivesByteForBytePacedWhilePacketsKeepComing) {
  startSim();
  kv::SampleSequence seq(projects_, dir);
  seq.open();
  seq.setDefaultVolume("10");
  ASSERT_EQ(seq.clickPosition(0, false), kv::SampleSequence::Click::Added);   // A01
  ASSERT_EQ(seq.clickPosition(1, false), kv::SampleSequence::Click::Added);   // A02
  ASSERT_EQ(seq.clickPosition(96, false), kv::SampleSequence::Click::Added);  // B01
  seq.setCellText(3, kv::SequenceColumn::Injections, "2");
  seq.setCellText(3, kv::SequenceColumn::Volume, "20");
  seq.setMethod(3, 1);

  QueueLink link(*link_);
  kv::SequenceProblem why;
  ASSERT_TRUE(seq.confirm(link, &why)) << why.message;
  const std::vector<Bytes> expected = {
      hex("20 A0 27 07 01 03 01 01 0A 00 01 00 00 00 00 00"),
      hex("20 A0 27 05 02 03 02 01 0A 00 01 00 00 00 00 00"),
      hex("20 A0 27 99 03 03 61 02 14 00 02 00 00 00 00 00"),
      hex("20 A0 81 99 25 00 00 00 00 00 00 00 00 00 00 00"),
  };
  ASSERT_TRUE(pump([&] { return host_->capturedCount() >= expected.size(); }, kGenerous));
  EXPECT_EQ(captured(), expected);

  // Paced by the queue, 10 ms apart at least, and the instrument's packets were handled in
  // between (detector data arrive every millisecond).
  const auto& ticks = sent_.ticks();
  ASSERT_EQ(ticks.size(), expected.size());
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 10u) << i;
  ASSERT_EQ(heardAtSend_.size(), expected.size());
  EXPECT_GT(heardAtSend_.back(), heardAtSend_.front());

  // The simulated autosampler holds the queue: B01 as vial 97, twice, 20 uL, method 2.
  host_->stop();
  ASSERT_EQ(model_->sampler().queue().size(), 3u);
  EXPECT_EQ(model_->sampler().queue()[2], (sim::Autosampler::Row{97, 2, 20, 2}));
}

TEST_F(SequenceToSim, AnEmptySequenceSendsOnlyTheEndOfTheQueue) {
  startSim();
  kv::SampleSequence seq(projects_, dir);
  seq.open();
  QueueLink link(*link_);
  ASSERT_TRUE(seq.confirm(link, nullptr));
  ASSERT_TRUE(pump([&] { return host_->capturedCount() >= 1; }, kGenerous));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(captured(), std::vector<Bytes>{hex("20 A0 81 99 25 00 00 00 00 00 00 00 00 00 00 00")});
}

}  // namespace
