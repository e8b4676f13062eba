#pragma once
// Paints a MultiChromDisplay: the chart of the display control with the overlaid curves drawn
// between the grid and the annotations, each in its colour and at its offsets, with its
// baselines and peak labels. Each curve costs a few points per pixel column whatever its
// length (its own min/max pyramid), and every walk stops at the right edge of the plot.
#include "display/multi_chrom_display.h"
#include "display/ui/chrom_painter.h"

namespace kv {

class MultiChromPainter : public ChromPainter {
 public:
  explicit MultiChromPainter(MultiChromDisplay& d) : ChromPainter(d), m_(d) {}
  void DrawOverlayCurves(plat::ui::Dc& dc) override;

 private:
  MultiChromDisplay& m_;
};

}  // namespace kv
