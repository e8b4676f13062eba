// The workstation program.
#include <QApplication>
#include <clocale>

#include "app/end_signals.h"
#include "app/zelo_app.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // Numbers are always written and parsed the C way, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QStringList args = QApplication::arguments();
  args.removeFirst();
  CZeloApp::frameWiring() = CZeloApp::wireInstrumentLink;
  CZeloApp app;
  // Before the start-up: a signal that comes while a start-up box waits ends the start-up.
  installEndSignals(app);
  if (!app.InitInstance(args)) {
    app.ExitInstance();
    removeEndSignals();
    return app.exitCode();
  }
  const int rc = qapp.exec();
  app.ExitInstance();
  removeEndSignals();
  return rc;
}
