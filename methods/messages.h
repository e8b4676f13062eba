#pragma once
// Keys of the texts this subsystem adds to the string tables (reports of failed saves).
// Each takes the file's path as %s.
#include <string_view>

namespace kv::msg {

inline constexpr std::string_view kAdjustSaveFailed = "methods.adjust_save_failed";
inline constexpr std::string_view kLibrarySaveFailed = "methods.library_save_failed";
inline constexpr std::string_view kComponentSaveFailed = "methods.component_save_failed";
inline constexpr std::string_view kComponentLoadFailed = "methods.component_load_failed";
// No %s: saving an empty component table is refused.
inline constexpr std::string_view kComponentTableEmpty = "methods.component_table_empty";

}  // namespace kv::msg
