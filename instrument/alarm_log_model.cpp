#include "instrument/alarm_log_model.h"

#include <utility>

#include "instrument/alarm_log.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"

namespace inst {

namespace {
constexpr std::size_t kTimeBytes = 19;
// The viewer reads a log of any size into its list; beyond this it is damage, not a log.
constexpr std::uint64_t kMaxLogBytes = 64u << 20;

std::string withoutLineEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}
}  // namespace

AlarmLogModel::AlarmLogModel(std::string path)
    : path_(path.empty() ? alarmLogPath() : std::move(path)) {}

std::vector<std::string> AlarmLogModel::columns() const {
  return plat::splitBar(plat::text(header_));
}

void AlarmLogModel::load() {
  lines_.clear();
  const auto bytes = plat::fs::readFile(path_, kMaxLogBytes);
  if (!bytes) return;
  std::string_view rest(*bytes);
  while (!rest.empty()) {
    // A piece ends after its line feed or at 127 bytes; a long line is cut at a character
    // boundary, so no row begins with half a character.
    const std::size_t feed = rest.find('\n');
    std::size_t n = feed == std::string_view::npos ? rest.size() : feed + 1;
    if (n > kMaxPiece) {
      n = plat::cutLength(rest, kMaxPiece);
      if (n == 0) n = 1;  // a stray byte that no character boundary follows
    }
    lines_.emplace_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
}

AlarmLogRow AlarmLogModel::rowOf(std::size_t index, const std::string& line) {
  AlarmLogRow row;
  row.number = plat::fmt("%d", int(index + 1));
  const std::string text = withoutLineEnd(line);
  row.time = text.substr(0, std::min(text.size(), kTimeBytes));
  if (text.size() > kTimeBytes + 1) row.text = text.substr(kTimeBytes + 1);
  return row;
}

std::vector<AlarmLogRow> AlarmLogModel::FillList() const {
  std::vector<AlarmLogRow> rows;
  rows.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) rows.push_back(rowOf(i, lines_[i]));
  return rows;
}

AlarmLogModel::ClearResult AlarmLogModel::clear(const kv::AdminGate& gate,
                                                const std::function<bool(plat::TextId)>& confirm) {
  if (!gate || !gate()) return ClearResult::Refused;
  if (!confirm || !confirm(txt::instrument::askClearAlarmLog)) return ClearResult::NotConfirmed;
  const bool ok = clearAlarmLog(path_);
  load();
  return ok ? ClearResult::Cleared : ClearResult::Failed;
}

}  // namespace inst
