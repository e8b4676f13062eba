// The calibration window's model: calibrations, standards read from hand-made chromatogram
// files, the component list, the table rows and the curve of the selected component.
#include <gtest/gtest.h>

#include "methods/adjust_file.h"
#include "methods/calib_curve_drawing.h"
#include "methods/calibration_table.h"
#include "plat/core/gbk.h"
#include "tests/methods/standard_files.h"
#include "tests/support/temp_home.h"

using namespace kv;
using kvtest::StandardFile;

namespace {

std::string zh(const char* utf8) { return plat::utf8ToGbk(utf8); }

class CalibrationTableTest : public kv::test::HomeTest {
 protected:
  std::string standard(const std::string& name, const StandardFile& f,
                       const std::string& sub = "std") {
    const std::string path = folder(sub) + "/" + name;
    EXPECT_TRUE(kvtest::writeStandard(path, f));
    return path;
  }
  // Adds the standard and gives the selected component's point the concentration.
  void addWithConc(const std::string& path, const char* conc) {
    ASSERT_EQ(table.addStandard(path), AddStandardResult::Added);
    ASSERT_TRUE(table.setConcentration(table.standardCount() - 1, conc));
  }
  // Three standards of component A with areas 2, 4.1, 5.9 at 1, 2 and 3 mg/mL.
  void worked(QuantMethod method = QuantMethod::ExternalStandard) {
    table.create("Cal", method);
    const float areas[] = {2.0f, 4.1f, 5.9f};
    const char* concs[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
      addWithConc(standard("s" + std::to_string(i + 1) + ".src", {{{"A", areas[i]}}}), concs[i]);
  }
  CalibrationTable table;
};

TEST_F(CalibrationTableTest, ThreeStandardsGiveTheWorkedLine) {
  worked();
  const CalibCurve c = table.curve();
  EXPECT_NEAR(c.slope, 1.95, 1e-5);
  EXPECT_NEAR(c.intercept, 0.1, 1e-5);
  EXPECT_NEAR(c.correlation, 0.99803, 5e-6);
  EXPECT_EQ(c.equation(), zh("A :   曲线方程 : A = 0.100000 + 1.950000*(W) , 相关系数:  0.99803"));
  EXPECT_EQ(c.concentrationTitle(), "W [mg/mL]");
  EXPECT_EQ(c.responseTitle(), "A [uAU*s]");
  EXPECT_EQ(c.methodName(), zh("外标法"));
  ASSERT_EQ(c.points.size(), 3u);

  EXPECT_EQ(table.columnTitles(), (std::vector<plat::gbk>{zh("序号"), zh("谱图文件"), zh("面积A"),
                                                          zh("浓度C"), zh("纯量W"), zh("偏差%")}));
  const auto rows = table.rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].cells[0], "2");
  EXPECT_EQ(rows[1].cells[1], "s2.src");
  EXPECT_EQ(rows[1].cells[2], "4.100");
  EXPECT_EQ(rows[1].cells[3], "2.0000");
  EXPECT_EQ(rows[1].cells[4], "2.0000");
  // (4.1 - 0.1) / 1.95 - 2 = 0.0513, in per cent of C = 2.
  EXPECT_EQ(rows[1].cells[5], "2.5641");
  EXPECT_TRUE(rows[1].drawn);
}

TEST_F(CalibrationTableTest, SlopeSignAndZeroSlope) {
  table.create("Down", QuantMethod::ExternalStandard);
  addWithConc(standard("a.src", {{{"A", 6}}}), "1");
  addWithConc(standard("b.src", {{{"A", 2}}}), "3");
  CalibCurve c = table.curve();
  EXPECT_FLOAT_EQ(c.slope, -2);
  EXPECT_EQ(c.equation(), zh("A :   曲线方程 : A = 8.000000 - 2.000000*(W) , 相关系数:  1.00000"));

  // A flat response: the points and axes are drawn, no line, equation or method name.
  table.create("Flat", QuantMethod::ExternalStandard);
  addWithConc(standard("f1.src", {{{"B", 5}}}), "1");
  addWithConc(standard("f2.src", {{{"B", 5}}}), "2");
  c = table.curve();
  EXPECT_EQ(c.slope, 0.0f);
  EXPECT_TRUE(c.equation().empty());
  EXPECT_TRUE(c.methodName().empty());
  EXPECT_FALSE(c.lineEnds(c.scale(500, 300)));
  EXPECT_EQ(c.points.size(), 2u);
}

