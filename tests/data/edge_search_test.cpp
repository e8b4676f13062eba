// The edge finders of the pump cam test on curves small enough to follow by hand: a valley and
// a peak between ramps of half a unit per sample, the bounds around an extreme, and the mean
// delay between two lists of positions.
#include "data/edge_search.h"

#include <gtest/gtest.h>

namespace {

// 0 before sample 30, a ramp up to 10 at sample 50, 10 until 90, a ramp down to 0 at 110, 0 to
// sample 160; `valley` turns it upside down (10 down to 0 and back).
std::vector<float> plateau(bool valley) {
  std::vector<float> v(160);
  for (int i = 0; i < 160; ++i) {
    float x = 0;
    if (i >= 30 && i < 50) x = float(i - 30) / 2.0f;
    if (i >= 50 && i < 90) x = 10;
    if (i >= 90 && i < 110) x = 10.0f - float(i - 90) / 2.0f;
    v[std::size_t(i)] = valley ? 10.0f - x : x;
  }
  return v;
}

TEST(EdgeSearch, TrendsLookAheadWithinTheCurve) {
  const std::vector<float> v = plateau(false);
  EXPECT_TRUE(kv::IsRisingTrend(v, 40, 30, 1.0f));    // 5 -> 10
  EXPECT_FALSE(kv::IsRisingTrend(v, 60, 30, 1.0f));   // 10 -> 10
  EXPECT_TRUE(kv::IsFallingTrend(v, 100, 30, 1.0f));  // 5 -> 0
  EXPECT_FALSE(kv::IsFallingTrend(v, 130, 30, 1.0f)) << "160 lies beyond the curve";
  EXPECT_FALSE(kv::IsRisingTrend(v, 129, 31, 1.0f));
}

TEST(EdgeSearch, BoundsAroundAnExtreme) {
  const std::vector<float> v{5, 4, 2, 1, 2, 4, 5};
  int left = -1, right = -1;
  kv::FindOffsetBounds(v, 0, 3, 6, left, right, true, 2.5f);  // at or above 3.5
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 5);
  kv::FindOffsetBounds(v, 2, 3, 4, left, right, true, 2.5f);  // neither side reaches it
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 4);
  const std::vector<float> p{1, 4, 8, 9, 8, 4, 1};
  kv::FindOffsetBounds(p, 0, 3, 6, left, right, false, 3.0f);  // at or below 6
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 5);
}

TEST(EdgeSearch, AValleyAndAPeakAreCentredBetweenTheirBounds) {
  // The valley: falling through 5 at 40 (still falling 30 samples on), rising through 5 at 100;
  // its minimum 0 first at 50; 0.5 above it at 49 and 91: centre 70.
  const std::vector<float> valley = plateau(true);
  EXPECT_EQ(kv::FindRisingEdges(valley, 0.0f, 5.0f, 0.5f), std::vector<int>{70});
  // The peak mirrors it: rising through 5 at 40, falling at 100, 0.5 below 10 at 49 and 91.
  const std::vector<float> peak = plateau(false);
  EXPECT_EQ(kv::FindFallingEdges(peak, 10.0f, 5.0f, 0.5f), std::vector<int>{70});
  // Opened by the last crossing and never closed: nothing.
  EXPECT_TRUE(kv::FindFallingEdges(valley, 10.0f, 5.0f, 0.5f).empty());
  EXPECT_TRUE(kv::FindRisingEdges(peak, 0.0f, 5.0f, 0.5f).empty());
}

TEST(EdgeSearch, MeanDelayFromTheFirstPositionOnwards) {
  // b from its first position at or after 10: (20 - 10) and (70 - 50), 15 samples of 100 ms.
  EXPECT_FLOAT_EQ(*kv::MeanEdgeDelay({10, 50}, {5, 20, 70}, 100), 0.025f);
  // Pairs only as far as b goes.
  EXPECT_FLOAT_EQ(*kv::MeanEdgeDelay({10, 50, 90}, {5, 20}, 600), 0.1f);
  EXPECT_FALSE(kv::MeanEdgeDelay({}, {1}, 100));
  EXPECT_FALSE(kv::MeanEdgeDelay({30}, {5, 20}, 100));
}

}  // namespace
