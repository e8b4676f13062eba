#pragma once
// The analysis-result table of a report: the title, two header lines (names and units), one row
// per peak, one per component group and a totals row; which columns show is the report's
// choice. A wavelength scan gets a three-column form instead (peak, wavelength, height). The
// rows are a copy of the result taken when the report was built.
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/peak_records.h"
#include "report/draw_obj.h"
#include "report/paint_list.h"
#include "report/table_layout.h"

namespace kv {

class CDrawAR : public PagedTable {
 public:
  CDrawAR() = default;
  CDrawAR(const RptRect& position, std::int32_t placeholder) : PagedTable(position, placeholder) {}

  const char* className() const override { return "CDrawAR"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  void SetResultLists(const std::vector<PeakResult>& peaks, const std::vector<PeakResult>& groups);
  void SetScanMode(int samplePeriodMs, float scanEnd, float scanStep);
  void SetQuantMethod(std::uint8_t method) { quantMethod_ = method; }
  void SetColumns(int concUnit, std::int16_t columnMask);
  void SetRowOptions(int namedOnly, int groupsInTotal);
  // "pA", "mAU", "nA" and "uA" print their thousandths where the unit line says "uV"; "mV"
  // and unknown units leave it.
  void SetSignalUnit(std::string_view unit);

  // What the table paints: rows first to last (both 0: the whole table with its title), or the
  // whole table over its pages when it spans two or more.
  PaintList paint(int first, int last) const;

  // Cell texts of a shown peak row i and a group row j, by column.
  plat::gbk peakCell(int i, int column) const;
  plat::gbk groupCell(int j, int column) const;
  // The two header lines as painted (unit line with the unit and amount substitutions).
  std::vector<plat::gbk> headerFields() const;
  std::vector<plat::gbk> unitFields() const;

  const std::vector<PeakResult>& shownPeaks() const { return shown_; }
  const std::vector<PeakResult>& groups() const { return groups_; }
  int shownColumnCount() const { return shownColumns_; }
  std::int16_t columnMask() const { return columnMask_; }
  bool isScan() const { return scanMode_ != 0; }
  int headerLines() const { return headerLines_; }

 protected:
  // Peak and group rows both take room on the pages.
  int splitRowCount() const override {
    return int(shown_.size()) + (scanMode_ != 0 ? 0 : int(groups_.size()));
  }
  int headerLineCount() const override { return headerLines_; }

 private:
  void rebuildShown();
  void countShownColumns();
  bool columnShown(int column) const;
  std::vector<table::Column> columns() const;
  long long frameRight() const;
  void addHeader(PaintList& out, const std::vector<table::Column>& cols, long long y, int s) const;
  void addTotals(PaintList& out, long long y, int s) const;
  void paintPaged(PaintList& out) const;

  std::vector<PeakResult> peaks_;
  std::vector<PeakResult> groups_;
  std::int32_t scanMode_ = 0;
  std::int16_t columnCount_ = 12;
  std::int16_t columnMask_ = 255;
  std::int32_t samplePeriod_ = 50;
  float scanEnd_ = 700.0f;
  float scanStep_ = 1.0f;
  std::int32_t headerLines_ = 2;
  std::uint8_t quantMethod_ = 0;
  std::uint8_t groupListPresent_ = 1;
  std::uint8_t namedOnly_ = 0;
  std::uint8_t groupsInTotal_ = 0;
  std::int32_t signalUnit_ = 0;
  std::int32_t concUnit_ = 0;
  std::vector<PeakResult> shown_;
  std::int16_t shownColumns_ = 12;
};

}  // namespace kv
