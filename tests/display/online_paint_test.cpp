// A run integrated on-line, as the acquisition window shows it: the peaks found so far stand on
// their baselines, a fused pair is split by its drop line, and the time markers of a two-point
// command are drawn where they were set.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "display/ui/chrom_painter.h"
#include "display/view_options.h"
#include "tests/display/display_fixture.h"
#include "tests/display/pixel_probe.h"
#include "tests/engine/known_peaks.h"
#include "tests/ui/qt_test_env.h"

using namespace kv;
using kvtest::colourNear;
using kvtest::countColour;
using kvtest::rgbOf;

namespace {

constexpr int kLeft = 50, kTop = 15;

class OnlinePaintTest : public kvtest::DisplayTest {
 protected:
  void SetUp() override {
    kvtest::qtApp();
    DisplayTest::SetUp();
    ViewOptionMask = 0x1C6;
  }
  QImage render(ChromDisplay& d) {
    QImage img(d.plotWidth() + 62, d.plotHeight() + 47, QImage::Format_RGB32);
    img.fill(rgbOf(d.m_crBack));
    plat::ui::Dc dc(&img);
    ChromPainter(d).OnDrawChart(dc, kLeft, kTop);
    return img;
  }
  QPoint dev(const ChromDisplay& d, int sample, float value) {
    return {kLeft + d.SampleToX(sample), kTop + d.plotHeight() + d.ValueToY(value)};
  }
};

TEST_F(OnlinePaintTest, RunShowsItsPeaksBaselinesDropLineAndMarkers) {
  // 3 s peaks at 0.5, 0.75 (fused with the first) and 1.5 min; the run is at 2.2 min.
  test::KnownRun run;
  run.period = 50;
  run.peaks = {{600, 60, 0, 60}, {900, 60, 0, 45}, {1800, 60, 30, 70}};
  run.count = 2640;
  run.level = 5;
  auto d = make(600, 300, 50, 3.0f, 100.0f);
  d->m_pParam = &d->m_Param;
  d->m_Param = AnalysisRecord().Param;
  d->SetSamplingValue(50);
  d->SetRealTimeIntegration(1);
  d->BeginRun();
  for (float v : run.samples()) d->AddSample(v, 0);
  d->m_fYMin = 0;
  d->m_fYMax = 100;
  d->UpdateDivisions();
  d->setPlotSize(600, 300);
  ASSERT_EQ(d->peakCount(), 3);
  d->SetTimeMarker(0, 300);
  d->SetTimeMarker(1, 1200);
  const QImage img = render(*d);
  // Kept for a look: test-output/render/display/online_run.png.
  const QDir out(QDir(KV_BUILD_DIR).filePath("test-output/render/display"));
  if (out.mkpath(".")) img.save(out.filePath("online_run.png"));

  const QRgb base = rgbOf(d->m_crBase), green = qRgb(0, 128, 0);
  // The drop line from the valley of the fused pair down to their common baseline.
  const PeakResult& first = d->m_vPeaks[0];
  const QPoint top = dev(*d, first.lEnd, first.fEndValue), bottom = dev(*d, first.lEnd, 5.0f);
  EXPECT_GT(countColour(img, QRect(top.x() - 1, top.y() + 2, 3, bottom.y() - top.y() - 4), base),
            (bottom.y() - top.y()) / 2);
  // Both markers, full height.
  for (int sample : {300, 1200}) {
    const int x = dev(*d, sample, 0).x();
    EXPECT_GT(countColour(img, QRect(x, kTop, 1, 300), green), 100) << sample;
  }
  // The last peak's baseline waits for a quiet stretch as long as the peak, or the stop.
  const PeakResult& third = d->m_vPeaks[2];
  const QPoint under = dev(*d, (third.lStart + third.lEnd) / 2, 5.0f);
  EXPECT_FALSE(colourNear(img, under.x(), under.y(), base, 1));
  d->EndRun(0);
  d->FinishOnlineDetection();
  const QImage stopped = render(*d);
  EXPECT_TRUE(colourNear(stopped, under.x(), under.y(), base, 1));
}

}  // namespace
