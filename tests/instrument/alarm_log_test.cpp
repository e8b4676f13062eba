// The alarm log: stamped CR LF lines appended to one file that the first write creates, a
// clear behind the administrator gate that the writer follows, and the viewer's rows.
#include <gtest/gtest.h>

#include "fake_time.h"
#include "instrument/alarm_log.h"
#include "instrument/alarm_log_model.h"
#include "plat/core/folders.h"
#include "tests/support/temp_home.h"

namespace {

using AlarmLog = kv::test::HomeTest;

TEST_F(AlarmLog, TheFirstWriteCreatesTheFileAndLaterWritesAppend) {
  testing_inst::FakeClock clock;  // 2026-12-14 09:00:00 local time
  const std::string path = home_ + "/KV7400_clean.log";
  EXPECT_EQ(inst::alarmLogPath(), path);
  ASSERT_FALSE(exists(path));
  {
    inst::CAlarmLogFile log({}, clock);
    ASSERT_TRUE(
        log.Write("\xB1\xC3"
                  "A stop"));          // "泵" in GBK
    ASSERT_TRUE(log.Write("second"));  // the same second: the same stamp, in arrival order
  }
  EXPECT_EQ(read(path),
            "2026-12-14 09:00:00\t\xB1\xC3"
            "A stop\r\n"
            "2026-12-14 09:00:00\tsecond\r\n");
  {
    inst::CAlarmLogFile again({}, clock);  // the next start of the program
    ASSERT_TRUE(again.Write("third"));
  }
  EXPECT_EQ(read(path).substr(read(path).size() - 27), "2026-12-14 09:00:00\tthird\r\n");
}

TEST_F(AlarmLog, AFileThatCannotBeWrittenLosesTheTextAndSaysSo) {
  testing_inst::FakeClock clock;
  inst::CAlarmLogFile log(home_ + "/no-such-folder/KV7400_clean.log", clock);
  EXPECT_FALSE(log.Write("lost"));
}

TEST_F(AlarmLog, ViewerRowsLongLinesAndAMissingFile) {
  const std::string path = home_ + "/KV7400_clean.log";
  inst::AlarmLogModel missing(path);
  missing.load();
  EXPECT_TRUE(missing.FillList().empty());

  const std::string longText(130, 'x');
  write(path,
        "2026-12-14 09:00:00\tpump A over-pressure\r\n"
        "2026-12-01 14:09:01\t" +
            longText + "\r\n");
  inst::AlarmLogModel model(path);
  model.load();
  const auto rows = model.FillList();
  // The long line is read as pieces of at most 127 bytes, each one row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].number, "1");
  EXPECT_EQ(rows[0].time, "2026-12-14 09:00:00");
  EXPECT_EQ(rows[0].text, "pump A over-pressure");
  EXPECT_EQ(rows[1].number, "2");
  EXPECT_EQ(rows[1].time, "2026-12-01 14:09:01");
  EXPECT_EQ(rows[1].text, std::string(127 - 20, 'x'));
  EXPECT_EQ(rows[2].number, "3");
  EXPECT_EQ(model.lines()[2], std::string(130 - 107, 'x') + "\r\n");
  const std::vector<std::string> titles{"序号", "时间", "报警信息"};
  EXPECT_EQ(model.columns(), titles);
}

TEST_F(AlarmLog, APieceNeverEndsInHalfACharacter) {
  const std::string path = home_ + "/KV7400_clean.log";
  std::string line = "2026-12-14 09:00:00\t" + std::string(106, 'x');  // 126 bytes
  line += "\xB1\xC3\r\n";  // a GBK character across the 127-byte cut
  write(path, line);
  inst::AlarmLogModel model(path);
  model.load();
  ASSERT_EQ(model.lines().size(), 2u);
  EXPECT_EQ(model.lines()[0].size(), 126u);
  EXPECT_EQ(model.lines()[1], "\xB1\xC3\r\n");
}

TEST_F(AlarmLog, ClearIsGuardedConfirmedAndFollowedByTheWriter) {
  testing_inst::FakeClock clock;
  inst::CAlarmLogFile writer({}, clock);
  ASSERT_TRUE(writer.Write("before"));
  inst::AlarmLogModel model;
  model.load();
  ASSERT_EQ(model.FillList().size(), 1u);

  std::vector<std::string> asked;
  auto confirm = [&](bool yes) {
    return [&asked, yes](plat::TextId id) {
      asked.push_back(id.key());
      return yes;
    };
  };
  using R = inst::AlarmLogModel::ClearResult;
  // The gate refuses: no question, nothing cleared.
  EXPECT_EQ(model.clear([] { return false; }, confirm(true)), R::Refused);
  EXPECT_TRUE(asked.empty());
  // The gate passes but the analyst says No.
  EXPECT_EQ(model.clear([] { return true; }, confirm(false)), R::NotConfirmed);
  EXPECT_EQ(asked, std::vector<std::string>{"62459"});
  model.load();
  EXPECT_EQ(model.FillList().size(), 1u);
  // Both say yes: the log is empty, and the writer's next line lands in the new file.
  EXPECT_EQ(model.clear([] { return true; }, confirm(true)), R::Cleared);
  EXPECT_TRUE(model.FillList().empty());
  EXPECT_EQ(read(inst::alarmLogPath()), "");
  ASSERT_TRUE(writer.Write("after"));
  EXPECT_EQ(read(inst::alarmLogPath()), "2026-12-14 09:00:00\tafter\r\n");
}

}  // namespace
