#include "app/qt_send_timer.h"

#include <algorithm>
#include <climits>

QtSendTimer::QtSendTimer(std::function<void()> fire) : fire_(std::move(fire)) {
  timer_.setSingleShot(true);
  // The gaps between commands are 10 ms: a coarse timer could stretch them by 5 %.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (fire_) fire_();
  });
}

void QtSendTimer::arm(std::uint32_t delayMs) {
  timer_.start(int(std::min<std::uint32_t>(delayMs, INT_MAX)));
}
