/*
 * Reads a line-based description of menus and toolbars into MenuData and turns the menu items into
 * Qt actions. Each command action carries its command number in its data, which is how
 * commandIdOf() gets back from a clicked action to a command. The Menu calls that take a command
 * look up its position first and then work by position. A command that is not found gives -1, for
 * which actionAt() returns null, so checking, enabling or removing it does nothing.
 */
#include "plat/ui/menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <sstream>

#include "plat/ui/command.h"
#include "plat/ui/text.h"

namespace plat::ui {

namespace {
std::vector<std::string> tokens(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string t; in >> t;) {
    // Only a '#' that starts a word begins a comment: "item a#b # note" gives "item" and "a#b".
    if (t[0] == '#') break;
    out.push_back(t);
  }
  return out;
}

bool toCommand(const std::string& s, Cmd& v) {
  const auto id = commandByName(s);
  if (id) v = *id;
  return id.has_value();
}

bool toInt(const std::string& s, int& v) {
  try {
    std::size_t n = 0;
    v = std::stoi(s, &n);
    // The whole word must be a number: "12x" stops at n = 2 of 3 characters and fails. Words that
    // are no number or overflow an int make stoi throw, which also gives false.
    return n == s.size();
  } catch (...) {
    return false;
  }
}
}  // namespace

// All or nothing: the first bad line returns empty data and puts its line number in the error
// text, while a good parse leaves the error empty. Lines are handled one by one, with the open
// menu and the stack of open popups as the only state between them.
MenuData MenuData::parse(std::string_view text, std::string* error) {
  MenuData data;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return MenuData{};
  };
  if (error) error->clear();
  std::istringstream in{std::string(text)};
  std::vector<std::unique_ptr<MenuItem>> open;  // open popups
  int currentMenu = -1;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const auto t = tokens(line);
    if (t.empty()) continue;
    const std::string& w = t[0];
    // New entries go to the innermost open popup, else to the open menu; null means that neither
    // is open. It is evaluated at each call because the stack changes.
    auto target = [&]() -> std::vector<MenuItem>* {
      if (!open.empty()) return &open.back()->children;
      if (currentMenu >= 0) return &data.menus[currentMenu];
      return nullptr;
    };
    if (w == "menu") {
      int id;
      if (t.size() != 2 || !toInt(t[1], id) || currentMenu >= 0) return fail("bad menu");
      currentMenu = id;
      // Creates the entry even for a menu without items. A second block with the same id adds to
      // the first.
      data.menus[id];
    } else if (w == "popup") {
      if (t.size() != 2 || !target()) return fail("bad popup");
      auto p = std::make_unique<MenuItem>();
      p->kind = MenuItem::Kind::Popup;
      p->textKey = t[1];
      open.push_back(std::move(p));
    } else if (w == "item") {
      Cmd id;
      if (t.size() < 2 || t.size() > 3 || !target()) return fail("bad item");
      if (!toCommand(t[1], id)) return fail("unknown command " + t[1]);
      MenuItem it;
      it.id = id;
      it.textKey = t.size() == 3 ? t[2] : commandTextKey(id);
      target()->push_back(it);
    } else if (w == "sep") {
      if (!target()) return fail("separator outside a menu");
      MenuItem it;
      it.kind = MenuItem::Kind::Separator;
      target()->push_back(it);
    } else if (w == "end") {
      if (!open.empty()) {
        // The popup is copied out before the pop destroys it, and target() then names its parent.
        // In "menu 1, popup a, end, end" the first end puts a into menu 1 and the second closes
        // the menu.
        MenuItem done = *open.back();
        open.pop_back();
        auto* tg = target();
        if (!tg) return fail("unbalanced end");
        tg->push_back(std::move(done));
      } else if (currentMenu >= 0) {
        currentMenu = -1;
      } else {
        return fail("unbalanced end");
      }
    } else if (w == "toolbar") {
      ToolbarData tb;
      int captions;
      if (t.size() < 3 || !toInt(t[1], tb.id) || !toInt(t[2], captions) || currentMenu >= 0)
        return fail("bad toolbar");
      tb.captionsId = std::uint32_t(captions);
      for (std::size_t i = 3; i < t.size(); ++i) {
        // A separator stays in the list as Cmd::None, so it takes up a position among the buttons
        // and their captions.
        Cmd b = Cmd::None;
        if (t[i] != "sep" && !toCommand(t[i], b)) return fail("unknown command " + t[i]);
        tb.buttons.push_back(b);
      }
      // A toolbar is complete in its one line and needs no end; a later one with the same id
      // replaces it.
      data.toolbars[tb.id] = tb;
    } else {
      return fail("unknown word " + w);
    }
  }
  if (currentMenu >= 0 || !open.empty()) return fail("missing end");
  return data;
}

