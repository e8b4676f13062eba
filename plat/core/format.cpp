/*
 * Formats printf-style text from a list of typed arguments, and reads numbers back from text.
 * vformat drives a Formatter that copies literal text, parses each % item into a Spec and hands it
 * to a convert method, which takes the next argument; a '*' takes its argument first, so the order
 * is width, precision, value. Floating values go through to_chars, except that exact decimal ties
 * are rounded away from zero by hand. A missing, surplus or wrongly typed argument discards the
 * whole result. The parsers share skipBlanks and skipDigits, and the list parsers apply atofC or
 * atoiC to each comma-separated field.
 */
#include "plat/core/format.h"

#include <algorithm>
#include <cctype>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "plat/core/gbk.h"

namespace plat {

namespace {

// Widths and precisions beyond this are refused: they only come from a broken '*' argument.
constexpr int kMaxField = 10000;

// Narrowing asked for by a length modifier. Long takes the same branches as None; Char and Short
// cut the value to 8 and 16 bits.
enum class Length { None, Char, Short, Long, LongLong };

// One parsed % item. It is filled by parseSpec and only read by the convert methods; a negative
// '*' width arrives here as left plus a positive width.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::None;
  char conv = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ---- floating point -------------------------------------------------------------------------

// True when the finite, positive value a lies exactly half-way between two multiples of 10^-d.
// With a = m·2^e and m odd, for d >= 0 that is e = -(d+1); for d < 0 (rounding left of the point,
// k = -d) it is e = k-1 with m a multiple of 5^k.
bool isTie(double a, int d) {
  // frexp gives a fraction in [0.5, 1), so scaling by 2^53 yields an integer without loss, and
  // shifting out its trailing zero bits leaves m odd. Zero has no set bit to stop at, so callers
  // test a > 0 first.
  int exp2 = 0;
  double f = std::frexp(a, &exp2);
  auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  int e = exp2 - 53;
  int tz = std::countr_zero(m);
  m >>= tz;
  e += tz;
  // 0.125 is 1·2^-3, so it is a tie for d = 2; 2.5 is 5·2^-1, a tie for d = 0.
  if (d >= 0) return e == -(d + 1);
  int k = -d;
  if (e != k - 1 || k >= 23) return false;  // 5^23 > 2^53 > m
  std::uint64_t p5 = 1;
  for (int i = 0; i < k; ++i) p5 *= 5;
  // For 25 rounded to tens, k is 1, m is 25 and e is 0: 25 is a multiple of 5, so it is a tie.
  return m % p5 == 0;
}

std::string toChars(double a, std::chars_format f, int precision) {
  // The largest double has 309 digits before the point, so 400 bytes beyond the precision leave
  // room for these, the point and an exponent; to_chars cannot run out of space.
  std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, f, precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

// Decimal exponent of a (> 0) before any rounding. The shortest form may round up to a power of
// ten ("1e+23" for 9.99…e22); 41 significant digits cannot.
int decimalExponent(double a) {
  char buf[80];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 40);
  const char* e = std::find(buf, r.ptr, 'e') + 1;
  // from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
  if (*e == '+') ++e;
  int v = 0;
  std::from_chars(e, r.ptr, v);
  return v;
}

// An exact tie printed with one digit more ends in '5' and is exact: drop that digit and add one
// unit in the new last place (half away from zero; to_chars alone would round to even).
// Returns true when the carry runs out of the leading digit ("9.5" -> "0" + carry).
bool roundTieUp(std::string& digits) {
  digits.pop_back();  // the '5'
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  for (std::size_t i = digits.size(); i-- > 0;) {
    // The carry steps over the point: "1.9" plus one unit in the last place becomes "2.0".
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// Fixed notation with p decimals. 0.125 with p = 2 is printed as "0.125", cut to "0.12" and raised
// to "0.13". 9.5 with p = 0 leaves "0" and a carry, so a "1" in front makes "10".
std::string fixed(double a, int p) {
  if (!(a > 0) || !isTie(a, p)) return toChars(a, std::chars_format::fixed, p);
  std::string s = toChars(a, std::chars_format::fixed, p + 1);
  if (roundTieUp(s)) s.insert(0, "1");
  return s;
}

// Matches the exponent form of to_chars, with a sign and at least two digits, so hand-rounded
// results look the same as the others.
std::string exponentText(int e) {
  std::string s = e < 0 ? "e-" : "e+";
  int m = e < 0 ? -e : e;
  if (m < 10) s += '0';
  s += std::to_string(m);
  return s;
}

// Scientific notation with p decimals. The last digit printed stands p - e places after the point
// of the plain number, which is the position to test for a tie: 1250 with p = 1 has e = 3, so d is
// -2, and the tie gives "1.3e+03".
std::string scientific(double a, int p) {
  if (!(a > 0)) return toChars(a, std::chars_format::scientific, p);
  int e = decimalExponent(a);
  // to_chars writes at least two exponent digits, as printf does.
  if (!isTie(a, p - e)) return toChars(a, std::chars_format::scientific, p);
  std::string s = toChars(a, std::chars_format::scientific, p + 1);
  std::string mant = s.substr(0, s.find('e'));
  if (roundTieUp(mant)) {  // 9.95 -> 10.0: shift the point instead
    // After a full carry every digit is '0', so setting the first to '1' and raising the exponent
    // keeps the digit count: 9.5 with p = 0 becomes "1e+01".
    mant[0] = '1';
    ++e;
  }
  return mant + exponentText(e);
}

// Expects text made by scientific, which contains an 'e' for finite values.
int exponentOf(const std::string& s) {
  std::size_t pos = s.find('e');
  int e = 0;
  const char* b = s.data() + pos + 1;
  if (*b == '+') ++b;
  std::from_chars(b, s.data() + s.size(), e);
  return e;
}

// Removes zeros at the end of the fraction, and the point if nothing follows it, leaving an
// exponent in place: "1.00000e+06" becomes "1e+06". Text without a point is left alone, or "100"
// would lose digits of its value.
void stripZeros(std::string& s) {
  std::size_t point = s.find('.');
  if (point == std::string::npos) return;
  std::size_t expPos = s.find('e');
  std::size_t end = expPos == std::string::npos ? s.size() : expPos;
  std::size_t cut = end;
  while (cut > point + 1 && s[cut - 1] == '0') --cut;
  if (cut == point + 1) cut = point;
  s.erase(cut, end - cut);
}

// Digits of |x| for %f %e %g (no sign, no padding).
std::string floatBody(double x, const Spec& sp) {
  bool upper = sp.conv == 'E' || sp.conv == 'G';
  double a = std::fabs(x);
  if (std::isinf(a)) return upper ? "INF" : "inf";
  if (std::isnan(a)) return upper ? "NAN" : "nan";
  int p = sp.precision < 0 ? 6 : sp.precision;
  std::string s;
  switch (sp.conv) {
    case 'f':
      s = fixed(a, p);
      if (sp.alt && p == 0) s += '.';
      break;
    case 'e':
    case 'E':
      s = scientific(a, p);
      if (sp.alt && p == 0) s.insert(s.find('e'), ".");
      break;
    default: {  // g G
      // P counts significant digits, and a precision of 0 counts as 1.
      int P = p == 0 ? 1 : p;
      std::string e = scientific(a, P - 1);
      // The exponent is read after rounding, since rounding can raise it. 999999.5 with P = 6
      // rounds to "1.00000e+06", so X is 6, not 5, and the exponent form is chosen.
      int X = a == 0 ? 0 : exponentOf(e);
      // A number with exponent X has X + 1 digits before the point, so P - 1 - X decimals give P
      // significant digits: 1234.5 with P = 6 gets 2.
      s = (P > X && X >= -4) ? fixed(a, P - 1 - X) : e;
      if (!sp.alt)
        stripZeros(s);
      else if (s.find('.') == std::string::npos)
        s.insert(std::min(s.find('e'), s.size()), ".");
    }
  }
  // Upper-casing comes last because the searches above look for a lower-case 'e'.
  if (upper)
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c == 'e' ? 'E' : c; });
  return s;
}

// ---- assembly -------------------------------------------------------------------------------

void pad(std::string& out, std::size_t n, char c) { out.append(n, c); }

// Appends prefix + body padded to the width; zero padding goes between prefix and body.
void emit(std::string& out, const Spec& sp, std::string_view prefix, std::string_view body,
          bool zeroPad) {
  std::size_t len = prefix.size() + body.size();
  // The comparison comes before the subtraction, as an unsigned difference would wrap when the
  // text is wider than the field. Text is never cut to the width.
  std::size_t fill = sp.width > 0 && static_cast<std::size_t>(sp.width) > len ? sp.width - len : 0;
  if (sp.left) {
    out += prefix;
    out += body;
    pad(out, fill, ' ');
  } else if (zeroPad) {
    out += prefix;
    pad(out, fill, '0');
    out += body;
  } else {
    pad(out, fill, ' ');
    out += prefix;
    out += body;
  }
}

std::string digitsOf(std::uint64_t v, int base, bool upper) {
  // 64 bits need at most 64 digits, even in base 2.
  char buf[72];
  auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  std::string s(buf, r.ptr);
  if (upper)
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'a' && c <= 'f') ? char(c - 32) : c; });
  return s;
}

