#include "plat/core/gbk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using plat::gbk;

// "中文" in GBK, and a pair whose trail byte is an ASCII letter.
const gbk kZhongWen = "\xd6\xd0\xce\xc4";
const gbk kPairA = "\x81\x41";

// True when s ends inside a character (a lead byte without its trail), walking from the start.
bool endsWithLoneLead(std::string_view s) {
  std::size_t i = 0;
  bool lone = false;
  while (i < s.size()) {
    bool lead = plat::isLeadByte(static_cast<unsigned char>(s[i]));
    bool pair = lead && i + 1 < s.size() && plat::isTrailByte(static_cast<unsigned char>(s[i + 1]));
    lone = lead && !pair;
    i += pair ? 2 : 1;
  }
  return lone;
}

TEST(Gbk, CutsAtCharacterBoundaries) {
  struct Case {
    gbk text;
    std::size_t max;
    std::size_t expected;
  };
  const Case cases[] = {
      {"ab", 5, 2},
      {kZhongWen, 3, 2},
      {kZhongWen, 4, 4},
      {"a" + kZhongWen, 2, 1},
      {kZhongWen, 1, 0},
      {kPairA, 1, 0},
      {"\xd6\xd0"
       "a",
       3, 3},
      {"ab\x81", 10, 2},       // a lone lead byte at the end is dropped
      {"\x81 a", 3, 3},        // an invalid lead byte inside the text stays
      {"\x81\x81\x81", 3, 2},  // trail bytes overlap lead bytes: walk from the start
      {"", 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " cut to " << c.max);
    EXPECT_EQ(plat::cutLength(c.text, c.max), c.expected) << c.text << " " << c.max;
  }

  const gbk mixed =
      "a\xd6\xd0"
      "b\x81\x41\x81\x81\x81\x7f"
      "cd\xce\xc4\x81";
  for (std::size_t max = 0; max <= mixed.size() + 1; ++max) {
    SCOPED_TRACE(testing::Message() << "mixed text cut to " << max);
    gbk cut = plat::cutGbk(mixed, max);
    EXPECT_LE(cut.size(), max);
    EXPECT_FALSE(endsWithLoneLead(cut)) << max;
    EXPECT_EQ(cut, mixed.substr(0, cut.size()));
  }
}

TEST(Gbk, FixedFields) {
  char field[5];
  std::memset(field, 'x', sizeof field);
  plat::setField(field, "ab" + kZhongWen);
  EXPECT_EQ(std::string(field, 5), std::string("ab\xd6\xd0\0", 5));

  char wide[8];
  std::memset(wide, 'x', sizeof wide);
  plat::setField(wide, "ab");
  EXPECT_EQ(std::string(wide, 8), std::string("ab\0\0\0\0\0\0", 8));
  EXPECT_EQ(plat::getField(wide), "ab");

  const char full[3] = {'a', 'b', 'c'};  // no terminator: the field ends with the array
  EXPECT_EQ(plat::getField(full), "abc");
  plat::setField(field, 0, "ignored");  // a zero width writes nothing
}

TEST(Gbk, DecodingNeverFails) {
  const std::pair<gbk, std::string> cases[] = {
      {kZhongWen, "中文"},
      {"ab\xd6", "ab\uFFFD"},  // lone lead byte at the end
      {"\x80", "€"},           // code page 936 single byte
      {"\xff"
       "a",
       "\uFFFD"
       "a"},
      {"\x81 x", "\uFFFD x"},  // lead byte without a trail byte
      {"\x81\x7f", "\uFFFD\x7f"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(testing::PrintToString(in));
    EXPECT_EQ(plat::gbkToUtf8(in), out) << in;
  }
  std::string longText;
  for (int i = 0; i < 2000; ++i) longText += kZhongWen + "x";
  std::string decoded = plat::gbkToUtf8(longText);
  EXPECT_EQ(decoded.size(), 2000u * 7);
}

TEST(Gbk, EncodingMarksWhatGbkLacks) {
  bool lossless = false;
  EXPECT_EQ(plat::utf8ToGbk("中文 ok", &lossless), kZhongWen + " ok");
  EXPECT_TRUE(lossless);
  EXPECT_EQ(plat::utf8ToGbk("a\U0001F600b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(plat::utf8ToGbk("a\xff"
                            "b",
                            &lossless),
            "a?b");  // malformed UTF-8
  EXPECT_FALSE(lossless);
  EXPECT_EQ(plat::utf8ToGbk("ab\xe4\xb8", &lossless), "ab?");  // UTF-8 sequence cut at the end
  EXPECT_FALSE(lossless);
  EXPECT_EQ(plat::utf8ToGbk("\xe4\xb8x\x80y"), "?x?y");  // lead without its last byte; stray byte
  EXPECT_EQ(plat::utf8ToGbk("\xed\xa0\x80z"), "?z");     // an encoded surrogate is one character
  EXPECT_EQ(plat::gbkToUtf8(plat::utf8ToGbk("色谱工作站")), "色谱工作站");
}

TEST(Gbk, CaseFoldingNeverTouchesTrailBytes) {
  EXPECT_EQ(plat::toLowerGbk(kPairA + "AB"), kPairA + "ab");
  EXPECT_EQ(plat::toUpperGbk("\x81\x61"
                             "x"),
            "\x81\x61"
            "X");
  EXPECT_EQ(plat::toLowerGbk("\x81 A"), "\x81 a");  // lead byte without trail: 'A' is a letter
  EXPECT_NE(plat::compareNoCase(kPairA, "\x81\x61"), 0);
  EXPECT_FALSE(plat::equalsNoCase(kPairA, "\x81\x61"));
  EXPECT_TRUE(plat::equalsNoCase("ABC" + kZhongWen, "abc" + kZhongWen));
  EXPECT_LT(plat::compareNoCase("a", "B"), 0);
  EXPECT_GT(plat::compareNoCase("b", "A"), 0);
  EXPECT_LT(plat::compareNoCase("ab", "AB\x81"), 0);
  EXPECT_GT(plat::compareNoCase("\xd6\xd0", "z"), 0);  // bytes compare unsigned
}

TEST(Gbk, SearchStepsByCharacters) {
  struct Case {
    gbk hay, needle;
    bool ignoreCase;
    std::size_t expected;
  };
  const std::size_t npos = std::string_view::npos;
  const Case cases[] = {
      {"\x81\x73s", "s", false, 2},  // the trail byte 's' is not a match
      {"\x81\x73", "s", false, npos},
      {kZhongWen, "\xd0\xce", false, npos},  // straddles two characters
      {"\xd6\xd0", "\xd6", false, npos},     // would end inside a character
      {"\x81\x53S", "s", true, 2},
      {"abcABC", "CA", true, 2},
      {"x" + kZhongWen, kZhongWen.substr(2), false, 3},
      {"abc", "", false, 0},
      {"ab", "abc", false, npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(c.needle) << " in " << testing::PrintToString(c.hay)
                 << (c.ignoreCase ? ", any case" : ""));
    EXPECT_EQ(plat::findGbk(c.hay, c.needle, c.ignoreCase), c.expected) << c.hay << "/" << c.needle;
  }
}

TEST(Gbk, LineEnds) {
  EXPECT_EQ(plat::toCrLf("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(plat::fromCrLf("a\r\nb\rc\r\n"), "a\nb\rc\n");
  EXPECT_EQ(plat::fromCrLf(plat::toCrLf("\n\nx")), "\n\nx");
}

}  // namespace
