/*
 * Pins the binary layout of the 216-byte audit record and the 36-byte file header by comparing
 * them with buffers filled by hand. Records are taken through toBytes and fromBytes in both
 * directions. The text fields are tried without a terminator, with text that is too long and with
 * a double-byte character at the cut.
 */
#include "audit/audit_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kv::AuditFileHeader;
using kv::AuditRecord;

std::vector<std::uint8_t> bytesOf(const AuditRecord::Bytes& b) { return {b.begin(), b.end()}; }

TEST(AuditRecord, ExactBytes) {
  AuditRecord r;
  r.status = 1;
  r.eventCode = 6;
  r.source = 2;
  r.time = {2026, 12, 1, 14, 9, 5, 7, 123};
  plat::setField(r.analyst, "testa");
  plat::setField(r.user, "ana");
  plat::setField(r.computer, "lab-pc");
  r.setEntryText("Begin JY[x.src]");

  std::vector<std::uint8_t> want(216, 0);
  // Status, code and source lie at bytes 0, 1 and 3. Eight 16-bit little-endian time fields follow
  // from byte 4, so the year 2026 = 0x07EA is written as EA 07.
  const std::uint8_t head[] = {1,  6, 0, 2, 0xEA, 0x07, 12, 0, 1,   0,
                               14, 0, 9, 0, 5,    0,    7,  0, 123, 0};
  std::copy(std::begin(head), std::end(head), want.begin());
  auto put = [&want](std::size_t at, const std::string& s) {
    std::copy(s.begin(), s.end(), want.begin() + at);
  };
  // The three names take 16 bytes each, from 24, 40 and 56; the entry text takes the 128 bytes
  // from 72 up to 200.
  put(24, "testa");
  put(40, "ana");
  put(56, "lab-pc");
  put(72, "Begin JY[x.src]");
  EXPECT_EQ(bytesOf(r.toBytes()), want);
}

TEST(AuditRecord, ReadsAndWritesEveryByteUnchanged) {
  // Reserved fields and the bytes behind a terminator are kept, so a record read from a
  // file is written back identical.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    AuditRecord::Bytes in;
    for (auto& b : in) b = std::uint8_t(rng());
    EXPECT_EQ(AuditRecord::fromBytes(in.data()).toBytes(), in);
  }
}

TEST(AuditRecord, TextFieldsAreReadWithinTheirBounds) {
  AuditRecord::Bytes in;
  in.fill('x');  // no terminator anywhere
  AuditRecord r = AuditRecord::fromBytes(in.data());
  EXPECT_EQ(r.analystText(), std::string(16, 'x'));
  EXPECT_EQ(r.entryText(), std::string(128, 'x'));
  // Reading a full field stops at its size; terminateTexts then gives up the last byte for a zero,
  // so 16 characters become 15 and 128 become 127.
  r.terminateTexts();
  EXPECT_EQ(r.analystText(), std::string(15, 'x'));
  EXPECT_EQ(r.userText(), std::string(15, 'x'));
  EXPECT_EQ(r.computerText(), std::string(15, 'x'));
  EXPECT_EQ(r.entryText(), std::string(127, 'x'));
}

TEST(AuditRecord, TextIsCutTo127BytesAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::string stored;
  } cases[] = {
      {"", ""},
      {std::string(127, 'a'), std::string(127, 'a')},
      {std::string(200, 'a'), std::string(127, 'a')},
      // A double-byte character (GBK "中") that would straddle byte 127 is left out whole.
      {std::string(126, 'a') + "\xD6\xD0", std::string(126, 'a')},
      {std::string(125, 'a') + "\xD6\xD0", std::string(125, 'a') + "\xD6\xD0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text.size() << " bytes: " << c.text);
    AuditRecord r;
    // The 'z' filling shows that setEntryText clears the whole rest of the field and does not just
    // add one terminator.
    std::fill(std::begin(r.text), std::end(r.text), 'z');
    r.setEntryText(c.text);
    EXPECT_EQ(r.entryText(), c.stored);
    const auto bytes = r.toBytes();
    for (std::size_t i = 72 + c.stored.size(); i < 200; ++i) ASSERT_EQ(bytes[i], 0) << "at " << i;
  }
}

TEST(AuditFileHeader, ExactBytesAndMarker) {
  const auto b = AuditFileHeader{}.toBytes();
  std::vector<std::uint8_t> want(36, 0);
  // 00 00 80 3F is the little-endian float 1.0, the marker that isValid accepts.
  want[2] = 0x80;
  want[3] = 0x3F;
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), want);
  EXPECT_TRUE(AuditFileHeader::fromBytes(b.data()).isValid());
  auto other = b;
  other[0] = 1;  // 1.0000001 is not the marker
  EXPECT_FALSE(AuditFileHeader::fromBytes(other.data()).isValid());
}

}  // namespace
