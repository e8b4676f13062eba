// The display model: transforms, scales, zoom history, pages, attenuation, settings,
// acquisition, noise and drift, moving average and the text export.
#include <gtest/gtest.h>

#include <cmath>

#include "display/view_options.h"
#include "tests/display/display_fixture.h"

using namespace kv;
using kvtest::DisplayTest;

namespace {

// The pixel remainder of the plot is dropped: 505 / 10 gives 50 px and 303 / 10 gives 30 px per
// division, so the picture is 500 x 300. X runs right from 0, and Y runs up from the bottom edge
// as negative numbers.
TEST_F(DisplayTest, TransformsFollowZoomPageAndRange) {
  auto d = make(505, 303);  // 500 x 300 divided: 50 px per 0.5 min, 30 px per 10 mV
  EXPECT_EQ(d->m_nXPixDiv, 50);
  EXPECT_EQ(d->m_nYPixDiv, 30);
  EXPECT_EQ(d->SampleToX(600), 50);  // 0.5 min at 50 ms
  EXPECT_EQ(d->TimeToX(2.5f), 250);
  // Sample 6100 lies at 5.08 min, past the 5 min shown. Its position is held one pixel beyond the
  // divided width instead of growing with the index.
  EXPECT_EQ(d->SampleToX(6100), 501);  // beyond W
  EXPECT_EQ(d->ValueToY(50.0f), -150);
  EXPECT_EQ(d->ValueToY(1e9f), -300);  // far above: the top edge
  EXPECT_GT(d->ValueToY(-5.0f), 0);    // below: outside the picture
  // The second argument is added to the value before scaling: 40 + 10 = 50, which lands on the
  // same pixel as a plain 50.
  EXPECT_EQ(d->ValueToY(40.0f, 10.0f), -150);
  // One pixel covers 12 samples here (600 samples over 50 px), and the inverse answers with the
  // middle of that group, 606. A round trip through pixels therefore need not return the starting
  // sample.
  EXPECT_EQ(d->XToSample(50), 600 + d->m_nSamplesPerPixel / 2);
  EXPECT_FLOAT_EQ(d->XPixelsToValue(100), 1.0f);
  EXPECT_FLOAT_EQ(d->YPixelsToValue(30), 10.0f);

  // One page on: the first visible sample is 1 min, so sample 1800 (1.5 min) sits at 0.5 min.
  d->m_lFirst = 1200;
  EXPECT_EQ(d->SampleToX(1800), 50);
  EXPECT_EQ(d->TimeToX(1.5f), 50);

  // Attenuation 7 at 10 %: 117 .. -13 over 13 divisions of 10.
  d->m_nBaselinePos = 0;
  d->ApplyAttenuationFactor(7);
  // The division count has to match the new range before the scale is worked out. With 13
  // divisions, 303 px give 23 px each, so the divided height becomes 299 and no longer 300.
  d->m_nYDiv = d->YDivisionsFor(0);
  d->UpdateScale();
  EXPECT_FLOAT_EQ(d->m_fYMax, 117.0f);
  EXPECT_FLOAT_EQ(d->m_fYMin, -13.0f);
  EXPECT_EQ(d->m_nYDiv, 13);
  EXPECT_EQ(d->ValueToY(-13.0f), 0);
  EXPECT_EQ(d->ValueToY(117.0f), -d->dividedHeight());
}

// The ratio is a whole number: 10 min at 1 s is 600 samples over 500 px, 1.2 cut to 1, while at 50
// ms it is 12000 / 500 = 24.
TEST_F(DisplayTest, SamplesPerPixel) {
  auto slow = make(505, 300, 1000, 10.0f);  // 1 min per 50-px division
  EXPECT_EQ(slow->GetSamplesPerPixel(), 1);
  auto fast = make(505, 300, 50, 10.0f);
  EXPECT_EQ(fast->GetSamplesPerPixel(), 24);
}

TEST_F(DisplayTest, DegenerateRangesAndPeriodsStayFinite) {
  auto d = make(5, 3);  // a client area smaller than one division
  d->m_fXMin = d->m_fXMax = 3.0f;
  d->m_fYMin = d->m_fYMax = 7.0f;
  // A period of 0 is stored as 1 ms, which keeps later divisions by the period defined.
  d->SetSamplingValue(0);  // a rate above 1000 per second
  d->UpdateScale();
  EXPECT_EQ(d->GetSamplingValue(), 1);
  EXPECT_GE(d->m_nXPixDiv, 1);
  EXPECT_GE(d->m_nYPixDiv, 1);
  EXPECT_GT(d->m_fXMax, d->m_fXMin);
  EXPECT_GT(d->m_fYMax, d->m_fYMin);
  // NaN makes every ordered comparison false, so a test for an inverted range alone would let it
  // through. UpdateScale has to replace it with a finite limit.
  d->m_fXMax = std::nanf("");
  d->UpdateScale();
  EXPECT_TRUE(std::isfinite(d->m_fXMax));
  // Saturating conversions: a huge index never wraps to a negative pixel.
  EXPECT_EQ(d->SampleToX(2147483647), d->dividedWidth() + 1);
  // A value far below the range gives a large positive pixel, which must stay bounded because
  // converting an out-of-range float to an integer is undefined.
  EXPECT_LE(d->ValueToY(-3e38f), 10000000);
}

TEST_F(DisplayTest, ScanRunsFromTheHighWavelengthAtTheRightEdge) {
  auto d = make(505, 300);
  d->SetScanData();
  d->SetScanRange(700.0f, 190.0f, 1.0f);  // records keep the high end first
  EXPECT_FLOAT_EQ(d->m_fScanStart, 190.0f);
  EXPECT_FLOAT_EQ(d->m_fScanEnd, 700.0f);
  // From 190 to 700 in steps of 1 there are 511 points, both ends included. Index 0 belongs to 700
  // and the last index, 510, to 190 at the left edge.
  for (int i = 0; i < 511; ++i) d->m_vSamples.push_back(static_cast<float>(i));
  EXPECT_EQ(d->SampleToX(0), d->dividedWidth());
  EXPECT_EQ(d->SampleToX(510), 0);
  EXPECT_FLOAT_EQ(d->GetScanStart(), 190.0f);
}

TEST_F(DisplayTest, XZoomStepsAndLimits) {
  struct Row {
    float span, expect;
    int id;
  };
  // The step follows the size of the span: 1 at 5 min, 0.1 at 0.8 and 0.01 at 0.05. A span of 0.01
  // is the smallest and does not shrink further.
  const Row rows[] = {{5.0f, 4.0f, cmd::XZoomIn},   {0.8f, 0.7f, cmd::XZoomIn},
                      {0.05f, 0.04f, cmd::XZoomIn}, {0.01f, 0.01f, cmd::XZoomIn},
                      {0.9f, 1.0f, cmd::XZoomOut},  {0.09f, 0.1f, cmd::XZoomOut}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.span);
    auto d = make(505, 300, 50, r.span);
    d->OnZoom(r.id);
    EXPECT_NEAR(d->m_fXMax - d->m_fXMin, r.expect, 1e-5);
    // A refused zoom must leave no history entry, or stepping back would appear to do nothing. The
    // exact float comparison works because both sides come from the same literal.
    EXPECT_EQ(d->m_vZoomStack.size(), r.span == 0.01f ? 0u : 1u);
  }
}

