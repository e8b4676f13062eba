// The report tables (analysis result, component table, system performance): cell texts and
// their formats, which rows a range paints, the split over report pages when a table moves, the
// form over several pages and the archive records.
#include <algorithm>
#include <functional>
#include <memory>

#include "report/draw_ar.h"
#include "report/draw_perform.h"
#include "report/draw_zf_info.h"
#include "report/report_records.h"
#include "tests/report/report_fixture.h"

namespace {

using kv::CDrawAR;
using kv::CDrawPerform;
using kv::CDrawZFInfo;
using kv::PaintList;
using kv::PeakResult;
using kv::RptRect;
using kv::TextFont;
using kv::TextPlacement;
using kvtest::putCommon;
using kvtest::putFonts;
using kvtest::putHead;
using kvtest::putNewClass;
using ReportTables = kvtest::ReportTest;

plat::gbk g(const char* utf8) { return plat::utf8ToGbk(utf8); }

PeakResult peak(const char* name, float rt, float height = 0.01f, float area = 0.001f,
                float pct = 10.0f, float amount = -1.0f) {
  PeakResult p;
  p.setName(name);
  p.fRetTime = rt;
  p.fHalfWidth = 0.05f;
  p.fHeight = height;
  p.fArea = area;
  p.fAreaPct = pct;
  p.fContent = amount;
  p.setType("BB");
  return p;
}

std::vector<PeakResult> peaks(int n) {
  std::vector<PeakResult> out;
  for (int i = 0; i < n; ++i) out.push_back(peak("", 1.0f + float(i)));
  return out;
}

// The texts of the row cells (not the title or header) in painting order.
std::vector<plat::gbk> cells(const PaintList& list) {
  std::vector<plat::gbk> out;
  for (const auto& t : list.texts)
    if (t.placement == TextPlacement::Cell) out.push_back(t.text);
  return out;
}

// The first cell of every row: the texts painted in the table's leftmost column.
std::vector<plat::gbk> firstColumn(const PaintList& list, int left) {
  std::vector<plat::gbk> out;
  for (const auto& t : list.texts)
    if (t.placement == TextPlacement::Cell && t.rect.left == left) out.push_back(t.text);
  return out;
}

bool hasTitle(const PaintList& list) {
  return std::any_of(list.texts.begin(), list.texts.end(),
                     [](const auto& t) { return t.font == TextFont::Title; });
}

bool has(const std::vector<plat::gbk>& texts, const plat::gbk& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

std::vector<int> lineYs(const PaintList& list) {
  std::vector<int> out;
  for (const auto& l : list.lines) out.push_back(l.y1);
  return out;
}

// A report whose first of `objects` objects is a filled table of class `cls` at 0,0-600,300,
// written up to and including its page fields (one page of 791 x 1134, no rows on it yet).
void putTableStart(plat::bytes::Writer& w, const char* cls, std::uint16_t objects = 1) {
  putHead(w);
  w.u16(objects);
  putNewClass(w, cls);
  putCommon(w, 0, 0, 600, 300);
  for (std::int32_t v : {1, 0, 791, 1134}) w.i32(v);
}

// A document holding one object, saved, read back and saved again.
struct RoundTrip {
  std::string saved, savedAgain;
  kv::CDrawRptDoc back;
  const kv::CDrawObj* object() const { return back.objects().at(0).get(); }
};
void roundTrip(std::unique_ptr<kv::CDrawObj> obj, RoundTrip& out) {
  kv::CDrawRptDoc doc;
  doc.AddObject(std::move(obj));
  out.saved = doc.saveBytes();
  out.back.loadBytes(out.saved);
  out.savedAgain = out.back.saveBytes();
}

// --- Result table ------------------------------------------------------------------------------

TEST_F(ReportTables, ResultCellsFollowTheirColumnFormats) {
  CDrawAR t({0, 0, 900, 400}, 0);
  PeakResult a = peak("Benzene", 1.23456f, 0.0123456f, 0.001f, 12.345678f, 0.25f);
  a.fHalfWidth = 0.0512f;
  PeakResult unnamed = peak("", 2.5f);  // no amount
  PeakResult group = peak("G1", 199.0f, 0.002f, 0.0005f, 3.0f, 0.5f);
  t.SetResultLists({a, unnamed}, {group});
  const std::vector<plat::gbk> row = {"1",    "Benzene", "1.235",  "0.051", "12.3",
                                      "60.0", "12.3457", "0.2500", "BB"};
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t.peakCell(0, k), row[std::size_t(k)]);
  }
  EXPECT_EQ(t.peakCell(1, 1), "");
  EXPECT_EQ(t.peakCell(1, 7), "") << "amount -1 prints nothing";
  // Group rows continue the numbering and leave the times empty.
  EXPECT_EQ(t.groupCell(0, 0), "3");
  EXPECT_EQ(t.groupCell(0, 1), "G1");
  EXPECT_EQ(t.groupCell(0, 2), "");
  EXPECT_EQ(t.groupCell(0, 3), "");
  EXPECT_EQ(t.groupCell(0, 4), "2.0");
  EXPECT_EQ(t.groupCell(0, 7), "0.5000");
}

