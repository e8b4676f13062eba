#pragma once
// The next popup menu that opens (a context menu runs its own event loop until it closes): its
// items are read as they are shown, then one of them is clicked with the mouse, or the menu is
// closed as a person would dismiss it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <optional>
#include <vector>

#include "plat/ui/menu.h"

namespace kvtest {

struct PopupItem {
  plat::Cmd id = plat::Cmd::None;  // None for separators, submenus and plain actions
  QString text;
  bool enabled = false;
  bool separator = false;
};

class PopupWatch {
 public:
  // `choose`: the command to click when the popup shows it enabled.
  explicit PopupWatch(std::optional<plat::Cmd> choose = std::nullopt) : choose_(choose) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  bool seen() const { return seen_; }
  bool chose() const { return chose_; }
  const std::vector<PopupItem>& items() const { return items_; }
  // The shown item of a command; null when the popup does not show it.
  const PopupItem* item(plat::Cmd id) const {
    for (const PopupItem& it : items_)
      if (it.id == id) return &it;
    return nullptr;
  }
  std::vector<plat::Cmd> ids() const {
    std::vector<plat::Cmd> out;
    for (const PopupItem& it : items_) out.push_back(it.id);
    return out;
  }

 private:
  void poll() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer_.stop();
    seen_ = true;
    QAction* pick = nullptr;
    for (QAction* a : menu->actions()) {
      PopupItem it;
      it.separator = a->isSeparator();
      it.text = a->text();
      it.enabled = a->isEnabled();
      it.id = plat::ui::commandIdOf(a);
      items_.push_back(it);
      if (choose_ && it.id == *choose_ && it.enabled) pick = a;
    }
    if (!pick) {
      menu->close();
      return;
    }
    chose_ = true;
    const QPoint at = menu->actionGeometry(pick).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
  }

  std::optional<plat::Cmd> choose_;
  QTimer timer_;
  bool seen_ = false;
  bool chose_ = false;
  std::vector<PopupItem> items_;
};

}  // namespace kvtest
