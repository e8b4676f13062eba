#pragma once
// CImageButton: a flat button that shows an icon, raises its edge while the mouse is over it and
// may act as a check box (the CMC oven's on/off button, control 2303 of dialog 403): checked it
// shows its "in" icon on the lightened "in" background, unchecked its "out" icon.
#include <QAbstractButton>
#include <QIcon>
#include <array>

#include "plat/ui/dc.h"

namespace kv {

class CImageButton : public QAbstractButton {
 public:
  enum ColourIndex { BkIn = 0, FgIn = 1, BkOut = 2, FgOut = 3, BkFocus = 4, FgFocus = 5 };

  explicit CImageButton(QWidget* parent = nullptr);

  // Icons of the program by number (305 oven on, 306 oven off); an out id of 0 means none.
  // 1 when an icon is unknown (the button then holds none), else 0.
  int SetIcon(int inId, int outId);
  // Adds `offset` to the red, green and blue parts of colour `index`, limited so that no part
  // leaves 0..255. 3 for an index above 5, 5 for an offset outside -255..255, else 0.
  int OffsetColor(int index, int offset, bool repaint = true);
  // Check-box mode only: checked for any non-zero state. Always 0.
  int SetCheck(int state, bool repaint = true);
  void setCheckBoxMode(bool on) { setCheckable(on); }
  bool hovering() const { return hover_; }
  plat::ui::COLORREF colour(int index) const { return colours_[std::size_t(index)]; }
  // The icon the button shows now (the in icon while checked or, outside check-box mode,
  // pressed or hovered).
  int shownIcon() const;

  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  std::array<plat::ui::COLORREF, 6> colours_{};
  int inId_ = 0, outId_ = 0;
  QIcon in_, out_;
  bool hover_ = false;
};

// The colour with `offset` added to each part, limited as OffsetColor does.
plat::ui::COLORREF offsetColour(plat::ui::COLORREF c, int offset);

}  // namespace kv
