#pragma once
// The system-performance table of a report: the title, two header lines and one row per peak
// with its retention time, half-height width, plate number, resolution and tailing factor, as
// the analysis result computed them when the report was built. Which columns show is the
// report's choice.
#include <cstdint>
#include <vector>

#include "data/peak_records.h"
#include "report/draw_obj.h"
#include "report/paint_list.h"
#include "report/table_layout.h"

namespace kv {

class CDrawPerform : public PagedTable {
 public:
  CDrawPerform() = default;
  CDrawPerform(const RptRect& position, std::int32_t placeholder)
      : PagedTable(position, placeholder) {}

  const char* className() const override { return "CDrawPerform"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  // Takes effect at the next SetResults.
  void SetNamedOnly(int namedOnly) { namedOnly_ = namedOnly != 0 ? 1 : 0; }
  void SetResults(const std::vector<PeakResult>& peaks, std::int16_t columnMask);

  // Rows first to last (both 0: the whole table with its title), or the whole table over its
  // pages when it spans two or more.
  PaintList paint(int first, int last) const;
  plat::gbk cell(int row, int column) const;

  const std::vector<PeakResult>& shownRows() const { return shown_; }
  int shownColumnCount() const { return shownColumns_; }
  std::int16_t columnMask() const { return columnMask_; }

 protected:
  int splitRowCount() const override { return int(shown_.size()); }
  int headerLineCount() const override { return headerLines_; }

 private:
  void rebuildShown();
  std::vector<table::Column> columns() const;
  void addHeader(PaintList& out, const std::vector<table::Column>& cols, long long y, int s) const;

  std::uint16_t namedOnly_ = 0;
  std::vector<PeakResult> peaks_;
  std::vector<PeakResult> shown_;
  std::int16_t columnCount_ = 7;
  std::int16_t columnMask_ = 59;
  std::int32_t headerLines_ = 2;
  std::int16_t shownColumns_ = 7;
};

}  // namespace kv
