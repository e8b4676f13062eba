#pragma once
// The layout the report tables share: a 30-unit title, header lines and rows 20 units high (times
// the font scale), frame lines across the shown columns, and a form over several report pages
// that leaves 100 units at the bottom of each page and continues 100 units below the next page's
// top with the header repeated. Also the row counts and page fields of their archive records.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "plat/core/archive.h"
#include "plat/core/text_id.h"
#include "plat/core/gbk.h"
#include "report/draw_obj.h"
#include "report/paint_list.h"

namespace kv::table {

constexpr int kTitleHeight = 30;
constexpr int kRowHeight = 20;
constexpr int kPageMargin = 100;

// A shown column: its index in the table and its left and right edges.
struct Column {
  int index = 0;
  long long left = 0;
  long long right = 0;
};

// A report label of the string table in GBK, after the English-labels translation.
plat::gbk label(plat::TextId id);
// The same without translation.
plat::gbk text(plat::TextId id);
// A label cut at each '|'.
std::vector<plat::gbk> fields(std::string_view barText);

// The title centred across the top 30 s units.
void addTitle(PaintList& out, const RptRect& r, int s, plat::gbk title);
// One header line at y: field k goes to column k while k < columnCount, centred across the
// column from y + 3s to y + 20s.
void addHeader(PaintList& out, const std::vector<Column>& columns,
               const std::vector<plat::gbk>& fields, int columnCount, long long y, int s);
// One row at y: each shown column's text centred in (left, y + s, right, y + 21s).
void addRow(PaintList& out, const std::vector<Column>& columns,
            const std::function<plat::gbk(int column)>& cell, long long y, int s);
// Lines from x1 to x2 at each y in turn, stopping at the first one below `bottom`.
void addLinesAbove(PaintList& out, long long x1, long long x2, const std::vector<long long>& ys,
                   long long bottom);

// The frame lines of the multi-page form for `slots` row slots from `top` (the header's top):
// the header lines on every page, the line under the last row (and under the totals row when
// `totalsLine`) and the line closing each page before it breaks.
void addPagedFrame(PaintList& out, long long x1, long long x2, long long top, int slots,
                   int pageCount, int firstPage, int pageHeight, int headerLines, bool totalsLine);

// Whether the multi-page form applies: two pages or more and a page height to break at.
inline bool isPaged(std::int32_t pageCount, std::int32_t pageHeight) {
  return pageCount >= 2 && pageHeight > 0;
}
// The page count the multi-page form walks: no table needs more pages than row slots plus one,
// so a damaged count cannot make drawing walk billions of slots.
int pagedCount(std::int32_t pageCount, int slots);

// The page fields a table keeps for its multi-page form.
struct Pages {
  std::int32_t pageWidth = 0;
  std::int32_t pageHeight = 0;
  std::int32_t rowsOnFirstPage = 0;
  std::int32_t pageCount = 1;
  std::int32_t firstPage = 1;
};
// After a move to `top`: the table's rows split again from there; returns how far the bottom
// moves (the difference in pages times the header lines' height plus 200).
int resplit(Pages& pages, int top, int rowCount, int headerLines);

// A row count of an archive record: refused when negative or when that many records of
// `recordBytes` cannot fit in what is left.
std::int32_t readRowCount(plat::ArchiveReader& ar, std::size_t recordBytes);

}  // namespace kv::table

namespace kv {

// A report table that can run over several report pages: it keeps the page fields of its
// multi-page form and splits its rows again whenever it moves.
class PagedTable : public CDrawObj {
 public:
  using CDrawObj::CDrawObj;

  // Moves, then splits the rows again from the new top; the table grows or shrinks by the
  // pages it gains or loses. A table drawn by hand takes the report's page size here.
  void MoveTo(const RptRect& position, RptViewLink* view) override;

  void SetPageLayout(int rowsOnFirstPage, int pageCount, int firstPage);
  void SetPageSize(int width, int height);
  const table::Pages& pages() const { return pages_; }

 protected:
  // The rows the split counts and the header lines above them.
  virtual int splitRowCount() const = 0;
  virtual int headerLineCount() const = 0;
  // The four page fields every table record starts with: page count, rows on the first page,
  // page width and page height.
  void writePageFields(plat::ArchiveWriter& ar) const;
  void readPageFields(plat::ArchiveReader& ar);

  table::Pages pages_;
};

}  // namespace kv
