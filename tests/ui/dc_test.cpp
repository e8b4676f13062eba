// Drawing geometry on an image: GDI edges, mapping, text alignment and rotation, bitmaps.
#include <gtest/gtest.h>

#include <QImage>

#include "plat/ui/dc.h"
#include "plat/ui/printing.h"
#include "tests/support/render_check.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Draws through Dc onto small white images and reads the pixels back, mostly at the borders where
// GDI's rules on edges matter. Exact pixels are compared for shapes, while text, whose glyphs
// depend on the installed fonts, is judged by the box around its ink. A painter must be finished
// before its image is read, so most tests close a scope around the Dc first. The remaining checks
// cover mapping, regions, bitmap bytes, icon strips and unit conversion.
QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}
// Grey is a weighted mean, so strong colours count as dark too: pure red comes to 87, below the
// 128 limit.
bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }
// Starts from a null rectangle and unites it with each dark pixel, so an image without ink gives
// an empty box. right() and bottom() are the last inked column and row.
QRect inkBox(const QImage& img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (dark(img, x, y)) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(Dc, ShapesLeaveOutRightBottomEdgesAndLineEnds) {
  kvtest::qtApp();
  QImage img = blank(20, 20);
  {
    Dc dc(&img);
    // Covers pixels 2 to 5 each way; column 6 and row 6 stay white.
    dc.rectangle(2, 2, 6, 6);
    dc.moveTo(0, 10);
    dc.lineTo(5, 10);
    // Three wide and two high from (10, 10): the last red pixel is (12, 11), and (13, 11) is
    // already outside.
    dc.fillSolidRect(QRect(10, 10, 3, 2), RGB(255, 0, 0));
    // The first colour goes to the top and left edges, the second to the bottom and right, so the
    // corner (17, 5) is blue.
    dc.draw3dRect(QRect(14, 2, 4, 4), 0, RGB(0, 0, 255));
  }
  EXPECT_TRUE(dark(img, 2, 2));
  EXPECT_TRUE(dark(img, 5, 5));
  EXPECT_TRUE(dark(img, 5, 2));
  EXPECT_FALSE(dark(img, 6, 2));
  EXPECT_FALSE(dark(img, 2, 6));
  EXPECT_FALSE(dark(img, 3, 3)) << "the white brush fills the inside";
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(dark(img, x, 10)) << x;
  EXPECT_FALSE(dark(img, 5, 10)) << "lineTo leaves out its end pixel";
  EXPECT_EQ(img.pixel(12, 11), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(13, 11), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(14, 2), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(17, 5), qRgb(0, 0, 255));
  EXPECT_EQ(toQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
  EXPECT_EQ(RGB(255, 0, 0), 0x0000FFu);
}

// Lines, pens, outlines and fills in one small scene, pixel for pixel against fixtures/
// dc_scene.png. The text's box is left out of that comparison (fonts differ between machines) and
// checked on its own.
TEST(Dc, SceneMatchesItsReference) {
  kvtest::qtApp();
  QImage img = blank(96, 64);
  const QRect textBox(2, 40, 60, 23);
  {
    Dc dc(&img);
    dc.moveTo(2, 2);
    dc.lineTo(93, 2);
    dc.moveTo(2, 5);
    dc.lineTo(40, 33);
    dc.selectPen({PS_DASH, 1, RGB(0, 0, 255)});
    dc.moveTo(2, 37);
    dc.lineTo(93, 37);
    dc.selectPen({PS_SOLID, 2, RGB(0, 128, 0)});
    dc.selectBrush({false, RGB(255, 255, 0)});
    dc.rectangle(44, 6, 70, 30);
    dc.selectPen({PS_SOLID, 1, RGB(0, 0, 0)});
    dc.ellipse(72, 6, 93, 27);
    // A five-pointed star filled odd-even: its middle stays open.
    dc.selectBrush({false, RGB(255, 0, 0)});
    dc.polygon({{12, 32}, {20, 8}, {28, 32}, {8, 17}, {32, 17}});
    dc.selectBrush({true, 0});
    dc.roundRect(34, 8, 42, 30, 6, 6);
    dc.fillSolidRect(QRect(64, 40, 30, 22), RGB(0, 160, 160));
    dc.frameRect(QRect(66, 42, 26, 18), RGB(0, 0, 0));
    dc.setPixel(79, 51, RGB(255, 255, 255));
    dc.setBkMode(TRANSPARENT);
    Font font;
    // As in GDI, a negative height asks for the size of the characters themselves, without the
    // line's internal leading.
    font.height = -12;
    dc.selectFont(font);
    dc.textOut(textBox.left() + 2, textBox.top() + 2, QStringLiteral("Ab 12"));
  }
  EXPECT_TRUE(kv::test::matchesReference(img, "dc_scene", {.ignore = {textBox}}));
  // The copy has its own origin, so the text, drawn 2 pixels inside the box, must not have ink
  // left of 2 or above 2.
  const QRect ink = inkBox(img.copy(textBox));
  EXPECT_FALSE(ink.isEmpty()) << "the text is drawn";
  EXPECT_GE(ink.left(), 2);
  EXPECT_GE(ink.top(), 2);
  EXPECT_LT(ink.right(), textBox.width() - 1) << "and stays inside its box";
  EXPECT_LT(ink.bottom(), textBox.height() - 1);
}

TEST(Dc, AnisotropicMappingAndInversion) {
  kvtest::qtApp();
  QImage img = blank(200, 200);
  Dc dc(&img);
  dc.setMapMode(MM_ANISOTROPIC);
  dc.setWindowExt(100, 100);
  // Logical units are scaled by 96/100 and the y axis is turned round: x = 25 gives 10 + 24 = 34,
  // and y = 100 gives 150 - 96 = 54.
  dc.setViewportExt(96, -96);  // y up
  dc.setViewportOrg(10, 150);
  EXPECT_EQ(dc.toDevice(0, 0), QPoint(10, 150));
  EXPECT_EQ(dc.toDevice(100, 100), QPoint(106, 54));
  EXPECT_EQ(dc.toDevice(25, 0), QPoint(34, 150));
  EXPECT_EQ(dc.toLogical(106, 54), QPoint(100, 100));
  dc.setMapMode(MM_TEXT);
  dc.setViewportOrg(0, 0);
  dc.invertRect(QRect(0, 0, 2, 2));
  // The Dc is still alive here, so its painter is ended by hand before the pixels are read.
  dc.painter().end();
  EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255));
}

