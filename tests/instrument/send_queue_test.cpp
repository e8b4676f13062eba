// The paced send queue and its gate, on a hand-moved clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

namespace {

using inst::SendKind;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const inst::Command& c) { return {c.begin(), c.end()}; }

TEST_F(SendQueueTest, APersonsControlGoesAheadOfWhatWaitsBehindEarlierControls) {
  queue.noteFrame(clock.tickMs());
  const Bytes stop = bytesOf(inst::acquisitionControl(0x20, false));
  const Bytes start = bytesOf(inst::acquisitionControl(0x20, true));
  const Bytes rate = bytesOf(inst::sampleRate(0x20, 1, 50));
  queue.enqueue(command(1));
  queue.enqueue(rate, inst::PacedSendQueue::kCommandGapMs, SendKind::Answer);
  queue.pause(50, SendKind::Download);
  queue.enqueue(command(2), inst::PacedSendQueue::kCommandGapMs, SendKind::Download);
  queue.enqueue(start, inst::PacedSendQueue::kCommandGapMs, SendKind::Control);
  queue.enqueue(stop, inst::PacedSendQueue::kCommandGapMs, SendKind::Control);
  runTimer();
  std::vector<Bytes> order;
  for (const Written& w : written) order.push_back(w.payload);
  EXPECT_EQ(order, (std::vector<Bytes>{start, stop, command(1), rate, command(2)}));
  // The bytes and the spacing are those of the plain queue: only the order changed.
  EXPECT_EQ(written[4].tick - written[3].tick, 60u);
}

TEST_F(SendQueueTest, AnAnswerIsNotQueuedTwiceWhileTheSameOneWaits) {
  queue.noteFrame(clock.tickMs());
  const Bytes rate = bytesOf(inst::sampleRate(0x20, 1, 50));
  const Bytes language = bytesOf(inst::languageRequest(0x20, true));
  auto answer = [&](const Bytes& b) {
    queue.enqueue(b, inst::PacedSendQueue::kCommandGapMs, SendKind::Answer);
  };
  for (int i = 0; i < 3; ++i) {
    answer(rate);
    answer(language);
  }
  queue.enqueue(rate);  // the same bytes given as a command are the caller's to decide
  EXPECT_EQ(queue.pending(), 3u);
  runTimer();
  ASSERT_EQ(written.size(), 3u);
  answer(rate);  // the earlier one has left: this is a new answer
  runTimer();
  EXPECT_EQ(written.size(), 4u);
  EXPECT_EQ(queue.counts().dropped, 0u);
}

TEST_F(SendQueueTest, TheBoundRefusesCommandsButNeverAControl) {
  std::vector<std::size_t> full;
  std::vector<inst::PacedSendQueue::Counts> batches;
  queue.setFullCallback([&](std::size_t waiting) { full.push_back(waiting); });
  queue.setDrainedCallback([&](const inst::PacedSendQueue::Counts& c) { batches.push_back(c); });
  queue.noteFrame(clock.tickMs());
  constexpr std::size_t kMax = inst::PacedSendQueue::kMaxWaiting;
  for (std::size_t i = 0; i < kMax + 5; ++i) queue.enqueue(command(int(i)));
  queue.pause(50);  // refused too
  EXPECT_EQ(queue.pending(), kMax);
  EXPECT_EQ(full, std::vector<std::size_t>{kMax}) << "said once";
  const Bytes stop = bytesOf(inst::acquisitionControl(0x20, false));
  queue.enqueue(stop, inst::PacedSendQueue::kCommandGapMs, SendKind::Control);
  EXPECT_EQ(queue.pending(), kMax + 1);
  timer.fire(clock, queue);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front().payload, stop);

  // The instrument keeps talking while the rest drains; then the bound is said again.
  while (timer.armed) {
    queue.noteFrame(clock.tickMs());
    timer.fire(clock, queue);
  }
  EXPECT_EQ(written.size(), kMax + 1);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].written, kMax + 1);
  EXPECT_EQ(batches[0].dropped, 5u);
  for (std::size_t i = 0; i <= kMax; ++i) queue.enqueue(command(int(i)));
  EXPECT_EQ(full.size(), 2u);
}

