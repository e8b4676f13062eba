#pragma once
// Menus and toolbars described as data, and a QMenu wrapper whose positions count separators.
#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QAction;
class QWidget;
class QPoint;

namespace plat::ui {

class CommandTarget;

struct MenuItem {
  enum class Kind { Command, Separator, Popup };
  Kind kind = Kind::Command;
  int id = 0;
  std::string textKey;  // string-table key; "cmd.<id>" for commands without their own
  std::vector<MenuItem> children;
};

struct ToolbarData {
  int id = 0;
  std::uint32_t captionsId = 0;  // a '|' string of captions, one per position (0 = none)
  std::vector<int> buttons;      // 0 = separator
};

// Text form, one entry per line ('#' starts a comment):
//   menu <id> … end, popup <key> … end, item <id> [key], sep
//   toolbar <id> <captions id|0> <button ids, 0 for a separator …>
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
  int itemId(int pos) const;  // 0 for separators and popups
  QMenu* subMenu(int pos) const;
  int positionOf(int id) const;
  void enableAt(int pos, bool on);
  void checkAt(int pos, bool on);
  void checkId(int id, bool on);
  void enableId(int id, bool on);
  void removeAt(int pos);
  void removeId(int id);
  void insertAt(int pos, int id, const QString& text);

 private:
  QAction* actionAt(int pos) const;
  QMenu* menu_;
};

// Shows a menu at a screen position; the chosen command goes to the owner. Returns the id or 0.
int trackPopup(QMenu* menu, const QPoint& globalPos, CommandTarget* owner);

int commandIdOf(const QAction* a);

}  // namespace plat::ui
