#include "plat/ui/dc.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace plat::ui {

QString substituteFace(const QString& face) {
  static const std::pair<const char*, const char*> map[] = {
      {"宋体", "Noto Serif CJK SC"},
      {"仿宋体", "Noto Serif CJK SC"},
      {"仿宋", "Noto Serif CJK SC"},
      {"楷体", "Noto Serif CJK SC"},
      {"Times New Roman", "Liberation Serif"},
      {"黑体", "Noto Sans CJK SC"},
      {"Arial", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"System", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
  };
  for (auto [from, to] : map)
    if (face.compare(QString::fromUtf8(from), Qt::CaseInsensitive) == 0)
      return QString::fromUtf8(to);
  return face.isEmpty() ? QStringLiteral("Noto Sans CJK SC") : face;
}

Dc::Dc(QPaintDevice* device) : painter_(device), device_(device) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

Dc::~Dc() {
  if (painter_.isActive()) painter_.end();
}

int Dc::dpiX() const { return device_->logicalDpiX(); }
int Dc::dpiY() const { return device_->logicalDpiY(); }

void Dc::setMapMode(int mode) {
  mapMode_ = mode;
  if (mode == MM_TEXT) {
    winExt_ = {1, 1};
    vpExt_ = {1, 1};
  }
}

void Dc::setWindowExt(int cx, int cy) {
  if (mapMode_ == MM_ANISOTROPIC && cx && cy) winExt_ = {cx, cy};
}
void Dc::setViewportExt(int cx, int cy) {
  if (mapMode_ == MM_ANISOTROPIC && cx && cy) vpExt_ = {cx, cy};
}

namespace {
// Mapped coordinates are worked out in floating point and kept within a band that Qt's integer
// geometry can add and subtract in, far beyond any device: a damaged file's absurd position
// then lies just far off the page instead of wrapping around.
constexpr double kCoordLimit = 1 << 29;
int toCoordinate(double v) {
  return std::isnan(v) ? 0 : int(std::lround(std::clamp(v, -kCoordLimit, kCoordLimit)));
}
}  // namespace

QPoint Dc::toDevice(int x, int y) const {
  const double dx = (double(x) - winOrg_.x()) * vpExt_.width() / winExt_.width() + vpOrg_.x();
  const double dy = (double(y) - winOrg_.y()) * vpExt_.height() / winExt_.height() + vpOrg_.y();
  return {toCoordinate(dx), toCoordinate(dy)};
}

QPoint Dc::toLogical(int dx, int dy) const {
  const double x = (double(dx) - vpOrg_.x()) * winExt_.width() / vpExt_.width() + winOrg_.x();
  const double y = (double(dy) - vpOrg_.y()) * winExt_.height() / vpExt_.height() + winOrg_.y();
  return {toCoordinate(x), toCoordinate(y)};
}

int Dc::toDeviceWidth(int logical) const {
  return toCoordinate(std::fabs(double(logical) * vpExt_.width() / winExt_.width()));
}
int Dc::toDeviceHeight(int logical) const {
  return toCoordinate(std::fabs(double(logical) * vpExt_.height() / winExt_.height()));
}

Pen Dc::selectPen(const Pen& p) { return std::exchange(pen_, p); }
Brush Dc::selectBrush(const Brush& b) { return std::exchange(brush_, b); }
Font Dc::selectFont(const Font& f) { return std::exchange(font_, f); }
COLORREF Dc::setTextColor(COLORREF c) { return std::exchange(textColor_, c); }
COLORREF Dc::setBkColor(COLORREF c) { return std::exchange(bkColor_, c); }
int Dc::setBkMode(int m) { return std::exchange(bkMode_, m); }
unsigned Dc::setTextAlign(unsigned f) { return std::exchange(textAlign_, f); }

QRect Dc::deviceRect(int l, int t, int r, int b) const {
  const QPoint a = toDevice(l, t), c = toDevice(r, b);
  return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
               QSize(std::abs(c.x() - a.x()), std::abs(c.y() - a.y())));
}

