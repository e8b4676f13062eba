/*
 * Small helpers without shared state, callable in any order: float comparison and rounding, axis
 * scaling, searches in sample vectors, text parsing and formatting, and lookups for units and
 * module addresses. Rounding to an int first moves halves away from zero and then saturates, so a
 * huge or NaN input never reaches an undefined conversion. The axis division code leans on the
 * tolerant comparisons to treat an almost whole span as whole. The minimum and maximum searches
 * answer through reference arguments and leave them untouched when there is nothing to search.
 */
#include "data/helpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "plat/core/format.h"

namespace kv {

// ---- comparison and rounding ----

int FloatEqual(float a, float b) {
  const float d = a - b;
  // NaN on either side gives 0, and so do two equal infinities, because their difference is NaN.
  return d >= -1e-6 && d <= 1e-6 ? 1 : 0;
}

int FloatEqualExact(float a, float b) {
  const float d = a - b;
  // The bound lies below the smallest normal float, so in effect only equal values or differences
  // in the subnormal range pass.
  return d >= -1e-38 && d <= 1e-38 ? 1 : 0;
}

int FloatNear(float a, float b) {
  const float d = a - b;
  return d > -0.001 && d < 0.001 ? 1 : 0;
}

bool IsSignalOverRange(float x) { return x > 1000.0f; }

namespace {

// Rounded half away from zero in double, as the classic (int)(x + 0.5) promoted it.
double roundAway(double x) { return std::trunc(x > 0 ? x + 0.5 : x - 0.5); }

int saturateToInt(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

int RoundToInt(float x) { return saturateToInt(roundAway(x)); }

// Only the low 16 bits survive: 40000 becomes -25536.
std::int16_t RoundToShort(float x) { return static_cast<std::int16_t>(RoundToInt(x)); }

float RoundToDecimals(float x, int n) {
  if (n < 0) n = 0;
  if (n > 4) n = 4;
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  // Scaled and rounded in double, then narrowed once: 1.25 to one decimal goes 12.5, 13, 1.3.
  return static_cast<float>(roundAway(static_cast<double>(x) * kScale[n]) / kScale[n]);
}

// With step 5, 12.7 gives 15 up and 10 down, while -12 gives -10 up and -15 down. The fraction is
// dropped first, so 10.9 counts as 10 and stays there even when up is set. The sign of step has no
// effect.
int RoundToMultiple(float x, int step, bool up) {
  const long long n = saturateToInt(std::trunc(static_cast<double>(x)));
  const long long s = step < 0 ? -static_cast<long long>(step) : step;
  if (s == 0 || s == 1 || n % s == 0) return static_cast<int>(n);
  // Division has already moved the quotient toward zero, which is up for negative n and down for
  // positive n; only the other two cases need a further step. The product is formed in 64 bits and
  // saturated at the end.
  long long q = n / s;  // toward zero
  if (up && n > 0) ++q;
  if (!up && n < 0) --q;
  return saturateToInt(static_cast<double>(q * s));
}

// The maximum comes first in the argument list. For 9.5 and 0.5 the whole bounds are 10 and 0, a
// tenth of that span is 1, and both margins of 0.5 fall short of it, so the result is 11 and -1.
void WidenRangeToIntegers(float& max, float& min) {
  const float oldMax = max, oldMin = min;
  const float tMax = std::trunc(oldMax), tMin = std::trunc(oldMin);
  const float newMax = (oldMax >= 0 || FloatEqual(oldMax, tMax)) ? tMax + 1 : tMax;
  const float newMin = (oldMin >= 0 && !FloatEqual(oldMin, tMin)) ? tMin : tMin - 1;
  // Measured before either bound gets its extra 1, so that both margins are held against the same
  // span.
  const float d = (newMax - newMin) / 10;
  max = newMax - oldMax < d ? newMax + 1 : newMax;
  min = oldMin - newMin < d ? newMin - 1 : newMin;
}

// ---- axis scaling ----

int GetRoundStep(float x) {
  // Each limit belongs to the next band: 10 already gives 5. The sign of x is ignored.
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

// Every count listed divides its span, so the divisions fall on whole numbers: 36 gives 9
// divisions of 4, and 92 gives 23 of 4. Spans without an entry, such as 17 or 20, get 10. A new
// entry should keep to this rule.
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
  // Room enough for the longest float: 39 digits, a sign, the point and four decimals.
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(span), std::chars_format::fixed, 4);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return 0;
  std::size_t end = s.size();
  while (end > dot + 1 && s[end - 1] == '0') --end;
  // 0.25 is written as 0.2500 and gives 2; 0.3 gives 1.
  return static_cast<int>(end - dot - 1);
}

}  // namespace

// Reduces the span to a whole number from 1 to 100 and looks up its divisions, calling itself with
// a scaled span where needed. Whatever can't be reduced that way gets 10, as 12.5 does.
int GetAxisDivisions(float span) {
  if (!std::isfinite(span)) return 10;
  if (FloatEqual(span, 0)) return 10;
  double n = std::trunc(static_cast<double>(span));
  // Lifts a span just under a whole number, such as 11.9995, to that number, since truncation
  // alone would leave it at 11.
  if (static_cast<double>(span) - n >= 0.999) n += 1;
  if (FloatNear(span, static_cast<float>(n))) {
    if (n >= 1 && n <= 5) {
      static constexpr int kSmall[] = {10, 10, 6, 8, 10};
      return kSmall[static_cast<int>(n) - 1];
    }
    if (n >= 6 && n <= 10) return static_cast<int>(n);
    // Only a span within 0.001 of zero gets here: 0.0005 is retried as 5 and gives 10.
    if (n == 0) return GetAxisDivisions(span * 10000.0f);
    if (n >= 11 && n <= 100) return divisionsOfWholeSpan(static_cast<int>(n));
    if (n >= 101 && n <= 999) {
      const int r = GetAxisDivisions(static_cast<float>(n * 0.1));
      // Five divisions are doubled for these larger spans: 250 is looked up as 25, which gives 5,
      // and ends with 10, whereas a span of 25 itself keeps 5.
      return r == 5 ? 10 : r;
    }
    if (n >= 1000 && n <= 9999) {
      const int r = GetAxisDivisions(static_cast<float>(n * 0.01));
      return r == 5 ? 10 : r;
    }
    return 10;  // 10000 or more, and whole negative spans
  }
  if (span > 0 && span < 1) {
    // Shifts the decimals out to get a whole number: 0.25 has two, becomes 25 and gives 5.
    const int d = decimalsOf(span);
    if (d > 0)
      return GetAxisDivisions(static_cast<float>(static_cast<double>(span) * std::pow(10.0, d)));
    return 10;
  }
  return 10;
}

// The step is a tenth or a twentieth of the power of ten above x, the smaller one when x is at
// most half that power: 7 gives 1, 3 gives 0.5 and 40 gives 5. Zero, negative values and anything
// up to 0.00001 give 1.
float GetAxisTickStep(float x) {
  if (std::isnan(x)) return 1.0f;
  if (x > 1) {
    // Infinity has to leave here, as no finite p in the loop would ever reach it.
    if (std::isinf(x)) return 1.0f;
    // Whole powers of ten are exact in double up to 1e22 and close enough beyond.
    for (double p = 10.0;; p *= 10.0) {
      if (x <= p / 2) return static_cast<float>(p / 20);
      if (x < p) return static_cast<float>(p / 10);
    }
  }
  // p = 1, 0.1, ... 0.0001 with p / 2, p / 10 and p / 20 as literals, so that the bounds are
  // exactly the floats one writes (0.1f is not 1.0f / 10 after repeated division).
  static constexpr float kHalf[] = {0.5f, 0.05f, 0.005f, 0.0005f, 0.00005f};
  static constexpr float kTenth[] = {0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
  static constexpr float kTwentieth[] = {0.05f, 0.005f, 0.0005f, 0.00005f, 0.000005f};
  for (int k = 0; k < 5; ++k) {
    if (x > kHalf[k]) return kTenth[k];
    if (x > kTenth[k]) return kTwentieth[k];
  }
  return 1.0f;
}

// ---- searches ----

void GetMinMax(const std::vector<float>& v, float& min, float& max) {
  if (v.empty()) return;
  float lo = v[0], hi = v[0];
  for (float x : v) {
    if (x < lo) lo = x;
    if (x > hi) hi = x;
  }
  min = lo;
  max = hi;
}

// Here to is exclusive, unlike in GetMaxInRange and GetMinInRange. With a valid from, an empty
// range still succeeds and reports v[from] as both minimum and maximum.
bool GetMinMaxInRange(const std::vector<float>& v, int from, int to, float& min, float& max) {
  if (from < 0 || static_cast<std::size_t>(from) >= v.size()) return false;
  float lo = v[static_cast<std::size_t>(from)], hi = lo;
  const std::size_t end = to < 0 ? 0 : std::min(static_cast<std::size_t>(to), v.size());
  for (std::size_t i = static_cast<std::size_t>(from); i < end; ++i) {
    if (v[i] < lo)
      lo = v[i];
    else if (v[i] > hi)
      hi = v[i];
  }
  min = lo;
  max = hi;
  return true;
}

namespace {
// Includes the sample at to, cut back to the last one, but refuses from == to. The comparisons
// passed in are strict, so the first of several equal extremes gives the index.
template <typename Better>
bool extremeInRange(const std::vector<float>& v, int from, int to, float& value, int& index,
                    Better better) {
  if (from == to || from < 0 || static_cast<std::size_t>(from) >= v.size() || to < from)
    return false;
  const std::size_t last = std::min(static_cast<std::size_t>(to), v.size() - 1);
  std::size_t best = static_cast<std::size_t>(from);
  for (std::size_t i = best + 1; i <= last; ++i)
    if (better(v[i], v[best])) best = i;
  value = v[best];
  index = static_cast<int>(best);
  return true;
}
}  // namespace

bool GetMaxInRange(const std::vector<float>& v, int from, int to, float& max, int& index) {
  return extremeInRange(v, from, to, max, index, [](float a, float b) { return a > b; });
}

bool GetMinInRange(const std::vector<float>& v, int from, int to, float& min, int& index) {
  return extremeInRange(v, from, to, min, index, [](float a, float b) { return a < b; });
}

void OverlapRange(int& lo, int& hi, int a, int b) {
  if (lo == hi && hi == a && a == b) return;
  int v[4] = {lo, hi, a, b};
  // The smallest value goes to v[0] and then the largest to v[3], which leaves the two middle ones
  // in v[1] and v[2].
  for (int k = 1; k <= 3; ++k)
    if (v[0] > v[k]) std::swap(v[0], v[k]);
  for (int k = 1; k <= 2; ++k)
    if (v[3] < v[k]) std::swap(v[3], v[k]);
  if (v[1] == lo || v[1] == hi) {
    lo = v[1];
    hi = v[2];
  } else {
    lo = v[2];
    hi = v[1];
  }
}

int FindByName(const std::vector<std::string>& items, std::string_view name) {
  return FindByName(items, name, [](const std::string& s) -> std::string_view {
    return std::string_view(s.c_str());  // up to the first zero, like a C string
  });
}

// ---- texts ----

namespace {
// Stops when values is full and ignores the rest of the text. An empty piece counts between commas
// but not at the very end, so "1,2," writes two values and an empty text none. Each piece is cut
// to 63 characters before it is converted.
template <typename T, typename Convert>
int parseList(std::string_view text, std::span<T> values, Convert convert) {
  int written = 0;
  std::size_t start = 0;
  while (static_cast<std::size_t>(written) < values.size()) {
    const std::size_t comma = text.find(',', start);
    const bool last = comma == std::string_view::npos;
    std::string_view piece = text.substr(start, last ? std::string_view::npos : comma - start);
    if (last && piece.empty()) break;
    values[static_cast<std::size_t>(written++)] = convert(piece.substr(0, 63));
    if (last) break;
    start = comma + 1;
  }
  return written;
}
}  // namespace

int ParseFloatList(std::string_view text, std::span<float> values) {
  return parseList(text, values,
                   [](std::string_view s) { return static_cast<float>(plat::atofC(s)); });
}

int ParseIntList(std::string_view text, std::span<int> values) {
  return parseList(text, values, [](std::string_view s) { return plat::atoiC(s); });
}

std::string FormatSecondsHms(int seconds) {
  char buf[64];
  // 3725 gives 01:02:05. Two digits is a minimum width, so 100 hours or more take a third.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return buf;
}

std::string FormatSecondsShort(int seconds) {
  // The hours appear only from 3600 seconds on: 125 gives 02:05 and 3600 gives 01:00:00.
  if (seconds / 3600 != 0) return FormatSecondsHms(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds % 3600 / 60, seconds % 60);
  return buf;
}

std::string FormatYymmddDate(int yymmdd) {
  char num[32];
  // Padding to six digits brings back leading zeros lost in the number: 50107 becomes 050107 and
  // then 2005-01-07.
  std::snprintf(num, sizeof num, "%06d", yymmdd);
  const std::string_view s(num);
  auto pair = [&](std::size_t at) {
    return at < s.size() ? std::string(s.substr(at, 2)) : std::string();
  };
  return "20" + pair(0) + "-" + pair(2) + "-" + pair(4);
}

int CountTextLines(std::string_view text) {
  // One more than the newlines found, so an empty text is one line. GetTextLine splits only at a
  // carriage return followed by a newline, so a lone newline counts here but ends no line there.
  int count = 1;
  std::size_t pos = text.find('\n');
  while (pos != std::string_view::npos && pos > 0) {
    ++count;
    pos = text.find('\n', pos + 1);
  }
  return count;
}

// Lines are numbered from 1. An n out of range gives an empty string, which looks the same as an
// empty line.
std::string GetTextLine(std::string_view text, int n) {
  if (n < 1) return {};
  std::vector<std::size_t> seps;
  std::size_t pos = text.find("\r\n");
  while (pos != std::string_view::npos && pos > 0) {
    seps.push_back(pos);
    pos = text.find("\r\n", pos + 2);
  }
  const std::size_t k = static_cast<std::size_t>(n);
  if (k > seps.size() + 1) return {};
  const std::size_t begin = k == 1 ? 0 : seps[k - 2] + 2;
  const std::size_t end = k - 1 < seps.size() ? seps[k - 1] : text.size();
  return std::string(text.substr(begin, end - begin));
}

// Scans forward because a trail byte can only be told by the lead byte before it; a search from
// the end could take half a character for a separator. A path that ends in a separator gives an
// empty name.
std::string GetFileNameOfPath(std::string_view path) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (plat::isLeadByte(c) && i + 1 < path.size() &&
        plat::isTrailByte(static_cast<unsigned char>(path[i + 1]))) {
      ++i;  // a trail byte may equal '\' and never separates
      continue;
    }
    if (c == '\\' || c == '/') after = i + 1;
  }
  return std::string(path.substr(after));
}

