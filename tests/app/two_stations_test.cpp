// Two stations as two processes on one data root: station 1 is this test's own main window,
// station 2 runs in a child process (this binary again, told so by KVTEST_STATION_CHILD) that
// takes its orders on stdin and says where its window stands on stdout. They find each other
// only through their local endpoints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <chrono>
#include <future>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "app/main_frame.h"
#include "app/station_link.h"
#include "app/zelo_app.h"
#include "audit/audit_socket.h"
#include "plat/core/settings.h"
#include "plat/ui/command.h"
#include "tests/ui/qt_test_env.h"

// Failures show the texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace std::chrono_literals;
using plat::ui::Cmd;

// Both processes see the same screen, without window frames.
[[maybe_unused]] const bool kScreen = (kvtest::testScreenSize() = QSize(1600, 1000), true);

QString describe(const CMainFrame& f) {
  const QRect r = f.frameGeometry();
  return QStringLiteral("%1 %2 %3 %4 %5 %6")
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .arg(f.m_bFullScreen ? 1 : 0)
      .arg(f.m_bArranged ? 1 : 0);
}

QString rectText(const QRect& r, bool full, bool arranged) {
  return QStringLiteral("%1 %2 %3 %4 %5 %6")
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .arg(full ? 1 : 0)
      .arg(arranged ? 1 : 0);
}

QRect screenRect() { return QGuiApplication::primaryScreen()->availableGeometry(); }
QRect leftHalf() {
  QRect r = screenRect();
  r.setRight(r.right() - r.width() / 2);
  return r;
}
QRect rightHalf() {
  QRect r = screenRect();
  r.setLeft(r.left() + r.width() / 2);
  return r;
}
const QRect kNormal(60, 40, 700, 500);

// A main window of a station, placed at kNormal, serving its endpoint.
std::unique_ptr<CMainFrame> makeStation(int station) {
  auto f = std::make_unique<CMainFrame>();
  f->SetStation(station);
  if (!f->create(false)) return nullptr;
  f->setGeometry(kNormal);
  f->show();
  kvtest::pump(20);
  return f;
}

// The child: station 2 until stdin says "quit".
TEST(TwoStationsChild, Run) {
  if (qEnvironmentVariableIsEmpty("KVTEST_STATION_CHILD")) GTEST_SKIP() << "runs as station 2";
  kvtest::qtApp();
  plat::SettingsKeys::setInstanceSuffix("");
  auto f = makeStation(2);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->stationLink() && f->stationLink()->listening());
  std::printf("@ ready\n");
  std::fflush(stdout);
  QEventLoop loop;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      loop.quit();
      return;
    }
    pending.append(buf, std::size_t(n));
    for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      const QString line = QString::fromStdString(pending.substr(0, eol));
      pending.erase(0, eol + 1);
      if (line == "quit") {
        loop.quit();
        return;
      }
      if (line.startsWith("cmd ")) f->route(Cmd(line.mid(4).toInt()));
      if (line.startsWith("enabled ")) {
        std::printf("@ %d\n", f->queryCommand(Cmd(line.mid(8).toInt())).enabled ? 1 : 0);
        std::fflush(stdout);
        continue;
      }
      std::printf("@ %s\n", describe(*f).toUtf8().constData());
      std::fflush(stdout);
    }
  });
  loop.exec();
  f->close();
}

class TwoStationsTest : public ::testing::Test {
 protected:
  ~TwoStationsTest() override {
    if (child_.state() != QProcess::NotRunning) {
      child_.write("quit\n");
      if (!child_.waitForFinished(5000)) child_.kill();
    }
    one.reset();
    kvtest::pump();
  }
  void startStationTwo() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVTEST_STATION_CHILD", "2");
    child_.setProcessEnvironment(env);
    child_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TwoStationsChild.Run"});
    ASSERT_TRUE(child_.waitForStarted(5000));
    ASSERT_EQ(readLine(), "ready");
  }
  // One order to station 2 and its answer; this station keeps answering meanwhile.
  QString tell(const QString& line) {
    child_.write((line + "\n").toUtf8());
    return readLine();
  }
  // The next line of ours (the test framework of the child writes its own lines too).
  QString readLine() {
    while (kvtest::pumpUntil([&] { return child_.canReadLine(); }, 10s)) {
      const QString line = QString::fromUtf8(child_.readLine()).trimmed();
      if (line.startsWith("@ ")) return line.mid(2);
    }
    return "<no answer>";
  }
  QString two() { return tell("state"); }
  bool enabled(CMainFrame& f, Cmd id) { return f.queryCommand(id).enabled; }

  kvtest::Sandbox box;
  std::unique_ptr<CMainFrame> one;
  QProcess child_;
};

