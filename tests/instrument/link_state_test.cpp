// The connected flag and its watchdog.
#include <gtest/gtest.h>

#include "instrument/link_state.h"

namespace {

using Heard = inst::LinkState::Heard;

TEST(LinkState, Cases) {
  {
    inst::LinkState s;
    EXPECT_FALSE(s.watchdog(50000, true));  // not while a file name is being chosen
    EXPECT_TRUE(s.linkUp());
    EXPECT_TRUE(s.watchdog(50000, false));  // never heard: lost at the first watchdog tick
    EXPECT_FALSE(s.linkUp());
    EXPECT_FALSE(s.watchdog(60000, false));  // already lost: nothing to update
    EXPECT_EQ(s.noteFrame(60001), Heard::Back);  // the indicator switches back once
    EXPECT_EQ(s.noteFrame(60002), Heard::AsBefore);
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
  {
    inst::LinkState s;
    EXPECT_TRUE(s.markLost());   // the device hung up
    EXPECT_FALSE(s.markLost());  // once
    EXPECT_EQ(s.noteFrame(5), Heard::Back);
  }
}

// A payload after more than 10 s of silence that no watchdog tick has seen yet: the link went
// and came back between the two.
TEST(LinkState, ASilenceTheWatchdogHasNotSeenIsALossToo) {
  inst::LinkState s;
  s.noteFrame(0xFFFFF000u);
  EXPECT_EQ(s.noteFrame(0x00000F00u), Heard::AsBefore);  // 7.9 s across the wrap
  EXPECT_EQ(s.noteFrame(0x00000F00u + 10000), Heard::AsBefore) << "exactly 10,000 ms";
  EXPECT_EQ(s.noteFrame(0x00000F00u + 20001), Heard::BackAfterSilence);
  EXPECT_TRUE(s.linkUp());
  EXPECT_EQ(s.noteFrame(100000, true), Heard::AsBefore) << "a file name was being chosen";
  s.restartSilence(200000);
  EXPECT_EQ(s.noteFrame(199990), Heard::AsBefore) << "taken in just before the choice ended";
}

}  // namespace
