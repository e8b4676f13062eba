#include "methods/ui/protection_check.h"

#include "data/project_files.h"
#include "plat/ui/text.h"

using namespace plat::ui;

CPwdVerifyDlg::CPwdVerifyDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CPwdVerifyDlg::describe() {
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::edit(Control::User).label("user"),
                   ctl::password(Control::Password).label("password")},
          .buttons = ctl::okCancel()};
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