// The unsigned value %u %x %o print for a signed argument, as the argument's own width would.
std::uint64_t asUnsigned(std::int64_t v, Length len) {
  // Char and Short keep just the low bits, so -1 becomes 255 or 65535.
  switch (len) {
    case Length::Char:
      return static_cast<std::uint8_t>(v);
    case Length::Short:
      return static_cast<std::uint16_t>(v);
    case Length::LongLong:
      return static_cast<std::uint64_t>(v);
    default:
      return v >= INT32_MIN ? static_cast<std::uint32_t>(static_cast<std::int32_t>(v))
                            : static_cast<std::uint64_t>(v);
  }
}

// Narrowing wraps as a conversion to the small type does: 200 as Char gives -56, and 70000 as
// Short gives 4464.
std::int64_t asSigned(std::int64_t v, Length len) {
  if (len == Length::Char) return static_cast<std::int8_t>(v);
  if (len == Length::Short) return static_cast<std::int16_t>(v);
  return v;
}

class Formatter {
 public:
  // The arguments are held by reference, so the vector must outlive the formatter. next_ is not
  // reset, so one object serves one run.
  explicit Formatter(const std::vector<FormatArg>& args) : args_(args) {}

  // Appends to out as it goes, so on failure out holds a partial text that the caller must drop.
  bool run(std::string_view f, std::string& out) {
    for (std::size_t i = 0; i < f.size();) {
      std::size_t pct = f.find('%', i);
      if (pct == std::string_view::npos) {
        out.append(f.substr(i));
        break;
      }
      out.append(f.substr(i, pct - i));
      i = pct + 1;
      Spec sp;
      if (!parseSpec(f, i, sp) || !convert(sp, out)) return false;
    }
    // Arguments left over count as a mismatch too.
    return next_ == args_.size();
  }

