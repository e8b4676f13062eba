// Page arithmetic: where a position lies, where tables go, page headers and footers, and
// deleting a page.
#include <memory>

#include "report/draw_shapes.h"
#include "report/report_pages.h"
#include "tests/report/report_fixture.h"

namespace {

using kv::RptRect;
using ReportPages = kvtest::ReportTest;

// Pages count from 1 and each starts at a multiple of the height: 10 * 1134 + 5 lies on page 11. A
// position above the report counts as page 1.
TEST(PageArithmetic, PageOfPositionCountsEveryPage) {
  const int h = 1134;
  struct Case {
    int y, page;
  } cases[] = {{0, 1}, {1133, 1}, {1134, 2}, {10 * h + 5, 11}, {40 * h, 41}, {-5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(kv::PageOfPosition(c.y, h), c.page);
  }
  // The end of a page belongs to it here: 1134 is not beyond page 1, although PageOfPosition
  // already puts it on page 2.
  EXPECT_TRUE(kv::IsBeyondPage(1135, 1, h));
  EXPECT_FALSE(kv::IsBeyondPage(1134, 1, h));
}

// The position and page are passed by reference and moved on by the calls, so they are set again
// before each new case. One row more than asked for is planned: 5 rows give 6.
TEST(PageArithmetic, TablesSplitOverPages) {
  int added = 0;
  auto addPage = [&] { ++added; };
  int y = 130, page = 1;
  kv::TableSplit s = kv::SplitTableRows(y, page, 5, 2, true, 1134, addPage);
  EXPECT_EQ(s.pages, 1);
  EXPECT_EQ(s.firstPageRows, 6);
  EXPECT_EQ(y, 130);

  y = 1000;
  page = 1;
  // From 1000 to the limit at 1034 there is room for one row of 20, less than the two header rows,
  // so the whole table goes to page 2 at 1134 + 130 = 1264. The first page's count is then its
  // capacity of 44, not the 31 rows needed.
  s = kv::SplitTableRows(y, page, 30, 2, true, 1134, addPage);
  EXPECT_EQ(s.pages, 1);
  EXPECT_EQ(s.rowsPerPage, 44);
  EXPECT_EQ(s.firstPageRows, 44);
  EXPECT_EQ(y, 1264);
  EXPECT_EQ(page, 2);
  // The counter runs on through the test; 1 also shows that the first table added no page.
  EXPECT_EQ(added, 1);

  y = 130;
  page = 1;
  s = kv::SplitTableRows(y, page, 100, 2, false, 1134, addPage);
  EXPECT_EQ(s.firstPageRows, 43);  // (1034 - 130) / 20 - 2
  EXPECT_EQ(s.pages, 3);           // 101 rows: 43 + 44 + 14
  // The page is left at the table's last one, two after its start.
  EXPECT_EQ(page, 3);

  y = 1000;
  page = 1;
  // A block of 50 at 1000 would end at 1050, past the limit of 1034. It moves to 1134 + 100 =
  // 1234, and the distance moved is returned. The second call finds room and returns 0.
  EXPECT_EQ(kv::EnsureRoom(y, 50, page, 1134, addPage), 234);
  EXPECT_EQ(y, 1234);
  EXPECT_EQ(kv::EnsureRoom(y, 50, page, 1134, addPage), 0);
}

// Pages count from 0 here, unlike in PageOfPosition. A position on a boundary or past the last
// page gives 0, and moves stop at the first and last page.
TEST(PageArithmetic, CurrentPageAndNavigation) {
  EXPECT_EQ(kv::currentPage(1500, 1000, 3), 1);
  EXPECT_EQ(kv::currentPage(1000, 1000, 3), 0);  // on a boundary
  EXPECT_EQ(kv::currentPage(5000, 1000, 3), 0);
  EXPECT_EQ(kv::navigatePage(kv::PageMove::Next, 2, 3), 2);
  EXPECT_EQ(kv::navigatePage(kv::PageMove::Previous, 0, 3), 0);
  EXPECT_EQ(kv::navigatePage(kv::PageMove::Last, 0, 3), 2);
}

// Keeps the order of the marks, so the expected lists also fix that each number follows its page's
// head.
std::vector<plat::gbk> headTexts(const kv::PageFrame& f) {
  std::vector<plat::gbk> out;
  for (const kv::PageMark& m : kv::pageMarks(f))
    if (m.kind == kv::PageMark::HeadText) out.push_back(m.text);
  return out;
}

TEST(PageArithmetic, HeadersNumberPagesFromTwoPagesOn) {
  kv::PageFrame f;
  f.width = 791;
  f.pageHeight = 1134;
  f.head = "H";
  f.tail = "T";
  EXPECT_EQ(headTexts(f), std::vector<plat::gbk>{"H"});
  f.pageCount = 3;
  EXPECT_EQ(headTexts(f), (std::vector<plat::gbk>{"H", "1-3", "H", "2-3", "H", "3-3"}));
  int breaks = 0, footers = 0;
  for (const kv::PageMark& m : kv::pageMarks(f)) {
    // Each comparison adds 0 or 1. Breaks stand only between pages, so three pages have two, but
    // each page has its own footer.
    breaks += m.kind == kv::PageMark::PageBreak;
    footers += m.kind == kv::PageMark::FootText && m.alignRight;
  }
  EXPECT_EQ(breaks, 2);
  EXPECT_EQ(footers, 3);
  f.printing = true;
  f.footerOn = false;
  for (const kv::PageMark& m : kv::pageMarks(f)) {
    EXPECT_NE(m.kind, kv::PageMark::PageBreak);
    EXPECT_NE(m.kind, kv::PageMark::FootText);
  }
}

TEST_F(ReportPages, DeletingAPageTakesItsObjectsAndMovesTheRestUp) {
  kv::CDrawRptDoc doc;  // pages of 1134
  const int h = doc.GetPageSize().cy;
  // A new document has one page already, so this makes three.
  for (int i = 0; i < 2; ++i) doc.AddPage();
  auto add = [&](RptRect r) { return doc.AddObject(std::make_unique<kv::CDrawRect>(r)); };
  kv::CDrawObj* onOne = add({10, 100, 50, 200});
  kv::CDrawObj* onTwo = add({10, h + 100, 50, h + 200});
  // Its top is on page 2 and its bottom on page 3; the top decides, so it goes with page 2.
  kv::CDrawObj* straddles = add({10, 2 * h - 10, 50, 2 * h + 10});
  kv::CDrawObj* onThree = add({10, 2 * h + 100, 50, 2 * h + 200});
  kv::CDrawObj* atEnd = add({10, 2 * h, 50, 2 * h + 50});  // top exactly on the end of page 2
  EXPECT_EQ(doc.objectsOnPage(1), (std::vector<kv::CDrawObj*>{onTwo, straddles}));
  // The order matters: after the shift, objects of page 3 would lie on page 2 and be removed as
  // well.
  for (kv::CDrawObj* o : doc.objectsOnPage(1)) doc.RemoveObject(o);
  doc.shiftObjectsBelowPage(1);
  doc.RemovePage();
  EXPECT_EQ(doc.GetPageCount(), 2);
  EXPECT_EQ(onOne->GetPosition().top, 100);
  EXPECT_EQ(onThree->GetPosition().top, h + 100);
  EXPECT_EQ(atEnd->GetPosition().top, h);
}

TEST(PageArithmetic, InstrumentBlockHeight) {
  kv::RptInstRecord r;
  EXPECT_EQ(kv::InstInfoHeight(r), 110);
  r.detMode = 1;
  r.waveStepCount = 3;
  EXPECT_EQ(kv::InstInfoHeight(r), 210);
  r.pumpMode = 1;
  r.gradSteps.resize(3);
  // Of the three steps two remain as rows.
  r.gradSteps[1].StepFunction = 2;  // stop steps are not rows
  EXPECT_EQ(kv::InstInfoHeight(r), 210 + 100);
  r.detMode = 2;
  // The steps set above are still in the record, yet this mode gives less than the empty record's
  // 110.
  EXPECT_EQ(kv::InstInfoHeight(r), 90);
}

// The language switch is global and is turned off at the end, or later tests would see English
// labels. An id without an English counterpart comes back unchanged.
TEST(PageArithmetic, EnglishLabels) {
  EXPECT_EQ(kv::TranslateLabelId(plat::TextId{62301}).key(), "62301");
  kv::SetEnglishLabels(true);
  EXPECT_EQ(kv::TranslateLabelId(plat::TextId{62301}).key(), "62556");
  EXPECT_EQ(kv::TranslateLabelId(plat::TextId{62258}).key(), "62258");
  EXPECT_EQ(kv::TranslateLabelId(plat::TextId{1}).key(), "1");
  kv::SetEnglishLabels(false);
}

}  // namespace