TEST_F(DisplayTest, YZoomAndItsRefusal) {
  auto d = make();
  d->OnZoom(cmd::YZoomIn);
  EXPECT_FLOAT_EQ(d->m_fYMax, 50.0f);
  d->OnZoom(cmd::YZoomOut);
  d->OnZoom(cmd::YZoomOut);
  EXPECT_FLOAT_EQ(d->m_fYMax, 200.0f);
  d->SetYRange(0, 100000);
  // The count is taken after SetYRange, so it measures only the refused zoom and not whatever
  // setting the range did to the history.
  const std::size_t before = d->m_vZoomStack.size();
  d->OnZoom(cmd::YZoomOut);
  EXPECT_FLOAT_EQ(d->m_fYMax, 100000.0f);
  EXPECT_EQ(d->m_vZoomStack.size(), before);
}

// StepZoom takes 0 for back, 1 for forward and 2 for the first range. After the reset only one
// entry, the starting range, is left.
TEST_F(DisplayTest, ZoomHistoryBackForwardReset) {
  auto d = make();
  d->OnZoom(cmd::XZoomIn);  // 0..4
  d->OnZoom(cmd::XZoomIn);  // 0..3
  EXPECT_TRUE(d->CanStepZoom(0));
  EXPECT_FALSE(d->CanStepZoom(1));
  d->StepZoom(0);
  EXPECT_FLOAT_EQ(d->m_fXMax, 4.0f);
  EXPECT_TRUE(d->CanStepZoom(1));
  d->StepZoom(1);
  EXPECT_FLOAT_EQ(d->m_fXMax, 3.0f);
  d->StepZoom(2);
  EXPECT_FLOAT_EQ(d->m_fXMax, 5.0f);
  EXPECT_EQ(d->m_vZoomStack.size(), 1u);
}

