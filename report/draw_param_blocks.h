#pragma once
// The parameter blocks of a report: the experiment summary (a free text), the integration
// parameters and the quantitation parameters of the analysis method, each a labelled text block
// over one fixed record copied when the report was built.
#include <cstdint>

#include "report/draw_obj.h"
#include "report/paint_list.h"
#include "results/report_data.h"

namespace kv {

class CDrawExpIntr : public CDrawObj {
 public:
  // An edited summary keeps at most this many bytes (cut at a character boundary).
  static constexpr std::size_t kEditedBytes = 1022;

  CDrawExpIntr() = default;
  CDrawExpIntr(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawExpIntr"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;
  // A double click edits the summary in the view's experiment-summary dialog.
  void OnOpen(RptViewLink* view) override;

  void SetRecord(const ExpIntrRecord* record);
  void SetRecord(const ExpIntrRecord& record) { SetRecord(&record); }
  const ExpIntrRecord& record() const { return record_; }
  plat::gbk summary() const;
  // The edited text, cut to kEditedBytes; repaints and marks the report modified.
  void setSummary(std::string_view text);

  PaintList paint() const;

 private:
  ExpIntrRecord record_;
};

// A built report stores this block without its record, so it reads back as zeros; a template
// placeholder stores the record it was made with. Reports on disk depend on this.
class CDrawJFInfo : public CDrawObj {
 public:
  CDrawJFInfo() = default;
  CDrawJFInfo(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawJFInfo"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  void SetRecord(const JFInfoRecord* record);
  void SetRecord(const JFInfoRecord& record) { SetRecord(&record); }
  const JFInfoRecord& record() const { return record_; }

  PaintList paint() const;

 private:
  JFInfoRecord record_;
};

class CDrawDLInfo : public CDrawObj {
 public:
  CDrawDLInfo() = default;
  CDrawDLInfo(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawDLInfo"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  void SetRecord(const DLInfoRecord* record);
  void SetRecord(const DLInfoRecord& record) { SetRecord(&record); }
  const DLInfoRecord& record() const { return record_; }

  PaintList paint() const;

 private:
  DLInfoRecord record_;
};

}  // namespace kv
