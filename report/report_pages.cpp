/*
 * Works out where blocks, tables and page marks go on a column of equal pages. The layout
 * functions take y and page by reference and advance them, so a caller passes the same two
 * variables from block to block. They count pages from 1, whereas currentPage and navigatePage
 * count from 0. Apart from the process-wide English label switch, results depend on the arguments
 * alone.
 */
#include "report/report_pages.h"

#include <algorithm>
#include <map>

#include "data/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "report/texts.h"

namespace kv {

namespace {
constexpr int kRow = 20;
// Also serves as the distance from the page top at which EnsureRoom places a moved block.
constexpr int kBottomMargin = 100;
}  // namespace

int PageOfPosition(int y, int pageHeight) {
  if (y < 0 || pageHeight <= 0) return 1;
  // A boundary belongs to the lower page: with pages of 1169, y 1168 is on page 1 and y 1169 on
  // page 2.
  return y / pageHeight + 1;
}

int EnsureRoom(int& y, int height, int& page, int pageHeight,
               const std::function<void()>& addPage) {
  // A block that ends exactly at the margin still fits. With pages of 1169, a block of 100 at y
  // 1000 on page 1 needs 1200, so it moves to y 1269 on page 2 and the result is 269.
  if (std::int64_t(y) + height + kBottomMargin <= std::int64_t(pageHeight) * page) return 0;
  const int old = y;
  ++page;
  y = (page - 1) * pageHeight + kBottomMargin;
  // y and page are already updated when the callback runs.
  if (addPage) addPage();
  return y - old;
}

TableSplit SplitTableRows(int& y, int& page, int rowCount, int headerLines, bool addPages,
                          int pageHeight, const std::function<void()>& addPage) {
  const int rows = rowCount == 0 ? 10 : rowCount + 1;
  TableSplit s;
  s.firstPageRows = rows;
  // A table that fits returns with rowsPerPage still 0 and with y and page untouched.
  if (std::int64_t(y) + std::int64_t(rows + headerLines) * kRow + kBottomMargin <=
      std::int64_t(pageHeight) * page)
    return s;
  // With pages of 1169, y 800, 30 data rows and 2 header lines: 31 rows do not fit, room is 269,
  // so 13 - 2 = 11 rows stay here. A further page holds (969 - 40) / 20 = 46 rows, enough for the
  // remaining 20, so the table takes 2 pages.
  const int room = (pageHeight - kBottomMargin) - (pageHeight > 0 ? y % pageHeight : 0);
  s.firstPageRows = std::max(0, room / kRow - headerLines);
  s.rowsPerPage = ((pageHeight - 2 * kBottomMargin) - headerLines * kRow) / kRow;
  int extra = 0;
  if (s.rowsPerPage > 0) {
    const int rest = rows - s.firstPageRows;
    extra = rest / s.rowsPerPage;
    // A partly filled last page counts as a page, except when a single row is left over.
    if (rest % s.rowsPerPage != 0 && s.firstPageRows != rows - 1) ++extra;
  }
  s.pages = 1 + extra;
  // Not one row fits under the header lines, so the table starts on the next page, 130 below its
  // top. The page left behind was counted in pages and is taken off again.
  if (s.firstPageRows == 0) {
    ++page;
    y = (page - 1) * pageHeight + 130;
    s.pages -= 1;
    s.firstPageRows = s.rowsPerPage;
    if (addPages && addPage) addPage();
  }
  // Pages after the table's first are not announced through addPage; the caller learns of them
  // from pages.
  page += s.pages - 1;
  return s;
}

int currentPage(int y, int pageHeight, int pageCount) {
  // Both comparisons are strict, so with pages of 1169 y 1169 gives 0, while y 1170 gives 1.
  for (int p = 0; p < pageCount; ++p)
    if (std::int64_t(p) * pageHeight < y && y < std::int64_t(p + 1) * pageHeight) return p;
  return 0;
}

// Expects at least one page: with a count of 0, Next and Last would give -1.
int navigatePage(PageMove move, int current, int pageCount) {
  switch (move) {
    case PageMove::First:
      return 0;
    case PageMove::Previous:
      return std::max(current - 1, 0);
    case PageMove::Next:
      return std::min(current + 1, pageCount - 1);
    case PageMove::Last:
      return pageCount - 1;
  }
  return 0;
}

int InstInfoHeight(const RptInstRecord& r) {
  // This detector mode has a fixed height, whatever the pump's gradient.
  if (r.detMode == 2) return 90;
  int grad = 0;
  if (r.pumpMode != 0) {
    int g = 0;
    // Counts the steps present in the vector, not gradStepCount. Three steps with function 0 give
    // 3 * 20 + 60 = 120.
    for (const PumpGradStep& s : r.gradSteps)
      if (s.StepFunction == 0) ++g;
    grad = g * kRow + 60;
  }
  if (r.detMode == 0) return 110 + grad;
  return r.waveStepCount * kRow + 150 + grad;
}

std::vector<PageMark> pageMarks(const PageFrame& f) {
  std::vector<PageMark> out;
  const int n = std::max(1, f.pageCount);
  // The frame shrunk by 1 across and 2 down.
  const int left = 1, top = 2, right = f.width - 1, bottom = n * f.pageHeight - 2;
  auto text = [&](PageMark::Kind k, int x, int y, const plat::gbk& t, bool alignRight = false) {
    out.push_back({k, x, y, 0, alignRight, t});
  };
  auto footer = [&](int y) {
    text(PageMark::FootText, left + 30, y - 50, f.date);
    text(PageMark::FootText, right - 30, y - 50, f.tail, true);
  };
  if (f.headerOn) {
    text(PageMark::HeadText, left + 30, top + 20, f.head);
    if (n > 1) text(PageMark::HeadText, right - 60, top + 20, plat::fmt("1-%d", n));
    // The first page's rule follows the head font size (24 puts it at y 47); on later pages it
    // lies a fixed 45 below the page top.
    const int y = top + 20 + f.headSize + 1;
    out.push_back({PageMark::Rule, left + 30, y, right - 30, false, {}});
  }
  // The last page's footer hangs from the shrunken frame, so it sits 2 units higher than the
  // footers of the pages before it.
  if (f.footerOn) footer(bottom);
  // Each pass handles one boundary: the footer of page i above it and the header of page i + 1
  // below it.
  for (int i = 1; i < n; ++i) {
    const int y = i * f.pageHeight;
    if (!f.printing) out.push_back({PageMark::PageBreak, left, y, right, false, {}});
    if (f.footerOn) footer(y);
    if (f.headerOn) {
      text(PageMark::HeadText, left + 30, y + 20, f.head);
      text(PageMark::HeadText, right - 60, y + 20, plat::fmt("%d-%d", i + 1, n));
      out.push_back({PageMark::Rule, left + 30, y + 45, right - 30, false, {}});
    }
  }
  return out;
}

plat::gbk pageHeadText(const plat::gbk& head) {
  return head.empty() ? plat::utf8ToGbk(plat::text(txt::data::defaultHeaderText)) : head;
}

plat::gbk pageFootText(const plat::gbk& tail) {
  return tail.empty() ? plat::utf8ToGbk(plat::text(txt::data::defaultFooterText)) : tail;
}

namespace {
bool& englishLabels() {
  static bool on = false;
  return on;
}
}  // namespace

void SetEnglishLabels(bool on) { englishLabels() = on; }
bool IsEnglishLabels() { return englishLabels(); }

plat::TextId TranslateLabelId(plat::TextId id) {
  if (!englishLabels()) return id;
  // An id without an entry in the table comes back unchanged, so any label id may be passed.
  for (const auto& [chinese, english] : txt::report::englishLabels)
    if (chinese == id) return english;
  return id;
}

}  // namespace kv
