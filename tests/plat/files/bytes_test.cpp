/*
 * Pins the byte layout that plat::bytes writes and reads: one hand-written 29-byte string serves
 * as the result for Writer, the input for Reader and the reference for the fixed-offset functions.
 * Two shorter tests cover reads beyond the end and patches outside what was written.
 */
#include "plat/core/bytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace bytes = plat::bytes;

namespace {

// Every field kind, in order, against its bytes written out by hand.
TEST(Bytes, WriterLaysFieldsOutLittleEndian) {
  bytes::Writer w;
  w.u8(0xAB);
  w.u16(0x1234);
  w.i16(-2);
  w.u32(0x89ABCDEF);
  w.i32(-1);
  w.f32(1.0f);
  w.f64(-2.0);
  w.raw("xy", 2);
  w.zeros(2);
  // The length 29 is given because the literal holds zero bytes. Fields start at 0, 1, 3, 5, 9,
  // 13, 17 and 25.
  const std::string expected(
      "\xAB"
      "\x34\x12"
      "\xFE\xFF"
      "\xEF\xCD\xAB\x89"
      "\xFF\xFF\xFF\xFF"
      "\x00\x00\x80\x3F"
      "\x00\x00\x00\x00\x00\x00\x00\xC0"
      "xy\0\0",
      29);
  EXPECT_EQ(w.data(), expected);

  bytes::Reader r(expected);
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.u32(), 0x89ABCDEFu);
  EXPECT_EQ(r.i32(), -1);
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.f64(), -2.0);
  char xy[4] = {};
  EXPECT_TRUE(r.raw(xy, 4));
  EXPECT_EQ(std::string(xy, 4), std::string("xy\0\0", 4));
  EXPECT_EQ(r.left(), 0u);
  EXPECT_TRUE(r.ok());

  // The same fields at fixed offsets.
  const auto* b = expected.data();
  EXPECT_EQ(bytes::getU16(b, 1), 0x1234);
  EXPECT_EQ(bytes::getI16(b, 3), -2);
  EXPECT_EQ(bytes::getU32(b, 5), 0x89ABCDEFu);
  EXPECT_EQ(bytes::getF64(b, 17), -2.0);
  std::string copy(29, '\0');
  bytes::putU32(copy.data(), 5, 0x89ABCDEF);
  bytes::putI32(copy.data(), 9, -1);
  bytes::putF32(copy.data(), 13, 1.0f);
  EXPECT_EQ(copy.substr(5, 12), expected.substr(5, 12));
}

TEST(Bytes, ReadPastTheEndTakesNothing) {
  bytes::Reader r(std::string_view("\x01\x02\x03", 3));
  EXPECT_EQ(r.u16(), 0x0201);
  EXPECT_EQ(r.u32(), 0u);  // one byte left: nothing taken
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.left(), 1u);
  char kept[2] = {'k', 'k'};
  EXPECT_FALSE(r.raw(kept, 2));
  EXPECT_EQ(kept[0], 'k');
  // The failed reads left the position alone, so the third byte can still be read.
  EXPECT_EQ(r.u8(), 3);
}

TEST(Bytes, PatchOnlyWhatWasWritten) {
  bytes::Writer w;
  w.u16(0);
  w.u32(0);
  w.patchU16(0, 0xBEEF);
  w.patchU32(2, 0x01020304);
  EXPECT_EQ(w.data(), std::string("\xEF\xBE\x04\x03\x02\x01", 6));
  EXPECT_THROW(w.patchU32(3, 1), std::out_of_range);
  // Offset and size cannot simply be added in the bounds check: npos + 2 wraps round to 1, which
  // looks to be inside the 6 bytes.
  EXPECT_THROW(w.patchU16(std::string::npos, 1), std::out_of_range);
  EXPECT_EQ(w.take().size(), 6u);
}

}  // namespace
