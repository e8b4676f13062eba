/*
 * Draws and runs a push button in the shape of any region, with its own face colours, hover state
 * and optional check mode. The mouse handlers change the state flags, shownFace turns them into a
 * colour, and paintEvent draws face, edges and text. A press toggles the check before the base
 * class handles the event, so a click handler sees the new state on release. A new checked colour
 * can wait in pending_ until the button is unchecked.
 */
#include "instcond/ui/rgn_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

CRgnButton::Faces CRgnButton::systemFaces() {
  const QColor face = QApplication::palette().color(QPalette::Button);
  return {face, face, face, face};
}

// The region is moved so that its bounding box starts at 0,0: one starting at (10, 5) shifts by
// (-10, -5). The place in the parent comes from `at` alone. Any border width other than 2 becomes
// 1.
CRgnButton::CRgnButton(const QString& text, QPoint at, const QRegion& region, QWidget* parent,
                       int borderWidth, Faces faces)
    : QAbstractButton(parent),
      region_(region.translated(-region.boundingRect().topLeft())),
      border_(borderWidth == 2 ? 2 : 1),
      normal_(faces.normal),
      checked_face_(faces.checked),
      hover_face_(faces.hover),
      disabled_(faces.disabled),
      pending_(faces.checked) {
  setText(text);
  setGeometry(QRect(at, region_.boundingRect().size()));
  // The mask cuts both drawing and mouse input to the region; tracking then delivers moves without
  // a pressed button, which the hover test needs.
  setMask(region_);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

void CRgnButton::SetCheck(bool on) {
  checked_ = on;
  // Unchecking also lifts the lock set by a Ctrl press; checking leaves it alone.
  if (!on) locked_ = false;
}

void CRgnButton::SetFaceColour(const QColor& c, bool force) {
  if (c == checked_face_) return;
  pending_ = c;
  // While the button is checked the colour only waits in pending_, unless forced, so the visible
  // face does not change.
  if (!checked_ || force) checked_face_ = c;
}

QColor CRgnButton::shownFace() const {
  // The order is the priority: disabled wins over pressed or checked, and these win over hover.
  if (!isEnabled()) return disabled_;
  if (isDown() || checked_) return checked_face_;
  if (hover_) return hover_face_;
  return normal_;
}

bool CRgnButton::inside(const QPoint& p) const {
  return region_.boundingRect().contains(p) && region_.contains(p);
}

void CRgnButton::hoverTest(const QPoint& p) {
  // A checked button shows its checked face anyway, so hover is dropped without a repaint.
  if (checkMode_ && checked_) {
    hover_ = false;
    return;
  }
  const bool now = inside(p);
  if (now == hover_) return;
  hover_ = now;
  repaint();
}

void CRgnButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    ctrl_ = e->modifiers().testFlag(Qt::ControlModifier);
    // Ctrl on a checked button locks it. A plain press then no longer unchecks it, until
    // SetCheck(false) lifts the lock; an unlocked one toggles as usual.
    if (ctrl_ && checked_) locked_ = true;
    if ((!ctrl_ && !locked_) || !checked_) {
      pressed_ = true;
      if (checkMode_) checked_ = !checked_;
    }
  }
  // The press goes on as for any button: the parent hears the click on release.
  QAbstractButton::mousePressEvent(e);
}

void CRgnButton::mouseReleaseEvent(QMouseEvent* e) {
  // The base goes first because it emits the click: a handler may change the check or the colour,
  // and the lines below then use the result.
  QAbstractButton::mouseReleaseEvent(e);
  pressed_ = false;
  if (!checked_ && pending_ != checked_face_) SetFaceColour(pending_, false);
  hoverTest(e->position().toPoint());
  update();
}

void CRgnButton::mouseMoveEvent(QMouseEvent* e) {
  // Hover stands still during a press; the release tests it again at the final position.
  if (!pressed_) hoverTest(e->position().toPoint());
  QAbstractButton::mouseMoveEvent(e);
}

void CRgnButton::leaveEvent(QEvent*) {
  if (!hover_) return;
  hover_ = false;
  update();
}

void CRgnButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setClipRegion(region_);
  const QPalette& pal = palette();
  const QRect box = region_.boundingRect();
  p.fillRect(box, shownFace());
  const bool sunken = isDown() || checked_;
  // An edge strip: the region less itself moved by d across and down. Taken apart in both
  // directions, so that the strip stays closed where a round outline steps diagonally.
  auto strip = [&](int d, QPalette::ColorRole role) {
    // For a positive d this leaves the left and top edges, for a negative one the right and
    // bottom. With d = 1 on a 10 by 10 square, column 0 and row 0 remain.
    p.save();
    p.setClipRegion(
        region_.subtracted(region_.translated(d, 0).intersected(region_.translated(0, d))));
    p.fillRect(box, pal.color(role));
    p.restore();
  };
  const QPalette::ColorRole highlight = QPalette::Light, shadow = QPalette::Dark,
                            light3d = QPalette::Midlight, dark3d = QPalette::Shadow;
  if (!sunken) {
    if (border_ == 2) {
      // The strips two pixels wide come first; those one pixel wide then cover their outer half,
      // leaving two lines per edge. The reverse order would hide the outer line.
      strip(2, highlight);
      strip(-2, shadow);
      strip(1, light3d);
      strip(-1, dark3d);
    } else {
      strip(1, highlight);
      strip(-1, dark3d);
    }
  } else if (border_ == 2) {
    strip(2, dark3d);
    strip(-2, light3d);
    strip(1, shadow);
    strip(-1, highlight);
  } else {
    strip(1, dark3d);
    strip(-1, highlight);
  }
  if (text().isEmpty()) return;
  QRect r = box;
  // The text moves with the sunken face, by the width of the border.
  if (sunken) r.translate(border_, border_);
  if (isEnabled()) {
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(r, Qt::AlignCenter, text());
  } else {
    // Disabled text is drawn twice, light and one pixel down and right, then dark on top, which
    // makes it look engraved.
    p.setPen(pal.color(QPalette::Light));
    p.drawText(r.translated(1, 1), Qt::AlignCenter, text());
    p.setPen(pal.color(QPalette::Dark));
    p.drawText(r, Qt::AlignCenter, text());
  }
}