// Takes what lies between the last dash and the last dot: "run-12.dat" gives "12". Without a dash
// everything before the dot is returned, and without a dot the result is empty.
std::string GetFileTitleOfPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view title = path.substr(0, dot);
  const std::size_t dash = title.rfind('-');
  if (dash != std::string_view::npos) title = title.substr(dash + 1);
  return std::string(title);
}

// ---- units and modules ----

std::string ConcUnitName(int index) {
  // The order is fixed by the three unit tests below, which go by position. Together they put each
  // index from 0 to 13 into exactly one class, so a new or moved name means changing them too.
  static constexpr const char* kNames[kConcUnitCount] = {
      "%",  "mg/mL", "mg/100mL", "ug/mL", "mg/L", "ug/L",  "mg",
      "ug", "mg/kg", "mg/g",     "ppm",   "g/m3", "mg/m3", "ug/m3"};
  if (index < 0 || index >= kConcUnitCount) return {};
  return kNames[index];
}

bool IsVolumeConcUnit(unsigned index) {
  // A negative index passed in turns into a huge unsigned value and fails both ranges.
  return (index >= 1 && index <= 5) || (index >= 11 && index <= 13);
}
bool IsMassUnit(int index) { return index == 6 || index == 7; }
bool IsFractionUnit(int index) { return index == 0 || index == 8 || index == 9 || index == 10; }

// Known addresses map to 1 to 5, which leaves 0 free to mean an unknown one.
int ModuleIndexFromAddress(std::uint8_t address) {
  switch (address) {
    case 0x20:
      return 1;
    case 0x50:
      return 2;
    case 0x90:
      return 3;
    case 0x92:
      return 4;
    case 0x11:
      return 5;
    default:
      return 0;
  }
}

}  // namespace kv
