// The gradient plot's bands, time range and cursor, as point lists in minutes and percent.
#include "instcond/gradient_plot.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

PumpGradStep flow(float t, float a, float b, float c = 0, float d = 0) {
  return PumpGradStep{t, 1.0f, 0, 0, {a, b, c, d}};
}
PumpGradStep function(float t) { return PumpGradStep{t, 1.0f, 1, 0, {0, 0, 0, 0}}; }
PumpGradStep stop(float t) { return PumpGradStep{t, 1.0f, 2, 0, {0, 0, 0, 0}}; }

TEST(GradientPlot, TwoFlowStepsDrawAWithAnEdgeAndBAbove) {
  // A 30 %, B 70 % at 0 min; A 80 %, B 20 % at 10 min.
  const std::vector<PumpGradStep> steps = {flow(0, 30, 70), flow(10, 80, 20)};
  EXPECT_EQ(gradientTimeRange(steps), (PlotRange{0, 10}));
  const auto bands = gradientBands(steps);
  ASSERT_EQ(bands.size(), 4u);
  // A at 30 % from 0 to 10 min, closed by a vertical edge up to 80 % at 10 min.
  EXPECT_EQ(bands[0], (PlotPoints{{0, 0}, {0, 0}, {0, 30}, {10, 30}, {10, 80}, {10, 0}}));
  // B from A's edge up to 100 %, A's baseline points left out.
  EXPECT_EQ(
      bands[1],
      (PlotPoints{{0, 0}, {0, 100}, {10, 100}, {10, 100}, {10, 80}, {10, 30}, {0, 30}, {0, 0}}));
  // C and D have no area.
  EXPECT_EQ(bands[3].front(), (PlotPoint{0, 100}));
  EXPECT_EQ(bands[3][1], (PlotPoint{10, 100}));
}

TEST(GradientPlot, FunctionStepMakesARamp) {
  const std::vector<PumpGradStep> steps = {flow(0, 30, 70), function(5), flow(10, 80, 20)};
  const auto outlines = gradientBandOutlines(steps);
  // Level to 5 min, then straight from (5, 30) to (10, 80).
  EXPECT_EQ(outlines[0], (PlotPoints{{0, 0}, {0, 0}, {0, 30}, {5, 30}, {10, 80}, {10, 0}}));
  EXPECT_EQ(outlines[1], (PlotPoints{{0, 0}, {0, 100}, {5, 100}, {10, 100}}));
}

TEST(GradientPlot, StopStepEndsEveryBand) {
  const std::vector<PumpGradStep> steps = {flow(0, 30, 70), stop(8), flow(10, 80, 20)};
  EXPECT_EQ(gradientTimeRange(steps), (PlotRange{0, 10}));
  const auto outlines = gradientBandOutlines(steps);
  EXPECT_EQ(outlines[0], (PlotPoints{{0, 0}, {0, 0}, {0, 30}, {8, 30}, {8, 0}}));
  EXPECT_EQ(outlines[1], (PlotPoints{{0, 0}, {0, 100}, {8, 100}}));
  EXPECT_EQ(outlines[2], (PlotPoints{{0, 0}, {0, 100}, {8, 100}}));
  EXPECT_EQ(outlines[3], (PlotPoints{{0, 100}, {8, 100}}));
}

TEST(GradientPlot, BoundariesAreWholeNumbersAddedOneAtATime) {
  // 33.5 + 33.5: B's upper boundary is 33 + 33.5 cut to 66, not 67.
  const auto outlines = gradientBandOutlines({flow(2, 33.5f, 33.5f, 33)});
  // A step after time 0 opens with a level line from time 0.
  EXPECT_EQ(outlines[0], (PlotPoints{{0, 0}, {0, 33}, {2, 33}, {2, 0}}));
  EXPECT_EQ(outlines[1], (PlotPoints{{0, 66}, {2, 66}}));
  EXPECT_EQ(outlines[2], (PlotPoints{{0, 99}, {2, 99}}));
}

TEST(GradientPlot, TimeRange) {
  EXPECT_EQ(gradientTimeRange({}), (PlotRange{0, 5}));
  EXPECT_TRUE(gradientBands({}).empty());
  // A last step at 0 min keeps the 5-minute axis: a span of 0 has no scale.
  EXPECT_EQ(gradientTimeRange({flow(0, 50, 50)}), (PlotRange{0, 5}));
  EXPECT_EQ(gradientTimeRange({flow(0, 50, 50), flow(12.0f, 50, 50)}), (PlotRange{0, 12}));
  EXPECT_EQ(gradientTimeRange({flow(0, 50, 50), flow(12.3f, 50, 50)}), (PlotRange{0, 13}));
}

TEST(GradientCursor, LastTicks) {
  const std::vector<PumpGradStep> steps = {flow(0, 50, 50), flow(10.5f, 50, 50)};
  GradientCursor c;
  c.setProgram(steps);
  EXPECT_EQ(c.endTime(), 10);
  EXPECT_TRUE(c.line().empty());
  EXPECT_FALSE(c.firstDrawing());  // no cursor time: the timer never starts

  GradientCursor running;
  running.setProgram(steps);
  running.setTime(9.9f);
  EXPECT_TRUE(running.firstDrawing());
  EXPECT_FALSE(running.firstDrawing());  // only at the first drawing
  EXPECT_EQ(running.line(), (PlotPoints{{9.9f, 100}, {9.9f, 0}}));
  // 9.9 + 0.2 passes the end: the cursor stops on it.
  EXPECT_TRUE(running.tick(true));
  EXPECT_EQ(running.time(), 10.0f);

  GradientCursor moving;
  moving.setProgram(steps);
  moving.setTime(5);
  EXPECT_FALSE(moving.tick(true));
  EXPECT_FLOAT_EQ(moving.time(), 5.2f);
  // The injection has stopped: the tick still adds 0.2 min once, then the timer stops.
  EXPECT_TRUE(moving.tick(false));
  EXPECT_FLOAT_EQ(moving.time(), 5.4f);

  // One step does not set the end time.
  GradientCursor single;
  single.setProgram({flow(3, 50, 50)});
  EXPECT_EQ(single.endTime(), 0);
}

TEST(GradientPlot, Setup) {
  const PlotSetup s = gradientPlotSetup();
  EXPECT_EQ(s.colours, (std::vector<std::uint32_t>{0x78F2E1, 0xFCECC7, 0x808040, 0xC0C0C0}));
  EXPECT_EQ(s.x, (PlotRange{0, 5}));
  EXPECT_EQ(s.y, (PlotRange{0, 100}));
  EXPECT_EQ(s.xUnit, "min");
  EXPECT_EQ(s.marginRight, 40);
  EXPECT_FALSE(s.yDecimals);
}

}  // namespace