TEST_F(SendQueueTest, ADownloadIsWithdrawnAndCountedInItsBatch) {
  std::vector<inst::PacedSendQueue::Counts> batches;
  queue.setDrainedCallback([&](const inst::PacedSendQueue::Counts& c) { batches.push_back(c); });
  queue.noteFrame(clock.tickMs());
  for (int i = 0; i < 10; ++i) {
    queue.enqueue(command(i), inst::PacedSendQueue::kCommandGapMs, SendKind::Download);
    queue.pause(inst::PacedSendQueue::kModuleGapMs, SendKind::Download);
  }
  queue.enqueue(command(99));  // a status panel's command behind it stays
  timer.fire(clock, queue);
  timer.fire(clock, queue);  // the first command's gap, then its pause
  timer.fire(clock, queue);
  ASSERT_EQ(written.size(), 2u);
  const Bytes start = bytesOf(inst::acquisitionControl(0x20, true));
  queue.enqueue(start, inst::PacedSendQueue::kCommandGapMs, SendKind::Control);
  EXPECT_EQ(queue.withdraw(SendKind::Download), 8u);
  EXPECT_EQ(queue.pending(), 2u);
  runTimer();
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[2].payload, start);
  EXPECT_EQ(written[3].payload, command(99));
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].written, 4u);
  EXPECT_EQ(batches[0].withdrawn, 8u);
  EXPECT_EQ(queue.withdraw(SendKind::Download), 0u);
  EXPECT_EQ(batches.size(), 1u) << "nothing withdrawn, nothing to say";
}

// An instrument that repeats its all-zero detector status 150 times a second gets two answers
// each (sampling speed and language). After 35 s of that, the analyst's Stop still leaves at
// once, and nothing piles up behind it.
TEST(SendQueueFlood, AStopLeavesAtOnceAfterHalfAMinuteOfRepeatedAnswers) {
  testing_inst::FakeClock clock;
  struct DueTimer : inst::SendTimer {
    explicit DueTimer(const testing_inst::FakeClock& c) : clock(c) {}
    void arm(std::uint32_t delayMs) override { due = clock.tickMs() + delayMs; }
    const testing_inst::FakeClock& clock;
    std::optional<std::uint32_t> due;
  } timer(clock);
  std::vector<Written> written;
  inst::PacedSendQueue queue(clock, timer, [&](std::span<const std::uint8_t> p) {
    written.push_back({clock.tickMs(), {p.begin(), p.end()}});
    return true;
  });
  const inst::Command rate = inst::sampleRate(0x20, 1, 50);
  const inst::Command language = inst::languageRequest(0x20, true);
  const inst::Command stop = inst::acquisitionControl(0x20, false);
  const std::uint32_t t0 = clock.tickMs();
  std::optional<std::uint32_t> stopAt;
  std::size_t longest = 0;
  for (std::uint32_t ms = 0; ms <= 40000; ++ms) {
    clock.set(t0 + ms);
    // 150 statuses a second: three in every 20 ms.
    if ((ms * 150) % 1000 < 150) {
      queue.noteFrame(clock.tickMs());
      queue.enqueue(rate, inst::PacedSendQueue::kCommandGapMs, inst::SendKind::Answer);
      queue.enqueue(language, inst::PacedSendQueue::kCommandGapMs, inst::SendKind::Answer);
    }
    if (ms == 35000) {
      queue.enqueue(stop, inst::PacedSendQueue::kCommandGapMs, inst::SendKind::Control);
      stopAt = clock.tickMs();
    }
    if (timer.due && *timer.due <= clock.tickMs()) {
      timer.due.reset();
      queue.onTimer();
    }
    longest = std::max(longest, queue.pending());
  }
  auto it = std::find_if(written.begin(), written.end(), [&](const Written& w) {
    return w.payload == Bytes(stop.begin(), stop.end());
  });
  ASSERT_NE(it, written.end());
  EXPECT_LE(it->tick - *stopAt, 1000u);
  EXPECT_LE(it->tick - *stopAt, inst::PacedSendQueue::kCommandGapMs) << "not even one gap more";
  EXPECT_LE(longest, 3u);
  // The answers still go out, one after the other, as fast as the pacing allows.
  EXPECT_GT(written.size(), 3000u);
  EXPECT_EQ(queue.counts().dropped, 0u);
}

}  // namespace
