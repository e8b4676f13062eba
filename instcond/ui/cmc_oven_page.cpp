/*
 * Edits the CMC oven settings in a CmcOvenModel that the page holds by reference. The temperature
 * is bound to the model itself, while the auto-start flag passes through the int autoStart_, which
 * SaveControls copies back. The oven button stands outside this exchange: a click goes through the
 * model and out as a send plan at once. In a sheet the page saves when it is left or destroyed;
 * standing alone it saves and sends on OK.
 */
#include "instcond/ui/cmc_oven_page.h"

#include "instcond/ui/condition_host.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CCmcOvenPage::Control;

CCmcOvenPage::CCmcOvenPage(kv::CmcOvenModel& model) : CWizardDlgPage(kDialogId), model_(model) {}

FormDescription CCmcOvenPage::describe() {
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {
              ctl::edit(C::OvenTemp)
                  .label()
                  .unit(Text::literal(QString(QChar(0x2103))))
                  .bind(model_.ovenTemp),
              ctl::check(C::AutoStart).at(1).bind(autoStart_),
              ctl::widget(C::Oven,
                          [this](QWidget* parent) {
                            oven_ = new kv::CImageButton(parent);
                            oven_->setCheckBoxMode(true);
                            oven_->setFixedSize(40, 40);
                            return oven_;
                          })
                  .label(C::OvenLabel, Text::of(C::Oven)),
          }};
}

bool CCmcOvenPage::onInitDialog() {
  // Set ahead of the base call so that the bound check box starts from the model's flag.
  autoStart_ = model_.autoStart ? 1 : 0;
  CWizardDlgPage::onInitDialog();
  oven_->SetIcon(kOvenOnIcon, kOvenOffIcon);
  oven_->OffsetColor(kv::CImageButton::BkIn, 30, true);
  oven_->SetCheck(model_.ovenOn ? 1 : 0, true);
  QObject::connect(oven_, &QAbstractButton::clicked, oven_, [this] { OnOvenClicked(); });
  return true;
}

void CCmcOvenPage::SetOvenState(bool on) {
  model_.ovenOn = on;
  if (oven_) oven_->SetCheck(on ? 1 : 0, true);
}

void CCmcOvenPage::OnOvenClicked() {
  // The button has toggled already; the model toggles and sends what the button now shows.
  const kv::SendPlan plan = model_.toggleOven(kv::hostAddress(), kv::hostAcquiring());
  kv::sendPlan(plan, this);
  // The button is set from the model and not from the click, so it shows ovenOn whatever
  // toggleOven decided.
  if (oven_) oven_->SetCheck(model_.ovenOn ? 1 : 0, true);
}

void CCmcOvenPage::UpdateControls() {
  // Before the window is created oven_ is still null; onInitDialog reads the model later, so
  // returning here loses nothing.
  if (!created()) return;
  autoStart_ = model_.autoStart ? 1 : 0;
  updateData(false);
  oven_->SetCheck(model_.ovenOn ? 1 : 0, true);
}

bool CCmcOvenPage::SaveControls() {
  if (!created()) return true;
  if (!updateData(true)) return false;
  model_.autoStart = autoStart_ != 0;
  return true;
}

bool CCmcOvenPage::onKillActive() { return SaveControls(); }

bool CCmcOvenPage::onSetActive() {
  CWizardDlgPage::onSetActive();
  if (sheet() && sheet()->isWizardMode()) sheet()->setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return true;
}

bool CCmcOvenPage::onWizardFinish() {
  // Set before the page switch, so that a sibling query made during the switch already sees the
  // press.
  finishPressed_ = true;
  if (sheet()) sheet()->setActivePage(2);
  return false;
}

std::intptr_t CCmcOvenPage::onQuerySiblings(std::intptr_t, std::intptr_t) {
  // Reading clears the flag: the first query after Finish gets 1, later ones get 0 until Finish is
  // pressed again.
  const bool was = finishPressed_;
  finishPressed_ = false;
  return was ? 1 : 0;
}

void CCmcOvenPage::onDestroyWindow() {
  // A page standing alone skips this, so destroying it after a cancel does not write the edits
  // into the model.
  if (!isStandAlone()) SaveControls();
}

void CCmcOvenPage::onOK() {
  if (!SaveControls() || !isStandAlone()) return;
  kv::sendPlan(model_.standaloneOk(kv::hostAddress(), kv::hostAcquiring()), this);
  endAlone(IDOK);
}