void Dc::applyPen(bool closedShape, QRect* shape) {
  if (pen_.style == PS_NULL) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  const int w = std::max(1, toDeviceWidth(pen_.width));
  QPen p(toQColor(pen_.color));
  p.setWidth(w);
  // Thin lines leave out their end pixel, as GDI's do.
  p.setCapStyle(w <= 1 ? Qt::FlatCap : Qt::RoundCap);
  p.setJoinStyle(Qt::MiterJoin);
  switch (pen_.style) {
    case PS_DASH:
      p.setDashPattern({18.0 / w, 6.0 / w});
      break;
    case PS_DOT:
      p.setDashPattern({3.0 / w, 3.0 / w});
      break;
    case PS_DASHDOT:
      p.setDashPattern({9.0 / w, 6.0 / w, 3.0 / w, 6.0 / w});
      break;
    case PS_USERSTYLE:
      p.setDashPattern({1.0 / w, 3.0 / w});
      break;
    default:
      p.setStyle(Qt::SolidLine);
      break;
  }
  painter_.setPen(p);
  // The outline of a closed shape runs along its inside edge; an inside-frame pen stays
  // entirely inside.
  if (closedShape && shape) {
    if (pen_.style == PS_INSIDEFRAME && w > 1) {
      const int a = w / 2, b = w - w / 2;
      *shape = shape->adjusted(a, a, -b, -b);
    } else {
      *shape = shape->adjusted(0, 0, -1, -1);
    }
  }
}

void Dc::applyBrush() {
  if (brush_.hollow)
    painter_.setBrush(Qt::NoBrush);
  else
    painter_.setBrush(toQColor(brush_.color));
}

void Dc::moveTo(int x, int y) { cur_ = {x, y}; }

void Dc::lineTo(int x, int y) {
  applyPen(false);
  if (pen_.style != PS_NULL) painter_.drawLine(toDevice(cur_), toDevice(x, y));
  cur_ = {x, y};
}

void Dc::rectangle(int l, int t, int r, int b) {
  QRect dr = deviceRect(l, t, r, b);
  if (!brush_.hollow) painter_.fillRect(dr, toQColor(brush_.color));
  applyPen(true, &dr);
  if (pen_.style == PS_NULL) return;
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(dr);
}

void Dc::ellipse(int l, int t, int r, int b) {
  QRect dr = deviceRect(l, t, r, b);
  applyBrush();
  applyPen(true, &dr);
  painter_.drawEllipse(dr);
}

void Dc::roundRect(int l, int t, int r, int b, int cw, int ch) {
  QRect dr = deviceRect(l, t, r, b);
  applyBrush();
  applyPen(true, &dr);
  painter_.drawRoundedRect(dr, toDeviceWidth(cw) / 2.0, toDeviceHeight(ch) / 2.0, Qt::AbsoluteSize);
}

void Dc::polygon(const std::vector<QPoint>& pts) {
  QPolygon poly;
  for (const QPoint& p : pts) poly << toDevice(p);
  applyBrush();
  applyPen(false);
  painter_.drawPolygon(poly, Qt::OddEvenFill);
}

void Dc::polyline(const std::vector<QPoint>& pts) {
  if (pts.size() < 2) return;
  QPolygon poly;
  for (const QPoint& p : pts) poly << toDevice(p);
  applyPen(false);
  painter_.drawPolyline(poly);
}

void Dc::fillSolidRect(const QRect& r, COLORREF c) {
  painter_.fillRect(deviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                    toQColor(c));
}

void Dc::draw3dRect(const QRect& r, COLORREF topLeft, COLORREF bottomRight) {
  const int x = r.left(), y = r.top(), cx = r.width(), cy = r.height();
  fillSolidRect(QRect(x, y, cx - 1, 1), topLeft);
  fillSolidRect(QRect(x, y, 1, cy - 1), topLeft);
  fillSolidRect(QRect(x + cx - 1, y, 1, cy), bottomRight);
  fillSolidRect(QRect(x, y + cy - 1, cx, 1), bottomRight);
}