TEST_F(CalibrationTableTest, AStandardIsKnownByItsFileName) {
  table.create("Cal", QuantMethod::ExternalStandard);
  const std::string a = standard("mix.src", {{{"A", 2}}});
  EXPECT_EQ(table.addStandard(a), AddStandardResult::Added);
  EXPECT_EQ(table.addStandard(a), AddStandardResult::AlreadyListed);
  // The same name in another folder is the same standard.
  EXPECT_EQ(table.addStandard(standard("mix.src", {{{"A", 3}}}, "other")),
            AddStandardResult::AlreadyListed);
  EXPECT_EQ(table.standardCount(), 1);

  // A file that is no chromatogram is still listed, without points.
  write(folder("std") + "/junk.src", "not a chromatogram");
  EXPECT_EQ(table.addStandard(folder("std") + "/junk.src"), AddStandardResult::AddedUnreadable);
  EXPECT_EQ(table.standardCount(), 2);
  // A path the record cannot hold whole is not added (it would name another file later).
  EXPECT_EQ(table.addStandard(folder("std") + "/" + std::string(260, 'x') + ".src"),
            AddStandardResult::PathUnusable);
  EXPECT_EQ(table.standardCount(), 2);

  CalibrationTable none;
  EXPECT_EQ(none.addStandard(a), AddStandardResult::NoCalibration);
}

TEST_F(CalibrationTableTest, ANameDifferingOnlyInCaseSelectsTheExistingCalibration) {
  EXPECT_EQ(table.create("Lead", QuantMethod::ExternalStandard), 0);
  EXPECT_EQ(table.create("Zinc", QuantMethod::InternalStandard), 1);
  EXPECT_EQ(table.create("LEAD", QuantMethod::Index), 0);
  EXPECT_EQ(table.calibrations().size(), 2u);
  EXPECT_EQ(table.current(), 0);
  EXPECT_EQ(table.calibration()->method(), QuantMethod::ExternalStandard);
  // A long name is cut to its field at a character boundary (no lone lead byte).
  table.create(zh("一二三四五六七八九十一二三四五六七"), QuantMethod::ExternalStandard);
  EXPECT_EQ(table.calibration()->nameText(), zh("一二三四五六七八九十一二三四五"));

  table.remove(0);
  EXPECT_EQ(table.current(), 0);
  EXPECT_EQ(table.calibration()->nameText(), "Zinc");
}

TEST_F(CalibrationTableTest, ComponentsComeFromTheStandardsAndGoWithTheLast) {
  table.create("Cal", QuantMethod::ExternalStandard);
  StandardFile f{{{"B", 4}, {"A", 2}}, {{"G2", 9}, {"G1", 8}}, {"A", "B", "Unseen"}};
  EXPECT_EQ(table.addStandard(standard("s1.src", f)), AddStandardResult::Added);
  // The method's rows that name a peak, in row order, then the groups in byte order.
  EXPECT_EQ(table.componentRows(), (std::vector<plat::gbk>{"A", "B", "G1", "G2"}));
  EXPECT_EQ(table.componentName(), "A");
  EXPECT_EQ(table.calibration()->samples[0].points.size(), 4u);

  EXPECT_TRUE(table.removeStandard(0));
  EXPECT_TRUE(table.componentRows().empty());
  EXPECT_TRUE(table.calibration()->components.empty());
  EXPECT_EQ(table.componentName(), "");
}

TEST_F(CalibrationTableTest, TheFirstStandardSetsTheResponseBasis) {
  table.create("Cal", QuantMethod::ExternalStandard);
  StandardFile byHeight{{{"A", 30}}};
  byHeight.basis = 1;
  table.addStandard(standard("h.src", byHeight));
  EXPECT_EQ(table.calibration()->responseBasis, 1);
  EXPECT_EQ(table.columnTitles()[2], zh("峰高H"));
  // A later standard integrated by area is taken by its height: one basis in one line.
  StandardFile byArea{{{"A", 5000}}};
  byArea.basis = 0;
  table.addStandard(standard("a.src", byArea));
  EXPECT_EQ(table.calibration()->responseBasis, 1);
  EXPECT_FLOAT_EQ(table.calibration()->samples[1].points[0].response, 1000.0f);  // height 1 x 1000
}

TEST_F(CalibrationTableTest, AStandardWithoutTheComponentShowsAFreshPointAndIsNotDrawn) {
  table.create("Cal", QuantMethod::ExternalStandard);
  addWithConc(standard("s1.src", {{{"A", 2}, {"B", 3}}}), "1");
  addWithConc(standard("s2.src", {{{"A", 4}}}), "2");
  table.selectComponent(1);
  ASSERT_EQ(table.componentName(), "B");
  const auto rows = table.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[1].drawn);
  EXPECT_EQ(rows[1].cells[2], "0.000");
  EXPECT_EQ(rows[1].cells[3], "0.0000");
  // Nothing stored into a standard that lacks the component.
  EXPECT_FALSE(table.setConcentration(1, "5"));
  table.selectComponent(1);
  EXPECT_EQ(table.curve().points.size(), 0u) << "B has no concentration in s1 either";
}

TEST_F(CalibrationTableTest, EditingAConcentrationTouchesOnlyTheSelectedComponent) {
  table.create("Cal", QuantMethod::ExternalStandard);
  ASSERT_EQ(table.addStandard(standard("s1.src", {{{"A", 2}, {"B", 3}}})),
            AddStandardResult::Added);
  table.selectComponent(1);
  EXPECT_TRUE(table.setConcentration(0, "2.5"));
  const auto& pts = table.calibration()->samples[0].points;
  EXPECT_FLOAT_EQ(pts[0].conc, 0);
  EXPECT_FLOAT_EQ(pts[1].conc, 2.5f);
  EXPECT_EQ(table.componentRow(), 0) << "a recalculation shows the first component";
}

