/*
 * Replaces the administrator password once the current entry passes, the new one is not empty and
 * both new entries match, checked in that order. A failed check says why, returns the focus to the
 * field at fault and leaves the dialog open.
 */
#include "instrument/ui/change_admin_pwd_dlg.h"

#include <QLineEdit>

#include "instrument/texts.h"
#include "data/texts.h"
#include "data/admin_gate.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CChangeAdminPwdDlg::Control;

namespace {
void say(plat::TextId id) { msgBox(id, MB_OK | MB_ICONWARNING); }
}  // namespace

CChangeAdminPwdDlg::CChangeAdminPwdDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CChangeAdminPwdDlg::describe() {
  return {.texts = "operate.adminPassword",
          .caption = Text::own(),
          .rows = {ctl::password(C::Current).label("current").chars(16).bind(current_),
                   ctl::password(C::New).label("new").chars(16).bind(new_),
                   ctl::password(C::Confirm).label("confirm").chars(16).bind(confirm_)},
          .buttons = ctl::okCancel()};
}

// Selects the whole entry, so that typing replaces it.
void CChangeAdminPwdDlg::refocus(Control c) {
  if (auto* e = controlAs<QLineEdit>(c)) {
    e->selectAll();
    e->setFocus();
  }
}

void CChangeAdminPwdDlg::onOK() {
  if (!updateData(true)) return;
  if (sayAdminPasswordDamaged()) return;
  if (!kv::adminGatePasses(current_)) {
    say(txt::data::wrongAdminPassword);
    refocus(C::Current);
    return;
  }
  if (new_.empty()) {
    say(txt::instrument::adminPasswordEmpty);
    refocus(C::New);
    return;
  }
  if (new_ != confirm_) {
    say(txt::instrument::adminPasswordsDiffer);
    refocus(C::Confirm);
    return;
  }
  // A failed change leaves the dialog open with the entries as typed, so OK can be pressed again.
  if (!kv::changeAdminPassword(current_, new_)) {
    say(txt::instrument::adminPasswordNotSaved);
    return;
  }
  endDialog(IDOK);
}