void Dc::frameRect(const QRect& r, COLORREF c) { draw3dRect(r, c, c); }

void Dc::invertRect(const QRect& r) {
  if (device_->devType() != QInternal::Image) return;
  const auto mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::CompositionMode_Difference);
  painter_.fillRect(deviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                    Qt::white);
  painter_.setCompositionMode(mode);
}

void Dc::setPixel(int x, int y, COLORREF c) {
  painter_.fillRect(QRect(toDevice(x, y), QSize(1, 1)), toQColor(c));
}

void Dc::applyFont() {
  QFont f(substituteFace(font_.face));
  // Printing makes PDF (the file or the spooler's). The CJK fonts' substitutions put digit
  // glyphs that their character map does not reach in the digits' place, and Qt's PDF writer
  // names a glyph's character through that map only, so the digits would drop out of the
  // file's text. Text the script does not need shaped keeps the mapped glyphs.
  const QPaintEngine* engine = painter_.paintEngine();
  f.setStyleStrategy(engine && engine->type() == QPaintEngine::Pdf ? QFont::PreferNoShaping
                                                                   : QFont::PreferDefault);
  f.setWeight(QFont::Weight(std::clamp(font_.weight ? font_.weight : 400, 100, 900)));
  f.setItalic(font_.italic);
  int px = 12;
  if (font_.height < 0) {
    px = std::max(1, toDeviceHeight(-font_.height));
  } else if (font_.height > 0) {
    // A positive height is the cell (ascent + descent): scale the em to fit it.
    const int cell = std::max(1, toDeviceHeight(font_.height));
    QFont probe = f;
    probe.setPixelSize(100);
    const QFontMetrics fm(probe, device_);
    const int asc = fm.ascent() + fm.descent();
    px = std::max(1, int(std::lround(cell * 100.0 / std::max(1, asc))));
  }
  f.setPixelSize(px);
  painter_.setFont(f);
}

void Dc::textOut(int x, int y, const QString& text) {
  applyFont();
  // The Symbol font's "l" is lambda.
  const QString s = font_.face.compare(QStringLiteral("Symbol"), Qt::CaseInsensitive) == 0
                        ? QString(text).replace(QLatin1Char('l'), QChar(0x03BB))
                        : text;
  const QFontMetrics fm(painter_.font(), device_);
  const int w = fm.horizontalAdvance(s);
  int x0 = 0;
  if ((textAlign_ & TA_CENTER) == TA_CENTER)
    x0 = -w / 2;
  else if (textAlign_ & TA_RIGHT)
    x0 = -w;
  int base = fm.ascent();
  if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
    base = 0;
  else if (textAlign_ & TA_BOTTOM)
    base = -fm.descent();
  painter_.save();
  painter_.translate(toDevice(x, y));
  if (font_.escapement) painter_.rotate(-font_.escapement / 10.0);
  if (bkMode_ == OPAQUE)
    painter_.fillRect(QRect(x0, base - fm.ascent(), w, fm.height()), toQColor(bkColor_));
  painter_.setPen(toQColor(textColor_));
  painter_.drawText(QPoint(x0, base), s);
  painter_.restore();
}

int Dc::drawText(const QString& s, QRect& logical, unsigned flags) {
  applyFont();
  QRect dr = deviceRect(logical.left(), logical.top(), logical.left() + logical.width(),
                        logical.top() + logical.height());
  int qf = 0;
  qf |= (flags & DT_CENTER)  ? Qt::AlignHCenter
        : (flags & DT_RIGHT) ? Qt::AlignRight
                             : Qt::AlignLeft;
  qf |= (flags & DT_VCENTER)  ? Qt::AlignVCenter
        : (flags & DT_BOTTOM) ? Qt::AlignBottom
                              : Qt::AlignTop;
  if (flags & DT_WORDBREAK) qf |= Qt::TextWordWrap;
  if (flags & DT_SINGLELINE) qf |= Qt::TextSingleLine;
  if (flags & DT_NOCLIP) qf |= Qt::TextDontClip;
  const QRect bound = painter_.boundingRect(dr, qf, s);
  if (flags & DT_CALCRECT) {
    const QPoint br = toLogical(dr.left() + bound.width(), dr.top() + bound.height());
    logical.setRight(br.x() - 1);
    logical.setBottom(br.y() - 1);
    return logical.height();
  }
  if (bkMode_ == OPAQUE) painter_.fillRect(bound.intersected(dr), toQColor(bkColor_));
  painter_.setPen(toQColor(textColor_));
  painter_.drawText(dr, qf, s);
  return toLogical(0, bound.height()).y() - toLogical(0, 0).y();
}

