#pragma once
// A person's input to the condition pages: clicking a button or radio, typing into a grid cell.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "plat/ui/form.h"
#include "plat/ui/grid.h"

namespace kvtest {

inline void click(plat::ui::Form& form, plat::ui::ControlId id) {
  auto* b = form.controlAs<QAbstractButton>(id);
  ASSERT_NE(b, nullptr);
  b->click();
}

// The editor opens on the cell, takes the text and closes, as when a person types.
inline void typeCell(plat::ui::Grid* g, int r, int c, const QString& text) {
  g->setCurrent(r, c);
  g->editCell();
  auto* e = qobject_cast<QLineEdit*>(g->currentEditor());
  ASSERT_NE(e, nullptr) << r << "," << c;
  e->setText(text);
  g->finishEditing();
}

}  // namespace kvtest