 private:
  const FormatArg* take() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

  // Reads the integer argument for a '*'. An unsigned value is capped at INT64_MAX so that a huge
  // one stays positive and fails the range check, rather than turning negative.
  std::optional<std::int64_t> takeStarValue() {
    const FormatArg* a = take();
    if (!a) return std::nullopt;
    if (auto* v = std::get_if<std::int64_t>(a)) return *v;
    if (auto* v = std::get_if<std::uint64_t>(a))
      return static_cast<std::int64_t>(std::min<std::uint64_t>(*v, INT64_MAX));
    return std::nullopt;
  }

  static bool readNumber(std::string_view f, std::size_t& i, int& v) {
    v = 0;
    while (i < f.size() && isDigit(f[i])) {
      v = v * 10 + (f[i++] - '0');
      // Checking after each digit stops long before int could overflow.
      if (v > kMaxField) return false;
    }
    return true;
  }

  bool parseSpec(std::string_view f, std::size_t& i, Spec& sp) {
    // Flags may come in any order and repeat. A leading '0' is taken here, so "%08d" gives the
    // zero flag and then width 8.
    for (; i < f.size(); ++i) {
      char c = f[i];
      if (c == '-')
        sp.left = true;
      else if (c == '+')
        sp.plus = true;
      else if (c == ' ')
        sp.space = true;
      else if (c == '#')
        sp.alt = true;
      else if (c == '0')
        sp.zero = true;
      else
        break;
    }
    if (i < f.size() && f[i] == '*') {
      ++i;
      auto w = takeStarValue();
      // The range is checked before the sign is turned, so the negation and the narrowing to int
      // below cannot overflow.
      if (!w || *w < -kMaxField || *w > kMaxField) return false;
      if (*w < 0) sp.left = true;
      sp.width = static_cast<int>(*w < 0 ? -*w : *w);
    } else if (!readNumber(f, i, sp.width)) {
      return false;
    }
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (i < f.size() && f[i] == '*') {
        ++i;
        auto p = takeStarValue();
        if (!p || *p > kMaxField) return false;
        // A negative '*' precision counts as none given. A '.' without digits reads as 0 in the
        // branch below.
        sp.precision = *p < 0 ? -1 : static_cast<int>(*p);
      } else if (!readNumber(f, i, sp.precision)) {
        return false;
      }
    }
    // Length modifiers only tell how narrow integers print; the argument carries its own type.
    auto starts = [&](std::string_view m) { return f.substr(i, m.size()) == m; };
    // Longer modifiers are tested before their prefixes, or "hh" would be taken as "h" and leave
    // an 'h' as the conversion.
    if (starts("hh"))
      sp.length = Length::Char, i += 2;
    else if (starts("h"))
      sp.length = Length::Short, i += 1;
    else if (starts("ll") || starts("I64"))
      sp.length = Length::LongLong, i += starts("ll") ? 2 : 3;
    else if (starts("I32"))
      sp.length = Length::None, i += 3;
    else if (starts("l") || starts("L") || starts("q") || starts("j") || starts("z") || starts("t"))
      sp.length = (f[i] == 'l' || f[i] == 'L') ? Length::Long : Length::LongLong, i += 1;
    // A format that ends inside an item, such as "50%", is refused.
    if (i >= f.size()) return false;
    sp.conv = f[i++];
    return true;
  }

  bool convert(const Spec& sp, std::string& out) {
    switch (sp.conv) {
      case '%':
        out += '%';
        return true;
      case 'd':
      case 'i':
        return convertSigned(sp, out);
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        return convertUnsigned(sp, out);
      case 'c':
        return convertChar(sp, out);
      case 's':
        return convertString(sp, out);
      case 'p':
        return convertPointer(sp, out);
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        return convertFloat(sp, out);
      default:
        return false;
    }
  }

  void emitInteger(const Spec& sp, std::string& out, std::string prefix, std::string digits) {
    // Zero with precision 0 prints no digits; "%#.0o" still shows "0", because the octal rule
    // below adds it back.
    if (sp.precision == 0 && digits == "0") digits.clear();
    if (sp.precision > 0 && digits.size() < static_cast<std::size_t>(sp.precision))
      digits.insert(0, sp.precision - digits.size(), '0');
    if (sp.alt && sp.conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    // An explicit precision switches off zero padding: 5 with "%08.3d" is five blanks and "005".
    emit(out, sp, prefix, digits, sp.zero && !sp.left && sp.precision < 0);
  }

  bool convertSigned(const Spec& sp, std::string& out) {
    const FormatArg* a = take();
    if (!a) return false;
    bool neg = false;
    std::uint64_t mag = 0;
    if (auto* v = std::get_if<std::int64_t>(a)) {
      std::int64_t s = asSigned(*v, sp.length);
      neg = s < 0;
      // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit in
      // int64_t.
      mag = neg ? 0 - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s);
    } else if (auto* u = std::get_if<std::uint64_t>(a)) {
      mag = *u;
    } else {
      return false;
    }
    std::string prefix = neg ? "-" : sp.plus ? "+" : sp.space ? " " : "";
    emitInteger(sp, out, prefix, digitsOf(mag, 10, false));
    return true;
  }

  bool convertUnsigned(const Spec& sp, std::string& out) {
    const FormatArg* a = take();
    if (!a) return false;
    std::uint64_t v = 0;
    if (auto* s = std::get_if<std::int64_t>(a))
      v = asUnsigned(*s, sp.length);
    else if (auto* u = std::get_if<std::uint64_t>(a))
      v = *u;
    else
      return false;
    // Unsigned arguments have not passed through asUnsigned, so they are narrowed here; for signed
    // ones this changes nothing.
    if (sp.length == Length::Char) v = static_cast<std::uint8_t>(v);
    if (sp.length == Length::Short) v = static_cast<std::uint16_t>(v);
    int base = sp.conv == 'u' ? 10 : sp.conv == 'o' ? 8 : 16;
    std::string prefix;
    // Zero gets no "0x", as in C.
    if (sp.alt && v != 0 && base == 16) prefix = sp.conv == 'X' ? "0X" : "0x";
    emitInteger(sp, out, prefix, digitsOf(v, base, sp.conv == 'X'));
    return true;
  }

  bool convertChar(const Spec& sp, std::string& out) {
    const FormatArg* a = take();
    if (!a) return false;
    char c;
    if (auto* s = std::get_if<std::int64_t>(a))
      c = static_cast<char>(*s);
    else if (auto* u = std::get_if<std::uint64_t>(a))
      c = static_cast<char>(*u);
    else
      return false;
    // The view has an explicit length of 1, so a zero character is written as a byte and does not
    // end the text.
    emit(out, sp, {}, std::string_view(&c, 1), false);
    return true;
  }

  bool convertString(const Spec& sp, std::string& out) {
    const FormatArg* a = take();
    auto* s = a ? std::get_if<std::string_view>(a) : nullptr;
    if (!s) return false;
    std::string_view body = *s;
    // A precision cuts GBK text at a character boundary, never inside one.
    if (sp.precision >= 0 && body.size() > static_cast<std::size_t>(sp.precision))
      body = body.substr(0, cutLength(body, static_cast<std::size_t>(sp.precision)));
    emit(out, sp, {}, body, false);
    return true;
  }

  bool convertPointer(const Spec& sp, std::string& out) {
    const FormatArg* a = take();
    auto* p = a ? std::get_if<const void*>(a) : nullptr;
    if (!p) return false;
    if (!*p) {
      emit(out, sp, {}, "(nil)", false);
      return true;
    }
    // Zero padding is not applied to pointers; the field is filled with blanks.
    emit(out, sp, "0x", digitsOf(reinterpret_cast<std::uintptr_t>(*p), 16, false), false);
    return true;
  }

  bool convertFloat(const Spec& sp, std::string& out) {
    const FormatArg* a = take();
    auto* d = a ? std::get_if<double>(a) : nullptr;
    if (!d) return false;
    // signbit also sees the sign of -0.0, which a comparison with 0 would miss, so -0.0 prints as
    // "-0.000000" with "%f".
    std::string prefix = std::signbit(*d) ? "-" : sp.plus ? "+" : sp.space ? " " : "";
    // Infinities and NaN are padded with blanks, since zeros before "inf" would make no sense.
    emit(out, sp, prefix, floatBody(*d, sp), sp.zero && !sp.left && std::isfinite(*d));
    return true;
  }

  const std::vector<FormatArg>& args_;
  std::size_t next_ = 0;
};

