#pragma once
// What the audit view shows, without the widgets: the records of a day file or the live
// records of the running workstation, turned into numbered grid lines that wait in a queue
// until the view's 1-second timer takes them.
//
// Lines are GBK: "<n>\t<status>\t<yyyy-mm-dd hh:mm:ss>\t<event code>\t<source>\t<text>\t".
// The view inserts each line it takes at row 1, below the header, so the newest is on top.
#include <mutex>
#include <string>
#include <vector>

#include "audit/audit_record.h"
#include "audit/audit_server.h"
#include "plat/core/gbk.h"

namespace kv {

struct AuditColumn {
  std::string header;  // UTF-8, from the string table
  int widthTwips;
  bool leftAligned;  // otherwise centred
  bool pictures;     // the column shows its number as a picture (status, event type)
};

class AuditViewModel {
 public:
  AuditViewModel();
  ~AuditViewModel();
  AuditViewModel(const AuditViewModel&) = delete;
  AuditViewModel& operator=(const AuditViewModel&) = delete;

  // File mode: the view shows a ".aud" file once and serves no socket.
  void SetFileMode(bool fileMode) { fileMode_ = fileMode; }
  bool isFileMode() const { return fileMode_; }

  // Replaces the loaded records with the whole records of a day file. False when the file
  // cannot be read or is no day file; the grid then stays empty.
  bool LoadAuditFile(const std::string& path);
  bool LoadTodayLog() { return LoadAuditFile(GetTodayLogPath()); }
  const std::vector<AuditRecord>& loadedRecords() const { return loaded_; }
  // Queues the line of every loaded record, in file order.
  void FillLogGrid();

  // Numbers the record's line and queues it. Safe from any thread.
  void AddRecordLine(const AuditRecord& record);
  // Takes every queued line, oldest first, leaving the queue empty.
  std::vector<plat::gbk> takePendingLines();
  int lineCount() const;

  // Live mode: receive records through the audit socket and show today's file first.
  // False when the socket cannot be served (another live view has it); today's records
  // are loaded all the same.
  bool startLive();
  void stopLive();
  // The view's 1-second timer: reads what writers sent and takes the queued lines.
  std::vector<plat::gbk> tick();
  CAudit_TrailServer& server() { return server_; }

  // The grid line of one record (text fields read within their bounds; control characters
  // in the text shown as blanks so they cannot split or break the line).
  plat::gbk makeLine(int number, const AuditRecord& record) const;
  // The six columns: header texts from string 62802, widths and alignment.
  static std::vector<AuditColumn> columns();

  static std::string GetLogFolder();
  static std::string GetTodayLogPath();

 private:
  bool fileMode_ = false;
  std::vector<AuditRecord> loaded_;
  plat::gbk sourceNames_[3];
  mutable std::mutex mutex_;  // guards pending_ and lineCounter_
  std::vector<plat::gbk> pending_;
  int lineCounter_ = 0;
  CAudit_TrailServer server_;
};

}  // namespace kv
