/*
 * Builds the peak performance table from two lists: peaks_ holds the results as given or read, and
 * shown_ the rows that pass the named-only filter. rebuildShown derives shown_ and the column
 * count, and has to run after a change to the peaks, the filter or the mask, since cell, columns
 * and paint rely on both. Painting follows one of two paths: a paged table that breaks rows across
 * page boundaries, or a scaled one that draws a range of rows.
 */
#include "report/draw_perform.h"

#include <algorithm>
#include <bit>

#include "results/texts.h"
#include "report/texts.h"
#include "plat/core/format.h"
#include "report/report_doc.h"
#include "report/report_records.h"

namespace kv {

namespace {

// A column mask of 0 read from a file shows every column but the half-height width.
constexpr std::int16_t kStoredMaskZero = 59;
// Columns a mask can show: the peak number and one per mask bit 0..6.
constexpr int kMaskColumns = 8;

}  // namespace

void CDrawPerform::SetResults(const std::vector<PeakResult>& peaks, std::int16_t columnMask) {
  peaks_ = peaks;
  columnMask_ = columnMask;
  rebuildShown();
  pages_.rowsOnFirstPage = std::int32_t(shown_.size());
}

void CDrawPerform::rebuildShown() {
  shown_.clear();
  for (const PeakResult& p : peaks_)
    if (namedOnly_ == 0 || p.szName[0] != 0) shown_.push_back(p);
  // The peak number has no mask bit, hence the 1. Mask 59 has five bits set and gives six columns.
  // The count is at least 1, so the width divisions by it cannot divide by zero.
  shownColumns_ = std::int16_t(1 + std::popcount(std::uint16_t(columnMask_) & 0x7Fu));
}

void CDrawPerform::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  writePageFields(ar);
  ar.u16(std::uint16_t(columnCount_));
  ar.u16(std::uint16_t(columnMask_));
  ar.u16(std::uint16_t(pages_.firstPage));
  ar.u16(namedOnly_);
  ar.i32(std::int32_t(peaks_.size()));
  // All peaks are written, not just the shown ones, so the rows hidden by the filter survive a
  // save.
  for (const PeakResult& p : peaks_) WritePeakResult(ar, p);
}

void CDrawPerform::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  readPageFields(ar);
  columnCount_ = std::int16_t(ar.u16());
  columnMask_ = std::int16_t(ar.u16());
  pages_.firstPage = ar.u16();
  namedOnly_ = ar.u16();
  peaks_.assign(std::size_t(table::readRowCount(ar, kPeakResultForm)), PeakResult{});
  for (PeakResult& p : peaks_) ReadPeakResult(ar, p);
  // Replaced before rebuildShown, which counts the columns from the mask.
  if (columnMask_ == 0) columnMask_ = kStoredMaskZero;
  rebuildShown();
}

plat::gbk CDrawPerform::cell(int row, int column) const {
  if (row < 0 || row >= int(shown_.size())) return {};
  const PeakResult& p = shown_[std::size_t(row)];
  switch (column) {
    // Numbers follow the shown rows, so they stay consecutive when unnamed peaks are filtered out.
    case 0:
      return plat::fmt("%d", row + 1);
    case 1:
      return plat::getField(p.szName);
    case 2:
      return plat::fmt("%.3f", p.fRetTime);
    case 3:
      return plat::fmt("%.3f", p.fHalfWidth);
    case 4:
      return plat::fmt("%d", p.lPlates);
    case 5:
      return plat::fmt("%.3f", p.fResolution);
    case 6:
      return plat::fmt("%.3f", p.fTailing);
    default:
      return {};
  }
}

