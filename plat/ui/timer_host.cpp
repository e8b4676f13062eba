#include "plat/ui/timer_host.h"

#include <QTimer>

namespace plat::ui {

TimerHost::TimerHost() = default;

TimerHost::~TimerHost() {
  for (auto& [id, t] : timers_) t->stop();
}

void TimerHost::setTimer(int id, int ms) {
  killTimer(id);
  auto t = std::make_unique<QTimer>();
  t->setInterval(ms < 0 ? 0 : ms);
  // A coarse QTimer coalesces missed ticks, so a slow handler never causes a burst.
  QObject::connect(t.get(), &QTimer::timeout, [this, id] { onTimer(id); });
  t->start();
  timers_[id] = std::move(t);
}

void TimerHost::killTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  // The handler of this very timer may be running: let the event loop delete it.
  it->second.release()->deleteLater();
  timers_.erase(it);
}

bool TimerHost::hasTimer(int id) const { return timers_.count(id) != 0; }

int TimerHost::timerInterval(int id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second->interval();
}

void TimerHost::onTimer(int) {}

}  // namespace plat::ui
