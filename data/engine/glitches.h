#pragma once
// One-sample glitches of a detector: a sample that leaves both neighbours by far more than the
// noise while they agree with each other. Such a sample is neither a peak nor a point the
// baseline may rest on.
#include <cstdint>
#include <vector>

#include "data/engine/vector_lanes.h"

namespace kv::engine {

struct Glitch {
  std::int32_t index = 0;
  float value = 0.0f;  // what the sample holds
  float level = 0.0f;  // the level of its neighbours, which takes its place
};

// The glitches of v, in order, for a noise of standard deviation `noise`. A sample is one when it
// stands off the mean of its two neighbours by more than eight times the noise, and by more than
// twice as much as those neighbours differ from each other and from their own outer neighbours:
// the flanks of a peak, however sharp, change from sample to sample by more than that.
// eightLanes: the first test eight samples to a vector where the processor has them (the
// same results; tests ask for either way).
std::vector<Glitch> findGlitches(const std::vector<float>& v, float noise,
                                 bool eightLanes = hasEightLanes());

}  // namespace kv::engine
