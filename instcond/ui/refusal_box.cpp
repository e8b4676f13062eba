/*
 * Shows the message first and moves the focus afterwards, so that the user can type over the
 * refused value at once.
 */
#include "instcond/ui/refusal_box.h"

#include <QLineEdit>

#include "plat/ui/message_box.h"

namespace {
// Lets a plain control number be passed where the form takes an enum.
enum class Numbered : int {};
}

void showRefusal(plat::ui::Form& form, const kv::InputRefusal& why) {
  plat::ui::msgBox(QString::fromStdString(why.message), plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  if (auto* e = form.controlAs<QLineEdit>(Numbered(why.control))) {
    e->setFocus();
    e->selectAll();
  }
}
