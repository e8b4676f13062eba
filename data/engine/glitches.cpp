#include "data/engine/glitches.h"

#include <cmath>

namespace kv::engine {

std::vector<Glitch> findGlitches(const std::vector<float>& v, float noise) {
  std::vector<Glitch> out;
  const std::size_t n = v.size();
  if (n < 5) return out;
  const float least = 8.0f * noise;
  for (std::size_t i = 2; i + 2 < n; ++i) {
    const float mean = 0.5f * (v[i - 1] + v[i + 1]);
    const float off = std::fabs(v[i] - mean);
    // Most samples fail the first test; a sample that is no number fails every one.
    if (!(off > least)) continue;
    const float calm = 0.5f * off;
    if (std::fabs(v[i + 1] - v[i - 1]) < calm && std::fabs(v[i - 1] - v[i - 2]) < calm &&
        std::fabs(v[i + 2] - v[i + 1]) < calm && std::isfinite(mean))
      out.push_back({static_cast<std::int32_t>(i), v[i], mean});
  }
  return out;
}

}  // namespace kv::engine
