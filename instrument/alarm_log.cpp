#include "instrument/alarm_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"

namespace inst {

std::string alarmLogPath() { return plat::joinPath(plat::dataRoot(), kAlarmLogName); }

CAlarmLogFile::CAlarmLogFile(std::string path, const plat::Clock& clock)
    : path_(path.empty() ? alarmLogPath() : std::move(path)), clock_(clock) {}

CAlarmLogFile::~CAlarmLogFile() { close(); }

void CAlarmLogFile::SetPath(std::string path) {
  close();
  path_ = std::move(path);
}

void CAlarmLogFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CAlarmLogFile::ensureOpen() {
  // The open file must still be the one at the path: a clear (here or by the other station)
  // puts a new file there, and lines written to the old one would be lost.
  if (fd_ >= 0) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) return true;
    close();
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    close();
    return false;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  return true;
}

bool CAlarmLogFile::Write(std::string_view gbkText) {
  if (path_.empty() || !ensureOpen()) return false;
  const plat::SysTime t = clock_.now();
  std::string line = plat::fmt("%04d-%02d-%02d %02d:%02d:%02d\t", int(t.year), int(t.month),
                               int(t.day), int(t.hour), int(t.minute), int(t.second));
  line += gbkText;
  line += "\r\n";
  // One write of the whole line: with O_APPEND the two stations' lines never interleave.
  return plat::fs::writeAll(fd_, line.data(), line.size());
}

bool clearAlarmLog(const std::string& path) { return plat::fs::writeFileAtomic(path, {}); }

}  // namespace inst
