#pragma once
// A send timer driven by the test's own loop, the way a Qt timer drives it in the program, and
// a clock that tells when the queue let each command go.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "instrument/inst_link.h"
#include "instrument/send_queue.h"
#include "plat/core/clock.h"

namespace kvtest {

class LoopTimer : public inst::SendTimer {
 public:
  using Clock = std::chrono::steady_clock;
  void arm(std::uint32_t delayMs) override {
    due_ = Clock::now() + std::chrono::milliseconds(delayMs);
  }
  bool due() {
    if (!due_ || Clock::now() < *due_) return false;
    due_.reset();
    return true;
  }

 private:
  std::optional<Clock::time_point> due_;
};

// The system tick, held still while the queue runs: the tick noted for each command is the
// very one the queue paced it from. Stamps taken where the bytes arrive cannot show the
// sender's spacing on a loaded machine (a late read shortens the next gap).
class SendTicks : public plat::Clock {
 public:
  std::uint32_t tickMs() const override { return held_ ? *held_ : plat::Clock::tickMs(); }
  // The link's timer call, noting the tick of every command it handed to the wire.
  void fire(inst::InstLink& link) {
    const std::uint64_t before = handed(link.queue());
    held_ = plat::Clock::tickMs();
    link.onTimer();
    for (std::uint64_t n = handed(link.queue()); n > before; --n) ticks_.push_back(*held_);
    held_.reset();
  }
  const std::vector<std::uint32_t>& ticks() const { return ticks_; }

 private:
  static std::uint64_t handed(const inst::PacedSendQueue& q) {
    return q.counts().written + q.counts().failed + q.inFlight();
  }
  std::optional<std::uint32_t> held_;
  std::vector<std::uint32_t> ticks_;
};

}  // namespace kvtest
