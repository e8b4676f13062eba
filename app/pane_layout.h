#pragma once
// Row heights of the two-row child frames, computed from the client height in whole pixels.
// Widget-free, so the rules are checked without windows.
#include <optional>

struct RowHeights {
  int row0 = 0;  // upper pane
  int row1 = 0;  // lower pane
  bool operator==(const RowHeights&) const = default;
};

// Calibration: table above the curve, 2 : 3 with five pixels more for the table.
RowHeights calibrationRows(int height);
// Overlay: chart above the list of chromatograms, the chart thirty pixels past the middle.
RowHeights overlayRows(int height);
// Arithmetic: chart above the form, 3 : 1.
RowHeights arithmeticRows(int height);

// The acquisition window's chart above the instrument status panel. The panel keeps its
// 224 pixels on every resize (automatic) until the analyst drags the bar (user-sized: the
// heights stay); hiding the panel gives the chart the whole height; showing it again returns
// to automatic.
class AcquisitionPanes {
 public:
  static constexpr int kStatusHeight = 224;
  // Below this client height a shown panel takes two fifths instead of its 224 pixels.
  static constexpr int kSmallHeight = 500;

  // A new client height: the heights to lay out, or none when the panes stay as they are.
  std::optional<RowHeights> onSize(int height) const;
  // The panel is shown or hidden (the view command); the heights to lay out now.
  RowHeights toggleStatus(int height);
  // The analyst dragged the bar to these heights.
  void splitterMoved(int row0, int row1);

  bool statusShown() const { return shown_; }
  bool userSized() const { return row0_ != 0 || row1_ != 0; }

 private:
  bool shown_ = true;
  int row0_ = 0, row1_ = 0;  // stored heights; both 0 in the automatic layout
};
