#include "plat/ui/command.h"

namespace plat::ui {

bool CommandTarget::onCommand(int) { return false; }
bool CommandTarget::onUpdateCommand(int, CmdUi&) { return false; }
bool CommandTarget::hasCommand(int) const { return false; }

bool routeCommand(const std::vector<CommandTarget*>& chain, int id) {
  for (CommandTarget* t : chain)
    if (t && t->onCommand(id)) return true;
  return false;
}

CmdUi routeUpdate(const std::vector<CommandTarget*>& chain, int id) {
  CmdUi ui;
  ui.id = id;
  for (CommandTarget* t : chain) {
    if (!t) continue;
    CmdUi probe;
    probe.id = id;
    probe.enabled = true;  // a target that decides without saying otherwise enables it
    if (t->onUpdateCommand(id, probe)) return probe;
    if (t->hasCommand(id)) {
      ui.enabled = true;
      return ui;
    }
  }
  return ui;
}

bool sendCommand(CommandTarget* target, int id) { return target && target->onCommand(id); }

}  // namespace plat::ui
