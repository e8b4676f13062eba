// The workstation program.
#include <QApplication>
#include <QMainWindow>
#include <clocale>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Numbers are always written and parsed the C way, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QMainWindow frame;
  frame.setWindowTitle(QStringLiteral("色谱工作站"));
  frame.showMaximized();
  return app.exec();
}
