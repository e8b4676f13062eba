/*
 * Decodes image bytes into a QImage and works out the pixel size that shows it at its physical
 * size. The file and resource loaders only fetch bytes for LoadFromMemory, which drops the old
 * picture and size before decoding. Render does not use that size: it stretches to the rectangle
 * it is given.
 */
#include "plat/ui/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace plat::ui {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kMaxPictureMB = 64;

bool readable(const QByteArray& format) {
  for (const char* ok : {"bmp", "jpeg", "jpg", "png", "gif", "ico"})
    if (format == ok) return true;
  return false;
}

}  // namespace

int CPictureFile::himetricToPixels(int himetric, int dpi) {
  // 2540 hundredths of a millimetre make an inch, so 2540 at 96 dpi gives 96 pixels.
  return int(std::lround(double(himetric) * dpi / 2540.0));
}

bool CPictureFile::LoadFromFile(const QWidget* window, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return false;
  const QByteArray bytes = f.readAll();
  if (bytes.isEmpty()) return false;
  return LoadFromMemory(window, bytes);
}

bool CPictureFile::LoadFromResource(const QWidget* window, const QString& name) {
  const QString path = name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":/") + name;
  QFile f(path);
  if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
  LoadFromMemory(window, f.readAll());
  return true;
}

bool CPictureFile::LoadFromMemory(const QWidget* window, const QByteArray& bytes) {
  picture_ = QImage();
  width_ = height_ = 0;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The limit is in megabytes; a picture that needs more makes read() return a null image.
  reader.setAllocationLimit(kMaxPictureMB);
  // Tested before read(), so formats outside the list are not decoded even if Qt has a plugin for
  // them.
  if (!readable(reader.format())) return false;
  QImage img = reader.read();
  if (img.isNull()) return false;
  picture_ = std::move(img);
  // The picture's physical size (hundredths of a millimetre) at the window's resolution.
  const int dpiX = window && window->logicalDpiX() > 0 ? window->logicalDpiX() : kScreenDpi;
  const int dpiY = window && window->logicalDpiY() > 0 ? window->logicalDpiY() : kScreenDpi;
  // A picture that states no resolution counts as one of the screen's.
  auto himetric = [](int pixels, int dotsPerMeter) {
    return dotsPerMeter > 0 ? int(std::lround(pixels * 100000.0 / dotsPerMeter))
                            : int(std::lround(pixels * 2540.0 / kScreenDpi));
  };
  // A picture 300 pixels wide at 11811 dots per metre is 2540 units wide, which makes 96 pixels on
  // a 96 dpi window and 192 at 192 dpi. Each axis uses its own resolution.
  width_ = himetricToPixels(himetric(picture_.width(), picture_.dotsPerMeterX()), dpiX);
  height_ = himetricToPixels(himetric(picture_.height(), picture_.dotsPerMeterY()), dpiY);
  return true;
}

void CPictureFile::Render(QPainter& painter, const QRect& rect) const {
  if (picture_.isNull()) return;
  painter.drawImage(rect, picture_);
}

}  // namespace plat::ui
