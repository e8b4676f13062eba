#pragma once
// A picture loaded from a file, from memory or from the program's resources with the
// platform's picture reader (BMP, JPEG, PNG, GIF, icons), sized for the window it is shown in
// and painted stretched into a rectangle. Loads that fail leave the picture as it was.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace plat::ui {

class CPictureFile {
 public:
  // The whole file; false (the picture unchanged) when it cannot be read or is empty.
  bool LoadFromFile(const QWidget* window, const QString& path);
  // A picture among the program's resources (":/name"); false when there is none.
  bool LoadFromResource(const QWidget* window, const QString& name);
  // The common loader: an unreadable picture leaves the object empty.
  bool LoadFromMemory(const QWidget* window, const QByteArray& bytes);
  // The whole picture stretched into the rectangle; nothing when empty.
  void Render(QPainter& painter, const QRect& rect) const;

  bool empty() const { return picture_.isNull(); }
  // The picture's size in pixels of the window it was loaded for (its physical size at the
  // window's resolution).
  int width() const { return width_; }
  int height() const { return height_; }

  // A length in hundredths of a millimetre at `dpi`, rounded.
  static int himetricToPixels(int himetric, int dpi);

 private:
  QImage picture_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace plat::ui
