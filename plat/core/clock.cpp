/*
 * Converts between time_t and local calendar time, and holds the one Clock that the whole program
 * reads through clock(). A null pointer in the shared state stands for the system clock, so
 * nothing has to be set up before the first call. setClock() takes a lock, records ownership of
 * the new clock and then publishes its address; clock() takes no lock and reads that address once.
 * The wall time behind now() can jump when the system time is set, while tickMs() counts on a
 * monotonic clock and suits measuring intervals.
 */
#include "plat/core/clock.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace plat {

// Breaks t down in the local time zone. The C library counts years from 1900 and months from 0, so
// tm_year 124 with tm_mon 0 becomes year 2024, month 1; the weekday already counts from Sunday as
// 0 and is copied as it is. ms is stored unchecked, so the caller keeps it within 0 to 999.
SysTime SysTime::fromTimeT(std::time_t t, std::uint16_t ms) {
  std::tm lt{};
  // A time the library cannot break down yields an all-zero SysTime, with ms dropped as well.
  // Month 0 and day 0 do not occur in a converted time, so callers can tell this result apart.
  if (!localtime_r(&t, &lt)) return {};
  SysTime s;
  s.year = static_cast<std::uint16_t>(lt.tm_year + 1900);
  s.month = static_cast<std::uint16_t>(lt.tm_mon + 1);
  s.dayOfWeek = static_cast<std::uint16_t>(lt.tm_wday);
  s.day = static_cast<std::uint16_t>(lt.tm_mday);
  s.hour = static_cast<std::uint16_t>(lt.tm_hour);
  s.minute = static_cast<std::uint16_t>(lt.tm_min);
  s.second = static_cast<std::uint16_t>(lt.tm_sec);
  s.milliseconds = ms;
  return s;
}

// Reads the fields as local time; dayOfWeek and milliseconds play no part, so a round trip through
// time_t loses the milliseconds. mktime normalises fields out of range, for example 32 January
// becomes 1 February, and returns -1 for a time it cannot represent.
std::time_t SysTime::toTimeT() const {
  std::tm lt{};
  // The 16-bit year is promoted to int before the subtraction, so a year before 1900 gives a
  // negative tm_year instead of wrapping round.
  lt.tm_year = year - 1900;
  lt.tm_mon = month - 1;
  lt.tm_mday = day;
  lt.tm_hour = hour;
  lt.tm_min = minute;
  lt.tm_sec = second;
  lt.tm_isdst = -1;  // let the time zone decide
  return std::mktime(&lt);
}

// Seconds and milliseconds come from a single reading, so they belong to the same instant. The
// division cuts off and does not round: 987654321 ns gives 987, and the result stays within 0 to
// 999, never reaching 1000.
SysTime Clock::now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return SysTime::fromTimeT(ts.tv_sec, static_cast<std::uint16_t>(ts.tv_nsec / 1000000));
}

// Keeps the low 32 bits of the monotonic time in milliseconds. At 4294968 s the full value
// 4294968000 comes out as 704; an earlier tick of 4294967000 subtracted from it as unsigned 32-bit
// still gives the true 1000 ms.
std::uint32_t Clock::tickMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened to 64 bits before multiplying, so that the only wrap is the deliberate one in the cast
  // below.
  auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
            static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);  // wraps every 49.7 days, as callers expect
}

namespace {

// Built on the first call, which the language makes thread-safe, so clock() also works while other
// static objects are still being initialised.
const Clock& systemClock() {
  static const Clock c;
  return c;
}

// Null means the system clock. The pointer owns nothing: keptClocks() keeps the object behind it
// alive. Its constant initialiser makes it valid before any dynamic initialisation runs.
std::atomic<const Clock*> current{nullptr};

// Replaced clocks stay alive: a reference another thread obtained from clock() never dangles.
std::mutex keptMutex;
// Call only with keptMutex held, as the vector has no protection of its own. The list only grows,
// by one entry for each non-null clock passed to setClock(), even when the same clock is passed
// twice.
std::vector<std::shared_ptr<Clock>>& keptClocks() {
  static std::vector<std::shared_ptr<Clock>> kept;
  return kept;
}

}  // namespace

// The acquire load pairs with the release store in setClock(), so a thread that sees a new pointer
// also sees the finished object behind it. The pointer is loaded once into a local; testing and
// dereferencing two separate loads could meet a null in between.
const Clock& clock() {
  const Clock* c = current.load(std::memory_order_acquire);
  return c ? *c : systemClock();
}

// The clock is added to the list before its address is published. Were the order reversed, a
// failing push_back would leave current pointing at a clock that nobody here owns. A null c adds
// nothing and stores null, which brings the system clock back.
void setClock(std::shared_ptr<Clock> c) {
  std::lock_guard lock(keptMutex);
  if (c) keptClocks().push_back(c);
  current.store(c.get(), std::memory_order_release);
}

}  // namespace plat
