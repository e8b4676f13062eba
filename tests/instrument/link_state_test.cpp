// The connected flag and its watchdog.
#include <gtest/gtest.h>

#include "instrument/link_state.h"

namespace {

TEST(LinkState, Cases) {
  {
    inst::LinkState s;
    EXPECT_FALSE(s.watchdog(50000, true));  // not while a file name is being chosen
    EXPECT_TRUE(s.linkUp());
    EXPECT_TRUE(s.watchdog(50000, false));  // never heard: lost at the first watchdog tick
    EXPECT_FALSE(s.linkUp());
    EXPECT_FALSE(s.watchdog(60000, false));  // already lost: nothing to update
    EXPECT_TRUE(s.noteFrame(60001));         // the indicator switches back once
    EXPECT_FALSE(s.noteFrame(60002));
    EXPECT_EQ(s.lastFrameTick(), 60002u);
  }
  {
    inst::LinkState s;
    s.noteFrame(1000);
    EXPECT_FALSE(s.watchdog(11000, false));  // exactly 10,000 ms: still up
    EXPECT_TRUE(s.watchdog(11001, false));
  }
  {
    inst::LinkState s;
    s.noteFrame(0xFFFFF000u);
    EXPECT_FALSE(s.watchdog(0x00001000u, false));  // 8 s across the wrap
  }
}

}  // namespace