TEST_F(ReportTables, NamedPeaksOnlyRenumbersAndGroupsContinue) {
  CDrawAR t({0, 0, 900, 400}, 0);
  t.SetRowOptions(7, 0);  // any non-zero value switches it on, from the next lists on
  t.SetResultLists({peak("", 1), peak("A", 2), peak("", 3), peak("B", 4)}, {peak("G", 199)});
  ASSERT_EQ(t.shownPeaks().size(), 2u);
  EXPECT_EQ(t.peakCell(1, 0), "2");
  EXPECT_EQ(t.peakCell(1, 1), "B");
  EXPECT_EQ(t.groupCell(0, 0), "3");
  EXPECT_EQ(t.pages().rowsOnFirstPage, 2);
}

TEST_F(ReportTables, UnitLineFollowsSignalUnitAndQuantitation) {
  struct Case {
    const char* unit;
    int method, concUnit;
    const char *height, *area, *amount;
  } cases[] = {
      {"uA", 3, 1, "[nA]", "[nA*s]", "[mg/mL]"},  {"pA", 2, 0, "[fA]", "[fA*s]", "[%]"},
      {"mAU", 0, 5, "[uAU]", "[uAU*s]", "[%]"},   {"fA", 1, 1, "[uV]", "[uV*s]", "[%]"},
      {"mV", 4, 13, "[uV]", "[uV*s]", "[ug/m3]"}, {"uV", 3, 99, "[uV]", "[uV*s]", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    CDrawAR t({0, 0, 900, 400}, 0);
    t.SetSignalUnit(c.unit);
    t.SetQuantMethod(std::uint8_t(c.method));
    t.SetColumns(c.concUnit, 255);
    const std::vector<plat::gbk> units = t.unitFields();
    ASSERT_GE(units.size(), 8u);
    EXPECT_EQ(units[4], c.height);
    EXPECT_EQ(units[5], c.area);
    EXPECT_EQ(units[7], c.amount);
  }
}

TEST_F(ReportTables, TotalsLeaveOutMissingAmountsAndAddGroupsOnlyWhenAsked) {
  for (int groupsInTotal : {0, 1}) {
    SCOPED_TRACE(groupsInTotal);
    CDrawAR t({0, 0, 900, 400}, 0);
    t.SetRowOptions(0, groupsInTotal);
    t.SetResultLists({peak("A", 1, 0.001f, 0.001f, 40, 1.25f), peak("B", 2, 0.002f, 0.001f, 60)},
                     {peak("G", 199, 0.004f, 0.001f, 0, 0.5f)});
    const std::vector<plat::gbk> c = cells(t.paint(0, 0));
    auto at = std::find(c.begin(), c.end(), g("总计:"));
    ASSERT_NE(at, c.end());
    ASSERT_EQ(c.end() - at, 5);  // label, height, area, percent, amount
    const std::vector<plat::gbk> totals(at + 1, c.end());
    if (groupsInTotal)
      EXPECT_EQ(totals, (std::vector<plat::gbk>{"7.0", "180.0", "100.0000", "1.7500"}));
    else
      EXPECT_EQ(totals, (std::vector<plat::gbk>{"3.0", "120.0", "100.0000", "1.2500"}));
  }
  // The label stands after the shown columns among name, time and width.
  CDrawAR t({0, 0, 600, 400}, 0);
  t.SetColumns(0, 0x01 | 0x08 | 0x10);  // number, name, height, area: four columns of 150
  t.SetResultLists({peak("A", 1)}, {});
  const PaintList list = t.paint(0, 0);
  const auto label = std::find_if(list.texts.begin(), list.texts.end(),
                                  [](const auto& x) { return x.text == g("总计:"); });
  ASSERT_NE(label, list.texts.end());
  EXPECT_EQ(label->rect.left, 150);
}

TEST_F(ReportTables, ScanTableGivesWavelengthsFromRetentionTimes) {
  struct Case {
    float step;
    int period;
    const char* wave;
  } cases[] = {{1.0f, 50, "580"}, {0.5f, 50, "640.00"}, {1.0f, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    CDrawAR t({0, 0, 900, 400}, 0);
    t.SetColumns(0, 255);  // report building sets the columns before the scan mode
    t.SetResultLists({peak("", 0.1f, 12.34f)}, {peak("G", 199)});
    t.SetScanMode(c.period, 700.0f, c.step);
    EXPECT_EQ(t.shownColumnCount(), 3);
    EXPECT_EQ(t.peakCell(0, 1), c.wave);
    EXPECT_EQ(t.peakCell(0, 2), "12.3") << "the height as stored";
    const PaintList list = t.paint(0, 0);
    EXPECT_EQ(cells(list), (std::vector<plat::gbk>{"1", c.wave, "12.3"}))
        << "no group rows and no totals in a scan table";
  }
}

TEST_F(ReportTables, RowRangesOfAnExportSplitPeaksGroupsAndTotals) {
  CDrawAR t({0, 0, 900, 2000}, 0);
  std::vector<PeakResult> groups = {peak("G1", 199), peak("G2", 200), peak("G3", 201)};
  t.SetResultLists(peaks(8), groups);
  struct Case {
    int first, last;
    bool title, totals;
    std::vector<plat::gbk> rows;
  } cases[] = {
      {0, 5, true, false, {"1", "2", "3", "4", "5"}},
      {5, 10, false, false, {"6", "7", "8", "9", "10"}},
      {10, 11, false, true, {"11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const PaintList list = t.paint(c.first, c.last);
    EXPECT_EQ(hasTitle(list), c.title);
    std::vector<plat::gbk> rows = firstColumn(list, 0);
    EXPECT_EQ(has(cells(list), g("总计:")), c.totals);
    EXPECT_EQ(rows, c.rows);
  }
  // A range after the title starts one unit below the object's top.
  EXPECT_EQ(lineYs(t.paint(5, 10)).front(), 2);
  EXPECT_EQ(lineYs(t.paint(0, 5)).front(), 31);
}

TEST_F(ReportTables, EmptyResultTableFramesTenSlotsWithoutTotals) {
  CDrawAR t({0, 0, 900, 1000}, 0);
  t.SetResultLists({}, {});
  const PaintList list = t.paint(0, 0);
  EXPECT_TRUE(hasTitle(list));
  EXPECT_TRUE(cells(list).empty());
  EXPECT_EQ(lineYs(list), (std::vector<int>{31, 71, 271}));
  // Lines below the object's bottom are left out.
  CDrawAR shortTable({0, 0, 900, 100}, 0);
  EXPECT_EQ(lineYs(shortTable.paint(0, 0)), (std::vector<int>{31, 71}));
  // At ten times the page resolution (the export's pictures) every length scales.
  t.MoveTo({0, 0, 9000, 10000}, nullptr);
  t.SetFontScale(10);
  EXPECT_EQ(lineYs(t.paint(0, 0)), (std::vector<int>{310, 710, 2710}));
}

TEST_F(ReportTables, StoredColumnMaskZeroShowsSixColumns) {
  plat::bytes::Writer w;
  putTableStart(w, "CDrawAR");
  w.u16(12);
  w.u16(0);  // column mask 0
  for (std::int32_t v : {0, 50}) w.i32(v);
  w.f32(700);
  w.f32(1);
  for (std::int32_t v : {1, 0}) w.i32(v);
  for (std::uint8_t v : {3, 0, 0, 0}) w.u8(v);  // group-list-present 0: no group count follows
  w.i32(1);
  w.i32(1);  // one peak row
  PeakResult p = peak("A", 1);
  plat::ArchiveWriter rows;
  kv::WritePeakResult(rows, p);
  w.raw(rows.data());
  putFonts(w);
  kv::CDrawRptDoc doc;
  doc.loadBytes(w.data());
  const auto* t = dynamic_cast<const CDrawAR*>(doc.objects().at(0).get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->columnMask(), 91);
  EXPECT_EQ(t->shownColumnCount(), 6);
  // Number, name, time, height, area and amount; the totals after name and time.
  EXPECT_EQ(cells(t->paint(0, 0)), (std::vector<plat::gbk>{"1", "A", "1.000", "10.0", "60.0", "",
                                                           g("总计:"), "10.0", "60.0", "0.0000"}));
  EXPECT_TRUE(t->groups().empty());
}

TEST_F(ReportTables, RecordWithoutGroupListIsWrittenBackAsItWasRead) {
  // A record whose group-list byte is 0 ends after its peak rows; writing a group count after
  // them would make the next object unreadable.
  plat::bytes::Writer w;
  putTableStart(w, "CDrawAR", 2);
  w.u16(12);
  w.u16(255);
  for (std::int32_t v : {0, 50}) w.i32(v);
  w.f32(700);
  w.f32(1);
  for (std::int32_t v : {1, 0}) w.i32(v);
  for (std::uint8_t v : {3, 0, 0, 0}) w.u8(v);
  w.i32(1);
  w.i32(0);  // no peak rows
  putNewClass(w, "CDrawRect");
  putCommon(w, 0, 400, 100, 500);
  w.u16(0);
  w.i32(16);
  w.i32(16);
  putFonts(w);
  kv::CDrawRptDoc doc;
  doc.loadBytes(w.data());
  EXPECT_EQ(doc.saveBytes(), w.data());
  kv::CDrawRptDoc again;
  EXPECT_NO_THROW(again.loadBytes(doc.saveBytes()));
  EXPECT_EQ(again.objects().size(), 2u);
}

TEST_F(ReportTables, MovingATableSplitsItsRowsAgain) {
  kv::CDrawRptDoc doc;  // pages 791 x 1134
  auto* t = static_cast<CDrawAR*>(doc.AddObject(std::make_unique<CDrawAR>(RptRect{}, 0)));
  t->SetResultLists(peaks(30), {});
  // A table drawn by hand has no page size until it is placed; then it has the report's.
  EXPECT_EQ(t->pages().pageHeight, 0);
  t->MoveTo({0, 100, 700, 800}, nullptr);
  EXPECT_EQ(t->pages().pageHeight, 1134);
  EXPECT_EQ(t->pages().pageCount, 1);
  EXPECT_EQ(t->GetPosition().bottom, 800);

  // Dragged as a whole: the table keeps its height unless its page count changes.
  auto dragTo = [&](int top) {
    t->MoveTo({0, top, 700, top + t->GetPosition().height()}, nullptr);
  };
  struct Step {
    int top;
    int pages, firstRows, height;
  } steps[] = {
      {900, 2, 3, 700 + 240},  // near the page end: one page more, 240 taller
      {100, 1, 31, 700},       // back on one page: shorter by the same
      {1234, 1, 31, 700},      // on page 2 as a whole
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.top);
    dragTo(s.top);
    EXPECT_EQ(t->pages().pageCount, s.pages);
    EXPECT_EQ(t->pages().rowsOnFirstPage, s.firstRows);
    EXPECT_EQ(t->GetPosition().height(), s.height);
  }
  EXPECT_EQ(t->pages().firstPage, 2);

  // Larger jumps change the height by the pages gained or lost, and the count follows.
  t->SetResultLists(peaks(100), {});
  dragTo(900);
  EXPECT_EQ(t->pages().pageCount, 4);
  EXPECT_EQ(t->GetPosition().height(), 700 + 3 * 240);
  t->SetResultLists(peaks(40), {});
  dragTo(901);
  EXPECT_EQ(t->pages().pageCount, 2);
  EXPECT_EQ(t->GetPosition().height(), 700 + 240);

  // Group rows take room too.
  t->SetPageLayout(5, 1, 1);
  t->SetResultLists(peaks(5), std::vector<PeakResult>(30, peak("G", 199)));
  t->MoveTo({0, 700, 700, 1500}, nullptr);
  EXPECT_EQ(t->pages().pageCount, 2);
}

TEST_F(ReportTables, PagedResultTableRepeatsItsHeaderOnTheNextPage) {
  CDrawAR t({0, 100, 700, 1900}, 0);
  t.SetResultLists(peaks(60), {});
  t.SetPageSize(791, 1134);
  t.SetPageLayout(43, 2, 1);
  const PaintList list = t.paint(0, 0);
  std::vector<int> headerTops;
  for (const auto& x : list.texts)
    if (x.text == g("峰序")) headerTops.push_back(x.rect.top);
  EXPECT_EQ(headerTops, (std::vector<int>{133, 1237}));
  const std::vector<plat::gbk> rows = firstColumn(list, 0);
  ASSERT_EQ(rows.size(), 60u);
  for (const auto& x : list.texts) {
    if (x.placement != TextPlacement::Cell || x.rect.left != 0) continue;
    if (x.text == "43") {
      EXPECT_EQ(x.rect.top, 171 + 42 * 20);  // the last row on page 1
    }
    if (x.text == "44") {
      EXPECT_EQ(x.rect.top, 1275);  // under the repeated header on page 2
    }
    EXPECT_FALSE(x.rect.top > 1034 - 20 && x.rect.top < 1234) << "row in the page gap";
  }
  const std::vector<int> ys = lineYs(list);
  for (int y : {130, 170, 1030, 1234, 1274}) EXPECT_TRUE(std::count(ys.begin(), ys.end(), y)) << y;

  // Only group rows (no named peak among the peaks): they start under the header, not after
  // ten empty slots, and not on its second line.
  t.SetRowOptions(1, 0);
  t.SetResultLists(peaks(3), std::vector<PeakResult>(60, peak("G", 199)));
  for (const auto& x : t.paint(0, 0).texts) {
    if (x.placement != TextPlacement::Cell || x.rect.left != 0) continue;
    if (x.text == "1") {
      EXPECT_EQ(x.rect.top, 171);
    }
  }
}

// --- Component table ---------------------------------------------------------------------------

kv::ComponentRow component(const char* name, float kind, float istd, float istdAmount) {
  kv::ComponentRow r(name);
  r.RetTime = 2.5f;
  r.Window = 0.1234f;
  r.WindowKind = kind;
  r.IsIstd = istd;
  r.Factor1 = 12345.678f;
  r.Factor2 = -0.000123f;
  r.IstdAmount = istdAmount;
  return r;
}

TEST_F(ReportTables, ComponentCellsAndColumns) {
  CDrawZFInfo t({0, 0, 900, 400}, 0);
  t.SetComponents({component("Phenol", 2.7f, 1.0f, 0.0000005f), component("X", 1.0f, 0, 12.34f)});
  EXPECT_EQ(t.cell(0, 0), "1");
  EXPECT_EQ(t.cell(0, 1), "Phenol");
  EXPECT_EQ(t.cell(0, 2), "2.500");
  EXPECT_EQ(t.cell(0, 3), "0.123");
  EXPECT_EQ(t.cell(0, 4), g("时间窗")) << "2.7 truncates to 2";
  EXPECT_EQ(t.cell(0, 5), g("是"));
  EXPECT_EQ(t.cell(0, 6), "1.2346e+04");
  EXPECT_EQ(t.cell(0, 7), "-1.2300e-04");
  EXPECT_EQ(t.cell(0, 8), "");
  EXPECT_EQ(t.cell(1, 4), g("时间带"));
  EXPECT_EQ(t.cell(1, 5), g("否"));
  EXPECT_EQ(t.cell(1, 8), "12.3");
  // Columns 4 to 7 are narrowed or widened by fixed amounts.
  const std::pair<int, int> edges[] = {{400, 480}, {480, 560}, {560, 690}, {690, 820}};
  for (int k = 4; k <= 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t.column(k).left, edges[k - 4].first);
    EXPECT_EQ(t.column(k).right, edges[k - 4].second);
  }
}

TEST_F(ReportTables, PlaceholderTablesPrintFrameAndHeaderOnly) {
  CDrawZFInfo zf({0, 0, 900, 1000}, 1);
  zf.SetComponents({component("A", 1, 0, 0)});
  CDrawPerform pf({0, 0, 900, 1000}, 1);
  pf.SetResults(peaks(3), 63);
  CDrawAR ar({0, 0, 900, 1000}, 1);
  ar.SetResultLists(peaks(3), {});
  for (const PaintList& list : {zf.paint(0, 0), pf.paint(0, 0), ar.paint(0, 0)}) {
    EXPECT_TRUE(hasTitle(list));
    EXPECT_TRUE(cells(list).empty());
    EXPECT_GE(list.lines.size(), 3u);
  }
  // A placeholder archives nothing after the common record.
  kv::CDrawRptDoc doc;
  const std::size_t empty = doc.saveBytes().size();
  doc.AddObject(std::make_unique<CDrawZFInfo>(zf));
  const std::size_t tag = 6 + std::string_view("CDrawZFInfo").size();
  EXPECT_EQ(doc.saveBytes().size(), empty + tag + kv::CDrawObj::kCommonRecordBytes);
}

TEST_F(ReportTables, ComponentTableEmptyAndMoved) {
  kv::CDrawRptDoc doc;
  auto* t = static_cast<CDrawZFInfo*>(
      doc.AddObject(std::make_unique<CDrawZFInfo>(RptRect{0, 0, 900, 1000}, 0)));
  EXPECT_EQ(lineYs(t->paint(0, 0)), (std::vector<int>{30, 50, 250}));  // ten empty slots
  t->SetComponents(std::vector<kv::ComponentRow>(40, component("A", 1, 0, 0)));
  t->MoveTo({0, 900, 900, 1800}, nullptr);
  EXPECT_EQ(t->pages().pageCount, 2);
  EXPECT_EQ(t->GetPosition().bottom, 1800 + 220);
}

// --- System performance table ------------------------------------------------------------------

TEST_F(ReportTables, PerformanceColumnsFollowTheMask) {
  PeakResult p = peak("A", 3.14159f);
  p.fHalfWidth = 0.1f;
  p.lPlates = 5432;
  p.fResolution = 1.5f;
  p.fTailing = 1.0456f;
  CDrawPerform t({0, 0, 900, 400}, 0);
  t.SetResults({p}, 63);
  EXPECT_EQ(t.shownColumnCount(), 7);
  EXPECT_EQ(cells(t.paint(0, 0)),
            (std::vector<plat::gbk>{"1", "A", "3.142", "0.100", "5432", "1.500", "1.046"}));
  t.SetResults({p}, 1);  // the peak number and the name, each half the width
  const PaintList two = t.paint(0, 0);
  ASSERT_EQ(cells(two).size(), 2u);
  EXPECT_EQ(two.texts.back().rect.left, 450);
  EXPECT_EQ(two.texts.back().rect.right, 900);
  // Named peaks only, from the next results on.
  t.SetNamedOnly(1);
  t.SetResults({peak("", 1), p}, 1);
  EXPECT_EQ(cells(t.paint(0, 0)), (std::vector<plat::gbk>{"1", "A"}));
}

TEST_F(ReportTables, PerformanceMaskZeroFromAFileHidesTheHalfWidth) {
  plat::bytes::Writer w;
  putTableStart(w, "CDrawPerform");
  for (std::uint16_t v : {7, 0, 1, 0}) w.u16(v);
  w.i32(0);
  putFonts(w);
  kv::CDrawRptDoc doc;
  doc.loadBytes(w.data());
  const auto* t = dynamic_cast<const CDrawPerform*>(doc.objects().at(0).get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->columnMask(), 59);
  EXPECT_EQ(t->shownColumnCount(), 6);
  std::vector<plat::gbk> header;
  for (const auto& x : t->paint(0, 0).texts)
    if (x.placement == TextPlacement::Centred && x.font == TextFont::Body && x.rect.top == 33)
      header.push_back(x.text);
  EXPECT_EQ(header, (std::vector<plat::gbk>{g("峰序"), g("组分名"), g("保留时间"), g("理论塔板数"),
                                            g("分离度"), g("拖尾因子")}));
  // No peaks: ten empty row slots.
  EXPECT_EQ(lineYs(t->paint(0, 0)), (std::vector<int>{30, 70, 270}));
}

TEST_F(ReportTables, PerformanceTableMoved) {
  kv::CDrawRptDoc doc;
  auto* t = static_cast<CDrawPerform*>(doc.AddObject(std::make_unique<CDrawPerform>(RptRect{}, 0)));
  t->SetResults(peaks(30), 63);
  t->MoveTo({0, 900, 700, 1600}, nullptr);
  EXPECT_EQ(t->pages().pageCount, 2);
  EXPECT_EQ(t->GetPosition().bottom, 1600 + 240);
}

// --- Archives ----------------------------------------------------------------------------------

TEST_F(ReportTables, FilledTablesComeBackByteForByte) {
  {
    auto t = std::make_unique<CDrawAR>(RptRect{10, 20, 700, 900}, 0);
    t->SetSignalUnit("mAU");
    t->SetRowOptions(1, 1);
    t->SetResultLists({peak("A", 1, 0.1f, 0.2f, 50, 2), peak("", 2)}, {peak("G", 199)});
    t->SetQuantMethod(3);
    t->SetColumns(4, 0xEF);
    t->SetPageSize(791, 1134);
    t->SetPageLayout(7, 2, 1);
    RoundTrip trip;
    roundTrip(std::move(t), trip);
    EXPECT_EQ(trip.savedAgain, trip.saved);
    const auto* back = dynamic_cast<const CDrawAR*>(trip.object());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->shownPeaks().size(), 1u) << "named peaks only is restored";
    EXPECT_EQ(back->groups().size(), 1u);
    EXPECT_EQ(back->unitFields()[7], "[mg/L]");
    EXPECT_EQ(back->unitFields()[4], "[uAU]");
    EXPECT_EQ(back->pages().pageCount, 2);
  }
  {
    auto t = std::make_unique<CDrawZFInfo>(RptRect{10, 20, 700, 900}, 0);
    t->SetComponents({component("Phenol", 1, 1, 3), component("X", 0, 0, 0)});
    t->SetPageSize(791, 1134);
    RoundTrip trip;
    roundTrip(std::move(t), trip);
    EXPECT_EQ(trip.savedAgain, trip.saved);
    const auto* back = dynamic_cast<const CDrawZFInfo*>(trip.object());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cell(0, 1), "Phenol");
  }
  {
    auto t = std::make_unique<CDrawPerform>(RptRect{10, 20, 700, 900}, 0);
    t->SetNamedOnly(1);
    t->SetResults({peak("A", 1), peak("", 2)}, 0x2B);
    t->SetPageLayout(2, 1, 3);
    RoundTrip trip;
    roundTrip(std::move(t), trip);
    EXPECT_EQ(trip.savedAgain, trip.saved);
    const auto* back = dynamic_cast<const CDrawPerform*>(trip.object());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->shownRows().size(), 1u);
    EXPECT_EQ(back->pages().firstPage, 3);
  }
}

