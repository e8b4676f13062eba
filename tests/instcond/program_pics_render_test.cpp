// The program plots as the condition pages draw them: the gradient's stacked bands with their
// legend and cursor, and the wavelength staircase, against reference pictures (the axis texts
// left out, since fonts differ between machines) and at points whose colour the program fixes.
#include <gtest/gtest.h>

#include "instcond/ui/condition_host.h"
#include "instcond/ui/gradient_pic.h"
#include "instcond/ui/wave_prog_pic.h"
#include "tests/support/render_check.h"
#include "tests/ui/qt_test_env.h"

namespace {

constexpr QSize kSize(420, 200);

QRgb rgbOf(std::uint32_t colorref) {
  return qRgb(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

// The margins and the legend hold texts.
kv::test::RenderTolerance plotOnly(const kv::CDrawBasePic& p) {
  const int left = p.m_nLeftMargin, bottom = p.m_nBottomMargin, right = p.m_nRightMargin;
  return {
      0,
      0,
      {QRect(0, 0, left, kSize.height()), QRect(0, kSize.height() - bottom, kSize.width(), bottom),
       QRect(kSize.width() - right, 0, right, kSize.height())}};
}

kv::PumpGradStep flow(float t, float a, float b) { return {t, 1.0f, 0, 0, {a, b, 0, 0}}; }

TEST(ProgramPics, GradientBandsOfABinaryProgram) {
  kvtest::Sandbox box;
  kv::CGradientPic pic;
  pic.SetProgram({flow(0, 30, 70), {5, 1.0f, 1, 0, {0, 0, 0, 0}}, flow(10, 80, 20)});
  const QImage img = pic.Redraw(kSize);
  EXPECT_TRUE(kv::test::matchesReference(img, "gradient_binary", plotOnly(pic)));
  // Inside the plot: A below its boundary, B above it; the ramp starts at 5 min from 30 %.
  const auto at = [&](float minutes, float percent) {
    return img.pixel(pic.m_nLeftMargin + pic.XToPixel(minutes),
                     kSize.height() - pic.m_nBottomMargin + pic.YToPixel(percent));
  };
  EXPECT_EQ(at(2.5f, 15), rgbOf(pic.m_crCurves[0]));
  EXPECT_EQ(at(2.5f, 60), rgbOf(pic.m_crCurves[1]));
  EXPECT_EQ(at(7.5f, 50), rgbOf(pic.m_crCurves[0])) << "half way up the ramp to 80 %";
  EXPECT_EQ(at(7.5f, 60), rgbOf(pic.m_crCurves[1]));
  EXPECT_FLOAT_EQ(pic.m_fXMax, 10.0f);
}

TEST(ProgramPics, GradientCursorIsARedLine) {
  kvtest::Sandbox box;
  kv::CGradientPic pic;
  pic.SetCursorTime(4.0f);
  pic.SetProgram({flow(0, 50, 50), flow(10, 50, 50)});
  const QImage img = pic.Redraw(kSize);
  const int x = pic.m_nLeftMargin + pic.XToPixel(4.0f);
  EXPECT_EQ(img.pixel(x, kSize.height() - pic.m_nBottomMargin + pic.YToPixel(25)), qRgb(255, 0, 0));
  EXPECT_TRUE(pic.hasTimer(kv::kGradientCursorTimer)) << "the first drawing starts the timer";
  // The last ticks: the cursor stops at the end time.
  pic.SetCursorTime(9.9f);
  kv::conditionHost().anyAcquiring = [] { return true; };
  pic.OnCursorTimer();
  kv::conditionHost() = {};
  EXPECT_FLOAT_EQ(pic.cursor().time(), 10.0f);
  EXPECT_FALSE(pic.hasTimer(kv::kGradientCursorTimer));
}

TEST(ProgramPics, WavelengthStaircase) {
  kvtest::Sandbox box;
  kv::CWaveProgPic pic;
  pic.SetProgram({{100, 254, 0}, {200, 280, 0}, {150, 254, 0}});
  const QImage img = pic.Redraw(kSize);
  EXPECT_TRUE(kv::test::matchesReference(img, "wave_program", plotOnly(pic)));
  EXPECT_FLOAT_EQ(pic.m_fXMax, 500.0f);
  const auto at = [&](float s, float nm) {
    return img.pixel(pic.m_nLeftMargin + pic.XToPixel(s),
                     kSize.height() - pic.m_nBottomMargin + pic.YToPixel(nm));
  };
  const QRgb blue = qRgb(0, 0, 255);
  EXPECT_EQ(at(50, 254), blue);
  EXPECT_EQ(at(200, 280), blue);
  EXPECT_EQ(at(400, 254), blue);
  EXPECT_NE(at(470, 254), blue) << "the program ends at 450 s";
}

}  // namespace
