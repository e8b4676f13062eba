/*
 * Checks how audit records are appended to a day file and read back, including when the file is
 * torn, foreign or shared by two processes. The AuditFile tests write through
 * kv::AppendAuditRecord, or lay down raw bytes with the small helpers, and then judge what
 * kv::ReadAuditFile returns: its state, its records and its tailBytes. AuditClientFiles works one
 * layer up, through kv::CAudit_TrailClient, with no viewer listening and a clock the test moves.
 * The expected sizes rest on a 36-byte header followed by records of 216 bytes.
 */
#include "audit/audit_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "audit/audit_client.h"
#include "plat/core/clock.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/identity.h"
#include "tests/support/temp_home.h"

namespace {

using kv::AuditFileContents;
using kv::AuditRecord;

// Equal arguments give equal records, so a test can rebuild what it wrote and compare whole
// records. The time runs year, month, weekday, day: this is the 14th, and the 1 before it is the
// weekday.
AuditRecord recordWith(const std::string& text, std::uint8_t code = 0) {
  AuditRecord r;
  r.time = {2026, 12, 1, 14, 10, 0, 0, 0};
  r.eventCode = code;
  plat::setField(r.analyst, "testa");
  r.setEntryText(text);
  return r;
}

void writeBytes(const std::string& path, const std::string& bytes, bool append = false) {
  std::ofstream f(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string headerBytes() {
  const auto h = kv::AuditFileHeader{}.toBytes();
  return std::string(h.begin(), h.end());
}

std::string recordBytes(const AuditRecord& r) {
  const auto b = r.toBytes();
  return std::string(b.begin(), b.end());
}

class AuditFile : public ::testing::Test {
 protected:
  // Must stay above path, whose initialiser reads it: members are built in the order they are
  // declared.
  kv::test::TempHome home;
  std::string path = home.path() + "/day.aud";
};

TEST_F(AuditFile, DayFileNameAndFolder) {
  plat::SysTime t{2027, 3, 1, 7, 0, 0, 0, 0};
  // The day in the name is the fourth field, 7; the weekday 1 before it does not show.
  EXPECT_EQ(kv::auditDayFileName(t), "2027_03_07.aud");
  EXPECT_EQ(kv::auditLogFolder(), home.path() + "/Log/");
  EXPECT_EQ(kv::auditDayFilePath(t), home.path() + "/Log/2027_03_07.aud");
}

TEST_F(AuditFile, AppendsBehindTheHeaderInOrder) {
  ASSERT_TRUE(kv::AppendAuditRecord(path, recordWith("one", 1)));
  ASSERT_TRUE(kv::AppendAuditRecord(path, recordWith("two", 2)));
  // 36 + 432 = 468 bytes: the first append wrote the header and the second did not repeat it.
  EXPECT_EQ(plat::fs::fileSize(path), 36u + 2 * 216u);
  EXPECT_EQ(plat::fs::readFile(path)->substr(0, 36), headerBytes());

  AuditFileContents c = kv::ReadAuditFile(path);
  EXPECT_EQ(c.state, AuditFileContents::State::Ok);
  ASSERT_EQ(c.records.size(), 2u);
  EXPECT_EQ(c.records[0], recordWith("one", 1));
  EXPECT_EQ(c.records[1], recordWith("two", 2));
  EXPECT_EQ(c.tailBytes, 0u);
}

TEST_F(AuditFile, CreatingNeverTruncates) {
  ASSERT_TRUE(kv::CreateAuditFile(path));
  EXPECT_EQ(plat::fs::readFile(path), headerBytes());
  ASSERT_TRUE(kv::AppendAuditRecord(path, recordWith("kept")));
  ASSERT_TRUE(kv::CreateAuditFile(path));  // the other station starting
  EXPECT_EQ(kv::ReadAuditFile(path).records.size(), 1u);
}

TEST_F(AuditFile, DamagedTailOpensWithItsWholeRecords) {
  std::string bytes = headerBytes();
  for (int i = 0; i < 3; ++i) bytes += recordBytes(recordWith("r" + std::to_string(i)));
  bytes += recordBytes(recordWith("torn")).substr(0, 100);
  writeBytes(path, bytes);

  AuditFileContents c = kv::ReadAuditFile(path);
  EXPECT_EQ(c.state, AuditFileContents::State::Ok);
  // 36 + 3 * 216 + 100 = 784 bytes: three whole records are returned, and the 100 left over are
  // only counted, without changing the state.
  ASSERT_EQ(c.records.size(), 3u);
  EXPECT_EQ(c.records[2].entryText(), "r2");
  EXPECT_EQ(c.tailBytes, 100u);

  // The next entry pads the torn record instead of starting inside it, so it stays readable;
  // the bytes already there are left as they were.
  ASSERT_TRUE(kv::AppendAuditRecord(path, recordWith("after")));
  c = kv::ReadAuditFile(path);
  // The torn 100 bytes were filled up by 116 to a full record, index 3, so "after" starts at byte
  // 900, on a record boundary, and is index 4.
  ASSERT_EQ(c.records.size(), 5u);
  EXPECT_EQ(c.records[4].entryText(), "after");
  EXPECT_EQ(c.tailBytes, 0u);
  EXPECT_EQ(plat::fs::readFile(path)->substr(0, bytes.size()), bytes);
}

TEST_F(AuditFile, FilesWithoutWholeHeaderOrMarker) {
  EXPECT_EQ(kv::ReadAuditFile(home.path() + "/missing.aud").state,
            AuditFileContents::State::Unreadable);

  writeBytes(path, headerBytes());
  AuditFileContents c = kv::ReadAuditFile(path);
  EXPECT_EQ(c.state, AuditFileContents::State::Ok);
  EXPECT_TRUE(c.records.empty());

  // A header cut short yields nothing; the next append completes it.
  writeBytes(path, headerBytes().substr(0, 10));
  EXPECT_TRUE(kv::ReadAuditFile(path).records.empty());
  ASSERT_TRUE(kv::AppendAuditRecord(path, recordWith("x")));
  EXPECT_EQ(kv::ReadAuditFile(path).records.size(), 1u);

  // Another program's file: still appended to, but no records are taken from it.
  std::string foreign = "not an audit file at all, longer than a header....";
  writeBytes(path, foreign);
  ASSERT_TRUE(kv::AppendAuditRecord(path, recordWith("y")));
  // 50 + 216 = 266 bytes: a file without the marker gets neither a header nor padding, just the
  // record at its end.
  EXPECT_EQ(plat::fs::fileSize(path), foreign.size() + 216);
  c = kv::ReadAuditFile(path);
  EXPECT_EQ(c.state, AuditFileContents::State::NoMarker);
  EXPECT_TRUE(c.records.empty());
}

TEST_F(AuditFile, TwoProcessesAppendingLoseAndCorruptNothing) {
  constexpr int kEach = 10000;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    // A child leaves through _exit, so it neither carries on with the loop and forks again nor
    // runs the fixture's teardown on the folder the parent still needs. Its exit code tells the
    // parent whether an append failed.
    if (children[p] == 0) {
      bool ok = true;
      for (int n = 0; n < kEach && ok; ++n) {
        AuditRecord r = recordWith(plat::fmt("station %d entry %d", p + 1, n), std::uint8_t(p + 1));
        std::fill(std::begin(r.reserved200), std::end(r.reserved200), std::uint8_t(0));
        ok = kv::AppendAuditRecord(path, r);
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  // Both writers must be finished before the file is read, or the count below would be taken too
  // early.
  for (pid_t c : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(c, &status, 0), c);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  AuditFileContents c = kv::ReadAuditFile(path);
  ASSERT_EQ(c.records.size(), 2u * kEach);
  EXPECT_EQ(c.tailBytes, 0u);
  // The two stations may interleave in whatever way they like, but each one's own entries must
  // appear in the order written. The event code names the station, and next[p] is the entry number
  // expected from it.
  int next[2] = {0, 0};
  for (const auto& r : c.records) {
    ASSERT_TRUE(r.eventCode == 1 || r.eventCode == 2);
    const int p = r.eventCode - 1;
    ASSERT_EQ(r, recordWith(plat::fmt("station %d entry %d", p + 1, next[p]), r.eventCode));
    ++next[p];
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
}

// A clock the test sets.
class FixedClock : public plat::Clock {
 public:
  plat::SysTime t;
  plat::SysTime now() const override { return t; }
};

class AuditClientFiles : public AuditFile {
 protected:
  // Shared with the clock plat uses, so a test that changes clock->t moves the time for a client
  // already running.
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
  void SetUp() override {
    clock->t = {2026, 12, 1, 14, 23, 59, 59, 900};
    plat::setClock(clock);
  }
  // The clock is set for the whole process; it is taken out here so that it does not reach the
  // next test.
  void TearDown() override { plat::setClock(nullptr); }
};

TEST_F(AuditClientFiles, WithoutViewerEveryEntryLandsInTheDayFile) {
  kv::CAudit_TrailClient client;
  // Start() returns 1 even though no viewer is there to connect to, and the day file is readable
  // before the first entry.
  EXPECT_EQ(client.Start(), 1);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(kv::ReadAuditFile(client.GetTodayLogPath()).state, AuditFileContents::State::Ok);

  EXPECT_TRUE(client.WriteAuditRecord("Open JY file(3)", 0x106, 0x302));
  client.Reconnect();
  EXPECT_FALSE(client.IsConnected());

  AuditFileContents c = kv::ReadAuditFile(home.path() + "/Log/2026_12_14.aud");
  ASSERT_EQ(c.records.size(), 1u);
  const AuditRecord& r = c.records[0];
  // Only the low byte of each number is stored: 0x106 becomes event code 6 and 0x302 becomes
  // source 2.
  EXPECT_EQ(r.eventCode, 6);
  EXPECT_EQ(r.source, 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.time, clock->t);
  EXPECT_EQ(r.analystText(), "testa");
  EXPECT_EQ(r.userText(), plat::userName());
  EXPECT_EQ(r.computerText(), plat::computerName());
  EXPECT_EQ(r.entryText(), "Open JY file(3)");
}

TEST_F(AuditClientFiles, TheFirstEntryAfterMidnightStartsTheNewDay) {
  kv::CAudit_TrailClient client;
  client.Start();
  client.WriteAuditRecord("late", 0, 0);
  // The same client carries on over midnight without a new Start(): the day file is chosen for
  // each entry, not once at the start.
  clock->t = {2026, 12, 2, 15, 0, 0, 1, 0};
  client.WriteAuditRecord("early", 0, 0);
  client.WriteAuditRecord("later", 0, 0);
  auto day1 = kv::ReadAuditFile(home.path() + "/Log/2026_12_14.aud");
  auto day2 = kv::ReadAuditFile(home.path() + "/Log/2026_12_15.aud");
  ASSERT_EQ(day1.records.size(), 1u);
  ASSERT_EQ(day2.records.size(), 2u);
  EXPECT_EQ(day2.records[0].entryText(), "early");
}

TEST_F(AuditClientFiles, AnUnwritableLogFolderIsReportedNotFatal) {
  // A plain file holding the name Log keeps the folder from being made, so there is nowhere to put
  // a day file.
  writeBytes(home.path() + "/Log", "a file where the folder should be");
  kv::CAudit_TrailClient client;
  client.Start();
  EXPECT_FALSE(client.WriteAuditRecord("lost", 0, 0));
  EXPECT_FALSE(client.WriteAuditRecord("lost too", 0, 0));
}

}  // namespace
