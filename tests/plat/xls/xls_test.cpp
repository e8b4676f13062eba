// Workbooks written by plat::xls, read back with Debian's python3-xlrd and walked record by
// record.
#include "plat/core/xls.h"
#include "tests/support/xls_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/core/files.h"
#include "tests/support/temp_home.h"

namespace {

using plat::xls::Font;
using plat::xls::HAlign;
using plat::xls::VAlign;
using plat::xls::Workbook;

// Encodes UTF-16 as UTF-8 so that expected texts can be compared with the reader's output.
std::string utf8(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Joins a surrogate pair into one code point and steps over its second half: D83D DE00 gives
    // 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // For U+5CF0 the three bytes are E5 B3 B0: the top 4 bits, then 6 and 6.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the high byte.
// The caller must keep at + 1 inside the string.
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t le32(const std::string& b, std::size_t at) {
  return le16(b, at) | std::uint32_t{le16(b, at + 2)} << 16;
}

struct Record {
  std::uint16_t type;
  std::string payload;
  std::size_t streamOffset;  // of the record header
};

// The records of the Workbook stream, which this writer lays in consecutive sectors after the
// header.
std::vector<Record> records(const std::string& file) {
  // Offset 48 of the compound file header holds the number of the first directory sector. Sector n
  // starts at 512 + 512 * n, because the header fills the first 512 bytes.
  const std::uint32_t dirSector = le32(file, 48);
  const std::size_t dir = 512 + 512 * std::size_t{dirSector};
  // Directory entries are 128 bytes long and the first is the root, so this reads the size field,
  // at offset 120, of the second entry: the Workbook stream.
  const std::uint32_t streamSize = le32(file, dir + 128 + 120);
  std::vector<Record> out;
  std::size_t at = 512;
  // Continues while a whole 4-byte record header, type and length, still fits in the stream.
  while (at + 4 <= 512 + streamSize) {
    const std::uint16_t type = le16(file, at), len = le16(file, at + 2);
    if (type == 0 && len == 0) break;  // padding after the last EOF
    // Subtracting the 512 header bytes turns a file position into a stream position, which is what
    // EXTSST entries refer to.
    out.push_back({type, file.substr(at + 4, len), at - 512});
    at += 4 + len;
  }
  return out;
}

// Ends each line with a line end, the last one too, as the reader's output does.
std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// The workbook a result export writes: a title row and one row per peak.
TEST(Xls, ResultTableReadsBackWithNamesFontsFormatsWidthsAndAlignments) {
  kv::test::TempHome dir;
  const std::string path = dir / "result.xls";
  // Copied into a string because a later setlocale call may overwrite the buffer the pointer
  // refers to. Saving must leave the process locale as it was.
  const std::string localeBefore = std::setlocale(LC_ALL, nullptr);

  Workbook book;
  auto& sheet = book.addSheet(u"分析结果");
  // The empty font name and the empty number format read back as Arial and General. Font heights
  // in .xls are twentieths of a point, so 250 is 12.5 points.
  const auto title = book.addStyle(Font{u"", 250, 900}, u"", HAlign::center, VAlign::center);
  const Font body{u"Times New Roman", 250, 400};
  const auto integer = book.addStyle(body, u"0", HAlign::center, VAlign::center);
  const auto textCol = book.addStyle(body, u"@", HAlign::center, VAlign::center);
  const auto f3 = book.addStyle(body, u"0.000", HAlign::right, VAlign::center);
  const auto f1 = book.addStyle(body, u"0.0", HAlign::right, VAlign::center);
  const auto f4 = book.addStyle(body, u"0.0000", HAlign::right, VAlign::center);
  const std::u16string captions[] = {u"峰序",        u"组分名",   u"保留时间[min]",
                                     u"半峰宽[min]", u"峰高[uV]", u"峰面积[uV*s]",
                                     u"峰面积[%]",   u"含量",     u"峰类型"};
  for (int c = 0; c < 9; ++c) ASSERT_TRUE(sheet.text(0, c, captions[c], title));
  // Widths count 1/256 of a character, so 4000 is about 15.6 characters. Column 0 is left alone,
  // and the expected output has no width line for it.
  for (int c = 1; c <= 6; ++c) ASSERT_TRUE(sheet.setColWidth(c, 4000));
  for (int c = 7; c <= 8; ++c) ASSERT_TRUE(sheet.setColWidth(c, 3000));
  struct Peak {
    std::u16string name;
    double values[6];
    std::u16string type;
  };
  const Peak peaks[] = {{u"苯", {1.234, 0.05, 12345.6789, 98765.4321, 40.125, 1.5}, u"BB"},
                        {u"Toluene", {2.5, 0.0625, 0.5, 1e7, 59.875, 0}, u"BV"}};
  int row = 1;
  for (const Peak& p : peaks) {
    // Row 0 holds the captions, so the row index doubles as the peak number, starting at 1.
    ASSERT_TRUE(sheet.number(row, 0, row, integer));
    ASSERT_TRUE(sheet.text(row, 1, p.name, textCol));
    // One style for each of columns 2 to 7: times with three decimals, height and area with one,
    // percentage and amount with four.
    const plat::xls::StyleId styles[] = {f3, f3, f1, f1, f4, f4};
    for (int c = 0; c < 6; ++c) ASSERT_TRUE(sheet.number(row, 2 + c, p.values[c], styles[c]));
    ASSERT_TRUE(sheet.text(row, 8, p.type, textCol));
    ++row;
  }
  ASSERT_TRUE(book.save(path));
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);

  KV_READ_XLS_OR_SKIP(r, path);
  std::vector<std::string> expected = {"sheet 分析结果 rows 3 cols 9"};
  for (int c = 1; c <= 8; ++c)
    expected.push_back("width " + std::to_string(c) + (c <= 6 ? " 4000" : " 3000"));
  // The last two numbers are the stored alignment codes: horizontal 2 is centred, 3 right and 0
  // general; vertical 1 is centred and 2 bottom.
  for (int c = 0; c < 9; ++c)
    expected.push_back("cell 0 " + std::to_string(c) + " text " + utf8(captions[c]) +
                       " | Arial 250 900 | General | 2 1");
  // The cells keep their full values whatever their format shows: 12345.6789 reads back whole
  // under "0.0".
  expected.insert(expected.end(),
                  {
                      "cell 1 0 number 1.0 | Times New Roman 250 400 | 0 | 2 1",
                      "cell 1 1 text 苯 | Times New Roman 250 400 | @ | 2 1",
                      "cell 1 2 number 1.234 | Times New Roman 250 400 | 0.000 | 3 1",
                      "cell 1 3 number 0.05 | Times New Roman 250 400 | 0.000 | 3 1",
                      "cell 1 4 number 12345.6789 | Times New Roman 250 400 | 0.0 | 3 1",
                      "cell 1 5 number 98765.4321 | Times New Roman 250 400 | 0.0 | 3 1",
                      "cell 1 6 number 40.125 | Times New Roman 250 400 | 0.0000 | 3 1",
                      "cell 1 7 number 1.5 | Times New Roman 250 400 | 0.0000 | 3 1",
                      "cell 1 8 text BB | Times New Roman 250 400 | @ | 2 1",
                      "cell 2 0 number 2.0 | Times New Roman 250 400 | 0 | 2 1",
                      "cell 2 1 text Toluene | Times New Roman 250 400 | @ | 2 1",
                      "cell 2 2 number 2.5 | Times New Roman 250 400 | 0.000 | 3 1",
                      "cell 2 3 number 0.0625 | Times New Roman 250 400 | 0.000 | 3 1",
                      "cell 2 4 number 0.5 | Times New Roman 250 400 | 0.0 | 3 1",
                      "cell 2 5 number 10000000.0 | Times New Roman 250 400 | 0.0 | 3 1",
                      "cell 2 6 number 59.875 | Times New Roman 250 400 | 0.0000 | 3 1",
                      "cell 2 7 number 0.0 | Times New Roman 250 400 | 0.0000 | 3 1",
                      "cell 2 8 text BV | Times New Roman 250 400 | @ | 2 1",
                  });
  EXPECT_EQ(r.text, lines(expected));
}

// An empty table still has its title row; an unstyled cell, an error value and several sheets.
TEST(Xls, DefaultStyleErrorsAndSecondSheet) {
  kv::test::TempHome dir;
  const std::string path = dir / "misc.xls";
  Workbook book;
  auto& first = book.addSheet(u"Data");
  ASSERT_TRUE(first.text(0, 0, u"x"));
  // Column 255 is filled before column 2 of the same row, yet the cells are expected back in
  // column order. NaN and infinity have no number form in .xls and become error 36, which is
  // #NUM!.
  ASSERT_TRUE(first.number(3, 255, std::nan("")));
  ASSERT_TRUE(first.number(3, 2, -HUGE_VAL));
  // The last row the format has. The sheet's extent follows the highest row and column used, not
  // the number of cells, so four cells give 65536 rows and 256 columns.
  ASSERT_TRUE(first.number(65535, 1, -0.25));
  book.addSheet(u"Empty");
  ASSERT_TRUE(book.save(path));

  KV_READ_XLS_OR_SKIP(r, path);
  EXPECT_EQ(r.text, lines({
                        "sheet Data rows 65536 cols 256",
                        "cell 0 0 text x | Arial 200 400 | General | 0 2",
                        "cell 3 2 error 36 | Arial 200 400 | General | 0 2",
                        "cell 3 255 error 36 | Arial 200 400 | General | 0 2",
                        "cell 65535 1 number -0.25 | Arial 200 400 | General | 0 2",
                        "sheet Empty rows 0 cols 0",
                    }));
}

// Enough strings for several CONTINUE records and FAT sectors, and more than 1027 EXTSST buckets
// of eight would hold; each record holds whole strings.
TEST(Xls, LargeStringTableContinuesWithoutSplittingStrings) {
  kv::test::TempHome dir;
  const std::string path = dir / "sst.xls";
  Workbook book;
  auto& sheet = book.addSheet(u"表");
  std::vector<std::u16string> texts;
  for (int i = 0; i < 9000; ++i) {
    // One text in three needs 16-bit characters and the others fit in 8, so both storage forms
    // occur side by side in the string table.
    std::u16string t = i % 3 == 0 ? u"组分" : u"peak ";
    for (char ch : std::to_string(i)) t += static_cast<char16_t>(ch);
    texts.push_back(t);
    ASSERT_TRUE(sheet.text(i, 0, t));
    ASSERT_TRUE(sheet.text(i, 1, u"same"));  // repeated: stored once
  }
  const auto bytes = book.bytes();
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(book.save(path));
  // Offset 44 of the header counts the FAT sectors. One holds 128 entries and so maps 64 KiB of
  // file.
  EXPECT_GT(le32(*bytes, 44), 1u);  // more than one FAT sector

  // Walk the SST and its CONTINUE records: every record parses to whole strings.
  std::vector<std::u16string> stored;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> starts;  // stream offset, offset in record
  std::string extsst;
  int continues = 0;
  bool inSst = false;
  for (const Record& rec : records(*bytes)) {
    // 8224 bytes is the most data a BIFF8 record may carry.
    ASSERT_LE(rec.payload.size(), 8224u);
    if (rec.type == 0x00FF) extsst = rec.payload;
    // 0x00FC is SST, 0x003C CONTINUE and 0x00FF EXTSST. The flag stays set across the CONTINUE
    // records that follow SST directly and drops at any other type, so a CONTINUE belonging to
    // another record is not read as strings.
    if (rec.type == 0x00FC)
      inSst = true;
    else if (rec.type != 0x003C)
      inSst = false;
    if (!inSst) continue;
    continues += rec.type == 0x003C;
    // SST opens with two 32-bit counts, 8 bytes in all; a CONTINUE record starts straight with a
    // string.
    std::size_t at = rec.type == 0x00FC ? 8 : 0;
    while (at < rec.payload.size()) {
      // A string starts with a 16-bit length and a flag byte, so at least three bytes must be
      // left.
      ASSERT_LE(at + 3, rec.payload.size());
      // Both offsets include the 4-byte record header. The first string of SST, at payload offset
      // 8, is therefore 12 bytes into its record.
      starts.emplace_back(rec.streamOffset + 4 + at, 4 + at);
      const std::size_t n = le16(rec.payload, at);
      // Bit 0 of the flag byte selects 16-bit characters; without it each character takes one
      // byte.
      const bool wide = rec.payload[at + 2] & 1;
      at += 3;
      ASSERT_LE(at + n * (wide ? 2 : 1), rec.payload.size()) << "a string runs over its record";
      std::u16string s;
      for (std::size_t k = 0; k < n; ++k, at += wide ? 2 : 1)
        s += wide ? le16(rec.payload, at) : static_cast<unsigned char>(rec.payload[at]);
      stored.push_back(s);
    }
  }
  EXPECT_GE(continues, 5);
  std::vector<std::u16string> expected;
  // Strings are stored in order of first use. "same" is first written in row 0, right after
  // texts[0], which makes 9001 strings from 18000 cells.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    expected.push_back(texts[i]);
    if (i == 0) expected.push_back(u"same");
  }
  EXPECT_EQ(stored, expected);
  // EXTSST: nine strings per bucket (eight would overfill the record), each bucket pointing at
  // its first string.
  ASSERT_EQ(stored.size(), 9001u);
  // Rounds up: (9001 + 8) / 9 = 1001 buckets, or 8010 bytes. Buckets of eight would need 1126
  // entries and 9010 bytes, over the 8224 limit.
  ASSERT_EQ(extsst.size(), 2 + 8 * ((stored.size() + 8) / 9));
  EXPECT_EQ(le16(extsst, 0), 9);
  // Each 8-byte entry holds a 32-bit stream offset and a 16-bit offset in the record; its last two
  // bytes are not checked. The last bucket, k = 1000, points at string 9000, the final one.
  for (std::size_t k = 0; 2 + 8 * k < extsst.size(); ++k) {
    EXPECT_EQ(le32(extsst, 2 + 8 * k), starts[9 * k].first) << k;
    EXPECT_EQ(le16(extsst, 6 + 8 * k), starts[9 * k].second) << k;
  }