TEST_F(DisplayTest, FullViewCoversTheRun) {
  struct Row {
    int samples;
    bool acquisition;
    float xMax;
  };
  // 12.3 min and 30 s at 50 ms.
  const Row rows[] = {{14760, false, 13.0f}, {14760, true, 19.0f}, {600, false, 0.5f}};
  // 14760 samples at 50 ms are 12.3 min, rounded up to 13. During acquisition the view leaves
  // extra room for the samples to come, and a run below one minute is not stretched to a whole
  // one.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.samples);
    host_.acquisition = r.acquisition;
    auto d = make();
    d->m_vSamples.assign(static_cast<std::size_t>(r.samples), 1.0f);
    // A single high sample early in the run shows that the Y range comes from the samples
    // themselves and not from the newest value or the old range.
    d->m_vSamples[100] = 37.0f;
    d->OnZoom(cmd::FullView);
    EXPECT_FLOAT_EQ(d->m_fXMin, 0.0f);
    EXPECT_NEAR(d->m_fXMax, r.xMax, 1e-5);
    EXPECT_GE(d->m_fYMax, 37.0f);
    EXPECT_LE(d->m_fYMin, 1.0f);
    EXPECT_TRUE(d->m_vZoomStack.empty());
  }
}

TEST_F(DisplayTest, BaselinePositionPutsTheSignalOnAGridLine) {
  host_.acquisition = true;
  auto d = make();
  d->m_vSamples = {1.0f, 12.3f};
  // The newest sample, 12.3, is taken to the grid line at 10. That line goes 20 % up a span of
  // 100, so the range starts at 10 - 20 = -10. The first sample, 1.0, would have given -20 to 80.
  d->OnBaselinePos(cmd::Baseline20);
  EXPECT_FLOAT_EQ(d->m_fYMin, -10.0f);
  EXPECT_FLOAT_EQ(d->m_fYMax, 90.0f);
  EXPECT_EQ(settings().getDword("BLZeroFactor"), 1u);
  // "0%" only stores the position.
  d->OnBaselinePos(cmd::Baseline0);
  EXPECT_EQ(d->m_nBaselinePos, 4);
  EXPECT_FLOAT_EQ(d->m_fYMin, -10.0f);
}

// A first sample no range can show (far beyond 2e10, infinite, not a number), as the first
// value of a run or from a damaged file: the baseline position leaves the range as it is, and
// no division count runs past the integers. A value the range's span can still be placed at
// moves the range there.
TEST_F(DisplayTest, BaselinePositionOfAnAbsurdValueKeepsTheRange) {
  host_.acquisition = true;
  for (float v : {3e10f, -3e10f, INFINITY, -INFINITY, std::nanf(""), 3e6f}) {
    SCOPED_TRACE(v);
    auto d = make();
    d->m_vSamples = {v};
    d->OnBaselinePos(cmd::Baseline10);
    EXPECT_TRUE(std::isfinite(d->m_fYMin) && std::isfinite(d->m_fYMax));
    EXPECT_LT(d->m_fYMin, d->m_fYMax);
    // Only 3e6 passes this test. NaN fails the comparison too, so it is checked with the
    // infinities and must leave 0 to 100 untouched.
    if (std::fabs(v) < 1e7f) {
      EXPECT_LE(d->m_fYMin, v);
      EXPECT_GE(d->m_fYMax, v);
    } else {
      EXPECT_FLOAT_EQ(d->m_fYMin, 0.0f);
      EXPECT_FLOAT_EQ(d->m_fYMax, 100.0f);
    }
  }
}

