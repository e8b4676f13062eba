// The paced send queue and its gate, on a hand-moved clock.
#include <gtest/gtest.h>

#include <vector>

#include "fake_time.h"
#include "instrument/inst_commands.h"
#include "instrument/send_queue.h"

namespace {

using testing_inst::FakeClock;
using testing_inst::FakeTimer;

struct Written {
  std::uint32_t tick;
  std::vector<std::uint8_t> payload;
};

class SendQueueTest : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeTimer timer;
  std::vector<Written> written;
  inst::PacedSendQueue queue{clock, timer, [this](std::span<const std::uint8_t> p) {
                               written.push_back({clock.tickMs(), {p.begin(), p.end()}});
                               return true;
                             }};

  std::vector<std::uint8_t> command(int n) {
    InstCmdParam p;
    p.SetLongs(n, 0, 0);
    const auto c = inst::buildCommand(0x20, 0xC0, 0x21, p);
    return {c.begin(), c.end()};
  }
  void runTimer() {
    while (timer.fire(clock, queue)) {
    }
  }
};

TEST_F(SendQueueTest, InstrumentSpeaksFirst) {
  queue.enqueue(command(1));
  runTimer();
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(queue.counts().dropped, 1u);
  EXPECT_TRUE(queue.isStale());
  queue.noteFrame(clock.tickMs());
  queue.enqueue(command(2));
  runTimer();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].payload, command(2));
}

TEST_F(SendQueueTest, FiveSecondBoundary) {
  queue.noteFrame(clock.tickMs());
  clock.advance(5000);
  queue.enqueue(command(1));
  runTimer();
  EXPECT_EQ(written.size(), 1u);
  queue.noteFrame(clock.tickMs());
  clock.advance(5001);
  queue.enqueue(command(2));
  runTimer();
  EXPECT_EQ(written.size(), 1u);
  EXPECT_EQ(queue.counts().dropped, 1u);
  EXPECT_TRUE(queue.isStale());
}

TEST_F(SendQueueTest, KeepsOrderAndSpacingWithoutSleeping) {
  queue.noteFrame(clock.tickMs());
  const std::uint32_t t0 = clock.tickMs();
  queue.enqueue(command(1));
  queue.enqueue(command(2));
  queue.pause(inst::PacedSendQueue::kModuleGapMs);
  queue.enqueue(command(3), 0);
  queue.enqueue(command(4));
  EXPECT_TRUE(written.empty());  // nothing leaves from inside enqueue()
  EXPECT_EQ(timer.armed, 0u);
  runTimer();
  ASSERT_EQ(written.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(written[i].payload, command(i + 1));
  EXPECT_EQ(written[0].tick - t0, 0u);
  EXPECT_EQ(written[1].tick - t0, 10u);
  EXPECT_EQ(written[2].tick - t0, 70u);  // 10 after the second, then the 50 ms pause
  EXPECT_EQ(written[3].tick - t0, 70u);  // the third asked for no gap
  EXPECT_EQ(queue.pending(), 0u);
  // A command queued within the gap still waits for it.
  queue.enqueue(command(5));
  EXPECT_EQ(timer.armed, 10u);
  runTimer();
  EXPECT_EQ(written.back().tick - t0, 80u);
}

TEST_F(SendQueueTest, GateIsJudgedWhenTheCommandLeaves) {
  // 600 commands take 6 s: with the instrument talking every second all of them go out...
  queue.noteFrame(clock.tickMs());
  for (int i = 0; i < 600; ++i) queue.enqueue(command(i));
  std::uint32_t lastNote = clock.tickMs();
  while (timer.armed) {
    timer.fire(clock, queue);
    if (clock.tickMs() - lastNote >= 1000) {
      queue.noteFrame(clock.tickMs());
      lastNote = clock.tickMs();
    }
  }
  EXPECT_EQ(written.size(), 600u);
  EXPECT_EQ(queue.counts().written, 600u);
  EXPECT_EQ(queue.counts().dropped, 0u);
  // ...while after the instrument falls silent the tail beyond 5 s is dropped and counted.
  written.clear();
  clock.advance(1000);
  queue.noteFrame(clock.tickMs());
  for (int i = 0; i < 600; ++i) queue.enqueue(command(i));
  runTimer();
  EXPECT_EQ(written.size(), 501u);  // at 0, 10, ..., 5000 ms
  EXPECT_EQ(queue.counts().dropped, 99u);
}

TEST_F(SendQueueTest, LiveFrameSourceKeepsTheGateOpen) {
  std::optional<std::uint32_t> live;
  queue.setFrameSource([&] { return live; });
  queue.enqueue(command(1));
  runTimer();
  EXPECT_EQ(queue.counts().dropped, 1u);
  live = clock.tickMs();
  queue.enqueue(command(2));
  runTimer();
  EXPECT_EQ(written.size(), 1u);
}

TEST_F(SendQueueTest, FrameStampedJustAfterTheClockWasReadKeepsTheGateOpen) {
  // The reader stamps payloads on its own thread: the newest stamp can be a millisecond ahead of
  // the tick the queue took before asking for it. That is a fresh payload, not a stale one.
  std::optional<std::uint32_t> live;
  queue.setFrameSource([&] { return live; });
  queue.noteFrame(clock.tickMs());
  queue.enqueue(command(1));
  live = clock.tickMs() + 1;
  runTimer();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(queue.counts().dropped, 0u);
  EXPECT_FALSE(queue.isStale());
}

TEST_F(SendQueueTest, DisabledLinkDropsEverything) {
  queue.setEnabled(false);
  queue.noteFrame(clock.tickMs());
  queue.enqueue(command(1));
  queue.enqueue(command(2));
  runTimer();
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(queue.counts().dropped, 2u);
}

TEST_F(SendQueueTest, TickWrapDoesNotBlock) {
  clock.set(0xFFFFFF00u);
  queue.noteFrame(clock.tickMs());
  clock.set(0x00000100u);  // 512 ms later, across the wrap
  queue.enqueue(command(1));
  queue.enqueue(command(2));
  runTimer();
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1].tick, 0x10Au);
  // An older stamp does not replace a newer one across the wrap either.
  queue.noteFrame(0x100u);
  queue.noteFrame(0xFFFFFF00u);
  EXPECT_EQ(queue.lastFrameTick(), 0x100u);
}

