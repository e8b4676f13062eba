#pragma once
// What the instrument-condition models report to the windows that show them: a text of the
// string tables (a numbered message or one of the keys below), its arguments, and the control
// that takes the focus. The window formats and shows it; the models never show anything.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct Notice {
  std::string key;                // "62339", "cond.program_read_failed", ...
  std::vector<std::string> args;  // for the text's %s conversions, in order (UTF-8)
  int focus = 0;                  // control id of the page, 0 for none

  bool operator==(const Notice&) const = default;
};

namespace msg {
// Each takes the file's path as %s.
inline constexpr std::string_view kProgramReadFailed = "cond.program_read_failed";
inline constexpr std::string_view kProgramDamaged = "cond.program_damaged";
inline constexpr std::string_view kProgramWriteFailed = "cond.program_write_failed";
inline constexpr std::string_view kProgramTooLong = "cond.program_too_long";
inline constexpr std::string_view kLibrarySaveFailed = "cond.library_save_failed";
// Part of the file could not be read; the conditions before the damage are loaded.
inline constexpr std::string_view kLibraryDamaged = "cond.library_damaged";
// No argument: a program already holds the most steps an instrument condition stores.
inline constexpr std::string_view kProgramFull = "cond.program_full";
// %s the highest limit in the chosen unit, %s the unit.
inline constexpr std::string_view kPressureRange = "cond.pressure_range";
}  // namespace msg

}  // namespace kv
