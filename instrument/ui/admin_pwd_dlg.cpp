/*
 * Asks for the administrator password and stays open until an entry passes or the user cancels;
 * runAdminGate turns that outcome into a bool.
 */
#include "instrument/ui/admin_pwd_dlg.h"

#include <QDir>
#include <QLineEdit>

#include "instrument/texts.h"
#include "data/texts.h"
#include "data/admin_gate.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CAdminPwdDlg::Control;

CAdminPwdDlg::CAdminPwdDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CAdminPwdDlg::describe() {
  return {.dialog = 262,
          .caption = Text::own(),
          .rows = {ctl::password(C::Password).label("password").chars(12).bind(entered_)},
          .buttons = ctl::okCancel()};
}

void CAdminPwdDlg::onOK() {
  if (!updateData(true)) return;
  // Damage is checked before the entry is compared, so a damaged store is reported as such and not
  // as a wrong password.
  if (sayAdminPasswordDamaged()) return;
  if (kv::adminGatePasses(entered_)) {
    endDialog(IDOK);
    return;
  }
  msgBox(txt::data::wrongAdminPassword, MB_OK | MB_ICONWARNING);
  if (auto* e = controlAs<QLineEdit>(C::Password)) {
    e->selectAll();
    e->setFocus();
  }
}

bool sayAdminPasswordDamaged() {
  const std::optional<std::string> file = kv::damagedAdminPassword();
  // No value means nothing is damaged, and onOK goes on to compare the entry.
  if (!file) return false;
  msgBox(
      qtext(txt::instrument::adminPasswordDamaged).arg(QDir::toNativeSeparators(fromUtf8(*file))),
      MB_OK | MB_ICONERROR);
  return true;
}

bool runAdminGate(QWidget* parent) {
  CAdminPwdDlg dlg(parent);
  return dlg.doModal() == IDOK;
}
