// What the display paints where: curve pixels, decimated columns, axis labels, peak labels,
// readout, markers.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <limits>
#include <string>

#include "display/ui/chrom_painter.h"
#include "display/view_options.h"
#include "tests/display/display_fixture.h"
#include "tests/display/pixel_probe.h"
#include "tests/ui/qt_test_env.h"

using namespace kv;
using kvtest::colourNear;
using kvtest::countColour;
using kvtest::countNot;
using kvtest::rgbOf;

namespace {

constexpr int kLeft = 50, kTop = 15;

class PaintTest : public kvtest::DisplayTest {
 protected:
  void SetUp() override {
    kvtest::qtApp();
    DisplayTest::SetUp();
    ViewOptionMask = 0x1C6;
  }
  // Renders into a picture with the usual margins around a 500 x 300 plot.
  QImage render(ChromDisplay& d, int* result = nullptr) {
    QImage img(d.plotWidth() + 62, d.plotHeight() + 47, QImage::Format_RGB32);
    img.fill(rgbOf(d.m_crBack));
    {
      plat::ui::Dc dc(&img);
      ChromPainter p(d);
      const int r = p.OnDrawChart(dc, kLeft, kTop);
      if (result) *result = r;
    }
    return img;
  }
  // Device pixel of a plot point.
  static QPoint dev(const ChromDisplay& d, int x, int y) {
    return {kLeft + x, kTop + d.plotHeight() + y};
  }
};

TEST_F(PaintTest, EmptyDisplayShowsGridOnly) {
  auto d = make(500, 300);
  int r = -1;
  const QImage img = render(*d, &r);
  EXPECT_EQ(r, 0);
  EXPECT_GT(countColour(img, QRect(kLeft, kTop, 500, 300), rgbOf(d->m_crGrid)), 0);
  EXPECT_EQ(countColour(img, QRect(kLeft, kTop, 500, 300), rgbOf(d->m_crLine)), 0);
}

TEST_F(PaintTest, CurvePassesThroughItsPixels) {
  auto d = make(500, 300, 1000);  // one sample per pixel column or less
  d->m_bFromFile = 1;
  for (int i = 0; i < 300; ++i) d->m_vSamples.push_back(i < 150 ? 50.0f : 20.0f);
  int r = 0;
  const QImage img = render(*d, &r);
  EXPECT_EQ(r, 1);
  const QRgb red = rgbOf(d->m_crLine);
  for (int i : {10, 100, 140}) {
    SCOPED_TRACE(i);
    const QPoint p = dev(*d, d->SampleToX(i), d->ValueToY(50.0f));
    EXPECT_TRUE(colourNear(img, p.x(), p.y(), red, 0));
  }
  const QPoint low = dev(*d, d->SampleToX(200), d->ValueToY(20.0f));
  EXPECT_TRUE(colourNear(img, low.x(), low.y(), red, 0));
  // Nothing of the curve between the two levels away from the step.
  EXPECT_EQ(countColour(img, QRect(dev(*d, 200, -140), dev(*d, 240, -70)), red), 0);
}

// Zoomed in, a baseline piece that runs past the plot's edges is drawn to each edge at its own
// level: one from sample 100 (left of the view, which shows samples 240 to 600) to 700, rising
// 0.1 mV a sample from 10 mV. It was left out for starting left of the view; one starting inside
// it (at 300) was drawn to the right edge at its end's level, climbing faster than it does.
// Nothing of either lies in the margins.
TEST_F(PaintTest, ABaselinePieceRunningPastTheEdgesKeepsItsLevelThere) {
  for (const int start : {100, 300}) {
    SCOPED_TRACE("piece from " + std::to_string(start));
    auto d = make(500, 300, 1000, 7.0f);
    d->m_bFromFile = 1;
    d->m_fXMin = 4.0f;  // sample 240
    d->UpdateDivisions();
    d->SetFirstIndex(240);
    d->m_vSamples.assign(800, 95.0f);
    const BaseLine piece{start, 700, 10.0f + 0.1f * static_cast<float>(start - 100), 70.0f};
    d->m_mapBaseLine[{piece.lStart, piece.lEnd}] = piece;
    ASSERT_EQ(d->SampleToX(240), 0);
    ASSERT_LE(d->SampleToX(598), d->dividedWidth());
    ASSERT_GT(d->SampleToX(602), d->dividedWidth());
    const QImage img = render(*d);
    const QRgb blue = rgbOf(d->m_crBase);
    for (const int i : {250, 320, 450, 590}) {
      if (i < start) continue;
      SCOPED_TRACE(i);
      const QPoint p = dev(*d, d->SampleToX(i), d->ValueToY(piece.valueAt(i)));
      EXPECT_TRUE(colourNear(img, p.x(), p.y(), blue, 1));
    }
    EXPECT_EQ(countColour(img, QRect(0, 0, kLeft, img.height()), blue), 0);
    EXPECT_EQ(countColour(img, QRect(kLeft + d->dividedWidth() + 2, 0, 10, img.height()), blue), 0);
  }
}

TEST_F(PaintTest, DecimatedCurveKeepsEveryExtreme) {
  auto d = make(500, 300, 50);  // 12 samples per column
  d->m_bFromFile = 1;
  d->m_vSamples.assign(6000, 10.0f);
  d->m_vSamples[3001] = 90.0f;  // one sample spike
  d->m_vSamples[4513] = -1.0f;  // one sample dip below the range
  ASSERT_EQ(d->m_nSamplesPerPixel, 12);
  const QImage img = render(*d);
  const QRgb red = rgbOf(d->m_crLine);
  const int x = d->SampleToX(3001 - 3001 % 12);
  const QPoint top = dev(*d, x, d->ValueToY(90.0f));
  EXPECT_TRUE(colourNear(img, top.x(), top.y(), red, 1));
  const QPoint base = dev(*d, d->SampleToX(1200), d->ValueToY(10.0f));
  EXPECT_TRUE(colourNear(img, base.x(), base.y(), red, 1));
  // The dip reaches the bottom edge of the plot.
  const int xd = d->SampleToX(4513 - 4513 % 12);
  EXPECT_TRUE(colourNear(img, kLeft + xd, kTop + 299, red, 1));
}

// A damaged file's stretch of NaN is a gap in the curve; the curve goes on after it.
TEST_F(PaintTest, DecimatedCurveGoesOnAfterAGapOfNaN) {
  auto d = make(500, 300, 50);  // 12 samples per column
  d->m_bFromFile = 1;
  d->m_vSamples.assign(6000, 30.0f);
  std::fill(d->m_vSamples.begin() + 2400, d->m_vSamples.begin() + 2460,
            std::numeric_limits<float>::quiet_NaN());
  ASSERT_EQ(d->m_nSamplesPerPixel, 12);
  const QImage img = render(*d);
  const QRgb red = rgbOf(d->m_crLine);
  for (int i : {1200, 4800}) {
    SCOPED_TRACE(i);
    const QPoint p = dev(*d, d->SampleToX(i), d->ValueToY(30.0f));
    EXPECT_TRUE(colourNear(img, p.x(), p.y(), red, 1));
  }
}

TEST_F(PaintTest, LiveCurveIsGreenOutsideARun) {
  auto d = make(500, 300, 1000);
  for (int i = 0; i < 100; ++i) d->m_vSamples.push_back(50.0f);
  QImage img = render(*d);
  const QPoint p = dev(*d, d->SampleToX(50), d->ValueToY(50.0f));
  EXPECT_TRUE(colourNear(img, p.x(), p.y(), rgbOf(kMonitorColour), 0));
  d->m_lRunEnd = 60;  // a run ended at sample 60: red before, green after
  img = render(*d);
  const QPoint before = dev(*d, d->SampleToX(30), d->ValueToY(50.0f));
  const QPoint after = dev(*d, d->SampleToX(80), d->ValueToY(50.0f));
  EXPECT_TRUE(colourNear(img, before.x(), before.y(), rgbOf(d->m_crLine), 0));
  EXPECT_TRUE(colourNear(img, after.x(), after.y(), rgbOf(kMonitorColour), 0));
}

TEST_F(PaintTest, AxisLabelsSitInTheMargins) {
  auto d = make(500, 300);
  const QImage img = render(*d);
  const QRgb bg = rgbOf(d->m_crBack);
  // X labels below each major tick, Y labels left of the axis, the unit above the Y axis.
  for (int k = 0; k <= 10; k += 5) {
    SCOPED_TRACE(k);
    EXPECT_GT(countNot(img, QRect(kLeft + k * 50 - 3, kTop + 300 + 6, 20, 10), bg), 0);
  }
  EXPECT_GT(countNot(img, QRect(kLeft - 45, kTop + 300 - 150 - 4, 38, 12), bg), 0);
  EXPECT_GT(countNot(img, QRect(kLeft - 10, kTop - 13, 30, 12), bg), 0);
  // The X caption under the labels.
  EXPECT_GT(countNot(img, QRect(kLeft + 230, kTop + 300 + 18, 80, 12), bg), 0);
}

TEST_F(PaintTest, PeakLabelStandsAboveItsApexAndReadoutTopRight) {
  auto d = make(500, 300, 1000);
  d->m_bFromFile = 1;
  d->m_bShowReadout = 1;
  for (int i = 0; i < 300; ++i) d->m_vSamples.push_back(i >= 140 && i <= 160 ? 40.0f : 5.0f);
  PeakResult p;
  p.lStart = 140;
  p.lEnd = 160;
  p.fRetTime = 2.5f;
  p.fHeight = 35.0f;
  d->m_vPeaks.push_back(p);
  const QImage img = render(*d);
  EXPECT_EQ(ChromPainter(*d).peakLabel(p, 1), "(1) 2.500");
  // Rotated text reads upwards from (x - 5, y - 7) above the apex.
  const QPoint apex = dev(*d, d->TimeToX(2.5f), d->ValueToY(40.0f));
  EXPECT_GT(kvtest::countDark(img, QRect(apex.x() - 16, apex.y() - 70, 14, 60)), 10);
  EXPECT_EQ(kvtest::countDark(img, QRect(apex.x() - 16, apex.y() + 20, 14, 40)), 0);
  // The readout ends near the right edge at the top of the plot.
  EXPECT_GT(kvtest::countDark(img, QRect(kLeft + 300, kTop + 5, 200, 14)), 10);
}

TEST_F(PaintTest, ComponentMarkersAndTheirDrag) {
  ViewOptionMask |= viewopt::CompTable;
  auto d = make(500, 300, 1000);
  d->m_bFromFile = 1;
  d->m_vSamples.assign(300, 5.0f);
  d->m_pParam = &d->m_Param;
  d->m_Param.Components.resize(3);
  d->m_Param.Components[0].RetTime = 1.0f;
  d->m_Param.Components[1].RetTime = 2.5f;
  d->m_Param.Components[2].RetTime = 9.0f;
  d->m_fXMin = 1.5f;  // the view starts after the first row
  d->m_fXMax = 6.5f;
  d->UpdateFirstIndex();
  d->UpdateScale();
  const QImage img = render(*d);
  ASSERT_EQ(d->m_vCompMarks.size(), 1u);
  EXPECT_EQ(d->m_vCompMarks[0].row, 1);
  const kv::Point m = d->m_vCompMarks[0].at;
  EXPECT_TRUE(colourNear(img, kLeft + m.x, kTop + m.y - 5, qRgb(255, 0, 255), 0));
  ASSERT_EQ(d->HitComponentMark({m.x + 3, m.y - 4}), 1);
  float t = 0;
  EXPECT_EQ(d->DropComponentMark({d->TimeToX(3.2f), m.y}, &t), 1);
  EXPECT_NEAR(d->m_Param.Components[1].RetTime, 3.2f, 0.01f);
  EXPECT_FLOAT_EQ(d->m_Param.Components[0].RetTime, 1.0f);
}

TEST_F(PaintTest, TimeMarkerWithOnlyT2) {
  auto d = make(500, 300, 1000);
  d->m_bFromFile = 1;
  d->m_vSamples.assign(300, 5.0f);
  d->m_bShowMarks = 1;
  d->m_lT2 = 120;
  const QImage img = render(*d);
  const int x = kLeft + d->SampleToX(120);
  EXPECT_GT(countColour(img, QRect(x, kTop, 1, 300), qRgb(0, 128, 0)), 100);
}

}  // namespace
