#pragma once
// Numbers typed into the autosampler's dialogs. A value is taken only when it is a number that
// fits its range: nothing is stored modulo a field's width, nothing negative slips through, and
// decimal text becomes tenths exactly as written ("2.3" is 23, "2.55" is 25), whatever the
// precision of a float would make of it.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// A value that cannot be taken: the control to focus and the message (UTF-8) that says why.
struct InputRefusal {
  int control = 0;
  std::string message;
};

// Blanks around, an optional sign, digits; nullopt for anything else. Saturates far beyond
// every range.
std::optional<long long> parseWhole(std::string_view text);
// The same with an optional decimal point; the value in tenths, later digits dropped.
std::optional<long long> parseTenths(std::string_view text);

// "取值范围: %d - %d %s" (string 62929).
std::string rangeMessage(int low, int high, std::string_view unit);

// How one field is read: whole units or tenths, its inclusive range in those units, and the
// unit its range message names (the range shown in whole units).
struct FieldRule {
  int control = 0;
  long long low = 0, high = 0;
  bool tenths = false;
  std::string_view unit;
};
// The value of `text` under the rule, or nullopt with `refusal` filled in.
std::optional<long long> readField(std::string_view text, const FieldRule& rule,
                                   InputRefusal* refusal);
// The text a dialog shows for a value: "%d", or "%.1f" of tenths.
std::string fieldText(long long value, bool tenths);

}  // namespace kv
