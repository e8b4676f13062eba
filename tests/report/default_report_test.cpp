// The default report made into report objects: one object per block at the block's rectangle,
// each with its copy of the report data, and the pages the layout added.
#include "report/default_report.h"

#include <gtest/gtest.h>

#include "report/draw_adjust_curve.h"
#include "report/draw_ar.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_rpt_pic.h"
#include "report/draw_shapes.h"
#include "report/draw_zf_info.h"
#include "tests/report/report_fixture.h"

namespace kv {
namespace {

// The sample data comes from a static function that builds a new ReportData on each call, so a
// test can add curves to its own copy without affecting another test.
class DefaultReport : public kvtest::ReportTest {
 protected:
  // A worked chromatogram: a minute of samples at 50 ms and three peaks.
  static ReportData chromatogram() {
    // 1200 samples 50 ms apart make 60 seconds, which is the 0 to 1 minute range the options of
    // the first test ask for.
    ReportData d;
    d.samplePeriod = 50;
    d.samples.resize(1200);
    // A sawtooth from 0 to 99, which stays inside the -5 to 120 range set as yMin and yMax below.
    for (std::size_t i = 0; i < d.samples.size(); ++i) d.samples[i] = float(i % 100);
    d.peaks.resize(3);
    // Only the first peak gets a name; the peak table is still expected to show all three.
    d.peaks[0].setName("A");
    return d;
  }
};

TEST_F(DefaultReport, EveryBlockBecomesAnObjectAtItsRectangle) {
  CDrawRptDoc doc;
  ReportSettings s;
  s.show = 0x3FFF;  // every block
  ReportData data = chromatogram();
  // B is listed as a name but gets no entry among the curves, so the object list below must end
  // with the single curve of A.
  data.curves.names = {"A", "B"};
  CurveEntry& a = data.curves.curves["A"];
  a.slope = 2;
  a.intercept = 0.5f;
  a.determination = 0.999f;
  // Both points lie on the line set above: 2 * 1 + 0.5 = 2.5 and 2 * 2 + 0.5 = 4.5.
  a.points = {{1, 2.5f, 1}, {2, 4.5f, 1}};
  ReportOptions opt;
  opt.xMin = 0;
  opt.xMax = 1;
  opt.yMin = -5;
  opt.yMax = 120;
  opt.unit = "mAU";
  const DefaultLayout layout = createDefaultReport(doc, data, opt, s, [&doc] { doc.AddPage(); });
  // This must stop the test when it fails, because the loop below uses one index for both the
  // objects and the layout's blocks.
  ASSERT_EQ(doc.objects().size(), layout.blocks.size());
  EXPECT_EQ(doc.GetPageCount(), layout.pageCount);
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc.objects()[i]->GetPosition(), layout.blocks[i].rect);
    EXPECT_EQ(doc.objects()[i]->placeholder(), 0);
  }
  // Page 791 x 1134 (the no-printer paper): blocks 750 wide from x 20.
  EXPECT_EQ(std::string(doc.objects()[0]->className()), "CDrawUD");
  // The rectangles are left, top, right, bottom: this one is 740 wide and 20 high, starts ten
  // units further in than the next block and ends at the same right edge, 770.
  EXPECT_EQ(doc.objects()[0]->GetPosition(), (RptRect{30, 60, 770, 80}));
  EXPECT_EQ(doc.objects()[1]->GetPosition(), (RptRect{20, 90, 770, 260}));
  // The cast gives null both when no object of this kind exists and when the object is of another
  // class, so one assertion covers both.
  auto* pic = dynamic_cast<const CDrawRptPic*>(doc.FindObjectOfKind(10));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->GetPosition().width(), 750);
  EXPECT_EQ(pic->GetPosition().height(), 400);
  EXPECT_EQ(pic->samples().size(), 1200u);
  EXPECT_EQ(pic->peaks().size(), 3u);
  EXPECT_EQ(pic->period(), 50);
  EXPECT_FLOAT_EQ(pic->yMin(), -5);
  EXPECT_FLOAT_EQ(pic->yMax(), 120);
  EXPECT_EQ(pic->unit(), "mAU");
  EXPECT_FALSE(pic->isScan());

  std::vector<std::string> classes;
  for (const auto& o : doc.objects()) classes.push_back(o->className());
  // The order counts as well as the names: the calibration curve is fetched below as the last
  // object.
  EXPECT_EQ(classes, (std::vector<std::string>{
                         "CDrawUD", "CDrawInfo", "CDrawExpIntr", "CDrawInstInfo", "CDrawRptPic",
                         "CDrawAR", "CDrawZFInfo", "CDrawJFInfo", "CDrawDLInfo", "CDrawPerform",
                         "CDrawAdjustCurve"}));  // B has no points: no curve
  auto* ar = dynamic_cast<const CDrawAR*>(doc.FindObjectOfKind(11));
  ASSERT_NE(ar, nullptr);
  EXPECT_EQ(ar->shownPeaks().size(), 3u);
  EXPECT_EQ(ar->pages().pageHeight, doc.GetPageSize().cy);
  EXPECT_EQ(ar->pages().rowsOnFirstPage, 4);  // three peaks and the total row
  EXPECT_EQ(ar->pages().firstPage, 1);
  auto* curve = dynamic_cast<const CDrawAdjustCurve*>(doc.objects().back().get());
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->curve().componentName, "A");
  EXPECT_EQ(curve->curve().points.size(), 2u);

  // The saved report reads back with the same objects where they were.
  CDrawRptDoc back;
  // Only class and position are compared after the round trip; the contents of the objects are not
  // checked here.
  back.loadBytes(doc.saveBytes());
  ASSERT_EQ(back.objects().size(), doc.objects().size());
  for (std::size_t i = 0; i < doc.objects().size(); ++i) {
    SCOPED_TRACE(i);
    // The class names are C strings, so their text has to be compared and not their pointers.
    EXPECT_STREQ(back.objects()[i]->className(), doc.objects()[i]->className());
    EXPECT_EQ(back.objects()[i]->GetPosition(), doc.objects()[i]->GetPosition());
  }
}

TEST_F(DefaultReport, ScanPictureTakesTheWavelengthRange) {
  CDrawRptDoc doc;
  ReportSettings s;
  s.show = show_bit::Chromatogram;
  ReportOptions opt;
  opt.scan = 1;
  // The scan runs downwards, from 700 to 190; the picture must still report 190 as its low end and
  // 700 as its high end.
  opt.scanStart = 700;
  opt.scanEnd = 190;
  opt.scanStep = 2;
  createDefaultReport(doc, chromatogram(), opt, s, {});
  ASSERT_EQ(doc.objects().size(), 1u);
  auto* pic = dynamic_cast<const CDrawRptPic*>(doc.objects()[0].get());
  ASSERT_NE(pic, nullptr);
  EXPECT_TRUE(pic->isScan());
  EXPECT_FLOAT_EQ(pic->scanLow(), 190);
  EXPECT_FLOAT_EQ(pic->scanHigh(), 700);
}

}  // namespace
}  // namespace kv
