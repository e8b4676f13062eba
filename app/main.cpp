// The workstation program.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <clocale>

#include "app/main_frame.h"
#include "app/zelo_app.h"

namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP close the main window the ordinary way (the closing record is
// written, the link closes), so a hidden workstation, which has no window to close, still
// ends in order. The handler only writes a byte; the closing runs on the interface thread.
void closeOnEndSignals(QApplication& qapp, CZeloApp& app) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &qapp);
  QObject::connect(notifier, &QSocketNotifier::activated, &qapp, [&app] {
    char buf[16];
    while (::read(signalPipe[0], buf, sizeof buf) > 0) {
    }
    // A hidden frame is no visible last window, so quitting is asked for here.
    if (CMainFrame* frame = app.mainWnd(); !frame || frame->close()) QCoreApplication::quit();
  });
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // Numbers are always written and parsed the C way, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QStringList args = QApplication::arguments();
  args.removeFirst();
  CZeloApp::frameWiring() = CZeloApp::wireInstrumentLink;
  CZeloApp app;
  // Before the start-up: a signal that comes meanwhile waits for the event loop.
  closeOnEndSignals(qapp, app);
  if (!app.InitInstance(args)) {
    app.ExitInstance();
    return app.exitCode();
  }
  const int rc = qapp.exec();
  app.ExitInstance();
  return rc;
}