  KV_READ_XLS_OR_SKIP(r, path);
  std::vector<std::string> want = {"sheet 表 rows 9000 cols 2"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    want.push_back("cell " + std::to_string(i) + " 0 text " + utf8(texts[i]) +
                   " | Arial 200 400 | General | 0 2");
    want.push_back("cell " + std::to_string(i) + " 1 text same | Arial 200 400 | General | 0 2");
  }
  EXPECT_EQ(r.text, lines(want));
}

// Texts longer than a record are continued inside the string; past 32767 characters they are cut.
TEST(Xls, OverlongTextsReadBack) {
  kv::test::TempHome dir;
  const std::string path = dir / "long.xls";
  Workbook book;
  auto& sheet = book.addSheet(u"Long");
  // Both exceed 8224 bytes in either storage form: 5000 wide characters take 10000 bytes and 9000
  // narrow ones 9000.
  const std::u16string chinese(5000, u'峰'), latin(9000, u'a');
  // The pair takes units 32767 and 32768, so a plain cut at 32767 would keep half of it. The
  // expected text therefore ends after 32766 characters.
  std::u16string tooLong(32766, u'b');
  tooLong += u"\U0001F600";  // a surrogate pair across the limit is dropped whole
  tooLong += u"tail";
  ASSERT_TRUE(sheet.text(0, 0, chinese));
  ASSERT_TRUE(sheet.text(1, 0, latin));
  ASSERT_TRUE(sheet.text(2, 0, tooLong));
  // An empty text still makes a cell, so the sheet has four rows.
  ASSERT_TRUE(sheet.text(3, 0, u""));
  ASSERT_TRUE(book.save(path));

  KV_READ_XLS_OR_SKIP(r, path);
  EXPECT_EQ(r.text,
            lines({
                "sheet Long rows 4 cols 1",
                "cell 0 0 text " + utf8(chinese) + " | Arial 200 400 | General | 0 2",
                "cell 1 0 text " + utf8(latin) + " | Arial 200 400 | General | 0 2",
                "cell 2 0 text " + std::string(32766, 'b') + " | Arial 200 400 | General | 0 2",
                "cell 3 0 text  | Arial 200 400 | General | 0 2",
            }));
}

