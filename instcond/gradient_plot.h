#pragma once
// The gradient plot of the pump part: the proportions of channels A..D as stacked bands over
// the run time, and a red time cursor that follows a running injection. Bands stack A from 0 to
// A, B from A to A + B and so on, each boundary the whole part of the running sum (33.5 + 33.5
// gives 66). A flow step changes the proportions at its time with a vertical edge, a function
// step makes the change up to the next flow step a straight ramp, and a stop step ends every
// band.
#include <cstdint>
#include <vector>

#include "data/records.h"
#include "instcond/program_plot.h"

namespace kv {

inline constexpr int kGradientChannels = 4;
inline constexpr std::uint32_t kGradientCursorColour = 0x0000FF;  // red
inline constexpr int kGradientCursorTimer = 10;
inline constexpr int kGradientCursorPeriodMs = 12000;

PlotSetup gradientPlotSetup();

// 0 to 5 min without steps or when the last step is not after 0 (a span of 0 has no scale);
// otherwise 0 to the last step's time rounded up to a whole minute.
PlotRange gradientTimeRange(const std::vector<PumpGradStep>& steps);

// The outline of each channel's band (time, percent), in table order of the steps; empty
// without steps. Channel 0 is closed down to 0 %, the last channel is its top edge at 100 %.
std::vector<PlotPoints> gradientBandOutlines(const std::vector<PumpGradStep>& steps,
                                             int channels = kGradientChannels);
// The polygon filled for each channel: channel 0's outline; for a channel c above it, its own
// outline followed by channel c - 1's outline backwards (for c = 1 without channel 0's two
// baseline points).
std::vector<PlotPoints> gradientBands(const std::vector<PumpGradStep>& steps,
                                      int channels = kGradientChannels);

// The time cursor of the pump dialog: it starts at the time the dialog is given and moves on
// 0.2 min each tick of a 12-second timer while a channel acquires, up to the program's end.
class GradientCursor {
 public:
  float time() const { return time_; }
  void setTime(float minutes) { time_ = minutes; }
  // A program was set: the end time becomes the whole part of the last step's time when the
  // program holds more than one step (otherwise it stays).
  void setProgram(const std::vector<PumpGradStep>& steps);
  int endTime() const { return endTime_; }

  // The first drawing of the plot: true when the timer starts now (only then, and only with a
  // cursor time).
  bool firstDrawing();
  // One timer tick; true when the timer stops: at once when no channel acquires (after this
  // last step), or when the cursor has passed the end time (it is then put on it).
  bool tick(bool acquiring);
  // The cursor line from 100 % down to 0 %; empty without a cursor time.
  PlotPoints line() const;

 private:
  float time_ = 0;
  int endTime_ = 0;
  bool drawn_ = false;
};

}  // namespace kv
