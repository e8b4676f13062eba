#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "report/draw_rpt_pic.h"
#include "tests/report/object_archive.h"

namespace {

using kv::CDrawRptPic;
using kv::PeakResult;
using kv::RptRect;

PeakResult peak(float ret, float height, int start, int end, const char* name = "") {
  PeakResult p;
  p.fRetTime = ret;
  p.fHeight = height;
  p.fArea = 1.5f;
  p.fContent = 12.25f;
  p.lStart = start;
  p.lEnd = end;
  p.fStartValue = 1.0f;
  p.fEndValue = 2.0f;
  p.setName(name);
  return p;
}

// A chromatogram with one peak near sample 300 at a 50 ms period (six minutes).
CDrawRptPic filledPicture(RptRect pos = {0, 0, 583, 310}) {
  CDrawRptPic pic(pos, 0);
  std::vector<float> samples(6000, 0.5f);
  for (int i = 250; i < 350; ++i) samples[i] = 40.0f - std::abs(i - 300) * 0.7f;
  pic.SetRanges(0, 0, 0, 0);
  pic.SetUnit("mAU");
  pic.SetSamples(samples, 50);
  PeakResult p = peak(0.25f, 39.5f, 250, 350, "Na");
  p.bPad[0] = 7;  // not stored
  pic.SetPeaks({p});
  kv::BaseLine b{250, 350, 0.5f, 0.5f};
  pic.SetBaselines({{{250, 350}, b}}, {{250, b}});
  pic.SetOptions(CDrawRptPic::ShowGrid | CDrawRptPic::ShowBaselines | CDrawRptPic::ShowPeakMarks,
                 CDrawRptPic::LabelTime | CDrawRptPic::LabelName);
  return pic;
}

TEST(RptPic, ArchiveRoundTripIsByteExact) {
  CDrawRptPic pic = filledPicture();
  const std::string bytes = kvtest::archiveBytes(pic);
  // 52 + 52 fixed + 6000 samples + 1 peak + two segment maps.
  EXPECT_EQ(kvtest::recordOf(bytes, "CDrawRptPic").size(),
            52u + 52 + 4 + 4 * 6000 + 4 + 121 + 4 + 16 + 4 + 16);
  auto back = kvtest::readBack<CDrawRptPic>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(kvtest::archiveBytes(*back), bytes);
  EXPECT_EQ(back->samples().size(), 6000u);
  EXPECT_EQ(back->peaks()[0].name(), "Na");
  EXPECT_EQ(back->peaks()[0].bPad[0], 0);
  // Unit and divisions are not stored.
  EXPECT_EQ(back->unit(), "mV");
  EXPECT_EQ(back->xDivisions(), 10);
  EXPECT_EQ(back->BuildScene().findText("[mV]") != nullptr, true);
}

TEST(RptPic, PlaceholderStoresOnlyTheCommonRecordAndDrawsNoCurve) {
  CDrawRptPic pic({0, 0, 583, 310}, 1);
  pic.SetSamples(std::vector<float>(100, 1.0f), 50);
  const std::string bytes = kvtest::archiveBytes(pic);
  EXPECT_EQ(kvtest::recordOf(bytes, "CDrawRptPic").size(), 52u);
  const kv::Scene sc = pic.BuildScene();
  for (const kv::SceneOp& op : sc.ops) EXPECT_FALSE(std::holds_alternative<kv::ScenePolyline>(op));
  auto back = kvtest::readBack<CDrawRptPic>(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->samples().empty());
}

TEST(RptPic, CountsBeyondTheDataAreRefused) {
  const std::string good = kvtest::archiveBytes(filledPicture());
  const std::size_t samplesCountAt = 6 + std::strlen("CDrawRptPic") + 52 + 52;
  for (std::int32_t bad : {-1, 6001, 0x7FFFFFFF}) {
    SCOPED_TRACE(bad);
    std::string bytes = good;
    std::memcpy(bytes.data() + samplesCountAt, &bad, 4);
    EXPECT_THROW(kvtest::readBack<CDrawRptPic>(bytes), plat::ArchiveError);
  }
  EXPECT_THROW(kvtest::readBack<CDrawRptPic>(good.substr(0, good.size() - 3)), plat::ArchiveError);
}

TEST(RptPic, RangesFromTheSamples) {
  struct Row {
    int samples;
    int period;
    float runLength;
  };
  for (const Row& r : {Row{6000, 50, 6.0f}, Row{600, 50, 0.5f}, Row{72000, 1000, 1201.0f}}) {
    SCOPED_TRACE(r.samples);
    CDrawRptPic pic({0, 0, 583, 310}, 0);
    pic.SetSamples(std::vector<float>(std::size_t(r.samples), 1.0f), r.period);
    EXPECT_FLOAT_EQ(pic.RunLength(), r.runLength);
    EXPECT_FLOAT_EQ(pic.xMin(), 0);
    EXPECT_FLOAT_EQ(pic.xMax(), r.runLength);
  }
  // -3.2 .. 47.5: top 48 and bottom -4 rounded out to the step 10, with room to spare.
  CDrawRptPic pic({0, 0, 583, 310}, 0);
  pic.SetSamples({-3.2f, 10.0f, 47.5f}, 50);
  EXPECT_FLOAT_EQ(pic.yMin(), -10);
  EXPECT_FLOAT_EQ(pic.yMax(), 50);
  // Ranges given by the caller stay.
  CDrawRptPic given({0, 0, 583, 310}, 0);
  given.SetRanges(1, 3, 0, 20);
  given.SetSamples({1, 2, 3}, 50);
  EXPECT_FLOAT_EQ(given.xMax(), 3);
  EXPECT_FLOAT_EQ(given.yMax(), 20);
  EXPECT_EQ(given.xDivisions(), 10);  // span 2
  // A period <= 0 is refused.
  EXPECT_FALSE(given.SetSamples({1, 2}, 0));
  EXPECT_EQ(given.samples().size(), 3u);
}

TEST(RptPic, SecondHighestPeakSetsTheTop) {
  CDrawRptPic pic({0, 0, 583, 310}, 0);
  std::vector<float> s(1200, 0.0f);
  s[100] = 900.0f;  // the solvent peak
  s[600] = 18.0f;
  pic.SetRanges(0, 1, 0, 1);
  pic.SetSamples(s, 50);
  pic.SetPeaks({peak(100 * 50 / 60000.0f, 900, 90, 110), peak(600 * 50 / 60000.0f, 18, 590, 610),
                peak(99.0f, 5, 0, 1)});  // an apex beyond the samples is ignored
  pic.AutoYRange(true);
  EXPECT_FLOAT_EQ(pic.yMax(), 20);
  pic.AutoYRange(false);
  EXPECT_FLOAT_EQ(pic.yMax(), 1000);
}

TEST(RptPic, AxisDialogModes) {
  CDrawRptPic pic = filledPicture();
  pic.ApplyAxisMode(2, 1, 3, 0, 20);
  EXPECT_FLOAT_EQ(pic.xMin(), 1);
  EXPECT_FLOAT_EQ(pic.yMax(), 20);
  EXPECT_EQ(pic.xDivisions(), 10);  // user ranges keep the divisions
  // The whole chromatogram: X over the run, Y from the samples, divisions from the spans.
  pic.ApplyAxisMode(0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(pic.xMin(), 0);
  EXPECT_FLOAT_EQ(pic.xMax(), 6);
  EXPECT_FLOAT_EQ(pic.yMin(), -5);  // 0.5 lies too close to 0
  EXPECT_FLOAT_EQ(pic.yMax(), 45);
  EXPECT_EQ(pic.xDivisions(), 6);
}

TEST(RptPic, LayoutCellsAndFallbackRanges) {
  // A plot 503 wide (583 - 80) with 10 divisions: cells of 50, the scale ends 3 short.
  CDrawRptPic pic({0, 0, 583, 310}, 0);
  const kv::RptPicLayout l = pic.CalcLayout();
  EXPECT_EQ(l.plotW, 503);
  EXPECT_EQ(l.xCell, 50);
  EXPECT_EQ(l.right, 560);
  // X min = X max: drawn over 0..10 and 0..100.
  EXPECT_FLOAT_EQ(l.xMax, 10);
  EXPECT_FLOAT_EQ(l.yMax, 100);
  EXPECT_TRUE(pic.BuildScene().findText("100.000") != nullptr);
  // Too small for any cell: the frame and nothing else.
  CDrawRptPic tiny({0, 0, 85, 55}, 0);
  tiny.SetSamples(std::vector<float>(10, 1.0f), 50);
  EXPECT_EQ(tiny.BuildScene().ops.size(), 2u);
  // A scan runs from the lower to the higher wavelength, whichever the record names first.
  CDrawRptPic scan({0, 0, 583, 310}, 0);
  scan.SetScanRange(700, 190, 1);
  scan.SetSamples(std::vector<float>(511, 1.0f), 50);
  EXPECT_FLOAT_EQ(scan.xMin(), 190);
  EXPECT_FLOAT_EQ(scan.xMax(), 700);
}

TEST(RptPic, ScalesThatStartAHairBelowZeroReadZero) {
  // The display's range, handed on by report building, can start a rounding error below zero.
  CDrawRptPic pic = filledPicture();
  pic.SetRanges(-0.0004f, 6.0f, -0.0002f, 40.0f);
  const kv::Scene sc = pic.BuildScene();
  EXPECT_NE(sc.findText("0.00"), nullptr);
  EXPECT_NE(sc.findText("0.000"), nullptr);
  for (const kv::SceneText* t : sc.texts()) EXPECT_NE(t->text.rfind("-0.0", 0), 0u) << t->text;
}

TEST(RptPic, PeakLabels) {
  struct Row {
    int options;
    bool scan;
    const char* label;
  };
  const Row rows[] = {
      {CDrawRptPic::LabelTime | CDrawRptPic::LabelHeight, false, "3.456 ,12.3  "},
      {CDrawRptPic::LabelArea | CDrawRptPic::LabelContent | CDrawRptPic::LabelName, false,
       "90.00 ,12.25 ,Na  "},
      {CDrawRptPic::LabelTime | CDrawRptPic::LabelArea | CDrawRptPic::LabelName, true, "489.0  "},
      {0, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    CDrawRptPic pic({0, 0, 583, 310}, 0);
    if (r.scan) pic.SetScanRange(190, 700, 1);
    pic.SetOptions(1, r.options);
    PeakResult p = peak(3.456f, 12.3f, 1, 2, "Na");
    p.fArea = 1.5f;
    if (r.scan) p.fRetTime = 211 * 50 / 60000.0f;  // sample 211: 700 - 211
    EXPECT_EQ(pic.PeakLabel(p), r.label);
  }
}

TEST(RptPic, AnnotationsFollowTheOptions) {
  CDrawRptPic pic = filledPicture();
  const kv::Scene sc = pic.BuildScene();
  const kv::SceneText* label = sc.findText("0.250 ,Na  ");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font.angle, 90);
  // Option bit 0 takes every label away, whatever else is set.
  pic.SetOptions(CDrawRptPic::ShowGrid, 0x3F);
  const kv::Scene none = pic.BuildScene();
  for (const kv::SceneText* t : none.texts()) EXPECT_NE(t->font.angle, 90);
  // Peaks whose apex lies outside the samples get neither mark nor label.
  pic.SetOptions(CDrawRptPic::ShowPeakMarks, CDrawRptPic::LabelTime);
  pic.SetPeaks({peak(-1.0f, 1, 10, 20), peak(1e9f, 1, 10, 20)});
  const kv::Scene outside = pic.BuildScene();
  for (const kv::SceneText* t : outside.texts()) EXPECT_NE(t->font.angle, 90);
}

TEST(RptPic, LongRunsDrawAFewLinesPerPixelColumn) {
  // 24 hours at 50 ms with one narrow spike.
  CDrawRptPic pic({0, 0, 583, 310}, 0);
  std::vector<float> s(24 * 60 * 60 * 20, 1.0f);
  s[900000] = 80.0f;
  pic.SetSamples(s, 50);
  const kv::RptPicLayout l = pic.CalcLayout();
  EXPECT_GT(l.pointStep, 1);
  const kv::Scene sc = pic.BuildScene();
  int curveLines = 0, top = l.bottom;
  for (const kv::SceneLine* line : sc.lines())
    if (line->pen.style == kv::ScenePenStyle::Solid && line->from.x >= 60 &&
        line->from.y < l.bottom) {
      ++curveLines;
      top = std::min({top, line->from.y, line->to.y});
    }
  EXPECT_LE(curveLines, 3 * l.plotW);
  // The one-sample spike is still drawn to its full height.
  const int spikeHeight = int((80.0f - l.yMin) / l.yStep * l.yCell);
  EXPECT_EQ(top, l.bottom - spikeHeight);
}

// Ranges no picture can place a sample in: a window of 1e-30 minutes puts every sample but
// the first far right of the plot. Their x is saturated once, never wrapped round to the left
// (each mark and baseline stays right of the plot's left edge), and ranges that are no numbers
// are no ranges: a picture read with them takes its own from the samples.
TEST(RptPic, AbsurdRangesNeitherWrapNorStay) {
  CDrawRptPic pic = filledPicture();
  pic.SetRanges(0, 1e-30f, 0, 100);
  const kv::Scene sc = pic.BuildScene();
  for (const kv::SceneLine* l : sc.lines()) {
    EXPECT_GE(l->from.x, 0);
    EXPECT_GE(l->to.x, 0);
  }
  for (const kv::SceneText* t : sc.texts()) EXPECT_GE(t->at.x, 0) << t->text;

  const CDrawRptPic made = filledPicture();
  std::string bytes = kvtest::archiveBytes(made);
  const std::size_t yMinAt = 6 + std::strlen("CDrawRptPic") + 88;
  const float nan = std::nanf("");
  std::memcpy(bytes.data() + yMinAt, &nan, 4);
  auto back = kvtest::readBack<CDrawRptPic>(bytes);
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->yMin(), made.yMin()) << "the automatic range of the samples";
  EXPECT_FLOAT_EQ(back->yMax(), made.yMax());
  EXPECT_FLOAT_EQ(back->xMax(), 6.0f);
}

}  // namespace
