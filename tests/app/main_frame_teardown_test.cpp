// The program going down: its windows go while the main frame still stands, so what they say as
// they go (a status panel's cleaning window stops its cleaning and logs it) reaches the frame's
// log, and a window deleted while it is the active one is not called half destroyed.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenuBar>
#include <QObject>

#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "plat/core/gbk.h"
#include "plat/ui/child_frame.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/qt_test_env.h"

namespace {

// Says its last words to the main frame's alarm log when its window is destroyed.
class LastWords : public QObject {
 public:
  LastWords(CMainFrame& frame, QObject* parent) : QObject(parent), frame_(frame) {}
  ~LastWords() override { frame_.OnAlarmText(1, plat::utf8ToGbk("窗口关闭时停止清洗.")); }

 private:
  CMainFrame& frame_;
};

TEST(MainFrameTeardown, WindowsGoFirstAndTheirLastWordsReachTheLog) {
  kvtest::Sandbox box;
  CZeloApp::frameWiring() = [](CMainFrame& f) {
    f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
  };
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.mainWnd();
  ASSERT_NE(frame, nullptr);
  frame->show();
  // Two windows; the active one holds the speaker.
  ASSERT_TRUE(kvtest::clickMenuBarItem(frame->menuBar(), plat::Cmd::NewMultiChromatogram));
  ASSERT_TRUE(kvtest::clickMenuBarItem(frame->menuBar(), plat::Cmd::NewChromatogramArithmetic));
  kvtest::pump();
  plat::ui::ChildFrame* active = frame->activeChild();
  ASSERT_NE(active, nullptr);
  new LastWords(*frame, active);
  const std::string log = frame->alarmLog().path();
  ASSERT_FALSE(log.empty());

  app.ExitInstance();
  CZeloApp::frameWiring() = nullptr;

  QFile f(QString::fromStdString(log));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log;
  EXPECT_TRUE(
      f.readAll().contains(QByteArray::fromStdString(plat::utf8ToGbk("窗口关闭时停止清洗."))));
}

}  // namespace
