#pragma once
// The result panel below a chromatogram view, as the view sees it. The chart forwards peak
// clicks, manual-integration double clicks and component-marker drops to it and asks it about
// undo; the frame that holds both panes connects them. Acquisition and trend windows have none.

namespace kv {

class ResultPane {
 public:
  virtual ~ResultPane() = default;
  // A manual-integration click at a sample index; clickNumber is 0 or 1 for two-point tools,
  // or 1 when Ctrl was held for one-point tools.
  virtual void OnPicDblClk(int sampleIndex, int clickNumber) = 0;
  virtual void SelectPeakAt(int sampleIndex) = 0;
  // A component marker was dropped: component row `row` now sits at `time` minutes.
  virtual void SetComponentTime(int row, float time) = 0;
  virtual int UndoHandEvent() = 0;
  virtual int CanUndo() = 0;
};

}  // namespace kv
