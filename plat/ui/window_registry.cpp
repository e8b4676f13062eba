/*
 * Maps a kind and index to a window for the whole process; adding the same key again replaces the
 * entry, and a destroyed window reads back as null.
 */
#include "plat/ui/window_registry.h"

namespace plat::ui {

WindowRegistry& WindowRegistry::instance() {
  static WindowRegistry r;
  return r;
}

void WindowRegistry::add(const std::string& kind, int index, QWidget* w) {
  windows_[{kind, index}] = w;
}

void WindowRegistry::remove(const std::string& kind, int index) { windows_.erase({kind, index}); }

QWidget* WindowRegistry::find(const std::string& kind, int index) const {
  auto it = windows_.find({kind, index});
  return it == windows_.end() ? nullptr : it->second.data();
}

}  // namespace plat::ui
