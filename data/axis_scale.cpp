/*
 * Chooses round steps and grid divisions for a scale from a single number, without keeping any
 * state. The division count works on whole spans: fractions below one and spans above a hundred
 * are first scaled by powers of ten and passed through the same function again, down to a table
 * for 11 to 100. The tick step is found separately, by comparing the value with halves and wholes
 * of powers of ten. Input that fits no case gets a fixed fallback instead of an error.
 */
#include "data/axis_scale.h"
#include "data/float_math.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <cstdio>
#include <limits>

namespace kv {

// Only the magnitude counts, and each bound belongs to the coarser step: 37 and -37 give 5, while
// 50 gives 10. NaN fails every comparison and ends at 5000.
int GetRoundStep(float x) {
  const float a = std::fabs(x);
  if (a < 10) return 1;
  if (a < 50) return 5;
  if (a < 100) return 10;
  if (a < 500) return 50;
  if (a < 1000) return 100;
  if (a < 5000) return 500;
  if (a < 10000) return 1000;
  return 5000;
}

namespace {

// Each listed result divides n, so a division spans a whole number: 84 gives 7 divisions of 12.
// The rest fall to 10, both multiples of ten such as 50 and numbers such as 17, whose divisions
// are then 1.7 wide.
int divisionsOfWholeSpan(int n) {
  switch (n) {
    case 11:
      return 11;
    case 12:
      return 6;
    case 13:
      return 13;
    case 14:
      return 7;
    case 15:
      return 5;
    case 16:
      return 8;
    case 18:
      return 9;
    case 21:
      return 7;
    case 22:
      return 11;
    case 24:
      return 8;
    case 25:
      return 5;
    case 26:
      return 13;
    case 27:
      return 9;
    case 28:
      return 7;
    case 30:
      return 6;
    case 32:
      return 8;
    case 33:
      return 11;
    case 35:
      return 7;
    case 36:
      return 9;
    case 40:
      return 8;
    case 42:
      return 7;
    case 44:
      return 11;
    case 45:
      return 9;
    case 48:
      return 8;
    case 49:
      return 7;
    case 52:
      return 13;
    case 54:
      return 9;
    case 55:
      return 11;
    case 56:
      return 8;
    case 60:
      return 6;
    case 63:
      return 9;
    case 64:
      return 8;
    case 65:
      return 13;
    case 66:
      return 11;
    case 70:
      return 7;
    case 72:
      return 9;
    case 75:
      return 5;
    case 77:
      return 11;
    case 80:
      return 8;
    case 81:
      return 9;
    case 84:
      return 7;
    case 88:
      return 11;
    case 90:
      return 9;
    case 92:
      return 23;
    case 95:
      return 5;
    case 96:
      return 8;
    case 98:
      return 7;
    case 99:
      return 11;
    default:
      return 10;
  }
}

// Digits after the point of "%.4f" once trailing zeros are dropped.
int decimalsOf(float span) {
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(span), std::chars_format::fixed, 4);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return 0;
  // Stopping just after the point keeps zeros of the whole part from being dropped; "0.2500" gives
  // 2 and "0.0000" gives 0.
  std::size_t end = s.size();
  while (end > dot + 1 && s[end - 1] == '0') --end;
  return static_cast<int>(end - dot - 1);
}

}  // namespace

int GetAxisDivisions(float span) {
  // Infinity and NaN must leave here, before the truncation and the casts to int below.
  if (!std::isfinite(span)) return 10;
  if (FloatEqual(span, 0)) return 10;
  double n = std::trunc(static_cast<double>(span));
  // Float error can leave a whole span just short of its value: 11.9995 truncates to 11 and is
  // raised to 12 here.
  if (static_cast<double>(span) - n >= 0.999) n += 1;
  if (FloatNear(span, static_cast<float>(n))) {
    if (n >= 1 && n <= 5) {
      // Indexed by n - 1, for steps of 0.1, 0.2, 0.5, 0.5 and 0.5.
      static constexpr int kSmall[] = {10, 10, 6, 8, 10};
      return kSmall[static_cast<int>(n) - 1];
    }
    if (n >= 6 && n <= 10) return static_cast<int>(n);
    if (n == 0) return GetAxisDivisions(span * 10000.0f);
    if (n >= 11 && n <= 100) return divisionsOfWholeSpan(static_cast<int>(n));
    if (n >= 101 && n <= 999) {
      const int r = GetAxisDivisions(static_cast<float>(n * 0.1));
      // Five divisions are too coarse a result to pass on here, so they are doubled: 250 becomes
      // 25, which gives 5, and returns 10. A span of 120 becomes 12 and keeps its 6.
      return r == 5 ? 10 : r;
    }
    if (n >= 1000 && n <= 9999) {
      const int r = GetAxisDivisions(static_cast<float>(n * 0.01));
      return r == 5 ? 10 : r;
    }
    return 10;  // 10000 or more, and whole negative spans
  }
  // Shifts the decimals out to reach the whole-number cases: 0.25 has two, becomes 25 and gives 5.
  // Fractional spans above one, such as 2.5, skip this and get 10.
  if (span > 0 && span < 1) {
    const int d = decimalsOf(span);
    if (d > 0)
      return GetAxisDivisions(static_cast<float>(static_cast<double>(span) * std::pow(10.0, d)));
    return 10;
  }
  return 10;
}

float GetAxisTickStep(float x) {
  if (std::isnan(x)) return 1.0f;
  if (x > 1) {
    // Without this check p would itself grow to infinity and an infinite step would be returned.
    if (std::isinf(x)) return 1.0f;
    // Whole powers of ten are exact in double up to 1e22 and close enough beyond.
    for (double p = 10.0;; p *= 10.0) {
      // For 3, p is 10 and the step 0.5; for 7 it is 1; 30 needs p = 100 and gives 5.
      if (x <= p / 2) return static_cast<float>(p / 20);
      if (x < p) return static_cast<float>(p / 10);
    }
  }
  // p = 1, 0.1, ... 0.0001 with p / 2, p / 10 and p / 20 as literals, so that the bounds are
  // exactly the floats one writes (0.1f is not 1.0f / 10 after repeated division).
  static constexpr float kHalf[] = {0.5f, 0.05f, 0.005f, 0.0005f, 0.00005f};
  static constexpr float kTenth[] = {0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
  static constexpr float kTwentieth[] = {0.05f, 0.005f, 0.0005f, 0.00005f, 0.000005f};
  // The bounds fall from one comparison to the next, so the first one exceeded decides: 0.3 gives
  // 0.05 and 0.07 gives 0.01.
  for (int k = 0; k < 5; ++k) {
    if (x > kHalf[k]) return kTenth[k];
    if (x > kTenth[k]) return kTwentieth[k];
  }
  // Reached by zero, negative values and anything not above 0.00001.
  return 1.0f;
}

}  // namespace kv