void warnBadFormat(std::string_view format, std::size_t argCount) {
  std::string line = "warning: format \"";
  line += format;
  line += "\" does not match its ";
  line += std::to_string(argCount);
  line += " argument(s)\n";
  // Written by length and not as a format, so the '%' items in the quoted text are not
  // interpreted.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// ---- parsing --------------------------------------------------------------------------------

bool isBlank(char c) {
  // A fixed set of characters, independent of the locale, unlike isspace.
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t skipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

std::size_t skipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

}  // namespace

// On a mismatch the result is the fixed text "<bad format>" and a warning goes to stderr, even
// when the caller asks for ok; ok may be null.
std::string vformat(std::string_view format, const std::vector<FormatArg>& args, bool* ok) {
  std::string out;
  Formatter f(args);
  bool good = f.run(format, out);
  if (ok) *ok = good;
  if (good) return out;
  warnBadFormat(format, args.size());
  return "<bad format>";
}

// Formats one double and drops the minus when just zeros follow it: -0.04 with "%.1f" gives "0.0",
// not "-0.0". The format must use exactly one argument, a double.
std::string fmtNoNegativeZero(std::string_view format, double v) {
  std::string s = vformat(format, {v});
  const std::size_t sign = s.find_first_not_of(' ');
  if (sign == std::string::npos || s[sign] != '-') return s;
  // end is the first character that is neither '0' nor '.'. A digit there, as in "-0.05", means
  // the value is not zero as printed, so the sign stays; a unit, as in "-0.0 mm", does not.
  const std::size_t end = s.find_first_not_of("0.", sign + 1);
  // Only zeros after the sign (the unit or text after the number may follow).
  if (end == sign + 1 ||
      (end != std::string::npos && std::isdigit(static_cast<unsigned char>(s[end]))))
    return s;
  // A padded number keeps its width.
  if (sign > 0)
    s[sign] = ' ';
  else
    s.erase(0, 1);
  return s;
}

// Reads the longest number at the start and ignores what follows, so "1.5abc" is 1.5. The extent
// is found by hand first, which keeps out words such as "inf" that from_chars would accept.
double atofC(std::string_view s) {
  std::size_t i = skipBlanks(s, 0);
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::size_t start = i;
  std::size_t intEnd = skipDigits(s, i);
  std::size_t end = intEnd;
  std::size_t fracStart = end, fracEnd = end;
  if (end < s.size() && s[end] == '.') {
    fracStart = end + 1;
    fracEnd = skipDigits(s, fracStart);
    end = fracEnd;
  }
  if (intEnd == start && fracEnd == fracStart) return 0.0;  // no digits at all
  long long exp10 = 0;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t j = end + 1;
    bool expNeg = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNeg = s[j++] == '-';
    std::size_t expEnd = skipDigits(s, j);
    // An 'e' without digits is not part of the number: "2e" and "2e+" read as 2.
    if (expEnd > j) {
      for (std::size_t k = j; k < expEnd; ++k)
        exp10 = std::min(exp10 * 10 + (s[k] - '0'), 1000000LL);
      if (expNeg) exp10 = -exp10;
      end = expEnd;
    }
  }
  double v = 0.0;
  // start lies after the sign, because from_chars refuses a plus; the sign is applied at the end.
  auto r = std::from_chars(s.data() + start, s.data() + end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow gives HUGE_VAL and underflow 0, as the classic functions do. The magnitude is
    // judged from the position of the first significant digit.
    long long firstDigit = 0;  // decimal position of the leading non-zero digit (1 = units)
    std::size_t k = start;
    while (k < intEnd && s[k] == '0') ++k;
    if (k < intEnd) {
      firstDigit = static_cast<long long>(intEnd - k);
    } else {
      std::size_t z = fracStart;
      while (z < fracEnd && s[z] == '0') ++z;
      // Counts the zeros right after the point as a negative position: "0.001" gives -2.
      firstDigit = -static_cast<long long>(z - fracStart);
    }
    // "1e400" has position 1 + 400, above 0, so it overflowed; "0.001e-400" has -2 - 400, so it
    // underflowed.
    v = firstDigit + exp10 > 0 ? HUGE_VAL : 0.0;
  }
  return neg ? -v : v;
}

