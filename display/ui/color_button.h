#pragma once
// CColorButton: the colour swatch beside a row of the overlay's file list and of the arithmetic
// form: the colour filling the button in a raised frame, sunken while pressed. A click picks
// another colour (plat::ui::ColorButton).
#include "plat/ui/common_dialogs.h"
#include "plat/ui/dc.h"

namespace kv {

class CColorButton : public plat::ui::ColorButton {
 public:
  explicit CColorButton(QWidget* parent = nullptr);
  void SetColor(plat::ui::COLORREF c) { setColor(c); }

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace kv