TEST_F(DisplayTest, PanMovesByWholeDivisions) {
  // The tool mode is shared by all displays in the process: 1 pans and 2 zooms to a rectangle. It
  // is put back to 0 at the end, or later tests would start with the wrong tool.
  ChartToolMode = 1;
  auto d = make(505, 300, 50, 10.0f);    // 50 px per 1-min division
  d->SetZoomRect({200, 100, 163, 100});  // 37 px leftwards
  EXPECT_FLOAT_EQ(d->m_fXMin, 0.0f);
  // 120 px are two whole divisions of 50 px, and the remaining 20 px are dropped. Dragging left
  // shows later times, so both limits grow by 2 min.
  d->SetZoomRect({200, 100, 80, 100});  // 120 px leftwards
  EXPECT_FLOAT_EQ(d->m_fXMin, 2.0f);
  EXPECT_FLOAT_EQ(d->m_fXMax, 12.0f);
  ChartToolMode = 0;
}

TEST_F(DisplayTest, ZoomRectangleNarrowsBothAxes) {
  ChartToolMode = 2;
  auto d = make(500, 300, 50, 10.0f);
  // The rectangle counts Y down from the top, so its upper edge at 60 px becomes 240 px above the
  // bottom, or 80 mV. The first visible sample follows the new left limit: 2 min x 1200 samples =
  // 2400.
  d->SetZoomRect({100, 60, 300, 240});  // 2..6 min, 20..80 mV
  EXPECT_FLOAT_EQ(d->m_fXMin, 2.0f);
  EXPECT_FLOAT_EQ(d->m_fXMax, 6.0f);
  EXPECT_FLOAT_EQ(d->m_fYMin, 20.0f);
  EXPECT_FLOAT_EQ(d->m_fYMax, 80.0f);
  EXPECT_EQ(d->m_lFirst, 2400);
  ChartToolMode = 0;
}

TEST_F(DisplayTest, Pages) {
  auto d = make(505, 300, 60, 2.0f);  // 2000 samples per window
  d->m_vSamples.assign(10000, 0.0f);
  d->OnPage(cmd::NextPage);
  EXPECT_EQ(d->m_lFirst, 2000);
  EXPECT_FLOAT_EQ(d->m_fXMin, 2.0f);
  d->OnPage(cmd::LastPage);
  // The last page puts the end of the data at 95 % of the window, not at its edge: 10000 - 0.95 x
  // 2000 = 8100.
  EXPECT_EQ(d->m_lFirst, 8100);
  d->OnPage(cmd::PrevPage);
  EXPECT_EQ(d->m_lFirst, 6100);
  d->OnPage(cmd::FirstPage);
  EXPECT_EQ(d->m_lFirst, 0);
  EXPECT_FLOAT_EQ(d->m_fXMin, 0.0f);
  EXPECT_FLOAT_EQ(d->m_fXMax, 2.0f);
}

TEST_F(DisplayTest, AttenuationTableAndClamp) {
  struct Row {
    int a, pos;
    float yMax, yMin;
  };
  // Factors outside the table use its nearest end. 40 acts as 12, whose span is 4000, and at
  // position 0 a tenth of that lies below zero: 3600 and -400.
  const Row rows[] = {{-6, 2, 0.105f, -0.005f},
                      {10, 2, 600, -300},
                      {3, 4, 4.75f, -3.25f},
                      {40, 0, 3600, -400},
                      {-99, 1, 0.012f, -0.003f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.a);
    float hi = 0, lo = 0;
    AttenuationRange(r.a, r.pos, hi, lo);
    EXPECT_FLOAT_EQ(hi, r.yMax);
    EXPECT_FLOAT_EQ(lo, r.yMin);
  }
}

