/*
 * Lets the user edit the oven values in the dialog's own ColumnOvenModel. The constructor loads
 * the model from the current conditions, onInitDialog shows its values as text, and onOK gives the
 * text back to the model, which answers with warnings, a refusal or steps to send.
 * openColumnOvenSettings runs the dialog and, after OK, has StatusCommands take the model's values
 * into the conditions.
 */
#include "instcond/ui/column_oven_dlg.h"

#include <QLabel>

#include "instcond/texts.h"
#include "instcond/ui/notice_box.h"
#include "instrument/status_commands.h"
#include "instrument/status_model.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CColumnOvenDlg::Control;

namespace {
// Rounds to one decimal, and onOK passes on the shown text: 36.66 appears as 36.7 and, left
// unedited, goes back to the model as 36.7.
QString tenths(float v) { return fromUtf8(plat::fmt("%.1f", double(v))); }
}  // namespace

CColumnOvenDlg::CColumnOvenDlg(QWidget* parent, inst::StatusModel& status, bool derivUnit)
    : Dialog(parent), status_(status) {
  model_.SetDerivUnit(derivUnit);
  // With no current conditions the model keeps its initial values.
  if (const kv::InstCondRecord* c = inst::StatusCommands(status).conditions())
    model_.LoadInstCond(*c);
}

FormDescription CColumnOvenDlg::describe() {
  const Text celsius = Text::literal(QStringLiteral("℃"));
  return {.dialog = 244,
          .caption = Text::own(),
          .rows = {ctl::edit(C::OvenTemp).label().unit(celsius).chars(8),
                   ctl::edit(C::DerivTemp).label(C::DerivLabel).unit(celsius).chars(8),
                   ctl::edit(C::MicroPumpFlow)
                       .label(C::MicroPumpLabel)
                       .unit(Text::literal(QStringLiteral("mL/min")))
                       .chars(8)},
          .buttons = ctl::okCancel()};
}

bool CColumnOvenDlg::onInitDialog() {
  Dialog::onInitDialog();
  setText(C::OvenTemp, tenths(model_.ovenTemp));
  setText(C::DerivTemp, tenths(model_.derivTemp));
  setText(C::MicroPumpFlow, tenths(model_.microPumpFlow));
  if (!model_.derivUnit) {
    // Without the unit its rows go and the dialog closes up.
    for (C c : {C::DerivTemp, C::MicroPumpFlow}) {
      showControl(c, false);
      if (QLabel* l = labelOf(c)) l->hide();
      if (QLabel* u = unitOf(c)) u->hide();
    }
    adjustSize();
  }
  // An acquisition can still begin while the dialog is open, so onOK asks the host again.
  enable(StandardControl::Ok, !status_.host().anyChannelAcquiring());
  return true;
}

void CColumnOvenDlg::onOK() {
  inst::StatusHost& host = status_.host();
  const kv::SendPlan plan =
      model_.ok(host.address(), text(C::OvenTemp).toStdString(), text(C::DerivTemp).toStdString(),
                text(C::MicroPumpFlow).toStdString(), host.anyChannelAcquiring());
  // Warnings are shown but hold nothing back; only a refusal keeps the steps from being sent.
  for (const kv::Notice& n : plan.warnings) kv::showNotice(*this, n);
  if (plan.refused()) {
    kv::showNotice(*this, *plan.refusal);
    // A refused entry keeps the dialog open; an acquisition only keeps the values from going out.
    if (plan.refusal->focus != 0) return;
  } else {
    inst::StatusCommands(status_).sendSettings(plan.steps);
  }
  endDialog(IDOK);
}

void openColumnOvenSettings(QWidget* parent, inst::StatusModel& status) {
  inst::StatusCommands commands(status);
  // Without conditions there is no record to take the values, so the dialog does not open.
  if (!commands.conditions()) return;
  CColumnOvenDlg dlg(parent, status, status.derivShown());
  if (dlg.doModal() != IDOK) return;
  // This also runs when an acquisition kept the values from being sent, since onOK still ends with
  // IDOK in that case. The lambda reads the model out of dlg, which is why dlg has to live past
  // doModal.
  const bool saved = commands.settingsClosed(
      [&](kv::InstCondRecord& c) {
        dlg.model().SaveInstCond(c);
        return true;
      },
      status.derivShown() ? 0 : 2);
  if (!saved) msgBox(txt::instcond::conditionsNotSaved, MB_OK | MB_ICONWARNING);
}
