#include "plat/core/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace plat {

namespace {

// Length of the character starting at s[i]: 2 for a lead byte followed by a trail byte, else 1.
std::size_t charLength(std::string_view s, std::size_t i) {
  if (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
      isTrailByte(static_cast<unsigned char>(s[i + 1])))
    return 2;
  return 1;
}

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

template <char (*Fold)(char)>
gbk foldCase(std::string_view s) {
  gbk out(s);
  for (std::size_t i = 0; i < out.size();) {
    std::size_t n = charLength(out, i);
    if (n == 1) out[i] = Fold(out[i]);
    i += n;
  }
  return out;
}

char lowerOf(char c) { return asciiLower(c); }
char upperOf(char c) { return asciiUpper(c); }

// Walks a GBK text byte by byte, telling for each byte whether it is the trail half of a pair.
class ByteWalker {
 public:
  explicit ByteWalker(std::string_view s) : s_(s) {}
  // The byte at i (called with i = 0, 1, 2, ...), lower-cased when it is a single-byte letter.
  unsigned char folded(std::size_t i) {
    if (i == trailAt_) return static_cast<unsigned char>(s_[i]);
    if (charLength(s_, i) == 2) {
      trailAt_ = i + 1;
      return static_cast<unsigned char>(s_[i]);
    }
    return static_cast<unsigned char>(asciiLower(s_[i]));
  }

 private:
  std::string_view s_;
  std::size_t trailAt_ = std::string_view::npos;
};

// One converter pair per thread: iconv_t is not safe to share.
class Converters {
 public:
  Converters() : toUtf8_(iconv_open("UTF-8", "GBK")), toGbk_(iconv_open("GBK", "UTF-8")) {
    if (toUtf8_ == reinterpret_cast<iconv_t>(-1) || toGbk_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv lacks the GBK converter");
  }
  ~Converters() {
    iconv_close(toUtf8_);
    iconv_close(toGbk_);
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  // Converts `in`; on a byte sequence the converter refuses, calls onBad(remaining input),
  // which appends its replacement to `out` and returns how many input bytes to skip.
  template <typename OnBad>
  static void run(iconv_t cd, std::string_view in, std::string& out, OnBad onBad) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::vector<char> buf(std::max<std::size_t>(64, in.size() * 2));
    while (srcLeft > 0) {
      char* dst = buf.data();
      std::size_t dstLeft = buf.size();
      std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf.data(), dst);
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete sequence at the end): replace and go on.
      std::size_t skip = std::min(srcLeft, onBad(std::string_view(src, srcLeft), errno == EINVAL));
      src += skip;
      srcLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }

  iconv_t toUtf8() const { return toUtf8_; }
  iconv_t toGbk() const { return toGbk_; }

 private:
  iconv_t toUtf8_;
  iconv_t toGbk_;
};

Converters& converters() {
  thread_local Converters c;
  return c;
}

// Length of a well-formed UTF-8 sequence at the start of s, or 0 when it is malformed.
std::size_t utf8SequenceLength(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t n = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xE  ? 3
                  : (b >> 3) == 0x1E ? 4
                                     : 0;
  if (n == 0 || n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  return n;
}

// Bytes of a malformed UTF-8 sequence that make up one '?': a lead byte with the continuation
// bytes that follow it, or one stray byte.
std::size_t malformedLength(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t n = 1;
  if (b >= 0xC0)
    while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

std::size_t cutLength(std::string_view s, std::size_t maxBytes) {
  std::size_t end = 0;
  bool lastIsLoneLead = false;
  while (end < s.size()) {
    std::size_t n = charLength(s, end);
    if (end + n > maxBytes) break;
    lastIsLoneLead = n == 1 && isLeadByte(static_cast<unsigned char>(s[end]));
    end += n;
  }
  // A lead byte without its trail (old texts cut inside a character) is never written back.
  if (lastIsLoneLead) --end;
  return end;
}

gbk cutGbk(std::string_view s, std::size_t maxBytes) {
  return gbk(s.substr(0, cutLength(s, maxBytes)));
}

void setField(char* dst, std::size_t width, std::string_view s) {
  if (width == 0) return;
  std::size_t n = cutLength(s, width - 1);
  if (n > 0) std::memcpy(dst, s.data(), n);  // an empty view may carry a null pointer
  std::memset(dst + n, 0, width - n);
}

gbk getField(const char* src, std::size_t width) {
  const void* zero = std::memchr(src, 0, width);
  return gbk(src, zero ? static_cast<const char*>(zero) - src : width);
}

std::string gbkToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  Converters::run(converters().toUtf8(), s, out,
                  [&out](std::string_view rest, bool /*incomplete*/) {
                    out += "\xEF\xBF\xBD";
                    return charLength(rest, 0);
                  });
  return out;
}

gbk utf8ToGbk(std::string_view s, bool* lossless) {
  gbk out;
  out.reserve(s.size());
  bool exact = true;
  Converters::run(converters().toGbk(), s, out, [&](std::string_view rest, bool incomplete) {
    exact = false;
    out += '?';
    if (incomplete) return rest.size();                      // a sequence cut off at the end
    if (std::size_t n = utf8SequenceLength(rest)) return n;  // well formed, but not in GBK
    return malformedLength(rest);
  });
  if (lossless) *lossless = exact;
  return out;
}

gbk toLowerGbk(std::string_view s) { return foldCase<lowerOf>(s); }
gbk toUpperGbk(std::string_view s) { return foldCase<upperOf>(s); }

int compareNoCase(std::string_view a, std::string_view b) {
  ByteWalker wa(a), wb(b);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = wa.folded(i), cb = wb.folded(i);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareNoCase(a, b) == 0;
}

std::size_t findGbk(std::string_view hay, std::string_view needle, bool ignoreCase) {
  if (needle.empty()) return 0;
  gbk foldedHay, foldedNeedle;
  if (ignoreCase) {
    foldedHay = toLowerGbk(hay);
    foldedNeedle = toLowerGbk(needle);
    hay = foldedHay;
    needle = foldedNeedle;
  }
  // Candidates start on a character boundary; a match must also end on one.
  for (std::size_t i = 0; i + needle.size() <= hay.size(); i += charLength(hay, i)) {
    if (hay.compare(i, needle.size(), needle) != 0) continue;
    std::size_t end = i + needle.size();
    std::size_t j = i;
    while (j < end) j += charLength(hay, j);
    if (j == end) return i;
  }
  return std::string_view::npos;
}

std::string toCrLf(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

std::string fromCrLf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

}  // namespace plat
