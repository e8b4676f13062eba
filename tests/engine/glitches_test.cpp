// One-sample glitches: found where one sample leaves neighbours that agree, never on the flank or
// the top of a peak, however narrow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/engine/glitches.h"
#include "tests/engine/chromatogram.h"

namespace kv {
namespace {

TEST(Glitches, OneSampleOffAgreeingNeighbours) {
  test::Chromatogram c(2000, 5.0f);
  c.gauss(1000, 3.0, 40.0);  // a narrow peak: three samples of sigma
  c.noise(0.01, 7);
  c.v[300] -= 25.0f;  // down, up, and small but far above the noise
  c.v[600] += 2.0f;
  c.v[1500] += 0.5f;
  const std::vector<engine::Glitch> found = engine::findGlitches(c.v, 0.01f);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].index, 300);
  EXPECT_EQ(found[1].index, 600);
  EXPECT_EQ(found[2].index, 1500);
  EXPECT_NEAR(found[0].level, 5.0f, 0.05f);
  EXPECT_EQ(found[0].value, c.v[300]);
  // Two samples off together are no glitch; neither is anything in a noise-free peak.
  c.v[301] = c.v[300];
  EXPECT_EQ(engine::findGlitches(c.v, 0.01f).size(), 2u);
  EXPECT_TRUE(engine::findGlitches(test::Chromatogram(400).gauss(200, 1.5, 100.0).v, 0.0f).empty());
}

// The first test is made on vectors of samples: a glitch is found wherever it falls in them, the
// same with four lanes as with eight (where the processor has them), up to the last but two.
TEST(Glitches, FoundAtEveryPlaceInTheVectors) {
  for (const bool eight : {false, true}) {
    if (eight && !engine::hasEightLanes()) continue;
    for (int at = 2; at < 150; ++at) {
      test::Chromatogram c(at < 140 ? 152 : at + 3, 1.0f);
      c.noise(0.01, static_cast<unsigned>(at));
      c.v[static_cast<std::size_t>(at)] += 1.0f;
      const std::vector<engine::Glitch> found = engine::findGlitches(c.v, 0.01f, eight);
      ASSERT_EQ(found.size(), 1u) << (eight ? "eight" : "four") << " lanes, glitch at " << at;
      EXPECT_EQ(found[0].index, at);
    }
  }
}

}  // namespace
}  // namespace kv
