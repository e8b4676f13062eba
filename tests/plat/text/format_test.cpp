/*
 * Pins the text produced by plat::fmt and plat::vformat and the values returned by the plat number
 * parsers. Tables of format, value and expected text cover rounding, flags, widths and length
 * modifiers. A pseudo-random test then compares against snprintf, using exactOf and isExactTie to
 * leave out the values where the two are meant to round differently. The remaining tests cover
 * refused formats, independence from the process locale, and how the parsers treat partial, empty
 * and out-of-range text.
 */
#include "plat/core/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

struct FloatCase {
  const char* format;
  double value;
  const char* expected;
};

TEST(Format, FloatsRoundTiesAwayFromZero) {
  // 0.49999999999999994 catches rounding done by adding 0.5 and truncating, because that sum
  // already becomes 1.0 in double arithmetic. 9.5 with %.0e carries into a new digit, so the
  // exponent rises to 01.
  const FloatCase cases[] = {
      // Exact binary ties go away from zero; values stored below the tie do not.
      {"%.1f", 1.25, "1.3"},
      {"%.2f", 0.125, "0.13"},
      {"%.0f", 2.5, "3"},
      {"%.0f", 0.5, "1"},
      {"%.0f", 1.5, "2"},
      {"%.0f", -2.5, "-3"},
      {"%.1f", -0.25, "-0.3"},
      {"%2.f", 1.0, " 1"},
      {"%.2f", 2.675, "2.67"},
      {"%.2f", 1.005, "1.00"},
      {"%.1f", 0.35, "0.3"},
      {"%.0f", 0.49999999999999994, "0"},
      {"%.0f", 4503599627370495.5, "4503599627370496"},
      // %e decides ties on the scaled value.
      {"%.1e", 1.25, "1.3e+00"},
      {"%.0e", 25.0, "3e+01"},
      {"%.0e", 9.5, "1e+01"},
      {"%.2e", 1.125, "1.13e+00"},
      {"%010.3e", -1234.5, "-1.235e+03"},
      {"%.2g", 0.125, "0.13"},
      {"%.0g", 2.5, "3"},
      {"%.3g", 1.0625, "1.06"},
      // Exponents, %g choice of style, flags.
      {"%e", 0.0, "0.000000e+00"},
      {"%e", 1.5, "1.500000e+00"},
      {"%E", 1.5e-7, "1.500000E-07"},
      {"%e", 1e100, "1.000000e+100"},
      {"%e", 1e-300, "1.000000e-300"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-05"},
      {"%g", 100000.0, "100000"},
      {"%g", 1e6, "1e+06"},
      {"%g", 123456789.0, "1.23457e+08"},
      {"%G", 1e-10, "1E-10"},
      {"%g", 2.5, "2.5"},
      {"%#g", 1.0, "1.00000"},
      {"%.15g", 0.1, "0.1"},
      {"%.17g", 0.1, "0.10000000000000001"},
      {"%g", 0.0, "0"},
      {"%f", -0.0, "-0.000000"},
      {"%.3f", -0.0, "-0.000"},
      {"%.3f", -0.0001, "-0.000"},
      {"%+08.2f", 3.14159, "+0003.14"},
      {"%-8.2f|", 3.14159, "3.14    |"},
      {"% f", 1.0, " 1.000000"},
      {"%#.0f", 3.0, "3."},
      {"%#.0e", 3.0, "3.e+00"},
      {"%08.3f", -1.5, "-001.500"},
      {"%.3f", 1e20, "100000000000000000000.000"},
      {"%f", HUGE_VAL, "inf"},
      {"%5.1f", -HUGE_VAL, " -inf"},
      {"%010f", HUGE_VAL, "       inf"},
      {"%E", -HUGE_VAL, "-INF"},
      {"%f", std::nan(""), "nan"},
      {"%G", std::nan(""), "NAN"},
      {"%.3f min", 12.3456, "12.346 min"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " of " << c.value);
    // Starts as false so that the check below passes only when vformat itself reports success.
    bool ok = false;
    EXPECT_EQ(plat::vformat(c.format, {c.value}, &ok), c.expected) << c.format << " of " << c.value;
    EXPECT_TRUE(ok) << c.format;
  }
  EXPECT_EQ(plat::fmt("%.1f", 1.25f), "1.3");  // floats are promoted first
}

// glibc's exact decimal expansion of |v| (to 400 places, enough for the values used here).
struct Exact {
  std::string digits;
  std::size_t point;
};
Exact exactOf(double v) {
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.400f", std::fabs(v));
  std::string s = buf;
  std::size_t point = s.find('.');
  return {s.substr(0, point) + s.substr(point + 1), point};
}

// True when the value lies exactly half-way at the rounding position: `fixedDecimals` digits
// after the point, or else `significant` digits.
bool isExactTie(const Exact& x, int fixedDecimals, int significant) {
  const std::string& digits = x.digits;
  std::size_t point = x.point;
  std::size_t at = 0;
  if (fixedDecimals >= 0) {
    // The index of the first dropped digit, as digits holds no point character. For 2.5 with no
    // decimals, point is 1 and digits[1] is the '5' that makes it a tie.
    at = point + fixedDecimals;
  } else {
    // Significant digits count from the first nonzero one. For 0.125 at two digits, "0125..."
    // gives first = 1 and at = 3, which is the '5'. For zero the search returns npos, the sum
    // wraps round to a small index, and the '0' found there means no tie.
    std::size_t first = digits.find_first_not_of('0');
    at = first + significant;
  }
  // A tie needs a 5 with nothing but zeros after it; any later nonzero digit puts the value above
  // half-way, where both libraries round up in magnitude.
  return at < digits.size() && digits[at] == '5' &&
         digits.find_first_not_of('0', at + 1) == std::string::npos;
}

// Away from exact ties the result is the correctly rounded one, which glibc also produces.
TEST(Format, AgreesWithTheCLibraryAwayFromTies) {
  struct Kind {
    const char* format;
    int fixedDecimals, significant;  // the rounding position (-1: not this kind)
  };
  // %e keeps one digit before the point, so its significant count is the precision plus one: 3 for
  // %.2e and 7 for the default of six. For %g the precision already is the significant count, 6 by
  // default.
  const Kind kinds[] = {{"%.0f", 0, -1}, {"%.1f", 1, -1}, {"%.3f", 3, -1},   {"%.6f", 6, -1},
                        {"%f", 6, -1},   {"%.2e", -1, 3}, {"%e", -1, 7},     {"%.10e", -1, 11},
                        {"%g", -1, 6},   {"%.3g", -1, 3}, {"%.10g", -1, 10}, {"%#.4g", -1, 4},
                        {"%G", -1, 6}};
  // A constant seed, so that a failing value comes back when the test is run again.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> exp10(-12, 15);
  int ties = 0;
  for (int i = 0; i < 6000; ++i) {
    double v = mant(gen) * std::pow(10.0, exp10(gen)) * (i % 3 == 0 ? -1 : 1);
    // Rounds every fifth value to a multiple of 1/16. For example, 2.53 scales to 40.48, rounds to
    // 40 and comes back as 2.5, a tie for %.0f. Values drawn at random with a full mantissa would
    // hardly ever hit one.
    if (i % 5 == 0)
      v = std::ldexp(std::round(std::ldexp(v, 4)), -4);  // short binary fractions: many ties
    Exact x = exactOf(v);
    for (const auto& k : kinds) {
      // glibc rounds an exact tie to even, so its output cannot serve as the expected text here.
      // The case is counted instead of compared.
      if (isExactTie(x, k.fixedDecimals, k.significant)) {
        ++ties;
        continue;
      }
      char expected[512];
      std::snprintf(expected, sizeof expected, k.format, v);
      // ASSERT ends the test at the first mismatch; with 6000 values and 13 formats, EXPECT could
      // report up to 78,000 of them.
      ASSERT_EQ(plat::fmt(k.format, v), expected) << k.format << " of " << v;
    }
  }
  EXPECT_GT(ties, 100);  // the tie filter is doing something, and the rest still got compared
}

// Ties that glibc rounds to even: ours go away from zero, in both the fixed and the exponent
// styles.
TEST(Format, TiesOfLargeValues) {
  // Dropping the last 5 of .8359375 leaves an odd 7, where rounding to even and rounding away both
  // give 8. Dropping it from .8515625 leaves an even 2, so only the next check tells the two rules
  // apart.
  EXPECT_EQ(plat::fmt("%.6f", 43885830132677.8359375), "43885830132677.835938");
  EXPECT_EQ(plat::fmt("%.6f", 43885830132677.8515625),
            "43885830132677.851563");  // glibc: ...851562 (even)
  EXPECT_EQ(plat::fmt("%.1f", 999.75), "999.8");
  EXPECT_EQ(plat::fmt("%.0f", 999.5), "1000");
  // The scaled value 9.995 is a tie whose carry runs through both nines to 10.00, so the result
  // has to be rescaled to 1.00 with the exponent raised from 3 to 4.
  EXPECT_EQ(plat::fmt("%.2e", 9995.0), "1.00e+04");
  EXPECT_EQ(plat::fmt("%.3g", 9995.0), "1e+04");
  EXPECT_EQ(plat::fmt("%.4g", 1024.5), "1025");
  EXPECT_EQ(plat::fmt("%.1f", -99.95 - 0.0), "-100.0");  // 99.95 is stored above the tie
}

struct IntCase {
  const char* format;
  plat::FormatArg value;
  const char* expected;
};

TEST(Format, IntegersCharsStrings) {
  // The length modifier decides how many bits are kept: %hd of 70000 leaves the low 16, which is
  // 70000 - 65536 = 4464, and -1 prints as 8 hex digits with %x but 16 with %llx. As in C, a
  // precision cancels the 0 flag, so %05.3d pads "007" with spaces, and %.0d of zero prints
  // nothing.
  const IntCase cases[] = {
      {"%d", std::int64_t(-5), "-5"},
      {"%5d|", std::int64_t(42), "   42|"},
      {"%-5d|", std::int64_t(42), "42   |"},
      {"%05d", std::int64_t(-42), "-0042"},
      {"%+d", std::int64_t(3), "+3"},
      {"% d", std::int64_t(3), " 3"},
      {"%.3d", std::int64_t(7), "007"},
      {"%.0d", std::int64_t(0), ""},
      {"%05.3d", std::int64_t(7), "  007"},
      {"%i", std::uint64_t(18446744073709551615u), "18446744073709551615"},
      {"%lld", std::int64_t(LLONG_MIN), "-9223372036854775808"},
      {"%x", std::int64_t(255), "ff"},
      {"%#x", std::int64_t(255), "0xff"},
      {"%#X", std::uint64_t(255), "0XFF"},
      {"%#x", std::int64_t(0), "0"},
      {"%08X", std::uint64_t(0xBEEF), "0000BEEF"},
      {"%#o", std::int64_t(8), "010"},
      {"%#o", std::int64_t(0), "0"},
      {"%o", std::int64_t(8), "10"},
      // Negative values print as their own width would in C.
      {"%x", std::int64_t(-1), "ffffffff"},
      {"%u", std::int64_t(-1), "4294967295"},
      {"%llx", std::int64_t(-1), "ffffffffffffffff"},
      {"%I64X", std::int64_t(-2), "FFFFFFFFFFFFFFFE"},
      {"%hx", std::int64_t(-1), "ffff"},
      {"%hd", std::int64_t(70000), "4464"},
      {"%c", std::int64_t('A'), "A"},
      {"%3c|", std::int64_t('A'), "  A|"},
      {"%-3c|", std::int64_t('A'), "A  |"},
      {"%s", std::string_view("abc"), "abc"},
      {"%5s|", std::string_view("abc"), "  abc|"},
      {"%-5s|", std::string_view("abc"), "abc  |"},
      {"%.2s", std::string_view("abc"), "ab"},
      // A precision never cuts a GBK character in half.
      {"%.3s", std::string_view("\xd6\xd0\xce\xc4"), "\xd6\xd0"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const IntCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << c.format);
    EXPECT_EQ(plat::vformat(c.format, {c.value}), c.expected) << c.format;
  }
  EXPECT_EQ(plat::fmt("100%%"), "100%");
  EXPECT_EQ(plat::fmt("%s=%d", std::string("n"), 3), "n=3");
  EXPECT_EQ(plat::fmt("%c%c", 'o', 'k'), "ok");
  // bool and unsigned char count as integers, so 200 prints as a number and not as a character.
  EXPECT_EQ(plat::fmt("%d %u", true, static_cast<unsigned char>(200)), "1 200");
}

TEST(Format, AxisNumbersShowNoNegativeZero) {
  const struct {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"%3.2f", -0.001, "0.00"},      // a scale that starts a hair below zero
      {"%3.2f", -0.0, "0.00"},        // a true negative zero
      {"%3.3f", -0.0004, "0.000"},    // the report picture's Y labels
      {"%8.2f", -0.001, "    0.00"},  // padding keeps its width
      {"%.2f min", -0.001, "0.00 min"}, {"%.0f", -0.3, "0"},
      {"%e", -1e-30, "-1.000000e-30"},  // not zero at this precision
      {"%3.2f", -0.005, "-0.01"},       {"%3.2f", -10.0, "-10.00"},
      {"%.3f", -0.4, "-0.400"},         {"%3.2f", 0.0, "0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(plat::fmtNoNegativeZero(c.format, c.value), c.expected) << c.value;
  }
}

TEST(Format, StarWidthAndPrecision) {
  EXPECT_EQ(plat::fmt("%*d|", 5, 42), "   42|");
  EXPECT_EQ(plat::fmt("%-*d|", 5, 42), "42   |");
  EXPECT_EQ(plat::fmt("%*d|", -5, 42), "42   |");  // a negative width means left-aligned
  EXPECT_EQ(plat::fmt("%.*f", 2, 3.14159), "3.14");
  EXPECT_EQ(plat::fmt("%.*f", -1, 3.14159), "3.141590");  // negative precision: as if omitted
  // Stars take their arguments from left to right ahead of the value: width 8, precision 1, then
  // 1.25, giving "1.3" behind five spaces.
  EXPECT_EQ(plat::fmt("%*.*f|", 8, 1, 1.25), "     1.3|");
  EXPECT_EQ(plat::fmt("%.*s", 1, "xyz"), "x");
}

TEST(Format, CharArraysAndNullPointers) {
  const char field[4] = {'a', 'b', 'c', 'd'};  // full fixed field without a terminator
  // The array length has to bound the read. If the field decayed to a plain pointer, the search
  // for a terminator would run past its four bytes.
  EXPECT_EQ(plat::fmt("%s", field), "abcd");
  const char shorter[8] = "ab";
  // Within an array the text ends at the first null byte, so the six zero bytes of padding are not
  // printed.
  EXPECT_EQ(plat::fmt("[%s]", shorter), "[ab]");
  const char* none = nullptr;
  EXPECT_EQ(plat::fmt("%s", none), "(null)");
}

TEST(Format, MismatchesGiveBadFormatAndOneWarning) {
  struct Bad {
    const char* format;
    std::vector<plat::FormatArg> args;
  };
  const Bad cases[] = {
      {"%d", {1.5}},
      {"%f", {std::int64_t(1)}},
      {"%s", {std::int64_t(5)}},
      {"%d", {std::string_view("x")}},
      {"%c", {2.0}},
      {"%d", {}},                                         // missing argument
      {"%d", {std::int64_t(1), std::int64_t(2)}},         // extra argument
      {"plain", {std::int64_t(1)}},                       // extra argument
      {"%n", {std::int64_t(1)}},                          // refused conversion
      {"%y", {std::int64_t(1)}},                          // unknown conversion
      {"50%", {}},                                        // cut-off conversion
      {"%*d", {1.0, std::int64_t(1)}},                    // width not an integer
      {"%*d", {std::int64_t(1000000), std::int64_t(1)}},  // absurd width
      {"%p", {std::int64_t(1)}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Bad& c = cases[i];
    SCOPED_TRACE(testing::Message()
                 << "row " << i << ": " << c.format << " with " << c.args.size() << " arguments");
    // Capturing has to start before the call, since the warning is written to stderr while vformat
    // runs.
    testing::internal::CaptureStderr();
    // Starts as true, so the later check proves that vformat clears the flag on failure.
    bool ok = true;
    EXPECT_EQ(plat::vformat(c.format, c.args, &ok), "<bad format>") << c.format;
    EXPECT_FALSE(ok);
    std::string err = testing::internal::GetCapturedStderr();
    // Each warning ends in a newline, so one newline means one warning. The next check wants the
    // format text in it, which lets a reader of the log find the faulty call.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.format), std::string::npos) << err;
  }
}

TEST(Format, IgnoresTheProcessLocale) {
  // Copied because a later setlocale call may overwrite the string it returned.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  char c[32];
  std::snprintf(c, sizeof c, "%.1f", 1.5);
  std::string native = c;
  std::string ours = plat::fmt("%.2f %g %e", 1234.5, 0.5, 2.0);
  double parsed = plat::atofC("2.5");
  // Everything that depends on the locale has been computed by now, so it is restored before the
  // checks run.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(native, "1,5");  // the locale is really active
  EXPECT_EQ(ours, "1234.50 0.5 2.000000e+00");
  EXPECT_EQ(parsed, 2.5);
}

TEST(Parse, Floats) {
  // The longest valid prefix counts, and text without one gives 0. An exponent without digits is
  // dropped, so "1e+" is 1. Unlike strtod, hex, "inf" and "nan" are not recognised: "0x1A" stops
  // after its leading 0.
  const std::pair<const char*, double> cases[] = {
      {"  3.5xyz", 3.5},
      {"-1e3", -1000},
      {"1e", 1},
      {"1e+", 1},
      {"2E-2x", 0.02},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"abc", 0},
      {"+2.5", 2.5},
      {"0x1A", 0},
      {"inf", 0},
      {"nan", 0},
      {"\t\n 7", 7},
      {"1,5", 1},
      {"- 1", 0},
      {"", 0},
      {"--1", 0},
      {"1e-400", 0},
      {"0.000000e+00", 0},
      {"1.7976931348623157e308", DBL_MAX},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(plat::atofC(text), expected) << text;
  }
  EXPECT_EQ(plat::atofC("1e400"), HUGE_VAL);
  // The exponent has more digits than a 64-bit integer can hold, so it must saturate and not wrap
  // while it is read.
  EXPECT_EQ(plat::atofC("-1e99999999999999999999"), -HUGE_VAL);
  EXPECT_EQ(plat::atofC("0.0000001e-99999"), 0.0);
  // -0.0 == 0.0 is true, so only signbit can show that the sign survived.
  EXPECT_TRUE(std::signbit(plat::atofC("-0")));
}

TEST(Parse, Integers) {
  // Values out of range stop at the nearest limit and do not wrap; a fraction is cut off, so
  // "12.9" gives 12.
  const std::pair<const char*, int> cases[] = {
      {"42abc", 42},
      {" -17", -17},
      {"+8", 8},
      {"12.9", 12},
      {"+", 0},
      {"x1", 0},
      {"", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(plat::atoiC(text), expected) << text;
  }
  EXPECT_EQ(plat::atollC("9223372036854775807"), LLONG_MAX);
  EXPECT_EQ(plat::atollC("9223372036854775808"), LLONG_MAX);
  // The negative limit is one larger in magnitude than the positive one, so this text is in range
  // although its digits alone would overflow a signed 64-bit value.
  EXPECT_EQ(plat::atollC("-9223372036854775808"), LLONG_MIN);
  EXPECT_EQ(plat::atollC("-99999999999999999999999"), LLONG_MIN);
}

TEST(Parse, TenthsExactly) {
  // Digits after the first decimal are cut, not rounded, so 2.59 gives 25. Unlike atofC, the whole
  // text apart from surrounding blanks must be a number, or the result is nullopt. Fifteen integer
  // digits are accepted and sixteen refused.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"80.0", 800},
      {"80.5", 805},
      {"80", 800},
      {" 2.3 ", 23},
      {"2.55", 25},
      {"2.59", 25},
      {"-0.5", -5},
      {"-.5", -5},
      {"+1.", 10},
      {"0", 0},
      {"180.0", 1800},
      {"6.0", 60},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e2", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"1,5", std::nullopt},
      {"1234567890123456", std::nullopt},
      {"123456789012345.9", 1234567890123459},
  };
  for (const auto& [text, tenths] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(plat::parseTenths(text), tenths);
  }
}

TEST(Parse, Lists) {
  EXPECT_EQ(plat::parseFloatList("1, 2.5,3"), (std::vector<double>{1, 2.5, 3}));
  EXPECT_EQ(plat::parseFloatList(""), std::vector<double>{});
  EXPECT_EQ(plat::parseFloatList("  "), std::vector<double>{});
  // An empty item between commas counts as 0, whereas a trailing comma adds no item.
  EXPECT_EQ(plat::parseFloatList("1,,2"), (std::vector<double>{1, 0, 2}));
  EXPECT_EQ(plat::parseFloatList("1,2,"), (std::vector<double>{1, 2}));
  EXPECT_EQ(plat::parseIntList(" 7"), std::vector<int>{7});
  EXPECT_EQ(plat::parseIntList("1, -2 ,x,99999999999"), (std::vector<int>{1, -2, 0, INT_MAX}));
}

}  // namespace
