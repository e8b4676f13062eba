/*
 * Checks descriptions that tie the members of a struct to byte offsets in a fixed-size,
 * little-endian record. One sample with distinct values is encoded and compared byte by byte, then
 * decoded and encoded again to prove the round trip. Other tests alter the encoded bytes, read
 * single fields, or pass small records through a byte writer and reader. The last one gives the
 * coverage check good and bad tables, since a description must account for each byte of its record
 * exactly once.
 */
#include "plat/core/record_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat::layout;

// The one-byte underlying type lets a Kind fill the single byte at offset 7.
enum class Kind : std::uint8_t { A = 1, B = 2 };

struct Inner {
  std::uint16_t a = 0;
  std::int8_t b = 0;
  std::uint8_t c = 0;
  bool operator==(const Inner&) const = default;
};
// The disk order reverses the memory order: {0x1234, -3, 9} is stored as 09 fd 34 12.
constexpr auto kInnerDisk =
    record<Inner, 4>(field<&Inner::c>(0), field<&Inner::b>(1), field<&Inner::a>(2));

// Applied to the clamped member on writing, so -4.0f is stored as four zero bytes.
float nonNegative(float v) { return v < 0 ? 0.0f : v; }

// One member of every kind, stored at offsets that differ from the in-memory order.
struct Every {
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  float f = 0;
  double d = 0;
  Kind kind = Kind::A;
  char name[6] = {};
  std::uint8_t reserved[3] = {};
  std::int16_t ratios[2] = {};
  Inner inner;
  Inner pair[2];
  float clamped = 0;
  std::uint8_t pad[2] = {};
  // Not part of the record, which holds just the number of items. The items themselves are left to
  // the caller.
  std::vector<int> items;
};
// Receives the stored count on decoding. Every has no member for it, as its own count comes from
// items.size().
struct EveryCounts {
  std::uint16_t items = 0;
};
std::size_t itemCount(const Every& e) { return e.items.size(); }

// The parts must fill bytes 0 to 67 with no gap or overlap. For example, the pair at 48 takes two
// 4-byte records and ends where clamped starts at 56, and padding at 63 and 64 is followed by
// three zero bytes up to the end.
constexpr auto kEveryDisk = record<Every, 68>(
    field<&Every::name>(0), field<&Every::i8>(6), field<&Every::kind>(7), field<&Every::i16>(8),
    count<&EveryCounts::items, itemCount>(10), field<&Every::i32>(12), field<&Every::u32>(16),
    field<&Every::f>(20), field<&Every::d>(24), field<&Every::i64>(32), field<&Every::ratios>(40),
    nested<&Every::inner>(44, kInnerDisk), nested<&Every::pair>(48, kInnerDisk),
    field<&Every::clamped, nonNegative>(56), field<&Every::reserved>(60), padding<&Every::pad>(63),
    zeros(65, 3));

// Negative and uneven values make a wrong width, sign or byte order visible in the encoded bytes.
Every sample() {
  Every e;
  e.i8 = -2;
  e.i16 = -300;
  e.i32 = -70000;
  e.u32 = 0xCAFEBABE;
  e.i64 = -5;
  e.f = 1.5f;
  e.d = -0.25;
  e.kind = Kind::B;
  std::memcpy(e.name, "ABCDEF", 6);  // fills the field: no terminator
  e.reserved[0] = 0xAA;
  e.reserved[2] = 0xBB;
  e.ratios[0] = 7;
  e.ratios[1] = -1;
  e.inner = {0x1234, -3, 9};
  e.pair[0] = {1, 2, 3};
  e.pair[1] = {0xFFFF, -128, 255};
  e.clamped = 2.0f;
  // Set so the tests can show that padding is not copied out: these bytes must be written as zero.
  e.pad[0] = e.pad[1] = 0x55;
  e.items = {1, 2, 3};
  return e;
}

