#pragma once
// The window above a method page that takes a message: the result view when the pages sit in
// the result panel (possibly inside a tab control's own widgets); none in the method sheet.
#include <QWidget>

#include "plat/ui/messages.h"

namespace kv::ui {

inline plat::ui::MessageTarget* pageHost(QWidget* page, plat::ui::Msg msg) {
  for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
    if (auto* t = dynamic_cast<plat::ui::MessageTarget*>(w); t && t->messages().handles(msg))
      return t;
  return nullptr;
}

}  // namespace kv::ui
