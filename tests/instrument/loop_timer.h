#pragma once
// A send timer driven by the test's own loop, the way a Qt timer drives it in the program.
#include <chrono>
#include <cstdint>
#include <optional>

#include "instrument/send_queue.h"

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

}  // namespace kvtest
