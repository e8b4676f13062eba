/*
 * Keeps, archives and lays out the component rows of a report table. paint() takes its texts from
 * cell() and its edges from column(), and uses one of two layouts: spread over pages at scale 1,
 * or a range of rows at the object's font scale. A placeholder archives no rows and paints only
 * frame, title and header.
 */
#include "report/draw_zf_info.h"

#include <algorithm>
#include <cmath>

#include "report/texts.h"
#include "data/float_math.h"
#include "plat/core/format.h"
#include "report/report_doc.h"
#include "report/report_records.h"

namespace kv {

namespace {

constexpr std::size_t kRowForm = 48;

// A float field that holds a whole-number code, truncated as an integer (NaN and values beyond
// the int range give no code).
bool codeIs(float v, int code) { return std::isfinite(v) && std::trunc(v) == float(code); }

}  // namespace

void CDrawZFInfo::SetComponents(const std::vector<ComponentRow>& rows) {
  rows_ = rows;
  // A new set of rows counts as standing wholly on the first page.
  pages_.rowsOnFirstPage = std::int32_t(rows_.size());
}

void CDrawZFInfo::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  // A placeholder ends after the base part; the reader stops at the same point, or it would take
  // the next object's bytes for page fields.
  if (placeholder() != 0) return;
  writePageFields(ar);
  ar.i32(columnCount_);
  ar.i32(pages_.firstPage);
  // The count goes directly before the rows, where the reader calls readRowCount.
  ar.i32(std::int32_t(rows_.size()));
  for (const ComponentRow& r : rows_) WriteComponentRow(ar, r);
}

void CDrawZFInfo::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  readPageFields(ar);
  columnCount_ = ar.i32();
  pages_.firstPage = ar.i32();
  rows_.assign(std::size_t(table::readRowCount(ar, kRowForm)), ComponentRow{});
  for (ComponentRow& r : rows_) ReadComponentRow(ar, r);
}

plat::gbk CDrawZFInfo::cell(int row, int column) const {
  // Rows count from 0 here but are shown from 1; a row or column out of range gives an empty text.
  if (row < 0 || row >= int(rows_.size())) return {};
  const ComponentRow& r = rows_[std::size_t(row)];
  switch (column) {
    case 0:
      return plat::fmt("%d", row + 1);
    case 1:
      return plat::getField(r.CompName);
    case 2:
      return plat::fmt("%.3f", r.RetTime);
    case 3:
      return plat::fmt("%.3f", r.Window);
    // The codes are stored as floats: 1.0 and 1.7 both count as 1, and any other value falls to
    // the second label.
    case 4:
      return table::label(codeIs(r.WindowKind, 1) ? txt::report::timeBand
                                                  : txt::report::timeWindow);
    case 5:
      return table::label(codeIs(r.IsIstd, 1) ? txt::report::yes : txt::report::no);
    case 6:
      return plat::fmt("%.4e", r.Factor1);
    case 7:
      return plat::fmt("%.4e", r.Factor2);
    case 8:
      // No amount shows as a blank cell instead of 0.0.
      return FloatEqual(r.IstdAmount, 0.0f) ? plat::gbk() : plat::fmt("%.1f", r.IstdAmount);
    default:
      return {};
  }
}

table::Column CDrawZFInfo::column(int k) const {
  const RptRect r = position_.normalized();
  // Whole-number division: a width of 700 gives nine columns of 77, which end at 693.
  const long long w = r.width() / kColumns;
  const long long s = fontScale();
  table::Column c{k, r.left + k * w, r.left + (k + 1) * w};
  switch (k) {
    // Columns 4 to 7 move the edges between them in step, so no gap opens: 4 ends and 5 begins 20
    // units earlier, 5 ends and 6 begins 40 earlier, 6 ends and 7 begins 10 earlier. At scale 1
    // and width 700, column 5 goes from 385..462 to 365..422.
    case 4:
      c.right -= 20 * s;
      break;
    case 5:
      c.left -= 20 * s;
      c.right -= 40 * s;
      break;
    case 6:
      c.left -= 40 * s;
      c.right -= 10 * s;
      break;
    case 7:
      c.left -= 10 * s;
      c.right += 20 * s;
      break;
    default:
      break;
  }
  return c;
}

std::vector<table::Column> CDrawZFInfo::columns() const {
  std::vector<table::Column> out;
  for (int k = 0; k < kColumns; ++k) out.push_back(column(k));
  return out;
}

PaintList CDrawZFInfo::paint(int first, int last) const {
  PaintList out;
  const RptRect r = position_.normalized();
  const std::vector<table::Column> cols = columns();
  // The frame ends at the last even column edge, not at the object's right edge: 693 in the case
  // of width 700.
  const long long x2 = r.left + 1LL * kColumns * (r.width() / kColumns);
  const std::vector<plat::gbk> header = table::fields(table::label(txt::report::componentColumns));
  const int count = int(rows_.size());
  // A table without components is still framed as ten empty rows.
  const int n = count == 0 ? 10 : count;

  // The paged layout always covers the whole table; first and last play no part in it.
  if (table::isPaged(pages_.pageCount, pages_.pageHeight)) {
    const long long H = pages_.pageHeight;
    const long long top = r.top + table::kTitleHeight;
    table::addPagedFrame(out, r.left, x2, top, n, pages_.pageCount, pages_.firstPage,
                         pages_.pageHeight, 1, false);
    table::addTitle(out, r, 1, table::label(txt::report::componentTable));
    table::addHeader(out, cols, header, columnCount_, top, 1);
    if (placeholder() != 0) return out;
    long long y = top + table::kRowHeight;
    long long p = pages_.firstPage;
    for (int i = 0; i < n; ++i) {
      // p * H is the lower edge of the current page. A row that would reach into its bottom margin
      // moves below the next page's top margin, under a repeated header.
      if (p * H - table::kPageMargin < y + table::kRowHeight) {
        table::addHeader(out, cols, header, columnCount_, p * H + table::kPageMargin, 1);
        y = p * H + table::kPageMargin + table::kRowHeight;
        ++p;
      }
      if (i < count)
        table::addRow(
            out, cols, [&](int k) { return cell(i, k); }, y, 1);
      y += table::kRowHeight;
    }
    return out;
  }

  const int s = fontScale();
  // Both 0 asks for the whole table, including the ten empty rows when there are no components.
  if (first == 0 && last == 0) last = n;
  // Only the part that starts at row 0 leaves room for the title; later parts begin one scaled
  // unit below the top.
  const long long T = r.top + 1LL * (first == 0 ? table::kTitleHeight : 1) * s;
  const long long row = 1LL * table::kRowHeight * s;
  // Lines above the header, below it and below the last row; the header accounts for the 1 added
  // to the row count.
  table::addLinesAbove(out, r.left, x2, {T, T + row, T + (1LL + last - first) * row}, r.bottom);
  if (first == 0) table::addTitle(out, r, s, table::label(txt::report::componentTable));
  table::addHeader(out, cols, header, columnCount_, T, s);
  if (placeholder() != 0) return out;
  long long y = T + row;
  // Limited to rows that exist, since last can be 10 for an empty table.
  for (int i = std::max(first, 0); i < std::min(last, count); ++i, y += row)
    table::addRow(
        out, cols, [&](int k) { return cell(i, k); }, y, s);
  return out;
}

}  // namespace kv
