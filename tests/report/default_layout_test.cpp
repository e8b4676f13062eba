// The default report layout on worked chromatograms: every block's rectangle in page units, the
// table split over pages and the page count.
#include "report/default_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using B = ReportBlock;

ReportData withPeaks(int n, int named = 0) {
  ReportData d;
  d.peaks.resize(std::size_t(n));
  for (int i = 0; i < named && i < n; ++i) d.peaks[std::size_t(i)].setName("P");
  return d;
}

DefaultLayoutInput portrait(std::uint32_t show) {
  DefaultLayoutInput in;
  in.show = show;
  return in;
}

std::string lines(int n) {
  std::string t = "line";
  for (int i = 1; i < n; ++i) t += "\r\nline";
  return t;
}

struct Laid {
  DefaultLayout layout;
  int added = 0;
};
Laid run(const ReportData& d, const DefaultLayoutInput& in) {
  Laid r;
  r.layout = layoutDefaultReport(d, in, [&r] { ++r.added; });
  return r;
}

TEST(DefaultLayout, MarginAndWidthFollowTheOrientation) {
  EXPECT_EQ(layoutMargin(true), 20);
  EXPECT_EQ(layoutWidth(827, true), 780);  // 787 rounded down
  EXPECT_EQ(layoutMargin(false), 40);
  EXPECT_EQ(layoutWidth(1169, false), 1080);
  EXPECT_EQ(layoutWidth(30, true), 0);  // narrower than the margins
}

// The factory settings (sample, instrument, chromatogram, results) for five peaks on A4.
TEST(DefaultLayout, DefaultBlocksStackDownThePage) {
  const Laid r = run(withPeaks(5), portrait(1551));
  ASSERT_EQ(r.layout.blocks.size(), 4u);
  const auto& b = r.layout.blocks;
  EXPECT_EQ(b[0].kind, B::SampleInfo);
  EXPECT_EQ(b[0].rect, (RptRect{20, 50, 800, 220}));
  EXPECT_EQ(b[1].kind, B::Instrument);  // isocratic, one wavelength: 110 high
  EXPECT_EQ(b[1].rect, (RptRect{20, 240, 800, 350}));
  EXPECT_EQ(b[2].kind, B::Chromatogram);
  EXPECT_EQ(b[2].rect, (RptRect{20, 380, 800, 780}));
  EXPECT_EQ(b[3].kind, B::Results);  // 5 rows + total + 2 headers + title
  EXPECT_EQ(b[3].rect, (RptRect{20, 800, 800, 990}));
  EXPECT_EQ(b[3].table, (TablePages{6, 1, 1}));
  EXPECT_EQ(r.layout.pageCount, 1);
  EXPECT_EQ(r.added, 0);
}

TEST(DefaultLayout, SummaryStartsAtTheLowerEdgeOfTheSampleBlock) {
  ReportData d;
  plat::setField(d.experiment.text, "abc");
  const Laid r = run(d, portrait(show_bit::SampleInfo | show_bit::Experiment));
  ASSERT_EQ(r.layout.blocks.size(), 2u);
  EXPECT_EQ(r.layout.blocks[1].kind, B::Experiment);
  EXPECT_EQ(r.layout.blocks[1].rect, (RptRect{20, 220, 800, 240}));
}

