/*
 * Edits the general part of an instrument condition over a shared page model, with the pump rows
 * of the base class below it. UpdateControls moves the model to the controls and SaveControls
 * moves it back; applying, leaving, stepping on and destroying the page all go through the latter.
 * Names are checked against the library only when a wizard step or an enabled OK check asks for
 * it. A condition picked from the library is not loaded here but sent to the sheet.
 */
#include "instcond/ui/vu_inst_page.h"

#include <QLineEdit>

#include "instcond/texts.h"
#include "data/texts.h"
#include "instcond/condition_library.h"
#include "instcond/ui/condition_host.h"
#include "methods/ui/method_name_dialogs.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CVuInstPage::Control;

// The base class works on model.pump, a part of the same model this page refers to, so the model
// must outlive the page.
CVuInstPage::CVuInstPage(kv::ConditionPageModel& model)
    : CPumpWnd(kDialogId, model.pump), model_(model) {}

FormDescription CVuInstPage::describe() {
  kv::ConditionPageModel& m = model_;
  const auto& flow = kv::kPumpFlowRange;
  const auto& oven = kv::kOvenTempRange;
  FormDescription d{
      .dialog = kDialogId,
      .rows = {
          ctl::group(C::InfoGroup).text("info"),
          ctl::edit(C::Name).in(C::InfoGroup).label().span(2).bind(m.name, kv::kConditionNameBytes),
          ctl::button(C::ChooseCondition)
              .in(C::InfoGroup)
              .beside()
              .text(Text::literal("..."))
              .hidden()
              .onClick([this] { OnChooseInstCond(); }),
          ctl::edit(C::InstName).in(C::InfoGroup).label().span(2).bind(m.instName),
          ctl::edit(C::ColumnModel).in(C::InfoGroup).label().bind(m.columnModel),
          ctl::edit(C::ColumnSpec).in(C::InfoGroup).beside().label().bind(m.columnSpec),
          ctl::edit(C::MobilePhase).in(C::InfoGroup).label().span(-1).bind(m.mobilePhase),
          ctl::edit(C::OvenTemp)
              .in(C::InfoGroup)
              .label()
              .unit(Text::literal(QString(QChar(0x2103))))
              .bind(m.ovenTemp, oven.min, oven.max),
          ctl::edit(C::FlowA)
              .in(C::InfoGroup)
              .label()
              .unit(Text::literal("mL/min"))
              .bind(m.flowA, flow.min, flow.max),
          ctl::edit(C::FlowB)
              .in(C::InfoGroup)
              .beside()
              .label(C::FlowBLabel, Text::literal("B"))
              .unit(Text::literal("mL/min"))
              .bind(m.flowB, flow.min, flow.max),
      }};
  // The pump rows come last, which puts them below the info group.
  for (ControlRow& r : pumpRows()) d.rows.push_back(std::move(r));
  return d;
}

bool CVuInstPage::onInitDialog() {
  // The pump type must be in the model before the base class initialises its part from it.
  SetPumpConfig(kv::hostPumpType());
  CPumpWnd::onInitDialog();
  UpdateControls(true);
  return true;
}

void CVuInstPage::UpdateControls(bool reload) {
  if (!created()) return;
  // This transfer also fills the two flow fields, so their formatted texts have to be set after
  // it.
  updateData(false);
  if (reload) CPumpWnd::UpdateControls();
  enable(C::Name, model_.nameEditable());
  // "%.1f" unless that text would leave the range the page itself enforces.
  if (auto* a = controlAs<QLineEdit>(C::FlowA)) {
    a->setText(fromUtf8(kv::flowText(model_.flowA)));
    a->setFocus();
  }
  if (auto* b = controlAs<QLineEdit>(C::FlowB)) b->setText(fromUtf8(kv::flowText(model_.flowB)));
  showControl(C::FlowB, kv::ConditionPageModel::showsPumpBFlow(kv::hostModuleAlive(1)));
  // The button is described as hidden and only shown here, so EnableCondChoice has to be called
  // before an update.
  if (model_.condChoice) showControl(C::ChooseCondition, true);
}

bool CVuInstPage::SaveControls() {
  // Without controls the model already holds the current values, so there is nothing to fail.
  if (!created()) return true;
  if (!updateData(true)) return false;
  // Runs after the transfer because it works on the flows just read from the controls.
  model_.takeTotalFlow();
  return true;
}

bool CVuInstPage::ValidateName() {
  // While the page exists the typed text is checked, even if it has not reached the model.
  const plat::gbk name = created() ? toGbk(text(C::Name)) : model_.name;
  std::optional<kv::Notice> refusal;
  // Without a library only an empty name can be refused; duplicates cannot be looked up.
  if (const kv::ConditionLibrary* lib = kv::hostLibrary())
    refusal = kv::checkNewConditionName(name, *lib);
  else if (name.empty())
    refusal = kv::Notice{txt::instcond::enterConditionName.key(), {}, kv::condition_control::kName};
  if (!refusal) return true;
  kv::showNotice(*refusal, this);
  return false;
}

void CVuInstPage::OnChooseInstCond() {
  kv::ConditionLibrary* lib = kv::hostLibrary();
  if (!lib) return;
  std::vector<QString> names;
  for (const plat::gbk& n : lib->LoadInstCondLibrary(false)) names.push_back(fromGbk(n));
  CChooseMethodDlg dlg(this);
  dlg.SetChoices(qtext(txt::data::conditions) + QLatin1Char(':'), names,
                 qtext(txt::data::chooseConditions));
  if (dlg.doModal() != IDOK) return;
  kv::InstCondRecord chosen;
  // The record is a local passed by address, so the sheet must take what it needs while handling
  // the message.
  if (!lib->FindInstCond(toGbk(dlg.GetName()), &chosen)) return;
  // The sheet that offers the choice (the wizard, a project's properties) loads it into its
  // pages.
  if (sheet() && sheet()->messages().handles(Msg::LOADINSTCOND))
    sendMsg<Msg::LOADINSTCOND>(sheet(), &chosen);
}

bool CVuInstPage::onApply() {
  if (!SaveControls()) return false;
  return !okCheckEnabled() || ValidateName();
}

bool CVuInstPage::onKillActive() { return SaveControls(); }

int CVuInstPage::onWizardBack() { return kWizardBack; }

int CVuInstPage::onWizardNext() {
  // -1 keeps the wizard on this page; a refused entry stops before the name is checked.
  if (!SaveControls() || !ValidateName()) return -1;
  return kWizardNext;
}

void CVuInstPage::onDestroyWindow() { SaveControls(); }