QSize Dc::textExtent(const QString& s) {
  applyFont();
  const QFontMetrics fm(painter_.font(), device_);
  const QPoint a = toLogical(0, 0), b = toLogical(fm.horizontalAdvance(s), fm.height());
  return {std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

void Dc::setClip(const QRect& r) {
  if (r.isEmpty()) {
    clearClip();
    return;
  }
  painter_.setClipRect(deviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
}

void Dc::clearClip() { painter_.setClipping(false); }

Region Region::rect(int l, int t, int r, int b) {
  return Region(QRegion(QRect(QPoint(l, t), QPoint(r - 1, b - 1))));
}

Region Region::elliptic(int l, int t, int r, int b) {
  return Region(QRegion(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), QRegion::Ellipse));
}

Region Region::roundRect(int l, int t, int r, int b, int cw, int ch) {
  QPainterPath path;
  path.addRoundedRect(QRectF(l, t, r - l, b - t), cw / 2.0, ch / 2.0);
  return Region(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

Region Region::polygon(const std::vector<QPoint>& pts) {
  QPolygon poly;
  for (const QPoint& p : pts) poly << p;
  return Region(QRegion(poly, Qt::OddEvenFill));
}

Region& Region::offset(int dx, int dy) {
  region_.translate(dx, dy);
  return *this;
}
Region& Region::subtract(const Region& o) {
  region_ = region_.subtracted(o.region_);
  return *this;
}
Region& Region::unite(const Region& o) {
  region_ = region_.united(o.region_);
  return *this;
}

void Region::fill(Dc& dc, COLORREF c) const {
  for (const QRect& r : region_) dc.painter().fillRect(r, toQColor(c));
}

void Region::clip(Dc& dc) const { dc.painter().setClipRegion(region_); }

std::vector<QIcon> cutImageStrip(const QImage& strip, int size, COLORREF mask) {
  std::vector<QIcon> out;
  if (size <= 0 || strip.isNull()) return out;
  const QImage src = strip.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
  for (int x = 0; x + size <= src.width(); x += size) {
    QImage part = src.copy(x, 0, size, std::min(size, src.height()));
    for (int y = 0; y < part.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int i = 0; i < part.width(); ++i)
        if ((line[i] & 0xFFFFFF) == (key & 0xFFFFFF)) line[i] = 0;
    }
    out.emplace_back(QPixmap::fromImage(part));
  }
  return out;
}

std::vector<std::uint8_t> toDib24(const QImage& src) {
  const QImage img = src.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  const int stride = (w * 3 + 3) & ~3;
  std::vector<std::uint8_t> out(40 + std::size_t(stride) * std::size_t(h), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, std::uint32_t(w));
  put32(8, std::uint32_t(h));
  out[12] = 1;   // planes
  out[14] = 24;  // bits per pixel
  put32(20, std::uint32_t(stride * h));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - y));
    std::uint8_t* row = out.data() + 40 + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = std::uint8_t(qBlue(line[x]));
      row[3 * x + 1] = std::uint8_t(qGreen(line[x]));
      row[3 * x + 2] = std::uint8_t(qRed(line[x]));
    }
  }
  return out;
}

void copyImage(const QImage& img) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setImage(img);
}

}  // namespace plat::ui
