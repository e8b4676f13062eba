#include "plat/ui/progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

#include "plat/ui/app.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"
#include "plat/ui/texts.h"

namespace plat::ui {

namespace {

MainFrame* mainFrame() { return App::instance() ? App::instance()->mainFrame() : nullptr; }

thread_local BusyProgress* innermost = nullptr;

}  // namespace

bool runWithProgress(const QString& text, const std::function<void(JobProgress&)>& job) {
  JobProgress progress;
  if (QThread::currentThread()->loopLevel() == 0) {
    // The program's event loop has not started (files named at start-up): nothing may run
    // before it does, not even a request to quit, so the work is simply done here.
    job(progress);
    return true;
  }
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      job(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true);
    // Ends whichever wait below is running, or the next one at once.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  // Most work is done before anyone would notice: no dialog for that, and the analyst's clicks
  // and keys wait until it is (they must not start another opening meanwhile).
  QTimer::singleShot(kProgressDelayMs, &loop, &QEventLoop::quit);
  if (!done.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);

  if (!done.load()) {
    std::unique_ptr<QProgressDialog> dialog;
    QTimer tick;
    if (!Unattended::active()) {
      dialog = std::make_unique<QProgressDialog>(text, buttonText(QDialogButtonBox::Cancel), 0,
                                                 1000, mainFrame());
      dialog->setObjectName(QStringLiteral("progressDialog"));
      dialog->setWindowTitle(qtext(txt::ui::applicationName));
      dialog->setWindowModality(Qt::ApplicationModal);
      dialog->setAutoClose(false);
      dialog->setAutoReset(false);
      dialog->setMinimumDuration(0);
      dialog->setValue(progress.permille());
      QObject::connect(dialog.get(), &QProgressDialog::canceled, [&] {
        progress.cancel();
        dialog->setLabelText(qtext(txt::ui::cancelling));
      });
      QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!progress.cancelled()) dialog->setValue(progress.permille());
      });
      tick.start(100);
      dialog->show();
    }
    while (!done.load())
      loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return !progress.cancelled();
}

BusyProgress::BusyProgress(QString text)
    : text_(std::move(text)), start_(std::chrono::steady_clock::now()), outer_(innermost) {
  innermost = this;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyProgress::~BusyProgress() {
  innermost = outer_;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    QApplication::restoreOverrideCursor();
  if (shown_ && !outer_)
    if (MainFrame* f = mainFrame(); f && f->statusPanes()) f->statusPanes()->hideProgress();
}

void BusyProgress::step(double fraction) {
  if (!shown_ &&
      std::chrono::steady_clock::now() - start_ < std::chrono::milliseconds(kProgressDelayMs))
    return;
  MainFrame* f = mainFrame();
  if (!f || !f->statusPanes()) return;
  shown_ = true;
  f->statusPanes()->showProgress(text_, static_cast<int>(fraction * 1000.0 + 0.5));
}

BusyProgress* BusyProgress::current() { return innermost; }

void busyStep(double fraction) {
  if (BusyProgress* p = BusyProgress::current()) p->step(fraction);
}

}  // namespace plat::ui
