/*
 * Checks that calibration lists survive the trip between AdjustInfo records and the bytes of
 * adjust.pty. A hand-built block from fixture() is parsed, compared field by field and written
 * back, so reader and writer are held to a layout that neither of them produced. Variations of
 * that block then exercise padding, edited lists, truncation and impossible counts. The last tests
 * go through a temporary folder to check loading and saving, including a failed write, and the
 * length limits of the text setters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "methods/adjust_file.h"
#include "plat/core/files.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

// Little-endian pieces for fixtures written by hand from the layout tables.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  // Lowest byte first, whatever the host's byte order: 292 is 0x124 and becomes 24 01 00 00.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string f32(float f) {
  std::uint32_t bits;
  // Copies the bit pattern instead of converting the value, so 1.0f gives 0x3F800000, stored as 00
  // 00 80 3F.
  std::memcpy(&bits, &f, 4);
  return le32(bits);
}
std::string field(std::string_view text, std::size_t width) {
  std::string s(text);
  // Pads with zeros up to the width, but would also cut a longer text, and a text of exactly that
  // width gets no terminator.
  s.resize(width, '\0');
  return s;
}

// One calibration "Std1" (external standard, height basis, unit ug/mL, through origin), two
// components, one standard with one point.
std::string fixture() {
  std::string head = field("Std1", 32);
  head += '\x03';                      // method
  head += '\x01';                      // basis
  head += '\x03';                      // unit
  head += '\0';                        // reserved
  head += le32(1);                     // standards
  // The explicit length keeps the second byte; as a plain literal the text would end at the zero
  // and shift everything behind it by one.
  head += std::string("\x01\x00", 2);  // average
  head += '\x01';                      // through origin
  head += '\x01';                      // line form
  head += le32(2);                     // components
  std::string comps = field("a", 32) + le32(0) + field("IS", 32) + le32(1);
  // The closing count announces one point, which must follow directly.
  std::string sample = field("s1.src", 32) + field("/data/s1.src", 256) + le32(1);
  std::string pt = field("a", 32) + le32(0);
  // The order matters: the first value is read back as response, the sixth as deviation and the
  // seventh as slope.
  for (float f : {1500.0f, 2.0f, 100.0f, 1500.0f, 2.0f, 0.5f, 750.0f, 0.0f, 1.0f}) pt += f32(f);
  pt += le32(1) + f32(3.25f);
  return head + comps + sample + pt;
}

}  // namespace

TEST(AdjustFile, FixtureReadsAndWritesByteForByte) {
  const std::string bytes = fixture();
  // Head 48, two components of 36, a standard of 292 and a point of 80 make 492 bytes.
  ASSERT_EQ(bytes.size(), 48u + 2 * 36 + 292 + 80);
  std::vector<AdjustInfo> list;
  ASSERT_EQ(parseAdjustFile(bytes, list), AdjustReadStatus::Ok);
  ASSERT_EQ(list.size(), 1u);
  const AdjustInfo& c = list[0];
  EXPECT_EQ(c.nameText(), "Std1");
  EXPECT_EQ(c.method(), QuantMethod::ExternalStandard);
  EXPECT_EQ(c.responseBasis, 1);
  EXPECT_EQ(c.concUnit, 3);
  EXPECT_EQ(c.averageEqual, 1);
  EXPECT_EQ(c.throughOrigin, 1);
  ASSERT_EQ(c.components.size(), 2u);
  EXPECT_EQ(c.components[1].nameText(), "IS");
  EXPECT_EQ(c.components[1].isIstd, 1);
  ASSERT_EQ(c.samples.size(), 1u);
  EXPECT_EQ(c.samples[0].pathText(), "/data/s1.src");
  ASSERT_EQ(c.samples[0].points.size(), 1u);
  const AdjustPoint& p = c.samples[0].points[0];
  EXPECT_EQ(p.response, 1500.0f);
  EXPECT_EQ(p.deviation, 0.5f);
  EXPECT_EQ(p.slope, 750.0f);
  EXPECT_EQ(p.retTime, 3.25f);
  EXPECT_EQ(adjustFileBytes(list), bytes);
}

TEST(AdjustFile, RawFieldBytesAndStaleCountsAreHandled) {
  std::string bytes = fixture() + fixture();
  // The name ends at byte 4, so this byte lies in its padding and must still come back unchanged
  // when written.
  bytes[10] = 'x';  // a byte after the name's terminator
  std::vector<AdjustInfo> list;
  ASSERT_EQ(parseAdjustFile(bytes, list), AdjustReadStatus::Ok);
  ASSERT_EQ(list.size(), 2u);  // ends exactly after a block: no extra calibration
  EXPECT_EQ(adjustFileBytes(list), bytes);

  list[1].components.pop_back();  // counts always come from the lists
  list[1].samples.clear();
  std::vector<AdjustInfo> again;
  ASSERT_EQ(parseAdjustFile(adjustFileBytes(list), again), AdjustReadStatus::Ok);
  EXPECT_EQ(again[1].components.size(), 1u);
  EXPECT_TRUE(again[1].samples.empty());
  // The first block stays at 492 bytes; the second shrinks to a head and one component, 84 bytes,
  // giving 576.
  EXPECT_EQ(adjustFileBytes(list).size(), bytes.size() / 2 + 48 + 36);
}

TEST(AdjustFile, EmptyAndHeadOnlyCalibrations) {
  EXPECT_EQ(adjustFileBytes({}), "");
  std::vector<AdjustInfo> list{AdjustInfo::create("new", QuantMethod::InternalStandard)};
  std::string bytes = adjustFileBytes(list);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[34], '\x01');  // mg/mL
  EXPECT_EQ(bytes[40], '\x01');  // averaging on
  EXPECT_EQ(bytes[43], '\x01');  // line form
  std::vector<AdjustInfo> back;
  EXPECT_EQ(parseAdjustFile(bytes, back), AdjustReadStatus::Ok);
  EXPECT_EQ(back.size(), 1u);
}

TEST(AdjustFile, DamagedFilesStopAtTheirEnd) {
  const std::string bytes = fixture();
  {  // cut inside the point: the calibration keeps its components and an empty standard
    std::vector<AdjustInfo> list;
    // Losing 10 bytes leaves 70 of the point's 80, so the point is dropped whole.
    EXPECT_EQ(parseAdjustFile(bytes.substr(0, bytes.size() - 10), list), AdjustReadStatus::Cut);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].components.size(), 2u);
    ASSERT_EQ(list[0].samples.size(), 1u);
    EXPECT_TRUE(list[0].samples[0].points.empty());
  }
  {  // a trailing partial head is no calibration
    std::vector<AdjustInfo> list;
    // 20 bytes are fewer than the 48 of a head.
    EXPECT_EQ(parseAdjustFile(bytes + std::string(20, 'z'), list), AdjustReadStatus::Cut);
    EXPECT_EQ(list.size(), 1u);
  }
  {  // absurd and negative counts allocate nothing
    std::string huge = bytes;
    // Offset 44 holds the component count and offset 36 the count of standards; the latter becomes
    // -1 when read as signed.
    huge.replace(44, 4, le32(0x7FFFFFFF));
    huge.replace(36, 4, le32(0xFFFFFFFF));
    std::vector<AdjustInfo> list;
    EXPECT_EQ(parseAdjustFile(huge, list), AdjustReadStatus::Cut);
    ASSERT_EQ(list.size(), 1u);
    // 444 bytes follow the head, enough for 12 whole components with 12 bytes left over, so
    // reading stops before any standard.
    EXPECT_EQ(list[0].components.size(), (bytes.size() - 48) / 36);
    EXPECT_TRUE(list[0].samples.empty());
  }
}

TEST(AdjustFile, SaveReplacesWholeAndFailureKeepsOldFile) {
  kv::test::TempHome dir;
  std::vector<AdjustInfo> list;
  EXPECT_EQ(LoadAdjustFile(dir.path(), list), AdjustReadStatus::Missing);
  EXPECT_TRUE(list.empty());

  ASSERT_TRUE(plat::fs::writeFileAtomic(dir / "adjust.pty", fixture()));
  ASSERT_EQ(LoadAdjustFile(dir.path(), list), AdjustReadStatus::Ok);
  list.push_back(AdjustInfo::create("second", QuantMethod::Index));

  plat::fs::failWritesAfter(2);  // the second calibration's block
  EXPECT_FALSE(saveAdjustFile(dir.path(), list));
  // Must be back at 0 before the save below, which has to succeed.
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(plat::fs::readFile(dir / "adjust.pty"), fixture());

  ASSERT_TRUE(saveAdjustFile(dir.path(), list));
  std::vector<AdjustInfo> back;
  ASSERT_EQ(LoadAdjustFile(dir.path(), back), AdjustReadStatus::Ok);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].nameText(), "second");
}

TEST(AdjustRecords, LongTextsAreCutAtCharacterBoundary) {
  AdjustInfo info;
  // The limit is 31 bytes plus a terminator; half of the two-byte character would fit, yet it is
  // dropped whole, leaving 30.
  info.setName(std::string(30, 'a') + "\xD6\xD0");  // 32 bytes: the GBK character does not fit
  EXPECT_EQ(info.nameText(), std::string(30, 'a'));
  AdjustSample s;
  s.setPath(std::string(300, 'p'));
  EXPECT_EQ(s.pathText().size(), 255u);
}
