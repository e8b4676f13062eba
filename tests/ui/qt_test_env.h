#pragma once
// A QApplication on the offscreen platform and a private data root for each test.
#include <QApplication>
#include <QFile>
#include <QSize>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>
#include <QEventLoop>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "tests/support/temp_home.h"

namespace kvtest {

// The offscreen screen's size: set before the first qtApp() (a test binary of its own), or the
// platform's default.
inline QSize& testScreenSize() {
  static QSize size;
  return size;
}

inline QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "kv7400-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // KVTEST_QPA runs the windows on another platform (xcb under Xvfb, for a look).
    QByteArray platform =
        qEnvironmentVariableIsEmpty("KVTEST_QPA") ? QByteArray("offscreen") : qgetenv("KVTEST_QPA");
    if (const QSize s = testScreenSize(); s.isValid() && platform == "offscreen") {
      // The offscreen platform reads its screens from a file.
      static QTemporaryFile config;
      config.open();
      config.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "test",
          "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
          "dpr": 1}]})")
                       .arg(s.width())
                       .arg(s.height())
                       .toUtf8());
      config.flush();
      platform += ":configfile=" + QFile::encodeName(config.fileName());
    }
    qputenv("QT_QPA_PLATFORM", platform);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The shared data root (KV7400_HOME and the settings store), XDG folders inside it, Chinese texts,
// no instance suffix, scripted boxes.
class Sandbox {
 public:
  Sandbox() {
    qtApp();
    plat::SettingsKeys::setInstanceSuffix("");
    plat::strings().loadLanguage(
        plat::Language::Chinese,
        std::string(std::getenv("KV7400_BUILD_DIR") ? std::getenv("KV7400_BUILD_DIR") : ".") +
            "/share/kv7400/lang");
    auto p = std::make_unique<plat::ui::ScriptedPrompter>();
    prompter_ = p.get();
    plat::ui::setPrompter(std::move(p));
  }
  ~Sandbox() { plat::ui::setPrompter(nullptr); }
  QString path() const { return QString::fromStdString(home_.path()); }
  plat::ui::ScriptedPrompter& prompter() { return *prompter_; }

 private:
  kv::test::TempHome home_;
  kv::test::ScopedEnv xdg_{"XDG_DATA_HOME", (home_ / "xdg").c_str()};
  kv::test::ScopedEnv xdgConfig_{"XDG_CONFIG_HOME", (home_ / "xdg-config").c_str()};  // Qt's own
  kv::test::ScopedEnv lang_{"KV7400_LANG", "zh"};
  plat::ui::ScriptedPrompter* prompter_;
};

// Runs `script` on the next modal window once it is shown (a dialog a command opens).
inline void whenModal(std::function<void(QWidget*)> script, int tries = 200) {
  QTimer::singleShot(10, [script = std::move(script), tries]() mutable {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible())
      script(w);
    else if (tries > 0)
      whenModal(std::move(script), tries - 1);
  });
}

// Runs the event loop briefly (deferred deletions, timers).
inline void pump(int ms = 0) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Handles events until `done` holds or `limit` has passed; whether it holds.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs `body` inside a running event loop, as a menu command runs.
template <typename Body>
void insideTheEventLoop(Body body) {
  QEventLoop loop;
  QTimer::singleShot(0, [&] {
    body();
    loop.quit();
  });
  loop.exec();
}

}  // namespace kvtest
