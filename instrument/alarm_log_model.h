#pragma once
// What the alarm-log viewer shows: the lines of a log file as numbered rows of time and text,
// and its clear command behind the administrator gate. The cleaning-log viewer derives from it
// and chooses its own rows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/admin_gate.h"
#include "instrument/texts.h"

namespace inst {

struct AlarmLogRow {
  std::string number;  // "1", "2", ...
  std::string time;    // the first 19 bytes of the line (its time stamp), GBK
  std::string text;    // from byte 20 on (after the tab), without the line end, GBK
};

class AlarmLogModel {
 public:
  // Pieces longer than this are read as several lines (as the original line reader did).
  static constexpr std::size_t kMaxPiece = 127;

  // An empty path means the program's alarm log.
  explicit AlarmLogModel(std::string path = {});
  virtual ~AlarmLogModel() = default;

  void SetHeaderStringId(plat::TextId id) { header_ = id; }
  // The column titles (UTF-8).
  std::vector<std::string> columns() const;
  const std::string& path() const { return path_; }

  // Reads the file anew; a file that does not open gives no lines.
  void load();
  // The stored pieces, line ends included.
  const std::vector<std::string>& lines() const { return lines_; }
  // The rows of the list; derived viewers filter.
  virtual std::vector<AlarmLogRow> FillList() const;

  enum class ClearResult { Refused, NotConfirmed, Cleared, Failed };
  // Command 1050: the gate, then the confirmation, then the log is emptied and read
  // anew. Nothing happens unless both say yes.
  ClearResult clear(const kv::AdminGate& gate, const std::function<bool(plat::TextId)>& confirm);

 protected:
  static AlarmLogRow rowOf(std::size_t index, const std::string& line);

 private:
  std::string path_;
  plat::TextId header_ = txt::instrument::alarmLogColumns;
  std::vector<std::string> lines_;
};

}  // namespace inst
