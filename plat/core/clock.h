#pragma once
// Wall-clock time in the layout stored in files, and a 32-bit millisecond tick.
// Both come from a Clock that tests replace.
#include <cstdint>
#include <ctime>
#include <memory>

namespace plat {

struct SysTime {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0 /* 0 = Sunday */, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
  static SysTime fromTimeT(std::time_t t, std::uint16_t ms = 0);  // local time
  std::time_t toTimeT() const;
  bool operator==(const SysTime&) const = default;
};
static_assert(sizeof(SysTime) == 16);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SysTime now() const;
  virtual std::uint32_t tickMs() const;  // monotonic, wraps; compare unsigned differences only
};

// The program's clock; setClock(nullptr) restores the system clock.
const Clock& clock();
void setClock(std::shared_ptr<Clock> c);
inline SysTime now() { return clock().now(); }
inline std::uint32_t tickMs() { return clock().tickMs(); }

}  // namespace plat