QString menuItemText(const MenuItem& item) { return qtext(item.textKey); }

Cmd commandIdOf(const QAction* a) {
  return a && !a->isSeparator() && !a->menu() ? commandFromNumber(a->data().toInt()) : Cmd::None;
}

void setCommandId(QAction* a, Cmd id) { a->setData(static_cast<int>(id)); }

void Menu::fill(QMenu* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& it : items) {
    switch (it.kind) {
      case MenuItem::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuItem::Kind::Popup: {
        QMenu* sub = menu->addMenu(menuItemText(it));
        fill(sub, it.children);
        break;
      }
      case MenuItem::Kind::Command: {
        const QString full = menuItemText(it);
        const int tab = full.indexOf(QLatin1Char('\t'));
        // "Open\tCtrl+O" gives the label "Open" and the shortcut Ctrl+O.
        QAction* a = menu->addAction(tab < 0 ? full : full.left(tab));
        setCommandId(a, it.id);
        if (tab >= 0) {
          // The shortcut is shown; the frame's accelerator table triggers it.
          a->setShortcut(QKeySequence(full.mid(tab + 1)));
          // With a window-wide context these keys would be ambiguous with the accelerator of the
          // same keys, and Qt would then trigger neither.
          a->setShortcutContext(Qt::WidgetShortcut);
        }
        break;
      }
    }
  }
}

QAction* Menu::actionAt(int pos) const {
  const auto acts = menu_->actions();
  return pos >= 0 && pos < acts.size() ? acts[pos] : nullptr;
}

int Menu::itemCount() const { return int(menu_->actions().size()); }

Cmd Menu::itemId(int pos) const { return commandIdOf(actionAt(pos)); }

QMenu* Menu::subMenu(int pos) const {
  QAction* a = actionAt(pos);
  return a ? a->menu() : nullptr;
}

// Searches this menu's own level, not its submenus. Separators and submenus count as positions and
// have the id Cmd::None, so asking for None finds the first of them.
int Menu::positionOf(Cmd id) const {
  const auto acts = menu_->actions();
  for (int i = 0; i < acts.size(); ++i)
    if (commandIdOf(acts[i]) == id) return i;
  return -1;
}

void Menu::enableAt(int pos, bool on) {
  if (QAction* a = actionAt(pos)) a->setEnabled(on);
}
void Menu::checkAt(int pos, bool on) {
  if (QAction* a = actionAt(pos)) {
    // Qt shows a check mark only on a checkable action, so this comes first.
    a->setCheckable(true);
    a->setChecked(on);
  }
}
void Menu::checkId(Cmd id, bool on) { checkAt(positionOf(id), on); }
void Menu::enableId(Cmd id, bool on) { enableAt(positionOf(id), on); }

void Menu::removeAt(int pos) {
  if (QAction* a = actionAt(pos)) {
    menu_->removeAction(a);
    // The action of a submenu belongs to that submenu, not to menu_, so it is taken off the menu
    // but not deleted.
    if (a->parent() == menu_) delete a;
  }
}
void Menu::removeId(Cmd id) { removeAt(positionOf(id)); }

void Menu::insertAt(int pos, Cmd id, const QString& text) {
  auto* a = new QAction(text, menu_);
  setCommandId(a, id);
  // The new action ends up at pos; a position outside the menu puts it at the end.
  menu_->insertAction(actionAt(pos), a);  // null appends
}

Cmd trackPopup(QMenu* menu, const QPoint& globalPos, CommandTarget* owner) {
  if (!menu) return Cmd::None;
  // Blocks until the menu closes. A menu dismissed without a choice returns null, which becomes
  // Cmd::None, and nothing is sent.
  QAction* a = menu->exec(globalPos);
  const Cmd id = commandIdOf(a);
  if (id != Cmd::None) sendCommand(owner, id);
  return id;
}

}  // namespace plat::ui
