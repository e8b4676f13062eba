/*
 * Runs the settings of one pump as a modal dialog and carries the result to the instrument and to
 * the project's conditions. openPumpSettings fills a model from the current conditions, the dialog
 * edits that model in place, and the model is written back once the dialog has closed. Sending
 * works through plans: the model returns warnings, steps and perhaps a refusal, and the dialog
 * shows the notices before it sends anything.
 */
#include "instcond/ui/pump_set_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "display/ui/draw_pic_view.h"
#include "instcond/condition_page.h"
#include "instcond/texts.h"
#include "instcond/ui/notice_box.h"
#include "instrument/status_commands.h"
#include "instrument/status_model.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CPumpSetDlg::Control;

namespace {
constexpr int kHighPressureBinary = 1;  // the conditions' pump mode
}

// The base gets the pump part of the same model, so the inherited controls and this dialog's own
// flow edit work on one set of values. Both references must outlive the dialog.
CPumpSetDlg::CPumpSetDlg(kv::PumpSetModel& model, inst::StatusModel& status)
    : CPumpWnd(kDialogId, model.pump), model_(model), status_(status) {}

FormDescription CPumpSetDlg::describe() {
  const auto& flow = kv::kPumpFlowRange;
  FormDescription d{.dialog = kDialogId,
                    .rows = {ctl::edit(C::PumpFlow)
                                 .label()
                                 .unit(Text::literal("mL/min"))
                                 .chars(8)
                                 .bind(model_.pumpFlow, flow.min, flow.max)}};
  // The pump rows come from a temporary vector, so each can be moved out; they follow the flow
  // edit.
  for (ControlRow& r : pumpRows()) d.rows.push_back(std::move(r));
  return d;
}

bool CPumpSetDlg::onInitDialog() {
  CPumpWnd::onInitDialog();
  // Has to follow the base's onInitDialog, since UpdateControls does nothing until the controls
  // exist.
  UpdateControls();
  if (plot()) plot()->SetCursorTime(model_.elapsedMinutes);
  // The title and the button box belong to the window around the page. The button's state is set
  // once here, so onOK asks again whether a channel acquires.
  if (QWidget* w = window(); w != this) {
    w->setWindowTitle(fromUtf8(model_.caption()));
    // OK is refused from the start while a channel acquires.
    if (auto* box = w->findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
        ok->setEnabled(!status_.host().anyChannelAcquiring());
  }
  return true;
}

void CPumpSetDlg::OnSetLimits() {
  // The model works on its members, so the typed limits must reach them before the plan is made.
  if (!updateData(true)) return;
  inst::StatusHost& host = status_.host();
  const kv::SendPlan plan =
      model_.pump.setLimits(host.address(), model_.pumpIndex, host.anyChannelAcquiring());
  // Warnings do not stop the sending and are shown even when a refusal follows.
  for (const kv::Notice& n : plan.warnings) kv::showNotice(*this, n);
  if (plan.refused()) {
    kv::showNotice(*this, *plan.refusal);
    return;
  }
  inst::StatusCommands(status_).sendSettings(plan.steps);
}

void CPumpSetDlg::onOK() {
  // A flow outside 0 to 9.999 is refused here, with the dialog kept open.
  if (!updateData(true)) return;
  inst::StatusHost& host = status_.host();
  const kv::SendPlan plan = model_.ok(host.address(), host.anyChannelAcquiring());
  for (const kv::Notice& n : plan.warnings) kv::showNotice(*this, n);
  if (plan.refused()) {
    kv::showNotice(*this, *plan.refusal);
    // Wrong limits keep the dialog open; an acquisition only keeps the values from going out
    // (the conditions take them).
    if (plan.refusal->focus != 0) return;
  } else {
    inst::StatusCommands(status_).sendSettings(plan.steps);
  }
  // Also reached after a refusal whose focus is 0: nothing was sent, yet the dialog ends with
  // IDOK, so the caller saves the values.
  endAlone(IDOK);
}

void openPumpSettings(QWidget* parent, inst::StatusModel& status, int pump,
                      kv::CDrawPicView* chart) {
  inst::StatusCommands commands(status);
  const kv::InstCondRecord* current = commands.conditions();
  if (!current || !commands.mayOpenPumpSettings(pump)) return;
  // Without a chart or an acquisition the cursor starts at minute 0.
  const float elapsed =
      chart && status.host().anyChannelAcquiring() ? chart->GetElapsedMinutes() : 0.0f;
  kv::PumpSetModel model(pump);
  model.LoadInstCond(*current, status.GetPumpType(), elapsed);
  CPumpSetDlg dlg(model, status);
  const bool ok = dlg.doModal(parent) == IDOK;
  // The second argument is true after any result but IDOK and limits what is taken over from the
  // model.
  const bool saved =
      commands.settingsClosed([&](kv::InstCondRecord& c) { return model.SaveInstCond(c, !ok); }, 1);
  // The conditions are fetched again because closing the settings may have changed them, and the
  // result may be null.
  if (ok && chart)
    if (const kv::InstCondRecord* c = commands.conditions())
      chart->SetGradientStepCount(c->PumpMode == kHighPressureBinary ? 1 : 0);
  if (!saved) msgBox(txt::instcond::conditionsNotSaved, MB_OK | MB_ICONWARNING);
}
