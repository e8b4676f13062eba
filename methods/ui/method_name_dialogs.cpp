/*
 * Lets the user pick one name from a list: the caller fills it with SetChoices(), runs the dialog
 * and reads GetName() after IDOK.
 */
#include "methods/ui/method_name_dialogs.h"

#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
// The application's name: the default caption.
QString appName() { return qstr(57344); }

}  // namespace

CChooseMethodDlg::CChooseMethodDlg(QWidget* parent) : Dialog(parent), caption_(appName()) {}

void CChooseMethodDlg::SetChoices(const QString& label, const std::vector<QString>& names,
                                  const QString& caption) {
  label_ = label;
  // Names are added to those already there, so a second call extends the list.
  names_.insert(names_.end(), names.begin(), names.end());
  if (!caption.isEmpty()) caption_ = caption;
}

FormDescription CChooseMethodDlg::describe() {
  return {.dialog = kDialogId,
          .caption = Text::literal(caption_),
          .rows = {ctl::label(Control::Label).text(Text::literal(label_)),
                   ctl::combo(Control::Names).items({names_.begin(), names_.end()})},
          .buttons = ctl::okCancel()};
}

void CChooseMethodDlg::onOK() {
  // Kept in a member because the caller asks after the dialog has ended.
  name_ = text(Control::Names);
  endDialog(IDOK);
}
