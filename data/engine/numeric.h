#pragma once
// Saturating float-to-int truncation for the engine's time-to-index conversions. The program's
// other numeric rules (float tolerance, rounding, over-range) come from data/helpers.h.
#include <cmath>
#include <cstdint>
#include <limits>

namespace kv::engine {

// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
inline std::int32_t toIntSat(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

}  // namespace kv::engine
