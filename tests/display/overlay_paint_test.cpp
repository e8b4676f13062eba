// What the overlay paints: each curve in its colour at its offsets, long curves decimated
// exactly as a per-column search would draw them, checked against reference pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "display/ui/multi_chrom_painter.h"
#include "display/repeat_table.h"
#include "display/view_options.h"
#include "tests/display/overlay_fixture.h"
#include "tests/display/pixel_probe.h"
#include "tests/support/render_check.h"
#include "tests/ui/qt_test_env.h"

using kvtest::colourNear;
using kvtest::countColour;
using kvtest::rgbOf;

namespace {

constexpr int kLeft = 50, kTop = 15, kW = 500, kH = 300;

// Draws every shown curve with a search of its samples column by column, not its pyramid.
class ScanningPainter : public kv::ChromPainter {
 public:
  explicit ScanningPainter(kv::MultiChromDisplay& d) : ChromPainter(d), m_(d) {}
  void DrawOverlayCurves(plat::ui::Dc& dc) override {
    for (int i = 0; i < m_.curveCount(); ++i) {
      const kv::OverlayCurve& c = m_.m_vCurves[static_cast<std::size_t>(i)];
      if (!c.info.bShow) continue;
      const kv::MultiChromDisplay::CurveFrame f(m_, i);
      DrawCurve(dc, c.samples, c.info.crColor, f.x, f.y, nullptr);
      DrawBaseLines(dc, c.baseLines, c.dropLines, f.x, f.y);
    }
  }

 private:
  kv::MultiChromDisplay& m_;
};

class OverlayPaintTest : public kvtest::OverlayTest {
 protected:
  void SetUp() override {
    kvtest::qtApp();
    kv::ViewOptionMask = kv::viewopt::Grid | kv::viewopt::Baseline | kv::viewopt::NoPeakInfo;
  }
  void TearDown() override { kv::ViewOptionMask = 0x1C6; }

  void view(float xMin, float xMax, float yMin, float yMax) {
    d_.setPlotSize(kW, kH);
    d_.SetRanges(xMin, xMax, yMin, yMax);
    d_.UpdateFirstIndex();
  }
  template <typename Painter = kv::MultiChromPainter>
  QImage render() {
    QImage img(kW + 62, kH + 47, QImage::Format_RGB32);
    img.fill(rgbOf(d_.m_crBack));
    plat::ui::Dc dc(&img);
    Painter(d_).OnDrawChart(dc, kLeft, kTop);
    return img;
  }
  // The margins hold the axis texts, whose fonts differ between machines.
  static kv::test::RenderTolerance plotOnly() {
    return {0,
            0,
            {QRect(0, 0, kLeft, kTop + kH + 47), QRect(0, 0, kW + 62, kTop),
             QRect(0, kTop + kH, kW + 62, 47), QRect(kLeft + kW, 0, 12, kTop + kH + 47)}};
  }
  QPoint dev(int x, int y) const { return {kLeft + x, kTop + kH + y}; }

  kv::MultiChromDisplay d_;
};

// A Gaussian peak of height h at sample c, width w samples, over a base level.
std::vector<float> peaked(int n, float base, int c, float w, float h) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float u = static_cast<float>(i - c) / w;
    v[static_cast<std::size_t>(i)] = base + h * std::exp(-0.5f * u * u);
  }
  return v;
}

