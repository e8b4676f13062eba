/*
 * Turns typed text into integers without passing through floating point, and integers back into
 * text. The scanning is done once, in parse, which works in tenths; parseWhole and parseTenths
 * wrap it, and readField adds the range check and the refusal message.
 */
#include "instcond/sampler_input.h"

#include "instcond/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

// Once the number reaches this cap, a further digit sets it back to the cap, so it stays below
// 10^13 and the later multiplication by ten cannot overflow.
constexpr long long kSaturated = 1'000'000'000'000LL;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits in tenths (whole part times ten plus the first decimal); nullopt when malformed.
std::optional<long long> parse(std::string_view text, bool allowFraction) {
  std::string_view s = trimmed(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long long whole = 0;
  int wholeDigits = 0;
  while (!s.empty() && isDigit(s.front())) {
    whole = whole < kSaturated ? whole * 10 + (s.front() - '0') : kSaturated;
    ++wholeDigits;
    s.remove_prefix(1);
  }
  int tenth = 0, fractionDigits = 0;
  if (allowFraction && !s.empty() && s.front() == '.') {
    s.remove_prefix(1);
    while (!s.empty() && isDigit(s.front())) {
      // Later decimals are dropped, not rounded, but must still be digits: "0.99" gives 9, "0.9x"
      // is refused.
      if (fractionDigits++ == 0) tenth = s.front() - '0';
      s.remove_prefix(1);
    }
  }
  // One digit on either side of the point is enough: ".5" gives 5 and "3." gives 30, while "." or
  // a lone sign is refused.
  if (!s.empty() || wholeDigits + fractionDigits == 0) return std::nullopt;
  const long long tenths = whole * 10 + tenth;
  return negative ? -tenths : tenths;
}

}  // namespace

std::optional<long long> parseWhole(std::string_view text) {
  const auto tenths = parse(text, false);
  if (!tenths) return std::nullopt;
  // Exact for negatives too, since no fraction was allowed: "-12" is -120 tenths, then -12.
  return *tenths / 10;
}

std::optional<long long> parseTenths(std::string_view text) { return parse(text, true); }

std::string rangeMessage(int low, int high, std::string_view unit) {
  return plat::fmt(txt::instcond::valueRange, low, high, std::string(unit));
}

std::optional<long long> readField(std::string_view text, const FieldRule& rule,
                                   InputRefusal* refusal) {
  const auto v = rule.tenths ? parseTenths(text) : parseWhole(text);
  if (v && *v >= rule.low && *v <= rule.high) return v;
  if (refusal) {
    // The limits of a tenths field are shown in whole units, 440 as 44. The division drops a
    // remainder, so such limits should be multiples of ten.
    const long long scale = rule.tenths ? 10 : 1;
    *refusal = {rule.control,
                rangeMessage(int(rule.low / scale), int(rule.high / scale), rule.unit)};
  }
  return std::nullopt;
}

std::string fieldText(long long value, bool tenths) {
  return tenths ? plat::fmt("%.1f", double(value) / 10.0) : plat::fmt("%d", value);
}

}  // namespace kv
