#pragma once
// The send queue's timer in the program: a precise single-shot QTimer on the user-interface
// thread. Re-arming replaces the pending shot.
#include <QTimer>
#include <cstdint>
#include <functional>

#include "instrument/send_queue.h"

class QtSendTimer : public inst::SendTimer {
 public:
  explicit QtSendTimer(std::function<void()> fire);
  void arm(std::uint32_t delayMs) override;
  bool isActive() const { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> fire_;
};
