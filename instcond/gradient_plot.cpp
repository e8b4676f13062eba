/*
 * Converts a pump program into band outlines and fill polygons, and moves a time cursor across
 * them. For each channel below the top one the steps are walked once to trace its upper boundary;
 * a polygon is that boundary joined to the one beneath it, reversed. The code relies on steps
 * being in time order. The cursor keeps its own time and end time, apart from the bands.
 */
#include "instcond/gradient_plot.h"

#include <cmath>

#include "data/float_math.h"

namespace kv {

PlotSetup gradientPlotSetup() {
  PlotSetup s;
  s.colours = {0x78F2E1, 0xFCECC7, 0x808040, 0xC0C0C0};
  s.xDivisions = 5;
  s.yDivisions = 5;
  s.xUnit = "min";
  s.yUnit = "%";
  // The same range gradientTimeRange gives for an empty program.
  s.x = {0, 5.0};
  s.y = {0, 100};
  s.marginLeft = 25;
  s.marginRight = 40;
  s.marginBottom = 20;
  s.marginTop = 5;
  s.xDecimals = true;
  s.yDecimals = false;
  return s;
}

PlotRange gradientTimeRange(const std::vector<PumpGradStep>& steps) {
  if (steps.empty() || !(steps.back().StepTime > 0)) return {0, 5.0};
  return {0, std::ceil(double(steps.back().StepTime))};
}

namespace {

// The upper boundary of channel c: the proportions of channels 0..c added one at a time,
// keeping the whole part after each addition.
int boundaryOf(const PumpGradStep& s, int channel) {
  int level = 0;
  // The bound of 4 protects StepRatio when more channels are asked for.
  for (int k = 0; k <= channel && k < 4; ++k) level = toIntSat(double(level) + s.StepRatio[k]);
  return level;
}

// The path of a channel below the last, along the steps.
void walk(const std::vector<PumpGradStep>& steps, int channel, PlotPoints& out,
          PlotPoint& previous) {
  // The caller reads previous.x afterwards to close channel 0 and end its baseline.
  previous = {0, 0};
  bool ramp = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PumpGradStep& s = steps[i];
    const double t = s.StepTime;
    switch (s.StepFunction) {
      case 0: {
        const double level = boundaryOf(s, channel);
        if (ramp) {
          // A single point makes the line slope from the function step. Flow 30 at 0, function at
          // 5 and flow 70 at 10 give (0,0), (0,30), (5,30), (10,70).
          out.push_back({t, level});
        } else if (i == 0 && t > 0) {
          // A first flow step after time 0 has its level drawn back to the start.
          out.push_back({0, level});
          out.push_back({t, level});
        } else {
          // Two points at the same time form the vertical edge.
          out.push_back({t, previous.y});
          out.push_back({t, level});
        }
        previous = {t, level};
        ramp = false;
        break;
      }
      case 1:
        ramp = true;
        // The step's own ratios are not read; the old level holds up to here.
        out.push_back({t, previous.y});
        previous.x = t;
        break;
      default:  // a stop step ends the program, and with it channel 0's baseline
        out.push_back({t, previous.y});
        previous.x = t;
        return;
    }
  }
}

}  // namespace

std::vector<PlotPoints> gradientBandOutlines(const std::vector<PumpGradStep>& steps, int channels) {
  std::vector<PlotPoints> out;
  if (steps.empty() || channels < 1) return out;
  out.resize(std::size_t(channels));
  // With two or more channels the top one is a flat line at 100; a lone channel is walked instead.
  const int last = channels >= 2 ? channels - 1 : channels;
  for (int c = 0; c < last; ++c) {
    PlotPoints& o = out[std::size_t(c)];
    if (c == 0) o.push_back({0, 0});
    PlotPoint previous;
    walk(steps, c, o, previous);
    if (c == 0) o.push_back({previous.x, 0});
  }
  if (last < channels) {
    const PlotPoints& below = out[std::size_t(last - 1)];
    out[std::size_t(last)] = {{0, 100}, {below.empty() ? 0 : below.back().x, 100}};
  }
  return out;
}

std::vector<PlotPoints> gradientBands(const std::vector<PumpGradStep>& steps, int channels) {
  const std::vector<PlotPoints> outlines = gradientBandOutlines(steps, channels);
  std::vector<PlotPoints> bands(outlines.size());
  for (std::size_t c = 0; c < outlines.size(); ++c) {
    bands[c] = outlines[c];
    if (c == 0) continue;
    const PlotPoints& below = outlines[c - 1];
    // Channel 0's first and last points lie on the time axis: they are not part of B's edge.
    const std::size_t skip = c == 1 && below.size() >= 2 ? 1 : 0;
    // Channel 0 with 6 points contributes indices 4 down to 1.
    for (std::size_t k = below.size() - skip; k > skip; --k) bands[c].push_back(below[k - 1]);
  }
  return bands;
}

void GradientCursor::setProgram(const std::vector<PumpGradStep>& steps) {
  if (steps.size() > 1) endTime_ = toIntSat(steps.back().StepTime);
}

bool GradientCursor::firstDrawing() {
  if (drawn_) return false;
  // Set even when the time is 0, so a cursor time given later does not make this return true.
  drawn_ = true;
  return time_ != 0;
}

bool GradientCursor::tick(bool acquiring) {
  // 0.2 min equals the 12-second timer period, so the two must change together.
  time_ += 0.2f;
  if (!acquiring) return true;
  if (time_ > float(endTime_)) {
    time_ = float(endTime_);
    return true;
  }
  return false;
}

PlotPoints GradientCursor::line() const {
  if (time_ == 0) return {};
  return {{time_, 100}, {time_, 0}};
}

}  // namespace kv
