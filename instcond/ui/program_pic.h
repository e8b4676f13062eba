#pragma once
// What the two program plots share: the chart base set up from a plot's settings, and program
// points mapped through the base's scales.
#include <QPoint>
#include <vector>

#include "display/ui/draw_base_pic.h"
#include "instcond/program_plot.h"

namespace kv {

// The base's ranges, divisions, units, margins, colours and tick formats from `setup`.
void applyPlotSetup(CDrawBasePic& pic, const PlotSetup& setup);
// Program points (minutes or seconds across, percent or nm up) as pixels of the plot area.
std::vector<QPoint> plotPixels(const CDrawBasePic& pic, const PlotPoints& points);

}  // namespace kv
