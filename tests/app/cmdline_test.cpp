// The command line: switch words bare or behind '/' or '-', case-sensitive; files otherwise.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// Each row is one argument list with the whole result expected of it, so a row that names one
// switch also shows that the others stay off.
TEST(CommandLine, SwitchesFilesAndLookAlikes) {
  struct Case {
    QStringList args;
    // Stays 0 without a channel word; of several, the last one counts, so {"channel2", "channel1"}
    // gives 1.
    int station;
    bool reg, unreg, quit, hide, print;
    // The words left over, in the order given. An unknown word behind '-' is dropped, but a bare
    // one or one behind '/' is kept whole with its slash.
    QStringList files;
  };
  // The rows are filled by position, so a new member placed among the five flags would shift the
  // values of each row.
  const Case cases[] = {
      {{}, 0, false, false, false, false, false, {}},
      {{"channel2"}, 2, false, false, false, false, false, {}},
      {{"/channel2"}, 2, false, false, false, false, false, {}},
      {{"-channel2"}, 2, false, false, false, false, false, {}},
      {{"channel2", "channel1"}, 1, false, false, false, false, false, {}},
      {{"/Channel2"}, 0, false, false, false, false, false, {"/Channel2"}},  // no switch: a path
      {{"-Channel2"}, 0, false, false, false, false, false, {}},  // another program's flag
      {{"Channel2"}, 0, false, false, false, false, false, {"Channel2"}},
      {{"filetypereg", "quit"}, 0, true, false, true, false, false, {}},
      {{"-filetypeunreg", "/quit"}, 0, false, true, true, false, false, {}},
      {{"hide"}, 0, false, false, false, true, false, {}},
      {{"print", "/data/a.src"}, 0, false, false, false, false, true, {"/data/a.src"}},
      {{"a.src", "-hide", "b.rpt"}, 0, false, false, false, true, false, {"a.src", "b.rpt"}},
      {{"//print"}, 0, false, false, false, false, false, {"//print"}},
      {{"PRINT"}, 0, false, false, false, false, false, {"PRINT"}},
  };
  for (const Case& c : cases) {
    const CZeloCmdLineInfo info = CZeloCmdLineInfo::parse(c.args);
    const QString what = c.args.join(' ');
    SCOPED_TRACE("arguments: " + what.toStdString());
    EXPECT_EQ(info.station, c.station) << what.toStdString();
    EXPECT_EQ(info.regTypes, c.reg) << what.toStdString();
    EXPECT_EQ(info.unregTypes, c.unreg) << what.toStdString();
    EXPECT_EQ(info.quit, c.quit) << what.toStdString();
    EXPECT_EQ(info.hide, c.hide) << what.toStdString();
    EXPECT_EQ(info.print, c.print) << what.toStdString();
    EXPECT_EQ(info.files, c.files) << what.toStdString();
  }
  // shellOpen has no column in the table, so it is checked on its own.
  EXPECT_TRUE(CZeloCmdLineInfo::parse({"shellopen", "/x/a.src"}).shellOpen);
}

}  // namespace
