/*
 * Runs the live path of the audit trail in one process: a kv::CAudit_TrailClient puts each record
 * in the day file and sends it over a Unix socket to the server inside a kv::AuditViewModel, which
 * turns it into a numbered, tab-separated line. The tests drive the receiving end themselves, by
 * calling tick() or the server's service() after writing. A client that lost its connection, or
 * found nobody listening, gets a new one through Reconnect(), while its day file goes on filling.
 * Clock and peer check are replaced for the whole process and put back afterwards.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audit/audit_client.h"
#include "audit/audit_file.h"
#include "audit/audit_server.h"
#include "audit/audit_socket.h"
#include "audit/audit_view_model.h"
#include "plat/core/clock.h"
#include "plat/core/folders.h"
#include "plat/core/strings.h"
#include "tests/support/temp_home.h"

namespace {

using kv::AuditRecord;

class FixedClock : public plat::Clock {
 public:
  // Gives the 2026-12-14 09:30:05 that line() spells out; change both together.
  plat::SysTime t{2026, 12, 1, 14, 9, 30, 5, 0};
  plat::SysTime now() const override { return t; }
};

// Poses every socket peer as the given uid for the life of the object.
class PeerUidAs {
 public:
  // The setter hands back the reader it replaces, and the destructor reinstates that one. The swap
  // holds for client and server alike, so a test keeps the object's scope to the step whose check
  // it wants to fail.
  explicit PeerUidAs(uid_t uid)
      : old_(kv::setPeerUidReader([uid](int) { return std::optional<uid_t>(uid); })) {}
  ~PeerUidAs() { kv::setPeerUidReader(old_); }

 private:
  kv::PeerUidReader old_;
};

class AuditLive : public ::testing::Test {
 protected:
  kv::test::TempHome home;
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
  void SetUp() override { plat::setClock(clock); }
  void TearDown() override { plat::setClock(nullptr); }

  // Builds the line the view should produce for a record with status 0: number, status, time,
  // event code, source, text and a closing tab. The source is shown as a string from the table,
  // source 0 being 62813, 1 being 62814 and 2 being 62815.
  static std::string line(int n, int code, const std::string& sourceId, const std::string& text) {
    return std::to_string(n) + "\t0\t2026-12-14 09:30:05\t" + std::to_string(code) + "\t" +
           plat::utf8ToGbk(plat::str(std::stoul(sourceId))) + "\t" + text + "\t";
  }
};

TEST_F(AuditLive, LiveRecordsFromAWriterReachThePendingLines) {
  kv::AuditViewModel view;
  ASSERT_TRUE(view.startLive());
  struct stat st {};
  ASSERT_EQ(::stat(view.server().socketPath().c_str(), &st), 0);
  EXPECT_EQ(view.server().socketPath(), kv::auditSocketPathIn(plat::runFolder()));
  // Read and write for the owner alone, so other users' processes cannot open the socket.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  kv::CAudit_TrailClient writer;
  writer.Start();
  ASSERT_TRUE(writer.IsConnected());
  // Several records in quick succession arrive together and keep their order.
  writer.WriteAuditRecord("Begin JY[a.src]", 0, 0);
  writer.WriteAuditRecord("Write file[a.src]", 6, 1);
  writer.WriteAuditRecord("pump", 4, 2);

  EXPECT_EQ(view.tick(), (std::vector<plat::gbk>{line(1, 0, "62813", "Begin JY[a.src]"),
                                                 line(2, 6, "62814", "Write file[a.src]"),
                                                 line(3, 4, "62815", "pump")}));
  // Lines are handed out once; a second tick with nothing new gives none.
  EXPECT_TRUE(view.tick().empty());
  EXPECT_EQ(kv::ReadAuditFile(writer.GetTodayLogPath()).records.size(), 3u);

  // Closing the view: the next record fails to go out, the writer drops the connection, and
  // the record is in the day file all the same.
  view.stopLive();
  writer.WriteAuditRecord("after the view closed", 0, 0);
  EXPECT_FALSE(writer.IsConnected());
  // Three entries sent live plus the one that could not be sent: the file does not depend on the
  // connection.
  EXPECT_EQ(kv::ReadAuditFile(writer.GetTodayLogPath()).records.size(), 4u);
  EXPECT_FALSE(plat::fs::exists(view.server().socketPath()));
}

TEST_F(AuditLive, TodaysFileFirstThenLiveRecords) {
  kv::CAudit_TrailClient writer;
  writer.Start();
  EXPECT_FALSE(writer.IsConnected());  // nobody listens: fails at once
  writer.WriteAuditRecord("one", 0, 0);
  writer.WriteAuditRecord("two", 0, 0);

  kv::AuditViewModel view;
  ASSERT_TRUE(view.startLive());
  // startLive() has read the two entries written before it, but they become lines only through
  // FillLogGrid(). The live record then carries on the numbering at 3.
  EXPECT_EQ(view.loadedRecords().size(), 2u);
  view.FillLogGrid();
  writer.Reconnect();  // the 2-second timer
  ASSERT_TRUE(writer.IsConnected());
  writer.WriteAuditRecord("three", 0, 0);
  EXPECT_EQ(view.tick(),
            (std::vector<plat::gbk>{line(1, 0, "62813", "one"), line(2, 0, "62813", "two"),
                                    line(3, 0, "62813", "three")}));
}

TEST_F(AuditLive, WriterReconnectsAfterTheServerRestarts) {
  kv::AuditViewModel view;
  kv::CAudit_TrailServer& server = view.server();
  // Wired by hand instead of through startLive(), so the server can be stopped and started again
  // while the view keeps its lines.
  server.SetView(&view);
  ASSERT_TRUE(server.StartPipeServer());
  kv::CAudit_TrailClient writer;
  writer.Start();
  ASSERT_TRUE(writer.IsConnected());
  writer.WriteAuditRecord("first", 0, 0);
  // One call both accepts the waiting connection and takes its record.
  EXPECT_EQ(server.service(), 1);
  EXPECT_EQ(server.connectionCount(), 1u);

  server.StopPipeServer();
  writer.WriteAuditRecord("while stopped", 0, 0);
  EXPECT_FALSE(writer.IsConnected());
  writer.Reconnect();
  EXPECT_FALSE(writer.IsConnected());

  ASSERT_TRUE(server.StartPipeServer());
  writer.Reconnect();
  ASSERT_TRUE(writer.IsConnected());
  writer.WriteAuditRecord("second", 0, 0);
  EXPECT_EQ(server.service(), 1);
  auto lines = view.takePendingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], line(2, 0, "62813", "second"));
  EXPECT_EQ(kv::ReadAuditFile(writer.GetTodayLogPath()).records.size(), 3u);
}

TEST_F(AuditLive, PeersOfAnotherUserAreRefusedAtBothEnds) {
  kv::AuditViewModel view;
  ASSERT_TRUE(view.startLive());
  {
    // The writer finds someone else listening: it does not connect.
    PeerUidAs stranger(::geteuid() + 1);
    kv::CAudit_TrailClient writer;
    writer.Start();
    EXPECT_FALSE(writer.IsConnected());
  }
  // The view finds someone else writing: it drops the connection unread.
  kv::CAudit_TrailClient writer;
  writer.Start();
  // The connection stands before the view has accepted it, since the system queues it for the
  // listener. The view's own check comes only in tick(), which is why the stranger is posed around
  // that call.
  ASSERT_TRUE(writer.IsConnected());
  writer.WriteAuditRecord("injected", 0, 0);
  {
    PeerUidAs stranger(::geteuid() + 1);
    EXPECT_TRUE(view.tick().empty());
  }
  EXPECT_EQ(view.server().connectionCount(), 0u);
  // The write is what shows the writer that the other end is closed; until then it still counts
  // itself as connected.
  writer.WriteAuditRecord("next", 0, 0);
  EXPECT_FALSE(writer.IsConnected());
  EXPECT_EQ(view.lineCount(), 0);
  // Our own user is served as before.
  writer.Reconnect();
  writer.WriteAuditRecord("own", 0, 0);
  EXPECT_EQ(view.tick().size(), 1u);
}

TEST_F(AuditLive, OneListenerAtATimeAndStaleSocketsReplaced) {
  kv::CAudit_TrailServer first;
  ASSERT_TRUE(first.StartPipeServer());
  kv::CAudit_TrailServer second;
  EXPECT_FALSE(second.StartPipeServer());  // a second live view shows no live records
  EXPECT_TRUE(plat::fs::exists(first.socketPath()));
  // Stopping a server that never got the socket must leave the path alone, because it belongs to
  // the first.
  second.StopPipeServer();
  EXPECT_TRUE(plat::fs::exists(first.socketPath()));  // not removed by the one that failed
  first.StopPipeServer();

  // A socket file left behind by a view that died is taken over.
  const std::string path = kv::auditSocketPath();
  sockaddr_un addr{};
  ASSERT_TRUE(kv::makeSocketAddress(path, addr));
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding creates the socket file and closing the descriptor does not remove it, so the path
  // exists with nobody behind it.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  kv::CAudit_TrailClient writer;
  writer.Start();
  EXPECT_FALSE(writer.IsConnected());
  kv::CAudit_TrailServer third;
  EXPECT_TRUE(third.StartPipeServer());
  writer.Reconnect();
  EXPECT_TRUE(writer.IsConnected());
}

TEST_F(AuditLive, TornRecordOfAWriterThatLeavesIsDropped) {
  kv::AuditViewModel view;
  ASSERT_TRUE(view.startLive());
  sockaddr_un addr{};
  ASSERT_TRUE(kv::makeSocketAddress(view.server().socketPath(), addr));
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  AuditRecord r;
  r.setEntryText("whole");
  std::string bytes;
  const auto b = r.toBytes();
  bytes.append(b.begin(), b.end());
  bytes.append(b.begin(), b.begin() + 100);
  // 216 + 100 = 316 bytes, one record and the start of another. They stay readable after the
  // close, so the view takes the whole record, then meets the end and discards the rest with the
  // connection.
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  ::close(fd);
  auto lines = view.tick();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(view.server().connectionCount(), 0u);
}

TEST_F(AuditLive, LongRunFolderFallsBackToAHashedSocketName) {
  const std::string shortRun = "/tmp/x/run";
  EXPECT_EQ(kv::auditSocketPathIn(shortRun), "/tmp/x/run/audit.sock");
  // 5 + 110 = 115 characters, already more than the 108 bytes Linux allows for a socket path,
  // before the file name is added.
  const std::string longRun = "/tmp/" + std::string(110, 'r');
  const std::string a = kv::auditSocketPathIn(longRun);
  const std::string prefix = "/tmp/kv7400-" + std::to_string(::geteuid()) + "/audit-";
  EXPECT_EQ(a.substr(0, prefix.size()), prefix);
  EXPECT_LT(a.size(), sizeof(sockaddr_un::sun_path));
  // The name must depend on nothing but the folder, as viewer and writer each work it out alone; a
  // different folder gets a different name.
  EXPECT_EQ(kv::auditSocketPathIn(longRun), a);
  EXPECT_NE(kv::auditSocketPathIn(longRun + "2"), a);

  // Both ends arrive at the same name.
  const std::string deep = home.path() + "/" + std::string(100, 'h');
  ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  kv::test::ScopedEnv deepHome("KV7400_HOME", deep.c_str());
  kv::AuditViewModel view;
  ASSERT_TRUE(view.startLive());
  EXPECT_EQ(view.server().socketPath().substr(0, prefix.size()), prefix);
  kv::CAudit_TrailClient writer;
  writer.Start();
  ASSERT_TRUE(writer.IsConnected());
  writer.WriteAuditRecord("far away", 0, 0);
  EXPECT_EQ(view.tick().size(), 1u);
  // This socket lies outside the test's home, so removing the home would not clear it away;
  // stopping the view does.
  view.stopLive();
}

TEST_F(AuditLive, LinesShowBoundedFieldsAndKnownSourcesOnly) {
  kv::AuditViewModel view;
  AuditRecord r;
  r.time = clock->t;
  r.status = 1;
  r.eventCode = 200;
  r.source = 7;
  r.setEntryText("a\tb\r\nc");
  // Source 7 has no name and leaves its field empty. Tab, carriage return and line feed each
  // become one space, since a raw tab would shift the columns.
  EXPECT_EQ(view.makeLine(12, r), "12\t1\t2026-12-14 09:30:05\t200\t\ta b  c\t");
  // All 128 bytes of the field are filled, so the reader has to stop at the field's size instead
  // of looking for a zero.
  std::fill(std::begin(r.text), std::end(r.text), 'x');  // no terminator (read from a file)
  EXPECT_EQ(view.makeLine(1, r),
            "1\t1\t2026-12-14 09:30:05\t200\t\t" + std::string(128, 'x') + "\t");

  const auto cols = kv::AuditViewModel::columns();
  ASSERT_EQ(cols.size(), 6u);
  EXPECT_EQ(cols[0].header, plat::splitBar(plat::str(62802))[0]);
  EXPECT_EQ(cols[5].widthTwips, 7500);
  EXPECT_TRUE(cols[5].leftAligned);
  EXPECT_TRUE(cols[1].pictures && cols[3].pictures && !cols[2].pictures);
}

TEST_F(AuditLive, FileModeReadsTheFileOnce) {
  const std::string path = home.path() + "/old.aud";
  AuditRecord r;
  r.setEntryText("stored");
  ASSERT_TRUE(kv::AppendAuditRecord(path, r));
  kv::AuditViewModel view;
  view.SetFileMode(true);
  EXPECT_TRUE(view.LoadAuditFile(path));
  view.FillLogGrid();
  ASSERT_TRUE(kv::AppendAuditRecord(path, r));
  // One line, not two: the record appended after loading is not picked up, and no server is
  // started.
  EXPECT_EQ(view.tick().size(), 1u);
  EXPECT_FALSE(view.server().isRunning());
  EXPECT_FALSE(view.LoadAuditFile(home.path() + "/none.aud"));
  // A failed load also clears the records of the file shown before.
  EXPECT_TRUE(view.loadedRecords().empty());
}

}  // namespace
