/*
 * Sorts each argument into a switch, a file or an ignored flag. The switch words are tested first:
 * "/print" sets print, "/data/a.msr" becomes a file, and "-style" is ignored.
 */
#include "app/command_line.h"

void CZeloCmdLineInfo::ParseParam(const QString& arg) {
  const bool flag = arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-'));
  const QString word = flag ? arg.mid(1) : arg;
  // A bare word counts too, so a file named just "quit" has to be given as "./quit" to be opened.
  if (word == QLatin1String("filetypereg"))
    regTypes = true;
  else if (word == QLatin1String("filetypeunreg"))
    unregTypes = true;
  else if (word == QLatin1String("quit"))
    quit = true;
  else if (word == QLatin1String("channel1"))
    station = 1;
  else if (word == QLatin1String("channel2"))
    station = 2;
  else if (word == QLatin1String("hide"))
    hide = true;
  else if (word == QLatin1String("print"))
    print = true;
  else if (word == QLatin1String("shellopen"))
    shellOpen = true;
  // An absolute path begins with '/': only a switch word behind it makes a switch.
  else if (arg.startsWith(QLatin1Char('/')))
    files << arg;
  else if (flag)
    ignoredFlags << arg;  // another program's flag: ignored
  else if (!arg.isEmpty())
    files << arg;
}

// Later arguments win: "channel1 channel2" leaves station at 2.
CZeloCmdLineInfo CZeloCmdLineInfo::parse(const QStringList& args) {
  CZeloCmdLineInfo info;
  for (const QString& a : args) info.ParseParam(a);
  return info;
}
