#include "instcond/ui/pump_set_dlg.h"

#include <QLabel>
#include <QListWidget>

#include "instcond/ui/notice_box.h"
#include "instrument/status_commands.h"
#include "instrument/status_model.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CPumpSetDlg::Control;

CPumpSetDlg::CPumpSetDlg(QWidget* parent, inst::StatusModel& status, int pump)
    : Dialog(parent), status_(status), model_(pump) {
  if (const kv::InstCondRecord* c = inst::StatusCommands(status).conditions())
    model_.LoadInstCond(*c, status.GetPumpType(), 0.0f);
}

FormDescription CPumpSetDlg::describe() {
  const Text mlPerMin = Text::literal(QStringLiteral("mL/min"));
  kv::PumpModel& p = model_.pump;
  return {
      .dialog = 242,
      .rows =
          {ctl::group(C::ModeGroup).text("mode").span(-1).columns(3),
           ctl::radio(C::Isocratic)
               .in(C::ModeGroup)
               .bindRadio({C::Isocratic, C::Binary, C::Quaternary}, p.pumpMode)
               .onCheck([this](bool) { showMode(); }),
           ctl::radio(C::Binary).in(C::ModeGroup).onCheck([this](bool) { showMode(); }),
           ctl::radio(C::Quaternary).in(C::ModeGroup).onCheck([this](bool) { showMode(); }),
           ctl::edit(C::PumpFlow).label().unit(mlPerMin).chars(8).bind(model_.pumpFlow, 0.0, 9.999),
           ctl::edit(C::TotalFlow)
               .label(C::TotalFlowTitle, Text::id(62484))
               .unit(mlPerMin)
               .chars(8)
               .bind(p.totalFlow),
           ctl::text("steps").span(-1), ctl::list(C::Steps).span(-1),
           ctl::edit(C::LowLimit).label("low").chars(8).bind(p.lowLimit),
           ctl::edit(C::HighLimit).label("high").chars(8).bind(p.highLimit),
           ctl::combo(C::Unit)
               .label("unit")
               .items({QStringLiteral("Mpa"), QStringLiteral("bar"), QStringLiteral("psi")})
               .bind(p.pressUnit),
           ctl::button(C::SetLimits).beside().onClick([this] { sendLimits(); })},
      .buttons = ctl::okCancel()};
}

bool CPumpSetDlg::onInitDialog() {
  setWindowTitle(fromUtf8(model_.caption()));
  Dialog::onInitDialog();
  const kv::PumpControls c = model_.pump.controls();
  enable(C::Isocratic, c.modes[0]);
  enable(C::Binary, c.modes[1]);
  enable(C::Quaternary, c.modes[2]);
  enable(C::TotalFlow, c.totalFlowEdit);
  showMode();
  fillSteps();
  enable(StandardControl::Ok, !status_.host().anyChannelAcquiring());
  return true;
}

void CPumpSetDlg::showMode() {
  for (C r : {C::Isocratic, C::Binary, C::Quaternary})
    if (check(r) == 1) model_.pump.chooseMode(int(r) - int(C::Isocratic));
  if (QLabel* title = labelOf(C::TotalFlow))
    title->setText(qstr(model_.pump.controls().totalFlowTitle));
}

void CPumpSetDlg::fillSteps() {
  auto* list = controlAs<QListWidget>(C::Steps);
  if (!list) return;
  list->clear();
  for (std::size_t row = 0; row < model_.pump.table.size(); ++row) {
    const auto t = model_.pump.rowTexts(row);
    list->addItem(fromUtf8(t[0] + "  " + t[1] + "  A " + t[2] + "  B " + t[3] + "  C " + t[4] +
                           "  D " + t[5]));
  }
}

void CPumpSetDlg::sendLimits() {
  if (!updateData(true)) return;
  inst::StatusHost& host = status_.host();
  const kv::SendPlan plan =
      model_.pump.setLimits(host.address(), model_.pumpIndex, host.anyChannelAcquiring());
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
  if (plan.refused())
    kv::showNotice(*this, *plan.refusal);  // nothing goes out; the conditions keep the values
  else
    inst::StatusCommands(status_).sendSettings(plan.steps);
  endDialog(IDOK);
}

void openPumpSettings(QWidget* parent, inst::StatusModel& status, int pump) {
  inst::StatusCommands commands(status);
  if (!commands.conditions() || !commands.mayOpenPumpSettings(pump)) return;
  CPumpSetDlg dlg(parent, status, pump);
  const bool ok = dlg.doModal() == IDOK;
  const bool saved = commands.settingsClosed(
      [&](kv::InstCondRecord& c) { return dlg.model().SaveInstCond(c, !ok); }, 1);
  if (!saved)
    msgBox(fromUtf8(plat::strings().text("operate.conditionsNotSaved")), MB_OK | MB_ICONWARNING);
}
