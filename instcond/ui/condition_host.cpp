/*
 * Links the condition windows to the surrounding program through one shared ConditionHost, created
 * on first use. The small host functions call its callbacks and supply a default for an unset one.
 * sendPlan shows a plan's notices and passes its steps to sendSteps, so both ways of sending meet
 * the same acquisition check in queueDownload.
 */
#include "instcond/ui/condition_host.h"

#include <QWidget>

#include "plat/ui/form.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

namespace {
// A notice names its control by a plain number, which is cast to this enum for Form::control.
enum class AnyControl : int {};
}  // namespace

ConditionHost& conditionHost() {
  static ConditionHost host;
  return host;
}

int hostPumpType() {
  const auto& h = conditionHost();
  return h.pumpType ? h.pumpType() : 0;
}

bool hostModuleAlive(int slot) {
  const auto& h = conditionHost();
  return h.moduleAlive && h.moduleAlive(slot);
}

bool hostAcquiring() {
  const auto& h = conditionHost();
  return h.anyAcquiring && h.anyAcquiring();
}

std::uint8_t hostAddress() {
  const auto& h = conditionHost();
  return h.address ? h.address() : 0x20;
}

ConditionLibrary* hostLibrary() {
  const auto& h = conditionHost();
  return h.library ? h.library() : nullptr;
}

void showNotice(const Notice& notice, plat::ui::Form* form) {
  QString text = plat::ui::qtext(notice.key);
  for (const std::string& arg : notice.args) {
    // Each argument takes the first %s still left: "%s to %s" with 1 and 5 becomes "1 to 5".
    // Surplus arguments are dropped.
    const auto at = text.indexOf(QLatin1String("%s"));
    if (at < 0) break;
    text.replace(at, 2, plat::ui::fromUtf8(arg));
  }
  plat::ui::msgBox(text, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  if (form && notice.focus != 0)
    if (QWidget* w = form->control(AnyControl(notice.focus))) w->setFocus();
}

bool sendSteps(const inst::DownloadSteps& steps, plat::ui::Form* form) {
  const ConditionHost& h = conditionHost();
  const auto result = inst::queueDownload(steps, h.sink, h.anyAcquiring);
  if (result == inst::DownloadResult::Acquiring) showNotice(acquiringNotice(), form);
  return result == inst::DownloadResult::Queued;
}

bool sendPlan(const SendPlan& plan, plat::ui::Form* form) {
  for (const Notice& w : plan.warnings) showNotice(w, form);
  if (plan.refusal) {
    showNotice(*plan.refusal, form);
    return false;
  }
  return sendSteps(plan.steps, form);
}

}  // namespace kv
