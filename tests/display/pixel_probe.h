#pragma once
// Looks for colours in rendered pictures: a curve through a pixel, text in a rectangle.
#include <QImage>
#include <QRect>

#include <cstdint>

namespace kvtest {

inline QRgb rgbOf(std::uint32_t colorref) {
  return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// Pixels of exactly this colour inside the rectangle (clipped to the image).
inline int countColour(const QImage& img, QRect r, QRgb c) {
  r = r.intersected(img.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
  return n;
}

// Pixels that differ from the background inside the rectangle.
inline int countNot(const QImage& img, QRect r, QRgb background) {
  r = r.intersected(img.rect());
  return static_cast<int>(r.width()) * r.height() - countColour(img, r, background);
}

// Dark pixels (text, whatever its smoothing) inside the rectangle.
inline int countDark(const QImage& img, QRect r) {
  r = r.intersected(img.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 110) ++n;
  return n;
}

// The colour appears within `radius` pixels of (x, y).
inline bool colourNear(const QImage& img, int x, int y, QRgb c, int radius = 1) {
  return countColour(img, QRect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1), c) > 0;
}

}  // namespace kvtest
