// The overlay's chart widget: its picture and its copy picture draw the overlaid curves (the
// display widget's own painter would leave them out), a hidden curve is not drawn, the printed
// picture takes the print size and gives the widget its own back; and the colour swatch.
#include "display/ui/multi_draw_pic.h"

#include <gtest/gtest.h>

#include "display/repeat_table.h"
#include "display/ui/color_button.h"
#include "tests/display/overlay_fixture.h"
#include "tests/display/pixel_probe.h"
#include "tests/ui/qt_test_env.h"

using kvtest::countColour;
using kvtest::rgbOf;

namespace {

class MultiDrawPicTest : public kvtest::OverlayTest {
 protected:
  MultiDrawPicTest() {
    pic_.resize(600, 350);
    for (int i = 0; i < 2; ++i) {
      std::vector<float> samples(200, 10.0f + 30.0f * float(i));
      EXPECT_EQ(pic_.AddMultiCurve(writeSrc("c" + std::to_string(i) + ".src", samples, 500),
                                   kv::kOverlayColours[std::size_t(i)], {}, 0, 0, 1),
                kv::AddCurveResult::Added);
    }
  }
  int ink(const QImage& img, int curve) const {
    return countColour(img, img.rect(), rgbOf(kv::kOverlayColours[std::size_t(curve)]));
  }
  QApplication& app_ = kvtest::qtApp();  // before the widget
  kv::CMultiDrawPic pic_;
};

TEST_F(MultiDrawPicTest, PictureAndCopyPictureDrawTheOverlaidCurves) {
  const QImage shown = pic_.renderImage();
  EXPECT_GT(ink(shown, 0), 50);
  EXPECT_GT(ink(shown, 1), 50);
  const QImage copy = pic_.CopyPicture(false);
  EXPECT_GT(ink(copy, 0), 50);
  EXPECT_GT(ink(copy, 1), 50);

  pic_.SetCurveParams(1, "c1.src", kv::kOverlayColours[1], 0, 0, 0, 1);
  EXPECT_EQ(ink(pic_.renderImage(), 1), 0);
  EXPECT_GT(ink(pic_.renderImage(), 0), 50);
}

TEST_F(MultiDrawPicTest, ThePrintedPictureHasThePrintSizeAndLeavesTheWidgetAsItWas) {
  pic_.renderImage();
  const int w = pic_.plotWidth(), h = pic_.plotHeight();
  const std::string face = pic_.GetFontName();
  const QImage printed = pic_.PictureForPrint(QSize(670, 330), "Arial");
  EXPECT_EQ(printed.size(), QSize(730, 380));
  EXPECT_GT(ink(printed, 1), 50);
  EXPECT_EQ(pic_.plotWidth(), w);
  EXPECT_EQ(pic_.plotHeight(), h);
  EXPECT_EQ(pic_.GetFontName(), face);
}

TEST(ColorButtonTest, ColourInARaisedFrame) {
  kvtest::qtApp();
  kv::CColorButton b;
  b.resize(20, 13);
  b.SetColor(0x408000);
  const QImage img = b.grab().toImage();
  ASSERT_EQ(img.size(), QSize(20, 13));
  EXPECT_EQ(img.pixel(10, 6) & 0xFFFFFF, rgbOf(0x408000) & 0xFFFFFF);
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "top-left white";
  EXPECT_EQ(img.pixel(19, 12) & 0xFFFFFF, 0x7F7F7Fu) << "bottom-right grey";
  EXPECT_EQ(img.pixel(10, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(19, 6) & 0xFFFFFF, 0x7F7F7Fu);
}

}  // namespace