TEST_F(OverlayPaintTest, ThreeRunsInTheirColoursAndOffsets) {
  const kv::BaseLineMap base{{{100, 300}, kv::BaseLine{100, 300, 10.0f, 16.0f}}};
  const std::string a = writeSrc("a.src", peaked(600, 10, 200, 15, 60), 500, {}, base);
  const std::string b = writeSrc("b.src", peaked(600, 10, 220, 15, 50), 500);
  const std::string c = writeSrc("c.src", peaked(600, 10, 240, 15, 40), 500);
  ASSERT_EQ(d_.AddMultiCurve(a, 0x8080FF, {}, 0, 0, 1), kv::AddCurveResult::Added);
  ASSERT_EQ(d_.AddMultiCurve(b, 0x404080, {}, 30.0f, 0, 1), kv::AddCurveResult::Added);
  ASSERT_EQ(d_.AddMultiCurve(c, 0x00FF00, {}, 0, 15.0f, 1), kv::AddCurveResult::Added);
  view(0, 5, 0, 100);
  const QImage img = render();
  EXPECT_TRUE(kv::test::matchesReference(img, "overlay_three_runs", plotOnly()));

  // Run 2 starts 30 s (one division of 0.5 min) to the right; run 3 stands 15 higher.
  const QPoint start2 = dev(d_.TimeToX(0.5f), d_.ValueToY(10.0f));
  EXPECT_TRUE(colourNear(img, start2.x(), start2.y(), rgbOf(0x404080), 1));
  EXPECT_EQ(
      countColour(img, QRect(dev(0, -kH).x(), kTop, d_.TimeToX(0.5f) - 2, kH), rgbOf(0x404080)), 0);
  const QPoint apex3 = dev(d_.SampleToX(240), d_.ValueToY(40.0f + 10.0f + 15.0f));
  EXPECT_TRUE(colourNear(img, apex3.x(), apex3.y(), rgbOf(0x00FF00), 1));
  // A hidden run is not drawn.
  d_.SetCurveParams(1, "b.src", 0x404080, 30.0f, 0, 0, 0);
  EXPECT_EQ(countColour(render(), QRect(kLeft, kTop, kW, kH), rgbOf(0x404080)), 0);
}

TEST_F(OverlayPaintTest, AnXOffsetOnALaterPageStartsAtTheLeftEdge) {
  // Sample i has the value i / 10: the sample at the left edge tells where the run starts.
  std::vector<float> v(2400);
  for (int i = 0; i < 2400; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i) / 10.0f;
  ASSERT_EQ(d_.AddMultiCurve(writeSrc("r.src", v, 500), 0xFF00FF, {}, 30.0f, 0, 1),
            kv::AddCurveResult::Added);
  view(1.0f, 3.0f, 0, 300);  // the page starts 60 s in: sample 60 of the run is at its edge
  ASSERT_EQ(d_.m_lFirst, 120);
  const QImage img = render();
  const QPoint edge = dev(0, d_.ValueToY(6.0f));
  EXPECT_TRUE(colourNear(img, edge.x(), edge.y(), rgbOf(0xFF00FF), 1));
  const QPoint later = dev(d_.TimeToX(2.0f), d_.ValueToY(18.0f));  // 2 min: sample 180
  EXPECT_TRUE(colourNear(img, later.x(), later.y(), rgbOf(0xFF00FF), 1));
  EXPECT_EQ(d_.m_lFirst, 120);  // the drawing left the control's first index as it was
}

TEST_F(OverlayPaintTest, LongRunsAreDrawnFromTheirPyramidsAsASearchWouldDrawThem) {
  // Three runs of 200000 samples at 50 ms (about 167 min): 400 samples per pixel column.
  for (int k = 0; k < 3; ++k) {
    std::vector<float> v(200000);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double t = static_cast<double>(i);
      v[i] = static_cast<float>(5.0 + 3.0 * k + 0.5 * std::sin(t * 0.37 + k) +
                                70.0 * std::exp(-std::pow((t - 30000.0 * (k + 1)) / 900.0, 2)));
    }
    v[123457 + static_cast<std::size_t>(k)] = 95.0f - 5.0f * static_cast<float>(k);  // spikes
    ASSERT_EQ(d_.AddMultiCurve(writeSrc("long" + std::to_string(k) + ".src", v, 50),
                               kv::kOverlayColours[static_cast<std::size_t>(k)], {},
                               static_cast<float>(k) * 90.0f, 0, 1),
              kv::AddCurveResult::Added);
  }
  d_.setPlotSize(kW, kH);
  d_.OnZoom(kv::cmd::FullView);
  ASSERT_GT(d_.m_nSamplesPerPixel, 100);
  const QImage full = render();
  EXPECT_TRUE(kv::test::matchesReference(full, "overlay_long_full", plotOnly()));
  EXPECT_EQ(full, render<ScanningPainter>());

  view(100.0f, 110.0f, 0, 100);  // ten minutes around the spikes
  const QImage zoomed = render();
  EXPECT_TRUE(kv::test::matchesReference(zoomed, "overlay_long_zoomed", plotOnly()));
  EXPECT_EQ(zoomed, render<ScanningPainter>());
}

}  // namespace
