#pragma once
// The callbacks a model tells of its changes, added and removed by id. A callback may remove
// itself or another while being told; one removed meanwhile is not called.
#include <functional>
#include <map>

namespace plat {

class Listeners {
 public:
  int add(std::function<void()> f) {
    items_[next_] = std::move(f);
    return next_++;
  }
  void remove(int id) { items_.erase(id); }
  void notify() const {
    const auto copy = items_;
    for (const auto& [id, f] : copy)
      if (items_.count(id) && f) f();
  }

 private:
  std::map<int, std::function<void()>> items_;
  int next_ = 1;
};

}  // namespace plat
