#pragma once
// Large lists a run fills and drops, kept for the thread's next run. A long run's candidate peaks
// and waiting areas take megabytes; fresh pages for every run (and for every list a step builds
// anew) cost more than filling them, and the more so the longer the run.
#include <vector>

namespace kv::engine {

template <class T>
class Spare {
 public:
  // An empty list with the room of the last one given back (none at first).
  static std::vector<T> take() {
    std::vector<T> v;
    v.swap(slot());
    v.clear();
    return v;
  }
  // A list no longer needed; its room is kept for the next take when it is the larger.
  static void giveBack(std::vector<T>&& v) {
    if (v.capacity() <= slot().capacity()) return;
    v.clear();
    slot().swap(v);
  }

 private:
  static std::vector<T>& slot() {
    thread_local std::vector<T> kept;
    return kept;
  }
};

}  // namespace kv::engine
