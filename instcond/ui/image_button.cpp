/*
 * Implements a self-painted button with two icons and a set of colours for its states. SetIcon
 * stores the icons, shownIcon picks one from the pressed, checked and hover state, and paintEvent
 * draws background, edge and icon in that order. As a check box the button shows its state through
 * the icon; as a plain button it also reacts to hovering. SetIcon and OffsetColor return 0 on
 * success and another number for input they reject.
 */
#include "instcond/ui/image_button.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace kv {

using plat::ui::COLORREF;

namespace {

constexpr int kOvenOnIcon = 305;
constexpr int kOvenOffIcon = 306;

// The oven icons: a column oven with its heating coil glowing (on) or grey (off).
QIcon programIcon(int id) {
  // Other ids give a null icon, which SetIcon treats as a failure.
  if (id != kOvenOnIcon && id != kOvenOffIcon) return {};
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = id == kOvenOnIcon;
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(on ? QColor(255, 236, 200) : QColor(225, 225, 225));
  p.drawRoundedRect(QRectF(5, 3, 22, 26), 3, 3);
  QPen coil(on ? QColor(230, 60, 20) : QColor(140, 140, 140), 2.5);
  p.setPen(coil);
  // The four coil lines lie at y = 8, 13, 18 and 23, within the body that spans 3 to 29.
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(9, 8.0 + 5 * i), QPointF(23, 8.0 + 5 * i));
  return QIcon(pm);
}

QColor qcolour(COLORREF c) {
  // A COLORREF keeps red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF colorref(const QColor& q) {
  return COLORREF(q.red()) | (COLORREF(q.green()) << 8) | (COLORREF(q.blue()) << 16);
}

}  // namespace

COLORREF offsetColour(COLORREF c, int offset) {
  const int parts[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
  int amount = offset;
  // The shift shrinks until all three channels stay within 0..255, so they move by the same
  // amount. An offset of 30 on (240, 200, 100) is cut to 15 and gives (255, 215, 115). A channel
  // already at 255 therefore blocks any lightening.
  for (int v : parts) amount = offset > 0 ? std::min(amount, 255 - v) : std::max(amount, -v);
  return COLORREF(parts[0] + amount) | (COLORREF(parts[1] + amount) << 8) |
         (COLORREF(parts[2] + amount) << 16);
}

CImageButton::CImageButton(QWidget* parent) : QAbstractButton(parent) {
  const QPalette pal = palette();
  const COLORREF face = colorref(pal.color(QPalette::Button));
  const COLORREF text = colorref(pal.color(QPalette::ButtonText));
  // The three background and text pairs start out equal, so the background differs between states
  // only after OffsetColor has changed one.
  colours_ = {face, text, face, text, face, text};
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

int CImageButton::SetIcon(int inId, int outId) {
  QIcon in = programIcon(inId);
  QIcon out = outId ? programIcon(outId) : QIcon();
  // A failed load clears both icons and does not keep the former pair. An outId of 0 is valid and
  // means that the in icon serves every state.
  if (in.isNull() || (outId && out.isNull())) {
    in_ = out_ = {};
    inId_ = outId_ = 0;
    update();
    return 1;
  }
  in_ = in;
  out_ = out;
  inId_ = inId;
  outId_ = outId;
  update();
  return 0;
}

int CImageButton::OffsetColor(int index, int offset, bool repaint) {
  if (index < 0 || index > 5) return 3;
  if (offset < -255 || offset > 255) return 5;
  // Works on the current colour, so calls add up: two offsets of 30 lighten by up to 60.
  colours_[std::size_t(index)] = offsetColour(colours_[std::size_t(index)], offset);
  if (repaint) update();
  return 0;
}

int CImageButton::SetCheck(int state, bool repaint) {
  if (!isCheckable()) return 0;
  // setChecked does not emit clicked, so setting the state from code does not run a click handler
  // such as the oven page's.
  setChecked(state != 0);
  if (repaint) update();
  return 0;
}

int CImageButton::shownIcon() const {
  const bool pressed = isDown() || (isCheckable() && isChecked());
  // The icon of a checkable button stands for its state, so hovering must not change it.
  const bool useIn = isCheckable() ? pressed : (pressed || hover_);
  if (useIn || !outId_) return inId_;
  return outId_;
}

void CImageButton::enterEvent(QEnterEvent* e) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(e);
}

void CImageButton::leaveEvent(QEvent* e) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void CImageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const bool pressed = isDown() || (isCheckable() && isChecked());
  // Hovering or pressing takes precedence over the focus colour.
  const COLORREF bk = (hover_ || pressed) ? colours_[BkIn]
                      : hasFocus()        ? colours_[BkFocus]
                                          : colours_[BkOut];
  p.fillRect(r, qcolour(bk));
  // The flat edge: raised while hovered, sunken while pressed.
  if (hover_ || pressed) {
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor tl = pressed ? dark : light, br = pressed ? light : dark;
    p.setPen(tl);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(br);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  const QIcon& icon = shownIcon() == inId_ ? in_ : out_;
  if (!icon.isNull()) {
    const QSize s(32, 32);
    // Centres the icon: in a 40 by 40 button it starts at (4, 4). The line below moves it by one
    // pixel while a plain button is held down.
    QPoint at((r.width() - s.width()) / 2, (r.height() - s.height()) / 2);
    if (!isCheckable() && isDown()) at += QPoint(1, 1);
    icon.paint(&p, QRect(at, s), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  }
}

}  // namespace kv
