#pragma once
// Items of the menu bar found and clicked as a person does: the menu that holds the item opens
// (its items take their states as it shows), then the item is clicked with the mouse.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "plat/ui/menu.h"

namespace kvtest {

// Closes every menu still open.
inline void closePopups() {
  while (QWidget* p = QApplication::activePopupWidget()) p->close();
}

// Opens the menu (or submenu) that holds the command and returns its item; null when no menu
// holds it.
inline QAction* openMenuItem(QMenu* menu, plat::Cmd id) {
  menu->popup(QPoint(0, 0));
  for (QAction* a : menu->actions()) {
    if (a->menu())
      if (QAction* inner = openMenuItem(a->menu(), id)) return inner;
    if (plat::ui::commandIdOf(a) == id) return a;
  }
  menu->hide();
  return nullptr;
}

inline QAction* openMenuBarItem(QMenuBar* bar, plat::Cmd id) {
  for (QAction* top : bar->actions())
    if (QMenu* m = top->menu())
      if (QAction* a = openMenuItem(m, id)) return a;
  return nullptr;
}

// Clicks the command's item; false when no menu holds it or it is greyed (the menu closes).
inline bool clickMenuBarItem(QMenuBar* bar, plat::Cmd id) {
  QAction* a = openMenuBarItem(bar, id);
  auto* menu = a ? qobject_cast<QMenu*>(a->parent()) : nullptr;
  if (!menu) return false;
  if (!a->isEnabled()) {
    closePopups();
    return false;
  }
  const QPoint at = menu->actionGeometry(a).center();
  QTest::mouseMove(menu, at);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
  closePopups();  // the menus that led to a submenu
  return true;
}

}  // namespace kvtest