TEST(Xls, RefusesCellsOutsideTheSheetAndUnknownStyles) {
  Workbook book;
  auto& sheet = book.addSheet(u"S");
  const auto style = book.addStyle(Font{}, u"0.0");
  EXPECT_TRUE(sheet.number(0, 0, 1, style));
  // One past the last style handed out; this and the -2 below are refused instead of falling back
  // to the default style.
  EXPECT_FALSE(sheet.number(0, 0, 1, style + 1));
  EXPECT_FALSE(sheet.number(0, 0, 1, -2));
  // Rows run from 0 to 65535 and columns from 0 to 255, so 65536 and 256 are the first values past
  // the ends.
  EXPECT_FALSE(sheet.text(65536, 0, u"x"));
  EXPECT_FALSE(sheet.text(-1, 0, u"x"));
  EXPECT_FALSE(sheet.text(0, 256, u"x"));
  EXPECT_FALSE(sheet.setColWidth(256, 1000));
  EXPECT_FALSE(Workbook().bytes()) << "a workbook without a sheet";
}

TEST(Xls, SheetNamesAreMadeValid) {
  Workbook book;
  // Each forbidden character becomes one underscore, so the length stays the same.
  EXPECT_EQ(book.addSheet(u"a/b:c*[d]").name(), u"a_b_c__d_");
  EXPECT_EQ(book.addSheet(std::u16string(40, u'名')).name(), std::u16string(31, u'名'));
  // The number is the sheet's position in the workbook: two sheets were added before it.
  EXPECT_EQ(book.addSheet(u"").name(), u"Sheet3");
  // Names are compared without regard to case, so this one clashes with the first sheet's.
  EXPECT_EQ(book.addSheet(u"A_B_C__D_").name(), u"A_B_C__D_ (2)");
  // The base is shortened to make room for the suffix: 27 characters and the 4 of " (2)" reach the
  // limit of 31.
  EXPECT_EQ(book.addSheet(std::u16string(31, u'名')).name(), std::u16string(27, u'名') + u" (2)");
}

