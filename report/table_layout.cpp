/*
 * Draws the common parts of report tables into a paint list and works out how a table's rows fall
 * on several pages. PagedTable keeps the page fields: a move splits the rows again from the new
 * top and adjusts the bottom edge, and addPagedFrame later walks the same page breaks to draw the
 * lines. Vertical positions are computed as long long and pass through toCoord when they become
 * coordinates.
 */
#include "report/table_layout.h"

#include <algorithm>

#include "plat/core/strings.h"
#include "report/report_doc.h"
#include "report/report_pages.h"

namespace kv::table {

plat::gbk label(plat::TextId id) { return table::text(TranslateLabelId(id)); }

plat::gbk text(plat::TextId id) { return plat::utf8ToGbk(plat::text(id)); }

std::vector<plat::gbk> fields(std::string_view barText) { return plat::splitBar(barText); }

void addTitle(PaintList& out, const RptRect& r, int s, plat::gbk title) {
  out.text({r.left, r.top, r.right, toCoord(r.top + 1LL * kTitleHeight * s)}, std::move(title),
           TextPlacement::Centred, TextFont::Title);
}

void addHeader(PaintList& out, const std::vector<Column>& columns,
               const std::vector<plat::gbk>& fields, int columnCount, long long y, int s) {
  for (const Column& c : columns) {
    // A header line with fewer labels than columns leaves the remaining columns blank instead of
    // reading past the list.
    if (c.index >= columnCount || c.index >= int(fields.size())) continue;
    out.text({toCoord(c.left), toCoord(y + 3LL * s), toCoord(c.right), toCoord(y + 20LL * s)},
             fields[std::size_t(c.index)], TextPlacement::Centred);
  }
}

void addRow(PaintList& out, const std::vector<Column>& columns,
            const std::function<plat::gbk(int column)>& cell, long long y, int s) {
  for (const Column& c : columns) {
    out.text({toCoord(c.left), toCoord(y + s), toCoord(c.right), toCoord(y + 21LL * s)},
             cell(c.index), TextPlacement::Cell);
  }
}

void addLinesAbove(PaintList& out, long long x1, long long x2, const std::vector<long long>& ys,
                   long long bottom) {
  for (long long y : ys) {
    // Returns rather than skips, so ys must ascend; a line exactly at bottom is still drawn.
    if (y > bottom) return;
    out.line(x1, y, x2);
  }
}

int pagedCount(std::int32_t pageCount, int slots) {
  // With 10 slots the result lies between 1 and 12; a negative slot count is taken as 0.
  return int(std::clamp<long long>(pageCount, 1, 2LL + std::max(slots, 0)));
}

void addPagedFrame(PaintList& out, long long x1, long long x2, long long top, int slots,
                   int pageCount, int firstPage, int pageHeight, int headerLines, bool totalsLine) {
  const long long r = kRowHeight;
  const long long pages = pagedCount(pageCount, slots);
  // Each step of the loop is a header, a row, a page break or the closing line. With 10 slots on 2
  // pages that is 2 headers, 10 rows, 1 break and 1 closing line, 14 in all, or slots + 2 * pages.
  const long long end = slots + 2 * pages;
  long long y = top;
  long long p = firstPage;
  bool broken = false;
  for (long long i = 0; i < end; ++i) {
    if (i == 0 || broken) {
      out.line(x1, y, x2);
      out.line(x1, y + headerLines * r, x2);
      // One row height less than the header, because the end of the loop adds the last one.
      y += (headerLines - 1) * r;
      broken = false;
    }
    if (i == end - 1) {
      out.line(x1, y, x2);
      if (totalsLine) out.line(x1, y + r, x2);
    }
    // With a page height of 1000, a row from 880 to 900 still fits on page 1. At y = 900 the page
    // is closed, y becomes 1080, and the common step below brings it to 1100, where the next pass
    // draws the header again.
    if (p * pageHeight - kPageMargin < y + r) {
      out.line(x1, y, x2);
      y = p * pageHeight + kPageMargin - r;
      ++p;
      broken = true;
    }
    y += r;
  }
}

// Only the page fields change here; the caller applies the returned growth. The split works on
// local copies of position and page and gets no page callback, so measuring adds no pages to the
// report.
int resplit(Pages& pages, int top, int rowCount, int headerLines) {
  if (pages.pageHeight <= 0) return 0;  // nothing to split at
  const int first = PageOfPosition(top + 1, pages.pageHeight);
  int y = toCoord(top + 31LL);
  int page = first;
  const TableSplit split =
      SplitTableRows(y, page, rowCount, headerLines, false, pages.pageHeight, {});
  const int count = std::max(1, split.pages);
  const long long before = std::max<std::int32_t>(1, pages.pageCount);
  // Each further page costs a repeated header plus the 100 units left free at both sides of the
  // break. With two header lines, going from 1 page to 3 returns 2 * 240 = 480.
  const long long step = headerLines * kRowHeight + 200LL;
  pages.pageCount = count;
  pages.rowsOnFirstPage = split.firstPageRows;
  pages.firstPage = first;
  return toCoord((count - before) * step);
}

std::int32_t readRowCount(plat::ArchiveReader& ar, std::size_t recordBytes) {
  const std::size_t at = ar.position();
  const std::int32_t n = ar.i32();
  // Dividing the bytes left avoids the overflow a multiplication could give: 200 bytes left hold
  // at most 2 records of 72. The sign is tested first because a negative count would turn huge in
  // the cast. recordBytes must not be 0.
  if (n < 0 || std::size_t(n) > ar.bytesLeft() / recordBytes)
    throw plat::ArchiveError("table row count beyond the data left (at byte " + std::to_string(at) +
                             ")");
  return n;
}

}  // namespace kv::table

namespace kv {

void PagedTable::MoveTo(const RptRect& position, RptViewLink* view) {
  // The base class moves first, since the split below starts from the new position_.top.
  CDrawObj::MoveTo(position, view);
  if (pages_.pageHeight <= 0 && document()) {
    pages_.pageWidth = document()->GetPageSize().cx;
    pages_.pageHeight = document()->GetPageSize().cy;
  }
  const int grow = table::resplit(pages_, position_.top, splitRowCount(), headerLineCount());
  if (grow == 0) return;
  // Invalidated before and after the bottom edge changes, so that both the old and the new area
  // are repainted when the table shrinks or grows.
  if (view) view->InvalidateObject(this);
  position_.bottom = toCoord(position_.bottom + 1LL * grow);
  if (view)
    view->InvalidateObject(this);
  else
    InvalidateViews();
  setModified();
}

void PagedTable::writePageFields(plat::ArchiveWriter& ar) const {
  ar.i32(pages_.pageCount);
  ar.i32(pages_.rowsOnFirstPage);
  ar.i32(pages_.pageWidth);
  ar.i32(pages_.pageHeight);
}

// Must read in the order writePageFields writes. The first page is not in the record and keeps its
// value until SetPageLayout or a move sets it.
void PagedTable::readPageFields(plat::ArchiveReader& ar) {
  pages_.pageCount = ar.i32();
  pages_.rowsOnFirstPage = ar.i32();
  pages_.pageWidth = ar.i32();
  pages_.pageHeight = ar.i32();
}

void PagedTable::SetPageLayout(int rowsOnFirstPage, int pageCount, int firstPage) {
  pages_.rowsOnFirstPage = rowsOnFirstPage;
  pages_.pageCount = pageCount;
  pages_.firstPage = firstPage;
}

void PagedTable::SetPageSize(int width, int height) {
  pages_.pageWidth = width;
  pages_.pageHeight = height;
}

}  // namespace kv
