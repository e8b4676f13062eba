#pragma once
// A QApplication on the offscreen platform and a private data root for each test.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <cstdlib>
#include <memory>

#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"

namespace kvtest {

inline QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "kv7400-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// KV7400_HOME in a fresh folder, a fresh settings store, no instance suffix, scripted boxes.
class Sandbox {
 public:
  Sandbox() {
    qtApp();
    setenv("KV7400_HOME", dir_.path().toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (dir_.path() + "/xdg").toLocal8Bit().constData(), 1);
    setenv("KV7400_LANG", "zh", 1);
    plat::reg::Store::setUser(
        plat::reg::Store::open((dir_.path() + "/registry.txt").toStdString()));
    plat::SettingsKeys::setInstanceSuffix("");
    plat::strings().loadLanguage(
        plat::Language::Chinese,
        std::string(std::getenv("KV7400_BUILD_DIR") ? std::getenv("KV7400_BUILD_DIR") : ".") +
            "/share/kv7400/lang");
    auto p = std::make_unique<plat::ui::ScriptedPrompter>();
    prompter_ = p.get();
    plat::ui::setPrompter(std::move(p));
  }
  ~Sandbox() {
    plat::ui::setPrompter(nullptr);
    plat::reg::Store::setUser(nullptr);
  }
  QString path() const { return dir_.path(); }
  plat::ui::ScriptedPrompter& prompter() { return *prompter_; }

 private:
  QTemporaryDir dir_;
  plat::ui::ScriptedPrompter* prompter_;
};

// Runs the event loop briefly (deferred deletions, timers).
inline void pump(int ms = 0) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kvtest
