#pragma once
// Commands (menus, toolbar buttons, accelerators): each window declares one table of its
// commands with their handlers and update handlers; the chain of windows routes a command to
// the first table that holds it.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "plat/ui/command_ids.h"

namespace plat::ui {

// What an update handler says about a command: enabled, checked, its text.
struct CmdUi {
  Cmd id = Cmd::None;
  bool enabled = false;
  std::optional<bool> checked;
  std::optional<QString> text;
  void enable(bool on = true) { enabled = on; }
  void setCheck(bool on) { checked = on; }
  void setText(const QString& t) { text = t; }
};

// One window's commands. A command with a handler and no update handler is enabled; an update
// handler decides the state (it starts enabled). An entry without a handler only decides the
// state, and the command goes on along the chain. A later entry for a command replaces an
// earlier one, so a derived window overrides what its base declared.
class CommandTable {
 public:
  using Handler = std::function<void()>;
  using Update = std::function<void(CmdUi&)>;

  CommandTable& add(Cmd id, Handler run, Update update = {});
  // Member functions of the window that owns the table.
  template <typename T>
  CommandTable& add(Cmd id, T* self, void (T::*run)(), void (T::*update)(CmdUi&) = nullptr) {
    return add(id, run ? Handler([self, run] { (self->*run)(); }) : Handler(),
               update ? Update([self, update](CmdUi& ui) { (self->*update)(ui); }) : Update());
  }
  // A numbered run first..last (recent files, display options); the handlers get the command.
  CommandTable& addRange(Cmd first, Cmd last, std::function<void(Cmd)> run,
                         std::function<void(Cmd, CmdUi&)> update = {});

  // Runs the handler; false when the table has none for the command.
  bool run(Cmd id) const;
  // Lets the update handler decide; false when the table has none for the command.
  bool update(Cmd id, CmdUi& ui) const;
  bool handles(Cmd id) const;

 private:
  struct Entry {
    Cmd first, last;
    std::function<void(Cmd)> run;
    std::function<void(Cmd, CmdUi&)> update;
  };
  enum class Part { Run, Update };
  const Entry* find(Cmd id, Part part) const;
  std::vector<Entry> entries_;
};

// A window in the command chain: views, documents, frames, dialogs, the application.
class CommandTarget {
 public:
  CommandTarget() = default;
  CommandTarget(const CommandTarget&) = delete;  // the handlers hold the window
  CommandTarget& operator=(const CommandTarget&) = delete;
  virtual ~CommandTarget() = default;

  CommandTable& commands() { return commands_; }
  const CommandTable& commands() const { return commands_; }

 private:
  CommandTable commands_;
};

// Offers the command along the chain; the first target that handles it ends the route.
bool routeCommand(const std::vector<CommandTarget*>& chain, Cmd id);
// Asks the chain for the command's state; a command nobody handles is disabled.
CmdUi routeUpdate(const std::vector<CommandTarget*>& chain, Cmd id);

// Sends a command directly to a window: true when it handled it.
bool sendCommand(CommandTarget* target, Cmd id);

}  // namespace plat::ui