std::vector<table::Column> CDrawPerform::columns() const {
  const RptRect r = position_.normalized();
  // The division drops the remainder: a width of 605 with six columns gives 100 each, and the
  // table ends at 600. paint computes x2 the same way, so that the frame meets the last column.
  const long long w = r.width() / shownColumns_;
  std::vector<table::Column> out;
  long long x = r.left;
  for (int k = 0; k < std::min<int>(columnCount_, kMaskColumns); ++k) {
    // Column k is governed by bit k - 1; column 0 is always let through. Skipped columns take no
    // width, so the rest close up.
    if (k != 0 && (columnMask_ >> (k - 1) & 1) == 0) continue;
    out.push_back({k, x, x + w});
    x += w;
  }
  return out;
}

void CDrawPerform::addHeader(PaintList& out, const std::vector<table::Column>& cols, long long y,
                             int s) const {
  table::addHeader(out, cols, table::fields(table::label(txt::report::performanceColumns)),
                   columnCount_, y, s);
  // The units form a second header line, one row below the names.
  table::addHeader(out, cols, table::fields(table::label(txt::report::performanceUnits)),
                   columnCount_, y + 1LL * table::kRowHeight * s, s);
}

PaintList CDrawPerform::paint(int first, int last) const {
  PaintList out;
  const RptRect r = position_.normalized();
  const std::vector<table::Column> cols = columns();
  const long long x2 = r.left + 1LL * shownColumns_ * (r.width() / shownColumns_);
  const int count = int(shown_.size());
  // An empty table still gets a frame of ten blank rows.
  const int n = count == 0 ? 10 : count;
  const long long h = headerLines_;

  if (table::isPaged(pages_.pageCount, pages_.pageHeight)) {
    const long long H = pages_.pageHeight;
    const long long row = table::kRowHeight;
    const long long top = r.top + table::kTitleHeight;
    table::addPagedFrame(out, r.left, x2, top, n, pages_.pageCount, pages_.firstPage,
                         pages_.pageHeight, headerLines_, false);
    table::addTitle(out, r, 1, table::label(txt::results::systemEvaluation));
    addHeader(out, cols, top, 1);
    if (placeholder() != 0) return out;
    // y allows for one header line here; the loop adds the other h - 1 before the first row and
    // after each page break.
    long long y = top + row;
    long long p = pages_.firstPage;
    bool broken = false;
    for (int i = 0; i < n; ++i) {
      // Page p ends at p * H. A row that would cross the bottom margin moves to the top margin of
      // the next page, under a repeated header. With H 1000 and p 1, the limit is 1000 minus the
      // margin and the row's page restarts at 1000 plus the margin.
      if (p * H - table::kPageMargin < y + row) {
        y = p * H + table::kPageMargin;
        addHeader(out, cols, y, 1);
        ++p;
        y += row;
        broken = true;
      }
      if (i == 0 || broken) y += (h - 1) * row;
      broken = false;
      if (i < count)
        table::addRow(
            out, cols, [&](int k) { return cell(i, k); }, y, 1);
      y += row;
    }
    return out;
  }

  const int s = fontScale();
  // A range of 0 to 0 means the whole table.
  if (first == 0 && last == 0) last = n;
  // A part that starts after row 0 has no title and begins almost at the top edge.
  const long long T = r.top + 1LL * (first == 0 ? table::kTitleHeight : 1) * s;
  const long long row = 1LL * table::kRowHeight * s;
  // With two header lines, rows 20 to 45 put the lines at T, T + 2 rows and T + 27 rows.
  table::addLinesAbove(out, r.left, x2, {T, T + h * row, T + (h + last - first) * row}, r.bottom);
  if (first == 0) table::addTitle(out, r, s, table::label(txt::results::systemEvaluation));
  addHeader(out, cols, T, s);
  if (placeholder() != 0) return out;
  long long y = T + h * row;
  // Rows stop at the real count even when the frame is longer, and i indexes the full list, so
  // numbering continues from one part to the next.
  for (int i = std::max(first, 0); i < std::min(last, count); ++i, y += row)
    table::addRow(
        out, cols, [&](int k) { return cell(i, k); }, y, s);
  return out;
}

}  // namespace kv
