// Reports laid out from a report template: the template's order, gaps and widths, tables that
// grow to their rows and over pages, the limits on texts and shapes, and the objects made.
#include "report/template_layout.h"

#include <gtest/gtest.h>

#include "report/draw_ar.h"
#include "report/draw_gas_heat.h"
#include "report/draw_info.h"
#include "plat/core/format.h"
#include "report/draw_shapes.h"
#include "tests/report/report_fixture.h"

namespace kv {
namespace {

namespace tk = template_kind;

// What the drawing tools store for a drag from (x1, y1) down and right to (x2, y2): the
// release point in left and top, the press point in right and bottom.
RptRect dragged(int x1, int y1, int x2, int y2) { return {x2, y2, x1, y1}; }

// Holds the template under test in tpl_ and counts in added_ how often the layout asks for another
// page. The helpers put one object each into the template, and layout() then reads the finished
// template, so every object has to be added before that call.
class TemplateLayoutTest : public kvtest::ReportTest {
 protected:
  template <typename T>
  T* add(const RptRect& r) {
    auto o = std::make_unique<T>(r, 0);
    T* p = o.get();
    // AddObject takes ownership and leaves o null, so the plain pointer is fetched first. It stays
    // usable only while tpl_ keeps the object.
    tpl_.AddObject(std::move(o));
    return p;
  }
  CDrawRect* shape(const RptRect& r, CDrawRect::Shape s) {
    auto o = std::make_unique<CDrawRect>(r);
    o->setShape(s);
    CDrawRect* p = o.get();
    tpl_.AddObject(std::move(o));
    return p;
  }
  CDrawEdit* text(const RptRect& r, const char* content) {
    auto o = std::make_unique<CDrawEdit>(r);
    o->SetContent(content);
    CDrawEdit* p = o.get();
    tpl_.AddObject(std::move(o));
    return p;
  }
  // Reads the template afresh on each call and lays it out on pages 1134 high. The callback stands
  // in for adding a page to a document.
  TemplateLayout layout(const ReportData& data = {}) {
    return layoutTemplateReport(ReadTemplateLayout(tpl_), data, 1134, false, [this] { ++added_; });
  }
  // The peaks keep their default values, because only their number decides how far a result table
  // grows.
  static ReportData peaks(int n) {
    ReportData d;
    d.peaks.resize(std::size_t(n));
    return d;
  }

