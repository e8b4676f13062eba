/*
 * Builds the CMC page on CProgramPage, with the mode, flow, valve and start signal rows ahead of
 * the program rows from the base class. Most fields bind straight to the CmcModel; the two heights
 * pass through int members that toPage fills from the model and fromPage writes back. The work
 * mode decides through enableForMode which controls can be used. The operation of a step decides
 * through showValueControl whether its value is a valve position or a number.
 */
#include "instcond/ui/cmc_page.h"

#include <QComboBox>
#include <QLabel>

#include "instcond/condition_limits.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using P = CProgramPage::Control;
using C = CCmcPage::Control;

// The base class gets the same model, so both layers work on one object, which must outlive the
// page.
CCmcPage::CCmcPage(kv::CmcModel& model)
    : CProgramPage(kDialogId, model, kPressurePump), model_(model) {}

FormDescription CCmcPage::describe() {
  kv::CmcModel& m = model_;
  const auto& flow = kv::kPumpFlowRange;
  const auto& value = kv::kProgramValueRange;
  // The three valve combos share this list, so a position has the same index in each: INJECT 0,
  // LOAD 1.
  const QStringList valve = {QStringLiteral("INJECT"), QStringLiteral("LOAD")};
  FormDescription d{.dialog = kDialogId,
                    .caption = Text::own(),
                    .rows = {
                        ctl::group(P::ModeGroup).text("mode").columns(2),
                        ctl::radio(P::Mode0)
                            .in(P::ModeGroup)
                            .bindRadio({P::Mode0, P::Mode1}, m.workMode)
                            .onClick([this] {
                              // Stored before enableForMode runs, because that method asks the
                              // model and not the radio buttons.
                              model_.workMode = 0;
                              enableForMode();
                            }),
                        ctl::radio(P::Mode1).in(P::ModeGroup).onClick([this] {
                          model_.workMode = 1;
                          enableForMode();
                        }),
                        ctl::edit(P::Flow)
                            .label()
                            .unit(Text::literal("mL/min"))
                            .bind(m.cmcFlow, flow.min, flow.max),
                        ctl::combo(C::TenPort).label().items(valve).bind(m.tenPort),
                        ctl::combo(C::SixPort).beside().label().items(valve).bind(m.sixPort),
                        ctl::group(C::SignalGroup).text("signal"),
                        ctl::edit(C::StartTime)
                            .in(C::SignalGroup)
                            .label()
                            .unit(Text::literal("min"))
                            .bind(m.startTime),
                        ctl::edit(C::StartHeight)
                            .in(C::SignalGroup)
                            .label()
                            .unit(Text::literal("mAU"))
                            .bind(startHeight_, -32768, 32767),
                        ctl::edit(C::EndHeight)
                            .in(C::SignalGroup)
                            .beside()
                            .label()
                            .unit(Text::literal("mAU"))
                            .bind(endHeight_, -32768, 32767),
                    }};
  // A step value has two editors, the edit and the valve combo; showValueControl leaves one of
  // them visible.
  for (ControlRow& r :
       programRows(ctl::edit(P::StepValue).label().bind(m.stepValue, value.min, value.max),
                   ctl::combo(C::ValveState).items(valve).bind(m.valveState)))
    d.rows.push_back(std::move(r));
  return d;
}

void CCmcPage::toPage() {
  startHeight_ = model_.startHeight;
  endHeight_ = model_.endHeight;
}

void CCmcPage::fromPage() {
  // The edits limit both heights to -32768..32767, so the narrowing to 16 bits loses nothing. With
  // a wider edit range a value would wrap: 40000 would become -25536.
  model_.startHeight = std::int16_t(startHeight_);
  model_.endHeight = std::int16_t(endHeight_);
}

void CCmcPage::enableForMode() {
  enable(C::EndHeight, model_.endHeightEditable());
  for (P b : {P::Add, P::Modify, P::Delete, P::Clear, P::Load, P::Save})
    enable(b, model_.programButtons());
}

void CCmcPage::showValueControl() {
  auto* op = controlAs<QComboBox>(P::Operation);
  // The selection in the combo counts even before it is stored in the model; stepOperation decides
  // only while there is no combo.
  const bool valve = kv::CmcModel::valueIsValve(op ? op->currentIndex() : model_.stepOperation);
  showControl(C::ValveState, valve);
  showControl(P::StepValue, !valve);
  // The label is a widget of its own and has to be switched along with the edit.
  if (QLabel* l = labelOf(P::StepValue)) l->setVisible(!valve);
}

int CCmcPage::onWizardNext() {
  // The next page's id is returned only after a successful save; otherwise the answer is -1.
  if (!SaveControls()) return -1;
  return kWizardNext;
}
