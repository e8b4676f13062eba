#pragma once
// Where dialogs and property sheets open: whole on the screen (a 1366 x 768 laptop included),
// centred on the window they belong to.
#include <QRect>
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
// Grows the dialog towards `wanted` (never beyond the usable area, never smaller than it is)
// around its centre, kept inside the usable area.
void growDialog(QWidget* dialog, QSize wanted);

}  // namespace plat::ui
