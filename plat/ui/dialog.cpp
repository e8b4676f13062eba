#include "plat/ui/dialog.h"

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

}  // namespace plat::ui
