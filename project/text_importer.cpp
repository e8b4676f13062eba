// The reader of two-column text tables. The file is read in large blocks and handled line by
// line as a text-mode read would hand it over: CR LF counts as one line end, and a line is
// taken in pieces of at most 255 characters, each handled as a line of its own.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "project/importers.h"

namespace kv {

namespace {

constexpr std::size_t kPiece = 255;
constexpr std::size_t kBlock = std::size_t{256} << 10;

bool isNumberChar(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}
bool startsNumber(unsigned char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// What the C library's conversion makes of a span of number characters: its longest valid
// prefix, 0 when there is none. Beyond the float range the value stays at the largest float.
float toFloat(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '+') {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) return 0.0f;
  }
  float v = 0.0f;
  const auto r = std::from_chars(p, last, v);
  if (r.ec == std::errc()) return v;
  if (r.ec != std::errc::result_out_of_range) return 0.0f;
  char buf[kPiece + 1];
  const std::size_t n = std::min<std::size_t>(std::size_t(last - first), kPiece);
  std::memcpy(buf, first, n);
  buf[n] = '\0';
  v = std::strtof(buf, nullptr);
  if (std::isinf(v)) return v > 0 ? FLT_MAX : -FLT_MAX;
  return v;
}

// The header words in GBK, in the order their groups are tried.
struct Words {
  std::vector<std::vector<std::string>> units;  // unit groups 1 to 7
  std::vector<std::vector<std::string>> times;  // seconds, minutes, nanometres
};

std::vector<std::string> group(std::initializer_list<const char*> ascii, const char* chinese) {
  std::vector<std::string> out(ascii.begin(), ascii.end());
  out.push_back(plat::utf8ToGbk(chinese));
  return out;
}

const Words& words() {
  static const Words w{
      {group({"uv", "uV", "UV"}, "微伏"),
       group({"mv", "mV", "MV"}, "毫伏"),
       {"mAU", "mAu", "MAU"},
       {"uAU", "uAu", "UAU"},
       group({"pA", "PA", "pa"}, "皮安"),
       group({"nA", "NA", "na"}, "纳安"),
       group({"fA", "FA", "fa"}, "法安")},
      {group({"sec", "s", "S"}, "秒"), group({"min", "MIN", "Min"}, "分"), group({"nm"}, "纳米")}};
  return w;
}

// The first group with a word the line holds (as a whole character), or -1.
int firstGroup(std::string_view line, const std::vector<std::vector<std::string>>& groups) {
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const auto& w : groups[g])
      if (plat::findGbk(line, w) != std::string_view::npos) return int(g);
  return -1;
}

// The seconds per unit of X that a word written in brackets names, if it names a time unit.
std::optional<float> timeFactorOf(std::string_view word) {
  while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
  struct Unit {
    const char* word;  // UTF-8, lower case
    float factor;
  };
  static constexpr Unit kUnits[] = {{"ms", 0.001f},
                                    {"msec", 0.001f},
                                    {"millisecond", 0.001f},
                                    {"milliseconds", 0.001f},
                                    {"毫秒", 0.001f},
                                    {"s", 1.0f},
                                    {"sec", 1.0f},
                                    {"secs", 1.0f},
                                    {"second", 1.0f},
                                    {"seconds", 1.0f},
                                    {"秒", 1.0f},
                                    {"min", 60.0f},
                                    {"mins", 60.0f},
                                    {"minute", 60.0f},
                                    {"minutes", 60.0f},
                                    {"分", 60.0f},
                                    {"分钟", 60.0f}};
  const std::string w = plat::toLowerGbk(word);
  for (const Unit& u : kUnits)
    if (w == plat::utf8ToGbk(u.word)) return u.factor;
  return std::nullopt;
}

