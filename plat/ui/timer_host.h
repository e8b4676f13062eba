#pragma once
// Numbered periodic timers for frames, views and dialogs. Timers run on the user-interface
// thread, fire inside modal loops, never pile up behind a slow handler and die with their owner.
#include <map>
#include <memory>

class QTimer;

namespace plat::ui {

class TimerHost {
 public:
  TimerHost();
  virtual ~TimerHost();
  TimerHost(const TimerHost&) = delete;
  TimerHost& operator=(const TimerHost&) = delete;

  // Starts a periodic timer; one with the same id is replaced.
  void setTimer(int id, int ms);
  // Safe inside the timer's own handler (one-shots kill themselves).
  void killTimer(int id);
  bool hasTimer(int id) const;
  int timerInterval(int id) const;  // 0 when not running

  virtual void onTimer(int id);

 private:
  std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace plat::ui
