// What a report takes from the result: the report records, the calibration snapshot and the
// template choice.
#include <gtest/gtest.h>

#include "results/ana_result.h"
#include "methods/adjust_file.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/results/results_home.h"
#include "tests/results/src_maker.h"

namespace {

using kv::CAnaResult;
using ReportData = kvtest::ResultsHome;

// Intercept and determination are the same for all points, so the tests tell points apart by x, y
// and slope.
kv::AdjustPoint point(const char* name, float x, float y, float slope, int istd = 0) {
  kv::AdjustPoint p;
  p.setName(name);
  p.fitX = x;
  p.fitY = y;
  p.slope = slope;
  p.intercept = 0.5f;
  p.determination = 0.99f;
  p.isIstd = istd;
  return p;
}

// The record goes through a file and back, so the test covers storing and loading as well as the
// copy into the report. The calibration file has to be in place before the report data is
// requested.
TEST_F(ReportData, RecordsCarryTheRunAndTheMethod) {
  kv::AnalysisRecord rec = kvtest::newRecord();
  plat::setField(rec.Sample, "S-7");
  plat::setField(rec.Description, plat::utf8ToGbk("梯度洗脱"));
  rec.Param.QuantMethod = 3;
  rec.Param.CurUnit = 3;
  rec.Param.setAdjustName("CAL1");
  rec.InstCond.PumpMode = 1;
  rec.InstCond.TotalFlow = 1.5f;
  // Differs from the total flow on purpose: the report must show 1.5 as flow 1 and 0 as flow 2, so
  // this value may appear in neither.
  rec.InstCond.FlowA = 9.0f;
  rec.InstCond.GradSteps.resize(2);
  plat::setField(rec.InstCond.InstName, "LC-1");
  const std::string file = path("report-run.src");
  kvtest::writeSrc(file, kvtest::threePeaks(), 50, rec);

  std::vector<kv::AdjustInfo> cals(2);
  // Placed first so that the calibration has to be found by the method's name for it, not by
  // position.
  cals[0] = kv::AdjustInfo::create("OTHER", kv::QuantMethod::ExternalStandard);
  cals[1] = kv::AdjustInfo::create("CAL1", kv::QuantMethod::ExternalStandard);
  cals[1].reserved = 0;
  cals[1].concUnit = 3;
  cals[1].responseBasis = 1;
  cals[1].samples.resize(2);
  // B comes before A, so a snapshot sorted by name would fail the check on the order of names.
  cals[1].samples[0].points = {point("B", 1, 10, 2.0f), point("A", 1, 20, 3.0f, 1)};
  // A second standard for A, with another slope: its point is added to the curve, but the slope
  // stays that of the first standard.
  cals[1].samples[1].points = {point("A", 2, 40, 3.5f)};
  ASSERT_TRUE(kv::saveAdjustFile(home_ + "/data_vu", cals));

  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  kv::ReportData d;
  ASSERT_EQ(r.GetReportData(d), 1);
  EXPECT_EQ(d.samples.size(), 6000u);
  EXPECT_EQ(d.peaks.size(), r.m_vPeaks.size());
  EXPECT_EQ(d.samplePeriod, 50);
  EXPECT_EQ(plat::getField(d.experiment.text), plat::utf8ToGbk("梯度洗脱"));
  // Not set above, so this is the default of a new record.
  EXPECT_FLOAT_EQ(d.integration.slope, 100.0f);
  EXPECT_EQ(d.quantitation.quantMethod, 3);
  EXPECT_EQ(d.quantitation.concUnit, 3);
  EXPECT_EQ(plat::getField(d.quantitation.adjustName), "CAL1");
  EXPECT_EQ(plat::getField(d.sampleInfo.sampleName), "S-7");
  EXPECT_EQ(plat::getField(d.sampleInfo.fileName), "report-run.src");
  EXPECT_EQ(plat::getField(d.sampleInfo.batchNo), "run");  // the part after the last '-'
  // 6000 samples of 50 ms are 300 s, which is 5 min.
  EXPECT_FLOAT_EQ(d.sampleInfo.runMinutes, 5.0f);
  EXPECT_EQ(plat::getField(d.instrument.instName), "LC-1");
  EXPECT_FLOAT_EQ(d.instrument.flow1, 1.5f);
  EXPECT_FLOAT_EQ(d.instrument.flow2, 0.0f);
  EXPECT_EQ(d.instrument.gradStepCount, 2);
  EXPECT_EQ(d.instrument.gradSteps.size(), 2u);

  // The calibration snapshot: names in order of appearance, every point of every standard.
  EXPECT_EQ(d.curves.quantMethod, 3);
  EXPECT_EQ(d.curves.concUnit, 3);
  EXPECT_EQ(d.curves.responseBasis, 1);
  ASSERT_EQ(d.curves.names, (std::vector<plat::gbk>{"B", "A"}));
  const kv::CurveEntry& a = d.curves.curves.at("A");
  EXPECT_EQ(a.kind, 1);
  EXPECT_FLOAT_EQ(a.slope, 3.0f);
  // One point from each standard: (1, 20) and then (2, 40). B occurs in the first standard alone.
  ASSERT_EQ(a.points.size(), 2u);
  EXPECT_FLOAT_EQ(a.points[1].x, 2.0f);
  EXPECT_FLOAT_EQ(a.points[1].y, 40.0f);
  EXPECT_EQ(a.points[1].weight, 1);
}

// The method names a calibration but keeps its default quantitation. The call then returns 0 and
// leaves the names empty.
TEST_F(ReportData, NoCalibrationSnapshotWithoutQuantitation) {
  CAnaResult r;
  kv::AnalysisParam m;
  m.SetDefaults();
  m.setAdjustName("CAL1");
  r.LoadMethod(&m);
  kv::AdjustCurveData curves;
  EXPECT_EQ(r.GetAdjustCurveData(curves), 0);
  EXPECT_TRUE(curves.names.empty());
}

// The call returns 0 with the template's path, or 1 with an empty path when the report falls back
// to the default layout. A path stored on another machine is matched by its part below the data
// folder, so D:\x\data_vu\mine.pan finds mine.pan in the local one.
TEST_F(ReportData, TemplatePathNamesAnExistingTemplate) {
  const std::string tmpl = path("mine.pan");
  ASSERT_TRUE(plat::fs::writeFileAtomic(tmpl, "x"));
  // A lab's folders are named in Chinese; records hold their paths in GBK.
  ASSERT_TRUE(plat::fs::ensureFolders(path("模板")));
  const std::string chinese = path("模板/good.pan");
  ASSERT_TRUE(plat::fs::writeFileAtomic(chinese, "x"));
  // `stored` holds the bytes put in the record, in GBK or UTF-8; `path` is the expected answer, in
  // the spelling of the file system.
  struct Case {
    int autoReport;
    std::string stored;
    int result;
    std::string path;
  } cases[] = {{1, tmpl, 1, ""},                          // the default layout
               {0, tmpl, 0, tmpl},                        // the template
               {0, path("gone.pan"), 1, ""},              // no such file: the default layout
               {0, "D:\\x\\data_vu\\mine.pan", 0, tmpl},  // stored on Windows
               {0, plat::utf8ToGbk(chinese), 0, chinese},
               {0, plat::utf8ToGbk("D:\\x\\data_vu\\模板\\good.pan"), 0, chinese},
               {0, chinese, 0, chinese}};  // spelt as the file system spells it (older records)
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "auto report " << c.autoReport << ", stored " << c.stored);
    kv::AnalysisRecord rec = kvtest::newRecord();
    rec.AutoReport = c.autoReport;
    plat::setField(rec.TemplateFile, c.stored);
    const std::string file = path("t.src");
    // A short flat signal is enough, as the template choice does not depend on peaks. The file is
    // overwritten for each case.
    kvtest::writeSrc(file, std::vector<float>(100, 0.0f), 50, rec);
    CAnaResult r;
    ASSERT_EQ(r.LoadAndCompute(file), 1);
    // A starting text that no case expects, so a call that left the output alone would be noticed
    // even where the answer is empty.
    std::string out = "unchanged";
    EXPECT_EQ(r.GetTemplatePath(out), c.result) << c.stored;
    EXPECT_EQ(out, c.path) << c.stored;
  }
}

}  // namespace