TEST_F(ReportTables, DamagedRowCountsRefuseTheFile) {
  // The fields between the page fields and each class's row count, as the class writes them.
  auto arHead = [](plat::bytes::Writer& w) {
    w.u16(12);
    w.u16(255);
    for (std::int32_t v : {0, 50}) w.i32(v);
    w.f32(700);
    w.f32(1);
    for (std::int32_t v : {1, 0}) w.i32(v);
    for (std::uint8_t v : {0, 1, 0, 0}) w.u8(v);
    w.i32(0);
  };
  auto zfHead = [](plat::bytes::Writer& w) {
    for (std::int32_t v : {9, 1}) w.i32(v);
  };
  auto pfHead = [](plat::bytes::Writer& w) {
    for (std::uint16_t v : {7, 63, 1, 0}) w.u16(v);
  };
  struct Case {
    const char* cls;
    std::function<void(plat::bytes::Writer&)> head;
    std::int32_t count;
  } cases[] = {
      {"CDrawAR", arHead, -1},    {"CDrawAR", arHead, 0x7FFFFFFF},
      {"CDrawAR", arHead, 1},     {"CDrawZFInfo", zfHead, -5},
      {"CDrawZFInfo", zfHead, 3}, {"CDrawPerform", pfHead, 1 << 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.count));
    plat::bytes::Writer w;
    putTableStart(w, c.cls);
    c.head(w);
    w.i32(c.count);  // more rows than the file holds
    putFonts(w);
    kv::CDrawRptDoc doc;
    EXPECT_THROW(doc.loadBytes(w.data()), plat::ArchiveError);
  }
}

}  // namespace
