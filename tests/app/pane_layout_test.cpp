// The row heights of the two-row frames and the three layout states of the acquisition window.
#include "app/pane_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(PaneLayoutTest, SplitFramesShareTheHeightByTheirRatios) {
  struct Row {
    int height;
    RowHeights calibration, overlay, arithmetic;
  };
  const Row rows[] = {
      {800, {325, 475}, {430, 370}, {600, 200}},
      {501, {205, 295}, {280, 220}, {375, 125}},  // integer arithmetic, rounding down
      {7, {7, 0}, {33, 0}, {5, 1}},               // a lower pane never goes negative
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.height);
    EXPECT_EQ(calibrationRows(r.height), r.calibration);
    EXPECT_EQ(overlayRows(r.height), r.overlay);
    EXPECT_EQ(arithmeticRows(r.height), r.arithmetic);
  }
}

TEST(PaneLayoutTest, StatusPanelKeeps224PixelsUntilDragged) {
  AcquisitionPanes p;
  EXPECT_EQ(p.onSize(700), (RowHeights{476, 224}));
  EXPECT_EQ(p.onSize(900), (RowHeights{676, 224}));
  EXPECT_EQ(p.onSize(100), (RowHeights{0, 224}));  // never a negative chart
  EXPECT_EQ(p.onSize(0), std::nullopt);            // a minimised window lays out nothing

  // Dragged: later resizes leave the panes where the analyst put them.
  p.splitterMoved(300, 400);
  EXPECT_EQ(p.onSize(1000), std::nullopt);

  // Hiding gives the chart everything and stays so on resizes; showing returns to automatic.
  EXPECT_EQ(p.toggleStatus(700), (RowHeights{700, 0}));
  EXPECT_FALSE(p.statusShown());
  EXPECT_EQ(p.onSize(800), std::nullopt);
  EXPECT_EQ(p.toggleStatus(700), (RowHeights{476, 224}));
  EXPECT_TRUE(p.statusShown());
  EXPECT_EQ(p.onSize(800), (RowHeights{576, 224}));
}

TEST(PaneLayoutTest, ShowingThePanelInALowWindowSplitsThreeToTwo) {
  const std::pair<int, RowHeights> cases[] = {
      {500, {276, 224}},  // from 500 up the panel keeps its 224 pixels
      {499, {299, 199}},
      {301, {180, 120}},
  };
  for (const auto& [height, want] : cases) {
    SCOPED_TRACE(height);
    AcquisitionPanes p;
    p.toggleStatus(height);  // hidden
    EXPECT_EQ(p.toggleStatus(height), want);
  }
  // Hidden while the window has no height yet: a later resize does not bring the panel back.
  AcquisitionPanes p;
  p.toggleStatus(0);
  EXPECT_EQ(p.onSize(600), std::nullopt);
}

}  // namespace
