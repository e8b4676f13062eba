#pragma once
// GBK (code page 936) text as stored in records, files and logs.
// The core keeps such texts as std::string of GBK bytes; only the UI converts.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

using gbk = std::string;

// A lead byte 0x81..0xFE takes a trail byte 0x40..0xFE other than 0x7F.
constexpr bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Length of the longest prefix of s with at most maxBytes bytes that ends at a character boundary.
std::size_t cutLength(std::string_view s, std::size_t maxBytes);
// s cut to at most maxBytes bytes at a character boundary.
gbk cutGbk(std::string_view s, std::size_t maxBytes);

// Copies at most width-1 bytes of s (cut at a character boundary) into dst, writes the
// terminator and zero-fills the rest of the field.
void setField(char* dst, std::size_t width, std::string_view s);
// The text of a fixed field: up to the first zero or the end of the field.
gbk getField(const char* src, std::size_t width);
template <std::size_t N>
void setField(char (&dst)[N], std::string_view s) {
  setField(dst, N, s);
}
template <std::size_t N>
gbk getField(const char (&src)[N]) {
  return getField(src, N);
}

// Conversions with UTF-8. Decoding never fails: invalid bytes and a lone lead byte at the
// end become U+FFFD. Encoding writes '?' for a character GBK lacks; `lossless` tells whether
// every character was representable.
std::string gbkToUtf8(std::string_view s);
gbk utf8ToGbk(std::string_view s, bool* lossless = nullptr);

// Multibyte-aware case handling: only single-byte ASCII letters fold; trail bytes never do.
gbk toLowerGbk(std::string_view s);
gbk toUpperGbk(std::string_view s);
int compareNoCase(std::string_view a, std::string_view b);  // <0, 0, >0
bool equalsNoCase(std::string_view a, std::string_view b);
// Byte offset of the first match of `needle` that starts on a character boundary, or npos.
std::size_t findGbk(std::string_view hay, std::string_view needle, bool ignoreCase = false);

// Multi-line texts are stored with CR LF; editors use LF.
std::string toCrLf(std::string_view s);
std::string fromCrLf(std::string_view s);

}  // namespace plat
