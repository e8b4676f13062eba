#include "data/float_math.h"

#include <cmath>
#include <limits>

namespace kv {

int FloatEqualExact(float a, float b) {
  const float d = a - b;
  return d >= -1e-38 && d <= 1e-38 ? 1 : 0;
}

int FloatNear(float a, float b) {
  const float d = a - b;
  return d > -0.001 && d < 0.001 ? 1 : 0;
}

namespace {

// Rounded half away from zero in double, as the classic (int)(x + 0.5) promoted it.
// A result of zero is +0: a -0 would print as "-0.000" and be stored with its sign bit.
double roundAway(double x) {
  const double r = std::trunc(x > 0 ? x + 0.5 : x - 0.5);
  return r == 0 ? 0.0 : r;
}

}  // namespace

int RoundToInt(float x) { return toIntSat(roundAway(x)); }

std::int16_t RoundToShort(float x) { return static_cast<std::int16_t>(RoundToInt(x)); }

float RoundToDecimals(float x, int n) {
  if (n < 0) n = 0;
  if (n > 4) n = 4;
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  return static_cast<float>(roundAway(static_cast<double>(x) * kScale[n]) / kScale[n]);
}

int RoundToMultiple(float x, int step, bool up) {
  const long long n = toIntSat(std::trunc(static_cast<double>(x)));
  const long long s = step < 0 ? -static_cast<long long>(step) : step;
  if (s == 0 || s == 1 || n % s == 0) return static_cast<int>(n);
  long long q = n / s;  // toward zero
  if (up && n > 0) ++q;
  if (!up && n < 0) --q;
  return toIntSat(static_cast<double>(q * s));
}

void WidenRangeToIntegers(float& max, float& min) {
  const float oldMax = max, oldMin = min;
  const float tMax = std::trunc(oldMax), tMin = std::trunc(oldMin);
  const float newMax = (oldMax >= 0 || FloatEqual(oldMax, tMax)) ? tMax + 1 : tMax;
  const float newMin = (oldMin >= 0 && !FloatEqual(oldMin, tMin)) ? tMin : tMin - 1;
  const float d = (newMax - newMin) / 10;
  max = newMax - oldMax < d ? newMax + 1 : newMax;
  min = oldMin - newMin < d ? newMin - 1 : newMin;
}

}  // namespace kv
