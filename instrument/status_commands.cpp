/*
 * Carries out the status panel's buttons and what follows when a settings dialog closes. Each
 * action reads the pump state or type from the model, decides what is allowed, and passes
 * commands, alarms, logs and saves to the host. The cleaning buttons return a CleanAction that
 * tells the caller whether a dialog is still needed. Closing a dialog saves first and then
 * refreshes the summary.
 */
#include "instrument/status_commands.h"

#include "instrument/inst_cmd_param.h"
#include "instrument/inst_commands.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "instrument/texts.h"
#include "plat/core/strings.h"

namespace inst {

namespace {
constexpr int kBinaryGradient = 1;
constexpr int kCmcPump = 3;
}  // namespace

void StatusCommands::OnPumpStartStop(int pump) {
  if (pump < 0 || pump > 3) return;
  // The state is read before the command goes out, because the cleaning message below depends on
  // what the pump was doing until now.
  const int state = model_.pumpState(pump);
  // Only state 0 leads to a start; every other state, cleaning (4) included, leads to a stop.
  const int start = state == 0 ? 1 : 0;
  host_.pumpStartStop(start, pump);
  if (state == 4) {
    const std::string text =
        pump == kCmcPump
            ? plat::text(txt::instrument::cmcCleaningStopped)
            : plat::fmt(plat::text(txt::instrument::pumpCleaningStopped), char('A' + pump));
    host_.alarmText(plat::utf8ToGbk(text));
  }
  // In this mode the partner gets the start value worked out for the pressed pump, not a toggle of
  // its own state.
  const kv::InstCondRecord* c = host_.conditions();
  if (pump != 2 && c && c->PumpMode == kBinaryGradient)
    host_.pumpStartStop(start, pump == 0 ? 1 : 0);
}

StatusCommands::CleanAction StatusCommands::OnSystemClean(int pump) {
  if (pump < 0 || pump > 3) return CleanAction::OpenDialog;
  const int state = model_.pumpState(pump);
  // A pump in state 1 must be stopped first, while 0 and 4 (already cleaning) go on.
  if (state > 0 && state != 4) return CleanAction::StopPumpFirst;
  if (model_.GetPumpType() == 3 && pump == 1) {
    switchQuat(Indicator::Degasser);
    return CleanAction::Switched;
  }
  return CleanAction::OpenDialog;
}

StatusCommands::CleanAction StatusCommands::OnPlungerWash(int button) {
  if (model_.GetPumpType() == 3 && button == 1) {
    switchQuat(Indicator::Mixer);
    return CleanAction::Switched;
  }
  return CleanAction::OpenDialog;
}

void StatusCommands::switchQuat(Indicator part) {
  // The model flips first, and its result is what the instrument is told.
  const bool on = model_.toggle(part);
  host_.quatSwitch(on, part == Indicator::Degasser ? 0 : 1);
}

void StatusCommands::OnLampSwitch(bool on) {
  for (const DownloadStep& s : lampSwitchSteps(host_.address(), on))
    if (s.command) host_.sendControl(*s.command);
}

void StatusCommands::SetCmcValves(int position) {
  if (position != 1 && position != 2) position = 1;
  InstCmdParam p;
  // The two flags follow the position: 1 sends 1, 1, 0 and 2 sends 2, 0, 1.
  p.Set(1, std::uint8_t(position), position == 1 ? 1 : 0, position == 2 ? 1 : 0, 0, 0);
  host_.send({DownloadStep{buildCommand(host_.address(), module::kCmc, cmd::kSetParams, p), 0}});
}

bool StatusCommands::mayOpenPumpSettings(int pump) const {
  const int type = model_.GetPumpType();
  if (pump < 0 || pump > 1) return false;
  if (type == 3 && pump == 1) return false;
  // Types 0 and 1 admit only the pump of the same number; type 2 admits both, and type 3 only pump
  // 0.
  if (type < 2 && type != pump) return false;
  return true;
}

bool StatusCommands::save() { return host_.saveConditions(); }

bool StatusCommands::settingsClosed(const std::function<bool(kv::InstCondRecord&)>& write,
                                    int summaryPage) {
  kv::InstCondRecord* c = host_.editableConditions();
  // write() edits the record in place. When it returns false, or there is no record, nothing is
  // saved and that counts as success.
  const bool saved = c && write(*c) ? save() : true;
  if (summaryPage > 0) model_.UpdateConditionSummary(summaryPage, -1);
  return saved;
}

bool StatusCommands::cmcPumpSettingsClosed(bool ok, bool changed, int modeBefore) {
  // The record may already hold the new mode, so the caller supplies modeBefore; a change from 0
  // to 1 is logged as 1 and 2.
  const bool saved = ok || changed ? save() : true;
  model_.UpdateConditionSummary(5, -1);
  if (const kv::InstCondRecord* c = host_.conditions(); ok && c && c->CmcWorkMode != modeBefore)
    host_.log(4, plat::fmt(plat::utf8ToGbk(plat::text(txt::instrument::cmcModeChanged)),
                           modeBefore + 1, int(c->CmcWorkMode) + 1));
  return saved;
}

bool StatusCommands::sendSettings(const DownloadSteps& steps) {
  // The check comes before the first step, so a refusal sends nothing at all.
  if (host_.anyChannelAcquiring()) return false;
  host_.send(steps);
  return true;
}

}  // namespace inst
