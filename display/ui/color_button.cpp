/*
 * Paints a flat swatch of the button's colour with a one-pixel bevel around it; a press swaps the
 * light and dark edges, so the frame looks sunken, and keyboard focus adds a dotted rectangle.
 */
#include "display/ui/color_button.h"

#include <QPainter>

namespace kv {

CColorButton::CColorButton(QWidget* parent) : plat::ui::ColorButton(parent) {
  setColor(0x0000FF);
  setStyleSheet({});
  setFocusPolicy(Qt::TabFocus);
}

void CColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(rect(), plat::ui::toQColor(color()));
  const QColor white(Qt::white), grey(0x7F, 0x7F, 0x7F);
  const bool sunken = isDown();
  p.setPen(sunken ? grey : white);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(sunken ? white : grey);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  if (hasFocus()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // Two pixels in, so that the focus rectangle stays clear of the bevel.
    p.drawRect(r.adjusted(2, 2, -2, -2));
  }
}

}  // namespace kv