TEST(DefaultLayout, SummaryHeightCountsWrappedRowsAndLineBreaks) {
  struct Case {
    std::string text;
    int height;
  } cases[] = {
      {"", 20},
      {std::string(79, 'a'), 20},
      {std::string(80, 'a'), 40},
      {"a\r\nb\r\nc", 60},  // cut to one row before line breaks were counted
      {std::string(79, 'a') + "\r\n" + std::string(79, 'b'), 60},  // the old rule is larger
      {std::string(100, 'a') + "\n" + std::string(100, 'b'), 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpIntrRecord r;
    plat::setField(r.text, c.text);
    EXPECT_EQ(experimentHeight(r), c.height);
  }
  ExpIntrRecord full;  // no terminator: the text ends with the array
  std::fill(std::begin(full.text), std::end(full.text), 'x');
  EXPECT_EQ(experimentHeight(full), (1024 / 80 + 1) * 20);
}

TEST(DefaultLayout, EmptyResultTableKeepsTenRowsWithoutTheTotalRow) {
  const Laid r = run(ReportData{}, portrait(show_bit::Results));
  ASSERT_EQ(r.layout.blocks.size(), 1u);
  EXPECT_EQ(r.layout.blocks[0].rect, (RptRect{20, 50, 800, 320}));  // (10 + 2) x 20 + 30
}

TEST(DefaultLayout, LongResultTableContinuesOnTheNextPage) {
  const Laid r = run(withPeaks(60), portrait(show_bit::Chromatogram | show_bit::Results));
  ASSERT_EQ(r.layout.blocks.size(), 2u);
  const LayoutBlock& t = r.layout.blocks[1];
  // 26 rows fit below the chromatogram; 34 rows, the total row and the headers on page 2.
  EXPECT_EQ(t.table, (TablePages{26, 2, 1}));
  EXPECT_EQ(t.rect, (RptRect{20, 470, 800, 1169 + 37 * 20 + 100}));
  EXPECT_EQ(r.layout.pageCount, 2);
  EXPECT_EQ(r.added, 1);
}

TEST(DefaultLayout, TableWithNoRoomForARowMovesToTheNextPage) {
  ReportData d = withPeaks(60);
  DefaultLayoutInput in = portrait(show_bit::UserText | show_bit::Results);
  in.userText = lines(46);  // 920 high: the table's title ends 49 above the bottom margin
  const Laid r = run(d, in);
  ASSERT_EQ(r.layout.blocks.size(), 2u);
  EXPECT_EQ(r.layout.blocks[0].rect, (RptRect{30, 60, 800, 980}));
  const LayoutBlock& t = r.layout.blocks[1];
  EXPECT_EQ(t.table, (TablePages{46, 2, 2}));  // starts one page lower
  EXPECT_EQ(t.rect, (RptRect{20, 1269, 800, 2 * 1169 + 17 * 20 + 100}));
  EXPECT_EQ(r.layout.pageCount, 3);
  EXPECT_EQ(r.added, 2);
}

TEST(DefaultLayout, ComponentAndPerformanceTables) {
  ReportData d = withPeaks(4, 2);
  d.components.resize(3);
  d.groups.resize(1);
  DefaultLayoutInput in =
      portrait(show_bit::Components | show_bit::Performance | show_bit::Quantitation);
  in.namedOnly = true;
  const Laid r = run(d, in);
  ASSERT_EQ(r.layout.blocks.size(), 3u);
  EXPECT_EQ(r.layout.blocks[0].kind, B::Components);  // one header row, no total row
  EXPECT_EQ(r.layout.blocks[0].rect, (RptRect{20, 50, 800, 160}));
  EXPECT_EQ(r.layout.blocks[0].table, (TablePages{4, 1, 1}));
  EXPECT_EQ(r.layout.blocks[1].kind, B::Quantitation);
  EXPECT_EQ(r.layout.blocks[1].rect, (RptRect{20, 190, 800, 270}));
  // Two named peaks and the group: 3 rows.
  EXPECT_EQ(r.layout.blocks[2].kind, B::Performance);
  EXPECT_EQ(r.layout.blocks[2].rect, (RptRect{20, 290, 800, 420}));
}

TEST(DefaultLayout, CurvesOnlyForCalibratedComponentsThenUserTextLast) {
  ReportData d;
  d.curves.names = {"A", "B", "C", "D"};
  d.curves.curves["A"].points.resize(2);
  d.curves.curves["C"].points.resize(3);
  d.curves.curves["D"];  // no points
  DefaultLayoutInput in = portrait(show_bit::CalibrationCurves | show_bit::UserText);
  in.udPosition = 1;
  in.userText = lines(2);
  const Laid r = run(d, in);
  ASSERT_EQ(r.layout.blocks.size(), 3u);
  EXPECT_EQ(r.layout.blocks[0].kind, B::CalibrationCurve);
  EXPECT_EQ(r.layout.blocks[0].curve, 0u);
  EXPECT_EQ(r.layout.blocks[0].rect, (RptRect{20, 50, 790, 330}));
  EXPECT_EQ(r.layout.blocks[1].curve, 2u);
  EXPECT_EQ(r.layout.blocks[1].rect, (RptRect{20, 340, 790, 620}));
  EXPECT_EQ(r.layout.blocks[2].kind, B::UserText);  // no 10 before it at the end
  EXPECT_EQ(r.layout.blocks[2].rect, (RptRect{30, 630, 800, 670}));
  EXPECT_EQ(r.layout.pageCount, 1);
}

TEST(DefaultLayout, InformationBlocksThatDoNotFitStartOnTheNextPage) {
  DefaultLayoutInput in = portrait(show_bit::UserText | show_bit::SampleInfo |
                                   show_bit::Instrument | show_bit::Chromatogram);
  in.userText = lines(50);  // 1000 high: fits, the sample block below it does not
  ReportData d;
  d.instrument.detMode = 2;  // scan: 90 high
  const Laid r = run(d, in);
  ASSERT_EQ(r.layout.blocks.size(), 4u);
  EXPECT_EQ(r.layout.blocks[0].rect, (RptRect{30, 60, 800, 1060}));
  EXPECT_EQ(r.layout.blocks[1].rect, (RptRect{20, 1269, 800, 1439}));
  EXPECT_EQ(r.layout.blocks[2].rect, (RptRect{20, 1459, 800, 1549}));
  EXPECT_EQ(r.layout.blocks[3].rect, (RptRect{20, 1579, 800, 1979}));
  EXPECT_EQ(r.layout.pageCount, 2);
  EXPECT_EQ(r.added, 1);
}

TEST(DefaultLayout, LandscapePageAndBlocksThatAreOff) {
  DefaultLayoutInput in = portrait(show_bit::Integration | show_bit::Header | show_bit::Footer |
                                   (1u << 11));  // header, footer and gas/heat have no block
  in.pageWidth = 1169;
  in.pageHeight = 827;
  in.portrait = false;
  const Laid r = run(ReportData{}, in);
  ASSERT_EQ(r.layout.blocks.size(), 1u);
  EXPECT_EQ(r.layout.blocks[0].kind, B::Integration);
  EXPECT_EQ(r.layout.blocks[0].rect, (RptRect{40, 50, 1120, 190}));
}

}  // namespace
}  // namespace kv