TEST_F(CalibrationTableTest, MovingAcrossAnInternalStandardChangesItsDivisor) {
  table.create("Istd", QuantMethod::InternalStandard);
  // Components in list order: I1 (internal standard), X, I2 (internal standard).
  StandardFile f{{{"I1", 10}, {"X", 30}, {"I2", 20}}, {}, {"I1", "X", "I2"}, {"I1", "I2"}};
  ASSERT_EQ(table.addStandard(standard("s1.src", f)), AddStandardResult::Added);
  std::vector<AdjustPoint> pts = table.calibration()->samples[0].points;
  for (auto& p : pts) p.conc = 1;
  table.setConcentrations(0, pts, 1);
  EXPECT_EQ(table.componentRows(), (std::vector<plat::gbk>{"*I1", "X", "*I2"}));
  auto point = [&](const char* n) { return *table.calibration()->samples[0].findPoint(n); };
  EXPECT_FLOAT_EQ(point("X").fitY, 3.0f) << "X refers to I1 above it";
  ASSERT_TRUE(table.moveComponent(1, +1));
  EXPECT_EQ(table.componentRows(), (std::vector<plat::gbk>{"*I1", "*I2", "X"}));
  EXPECT_EQ(table.componentRow(), 2);
  EXPECT_FLOAT_EQ(point("X").fitY, 1.5f) << "now I2 is above it";
  // The line of X is fitted again too, not only the rows the move crossed.
  EXPECT_FLOAT_EQ(point("X").slope, 1.5f);
  EXPECT_FALSE(table.moveComponent(2, +1));
  EXPECT_FALSE(table.moveComponent(0, -1));
}

TEST_F(CalibrationTableTest, TogglingAnInternalStandardRefitsEveryLine) {
  table.create("Istd", QuantMethod::InternalStandard);
  StandardFile f{{{"X", 30}, {"I1", 10}, {"Y", 40}}, {}, {"X", "I1", "Y"}, {"I1"}};
  ASSERT_EQ(table.addStandard(standard("s1.src", f)), AddStandardResult::Added);
  std::vector<AdjustPoint> pts = table.calibration()->samples[0].points;
  for (auto& p : pts) p.conc = 1;
  table.setConcentrations(0, pts, 1);
  auto point = [&](const char* n) { return *table.calibration()->samples[0].findPoint(n); };
  EXPECT_FLOAT_EQ(point("X").slope, 3.0f) << "X refers to the first internal standard below";
  // Y becomes an internal standard: X, above both, still refers to I1; Y to itself.
  ASSERT_TRUE(table.toggleInternalStandard(2));
  EXPECT_EQ(table.componentRows()[2], "*Y");
  EXPECT_EQ(table.componentRow(), 2);
  EXPECT_FLOAT_EQ(point("Y").fitY, 1.0f);
  EXPECT_EQ(point("Y").isIstd, 1);
  // I1 stops being one: X, in the row above, now refers to Y, the first internal standard below
  // it; its line follows although only rows from I1 on were toggled.
  ASSERT_TRUE(table.toggleInternalStandard(1));
  EXPECT_FLOAT_EQ(point("X").fitY, 0.75f);
  EXPECT_FLOAT_EQ(point("X").slope, 0.75f);
}

TEST_F(CalibrationTableTest, SavedCalibrationsReopenTheSame) {
  worked();
  table.setThroughOrigin(true);
  ASSERT_TRUE(saveAdjustFile(folder("data_vu"), table.calibrations()));
  std::vector<AdjustInfo> back;
  ASSERT_EQ(LoadAdjustFile(folder("data_vu"), back), AdjustReadStatus::Ok);
  EXPECT_EQ(adjustFileBytes(back), adjustFileBytes(table.calibrations()));
  CalibrationTable reopened;
  reopened.setCalibrations(back);
  EXPECT_EQ(reopened.current(), 0);
  EXPECT_EQ(reopened.componentRows(), (std::vector<plat::gbk>{"A"}));
  EXPECT_FLOAT_EQ(reopened.curve().slope, table.curve().slope);
}

TEST_F(CalibrationTableTest, SavingComponentsGoesToEachStandardsFile) {
  worked();
  // The standard's own file name decides: the random name of the test's folder may hold "s3" too.
  const auto plan = table.savePlan([](const std::string& path) {
    return path.ends_with("/s3.src") ? std::string("P2") : std::string("P1");
  });
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].path, folder("std") + "/s1.src");
  EXPECT_TRUE(plan[0].updateProject && plan[0].offerExport);
  EXPECT_FALSE(plan[1].updateProject || plan[1].offerExport);
  EXPECT_TRUE(plan[2].updateProject);
  EXPECT_FALSE(plan[2].offerExport);
}

}  // namespace
