#pragma once
// The few numeric rules the engine shares with the rest of the program: float tolerance,
// rounding to decimals, the detector's over-range limit and saturating float-to-int.
#include <cmath>
#include <cstdint>
#include <limits>

namespace kv::engine {

// The program's float equality: |a - b| <= 1e-6.
inline bool floatEqual(float a, float b) {
  const float d = a - b;
  return d >= -1e-6f && d <= 1e-6f;
}

// A signal beyond the detector's range.
inline bool isSignalOverRange(float x) { return x > 1000.0f; }

// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
inline std::int32_t toIntSat(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// x rounded half away from zero to n decimals (n clamped to 0..4), through a saturating
// conversion to int. Kept free of library calls: the detector rounds every sample.
inline float roundToDecimals(float x, int n) {
  static constexpr float kScale[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
  const float m = kScale[n < 0 ? 0 : (n > 4 ? 4 : n)];
  const float y = x * m;
  float h = y > 0.0f ? y + 0.5f : y - 0.5f;
  if (!(h == h)) return 0.0f;                     // NaN
  h = h < -2147483648.0f ? -2147483648.0f : h;    // int32 range, as floats
  h = h > 2147483520.0f ? 2147483520.0f : h;
  return static_cast<float>(static_cast<std::int32_t>(h)) / m;
}

}  // namespace kv::engine
