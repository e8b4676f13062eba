/*
 * Computes the setup, time axis and corner points of the wavelength program plot.
 */
#include "instcond/wave_plot.h"

#include "data/float_math.h"

namespace kv {
namespace {
constexpr double kAxisStep = 500;
}  // namespace

PlotSetup waveProgramPlotSetup() {
  PlotSetup s;
  s.colours = {0xFF0000};  // blue
  s.xDivisions = 10;
  s.yDivisions = 6;
  s.xUnit = "s";
  s.yUnit = "nm";
  s.x = {0, kAxisStep};
  s.y = {150, 750};
  s.marginLeft = 35;
  s.marginRight = 30;
  s.marginBottom = 20;
  s.marginTop = 5;
  s.xDecimals = false;
  s.yDecimals = false;
  return s;
}

PlotRange waveProgramTimeRange(const std::vector<WaveProgStep>& steps) {
  long long seconds = 0;
  for (const WaveProgStep& s : steps) seconds += toIntSat(s.StepTime);
  if (seconds < kAxisStep) return {0, kAxisStep};
  const long long step = static_cast<long long>(kAxisStep);
  // Rounds up to the next multiple of 500: 1200 s gives 1200 + (500 - 200) = 1500. An exact
  // multiple gains a full step, so 500 gives 1000.
  return {0, double(seconds + (step - seconds % step))};
}

PlotPoints waveProgramStaircase(const std::vector<WaveProgStep>& steps) {
  PlotPoints out;
  double t = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double wavelength = steps[i].StepWavelength;
    if (i == 0)
      out.push_back({0, wavelength});
    else
      out.push_back({t, wavelength});
    // Each step adds its start and end: 100 s at 254, then 50 s at 280 gives (0,254), (100,254),
    // (100,280), (150,280).
    t = toIntSat(t + double(steps[i].StepTime));
    out.push_back({t, wavelength});
  }
  return out;
}

}  // namespace kv
