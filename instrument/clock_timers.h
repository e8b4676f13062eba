#pragma once
// Numbered timers on the program's clock, for models whose steps last minutes: a window polls
// them often (a short Qt timer), tests move a fake clock by hours and poll once. Every period
// that passed fires, in the order of the times it fell due, so a cycle of a one-minute cleaning
// every thirty minutes runs the same whether it is polled every second or once an hour.
#include <cstdint>
#include <functional>
#include <map>

#include "plat/core/clock.h"

namespace inst {

class ClockTimers {
 public:
  explicit ClockTimers(const plat::Clock& clock) : clock_(clock) {}

  // Starts a periodic timer of `ms` (at least 1) from now; one with the same id is replaced.
  void set(int id, std::uint32_t ms);
  void kill(int id) { timers_.erase(id); }
  void killAll() { timers_.clear(); }
  bool running(int id) const { return timers_.count(id) != 0; }
  // Calls `fire` for every period due by now, earliest first; `fire` may set and kill timers.
  void poll(const std::function<void(int id)>& fire);
  // The clock's tick; while a timer fires, the time it fell due (so what it starts counts
  // from then).
  std::uint32_t now() const { return firing_ ? firingAt_ : clock_.tickMs(); }

 private:
  struct Timer {
    std::uint32_t due = 0, period = 1;
  };
  const plat::Clock& clock_;
  std::map<int, Timer> timers_;
  bool firing_ = false;
  std::uint32_t firingAt_ = 0;
};

}  // namespace inst
