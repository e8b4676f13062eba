#pragma once
// A clock the test moves by hand, and a send timer that only records when it was armed.
#include <atomic>
#include <cstdint>
#include <optional>

#include "instrument/send_queue.h"
#include "plat/core/clock.h"

namespace testing_inst {

class FakeClock : public plat::Clock {
 public:
  explicit FakeClock(std::uint32_t start = 100000) : tick_(start) {}
  plat::SysTime now() const override { return plat::SysTime{2026, 12, 1, 14, 9, 0, 0, 0}; }
  std::uint32_t tickMs() const override { return tick_.load(); }
  void advance(std::uint32_t ms) { tick_ += ms; }
  void set(std::uint32_t tick) { tick_ = tick; }

 private:
  std::atomic<std::uint32_t> tick_;  // also read by the link's reader thread
};

class FakeTimer : public inst::SendTimer {
 public:
  void arm(std::uint32_t delayMs) override { armed = delayMs; }
  // Fires the timer as a Qt timer would, after its delay; false when it is not armed.
  bool fire(FakeClock& clock, inst::PacedSendQueue& queue) {
    if (!armed) return false;
    clock.advance(*armed);
    armed.reset();
    queue.onTimer();
    return true;
  }
  std::optional<std::uint32_t> armed;
};

}  // namespace testing_inst
