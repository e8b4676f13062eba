#pragma once
// The wavelength-program plot of the detector page: the program's wavelength as a staircase
// over the seconds of the run, the steps one after another, each lasting its duration.
#include <vector>

#include "data/records.h"
#include "instcond/program_plot.h"

namespace kv {

PlotSetup waveProgramPlotSetup();

// 0 to 500 s while the whole seconds of the program (s) stay below 500; otherwise 0 to s rounded
// up to the next multiple of 500 above it (500 gives 1000, 730 gives 1000, 1000 gives 1500).
PlotRange waveProgramTimeRange(const std::vector<WaveProgStep>& steps);

// The staircase: from (0, first wavelength) along the first step, then for each next step up or
// down at the previous end and along it; running time in whole seconds. Empty without steps.
PlotPoints waveProgramStaircase(const std::vector<WaveProgStep>& steps);

}  // namespace kv
