#include "plat/ui/command.h"

#include <algorithm>

namespace plat::ui {

CommandTable& CommandTable::add(Cmd id, Handler run, Update update) {
  Entry e{id, id, {}, {}};
  if (run) e.run = [run = std::move(run)](Cmd) { run(); };
  if (update) e.update = [update = std::move(update)](Cmd, CmdUi& ui) { update(ui); };
  entries_.push_back(std::move(e));
  return *this;
}

CommandTable& CommandTable::addRange(Cmd first, Cmd last, std::function<void(Cmd)> run,
                                     std::function<void(Cmd, CmdUi&)> update) {
  entries_.push_back({first, last, std::move(run), std::move(update)});
  return *this;
}

const CommandTable::Entry* CommandTable::find(Cmd id, Part part) const {
  // The latest entry wins: a derived window's entries come after its base's.
  auto it = std::find_if(entries_.rbegin(), entries_.rend(), [id, part](const Entry& e) {
    return id >= e.first && id <= e.last && (part == Part::Run ? bool(e.run) : bool(e.update));
  });
  return it == entries_.rend() ? nullptr : &*it;
}

bool CommandTable::run(Cmd id) const {
  const Entry* e = find(id, Part::Run);
  if (!e) return false;
  e->run(id);
  return true;
}

bool CommandTable::update(Cmd id, CmdUi& ui) const {
  const Entry* e = find(id, Part::Update);
  if (!e) return false;
  e->update(id, ui);
  return true;
}

bool CommandTable::handles(Cmd id) const { return find(id, Part::Run) != nullptr; }

bool routeCommand(const std::vector<CommandTarget*>& chain, Cmd id) {
  for (CommandTarget* t : chain)
    if (t && t->commands().run(id)) return true;
  return false;
}

CmdUi routeUpdate(const std::vector<CommandTarget*>& chain, Cmd id) {
  CmdUi ui;
  ui.id = id;
  for (CommandTarget* t : chain) {
    if (!t) continue;
    CmdUi probe;
    probe.id = id;
    probe.enabled = true;  // a target that decides without saying otherwise enables it
    if (t->commands().update(id, probe)) return probe;
    if (t->commands().handles(id)) {
      ui.enabled = true;
      return ui;
    }
  }
  return ui;
}

bool sendCommand(CommandTarget* target, Cmd id) { return target && target->commands().run(id); }

}  // namespace plat::ui