TEST(Xls, FailedWriteKeepsTheEarlierFile) {
  kv::test::TempHome dir;
  const std::string path = dir / "out.xls";
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, "earlier contents"));
  Workbook book;
  book.addSheet(u"S").number(0, 0, 1);
  plat::fs::failWritesAfter(1);
  const bool saved = book.save(path);
  // The setting outlives the call, so it is reset before anything else writes a file. The result
  // is kept first and checked afterwards.
  plat::fs::failWritesAfter(0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(plat::fs::readFile(path), "earlier contents");
  // The failed save must also leave no temporary file beside the old one.
  EXPECT_EQ(plat::fs::listFiles(dir.path(), "*"), std::vector<std::string>{"out.xls"});
  EXPECT_FALSE(book.save(dir / "missing-folder/out.xls"));
}

// The container maps at most 109 FAT sectors: a Workbook stream of 7 087 104 bytes.
TEST(Xls, LargestWorkbookSavesAndALargerOneFailsCleanly) {
  // 109 FAT sectors of 128 entries map 13952 sectors. Taking off the 109 themselves and one
  // directory sector leaves 13842, and 13842 x 512 = 7 087 104 bytes.
  kv::test::TempHome dir;
  const std::string path = dir / "big.xls";
  Workbook book;
  auto& sheet = book.addSheet(u"Big");
  // 65536 x 6 = 393216 cells. At 18 bytes for a NUMBER record they fill 7 077 888 bytes, which
  // leaves 9216 for everything else in the stream.
  for (int r = 0; r < 65536; ++r)
    for (int c = 0; c < 6; ++c) sheet.number(r, c, r + c / 8.0);
  ASSERT_TRUE(book.save(path));
  const auto saved = plat::fs::readFile(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(le32(*saved, 44), 109u);
  {
    KV_READ_XLS_OR_SKIP(r, path, true);
    EXPECT_EQ(r.text, lines({"sheet Big rows 65536 cols 6",
                             "cell 65535 5 number 65535.625 | Arial 200 400 | General | 0 2"}));
  }

  // Another 1000 cells need about 18000 bytes, more than the room left. bytes() then gives
  // nothing, and save() fails without touching the earlier file or leaving another beside it.
  for (int r = 0; r < 1000; ++r) sheet.number(r, 6, r);
  EXPECT_FALSE(book.bytes());
  EXPECT_FALSE(book.save(path));
  EXPECT_EQ(plat::fs::readFile(path), saved);
  EXPECT_EQ(plat::fs::listFiles(dir.path(), "*"), std::vector<std::string>{"big.xls"});
}

TEST(Xls, Utf16FromGbkAndUtf8) {
  EXPECT_EQ(plat::xls::utf16FromGbk("\xB7\xD6\xCE\xF6\xBD\xE1\xB9\xFB"), u"分析结果");
  // The byte has no partner to form a character with, so it becomes U+FFFD while the letters
  // before it stay.
  EXPECT_EQ(plat::xls::utf16FromGbk("ab\xB7"), u"ab\uFFFD");  // a lone lead byte at the end
  // Malformed input gives one U+FFFD for each byte, not one for each sequence: the three bytes
  // that would encode surrogate U+D800 give three. A valid four-byte sequence becomes a surrogate
  // pair.
  const struct {
    std::string_view in;
    std::u16string out;
  } cases[] = {
      {"x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xE5\xB3", u"\uFFFD\uFFFD"},            // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "UTF-8 bytes " << testing::PrintToString(std::string(c.in)));
    EXPECT_EQ(plat::xls::utf16FromUtf8(c.in), c.out) << c.in;
  }
}

}  // namespace
