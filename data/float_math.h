#pragma once
// Float comparison and rounding as the whole program does them.
#include <cmath>
#include <cstdint>
#include <limits>

namespace kv {
// The program's equality test for floats: |a - b| <= 1e-6. Inline: the engine asks it per sample.
inline int FloatEqual(float a, float b) {
  const float d = a - b;
  return d >= -1e-6 && d <= 1e-6 ? 1 : 0;
}
// The same with the bound 1e-38 (calibration curves and formulas).
int FloatEqualExact(float a, float b);
// |a - b| < 0.001.
int FloatNear(float a, float b);
// A signal beyond the detector range.
inline bool IsSignalOverRange(float x) { return x > 1000.0f; }

// Truncation toward zero that saturates instead of overflowing (NaN gives 0). Inline: the engine
// converts times to indices with it.
inline std::int32_t toIntSat(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// The same in 64 bits, for pixel arithmetic that is saturated into a coordinate only at its end.
inline std::int64_t toInt64Sat(double x) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62: sums of two stay in range
  if (std::isnan(x)) return 0;
  if (x >= kLimit) return std::int64_t{1} << 62;
  if (x <= -kLimit) return -(std::int64_t{1} << 62);
  return static_cast<std::int64_t>(x);
}

// Half away from zero; saturates at the int range, NaN gives 0.
int RoundToInt(float x);
// The same rounding, narrowed to 16 bits (modular, as the instrument words expect).
std::int16_t RoundToShort(float x);
// x rounded half away from zero to n decimals, n clamped to 0..4.
float RoundToDecimals(float x, int n);
// Truncates x, then moves it to the next multiple of step above (up) or below it on the number
// line unless it is one already. A step of 0 leaves the truncated value.
int RoundToMultiple(float x, int step, bool up);
// Widens [min, max] to whole numbers with a margin of at least a tenth of the span.
void WidenRangeToIntegers(float& max, float& min);

}  // namespace kv
