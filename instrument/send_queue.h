#pragma once
// The paced send queue: every outgoing command waits here, in order, and leaves with the gap
// it asked for (10 ms after each command, longer pauses between modules) without the caller
// ever sleeping. Whether a command may go out is judged when it leaves the queue: the link
// must be in use, and the instrument must have spoken within the last 5000 ms (it speaks
// first; after a silence commands are dropped and counted).
// A person's controls go ahead of what waits, automatic answers are not queued twice, and the
// queue holds at most kMaxWaiting items, so that a talkative instrument cannot bury a Stop.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "instrument/send_kind.h"
#include "plat/core/clock.h"

namespace inst {

// A single-shot timer the owner provides (a QTimer in the program, a fake in tests).
class SendTimer {
 public:
  virtual ~SendTimer() = default;
  // Have PacedSendQueue::onTimer() called once, `delayMs` from now; replaces an earlier arming.
  virtual void arm(std::uint32_t delayMs) = 0;
};

class PacedSendQueue {
 public:
  static constexpr std::uint32_t kStaleAfterMs = 5000;
  static constexpr std::uint32_t kCommandGapMs = 10;
  static constexpr std::uint32_t kModuleGapMs = 50;
  // Ten seconds of commands at the usual gap: far beyond the longest download.
  static constexpr std::size_t kMaxWaiting = 1000;

  // Hands the payload to the link; false when it could not be queued for the wire.
  using Writer = std::function<bool(std::span<const std::uint8_t>)>;
  // The newest receive tick known to the link (live), if any.
  using FrameSource = std::function<std::optional<std::uint32_t>()>;

  struct Counts {
    std::uint64_t written = 0;  // reached the link (with confirmed writes: reached the device)
    // refused by the gate (link not in use, or instrument silent) or by the full queue
    std::uint64_t dropped = 0;
    std::uint64_t failed = 0;     // the link refused them (closed port) or could not write them
    std::uint64_t withdrawn = 0;  // a download's rest, taken back when a channel started acquiring
  };

  PacedSendQueue(const plat::Clock& clock, SendTimer& timer, Writer writer);

  // Off when the communication mode is not the serial link: every command is dropped.
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void setFrameSource(FrameSource source) { frameSource_ = std::move(source); }
  // A payload was received (or fed in by the program) at `tick`.
  void noteFrame(std::uint32_t tick) { absorb(tick); }
  // True when nothing has been received yet or more than 5000 ms have passed.
  bool isStale() const;
  // With confirmed writes, a command the writer accepted is only on its way: it counts as
  // written or failed when the link reports its outcome through writeFinished().
  void setConfirmedWrites(bool on) { confirmed_ = on; }
  // Outcomes of accepted commands, in any grouping, as the link learns them.
  void writeFinished(std::uint64_t written, std::uint64_t failed);
  // Accepted commands whose outcome is not known yet.
  std::uint64_t inFlight() const { return inFlight_; }

  // Called each time the queue runs empty and every outcome is known, with what happened to
  // the commands since the last call (so a download can log how many of its commands were
  // really written).
  void setDrainedCallback(std::function<void(const Counts& batch)> callback) {
    drained_ = std::move(callback);
  }
  // Called when the queue reaches its bound (once, until it has run empty again) with the
  // number of items waiting; commands other than a person's controls are refused meanwhile.
  void setFullCallback(std::function<void(std::size_t waiting)> callback) {
    full_ = std::move(callback);
  }
  std::optional<std::uint32_t> lastFrameTick() const;

  // Commands never leave from inside enqueue(): the timer sends them, so everything a caller
  // queues in one go is one batch. The kind decides where the command waits (see SendKind).
  void enqueue(std::span<const std::uint8_t> payload, std::uint32_t gapMs = kCommandGapMs,
               SendKind kind = SendKind::Command);
  // A quiet time behind what was queued before it; it belongs to the batch of its kind.
  void pause(std::uint32_t ms, SendKind kind = SendKind::Command);
  // Takes back every waiting command of that kind (and its pauses), counted as withdrawn;
  // returns how many commands that was.
  std::size_t withdraw(SendKind kind);
  // Sends what is due; re-arms the timer for the rest.
  void onTimer();
  // Forgets every waiting command (counted as dropped) and the pacing.
  void clear();

  std::size_t pending() const { return items_.size(); }
  const Counts& counts() const { return counts_; }

 private:
  struct Item {
    std::vector<std::uint8_t> payload;  // empty: a pause
    std::uint32_t gapMs;
    SendKind kind;
  };
  bool gateOpen(std::uint32_t now) const;
  // False when the bound refuses a new item of this kind (and says so once).
  bool roomFor(SendKind kind);
  void ranEmpty();
  void refreshFrameTick() const;
  void absorb(std::uint32_t tick) const;
  void reportIfDrained();
  void schedule();

  const plat::Clock& clock_;
  SendTimer& timer_;
  Writer writer_;
  FrameSource frameSource_;
  std::function<void(const Counts&)> drained_;
  std::function<void(std::size_t)> full_;
  bool fullSaid_ = false;  // the bound was reached since the queue last ran empty
  bool enabled_ = true;
  mutable std::optional<std::uint32_t> lastFrame_;  // refreshed from the live source on every query
  std::uint32_t gapStart_ = 0;                      // tick of the last write or pause
  std::uint32_t gapMs_ = 0;                         // quiet owed after it
  std::deque<Item> items_;
  Counts counts_;
  Counts reported_;  // counts at the last drained report
  bool servicing_ = false;
  bool armed_ = false;
  bool confirmed_ = false;
  std::uint64_t inFlight_ = 0;
};

}  // namespace inst
