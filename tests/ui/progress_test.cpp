// Long work: a job on a worker thread shows a progress dialog only after half a second, and its
// Cancel stops the job; work on the interface thread shows a bar in the status bar once slow.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "plat/ui/app.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/progress.h"
#include "plat/ui/status_bar.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Searches the top-level widgets for a visible progress dialog; one that exists but is still
// hidden counts as none, which lets the tests time its appearance.
QProgressDialog* shownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() {
    frame = new MainFrame;
    app.setMainFrame(frame);
    frame->statusPanes()->setPanes({{100}, {0, true}});
    frame->show();
  }
  ~ProgressTest() override {
    // The app lets go of the frame before it is deleted, so it is not left holding a dangling
    // pointer.
    app.setMainFrame(nullptr);
    delete frame;
  }
  // Declared first because its constructor creates the QApplication, which must exist before the
  // frame's widgets; being first, it is also destroyed last.
  kvtest::Sandbox box;
  App app;
  MainFrame* frame;
};

TEST_F(ProgressTest, QuickWorkShowsNoDialog) {
  bool finished = false, sawDialog = false;
  kvtest::insideTheEventLoop([&] {
    QTimer probe;
    // Latches: one sighting keeps it true even if the dialog is gone by the next tick.
    QObject::connect(&probe, &QTimer::timeout, [&] { sawDialog = sawDialog || shownDialog(); });
    probe.start(10);
    finished = runWithProgress(QStringLiteral("quick"), [](JobProgress& p) {
      std::this_thread::sleep_for(100ms);
      p.set(1.0);
    });
  });
  EXPECT_TRUE(finished);
  EXPECT_FALSE(sawDialog);
}

TEST_F(ProgressTest, SlowWorkShowsItsDialogAfterHalfASecondAndCancelStopsIt) {
  // Atomic because the job counts on its worker thread while the test reads on its own.
  std::atomic<int> steps{0};
  bool finished = true, stoppedByCancel = false;
  QString label, button;
  int value = -1;
  // Zero stands for "not seen yet", so only the first sighting sets it.
  Clock::duration shownAfter{};
  kvtest::insideTheEventLoop([&] {
    const Clock::time_point start = Clock::now();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      QProgressDialog* d = shownDialog();
      if (!d) return;
      if (shownAfter == Clock::duration{}) shownAfter = Clock::now() - start;
      if (Clock::now() - start < 900ms) return;  // let it show some progress first
      label = d->labelText();
      value = d->value();
      // Stopped before the click, so no later tick reads the dialog or clicks again.
      probe.stop();
      for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        button = b->text();
        b->click();
      }
    });
    probe.start(20);
    finished = runWithProgress(QStringLiteral("读取 day.src"), [&](JobProgress& p) {
      for (int i = 0; i < 1000; ++i) {  // 10 s unless cancelled
        // Cancelling is cooperative: the job must poll and return by itself. With a 10 ms sleep
        // per step, the click at about 900 ms comes after at most some 90 of the 1000 steps.
        if (p.cancelled()) {
          stoppedByCancel = true;
          return;
        }
        p.set(i / 1000.0);
        ++steps;
        std::this_thread::sleep_for(10ms);
      }
    });
  });
  EXPECT_FALSE(finished);
  EXPECT_TRUE(stoppedByCancel);
  EXPECT_LT(steps.load(), 500);
  EXPECT_GE(shownAfter, std::chrono::milliseconds(kProgressDelayMs));
  EXPECT_LT(shownAfter, 900ms);
  EXPECT_EQ(label, QStringLiteral("读取 day.src"));
  EXPECT_EQ(button, QStringLiteral("取消")) << "the program's own text in the Chinese interface";
  EXPECT_GT(value, 0);
  EXPECT_EQ(shownDialog(), nullptr) << "the dialog goes with the work";
}

TEST_F(ProgressTest, TheJobsExceptionComesBackAndWithoutAnEventLoopItRunsInPlace) {
  kvtest::insideTheEventLoop([&] {
    // The exception must reach the caller of runWithProgress, where it can be caught as if the job
    // had run in place.
    EXPECT_THROW(runWithProgress(QStringLiteral("x"),
                                 [](JobProgress&) { throw std::runtime_error("no memory"); }),
                 std::runtime_error);
  });
  // Before the program's event loop (files named at start-up) nothing else may run meanwhile.
  std::thread::id ranOn;
  // Called outside insideTheEventLoop, so no loop is running and the job must run on the calling
  // thread.
  EXPECT_TRUE(runWithProgress(QStringLiteral("x"),
                              [&](JobProgress&) { ranOn = std::this_thread::get_id(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ProgressTest, BusyWorkShowsABarInTheStatusBarOnceSlow) {
  // Looked up afresh each time, since the bar may not exist until slow work first shows it.
  auto bar = [&] { return frame->statusPanes()->progressBar(); };
  {
    // The block ends this object's life; the checks after it rely on that to hide the bar and
    // restore the cursor.
    BusyProgress busy(QStringLiteral("正在生成报表"));
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1,
              Qt::WaitCursor);
    busyStep(0.1);
    EXPECT_TRUE(!bar() || !bar()->isVisible()) << "not within the first half second";
    // No events are handled during this sleep, so it is the next busyStep call that has to bring
    // up the bar. The extra 50 ms puts that call clearly past the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(kProgressDelayMs + 50));
    busyStep(0.4);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    // The bar counts in thousandths: 0.4 of the work reads 400.
    EXPECT_EQ(bar()->value(), 400);
    EXPECT_TRUE(bar()->text().startsWith(QStringLiteral("正在生成报表")));
    busy.step(0.9);
    EXPECT_EQ(bar()->value(), 900);
  }
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  busyStep(0.5);  // no work waiting: nothing happens
  EXPECT_FALSE(bar()->isVisible());
}

}  // namespace
