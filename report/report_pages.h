#pragma once
// Page arithmetic of a report: pages of height H lie one below the other, page k (from 1)
// spanning (k - 1) x H to k x H. Where tables and blocks go, which page a point is on, and what
// the page headers and footers say.
#include <cstdint>
#include <functional>
#include <vector>

#include "plat/core/gbk.h"
#include "plat/core/text_id.h"
#include "results/report_data.h"

namespace kv {

// The page (from 1) holding y: y / H + 1 for y >= 0, 1 above the first page.
int PageOfPosition(int y, int pageHeight);
inline bool IsBeyondPage(int y, int page, int pageHeight) {
  return std::int64_t(y) > std::int64_t(pageHeight) * page;
}
// A block of `height` at y on `page`: when it does not fit above the 100-unit bottom margin it
// moves to 100 below the next page's top (addPage is called). Returns how far y moved.
int EnsureRoom(int& y, int height, int& page, int pageHeight, const std::function<void()>& addPage);

struct TableSplit {
  int pages = 1;          // pages the table takes
  int firstPageRows = 0;  // rows on its first page
  int rowsPerPage = 0;    // rows on each further page
};
// Rows of 20 units; rowCount 0 lays out 10 rows, else rowCount + 1 (the total row). y and page
// move to the table's start and its last page; addPage runs once when it starts a page lower
// and addPages is set.
TableSplit SplitTableRows(int& y, int& page, int rowCount, int headerLines, bool addPages,
                          int pageHeight, const std::function<void()>& addPage);

// The page (from 0) strictly inside which y lies; 0 on a boundary or outside the pages.
int currentPage(int y, int pageHeight, int pageCount);
// Navigation of the page buttons: first, previous, next, last.
enum class PageMove { First, Previous, Next, Last };
int navigatePage(PageMove move, int current, int pageCount);

// The instrument block's height for a record.
int InstInfoHeight(const RptInstRecord& r);

// A text or rule of the page headers and footers, in page units.
struct PageMark {
  enum Kind { HeadText, FootText, Rule, PageBreak };
  Kind kind;
  int x = 0, y = 0;
  int x2 = 0;               // rules and page breaks: the end (same y)
  bool alignRight = false;  // footer texts end at x
  plat::gbk text;
};
struct PageFrame {
  int width = 0, pageHeight = 0, pageCount = 1;
  bool headerOn = true, footerOn = true;
  int headSize = 24;
  plat::gbk head, tail, date;  // texts as they are painted (defaults already applied)
  bool printing = false;       // paper has no page-break lines
};
// Headers (text, "i-N" page numbers from two pages on, rule) and footers (date, text) of every
// page, and the page-break lines on screen.
std::vector<PageMark> pageMarks(const PageFrame& f);
// The header and footer texts of printed and PDF pages: the settings' texts, or the program's
// own when they are empty.
plat::gbk pageHeadText(const plat::gbk& head);
plat::gbk pageFootText(const plat::gbk& tail);

// English report labels: when switched on, the twin of a Chinese label id, else the id.
void SetEnglishLabels(bool on);
bool IsEnglishLabels();
plat::TextId TranslateLabelId(plat::TextId id);

}  // namespace kv
