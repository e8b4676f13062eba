#pragma once
// The drawing API of views, charts and reports: integer logical coordinates, GDI-like mapping,
// pens, brushes, fonts and shapes over a QPainter on an image, a widget or a printer.
// No antialiasing. Colours are COLORREF (0x00BBGGRR) everywhere but here.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class QPaintDevice;
class QImage;

namespace plat::ui {

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
  return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }
inline QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Fixed system colours.
namespace syscolor {
constexpr COLORREF Face = 0xF0F0F0, Text = 0, Highlight = 0xFFFFFF, Shadow = 0xA0A0A0,
                   DarkShadow = 0x696969, Light = 0xE3E3E3;
}

// Pen styles.
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5,
              PS_INSIDEFRAME = 6, PS_USERSTYLE = 7;
// Text alignment of textOut.
constexpr unsigned TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
                   TA_BASELINE = 24;
// drawText flags.
constexpr unsigned DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100,
                   DT_CALCRECT = 0x400;
// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Mapping modes.
constexpr int MM_TEXT = 1, MM_ANISOTROPIC = 8;

struct Pen {
  int style = PS_SOLID;
  int width = 1;  // logical units; 0 = one pixel
  COLORREF color = 0;
};

struct Brush {
  bool hollow = false;  // hollow and the stock null brush fill nothing
  COLORREF color = 0xFFFFFF;
};

struct Font {
  int height = 0;      // > 0 cell height, < 0 em height, logical units; 0 = 12 px
  int escapement = 0;  // tenths of a degree; 900 reads upwards
  int weight = 400;
  bool italic = false;
  QString face;
};

// The font family that stands in for a Windows face name.
QString substituteFace(const QString& face);

class Dc {
 public:
  // Paints on the device for the Dc's lifetime (inside paintEvent for widgets).
  explicit Dc(QPaintDevice* device);
  ~Dc();
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  QPainter& painter() { return painter_; }
  int dpiX() const;
  int dpiY() const;

  // Mapping: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg, rounded.
  void setMapMode(int mode);
  int mapMode() const { return mapMode_; }
  void setWindowOrg(int x, int y) { winOrg_ = {x, y}; }
  void setWindowExt(int cx, int cy);
  void setViewportOrg(int x, int y) { vpOrg_ = {x, y}; }
  void setViewportExt(int cx, int cy);
  QPoint viewportOrg() const { return vpOrg_; }
  QPoint toDevice(int x, int y) const;
  QPoint toDevice(QPoint p) const { return toDevice(p.x(), p.y()); }
  QPoint toLogical(int dx, int dy) const;
  int toDeviceWidth(int logical) const;   // |x scale| applied
  int toDeviceHeight(int logical) const;  // |y scale| applied

  Pen selectPen(const Pen& p);
  Brush selectBrush(const Brush& b);
  Font selectFont(const Font& f);
  const Pen& pen() const { return pen_; }
  const Brush& brush() const { return brush_; }
  const Font& font() const { return font_; }

  COLORREF setTextColor(COLORREF c);
  COLORREF setBkColor(COLORREF c);
  int setBkMode(int mode);
  unsigned setTextAlign(unsigned flags);

  // Shapes, as GDI draws them: rectangles exclude their right and bottom edges, lineTo leaves
  // out its end pixel, polygons fill odd-even.
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  QPoint currentPosition() const { return cur_; }
  void rectangle(int l, int t, int r, int b);
  void ellipse(int l, int t, int r, int b);
  void roundRect(int l, int t, int r, int b, int cw, int ch);
  void polygon(const std::vector<QPoint>& pts);
  void polyline(const std::vector<QPoint>& pts);
  void fillSolidRect(const QRect& logical, COLORREF c);
  void draw3dRect(const QRect& logical, COLORREF topLeft, COLORREF bottomRight);
  void frameRect(const QRect& logical, COLORREF c);
  // Inverts the pixels of an image (difference with white); nothing on other devices.
  void invertRect(const QRect& logical);
  void setPixel(int x, int y, COLORREF c);

  // Text at a reference point with the current alignment.
  void textOut(int x, int y, const QString& s);
  // Text in a rectangle; DT_CALCRECT only measures (the rectangle grows to fit). The height.
  int drawText(const QString& s, QRect& logical, unsigned flags);
  QSize textExtent(const QString& s);  // logical units

  // Clipping in logical coordinates (empty rectangle: none).
  void setClip(const QRect& logical);
  void clearClip();

 private:
  QRect deviceRect(int l, int t, int r, int b) const;
  void applyPen(bool closedShape, QRect* shape = nullptr);
  void applyBrush();
  void applyFont();
  void textCell(const QString& s, QPoint ref, bool rotate);

  QPainter painter_;
  QPaintDevice* device_;
  int mapMode_ = MM_TEXT;
  QPoint winOrg_{0, 0}, vpOrg_{0, 0};
  QSize winExt_{1, 1}, vpExt_{1, 1};
  Pen pen_;
  Brush brush_;
  Font font_;
  COLORREF textColor_ = 0, bkColor_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  unsigned textAlign_ = TA_LEFT | TA_TOP;
  QPoint cur_{0, 0};
};

// Areas in device pixels for hit tests, fills, clips and window shapes (QWidget::setMask).
// Rectangle-based shapes exclude their right and bottom edges, as GDI's do.
class Region {
 public:
  Region() = default;
  static Region rect(int l, int t, int r, int b);
  static Region elliptic(int l, int t, int r, int b);
  static Region roundRect(int l, int t, int r, int b, int cw, int ch);
  static Region polygon(const std::vector<QPoint>& pts);  // odd-even filling
  Region& offset(int dx, int dy);
  Region& subtract(const Region& other);
  Region& unite(const Region& other);
  bool contains(int x, int y) const { return region_.contains(QPoint(x, y)); }
  bool isEmpty() const { return region_.isEmpty(); }
  void fill(Dc& dc, COLORREF c) const;
  void clip(Dc& dc) const;
  const QRegion& qregion() const { return region_; }

 private:
  explicit Region(QRegion r) : region_(std::move(r)) {}
  QRegion region_;
};

// Cuts an image strip into square images of `size` pixels; pixels of the mask colour become
// transparent (0xC0C0C0, 0xFF00FF or white, as COLORREF).
std::vector<QIcon> cutImageStrip(const QImage& strip, int size, COLORREF mask);

// A 24-bit bottom-up device-independent bitmap: 40-byte info header, then B,G,R rows padded to 4.
std::vector<std::uint8_t> toDib24(const QImage& img);
// Copies a picture to the clipboard.
void copyImage(const QImage& img);

}  // namespace plat::ui
