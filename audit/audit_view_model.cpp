/*
 * Turns audit records into numbered, tab-separated grid lines. Records come from a day file
 * through loaded_ and FillLogGrid(), or from the socket server, which calls AddRecordLine() during
 * tick(); both paths share one queue and one counter. startLive() only loads today's file, so
 * FillLogGrid() has to run before the first tick() for those records to come first.
 */
#include "audit/audit_view_model.h"

#include "audit/audit_client.h"
#include "audit/audit_file.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "audit/texts.h"

namespace kv {

AuditViewModel::AuditViewModel() {
  const plat::TextId sources[] = {txt::audit::sourceSystem, txt::audit::sourceFile,
                                  txt::audit::sourceInstrument};
  for (int i = 0; i < 3; ++i) sourceNames_[i] = plat::utf8ToGbk(plat::text(sources[i]));
}

AuditViewModel::~AuditViewModel() { stopLive(); }

bool AuditViewModel::LoadAuditFile(const std::string& path) {
  AuditFileContents contents = ReadAuditFile(path);
  // Replaced even on failure, so records of an earlier file do not linger.
  loaded_ = std::move(contents.records);
  return contents.state == AuditFileContents::State::Ok;
}

void AuditViewModel::FillLogGrid() {
  for (const auto& r : loaded_) AddRecordLine(r);
}

plat::gbk AuditViewModel::makeLine(int number, const AuditRecord& r) const {
  const auto& t = r.time;
  plat::gbk time = plat::fmt("%04d-%02d-%02d %02d:%02d:%02d", int(t.year), int(t.month), int(t.day),
                             int(t.hour), int(t.minute), int(t.second));
  // Source codes of 3 and above have no name and leave the cell empty.
  plat::gbk source = r.source < 3 ? sourceNames_[r.source] : plat::gbk();
  plat::gbk text = r.entryText();
  for (char& c : text) {
    // Without the cast, GBK bytes from 0x80 up would compare as negative where char is signed and
    // be blanked.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return plat::fmt("%d\t%d\t%s\t%d\t%s\t%s\t", number, int(r.status), time, int(r.eventCode),
                   source, text);
}

void AuditViewModel::AddRecordLine(const AuditRecord& record) {
  std::lock_guard lock(mutex_);
  // Numbering and queueing under one lock keeps the numbers in queue order. Taking lines does not
  // reset the counter: after three taken lines the next is number 4.
  ++lineCounter_;
  pending_.push_back(makeLine(lineCounter_, record));
}

std::vector<plat::gbk> AuditViewModel::takePendingLines() {
  std::vector<plat::gbk> lines;
  std::lock_guard lock(mutex_);
  lines.swap(pending_);
  return lines;
}

int AuditViewModel::lineCount() const {
  std::lock_guard lock(mutex_);
  return lineCounter_;
}

bool AuditViewModel::startLive() {
  server_.SetView(this);
  bool listening = server_.StartPipeServer();
  LoadTodayLog();
  return listening;
}

void AuditViewModel::stopLive() {
  // No record reaches this model once it stops, even from a read in progress.
  server_.SetView(nullptr);
  server_.StopPipeServer();
}

std::vector<plat::gbk> AuditViewModel::tick() {
  server_.service(0);
  return takePendingLines();
}

std::vector<AuditColumn> AuditViewModel::columns() {
  static constexpr int kWidths[6] = {600, 500, 2500, 1000, 1500, 7500};
  std::vector<std::string> headers = plat::splitBar(plat::text(txt::audit::columns));
  // Pads or cuts to six, so headers[c] exists whatever the table text holds.
  headers.resize(6);
  std::vector<AuditColumn> cols;
  for (int c = 0; c < 6; ++c) cols.push_back({headers[c], kWidths[c], c == 5, c == 1 || c == 3});
  return cols;
}

std::string AuditViewModel::GetLogFolder() { return CAudit_TrailClient::GetLogFolder(); }

std::string AuditViewModel::GetTodayLogPath() { return CAudit_TrailClient::GetTodayLogPath(); }

}  // namespace kv
