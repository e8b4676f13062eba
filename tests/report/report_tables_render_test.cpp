// Report tables on the drawing layer: the frame of a result table against its reference picture,
// its texts inside their cells, and a table and a parameter block on a rendered report page.
#include <gtest/gtest.h>

#include <QImage>

#include "plat/ui/dc.h"
#include "report/draw_ar.h"
#include "report/draw_param_blocks.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/object_painter.h"
#include "report/ui/report_document.h"
#include "report/ui/table_painter.h"
#include "tests/support/render_check.h"
#include "tests/ui/qt_test_env.h"

namespace {

using kv::CDrawAR;
using kv::PeakResult;
using kv::RptRect;

bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 160; }

PeakResult peak(const char* name, float rt, float amount) {
  PeakResult p;
  p.setName(name);
  p.fRetTime = rt;
  p.fHalfWidth = 0.08f;
  p.fHeight = 0.0125f;
  p.fArea = 0.0004f;
  p.fAreaPct = 25.0f;
  p.fContent = amount;
  p.setType("BV");
  return p;
}

// A result table of three peaks and a group with its totals row.
CDrawAR resultTable() {
  CDrawAR t({10, 10, 640, 250}, 0);
  t.SetText(plat::gbk(), 12);
  t.SetResultLists({peak("Benzene", 1.5f, 0.5f), peak("", 2.25f, -1), peak("Xylene", 4, 1)},
                   {peak("G", 199, 0.25f)});
  t.SetColumns(0, 255);
  return t;
}

QImage render(const CDrawAR& t, const kv::PaintList& list) {
  QImage img(660, 270, QImage::Format_RGB32);
  img.fill(QColor(0xF0, 0xF0, 0xF0));  // the table paints its own white background
  plat::ui::Dc dc(&img);
  kv::paintList(dc, t, list);
  return img;
}

TEST(ReportTablesRender, ResultTableFrameMatchesItsReference) {
  kvtest::qtApp();
  const CDrawAR t = resultTable();
  kv::PaintList frame = t.paint(0, 0);
  frame.texts.clear();  // fonts differ between machines; the texts are checked apart
  EXPECT_TRUE(kv::test::matchesReference(render(t, frame), "result_table_frame"));
}

TEST(ReportTablesRender, ResultTableTextsStayInTheirCells) {
  kvtest::qtApp();
  const CDrawAR t = resultTable();
  const kv::PaintList list = t.paint(0, 0);
  const QImage img = render(t, list);
  auto onLine = [&](int x, int y) {
    for (const kv::PaintLine& l : list.lines)
      if (y == l.y1 && x >= l.x1 && x < l.x2) return true;
    return false;
  };
  auto inText = [&](int x, int y) {
    for (const kv::PaintText& p : list.texts)
      if (!p.text.empty() && x >= p.rect.left && x < p.rect.right && y >= p.rect.top &&
          y < p.rect.bottom)
        return true;
    return false;
  };
  int stray = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (dark(img, x, y) && !onLine(x, y) && !inText(x, y)) ++stray;
  EXPECT_EQ(stray, 0) << "ink outside every text box and frame line";
  // Every text that has something to say leaves ink in its box.
  for (const kv::PaintText& p : list.texts) {
    if (p.text.empty()) continue;
    bool ink = false;
    for (int y = std::max(p.rect.top, 0); y < std::min(p.rect.bottom, img.height()) && !ink; ++y)
      for (int x = std::max(p.rect.left, 0); x < std::min(p.rect.right, img.width()) && !ink; ++x)
        ink = dark(img, x, y) && !onLine(x, y);
    EXPECT_TRUE(ink) << plat::gbkToUtf8(p.text);
  }
}

TEST(ReportTablesRender, TablesAndBlocksAppearOnTheRenderedPage) {
  kvtest::Sandbox box;
  kv::setPrinterPaperSource({});
  kv::ReportDocument doc;
  kv::CDrawRptView view;
  view.attach(&doc);
  auto table = std::make_unique<CDrawAR>(resultTable());
  doc.report().AddObject(std::move(table));
  auto block = std::make_unique<kv::CDrawDLInfo>(RptRect{10, 300, 640, 380}, 0);
  kv::DLInfoRecord d;
  d.sampleAmount = 2;
  block->SetRecord(d);
  doc.report().AddObject(std::move(block));
  const QImage page = view.RenderPage(0);
  ASSERT_FALSE(page.isNull());
  // The table's frame (its header's top line) and the block's title.
  EXPECT_TRUE(dark(page, 100, 41));
  bool title = false;
  for (int y = 300; y < 330 && !title; ++y)
    for (int x = 10; x < 640 && !title; ++x) title = dark(page, x, y);
  EXPECT_TRUE(title);
}

}  // namespace
