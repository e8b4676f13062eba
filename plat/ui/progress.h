#pragma once
// Work that may take long, with the program kept alive and the analyst told how far it has come.
//
// runWithProgress runs a job on a worker thread while this thread keeps serving its event loop:
// windows repaint, timers and instrument packets go on, the user's input waits. When the job
// takes longer than kProgressDelayMs, a modal dialog shows its text, how far it has come and a
// Cancel button (not while work is unattended: nobody is there to see it). Before the program's
// event loop runs (files named at start-up) the job simply runs on this thread.
//
// BusyProgress is for long work that has to stay on this thread (it builds windows): a wait
// cursor at once and, once the work has taken longer than kProgressDelayMs, a bar in the main
// window's status bar that follows each step the work reports.
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

namespace plat::ui {

inline constexpr int kProgressDelayMs = 500;

// What a job sees of its progress dialog.
class JobProgress {
 public:
  // How far the job has come, 0 to 1 (any thread).
  void set(double fraction) { permille_.store(static_cast<int>(fraction * 1000.0 + 0.5)); }
  int permille() const { return permille_.load(); }
  // The analyst asked to stop: the job ends as soon as it can.
  bool cancelled() const { return cancelled_.load(); }
  void cancel() { cancelled_.store(true); }

 private:
  std::atomic<int> permille_{0};
  std::atomic<bool> cancelled_{false};
};

// Runs `job` on a worker thread and returns when it has ended: true when it ran to its end,
// false when it was cancelled. An exception of the job is thrown again here.
bool runWithProgress(const QString& text, const std::function<void(JobProgress&)>& job);

class BusyProgress {
 public:
  explicit BusyProgress(QString text);
  ~BusyProgress();
  BusyProgress(const BusyProgress&) = delete;
  BusyProgress& operator=(const BusyProgress&) = delete;

  // How far the work has come, 0 to 1; shown (and painted at once) once the work is slow.
  void step(double fraction);
  // The innermost BusyProgress of this thread, or none: lower layers report their steps to
  // whoever is waiting without being handed it.
  static BusyProgress* current();

 private:
  QString text_;
  std::chrono::steady_clock::time_point start_;
  BusyProgress* outer_;
  bool shown_ = false;
};

// Reports a step to the current BusyProgress, if any.
void busyStep(double fraction);

}  // namespace plat::ui
