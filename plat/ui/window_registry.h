#pragma once
// Windows found by kind and index, never by title: the pump parameter dialog of pump n,
// the transient message window, …
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <utility>

namespace plat::ui {

class WindowRegistry {
 public:
  static WindowRegistry& instance();
  // Registers an open window; it leaves the registry when it is destroyed.
  void add(const std::string& kind, int index, QWidget* w);
  void remove(const std::string& kind, int index);
  QWidget* find(const std::string& kind, int index = 0) const;
  bool isOpen(const std::string& kind, int index = 0) const { return find(kind, index) != nullptr; }

 private:
  std::map<std::pair<std::string, int>, QPointer<QWidget>> windows_;
};

}  // namespace plat::ui
