// The wavelength-program plot: its time range and staircase, in seconds and nanometres.
#include "instcond/wave_plot.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Turns pairs of duration and wavelength into program steps, from which the tests check the plot's
// time axis and its corner points. Durations are added up along the program, so a step starts
// where the one before it ended.
std::vector<WaveProgStep> program(std::vector<std::pair<float, float>> steps) {
  std::vector<WaveProgStep> out;
  for (auto [seconds, nm] : steps) out.push_back({seconds, nm, 0});
  return out;
}

TEST(WavePlot, StaircaseOnA500SecondAxis) {
  const auto steps = program({{100, 254}, {200, 280}, {150, 254}});
  EXPECT_EQ(waveProgramTimeRange(steps), (PlotRange{0, 500}));
  // Each step adds its start and its end at its own wavelength: durations 100, 200 and 150 end at
  // 100, 300 and 450.
  EXPECT_EQ(waveProgramStaircase(steps),
            (PlotPoints{{0, 254}, {100, 254}, {100, 280}, {300, 280}, {300, 254}, {450, 254}}));
}

TEST(WavePlot, RangeGrowsInStepsOf500Seconds) {
  struct Row {
    std::vector<std::pair<float, float>> steps;
    double end;
  };
  // The axis ends at the next multiple of 500 above the total, so exactly 500 already needs 1000.
  const Row rows[] = {
      {{}, 500},
      {{{499, 254}}, 500},
      {{{500, 254}}, 1000},
      {{{700, 254}, {30.9f, 280}}, 1000},  // whole seconds: 730
      {{{1000, 254}}, 1500},
  };
  for (const Row& row : rows) EXPECT_EQ(waveProgramTimeRange(program(row.steps)).max, row.end);
  EXPECT_TRUE(waveProgramStaircase({}).empty());
}

TEST(WavePlot, RunningTimeKeepsWholeSeconds) {
  // The fraction is dropped at each step: two steps of 10.7 end at 20, where cutting only the sum
  // would give 21.
  EXPECT_EQ(waveProgramStaircase(program({{10.7f, 254}, {10.7f, 230}})),
            (PlotPoints{{0, 254}, {10, 254}, {10, 230}, {20, 230}}));
}

}  // namespace
