#include "plat/ui/dialog.h"

#include <QKeyEvent>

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
    onInitDialog();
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