// Reads leading digits and ignores the rest; without digits the result is 0. Values out of range
// stop at LLONG_MIN or LLONG_MAX.
long long atollC(std::string_view s) {
  std::size_t i = skipBlanks(s, 0);
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::size_t end = skipDigits(s, i);
  if (end == i) return 0;
  unsigned long long mag = 0;
  auto r = std::from_chars(s.data() + i, s.data() + end, mag);
  // from_chars leaves mag unchanged on overflow, so without this line a huge number would read as
  // 0.
  if (r.ec == std::errc::result_out_of_range) mag = ULLONG_MAX;
  constexpr unsigned long long kMaxPos = static_cast<unsigned long long>(LLONG_MAX);
  // A magnitude of 2^63 is LLONG_MIN itself, so returning that is exact and avoids a negation that
  // would overflow.
  if (neg) return mag > kMaxPos ? LLONG_MIN : -static_cast<long long>(mag);
  return mag > kMaxPos ? LLONG_MAX : static_cast<long long>(mag);
}

// Reads a decimal number as a whole count of tenths, without going through floating point: "12.3"
// gives 123, "5." gives 50 and ".5" gives 5. Unlike atofC it refuses text with no digits or with
// anything but blanks after the number.
std::optional<std::int64_t> parseTenths(std::string_view s) {
  std::size_t i = skipBlanks(s, 0);
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  const std::size_t intEnd = skipDigits(s, i);
  const std::size_t intDigits = intEnd - i;
  // Fifteen digits times ten stay well inside int64_t. Leading zeros count towards the limit.
  if (intDigits > 15) return std::nullopt;
  std::int64_t tenths = 0;
  for (std::size_t k = i; k < intEnd; ++k) tenths = tenths * 10 + (s[k] - '0');
  tenths *= 10;
  std::size_t j = intEnd;
  std::size_t fracDigits = 0;
  if (j < s.size() && s[j] == '.') {
    const std::size_t fracEnd = skipDigits(s, j + 1);
    fracDigits = fracEnd - (j + 1);
    // Just the first decimal counts; later ones are dropped without rounding, so "1.29" gives 12
    // and "-1.29" gives -12.
    if (fracDigits > 0) tenths += s[j + 1] - '0';
    j = fracEnd;
  }
  if (intDigits == 0 && fracDigits == 0) return std::nullopt;
  if (skipBlanks(s, j) != s.size()) return std::nullopt;
  return neg ? -tenths : tenths;
}

// Clamps to the int range instead of wrapping: "3000000000" gives INT_MAX.
int atoiC(std::string_view s) {
  return static_cast<int>(std::clamp<long long>(atollC(s), INT_MIN, INT_MAX));
}

namespace {
// Splits at commas and parses each field. Blank text gives an empty list; an empty field between
// commas is still passed to the parser, so "1,,2" gives 1, 0, 2, while "1,2," gives just 1, 2.
template <typename T, typename Parse>
std::vector<T> parseList(std::string_view s, Parse parse) {
  std::vector<T> out;
  if (skipBlanks(s, 0) == s.size()) return out;
  std::size_t i = 0;
  while (true) {
    std::size_t comma = s.find(',', i);
    std::string_view field =
        s.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    // A comma at the end adds no field.
    if (comma != std::string_view::npos || skipBlanks(field, 0) < field.size() || out.empty())
      out.push_back(parse(field));
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  return out;
}
}  // namespace

std::vector<double> parseFloatList(std::string_view s) { return parseList<double>(s, atofC); }
std::vector<int> parseIntList(std::string_view s) { return parseList<int>(s, atoiC); }

}  // namespace plat
