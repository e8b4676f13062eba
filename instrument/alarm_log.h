#pragma once
// The alarm and event log: pump pressure alarms, the starts and stops of pump cleaning, every
// alarm text the program is handed. One text line per event, "yyyy-mm-dd hh:mm:ss", a tab, the
// text (GBK) and CR LF, appended to "KV7400_clean.log" in the data root. Both stations append
// to the same file; a clear (by either station) replaces it by an empty file, and the writer
// follows the new file with its next line.
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "plat/core/clock.h"

namespace inst {

inline constexpr std::string_view kAlarmLogName = "KV7400_clean.log";
// <data root>/KV7400_clean.log
std::string alarmLogPath();

class CAlarmLogFile {
 public:
  explicit CAlarmLogFile(std::string path = {}, const plat::Clock& clock = plat::clock());
  ~CAlarmLogFile();
  CAlarmLogFile(const CAlarmLogFile&) = delete;
  CAlarmLogFile& operator=(const CAlarmLogFile&) = delete;

  void SetPath(std::string path);
  const std::string& path() const { return path_; }
  // Opens the file when needed (made when missing), then writes the stamped line. False when
  // the line could not be written whole (the caller says so where it can).
  bool Write(std::string_view gbkText);

 private:
  bool ensureOpen();
  void close();

  std::string path_;
  const plat::Clock& clock_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Empties a log: an empty file renamed over it. False when that failed (the log is unchanged).
bool clearAlarmLog(const std::string& path);

}  // namespace inst