TEST_F(DisplayTest, SettingsRoundTrip) {
  plat::reg::Key k = settings();
  k.setDword("BackColor", 0x102030);
  k.setDword("LineColor", 0x00FF00);
  k.setDword("BaseColor", 0x0000FF);
  k.setSz("YMaxValue", "250.5");
  k.setSz("YMinValue", "-10");
  k.setSz("XMaxValue", "12");
  k.setSz("XMinValue", "2");
  k.setDword("AtteUsed", 1);
  k.setDword("AtteFactor", 99);  // out of the table: clamped
  k.setDword("BLZeroFactor", 1);
  k.setDword("XCordChange", 1);
  // The constructor reads the settings, so they must all be stored before the display is created.
  ChromDisplay d;
  EXPECT_EQ(d.m_crBack, 0x102030u);
  EXPECT_EQ(d.m_crLine, 0x00FF00u);
  EXPECT_EQ(d.m_crBase, 0x0000FFu);
  EXPECT_FLOAT_EQ(d.m_fXMin, 0.0f);  // moved to start at 0
  // The stored 2 to 12 keeps its width of 10 min when it is shifted to start at 0.
  EXPECT_FLOAT_EQ(d.m_fXMax, 10.0f);
  EXPECT_EQ(d.m_nAtteFactor, 12);
  EXPECT_FLOAT_EQ(d.m_fYMax, 3200.0f);  // attenuation wins over the stored range, 20 %
  EXPECT_EQ(d.m_bXCordChange, 1);

  host_.atte = -2;
  d.setHost(&host_);
  d.OnAttenuationChanged();
  // The store holds unsigned values, so a negative factor is written as its two's complement. The
  // second display below proves that it is read back with its sign.
  EXPECT_EQ(settings().getDword("AtteFactor"), static_cast<std::uint32_t>(-2));
  ChromDisplay again;
  EXPECT_EQ(again.m_nAtteFactor, -2);
  EXPECT_FLOAT_EQ(again.m_fYMax, 0.2f);
}

