/*
 * Turns second counts and packed dates into zero-padded text by integer division and snprintf,
 * keeping nothing between calls.
 */
#include "data/time_text.h"

#include <cstdio>
#include <string_view>

namespace kv {

std::string FormatSecondsHms(int seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return buf;
}

std::string FormatSecondsShort(int seconds) {
  if (seconds / 3600 != 0) return FormatSecondsHms(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds % 3600 / 60, seconds % 60);
  return buf;
}

std::string FormatYymmddDate(int yymmdd) {
  char num[32];
  // Padding to six digits keeps the pairs in place for years below 10: 50102 becomes "050102",
  // then "2005-01-02".
  std::snprintf(num, sizeof num, "%06d", yymmdd);
  const std::string_view s(num);
  auto pair = [&](std::size_t at) {
    return at < s.size() ? std::string(s.substr(at, 2)) : std::string();
  };
  return "20" + pair(0) + "-" + pair(2) + "-" + pair(4);
}

}  // namespace kv
