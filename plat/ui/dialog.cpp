#include "plat/ui/dialog.h"

#include <QKeyEvent>

#include "plat/ui/placement.h"

namespace plat::ui {

Dialog::Dialog(QWidget* parent) : QDialog(parent), Form(this) {}

int Dialog::doModal() { return exec(); }

bool Dialog::onInitDialog() { return updateData(false); }

void Dialog::onOK() {
  if (updateData(true)) done(IDOK);
}

void Dialog::onCancel() { done(IDCANCEL); }

void Dialog::showEvent(QShowEvent* e) {
  if (!initialised_) {
    initialised_ = true;
    build(*this, describe());
    onInitDialog();
    // Controls made just now count for the first size; then on the screen, over its window,
    // their part scrolling if the screen cannot hold them.
    showNewControls(this);
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    scrollIfTooLarge(this, content());
    placeDialog(this);
  }
  QDialog::showEvent(e);
}

void Dialog::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  if (swallowKeys_ && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace plat::ui
