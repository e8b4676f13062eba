#include "instrument/clock_timers.h"

#include <algorithm>

namespace inst {

void ClockTimers::set(int id, std::uint32_t ms) {
  const std::uint32_t period = std::max<std::uint32_t>(ms, 1);
  timers_[id] = Timer{now() + period, period};
}

void ClockTimers::poll(const std::function<void(int id)>& fire) {
  const std::uint32_t now = clock_.tickMs();
  // Ticks wrap: a timer is due when its time lies no further ahead than half the range.
  auto lateness = [now](const Timer& t) { return std::int32_t(now - t.due); };
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (lateness(it->second) >= 0 &&
          (next == timers_.end() || lateness(it->second) > lateness(next->second)))
        next = it;
    if (next == timers_.end()) return;
    const int id = next->first;
    firingAt_ = next->second.due;
    next->second.due += next->second.period;
    firing_ = true;
    fire(id);
    firing_ = false;
  }
}

}  // namespace inst
