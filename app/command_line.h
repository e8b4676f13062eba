#pragma once
// The program's command line: seven switch words, written bare or behind one '/' or '-',
// compared case-sensitively; "shellopen" hands files over from the desktop; anything else
// is a file to open after start-up.
#include <QString>
#include <QStringList>

class CZeloCmdLineInfo {
 public:
  bool regTypes = false;     // "filetypereg"
  bool unregTypes = false;   // "filetypeunreg"
  bool quit = false;         // "quit"
  int station = 0;           // "channel1" / "channel2"; 0 = not given
  bool print = false;        // "print"
  bool hide = false;         // "hide"
  bool shellOpen = false;    // "shellopen"
  QStringList files;         // file arguments, in order
  QStringList ignoredFlags;  // flags that are no switch of ours

  // One argument as written.
  void ParseParam(const QString& arg);
  // Every argument after the program name.
  static CZeloCmdLineInfo parse(const QStringList& args);
};
