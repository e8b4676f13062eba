/*
 * Builds the extraction pump page on CProgramPage, with the mode and flow rows ahead of the shared
 * program rows. Its fields bind directly to the ExtractPumpModel, which also decides through
 * enableForMode whether the flow and the program buttons can be used. In a wizard, Finish sets
 * finishPressed_ and activates page 2, and onQuerySiblings then reports the press once.
 */
#include "instcond/ui/extract_pump_page.h"

#include "instcond/condition_limits.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CProgramPage::Control;

// The model is kept by reference here and handed to the base class too, so it must outlive the
// page.
CExtractPumpPage::CExtractPumpPage(kv::ExtractPumpModel& model)
    : CProgramPage(kDialogId, model, kPressurePump), model_(model) {}

FormDescription CExtractPumpPage::describe() {
  kv::ExtractPumpModel& m = model_;
  const auto& flow = kv::kPumpFlowRange;
  const auto& value = kv::kProgramValueRange;
  FormDescription d{.dialog = kDialogId,
                    .caption = Text::own(),
                    .rows = {
                        ctl::group(C::ModeGroup).text("mode").columns(2),
                        ctl::radio(C::Mode0)
                            .in(C::ModeGroup)
                            .bindRadio({C::Mode0, C::Mode1}, m.extractMode)
                            .onClick([this] {
                              // The mode is stored first because enableForMode reads it back
                              // through the model.
                              model_.extractMode = 0;
                              enableForMode();
                            }),
                        ctl::radio(C::Mode1).in(C::ModeGroup).onClick([this] {
                          model_.extractMode = 1;
                          enableForMode();
                        }),
                        ctl::edit(C::Flow)
                            .label()
                            .unit(Text::literal("mL/min"))
                            .bind(m.pumpFlow, flow.min, flow.max),
                    }};
  // The nullopt leaves out the second value editor, which the CMC page fills with a valve combo;
  // here step values are typed into StepValue.
  for (ControlRow& r : programRows(
           ctl::edit(C::StepValue).label().bind(m.stepValue, value.min, value.max), std::nullopt))
    d.rows.push_back(std::move(r));
  return d;
}

bool CExtractPumpPage::onInitDialog() {
  CProgramPage::onInitDialog();
  // Inside a sheet the limits belong to pumps A and B, which the condition page edits.
  if (!isStandAlone())
    for (C c : {C::PressureLabel, C::LowLimit, C::HighLimit, C::Unit, C::SetLimits,
                C::PressureAdjust, C::PressureGroup})
      showControl(c, false);
  return true;
}

void CExtractPumpPage::enableForMode() {
  enable(C::Flow, model_.flowEditable());
  for (C b : {C::Add, C::Modify, C::Delete, C::Clear, C::Load, C::Save})
    enable(b, model_.programButtons());
}

bool CExtractPumpPage::onSetActive() {
  CProgramPage::onSetActive();
  // The buttons belong to the sheet, which its pages share, so they are set again each time this
  // page becomes active.
  if (sheet() && sheet()->isWizardMode()) sheet()->setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return true;
}

int CExtractPumpPage::onWizardBack() { return kWizardBack; }

bool CExtractPumpPage::onWizardFinish() {
  finishPressed_ = true;
  if (sheet()) sheet()->setActivePage(2);
  return false;
}

std::intptr_t CExtractPumpPage::onQuerySiblings(std::intptr_t, std::intptr_t) {
  // The flag is cleared as it is read, so one press of Finish answers 1 to a single query.
  const bool was = finishPressed_;
  finishPressed_ = false;
  return was ? 1 : 0;
}