std::string hex(const std::uint8_t* b, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

TEST(RecordLayout, EveryKindOfFieldIsWrittenAtItsOffsetLittleEndian) {
  const auto b = kEveryDisk.bytes(sample());
  EXPECT_EQ(hex(b.data(), 8), "414243444546fe02");       // text, int8, enum
  // -300 is fed4 as 16 bits and so is stored as d4 fe; the three items give the count 03 00.
  EXPECT_EQ(hex(b.data() + 8, 4), "d4fe0300");           // int16, count of items
  // -70000 is fffeee90, stored from its lowest byte upwards.
  EXPECT_EQ(hex(b.data() + 12, 8), "90eefeffbebafeca");  // int32, uint32
  EXPECT_EQ(hex(b.data() + 20, 4), "0000c03f");          // float
  EXPECT_EQ(hex(b.data() + 24, 8), "000000000000d0bf");  // double
  EXPECT_EQ(hex(b.data() + 32, 8), "fbffffffffffffff");  // int64
  EXPECT_EQ(hex(b.data() + 40, 4), "0700ffff");          // array of numbers
  EXPECT_EQ(hex(b.data() + 44, 12),
            "09fd3412"
            "03020100"
            "ff80ffff");                         // nested, array
  EXPECT_EQ(hex(b.data() + 56, 4), "00000040");  // float as written
  // Reserved bytes keep their values, aa 00 bb, whereas the 0x55 in the padding is replaced by
  // zeros.
  EXPECT_EQ(hex(b.data() + 60, 8),
            "aa00bb"
            "0000"
            "000000");  // reserved, padding, zeros
}

TEST(RecordLayout, ReadingGivesBackEveryFieldAndTheDerivedCount) {
  const Every in = sample();
  const auto b = kEveryDisk.bytes(in);
  Every out;
  // Starts out nonzero, so that the zero found later proves that decoding cleared it.
  out.pad[0] = 0x77;
  EveryCounts n;
  kEveryDisk.decode(b.data(), out, n);
  EXPECT_EQ(n.items, 3);
  EXPECT_TRUE(out.items.empty());  // arrays after the record are the caller's
  EXPECT_EQ(out.i8, in.i8);
  EXPECT_EQ(out.i16, in.i16);
  EXPECT_EQ(out.i32, in.i32);
  EXPECT_EQ(out.u32, in.u32);
  EXPECT_EQ(out.i64, in.i64);
  EXPECT_EQ(out.f, in.f);
  EXPECT_EQ(out.d, in.d);
  EXPECT_EQ(out.kind, in.kind);
  EXPECT_EQ(std::memcmp(out.name, in.name, 6), 0);
  EXPECT_EQ(std::memcmp(out.reserved, in.reserved, 3), 0);
  EXPECT_EQ(out.ratios[1], -1);
  EXPECT_EQ(out.inner, in.inner);
  EXPECT_EQ(out.pair[1], in.pair[1]);
  EXPECT_EQ(out.clamped, 2.0f);
  EXPECT_EQ(out.pad[0], 0);  // padding is cleared, not taken from the file
  // Written again, the record gives the same bytes.
  out.items = in.items;
  // items had to be put back first: decoding left it empty, and the count would have been written
  // as 0 instead of 3.
  EXPECT_EQ(kEveryDisk.bytes(out), b);
}

TEST(RecordLayout, BytesNoMemberHoldsAreIgnoredOnReadingAndTheWriteTransformApplies) {
  auto b = kEveryDisk.bytes(sample());
  b[65] = b[66] = b[67] = 0xEE;  // inside zeros()
  b[63] = 0x11;                  // inside padding<>
  Every out;
  kEveryDisk.decode(b.data(), out);  // no side structure: the count is not kept
  Every negative = out;
  negative.clamped = -4.0f;
  const auto again = kEveryDisk.bytes(negative);
  EXPECT_EQ(hex(again.data() + 56, 4), "00000000");
  // Covers the two padding bytes at 63 and 64 and the three zeros from 65: nothing of the 0x11 and
  // 0xEE put there before decoding comes back.
  EXPECT_EQ(hex(again.data() + 63, 5), "0000000000");
}

TEST(RecordLayout, SingleFieldsAndBoundedTextsFromRecordBytes) {
  auto b = kEveryDisk.bytes(sample());
  EXPECT_EQ(kEveryDisk.offsetOf<&Every::d>(), 24u);
  EXPECT_EQ(kEveryDisk.offsetOf<&Every::pair>(), 48u);
  EXPECT_EQ(kEveryDisk.read<&Every::u32>(b.data()), 0xCAFEBABE);
  // A text that fills its field stops at the field's end, not at the bytes after it.
  EXPECT_EQ(kEveryDisk.text<&Every::name>(b.data()), "ABCDEF");
  // A zero inside the field ends the text early. The full name above had none, and the next byte
  // in the record is fe, so reading on to a terminator would have run into other fields.
  b[2] = 0;
  EXPECT_EQ(kEveryDisk.text<&Every::name>(b.data()), "AB");
  b[0] = 0;
  EXPECT_EQ(kEveryDisk.text<&Every::name>(b.data()), "");
}

TEST(RecordLayout, RecordsInOrderThroughByteReaderAndWriter) {
  plat::bytes::Writer w;
  writeRecord(w, kInnerDisk, Inner{0x0102, 3, 4});
  writeRecord(w, kInnerDisk, Inner{5, 6, 7});
  w.u8(9);
  EXPECT_EQ(hex(reinterpret_cast<const std::uint8_t*>(w.data().data()), w.size()),
            "04030201"
            "07060500"
            "09");
  plat::bytes::Reader r(w.data());
  // c starts with nonzero members, so a failed read that cleared it would be noticed.
  Inner a, c{1, 1, 1};
  ASSERT_TRUE(readRecord(r, kInnerDisk, a));
  EXPECT_EQ(a, (Inner{0x0102, 3, 4}));
  ASSERT_TRUE(readRecord(r, kInnerDisk, a));
  EXPECT_FALSE(readRecord(r, kInnerDisk, c));  // one byte left: nothing taken or changed
  EXPECT_EQ(c, (Inner{1, 1, 1}));
  // The failed read must not move the reader either: the last byte can still be read as something
  // else.
  EXPECT_EQ(r.left(), 1u);
}

// Its members take 2 + 4 + 4 = 10 bytes in a record, whatever alignment the struct has in memory.
struct Two {
  std::int16_t a = 0;
  std::int32_t b = 0;
  char t[4] = {};
};

TEST(RecordLayout, DescriptionsThatDoNotCoverTheRecordOnceAreRefused) {
  struct Case {
    const char* what;
    Problem got;
    Problem want;
  };
  // At offset 1, b runs into a, which holds bytes 0 and 1; at offset 3 it leaves byte 2 uncovered.
  // In the last case t would need bytes 6 to 9 of a record that ends after byte 8.
  const Case cases[] = {
      {"exact", check(10, field<&Two::a>(0), field<&Two::b>(2), field<&Two::t>(6)), Problem::None},
      {"any order", check(10, field<&Two::t>(6), field<&Two::a>(0), field<&Two::b>(2)),
       Problem::None},
      {"zeros fill a gap",
       check(12, field<&Two::a>(0), zeros(2, 2), field<&Two::b>(4), field<&Two::t>(8)),
       Problem::None},
      {"overlap", check(10, field<&Two::a>(0), field<&Two::b>(1), field<&Two::t>(6)),
       Problem::Overlap},
      {"same offset twice", check(8, field<&Two::a>(0), field<&Two::b>(0), field<&Two::t>(4)),
       Problem::Overlap},
      {"gap inside", check(11, field<&Two::a>(0), field<&Two::b>(3), field<&Two::t>(7)),
       Problem::Gap},
      {"gap at the end", check(12, field<&Two::a>(0), field<&Two::b>(2), field<&Two::t>(6)),
       Problem::Gap},
      {"gap at the start", check(11, field<&Two::a>(1), field<&Two::b>(3), field<&Two::t>(7)),
       Problem::Gap},
      {"past the end", check(9, field<&Two::a>(0), field<&Two::b>(2), field<&Two::t>(6)),
       Problem::PastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
  // The same check runs when the description is built, so a wrong table does not compile.
  static_assert(check(10, field<&Two::a>(0), field<&Two::b>(1), field<&Two::t>(6)) ==
                Problem::Overlap);
}

}  // namespace