// The time unit a header line writes beside a column's name: the first text in brackets
// ("(min)", "[s]", full-width "（分钟）") that names one. The line is GBK: a trail byte that
// looks like a bracket is none.
std::optional<float> bracketedTimeFactor(std::string_view line) {
  static const std::string kWideParen = plat::utf8ToGbk("（"),
                           kWideParenEnd = plat::utf8ToGbk("）");
  static const std::string kWideSquare = plat::utf8ToGbk("［"),
                           kWideSquareEnd = plat::utf8ToGbk("］");
  std::size_t i = 0;
  while (i < line.size()) {
    const auto c = static_cast<unsigned char>(line[i]);
    std::string_view close;
    std::size_t open = 1;
    if (c == '(') {
      close = ")";
    } else if (c == '[') {
      close = "]";
    } else if (plat::isLeadByte(c) && i + 1 < line.size()) {
      const std::string_view pair = line.substr(i, 2);
      open = 2;
      if (pair == kWideParen)
        close = kWideParenEnd;
      else if (pair == kWideSquare)
        close = kWideSquareEnd;
      else {
        i += 2;
        continue;
      }
    } else {
      ++i;
      continue;
    }
    const std::string_view rest = line.substr(i + open);
    const std::size_t end = plat::findGbk(rest, close);
    if (end == std::string_view::npos) return std::nullopt;
    if (const auto f = timeFactorOf(rest.substr(0, end))) return f;
    i += open + end + close.size();
  }
  return std::nullopt;
}

class TextTable {
 public:
  explicit TextTable(std::string_view unit) { out_.unit = std::string(unit); }

  // One line as a text-mode read hands it over: its characters and, unless the file ended
  // first, its line end.
  void line(std::string_view text, bool ended) {
    const std::size_t total = text.size() + (ended ? 1 : 0);
    if (total <= kPiece) {
      piece(text, ended);
      return;
    }
    for (std::size_t at = 0; at < total; at += kPiece) {
      const std::size_t n = std::min(kPiece, total - at);
      if (at + n > text.size())
        piece(text.substr(at), true);  // the last piece holds the line end
      else
        piece(text.substr(at, n), false);
    }
  }

  // The first pieces of a line too long to hold whole: `text` is a multiple of kPiece long.
  void lineStart(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); at += kPiece) piece(text.substr(at, kPiece), false);
  }

  ImportedData finish();

 private:
  // A piece is a data line when two numbers end in it; a line end counts as a character that
  // ends a number.
  void piece(std::string_view text, bool withLineEnd) {
    enum { Start, InX, Between, InY } state = Start;
    std::size_t xs = 0, xe = 0, ys = 0;
    const std::size_t n = text.size() + (withLineEnd ? 1 : 0);
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(i < text.size() ? text[i] : '\n');
      if (c >= 0x80) break;
      switch (state) {
        case Start:
          if (c == ':') return header(text);
          if (startsNumber(c)) {
            xs = i;
            state = InX;
          }
          break;
        case InX:
          if (!isNumberChar(c)) {
            xe = i;
            state = Between;
          }
          break;
        case Between:
          if (startsNumber(c)) {
            ys = i;
            state = InY;
          }
          break;
        case InY:
          if (!isNumberChar(c)) return data(text, xs, xe, ys, i);
          break;
      }
    }
    header(text);
  }

  void data(std::string_view text, std::size_t xs, std::size_t xe, std::size_t ys, std::size_t ye) {
    const float x = toFloat(text.data() + xs, text.data() + xe);
    const float y = toFloat(text.data() + ys, text.data() + ye);
    out_.samples.push_back(y * scale_);
    seenData_ = true;
    if (out_.samples.size() == 1) firstX_ = x;
    lastX_ = x;
  }

  void header(std::string_view text) {
    // What each unit group sets: the unit (none: unchanged) and the scale of later lines.
    struct UnitRule {
      const char* unit;
      float scale;
    };
    static constexpr UnitRule kUnitRules[] = {{nullptr, 0.001f}, {nullptr, 1.0f}, {"mAU", 1.0f},
                                              {"mAU", 0.001f},   {"pA", 1.0f},    {"nA", 1.0f},
                                              {"fA", 1.0f}};
    if (const int g = firstGroup(text, words().units); g >= 0) {
      if (kUnitRules[g].unit) out_.unit = kUnitRules[g].unit;
      scale_ = kUnitRules[g].scale;
    }
    // Column names stand above the numbers; the last line that names a unit there counts.
    if (!seenData_)
      if (const auto f = bracketedTimeFactor(text)) namedFactor_ = f;
    switch (firstGroup(text, words().times)) {
      case 0:
        timeFactor_ = 1.0f;
        break;
      case 1:
        timeFactor_ = 60.0f;
        break;
      case 2:
        out_.scan = true;
        break;
      default:
        break;
    }
  }

  ImportedData out_;
  float scale_ = 1.0f;
  float timeFactor_ = 60.0f;          // minutes
  std::optional<float> namedFactor_;  // a unit beside a column's name
  bool seenData_ = false;
  float firstX_ = 0, lastX_ = 0;
};

