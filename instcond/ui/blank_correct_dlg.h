#pragma once
// CBlankCorrectDlg (dialog 261): the progress of a scan blank correction. It polls the number of
// blank values the main frame has collected each second and ends by itself with OK once the
// scan's points are all in; only its close box ends it earlier.
#include "instcond/detector_model.h"
#include "plat/ui/dialog.h"

class QProgressBar;

class CBlankCorrectDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 261;
  enum class Control { Text = 1125, Progress = 1124 };

  explicit CBlankCorrectDlg(kv::ScanBlankProgress progress, QWidget* parent = nullptr);

  const kv::ScanBlankProgress& progress() const { return progress_; }
  QProgressBar* bar() const { return bar_; }
  // One poll of the collected values (the timer's work).
  void poll();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onTimer(int id) override;

 private:
  kv::ScanBlankProgress progress_;
  QProgressBar* bar_ = nullptr;
};