  CDrawRptDoc tpl_;
  int added_ = 0;
};

TEST_F(TemplateLayoutTest, BlocksKeepTheTemplatesPlacesAndGaps) {
  // A drawn from y 100 to 200, B from 250 to 400, both downwards.
  shape(dragged(100, 100, 300, 200), CDrawRect::Rectangle);
  shape(dragged(100, 250, 300, 400), CDrawRect::Line);
  const TemplateLayoutMaps maps = ReadTemplateLayout(tpl_);
  // The map keeps the rectangle as it was dragged, with the press point in right and bottom; only
  // the laid out blocks have it turned upright. The gap is the distance to the next object below:
  // 250 - 200 = 50.
  EXPECT_EQ(maps.rects.at(112), (RptObjRect{dragged(100, 100, 300, 200), 50}));
  // Nothing follows the line, so its gap is 0.
  EXPECT_EQ(maps.rects.at(80).gap, 0);
  const TemplateLayout l = layout();
  ASSERT_EQ(l.blocks.size(), 2u);
  EXPECT_EQ(l.blocks[0].kind, tk::Rectangle);
  EXPECT_EQ(l.blocks[0].rect, (RptRect{100, 100, 300, 200}));
  EXPECT_EQ(l.blocks[1].kind, tk::Line);
  EXPECT_EQ(l.blocks[1].rect, (RptRect{100, 250, 300, 400}));
  EXPECT_EQ(l.pageCount, 1);
}

TEST_F(TemplateLayoutTest, ResultTableGrowsToItsRowsOrKeepsItsTemplateHeight) {
  add<CDrawAR>(dragged(20, 100, 770, 250));  // 150 high
  shape(dragged(20, 300, 770, 320), CDrawRect::Line);
  {
    SCOPED_TRACE("40 peaks");
    const TemplateLayout l = layout(peaks(40));
    ASSERT_EQ(l.blocks.size(), 2u);
    // 40 peaks take 42 rows of 20 plus 30, which is 870, so the bottom lies at 970 instead of the
    // template's 250.
    EXPECT_EQ(l.blocks[0].rect, (RptRect{20, 100, 770, 100 + (40 + 2) * 20 + 30}));
    EXPECT_EQ(l.blocks[0].table, (TablePages{41, 1, 1}));
    EXPECT_EQ(l.blocks[1].rect.top, 970 + 50) << "the gap after the table stays";
  }
  {
    SCOPED_TRACE("no peaks: (150 - 30) / 20 - 2 = 4 rows");
    const TemplateLayout l = layout();
    ASSERT_EQ(l.blocks.size(), 2u);
    EXPECT_EQ(l.blocks[0].rect, (RptRect{20, 100, 770, 250}));
    EXPECT_EQ(l.blocks[0].table, (TablePages{5, 1, 1}));
    EXPECT_EQ(l.blocks[1].rect.top, 300);
  }
}

TEST_F(TemplateLayoutTest, LongTableContinuesOverPages) {
  add<CDrawAR>(dragged(20, 100, 770, 250));
  // Rows of 20 from 130 to the 100 margin above 1134: 43 rows, then 44 a page.
  const TemplateLayout l = layout(peaks(100));
  ASSERT_EQ(l.blocks.size(), 1u);
  // Of the 100 peaks 43 fit on the first page and 44 on the second, which leaves 13 for the third.
  EXPECT_EQ(l.blocks[0].table, (TablePages{43, 3, 1}));
  // The rectangle runs on through the pages as if they were stacked: two page heights of 1134,
  // then the 13 remaining rows and 2 more, so the bottom is 100 + 2268 + 300 = 2668.
  EXPECT_EQ(l.blocks[0].rect, (RptRect{20, 100, 770, 100 + 2 * 1134 + (2 + 13) * 20}));
  EXPECT_EQ(l.pageCount, 3);
  // The first page is already there, so three pages mean two calls.
  EXPECT_EQ(added_, 2);
}

TEST_F(TemplateLayoutTest, AnObjectBelowThePageAddsOne) {
  shape(dragged(20, 1000, 200, 1100), CDrawRect::Rectangle);
  // The top at 1200 lies past the page height of 1134, while the rectangle above ends at 1100 and
  // still fits on page one.
  shape(dragged(20, 1200, 200, 1300), CDrawRect::Rectangle);
  const TemplateLayout l = layout();
  ASSERT_EQ(l.blocks.size(), 2u);
  EXPECT_EQ(l.blocks[1].rect.top, 1200);
  EXPECT_EQ(l.pageCount, 2);
  EXPECT_EQ(added_, 1);
}

TEST_F(TemplateLayoutTest, TwoSamplePlaceholdersBothTakeTheLaterRectangle) {
  add<CDrawInfo>(dragged(20, 100, 400, 270));
  add<CDrawInfo>(dragged(420, 300, 770, 470));
  const TemplateLayout l = layout();
  ASSERT_EQ(l.blocks.size(), 2u);
  // Both blocks are held to the same numbers: width and height come from the second placeholder
  // (470 - 300 = 170), and they share one top instead of being stacked.
  for (const TemplateBlock& b : l.blocks) {
    EXPECT_EQ(b.kind, tk::SampleInfo);
    EXPECT_EQ(b.rect.left, 420);
    EXPECT_EQ(b.rect.right, 770);
    EXPECT_EQ(b.rect.height(), 170);
    EXPECT_EQ(b.rect.top, 300) << "the first block starts at the rectangle it takes";
  }
}

TEST_F(TemplateLayoutTest, TwentyTextsAndShapesOfEachKindAtMost) {
  // The last pair ends at 40 * 20 + 30 = 830, well inside one page, so only the limit of twenty
  // can drop an object.
  for (int i = 0; i < 21; ++i) {
    text(dragged(20, 40 * i, 200, 40 * i + 30), plat::fmt("t%d", i).c_str());
    shape(dragged(300, 40 * i, 400, 40 * i + 30), CDrawRect::Ellipse);
  }
  const TemplateLayoutMaps maps = ReadTemplateLayout(tpl_);
  // Text codes run from 48 to 67, so 48 + 19 is the last one and 68 already lies outside.
  EXPECT_EQ(GetTemplateText(maps, 48 + 19), "t19");
  EXPECT_EQ(GetTemplateText(maps, 48 + 20), "") << "the 21st text has no code of its own";
  const TemplateLayout l = layout();
  int texts = 0, shapes = 0;
  for (const TemplateBlock& b : l.blocks) {
    texts += b.kind == tk::Text;
    shapes += b.kind == tk::RoundRectangle;
  }
  EXPECT_EQ(texts, 20);
  EXPECT_EQ(shapes, 20);
  // The total shows that the 21st text and shape do not come back as blocks of some other kind.
  EXPECT_EQ(l.blocks.size(), 40u);
}

TEST_F(TemplateLayoutTest, KindsOfCodes) {
  // Each range of twenty codes is tried at both ends, such as 48 and 67 for kind 7. A code outside
  // these ranges is its own kind, as 68 and 100 show.
  const struct {
    int code, kind;
  } cases[] = {{8, 8},  {17, 17}, {0, 0},   {48, 7},  {67, 7},  {68, 68},   {80, 1},
               {99, 1}, {112, 2}, {131, 2}, {144, 3}, {163, 3}, {164, 164}, {100, 100}};
  for (const auto& c : cases) EXPECT_EQ(GetTemplateKind(c.code), c.kind) << c.code;
}

TEST_F(TemplateLayoutTest, SideBySideLabelsWithOneBottomAreBothKept) {
  // Both labels end at 130, so ordering the objects by their bottom edge alone would let one
  // replace the other.
  text(dragged(20, 100, 300, 130), "left");
  text(dragged(400, 100, 700, 130), "right");
  const TemplateLayout l = layout();
  ASSERT_EQ(l.blocks.size(), 2u);
  EXPECT_EQ(l.blocks[0].text, "left");
  EXPECT_EQ(l.blocks[0].rect, (RptRect{20, 100, 300, 130}));
  EXPECT_EQ(l.blocks[1].text, "right");
  EXPECT_EQ(l.blocks[1].rect.left, 400);
}

TEST_F(TemplateLayoutTest, BlocksWithoutAReportObjectLeaveOnlyTheirGap) {
  shape(dragged(20, 100, 300, 200), CDrawRect::Rectangle);
  add<CDrawGasHeat>(dragged(20, 300, 300, 400));
  shape(dragged(20, 500, 300, 600), CDrawRect::Rectangle);
  const TemplateLayout l = layout();
  // The block in the middle yields none of its own. The last rectangle moves up from 500 to 200 +
  // 100 = 300: the 100 of the missing block and one of the two gaps of 100 fall away.
  ASSERT_EQ(l.blocks.size(), 2u);
  EXPECT_EQ(l.blocks[1].rect.top, 300) << "the gas block's place is not kept";
}

TEST_F(TemplateLayoutTest, ObjectsAreMadeWithTheirDataAndShapes) {
  tpl_.SetHeadTail("head", "tail");
  shape(dragged(20, 100, 300, 200), CDrawRect::Ellipse);
  text(dragged(20, 220, 300, 250), "note");
  // Built by hand since add passes a second constructor argument and this object gets only its
  // rectangle.
  auto ud = std::make_unique<CDrawUD>(dragged(20, 260, 300, 300));
  ud->SetContent("mine");
  tpl_.AddObject(std::move(ud));
  add<CDrawInfo>(dragged(20, 320, 770, 490))->SetData(SampleInfoRecord{}, 0);
  const TemplateLayoutMaps maps = ReadTemplateLayout(tpl_);
  EXPECT_EQ(maps.head, "head");
  EXPECT_EQ(maps.tail, "tail");
  CDrawRptDoc doc;
  ReportData data;
  // The template's own sample record is empty, so finding this name in the new object proves that
  // the record came from the report data.
  plat::setField(data.sampleInfo.sampleName, "S-7");
  createTemplateReport(doc, maps, data, {}, {}, [&doc] { doc.AddPage(); });
  ASSERT_EQ(doc.objects().size(), 4u);
  auto* r = dynamic_cast<CDrawRect*>(doc.objects()[0].get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->shape(), CDrawRect::RoundRectangle) << "an ellipse becomes a round rectangle";
  EXPECT_EQ(dynamic_cast<CDrawEdit*>(doc.objects()[1].get())->GetContent(), "note");
  EXPECT_EQ(std::string(doc.objects()[2]->className()), "CDrawUD");
  EXPECT_EQ(dynamic_cast<CDrawUD*>(doc.objects()[2].get())->GetContent(), "mine");
  auto* info = dynamic_cast<CDrawInfo*>(doc.objects()[3].get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->placeholder(), 0);
  EXPECT_EQ(plat::getField(info->record().sampleName), "S-7");
}

}  // namespace
}  // namespace kv
