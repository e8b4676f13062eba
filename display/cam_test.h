#pragma once
// The pump cam test on recorded pressure curves: the delays (minutes) between the valleys and
// peaks of a main cam (range above 500) and a secondary cam (range between 200 and 500).
#include <optional>
#include <vector>

namespace kv {

struct CamDelays {
  float D1 = 0;  // low-point angle: secondary valleys to main peaks
  float D2 = 0;  // high-point angle: main valleys to secondary peaks
  float D3 = 0;  // main cam: its valleys to its peaks
  float D4 = 0;  // secondary cam: its valleys to its peaks
  bool operator==(const CamDelays&) const = default;
};

// One curve (a main or a secondary cam) or two (one of each, in either order). None when the
// ranges do not fit a cam, or an edge list yields no delay: the cam data are invalid.
std::optional<CamDelays> EvaluateCam(const std::vector<const std::vector<float>*>& curves,
                                     int periodMs);

}  // namespace kv
