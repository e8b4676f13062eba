// Pictures from files and memory: their size at the window's resolution, loads that fail and
// leave the picture as it was, and painting stretched into a rectangle.
#include "plat/ui/picture_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include "tests/ui/qt_test_env.h"

namespace {

using plat::ui::CPictureFile;

// A PNG of w x h pixels in one colour, stating dots per metre when given.
QByteArray png(int w, int h, QColor colour, int dotsPerMeter = 0) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  if (dotsPerMeter > 0) {
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
  }
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

TEST(PictureFile, HimetricAtTheScreensResolution) {
  EXPECT_EQ(CPictureFile::himetricToPixels(2540, 96), 96);
  EXPECT_EQ(CPictureFile::himetricToPixels(2540, 120), 120);
  EXPECT_EQ(CPictureFile::himetricToPixels(0, 96), 0);
}

TEST(PictureFile, SizeFollowsThePicturesOwnResolution) {
  kvtest::Sandbox box;
  CPictureFile p;
  // 192 pixels at 7559 dots a metre (192 dpi) are 2.54 cm: 96 pixels at 96 dpi.
  ASSERT_TRUE(p.LoadFromMemory(nullptr, png(192, 96, Qt::red, 7559)));
  EXPECT_EQ(p.width(), 96);
  EXPECT_EQ(p.height(), 48);
}

TEST(PictureFile, FailedLoadsLeaveThePictureOrEmptyIt) {
  kvtest::Sandbox box;
  const QString file = box.path() + "/p.png";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png(10, 10, Qt::blue));
  }
  CPictureFile p;
  EXPECT_TRUE(p.empty());
  ASSERT_TRUE(p.LoadFromFile(nullptr, file));
  EXPECT_FALSE(p.empty());
  EXPECT_FALSE(p.LoadFromFile(nullptr, box.path() + "/none.png"));
  EXPECT_FALSE(p.LoadFromResource(nullptr, QStringLiteral("no-such-picture")));
  EXPECT_FALSE(p.empty()) << "a file or resource that is not there changes nothing";
  EXPECT_FALSE(p.LoadFromMemory(nullptr, QByteArray("not a picture")));
  EXPECT_TRUE(p.empty()) << "an unreadable picture empties it";
  EXPECT_EQ(p.width(), 0);
}

TEST(PictureFile, RenderStretchesIntoTheRectangle) {
  kvtest::Sandbox box;
  CPictureFile p;
  ASSERT_TRUE(p.LoadFromMemory(nullptr, png(4, 4, Qt::red)));
  QImage target(20, 20, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    p.Render(painter, QRect(5, 5, 10, 10));
    CPictureFile().Render(painter, QRect(0, 0, 20, 20));  // an empty one paints nothing
  }
  EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(14, 14), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(4, 4), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::white));
}

}  // namespace
