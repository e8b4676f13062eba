/*
 * Asks for a user name and password, either to check them against the stored project protection or
 * to store new ones. Both ways convert the texts with toGbk(), so what is stored and what is
 * compared have the same encoding.
 */
#include "methods/ui/protection_check.h"

#include <QLineEdit>

#include "data/texts.h"
#include "data/project_files.h"
#include "methods/texts.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {

// Selecting the text lets the next keystroke replace the wrong entry.
void focusAll(Form& f, ControlId id) {
  if (auto* e = f.controlAs<QLineEdit>(id)) {
    e->setFocus();
    e->selectAll();
  }
}

}  // namespace

CPwdVerifyDlg::CPwdVerifyDlg(bool strict, QWidget* parent) : Dialog(parent), strict_(strict) {}

FormDescription CPwdVerifyDlg::describe() {
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::edit(Control::User).label("user"),
                   ctl::password(Control::Password).label("password")},
          .buttons = {strict_ ? ctl::ok().text(Text(txt::methods::clearPassword)) : ctl::ok(),
                      ctl::cancel()}};
}

void CPwdVerifyDlg::onOK() {
  verified_ = kv::VerifyProjectProtect(toGbk(text(Control::User)), toGbk(text(Control::Password)));
  // Only the strict form stays open on a mismatch. The other form ends with IDOK as well, so its
  // caller has to test verified() too, as protectionAllows() does.
  if (!verified_ && strict_) {
    msgBox(txt::data::wrongAdminPassword, MB_OK | MB_ICONWARNING);
    focusAll(*this, Control::Password);
    return;
  }
  endDialog(IDOK);
}

bool protectionAllows(QWidget* parent) {
  if (!kv::ReadProjectProtect()) return true;
  CPwdVerifyDlg dlg(false, parent);
  return dlg.doModal() == IDOK && dlg.verified();
}

CProjectProtectDlg::CProjectProtectDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CProjectProtectDlg::describe() {
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::edit(Control::User).label(), ctl::password(Control::Password).label(),
                   ctl::password(Control::Again).label()},
          .buttons = ctl::okCancel()};
}

void CProjectProtectDlg::onOK() {
  const QString password = text(Control::Password);
  // The two entries are compared before anything is stored.
  if (password != text(Control::Again)) {
    msgBox(txt::methods::passwordsDiffer, MB_OK | MB_ICONWARNING);
    focusAll(*this, Control::Again);
    return;
  }
  if (!kv::StoreProjectProtect(toGbk(text(Control::User)), toGbk(password))) {
    msgBox(txt::methods::protectionStoreFailed, MB_OK | MB_ICONERROR);
    // After a failed store the dialog stays open with its entries, so the user can try again or
    // cancel.
    return;
  }
  endDialog(IDOK);
}
