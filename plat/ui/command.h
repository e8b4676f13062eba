#pragma once
// Numeric commands (menus, toolbar buttons, accelerators) and their update handlers.
#include <QString>
#include <optional>
#include <vector>

namespace plat::ui {

// Framework command ids.
namespace cmd {
constexpr int FileNew = 57600, FileOpen = 57601, FileClose = 57602, FileSave = 57603,
              FileSaveAs = 57604;
constexpr int FilePrintSetup = 57606, FilePrint = 57607, FilePrintDirect = 57608,
              FilePrintPreview = 57609;
constexpr int RecentFirst = 57616, RecentLast = 57631;
constexpr int EditDelete = 57632, EditCopy = 57634, AppAbout = 57664;
constexpr int ViewToolbar = 59392, ViewStatusBar = 59393;
constexpr int WizardFinish = 12325;
}  // namespace cmd

// What an update handler says about a command: enabled, checked, its text.
struct CmdUi {
  int id = 0;
  bool enabled = false;
  std::optional<bool> checked;
  std::optional<QString> text;
  void enable(bool on = true) { enabled = on; }
  void setCheck(bool on) { checked = on; }
  void setText(const QString& t) { text = t; }
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // True when the command was handled.
  virtual bool onCommand(int id);
  // True when this target decides the command's state.
  virtual bool onUpdateCommand(int id, CmdUi& ui);
  // True when onCommand handles the id; such a command without an update handler is enabled.
  virtual bool hasCommand(int id) const;
};

// Offers the command along the chain; the first target that handles it ends the route.
bool routeCommand(const std::vector<CommandTarget*>& chain, int id);
// Asks the chain for the command's state; a command nobody handles is disabled.
CmdUi routeUpdate(const std::vector<CommandTarget*>& chain, int id);

// Sends a command directly to a window.
bool sendCommand(CommandTarget* target, int id);

}  // namespace plat::ui
