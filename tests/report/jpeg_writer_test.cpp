// JPEG pictures from packed device-independent bitmaps written out by hand: the pixel forms,
// refusals with their reasons, and files that are complete or absent.
#include "report/jpeg_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "plat/core/bytes.h"
#include "plat/core/files.h"
#include "tests/support/temp_home.h"

namespace kv {
namespace {

// A packed DIB: header, colour table, rows as given (bottom row first, padded by the caller).
std::vector<std::uint8_t> dib(int width, int height, int bits, const std::vector<Rgb>& table,
                              const std::vector<std::uint8_t>& rows) {
  plat::bytes::Writer w;
  // The header's own size: 4 + 4 + 4 + 2 + 2 bytes up to the bit count and six zero fields of 4
  // bytes make 40.
  w.u32(40);
  w.i32(width);
  // A positive height means that the bottom row is stored first.
  w.i32(height);
  w.u16(1);
  w.u16(std::uint16_t(bits));
  // These zeros include the compression, where 0 means plain pixels, and the number of colours
  // used, where 0 means a full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
  for (int i = 0; i < 6; ++i) w.u32(0);
  for (const Rgb& c : table) {
    // Table entries are stored blue, green, red and a reserved byte, the reverse of the order in
    // Rgb.
    w.u8(c.blue);
    w.u8(c.green);
    w.u8(c.red);
    w.u8(0);
  }
  std::string bytes = w.data();
  bytes.append(rows.begin(), rows.end());
  return {bytes.begin(), bytes.end()};
}

// The picture's rows as the writer gives them, top row first.
std::vector<std::vector<Rgb>> rgbRows(const std::vector<std::uint8_t>& d, int width, int height) {
  // Each output row is exactly width * 3 bytes without padding. The pointers collected below stay
  // valid because buf is not resized after this.
  std::vector<std::vector<std::uint8_t>> buf(std::size_t(height),
                                             std::vector<std::uint8_t>(std::size_t(width) * 3));
  std::vector<std::uint8_t*> rows;
  for (auto& r : buf) rows.push_back(r.data());
  std::string error;
  // A fatal assertion cannot be used in a function that returns a value, so a failure is recorded
  // here and the rows are still returned as they stand.
  EXPECT_TRUE(CJpegWriter::DibToRgbRows(d, width * 3, rows.data(), error)) << error;
  std::vector<std::vector<Rgb>> out;
  for (const auto& r : buf) {
    out.emplace_back();
    for (int x = 0; x < width; ++x)
      out.back().push_back(
          {r[std::size_t(3 * x)], r[std::size_t(3 * x + 1)], r[std::size_t(3 * x + 2)]});
  }
  return out;
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0};

TEST(JpegWriter, FiveBitComponentsExpand) {
  // The nonzero values tested fit 8 * v + 8: 1 gives 16, 2 gives 24 and 30 gives 248. For 31 that
  // would be 256, one more than a byte holds, and 255 is expected; 0 stays 0.
  EXPECT_EQ(CJpegWriter::ExpandRgb555(1 << 5), (Rgb{0, 16, 0}));
  EXPECT_EQ(CJpegWriter::ExpandRgb555(31 << 5), (Rgb{0, 255, 0}));
  // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, so this value is red 30 and
  // blue 2.
  EXPECT_EQ(CJpegWriter::ExpandRgb555(std::uint16_t(30 << 10 | 2)), (Rgb{248, 0, 24}));
  EXPECT_EQ(CJpegWriter::ExpandRgb555(0x8000), (Rgb{0, 0, 0})) << "the top bit is unused";
}

TEST(JpegWriter, SixteenBitRowsOfOddWidthSkipTheirPadding) {
  // 3 x 2: 6 bytes of pixels and 2 of padding a row. Bottom row: red, green 1, blue 31.
  const std::vector<std::uint8_t> rows = {
      0x00, 0x7C, 0x20, 0x00, 0x1F, 0x00, 0xEE, 0xEE,  // bottom
      0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE,  // top: white, black, black
  };
  // Pixels are little-endian words: 00 7C is 0x7C00, red 31. If the EE bytes were taken for
  // pixels, the top row would begin with them instead of white.
  const auto got = rgbRows(dib(3, 2, 16, {}, rows), 3, 2);
  EXPECT_EQ(got[0], (std::vector<Rgb>{kWhite, kBlack, kBlack}));
  EXPECT_EQ(got[1], (std::vector<Rgb>{kRed, {0, 16, 0}, {0, 0, 255}}));
}

TEST(JpegWriter, OneBitRowsTakeEightPixelsFromTheFirstByteAndTwoFromTheSecond) {
  // 10 x 1: 1010 1010 then 11xx xxxx.
  const auto got = rgbRows(dib(10, 1, 1, {kBlack, kRed}, {0xAA, 0xFF, 0x00, 0x00}), 10, 1);
  EXPECT_EQ(got[0],
            (std::vector<Rgb>{kRed, kBlack, kRed, kBlack, kRed, kBlack, kRed, kBlack, kRed, kRed}));
}

TEST(JpegWriter, IndexedAndTrueColourRows) {
  std::vector<Rgb> table(16, kBlack);
  table[1] = kRed;
  table[15] = kWhite;
  // The high half of a byte comes first: 0x1F is entry 1 then 15, and 0x10 gives entry 1 with its
  // low half left over.
  EXPECT_EQ(rgbRows(dib(3, 1, 4, table, {0x1F, 0x10, 0, 0}), 3, 1)[0],
            (std::vector<Rgb>{kRed, kWhite, kRed}));
  std::vector<Rgb> table8(256, kBlack);
  table8[200] = kRed;
  EXPECT_EQ(rgbRows(dib(2, 1, 8, table8, {200, 0, 0, 0}), 2, 1)[0],
            (std::vector<Rgb>{kRed, kBlack}));
  // True colour pixels are stored blue first, so 1, 2, 3 reads as red 3, green 2, blue 1. The 0
  // pads the row to four bytes; at 32 bits the fourth byte, 9, belongs to the pixel and is
  // ignored.
  EXPECT_EQ(rgbRows(dib(1, 1, 24, {}, {1, 2, 3, 0}), 1, 1)[0], (std::vector<Rgb>{{3, 2, 1}}));
  EXPECT_EQ(rgbRows(dib(1, 1, 32, {}, {1, 2, 3, 9}), 1, 1)[0], (std::vector<Rgb>{{3, 2, 1}}));
}

class JpegFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // This must be declared before dir_, whose initialiser calls it; members are initialised in the
  // order of their declaration.
  kv::test::TempHome home_;
  const std::string dir_ = home_.folder("pictures");
  // Two pixels take 6 bytes, padded to 8, so two rows need 16.
  const std::vector<std::uint8_t> white_ = dib(2, 2, 24, {}, std::vector<std::uint8_t>(16, 255));
};

TEST_F(JpegFiles, RefusalsSayWhyAndLeaveNoFile) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bitmap;
    int quality;
    std::string file;
    std::string error;
  } cases[] = {
      {"quality 101", white_, 101, path("a.jpg"), "Invalid input data"},
      {"quality -1", white_, -1, path("a.jpg"), "Invalid input data"},
      {"no bitmap", {}, 100, path("a.jpg"), "Invalid input data"},
      {"rows missing", dib(2, 2, 24, {}, {1, 2, 3}), 100, path("a.jpg"), "Invalid input data"},
      {"2 bits a pixel", dib(2, 2, 2, {}, std::vector<std::uint8_t>(8)), 100, path("a.jpg"),
       "Invalid bitmap bit count"},
      {"a missing folder", white_, 100, path("none/a.jpg"), "Cannot open " + path("none/a.jpg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(CJpegWriter::WriteDib(c.bitmap, c.quality, c.file, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(plat::fs::exists(c.file));
  }
  // This also catches leftovers under another name, which the check for the target file would
  // miss.
  EXPECT_TRUE(plat::fs::listFiles(dir_).empty());
}

TEST_F(JpegFiles, ALibraryErrorRemovesThePartialFile) {
  // 70000 pixels a row: more than a JPEG picture may have.
  const std::size_t rowBytes = 70000 * 3;
  // 210000 bytes divide by four, so the row needs no padding and the bitmap is complete; the
  // refusal has to come from the JPEG library.
  const auto wide = dib(70000, 1, 24, {}, std::vector<std::uint8_t>(rowBytes, 0));
  std::string error;
  EXPECT_FALSE(CJpegWriter::WriteDib(wide, 100, path("wide.jpg"), error));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix; the
  // next line asks for text after its 12 characters.
  EXPECT_EQ(error.rfind("JPEG Error: ", 0), 0u) << error;
  EXPECT_GT(error.size(), 12u);
  EXPECT_TRUE(plat::fs::listFiles(dir_).empty()) << "no partial file";
}

TEST_F(JpegFiles, APictureIsWrittenWholeAndReplacesTheOldFile) {
  const std::string file = path("p.jpg");
  ASSERT_TRUE(plat::fs::writeFileAtomic(file, "old"));
  // A successful write must clear a message left from an earlier call.
  std::string error = "stale";
  ASSERT_TRUE(CJpegWriter::WriteDib(white_, 100, file, error));
  EXPECT_TRUE(error.empty());
  const std::string bytes = *plat::fs::readFile(file);
  ASSERT_GT(bytes.size(), 4u);
  // A JPEG file opens with the marker FF D8 and closes with FF D9, so finding both shows that the
  // end was written too.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
  EXPECT_EQ(plat::fs::listFiles(dir_), std::vector<std::string>{"p.jpg"});
}

}  // namespace
}  // namespace kv