TEST_F(DisplayTest, OverloadNeedsOneSecondOfEqualValuesAboveRange) {
  struct Row {
    const char* name;
    float (*value)(int);
    int setAt;  // 0: never
  };
  // A second is 20 samples at 50 ms, and the flag appears once the first value has been repeated
  // 21 times, at sample 22. A changing signal never sets it, and 1000 itself still counts as
  // within range.
  const Row rows[] = {
      {"stuck", [](int) { return 1200.0f; }, 22},
      {"moving", [](int i) { return 1200.0f + 0.01f * static_cast<float>(i); }, 0},
      {"at 1000", [](int) { return 1000.0f; }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto d = make();
    int setAt = 0;
    for (int i = 0; i < 40; ++i) {
      d->AddSample(r.value(i), 0);
      // Only the first sample that shows the flag is kept, counted from 1 so that 0 can mean
      // never.
      if (d->m_bOverload && !setAt) setAt = i + 1;
    }
    EXPECT_EQ(setAt, r.setAt);
  }
}

TEST_F(DisplayTest, SmoothingAndSelfStop) {
  auto d = make(505, 300, 1000);
  d->SetTimeConstant(1.0f);
  for (float v : {0.0f, 10.0f, 10.0f, 10.0f}) d->AddSample(v, 1);
  // With a period equal to the time constant, each result lies halfway between the previous result
  // and the new value: 0, then 5, 7.5 and 8.75.
  EXPECT_EQ(d->m_vSamples, (std::vector<float>{0.0f, 5.0f, 7.5f, 8.75f}));

  auto run = make();
  run->m_pParam = &run->m_Param;
  run->m_Param.StopTime = 2.5f;
  run->BeginRun();
  EXPECT_EQ(run->m_lStopIndex, 3000);
  for (int i = 0; i < 3001; ++i) {
    run->AddSample(1.0f, 0);
    // Index 2998 is the sample number 2999, still short of the stop index of 2.5 min x 1200 =
    // 3000. By sample 3001 the host has been asked exactly once, and the run still needs EndRun to
    // close it.
    if (i == 2998) {
      EXPECT_EQ(host_.stops, 0);
    }
  }
  EXPECT_EQ(host_.stops, 1);
  run->EndRun(0);
  EXPECT_EQ(run->m_lRunEnd, 3001);

  // A stop time this long gives index 0, not 1,199,998,800.
  run->m_Param.StopTime = 999999.0f;
  run->BeginRun();
  EXPECT_EQ(run->m_lStopIndex, 0);
}

TEST_F(DisplayTest, ColumnSwitchingTriggerFollowsTheSignal) {
  // The host is declared before the display, so it is destroyed after it and the display's pointer
  // to it stays valid.
  struct CmcHost : kvtest::RecordingHost {
    bool isCmcPumpInstalled() const override { return true; }
  } host;
  auto d = make(505, 300, 50);
  d->setHost(&host);
  d->m_pParam = &d->m_Param;
  d->m_Record.InstCond.CmcWorkMode = 0;
  d->m_Record.InstCond.CmcStartHeight = 500;
  d->m_Record.InstCond.CmcEndHeight = 500;
  d->SetProgramSteps(0, 0, nullptr, nullptr, 0);
  d->BeginRun();
  // The signal passes 500 at i = 40 and climbs to 1090. The valves must be switched once for the
  // whole rise and once for the fall, not again for each sample beyond the height.
  for (int i = 0; i < 100; ++i) d->AddSample(100.0f + 10.0f * i, 0);  // rises through 500
  EXPECT_EQ(host.valves, std::vector<int>{2});
  for (int i = 0; i < 100; ++i) d->AddSample(1090.0f - 10.0f * i, 0);  // falls back
  EXPECT_EQ(host.valves, (std::vector<int>{2, 1}));
  EXPECT_EQ(d->m_nCmcState, 2);
}

TEST_F(DisplayTest, AutoScrollFollowsTheRun) {
  auto d = make(505, 300, 60, 10.0f);  // 1000 samples per minute, 10 minutes wide
  d->m_vSamples.assign(9400, 1.0f);    // 94 %: stays
  EXPECT_FALSE(d->AutoScroll());
  // The window holds 10000 samples, so the limit is 9500. A fifth of 10 min moves the range by 2
  // min, and the first visible sample follows to 2000.
  d->m_vSamples.resize(9600);  // beyond 95 %: a fifth of the width on
  ASSERT_TRUE(d->AutoScroll());
  EXPECT_FLOAT_EQ(d->m_fXMin, 2.0f);
  EXPECT_FLOAT_EQ(d->m_fXMax, 12.0f);
  EXPECT_EQ(d->m_lFirst, 2000);
  d->m_vSamples.resize(30000);  // far beyond: centred on the newest sample
  ASSERT_TRUE(d->AutoScroll());
  EXPECT_FLOAT_EQ(d->m_fXMin, 25.0f);
  EXPECT_FLOAT_EQ(d->m_fXMax, 35.0f);
  // A display opened from a file stays where the user left it, even with its last samples outside
  // the window.
  d->m_bFromFile = 1;
  d->m_vSamples.resize(60000);
  EXPECT_FALSE(d->AutoScroll());
}

// A baseline 2 + 0.5 t (t in minutes) with a known noise: +e and -e on alternate samples.
TEST_F(DisplayTest, NoiseAndDriftOfASyntheticBaseline) {
  auto d = make(505, 300, 1000);
  const double e = 0.02;
  for (int i = 0; i < 1200; ++i) {  // 20 minutes
    const double t = i / 60.0;
    d->m_vSamples.push_back(static_cast<float>(2.0 + 0.5 * t + (i % 2 ? e : -e)));
  }
  // The fit has to come before GetDrift, which reports the slope of the fitted line.
  d->FitBaseline(1.0f, 19.0f);
  EXPECT_NEAR(d->GetDrift(), 0.5, 1e-3);
  // The noise is measured at right angles to the line, so the vertical swing of 2e is divided by
  // sqrt(1 + 0.5 x 0.5).
  EXPECT_NEAR(d->PeakToPeakNoise(1.0f, 19.0f), 2 * e / std::sqrt(1.25), 1e-3);
  // Deviations of +e and -e have a root mean square of exactly e, so six times that is 0.12.
  EXPECT_NEAR(d->RmsNoise6(1.0f, 19.0f), 6 * e, 1e-3);
  EXPECT_NEAR(d->AverageNoise(0.0f, 10.0f, 3.0f), 2 * e / std::sqrt(1.25), 1e-3);
  EXPECT_EQ(d->AverageNoise(0.0f, 2.0f, 3.0f), 0.0);  // shorter than one window

  // Exactly on a line: no noise, the drift is the slope.
  ChromDisplay line;
  line.SetSamplingValue(1000);
  for (int i = 0; i < 600; ++i)
    line.m_vSamples.push_back(1.0f + 0.25f * static_cast<float>(i) / 60);
  line.FitBaseline(0.0f, 9.0f);
  EXPECT_NEAR(line.GetDrift(), 0.25, 1e-4);
  EXPECT_NEAR(line.PeakToPeakNoise(0.0f, 9.0f), 0.0, 1e-4);
  EXPECT_NEAR(line.RmsNoise6(0.0f, 9.0f), 0.0, 1e-3);
  // Nothing to measure.
  ChromDisplay empty;
  EXPECT_EQ(empty.PeakToPeakNoise(0.0f, 1.0f), 0.0);
  EXPECT_EQ(empty.RmsNoise6(0.0f, 1.0f), 0.0);
}

TEST_F(DisplayTest, PeakTipDriftOfShortAndEmptyPieces) {
  struct Row {
    BaseLine seg;
    double drift;
  };
  // The drift is in thousandths of a unit per minute: 0.5 over half a second is 60 per minute,
  // hence 60000. A piece of no length gives 0 instead of a division by zero.
  const Row rows[] = {{{100, 110, 1.0f, 1.5f}, 60000.0},  // half a second at 50 ms
                      {{100, 1300, 1.0f, 2.0f}, 1000.0},  // one minute
                      {{100, 100, 1.0f, 2.0f}, 0.0}};     // no length
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seg.lEnd);
    EXPECT_NEAR(BaselineDrift(r.seg, 50), r.drift, 1e-6);
  }
}