TEST_F(SendQueueTest, FailedWritesAndClearAreCounted) {
  inst::PacedSendQueue closed(clock, timer, [](std::span<const std::uint8_t>) { return false; });
  closed.noteFrame(clock.tickMs());
  closed.enqueue(command(1));
  timer.fire(clock, closed);
  EXPECT_EQ(closed.counts().failed, 1u);
  queue.noteFrame(clock.tickMs());
  for (int i = 0; i < 5; ++i) queue.enqueue(command(i));
  timer.fire(clock, queue);  // the first goes, the rest wait for their gaps
  queue.clear();
  EXPECT_EQ(queue.pending(), 0u);
  EXPECT_EQ(queue.counts().written, 1u);
  EXPECT_EQ(queue.counts().dropped, 4u);
}

}  // namespace

namespace {

TEST_F(SendQueueTest, ReportsEachDrainedBatch) {
  std::vector<inst::PacedSendQueue::Counts> batches;
  queue.setDrainedCallback([&](const inst::PacedSendQueue::Counts& c) { batches.push_back(c); });
  queue.noteFrame(clock.tickMs());
  for (int i = 0; i < 38; ++i) queue.enqueue(command(i));  // a gradient download
  EXPECT_TRUE(batches.empty());                            // still sending
  runTimer();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].written, 38u);
  EXPECT_EQ(batches[0].dropped, 0u);
  clock.advance(6000);
  queue.enqueue(command(99));  // the instrument has gone quiet
  runTimer();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[1].written, 0u);
  EXPECT_EQ(batches[1].dropped, 1u);
}

}  // namespace

namespace {

// With confirmed writes a batch is reported only once the link has said what became of every
// command it accepted; outcomes the link makes up beyond those are ignored.
TEST_F(SendQueueTest, ConfirmedWritesReportTheBatchWhenEveryOutcomeIsKnown) {
  std::vector<inst::PacedSendQueue::Counts> batches;
  queue.setConfirmedWrites(true);
  queue.setDrainedCallback([&](const inst::PacedSendQueue::Counts& c) { batches.push_back(c); });
  queue.noteFrame(clock.tickMs());
  for (int i = 0; i < 5; ++i) queue.enqueue(command(i));
  runTimer();
  EXPECT_EQ(written.size(), 5u);
  EXPECT_EQ(queue.inFlight(), 5u);
  EXPECT_EQ(queue.counts().written, 0u);
  EXPECT_TRUE(batches.empty()) << "no outcome known yet";
  queue.writeFinished(2, 0);
  EXPECT_TRUE(batches.empty());
  queue.writeFinished(1, 9);  // the device hung up: the rest failed
  EXPECT_EQ(queue.inFlight(), 0u);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].written, 3u);
  EXPECT_EQ(batches[0].failed, 2u);
  EXPECT_EQ(batches[0].dropped, 0u);
}

}  // namespace
