/*
 * Turns SIGTERM, SIGINT and SIGHUP into a plain call from the Qt event loop by way of a pipe.
 * onEndSignal writes a byte, the notifier sees the read end become readable, and its slot calls
 * requestEnd. Installing and removing share the pipe, the earlier handlers and the notifier, which
 * also serves as the flag that the handlers are in place.
 */
#include "app/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <memory>

#include "app/zelo_app.h"

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

int signalPipe[2] = {-1, -1};
struct sigaction previous[kEndSignals.size()];
std::unique_ptr<QSocketNotifier> notifier;

void onEndSignal(int) {
  const int saved = errno;
  const char c = 1;
  // The pipe does not block: when it is full this byte is dropped, and the unread ones still wake
  // the notifier.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
  errno = saved;
}

}  // namespace

bool installEndSignals(CZeloApp& app) {
  if (notifier) return true;
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [&app] {
    char buf[16];
    while (::read(signalPipe[0], buf, sizeof buf) > 0) {
    }
    app.requestEnd();
  });
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    ::sigaction(kEndSignals[i], &sa, &previous[i]);
  return true;
}

void removeEndSignals() {
  if (!notifier) return;
  // The earlier handlers go back before the pipe is closed, so no signal writes to a closed
  // descriptor.
  for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    ::sigaction(kEndSignals[i], &previous[i], nullptr);
  notifier.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}
