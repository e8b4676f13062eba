#pragma once
// Menus and toolbars described as data, and a QMenu wrapper whose positions count separators.
#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/command_ids.h"

class QMenu;
class QAction;
class QWidget;
class QPoint;

namespace plat::ui {

class CommandTarget;

struct MenuItem {
  enum class Kind { Command, Separator, Popup };
  Kind kind = Kind::Command;
  Cmd id = Cmd::None;
  std::string textKey;  // string-table key; "cmd.<name>" for commands without their own
  std::vector<MenuItem> children;
};

struct ToolbarData {
  int id = 0;
  std::uint32_t captionsId = 0;  // a '|' string of captions, one per position (0 = none)
  std::vector<Cmd> buttons;      // None = separator
};

// Text form, one entry per line ('#' starts a comment); commands by their names:
//   menu <id> … end, popup <key> … end, item <command> [key], sep
//   toolbar <id> <captions id|0> <commands, sep for a separator …>
// A command name the command list does not hold is an error.
struct MenuData {
  std::map<int, std::vector<MenuItem>> menus;
  std::map<int, ToolbarData> toolbars;
  // Empty `error` on success; otherwise the line and what is wrong.
  static MenuData parse(std::string_view text, std::string* error = nullptr);
};

// The menu's text of an item: "&File" style mnemonics and "\tCtrl+N" shortcuts included.
QString menuItemText(const MenuItem& item);

// A QMenu built from items; actions carry their command id in data().
class Menu {
 public:
  explicit Menu(QMenu* menu) : menu_(menu) {}
  static void fill(QMenu* menu, const std::vector<MenuItem>& items);
  QMenu* qmenu() const { return menu_; }

  int itemCount() const;
  Cmd itemId(int pos) const;  // None for separators and popups
  QMenu* subMenu(int pos) const;
  int positionOf(Cmd id) const;
  void enableAt(int pos, bool on);
  void checkAt(int pos, bool on);
  void checkId(Cmd id, bool on);
  void enableId(Cmd id, bool on);
  void removeAt(int pos);
  void removeId(Cmd id);
  void insertAt(int pos, Cmd id, const QString& text);

 private:
  QAction* actionAt(int pos) const;
  QMenu* menu_;
};

// Shows a menu at a screen position; the chosen command goes to the owner. Returns the command
// or None.
Cmd trackPopup(QMenu* menu, const QPoint& globalPos, CommandTarget* owner);

// The command an action carries; None for separators, popups and plain actions.
Cmd commandIdOf(const QAction* a);
// Makes the action carry the command.
void setCommandId(QAction* a, Cmd id);

}  // namespace plat::ui
