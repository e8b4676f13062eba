// The texts of the result panel's lists: number formats and units, group letters, the totals
// row and the wavelength-scan columns.
#include "results/result_rows.h"

#include <gtest/gtest.h>

#include "results/ana_result.h"
#include "tests/results/results_home.h"
#include "tests/results/src_maker.h"

namespace {

using kv::CAnaResult;
using kv::PeakResult;

// Half width and type are fixed, which gives the "0.050" and "BV" in the expected rows.
PeakResult peak(const char* name, float rt, float height, float area, float pct, float content) {
  PeakResult p;
  p.setName(name);
  p.fRetTime = rt;
  p.fHalfWidth = 0.05f;
  p.fHeight = height;
  p.fArea = area;
  p.fAreaPct = pct;
  p.fContent = content;
  p.setType("BV");
  return p;
}

// The list holds the peaks, then the groups, then one totals row.
TEST(ResultRows, PeaksGroupsAndTotals) {
  CAnaResult r;
  EXPECT_TRUE(kv::resultListRows(r, {}).empty()) << "no peaks: no totals row either";

  r.m_vPeaks = {peak("A", 1.2344f, 0.5f, 0.001f, 40.0f, 2.5f),
                peak("", 2.0f, 0.25f, 0.0015f, 60.0f, -1.0f)};
  // The group's values are the sums of the peaks except for the retention time, an odd value that
  // must not show in the row. Counting the group in the totals would double the height to 1500.0.
  PeakResult g = peak("G", 199.0f, 0.75f, 0.0025f, 100.0f, 7.0f);
  r.m_vGroupPeaks = {g};
  // One group index per peak: -1 for no group, 0 for the first group, shown as A.
  const auto rows = kv::resultListRows(r, {-1, 0});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (kv::ListRow{"A", "1", "1.234", "0.050", "500.0", "60.0", "40.0000", "2.5000", "BV"}));
  EXPECT_EQ(rows[1][1], "2A") << "a grouped peak carries its group's letter";
  EXPECT_EQ(rows[1][7], "") << "no content";
  // The area of 0.0025 prints as 0.0025 * 60000 = 150.0.
  EXPECT_EQ(rows[2], (kv::ListRow{"G", "A", "", "", "750.0", "150.0", "100.0000", "7.0000", ""}));
  EXPECT_EQ(rows[3][4], "750.0") << "totals count the peaks, not the groups";
  EXPECT_EQ(rows[3][6], "100.0000");
  EXPECT_EQ(rows[3][7], "2.5000") << "a missing content is left out of the sum";
  EXPECT_EQ(rows[3][0], "");

  // The evaluation has rows for the peaks alone, without groups or totals.
  const auto eval = kv::evaluationRows(r);
  ASSERT_EQ(eval.size(), 2u);
  EXPECT_EQ(eval[0][0], "1");
  EXPECT_EQ(eval[0][2], "1.234");
}

using ScanRows = kvtest::ResultsHome;

TEST_F(ScanRows, WavelengthsAreWholeFromAStepOfOneNanometre) {
  for (const float step : {1.0f, 0.5f}) {
    SCOPED_TRACE(step);
    const std::string file = path("scan.src");
    // The apex is at index 200 and the scan counts down from 700 nm: 700 - 200 * 1 = 500, and 700
    // - 200 * 0.5 = 600.
    const std::vector<float> samples = kvtest::gaussians(511, {{{200, 10, 50}}});
    const kv::SrcFileHeader h = kv::SrcFileHeader::scan(511, 190.0f, 700.0f, step);
    ASSERT_EQ(kv::writeSrcFile(file, h, samples, kvtest::newRecord()), kv::SrcStatus::Ok);
    CAnaResult r;
    ASSERT_EQ(r.LoadAndCompute(file), 1);
    ASSERT_FALSE(r.m_vPeaks.empty());
    const auto rows = kv::resultListRows(r, {});
    ASSERT_EQ(rows.size(), r.m_vPeaks.size()) << "no totals for a scan";
    // The three columns of a scan: number, wavelength and height.
    ASSERT_EQ(rows[0].size(), 3u);
    const std::string expect = step == 1.0f ? "500" : "600.00";
    EXPECT_EQ(rows[0][1], expect);
    EXPECT_TRUE(kv::evaluationRows(r).empty());
  }
}

}  // namespace