TEST(Dc, TextAlignsOnItsReferencePointAndTurnsUpwards) {
  kvtest::qtApp();
  QImage img = blank(200, 200);
  {
    Dc dc(&img);
    dc.setBkMode(TRANSPARENT);
    dc.selectFont(Font{-20, 0, 400, false, "Arial"});
    // Makes (100, 20) the top right corner of the text, so its ink lies left of 100 and below 20.
    dc.setTextAlign(TA_RIGHT | TA_TOP);
    dc.textOut(100, 20, "HHHH");
  }
  QRect box = inkBox(img);
  EXPECT_LE(box.right(), 100);
  EXPECT_GT(box.width(), 20);
  EXPECT_GE(box.top(), 20);
  img = blank(200, 200);
  {
    Dc dc(&img);
    dc.setBkMode(TRANSPARENT);
    // The escapement counts tenths of a degree anticlockwise, so 900 is a quarter turn and the
    // text climbs from y = 150.
    dc.selectFont(Font{-20, 900, 400, false, "Arial"});
    dc.textOut(100, 150, "HHHH");
  }
  box = inkBox(img);
  EXPECT_GT(box.height(), box.width()) << "escapement 900 reads upwards";
  EXPECT_LE(box.bottom(), 150);
  QRect r(0, 0, 50, 0);
  Dc dc(&img);
  dc.selectFont(Font{-12, 0, 400, false, ""});
  // DT_CALCRECT draws nothing; it keeps the width of 50 for wrapping and writes the needed height
  // into `r`.
  dc.drawText("a long text that wraps", r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(r.height(), 12);
}

TEST(Dc, Dib24IsBottomUpWithPaddedRows) {
  QImage img(3, 2, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(1, 2, 3));     // top row
  img.setPixel(0, 1, qRgb(10, 20, 30));  // bottom row comes first
  const auto dib = toDib24(img);
  // A 40-byte header, then two rows of 3 * 3 = 9 bytes, each padded to 12 because rows end on a
  // multiple of four.
  ASSERT_EQ(dib.size(), 40u + 2 * 12);
  EXPECT_EQ(dib[0], 40);
  EXPECT_EQ(dib[4], 3);
  EXPECT_EQ(dib[8], 2);
  EXPECT_EQ(dib[14], 24);
  // Pixels are stored blue, green, red, so (10, 20, 30) reads backwards. The top row follows at 40
  // + 12 = 52.
  EXPECT_EQ(dib[40], 30);
  EXPECT_EQ(dib[41], 20);
  EXPECT_EQ(dib[42], 10);
  EXPECT_EQ(dib[52], 3);
  EXPECT_EQ(substituteFace("宋体"), "Noto Serif CJK SC");
  EXPECT_EQ(substituteFace("Courier New"), "Liberation Mono");
}

TEST(Dc, RegionsHitTestAndStripsCut) {
  kvtest::qtApp();
  Region e = Region::elliptic(0, 0, 20, 10);
  EXPECT_TRUE(e.contains(10, 5));
  EXPECT_FALSE(e.contains(0, 0));
  Region ring = Region::rect(0, 0, 10, 10).subtract(Region::rect(2, 2, 8, 8));
  EXPECT_TRUE(ring.contains(1, 1));
  EXPECT_FALSE(ring.contains(5, 5));
  EXPECT_FALSE(Region::rect(0, 0, 10, 10).contains(10, 5)) << "right edge excluded";
  ring.offset(100, 0);
  EXPECT_TRUE(ring.contains(101, 1));
  Region tri = Region::polygon({{0, 0}, {10, 0}, {0, 10}});
  EXPECT_TRUE(tri.contains(2, 2));
  EXPECT_FALSE(tri.contains(9, 9));

  QImage strip(48, 16, QImage::Format_RGB32);
  strip.fill(qRgb(192, 192, 192));
  // Column 20 falls in the second 16-pixel icon, at its column 20 - 16 = 4.
  strip.setPixel(20, 3, qRgb(255, 0, 0));
  const auto icons = cutImageStrip(strip, 16, RGB(192, 192, 192));
  ASSERT_EQ(icons.size(), 3u);
  const QImage second = icons[1].pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0) << "the mask colour is transparent";
  EXPECT_EQ(second.pixel(4, 3), qRgb(255, 0, 0));
  // The unit is a hundredth of an inch, rounded to the nearest: 201 / 25.4 * 100 = 791.3 and 288 /
  // 25.4 * 100 = 1133.9.
  EXPECT_EQ(reportUnitsFromMm(201), 791);
  EXPECT_EQ(reportUnitsFromMm(288), 1134);
}

}  // namespace
