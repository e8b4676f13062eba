#pragma once
// The component table of a report: the title, one header line and one row per component of the
// analysis method (name, retention time, time band or window, internal standard, response
// factors, internal-standard amount), a copy taken when the report was built.
#include <cstdint>
#include <vector>

#include "data/records.h"
#include "report/draw_obj.h"
#include "report/paint_list.h"
#include "report/table_layout.h"

namespace kv {

class CDrawZFInfo : public PagedTable {
 public:
  static constexpr int kColumns = 9;

  CDrawZFInfo() = default;
  CDrawZFInfo(const RptRect& position, std::int32_t placeholder)
      : PagedTable(position, placeholder) {}

  const char* className() const override { return "CDrawZFInfo"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  void SetComponents(const std::vector<ComponentRow>& rows);

  // Rows first to last (both 0: the whole table with its title), or the whole table over its
  // pages when it spans two or more.
  PaintList paint(int first, int last) const;
  plat::gbk cell(int row, int column) const;
  // Left and right edge of a column, with the fixed adjustments of the narrow columns.
  table::Column column(int k) const;

  const std::vector<ComponentRow>& rows() const { return rows_; }

 protected:
  int splitRowCount() const override { return int(rows_.size()); }
  int headerLineCount() const override { return 1; }

 private:
  std::vector<table::Column> columns() const;

  std::vector<ComponentRow> rows_;
  std::int32_t columnCount_ = kColumns;
};

}  // namespace kv
