/*
 * Asks for the distance of one axis move: editor_ supplies the caption and the first text, then
 * checks the typed text in onOK.
 */
#include "instcond/ui/sampler_move_dlg.h"

#include "instcond/ui/refusal_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CSamplerMoveDlg::Control;

CSamplerMoveDlg::CSamplerMoveDlg(int axis, QWidget* parent) : Dialog(parent), editor_(axis) {}

FormDescription CSamplerMoveDlg::describe() {
  return {.dialog = kDialogId,
          .rows = {ctl::edit(C::Distance).label("distance").unit(Text::literal("mm"))},
          .buttons = ctl::okCancel()};
}

bool CSamplerMoveDlg::onInitDialog() {
  setWindowTitle(QString::fromStdString(editor_.caption()));
  setText(C::Distance, QString::fromStdString(editor_.distanceText()));
  return Dialog::onInitDialog();
}

void CSamplerMoveDlg::onOK() {
  kv::InputRefusal why;
  // A refused text leaves the dialog open; after IDOK the caller reads the distance from move().
  if (!editor_.confirm(text(C::Distance).toStdString(), &why)) {
    showRefusal(*this, why);
    return;
  }
  endDialog(IDOK);
}