TEST_F(DisplayTest, MovingAverage) {
  auto d = make(505, 300, 100);
  for (int i = 0; i < 1000; ++i) d->m_vSamples.push_back(static_cast<float>(i % 7));
  std::vector<float> m = d->MovingAverageOf(1, 1, 1000, 0, 0);
  // The window is 10 samples long (1000 ms at 100 ms), and the result has 1000 - 10 values. The
  // last one averages samples 989 to 998, so sample 999 is not used.
  ASSERT_EQ(m.size(), 990u);
  EXPECT_FLOAT_EQ(m[0], (0 + 1 + 2 + 3 + 4 + 5 + 6 + 0 + 1 + 2) / 10.0f);
  EXPECT_NEAR(m[989],
              (989 % 7 + 990 % 7 + 991 % 7 + 992 % 7 + 993 % 7 + 994 % 7 + 995 % 7 + 996 % 7 +
               997 % 7 + 998 % 7) /
                  10.0f,
              1e-5);
  // Filter off: the chosen range (0.5 .. 1 min = samples 300 .. 600) unchanged, from time 0.
  std::vector<float> copy = d->MovingAverageOf(0, 0, 1000, 0.5f, 1.0f);
  // The end of the range is exclusive: samples 300 to 599 are copied, 300 in all.
  ASSERT_EQ(copy.size(), 300u);
  EXPECT_EQ(copy.front(), d->m_vSamples[300]);
  EXPECT_EQ(copy.back(), d->m_vSamples[599]);
  // A range that ends before it starts gives an empty result.
  EXPECT_TRUE(d->MovingAverageOf(1, 0, 1000, 2.0f, 1.0f).empty());
}

TEST_F(DisplayTest, TextExportBytes) {
  auto d = make(505, 300, 50);
  d->m_vSamples = {1.0f, -0.5f, 2.25f};
  // Times are in minutes with four decimals, so 50 ms is 0.00083 and prints as 0.0008. Lines end
  // in CR LF, the last one included.
  EXPECT_EQ(d->TextExport(),
            "\xca\xb1\xbc\xe4[min]\t\xca\xfd\xbe\xdd[mV]\r\n"
            "0.0000\t1.0000\r\n0.0008\t-0.5000\r\n0.0017\t2.2500\r\n");
  ASSERT_TRUE(d->WriteTextFile(dir_ / "out.txt"));

  auto s = make();
  s->SetScanData();
  s->SetScanRange(700.0f, 190.0f, 1.0f);
  s->m_vSamples.assign(511, 0.5f);
  const std::string text = s->TextExport();
  // The 17 characters are the whole last line with the line break before it, which proves that 190
  // closes the export.
  EXPECT_EQ(text.substr(text.size() - 17), "\r\n190.00\t0.5000\r\n");
  EXPECT_NE(text.find("\r\n700.00\t0.5000\r\n"), std::string::npos);
}

}  // namespace
