/*
 * Checks conversion between time_t and plat::SysTime under a pinned UTC zone, then the replaceable
 * clock behind plat::now and plat::tickMs. The second test installs a fake through setClock, moves
 * its tick across the 32-bit wrap, and passes null before it reads the clock again.
 */
#include "plat/core/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Runs the test body in UTC, restoring the time zone afterwards.
class InUtc {
 public:
  InUtc() {
    const char* tz = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may not stay valid once setenv changes
    // the variable. An empty optional means TZ was unset, so the destructor removes it.
    if (tz) saved_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~InUtc() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Clock, SysTimeFromAndToTimeT) {
  InUtc utc;
  struct Case {
    std::time_t t;
    plat::SysTime expected;
  };
  const Case cases[] = {
      {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {1700000000, {2023, 11, 2, 14, 22, 13, 20, 0}},
      {951782400, {2000, 2, 2, 29, 0, 0, 0, 0}},  // leap day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time_t " << c.t);
    EXPECT_EQ(plat::SysTime::fromTimeT(c.t), c.expected) << c.t;
    EXPECT_EQ(c.expected.toTimeT(), c.t);
  }
  EXPECT_EQ(plat::SysTime::fromTimeT(5, 250).milliseconds, 250);
}

struct FixedClock : plat::Clock {
  plat::SysTime time{2024, 3, 5, 12, 8, 30, 0, 500};
  // Sixteen below 2^32: adding 0x20 wraps to 0x10, yet the unsigned difference is still 0x20.
  std::uint32_t tick = 0xFFFFFFF0u;
  plat::SysTime now() const override { return time; }
  std::uint32_t tickMs() const override { return tick; }
};

TEST(Clock, ReplaceableInTests) {
  auto fake = std::make_shared<FixedClock>();
  plat::setClock(fake);
  EXPECT_EQ(plat::now(), fake->time);
  std::uint32_t before = plat::tickMs();
  fake->tick += 0x20;  // wraps
  EXPECT_EQ(plat::tickMs() - before, 0x20u);
  plat::setClock(nullptr);

  plat::SysTime a = plat::now();
  EXPECT_GE(a.year, 2024);
  EXPECT_LE(a.milliseconds, 999);
  std::uint32_t t1 = plat::tickMs(), t2 = plat::tickMs();
  EXPECT_LT(t2 - t1, 1000u);  // monotonic: an unsigned difference never looks negative
}

}  // namespace
