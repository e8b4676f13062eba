/*
 * Runs small numeric, axis, search, text and unit functions against fixed inputs and expected
 * results. Many of the values sit on either side of a limit: a comparison tolerance, the range of
 * int, the end of a vector, a missing list entry. Where a function returns results through its
 * arguments, the variables often hold a marker such as -100 beforehand, so that an output left
 * alone can be told from one that was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/axis_scale.h"
#include "data/float_math.h"
#include "data/path_names.h"
#include "data/sample_search.h"
#include "data/text_lists.h"
#include "data/time_text.h"
#include "data/units.h"
#include "data/records.h"
#include "tests/support/case_name.h"

using namespace kv;

TEST(Helpers, FloatComparisons) {
  // A difference of about 0.9 millionths still counts as equal, one of about 2.1 millionths does
  // not.
  EXPECT_EQ(FloatEqual(1.4f, 1.4000009f), 1);
  EXPECT_EQ(FloatEqual(1.4f, 1.4000021f), 0);
  // 1e-39 lies below the smallest normal float, about 1.2e-38, and counts as equal to zero; 1e-30
  // does not.
  EXPECT_EQ(FloatEqualExact(0.0f, 1e-39f), 1);
  EXPECT_EQ(FloatEqualExact(0.0f, 1e-30f), 0);
  EXPECT_EQ(FloatNear(1.0f, 1.0009f), 1);
  EXPECT_EQ(FloatNear(1.0f, 1.0011f), 0);
  // The limit itself is still in range; a signal must exceed 1000.
  EXPECT_TRUE(IsSignalOverRange(1000.5f));
  EXPECT_FALSE(IsSignalOverRange(1000.0f));
}

TEST(Helpers, Rounding) {
  // Halves are rounded away from zero on both sides.
  EXPECT_EQ(RoundToInt(-2.5f), -3);
  EXPECT_EQ(RoundToInt(2.5f), 3);
  // This is the float just below one half. Adding 0.5f to it gives exactly 1.0f, so a plain
  // add-and-truncate in float would return 1.
  EXPECT_EQ(RoundToInt(0.49999997f), 0);
  // Values beyond the range of int, infinity included, stop at its limits, and NaN gives 0; a bare
  // cast would be undefined for them.
  EXPECT_EQ(RoundToInt(3e9f), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundToInt(-3e9f), std::numeric_limits<int>::min());
  EXPECT_EQ(RoundToInt(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundToInt(std::nanf("")), 0);
  EXPECT_EQ(RoundToShort(1234.5f), 1235);
  // Here the value wraps and does not stop at a limit: 40000 becomes -25536.
  EXPECT_EQ(RoundToShort(40000.0f), static_cast<std::int16_t>(40000 - 65536));  // 16-bit word
  // A request for 7 decimals gives the result of 4, and below a request for -1 gives that of 0:
  // 1.23456 becomes 1.2346 and 2.6 becomes 3.
  EXPECT_FLOAT_EQ(RoundToDecimals(1.23456f, 7), 1.2346f);
  EXPECT_FLOAT_EQ(RoundToDecimals(-1.25f, 1), -1.3f);
  EXPECT_FLOAT_EQ(RoundToDecimals(2.6f, -1), 3.0f);
  // Zero comes out as +0 (a -0 axis limit was stored with its sign bit in every header).
  for (float x : {0.0f, -0.0f, -0.0004f, 0.0004f})
    EXPECT_FALSE(std::signbit(RoundToDecimals(x, 3))) << x;

  struct Case {
    float x;
    int step;
    bool up;
    int expected;
  };
  // Up and down go by value, not by magnitude: -7.2 goes up to -5 and down to -10. The fraction is
  // dropped, so 7.9 up to a multiple of 1 gives 7. A step of 0 must not divide; it gives the whole
  // number back.
  for (const Case& c :
       {Case{23.9f, 5, true, 25}, Case{23.9f, 5, false, 20}, Case{-7.2f, 5, true, -5},
        Case{-7.2f, 5, false, -10}, Case{20.0f, 5, true, 20}, Case{20.0f, 5, false, 20},
        Case{7.9f, 1, true, 7}, Case{0.0f, 5, true, 0}, Case{7.0f, 0, true, 7}}) {
    SCOPED_TRACE(testing::Message()
                 << c.x << (c.up ? " up" : " down") << " to a multiple of " << c.step);
    EXPECT_EQ(RoundToMultiple(c.x, c.step, c.up), c.expected)
        << c.x << " " << c.step << " " << c.up;
  }
}

namespace {
struct WidenCase {
  float max, min, newMax, newMin;
};
// googletest finds this function by argument lookup; without it a failing case would be printed as
// raw bytes.
void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.min << ".." << c.max; }
// Each row lists the maximum before the minimum. The limits move outwards to integers with a
// margin: 0..100 becomes -2..102, and 2..5 becomes 1..6 although both ends were integers already.
// Equal limits still get a span, so -2.5 alone becomes -3..-2.
const WidenCase kWidenCases[] = {{9.95f, 0.05f, 11, -1},
                                 {5.0f, 2.0f, 6, 1},
                                 {5.3f, 2.7f, 6, 2},
                                 {-2.5f, -2.5f, -2, -3},
                                 {100.0f, 0.0f, 102, -2}};

class HelpersWiden : public ::testing::TestWithParam<WidenCase> {};

}  // namespace

TEST_P(HelpersWiden, WidenRangeToIntegers) {
  const WidenCase& c = GetParam();
  float max = c.max, min = c.min;
  WidenRangeToIntegers(max, min);
  EXPECT_EQ(max, c.newMax) << c.max << ".." << c.min;
  EXPECT_EQ(min, c.newMin) << c.max << ".." << c.min;
}
INSTANTIATE_TEST_SUITE_P(Ranges, HelpersWiden, ::testing::ValuesIn(kWidenCases),
                         [](const ::testing::TestParamInfo<WidenCase>& i) {
                           return kv::test::caseName(i.index,
                                                     testing::PrintToString(i.param.min) + " to " +
                                                         testing::PrintToString(i.param.max));
                         });

TEST(Helpers, AxisDivisionsAndSteps) {
  struct Div {
    float span;
    int expected;
  };
  // Zero, negative, tiny, infinite and huge spans fall back to 10 divisions. Otherwise the count
  // gives an even step: 40 is cut into 8 parts of 5, and 92 into 23 parts of 4. 2.9995 is treated
  // like 3, so a slightly inexact span does not change the axis.
  for (const Div& d : {Div{0, 10}, Div{3.0f, 6}, Div{2.9995f, 6}, Div{40, 8}, Div{92, 23},
                       Div{300, 6}, Div{500, 10}, Div{0.3f, 6}, Div{1.5f, 10}, Div{7, 7},
                       Div{1500, 10}, Div{4200, 7}, Div{20000, 10}, Div{-5, 10}, Div{0.0002f, 10},
                       Div{std::numeric_limits<float>::infinity(), 10}, Div{1e30f, 10}}) {
    SCOPED_TRACE(testing::Message() << "span " << d.span);
    EXPECT_EQ(GetAxisDivisions(d.span), d.expected) << d.span;
  }
  struct Step {
    float x;
    float expected;
  };
  // Usable inputs give 1 or 5 times a power of ten: 7 gives 1, 30 gives 5. Zero, negative values
  // and 0.00001 give 1, so the step is never zero. The last rows go up close to the largest float.
  for (const Step& s :
       {Step{3, 0.5f}, Step{7, 1}, Step{10, 5}, Step{30, 5}, Step{1, 0.1f}, Step{0.5f, 0.05f},
        Step{0, 1}, Step{-3, 1}, Step{0.1f, 0.01f}, Step{0.00003f, 0.000005f}, Step{0.00001f, 1},
        Step{2e9f, 5e8f}, Step{7e9f, 1e9f}, Step{2e12f, 5e11f}, Step{3e38f, 5e37f}}) {
    SCOPED_TRACE(testing::Message() << "tick step of " << s.x);
    EXPECT_FLOAT_EQ(GetAxisTickStep(s.x), s.expected) << s.x;
  }
  EXPECT_EQ(GetRoundStep(-9.9f), 1);
  EXPECT_EQ(GetRoundStep(499), 50);
  EXPECT_EQ(GetRoundStep(20000), 5000);
}

TEST(Helpers, VectorSearches) {
  const std::vector<float> v{3, 1, 4, 1, 5, 9, 2, 6, 9};
  float lo = -100, hi = -100;
  // An empty vector leaves both outputs as they were.
  GetMinMax({}, lo, hi);
  EXPECT_EQ(lo, -100);
  GetMinMax(v, lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 9);

  // The end index is exclusive: the 9 at index 5 is not looked at, so the maximum is 5.
  EXPECT_TRUE(GetMinMaxInRange(v, 2, 5, lo, hi));  // 4, 1, 5
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 5);
  EXPECT_TRUE(GetMinMaxInRange(v, 7, 100, lo, hi));  // clipped to the size
  EXPECT_EQ(hi, 9);
  lo = hi = -100;
  // A start at the size, a negative start or an empty vector is refused, and the outputs keep
  // their values.
  EXPECT_FALSE(GetMinMaxInRange(v, 9, 12, lo, hi));
  EXPECT_FALSE(GetMinMaxInRange(v, -1, 3, lo, hi));
  EXPECT_FALSE(GetMinMaxInRange({}, 0, 1, lo, hi));
  EXPECT_EQ(lo, -100);

  float m = 0;
  int at = -1;
  EXPECT_TRUE(GetMaxInRange(v, 0, 8, m, at));
  EXPECT_EQ(m, 9);
  EXPECT_EQ(at, 5);  // the first of equal values
  EXPECT_TRUE(GetMinInRange(v, 2, 100, m, at));
  // The position counts from the start of the vector, not from the start of the range.
  EXPECT_EQ(at, 3);
  at = -1;
  // Equal bounds make an empty range, which has no maximum.
  EXPECT_FALSE(GetMaxInRange(v, 4, 4, m, at));
  EXPECT_FALSE(GetMaxInRange(v, 20, 30, m, at));
  EXPECT_EQ(at, -1);
}

TEST(Helpers, OverlapRange) {
  int lo = 10, hi = 50;
  OverlapRange(lo, hi, 30, 80);
  EXPECT_EQ(lo, 50);
  EXPECT_EQ(hi, 30);
  lo = 30, hi = 80;
  OverlapRange(lo, hi, 10, 50);
  EXPECT_EQ(lo, 30);
  EXPECT_EQ(hi, 50);
  lo = hi = 4;
  OverlapRange(lo, hi, 4, 4);
  EXPECT_EQ(lo, 4);
}

TEST(Helpers, FindByName) {
  std::vector<ComponentRow> rows{ComponentRow("a"), ComponentRow("B"), ComponentRow("B")};
  // The first of two equal names is found, and the letter case must match.
  EXPECT_EQ(FindByName(rows, "B", &ComponentRow::CompName), 1);
  EXPECT_EQ(FindByName(rows, "b", &ComponentRow::CompName), -1);
  EXPECT_EQ(FindByName(std::vector<std::string>{"x", "y"}, "y"), 1);
}

TEST(Helpers, NumberLists) {
  float f[4] = {-1, -1, -1, -1};
  // The array has four places, so the fifth number is dropped; the empty entry between the commas
  // takes a place and reads as 0.
  EXPECT_EQ(ParseFloatList("1.5,2,,3.25,9", f), 4);
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(f[2], 0.0f);
  EXPECT_EQ(f[3], 3.25f);
  int i[4] = {7, 7, 7, 7};
  // A trailing comma opens no further entry, so the third place keeps its 7.
  EXPECT_EQ(ParseIntList("1,2,", i), 2);
  EXPECT_EQ(i[2], 7);
  EXPECT_EQ(ParseIntList("", i), 0);
  EXPECT_EQ(i[0], 1);
  EXPECT_EQ(ParseIntList(std::string(70, '1').substr(0, 63) + "9", i), 1);  // cut to 63 characters
  // 63 digits are far beyond int, so the value stops at its maximum.
  EXPECT_EQ(i[0], std::numeric_limits<int>::max());
}

TEST(Helpers, TimeAndDateTexts) {
  // Hours do not wrap at a day: 90061 s is 25 h, 1 min and 1 s.
  EXPECT_EQ(FormatSecondsHms(90061), "25:01:01");
  EXPECT_EQ(FormatSecondsShort(3599), "59:59");
  EXPECT_EQ(FormatSecondsShort(3600), "01:00:00");
  EXPECT_EQ(FormatYymmddDate(140305), "2014-03-05");
  // As a number the date loses its leading zero: 10101 stands for 010101.
  EXPECT_EQ(FormatYymmddDate(10101), "2001-01-01");
}

TEST(Helpers, TextLinesAndPaths) {
  EXPECT_EQ(CountTextLines(""), 1);
  EXPECT_EQ(CountTextLines("a\nb\nc"), 3);
  EXPECT_EQ(CountTextLines("\na\nb"), 1);
  EXPECT_EQ(GetTextLine("one\r\ntwo\r\nthree", 2), "two");
  EXPECT_EQ(GetTextLine("one\r\ntwo\r\nthree", 3), "three");
  // Line numbers start at 1; 0 and numbers past the last line give an empty text.
  EXPECT_EQ(GetTextLine("one\r\ntwo\r\nthree", 4), "");
  EXPECT_EQ(GetTextLine("one\r\ntwo", 0), "");
  EXPECT_EQ(GetTextLine("\r\ntwo", 1), "\r\ntwo");
  EXPECT_EQ(GetTextLine("\r\ntwo", 2), "");

  EXPECT_EQ(GetFileNameOfPath("D:\\data\\run-12.src"), "run-12.src");
  EXPECT_EQ(GetFileNameOfPath("/home/a/b.src"), "b.src");
  EXPECT_EQ(GetFileNameOfPath("plain"), "plain");
  // 0x5C as the trail byte of a double-byte character does not separate.
  EXPECT_EQ(GetFileNameOfPath("D:\\\x95\x5C.src"), "\x95\x5C.src");
  // The title is not the name without its extension: run-12.src gives just 12, and run gives an
  // empty text.
  EXPECT_EQ(GetFileTitleOfPath("D:\\data\\run-12.src"), "12");
  EXPECT_EQ(GetFileTitleOfPath("D:\\data\\run"), "");
}

TEST(Helpers, UnitsAndModules) {
  EXPECT_EQ(ConcUnitName(0), "%");
  EXPECT_EQ(ConcUnitName(13), "ug/m3");
  // Unit numbers run from 0 to 13; others give an empty name.
  EXPECT_EQ(ConcUnitName(14), "");
  EXPECT_EQ(ConcUnitName(-1), "");
  EXPECT_FALSE(IsVolumeConcUnit(0));
  EXPECT_TRUE(IsVolumeConcUnit(12));
  EXPECT_TRUE(IsMassUnit(7));
  EXPECT_TRUE(IsFractionUnit(10));
  EXPECT_FALSE(IsFractionUnit(11));
  EXPECT_EQ(ModuleIndexFromAddress(0x92), 4);
  EXPECT_EQ(ModuleIndexFromAddress(0x11), 5);
  EXPECT_EQ(ModuleIndexFromAddress(0x21), 0);
}