TEST_F(TwoStationsTest, StationsArrangeSideBySideAndStationTwoFollowsStationOne) {
  one = makeStation(1);
  ASSERT_TRUE(one);
  EXPECT_FALSE(enabled(*one, Cmd::ArrangeVertical));
  EXPECT_FALSE(enabled(*one, Cmd::ArrangeHorizontal));
  startStationTwo();
  EXPECT_TRUE(enabled(*one, Cmd::ArrangeVertical));
  EXPECT_EQ(tell(QStringLiteral("enabled %1").arg(int(Cmd::ArrangeVertical))), "1");
  EXPECT_EQ(two(), rectText(kNormal, false, false));

  // Side by side: station 1 takes the left half, station 2 in its turn the right half.
  one->route(Cmd::ArrangeVertical);
  EXPECT_EQ(describe(*one), rectText(leftHalf(), true, true));
  EXPECT_EQ(plat::reg::openKey(plat::SettingsKeys::kv(), plat::reg::Open::Existing)
                ->getDword("DoubleChannel"),
            1u);
  EXPECT_EQ(tell(QStringLiteral("cmd %1").arg(int(Cmd::ArrangeVertical))),
            rectText(rightHalf(), true, true));

  // Station 1 leaves its half: both are back where they stood.
  one->route(Cmd::FullScreen);
  EXPECT_EQ(describe(*one), rectText(kNormal, false, false));
  EXPECT_EQ(two(), rectText(kNormal, false, true));  // station 2 keeps its arranged flag

  // Station 1 arranges and leaves again while station 2 stands normal: station 2 enters its
  // half.
  one->route(Cmd::ArrangeVertical);
  EXPECT_EQ(two(), rectText(kNormal, false, true));
  one->route(Cmd::FullScreen);
  EXPECT_EQ(two(), rectText(rightHalf(), true, true));

  // Station 2 leaving moves nobody.
  EXPECT_EQ(tell(QStringLiteral("cmd %1").arg(int(Cmd::FullScreen))),
            rectText(kNormal, false, true));
  EXPECT_EQ(describe(*one), rectText(kNormal, false, false));
}

TEST_F(TwoStationsTest, OneAboveTheOtherAndFullScreenIsAToggle) {
  one = makeStation(1);
  ASSERT_TRUE(one);
  startStationTwo();
  one->route(Cmd::ArrangeHorizontal);
  QRect upper = screenRect();
  upper.setBottom(upper.bottom() - upper.height() / 2);
  EXPECT_EQ(describe(*one), rectText(upper, true, true));
  QRect lower = screenRect();
  lower.setTop(lower.top() + lower.height() / 2);
  EXPECT_EQ(tell(QStringLiteral("cmd %1").arg(int(Cmd::ArrangeHorizontal))),
            rectText(lower, true, true));
  EXPECT_EQ(plat::reg::openKey(plat::SettingsKeys::kv(), plat::reg::Open::Existing)
                ->getDword("DoubleChannel"),
            0u);
  one->route(Cmd::FullScreen);  // leaves; station 2 follows out of its half
  EXPECT_EQ(two(), rectText(kNormal, false, true));

  // Full screen alone, entered twice: back at the saved placement.
  one->route(Cmd::FullScreen);
  EXPECT_EQ(describe(*one), rectText(screenRect(), true, false));
  EXPECT_TRUE(one->queryCommand(Cmd::FullScreen).checked.value_or(false));
  one->route(Cmd::FullScreen);
  EXPECT_EQ(describe(*one), rectText(kNormal, false, false));
  EXPECT_EQ(two(), rectText(kNormal, false, true));  // nobody else moved
}

// ---- the endpoint itself ----

class StationLinkTest : public ::testing::Test {
 protected:
  ~StationLinkTest() override { kv::setPeerUidReader({}); }
  kvtest::Sandbox box;
};

