#include "methods/ui/protection_check.h"

#include <QFormLayout>
#include <QLineEdit>

#include "data/project_files.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

using namespace plat::ui;

CPwdVerifyDlg::CPwdVerifyDlg(QWidget* parent) : Dialog(parent) {}

bool CPwdVerifyDlg::onInitDialog() {
  setWindowTitle(qtext("dlg.409"));
  auto* lay = new QFormLayout(this);
  auto* user = new QLineEdit(this);
  auto* password = new QLineEdit(this);
  password->setEchoMode(QLineEdit::Password);
  lay->addRow(qtext("dlg.409.user"), user);
  lay->addRow(qtext("dlg.409.password"), password);
  lay->addRow(dialogButtons(this));
  addControl(Control::User, user);
  addControl(Control::Password, password);
  return true;
}

void CPwdVerifyDlg::onOK() {
  verified_ = kv::VerifyProjectProtect(toGbk(text(Control::User)), toGbk(text(Control::Password)));
  endDialog(IDOK);
}

bool protectionAllows(QWidget* parent) {
  if (!kv::ReadProjectProtect()) return true;
  CPwdVerifyDlg dlg(parent);
  return dlg.doModal() == IDOK && dlg.verified();
}
