#pragma once
// Where dialogs and property sheets open: whole on the screen (a 1366 x 768 laptop included),
// centred on the window they belong to.
#include <QRect>
#include <QScrollArea>
#include <QSize>

class QWidget;

namespace plat::ui {

// Controls made on a window while it is being shown would show from the event loop; this shows
// them now (what was hidden on purpose stays hidden), so that the window's size counts them.
void showNewControls(QWidget* window);

// The window a dialog belongs to: its parent's window when that is shown, else the main window
// when shown, else none (the screen).
QWidget* anchorWindow(const QWidget* dialog);
// The part of the anchor's screen (or the primary screen) that windows may use, less the room a
// window frame takes around the dialog.
QRect usableArea(const QWidget* dialog);
// Shrinks the dialog to the usable area where it is larger (its layout scrolls the rest) and
// centres it on its anchor, moved inside the usable area.
void placeDialog(QWidget* dialog);
// The place of a page, or of a dialog's controls that the screen cannot hold: a frameless
// scroll area that asks for its whole content, so that its window opens as large as the content
// where the screen has room and scrolls where it has not.
class ContentArea : public QScrollArea {
 public:
  ContentArea(QWidget* content, QWidget* parent);
  QSize sizeHint() const override;
};

// A dialog larger than the screen shows `content` (a widget of its layout) in a ContentArea,
// with the content's button box below it, so that it fits and the rest scrolls; otherwise
// nothing changes.
void scrollIfTooLarge(QWidget* dialog, QWidget* content);

// Grows the dialog towards `wanted` (never beyond the usable area, never smaller than it is)
// around its centre, kept inside the usable area.
void growDialog(QWidget* dialog, QSize wanted);

}  // namespace plat::ui
