#pragma once
// Edge detection on the pressure recordings of a pump's cam test: the valleys and peaks of a
// curve that swings between two levels, and the mean delay between two lists of edges.
#include <optional>
#include <vector>

namespace kv {

// v[i + k] - v[i] > limit (rising) or v[i] - v[i + k] > limit (falling); false when i + k lies
// beyond the vector.
bool IsRisingTrend(const std::vector<float>& v, int i, int k, float limit);
bool IsFallingTrend(const std::vector<float>& v, int i, int k, float limit);

// Walks from `extreme` down to `from` and up to `to` (both included) for the first index whose
// value reaches the target: v[extreme] + offset and above for a valley, v[extreme] - offset and
// below otherwise. A side on which no sample reaches the target keeps its own bound (from, to).
void FindOffsetBounds(const std::vector<float>& v, int from, int extreme, int to, int& left,
                      int& right, bool valley, float offset);

// The centres of the valleys below level + offset (rising edges) and of the peaks above
// level - offset (falling edges); a crossing counts only when the curve keeps going 1.0 over
// the next 30 samples. `width` is the offset that bounds each valley or peak around its extreme.
std::vector<int> FindRisingEdges(const std::vector<float>& v, float level, float offset,
                                 float width);
std::vector<int> FindFallingEdges(const std::vector<float>& v, float level, float offset,
                                  float width);

// The mean distance from the positions of a to the positions of b (b taken from its first
// position at or after a[0], pair by pair) in minutes at the sampling period; none when there is
// no pair.
std::optional<float> MeanEdgeDelay(const std::vector<int>& a, const std::vector<int>& b,
                                   int periodMs);

}  // namespace kv