// A question asked from another thread while this one serves the endpoint.
template <typename F>
auto askMeanwhile(F question) {
  auto answer = std::async(std::launch::async, question);
  kvtest::pumpUntil(
      [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10s);
  return answer.get();
}

TEST_F(StationLinkTest, APeerOfAnotherUserGetsNoAnswer) {
  std::vector<bool> activated;
  StationLink link(2, {.activate = [&](bool v) { activated.push_back(v); }, .open = {}});
  ASSERT_TRUE(link.listen());
  EXPECT_EQ(askMeanwhile([] { return StationLink::ping(2); }), 2);
  EXPECT_TRUE(askMeanwhile([] { return StationLink::activate(2, true); }));
  EXPECT_EQ(activated, std::vector<bool>{true});

  // Every peer poses as another user: the station serves nobody and asks nobody.
  kv::setPeerUidReader([](int) { return std::optional<uid_t>(::geteuid() + 1); });
  QLocalSocket raw;
  raw.connectToServer(QString::fromStdString(StationLink::socketPath(2)));
  ASSERT_TRUE(raw.waitForConnected(2000));
  raw.write("ACTIVATE 0\n");
  raw.flush();
  EXPECT_FALSE(kvtest::pumpUntil([&] { return raw.canReadLine(); }, 500ms));
  EXPECT_EQ(activated, std::vector<bool>{true});
  EXPECT_FALSE(askMeanwhile([] { return StationLink::ping(2, 300); }));
}

TEST_F(StationLinkTest, OnlyTheProtocolsLinesAreAnswered) {
  StationLink first(1, {});
  EXPECT_EQ(first.answer("PING"), "1 1");
  EXPECT_EQ(first.answer("HELLO"), "0");
  EXPECT_EQ(first.answer("OPEN "), "0");
  EXPECT_EQ(first.answer("ACTIVATE 2"), "0");
}

// A line longer than any the protocol has drops the connection; its tail is not read as a
// line of its own.
TEST_F(StationLinkTest, AnOverlongLineIsDroppedWithItsTail) {
  std::vector<QString> opened;
  StationLink one(1, {.activate = {}, .open = [&](const QString& p) { opened.push_back(p); }});
  ASSERT_TRUE(one.listen());
  // Filler of about the limit's length, so that the tail would be a whole OPEN line.
  for (const int filler : {8191, 8192}) {
    SCOPED_TRACE(filler);
    QLocalSocket raw;
    raw.connectToServer(QString::fromStdString(StationLink::socketPath(1)));
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write(QByteArray(filler, 'x') + "OPEN /tmp/a.src\n");
    raw.flush();
    kvtest::pumpUntil([&] { return raw.state() != QLocalSocket::ConnectedState; }, 2s);
    EXPECT_NE(raw.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(raw.readAll(), QByteArray());
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(StationLinkTest, ShellOpenHandsItsFilesToTheRunningStationOne) {
  std::vector<QString> opened;
  StationLink one(1, {.activate = {}, .open = [&](const QString& p) { opened.push_back(p); }});
  ASSERT_TRUE(one.listen());
  QProcess program;
  program.setWorkingDirectory(box.path());
  program.start(KV_PROGRAM, {"shellopen", "a.src", box.path() + "/b c.src"});
  ASSERT_TRUE(program.waitForStarted(5000));
  ASSERT_TRUE(kvtest::pumpUntil([&] { return program.state() == QProcess::NotRunning; }, 20s));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(opened, (std::vector<QString>{box.path() + "/a.src", box.path() + "/b c.src"}));
}

// A second start of station 1 while it runs, with a file to open: the file goes to the running
// station, the start says that the station runs and ends without a window of its own. Station 1
// serves its endpoint from a thread of its own, so that this thread can be the second start.
TEST_F(StationLinkTest, ASecondStartOfARunningStationHandsOverItsFileSaysSoAndEnds) {
  std::mutex guard;
  std::vector<QString> opened;
  QThread thread;
  thread.start();
  QObject context;
  context.moveToThread(&thread);
  std::unique_ptr<StationLink> one;
  bool listening = false;
  QMetaObject::invokeMethod(
      &context,
      [&] {
        one = std::make_unique<StationLink>(
            1, StationLink::Handlers{.activate = {}, .open = [&](const QString& p) {
                                       std::lock_guard lock(guard);
                                       opened.push_back(p);
                                     }});
        listening = one->listen();
      },
      Qt::BlockingQueuedConnection);
  ASSERT_TRUE(listening);

  {
    CZeloApp second;
    EXPECT_FALSE(second.InitInstance({box.path() + "/run.src"}));
    EXPECT_EQ(second.mainWnd(), nullptr);
    EXPECT_EQ(second.exitCode(), 0);
  }
  QThread* here = QThread::currentThread();
  QMetaObject::invokeMethod(
      &context,
      [&] {
        one.reset();
        context.moveToThread(here);  // home again before its thread ends
      },
      Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
  {
    std::lock_guard lock(guard);
    EXPECT_EQ(opened, std::vector<QString>{box.path() + "/run.src"});
  }
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text,
            QStringLiteral("工作站1已经在运行, 本次启动不再打开窗口。"));
}

}  // namespace