TimeUnit unitOf(float factor) {
  if (factor < 1.0f) return TimeUnit::Milliseconds;
  return factor < 60.0f ? TimeUnit::Seconds : TimeUnit::Minutes;
}

// A float truncated into int32, saturated.
std::int64_t truncSat(float v) {
  if (!(v > -2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
  if (!(v < 2147483648.0f)) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(v);
}

ImportedData TextTable::finish() {
  const std::size_t n = out_.samples.size();
  if (out_.scan) {
    // A step needs two points.
    if (n < 2) {
      out_.samples.clear();
      out_.problem = ImportProblem::ScanTooShort;
      return std::move(out_);
    }
    const float step = std::fabs(firstX_ - lastX_) / static_cast<float>(n - 1);
    out_.interval =
        static_cast<std::int32_t>(std::max<std::int64_t>(1, truncSat(step * 100 + 0.5f)));
    out_.highWavelength = static_cast<float>(truncSat(std::max(firstX_, lastX_)));
    out_.lowWavelength = static_cast<float>(truncSat(std::min(firstX_, lastX_)));
    // Scans are kept from the highest wavelength down.
    if (firstX_ < lastX_) std::reverse(out_.samples.begin(), out_.samples.end());
    return std::move(out_);
  }
  const float factor = namedFactor_.value_or(timeFactor_);
  out_.timeUnit = unitOf(factor);
  out_.timeUnitAssumed = !namedFactor_;
  // No points give no number here: the smallest interval.
  const float ms = n ? (lastX_ - firstX_) / static_cast<float>(n) * factor * 1000.0f : 0.0f;
  std::int64_t interval = std::max<std::int64_t>(1, truncSat(ms));
  if (interval > 10 && interval % 10 != 0) interval += 10 - interval % 10;
  out_.interval = static_cast<std::int32_t>(
      std::min<std::int64_t>(interval, std::numeric_limits<std::int32_t>::max() / 10 * 10));
  return std::move(out_);
}

}  // namespace

ImportedData ImportTextFile(const std::string& path, std::string_view unit) {
  TextTable table(unit);
  plat::fs::FilePtr f =
      plat::fs::fileSize(path).value_or(0) > kMaxImportBytes ? nullptr : plat::fs::openRead(path);
  if (!f) {
    ImportedData out = table.finish();
    out.problem = ImportProblem::OpenFailed;
    return out;
  }
  std::vector<char> buf(kBlock);
  std::size_t held = 0;  // bytes of an unfinished line at the front of buf
  bool eof = false;
  while (!eof) {
    if (held == buf.size()) {
      // A line longer than a block: its whole pieces are handled now, so that memory stays
      // bounded whatever the file holds. A piece does not end between CR and LF.
      std::size_t whole = held / kPiece * kPiece;
      if (whole > 0 && buf[whole - 1] == '\r') whole -= kPiece;
      table.lineStart(std::string_view(buf.data(), whole));
      held -= whole;
      std::memmove(buf.data(), buf.data() + whole, held);
    }
    const std::size_t got = std::fread(buf.data() + held, 1, buf.size() - held, f.get());
    if (got == 0) eof = true;
    const std::size_t end = held + got;
    std::size_t at = 0;
    while (at < end) {
      const void* nl = std::memchr(buf.data() + at, '\n', end - at);
      if (!nl) break;
      const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(nl) - buf.data());
      std::size_t len = stop - at;
      if (len > 0 && buf[stop - 1] == '\r') --len;  // CR LF is one line end
      table.line(std::string_view(buf.data() + at, len), true);
      at = stop + 1;
    }
    if (eof) {
      if (at < end) table.line(std::string_view(buf.data() + at, end - at), false);
      break;
    }
    held = end - at;
    std::memmove(buf.data(), buf.data() + at, held);
  }
  return table.finish();
}

}  // namespace kv
