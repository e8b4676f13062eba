#pragma once
// CWaveProgPic: the wavelength-program plot of the detector page (static 1081): the program's
// wavelength as a blue staircase over the seconds of the run.
#include <vector>

#include "data/records.h"
#include "display/ui/draw_base_pic.h"

namespace kv {

class CWaveProgPic : public CDrawBasePic {
 public:
  explicit CWaveProgPic(QWidget* parent = nullptr);

  // The program in list order; the time axis follows it and the plot is redrawn.
  void SetProgram(const std::vector<WaveProgStep>& steps);
  const std::vector<WaveProgStep>& program() const { return steps_; }

  void DrawCurves(plat::ui::Dc& dc) override;

 private:
  std::vector<WaveProgStep> steps_;
};

}  // namespace kv
