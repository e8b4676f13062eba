#pragma once
// Runs `f` with a modal dialog out of sight (the password asked before a guarded change) and
// shows the dialog again whatever `f` returns. Its modal loop goes on meanwhile: QDialog's own
// hide would end it.
#include <QDialog>

template <typename F>
bool runHidden(QDialog& dialog, F&& f) {
  const bool shown = dialog.isVisible();
  if (shown) dialog.QWidget::setVisible(false);
  const bool result = f();
  if (shown) dialog.QWidget::setVisible(true);
  return result;
}
