/*
 * Checks that a byte stream delivered in pieces of varying size is turned back into whole audit
 * records. threeRecords and streamOf build the input. feed adds finished records to the caller's
 * vector and holds an unfinished tail, counted by pendingBytes, until more bytes complete it or
 * reset drops it.
 */
#include "audit/audit_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::AuditRecord;

std::vector<AuditRecord> threeRecords() {
  std::vector<AuditRecord> rs;
  for (int i = 0; i < 3; ++i) {
    AuditRecord r;
    r.eventCode = std::uint8_t(i + 1);
    r.time = {2026, 12, 1, 14, 9, 0, std::uint16_t(i), 0};
    plat::setField(r.analyst, "testa");
    r.setEntryText("record " + std::to_string(i));
    rs.push_back(r);
  }
  return rs;
}

std::string streamOf(const std::vector<AuditRecord>& rs) {
  std::string s;
  for (const auto& r : rs) {
    const auto b = r.toBytes();
    s.append(b.begin(), b.end());
  }
  return s;
}

TEST(AuditStreamReader, RecordsSplitAtEveryBytePosition) {
  const auto want = threeRecords();
  const std::string stream = streamOf(want);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    kv::AuditStreamReader reader;
    std::vector<AuditRecord> got;
    reader.feed(stream.data(), cut, got);
    // A record has 216 bytes, so a cut at 215 gives none yet and a cut at 216 gives the first.
    EXPECT_EQ(got.size(), cut / AuditRecord::kSize) << "cut at " << cut;
    reader.feed(stream.data() + cut, stream.size() - cut, got);
    ASSERT_EQ(got, want) << "cut at " << cut;
    EXPECT_EQ(reader.pendingBytes(), 0u);
  }
}

TEST(AuditStreamReader, OneByteAtATimeAndPartialRecordsWait) {
  const auto want = threeRecords();
  const std::string stream = streamOf(want) + "partial";
  kv::AuditStreamReader reader;
  std::vector<AuditRecord> got;
  for (char c : stream) reader.feed(&c, 1, got);
  EXPECT_EQ(got, want);
  // The seven letters of "partial" do not fill a record, so they stay pending.
  EXPECT_EQ(reader.pendingBytes(), 7u);
  reader.reset();
  EXPECT_EQ(reader.pendingBytes(), 0u);
}

TEST(AuditStreamReader, EveryTextFieldEndsInAZero) {
  std::string bytes(AuditRecord::kSize, 'A');
  kv::AuditStreamReader reader;
  std::vector<AuditRecord> got;
  reader.feed(bytes.data(), bytes.size(), got);
  ASSERT_EQ(got.size(), 1u);
  const AuditRecord& r = got[0];
  // feed puts a zero into the last byte of each text field even when the field arrives full, so
  // 128 letters are read back as 127.
  EXPECT_EQ(r.analyst[15], 0);
  EXPECT_EQ(r.user[15], 0);
  EXPECT_EQ(r.computer[15], 0);
  EXPECT_EQ(r.text[127], 0);
  EXPECT_EQ(r.entryText(), std::string(127, 'A'));
}

}  // namespace
