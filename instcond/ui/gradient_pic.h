#pragma once
// CGradientPic: the gradient plot of the pump part (static 1073 of the condition page and the
// pump dialog): the channels' proportions as stacked bands, a legend of A..D, and a red time
// cursor that follows a running injection on a 12-second timer.
#include <vector>

#include "data/records.h"
#include "display/ui/draw_base_pic.h"
#include "instcond/gradient_plot.h"
#include "plat/ui/timer_host.h"

namespace kv {

class CGradientPic : public CDrawBasePic, public plat::ui::TimerHost {
 public:
  using TimerHost::killTimer;  // not QObject's
  explicit CGradientPic(QWidget* parent = nullptr);

  // The program in table order; the time axis follows it and the plot is redrawn.
  void SetProgram(const std::vector<PumpGradStep>& steps);
  void SetChannelCount(int n) { channels_ = n; }
  // Minutes; 0 shows no cursor. The pump dialog sets it before the plot is first drawn.
  void SetCursorTime(float minutes) { cursor_.setTime(minutes); }
  const GradientCursor& cursor() const { return cursor_; }
  const std::vector<PumpGradStep>& program() const { return steps_; }
  // One tick of the cursor's timer (the timer calls it; tests too).
  void OnCursorTimer();

  void onTimer(int id) override;
  void DrawCurves(plat::ui::Dc& dc) override;
  void DrawLabels(plat::ui::Dc& dc) override;

 private:
  std::vector<PumpGradStep> steps_;
  int channels_ = kGradientChannels;
  GradientCursor cursor_;
};

}  // namespace kv
