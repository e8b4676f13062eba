#pragma once
// Selection among a few values (the window of a median): the value std::nth_element would put at
// x[k], found by counting ranks. On noise every comparison of a partition is a coin toss the
// processor mispredicts; counting compares every pair, but in lanes and without a branch.
#include "data/engine/vector_lanes.h"

namespace kv::engine {

// The most values nthOfFew counts among.
constexpr int kMostFew = 65;

// The value std::nth_element(x, x + k, x + count) leaves at x[k], bit for bit, for
// 0 <= k < count values of which none is a NaN. x may be reordered. Among equal zeros only the
// partition tells which sign it leaves there: a zero is found by partitioning, as are the values
// of a window so short that counting does not pay, or longer than kMostFew. eightLanes: eight
// candidates at a time where the processor has the lanes (tests ask for either way).
float nthOfFew(float* x, int count, int k, bool eightLanes = hasEightLanes());

}  // namespace kv::engine
