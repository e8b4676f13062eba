#pragma once
// Run times and dates as the tables show them.
#include <string>

namespace kv {
std::string FormatSecondsHms(int seconds);    // "hh:mm:ss", hours not limited to 24
std::string FormatSecondsShort(int seconds);  // "hh:mm:ss" from one hour, else "mm:ss"
std::string FormatYymmddDate(int yymmdd);     // 140305 -> "2014-03-05"

}  // namespace kv
