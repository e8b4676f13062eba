// Manual integration with the mouse: the chromatogram view's double clicks run the selected
// tool on the result's engine, each edit records itself as a row of the event page, and the
// last edit can be undone.
#include <algorithm>
#include <utility>

#include "display/view_options.h"
#include "results/ana_result.h"

namespace kv {

namespace {

// The tools in the order of their commands (ManualToolIndex).
enum class Tool {
  // ManualToolIndex is cast straight to this enum, so position is value: AddPeak is 0, Group is
  // 16. A tool inserted between others would shift those that follow.
  AddPeak,
  DeletePeaks,
  Valley,
  Drop,
  Tailing,
  AdjustStart,
  AdjustEnd,
  MoveSplit,
  AddSplit,
  DeleteSplit,
  Negative,
  AddSingle,
  DeleteSingle,
  Invert,
  ExtendForward,
  ExtendBackward,
  Group,
};

constexpr int kInversionEvent = 18;

}  // namespace

// The inner max keeps the upper bound at 0 when there are no samples, since std::clamp requires
// low <= high.
int CAnaResult::clampIndex(int index) const {
  return std::clamp(index, 0, std::max(sampleCount() - 1, 0));
}

// Click 0 only stores its index; click 1 stores its own and runs `act` with the pair in ascending
// order, so 500 then 200 gives act(200, 500). Other click numbers are ignored.
template <typename Act>
void CAnaResult::twoPoint(int index, int clickNumber, Act act) {
  if (clickNumber != 0 && clickNumber != 1) return;
  toolClick_[clickNumber] = index;
  if (clickNumber != 1) return;
  act(std::min(toolClick_[0], toolClick_[1]), std::max(toolClick_[0], toolClick_[1]));
}

void CAnaResult::OnPicDblClk(int index, int clickNumber) {
  if (m_vSamples.empty()) return;
  index = clampIndex(index);
  // Edits on the event page not yet taken count: new rows go after them.
  if (pages_) pages_->saveControls(model_);
  // Only click 0 saves, so undoing a two-point tool goes back to before its first click. The
  // page's rows are taken before this, as the saved event count has to include them.
  if (clickNumber == 0) SaveUndoState();

  switch (static_cast<Tool>(ManualToolIndex)) {
    case Tool::AddPeak:
      return ToolAddPeak(index, clickNumber);
    case Tool::DeletePeaks:
      return ToolDeletePeaks(index, clickNumber);
    case Tool::Valley:
      return ToolValley(index, clickNumber);
    case Tool::Drop:
      return ToolDrop(index, clickNumber);
    case Tool::Tailing:
      return ToolTailing(index, clickNumber);
    case Tool::AdjustStart:
    case Tool::AdjustEnd:
      return ToolAdjustEnd(index, clickNumber);
    case Tool::MoveSplit:
      return MoveSplitLine(index);
    case Tool::AddSplit:
      return AddSplitLine(index);
    case Tool::DeleteSplit:
      return DeleteSplitLine(index);
    case Tool::Negative:
      return ToolNegative(index, clickNumber);
    case Tool::AddSingle:
      return AddSinglePeak(index);
    case Tool::DeleteSingle:
      return DeleteSinglePeak(index);
    case Tool::Invert:
      return ToolInvert(index, clickNumber);
    case Tool::ExtendForward:
    case Tool::ExtendBackward:
      return ToolHorizontal(index, clickNumber);
    case Tool::Group:
      return ToolGroup(index, clickNumber);
    default:
      break;
  }
  // Indexes outside the enum end up here. Only -1, with chart mode 0 and the component page in
  // front, goes on to add the peak under the click to the component table.
  if (ManualToolIndex != -1 || ChartToolMode != 0 || !host_ || !host_->componentPageActive())
    return;
  const int k = DeletePeakAt(index, false);
  if (!validPeak(k)) return;
  // The grid is taken first: showComponents redraws it from the model, so typing not yet taken
  // would be lost.
  if (pages_) pages_->saveComponentControls(model_);
  model_.components.AddComponentAtTime(m_vPeaks[static_cast<std::size_t>(k)].fRetTime, {});
  if (pages_) pages_->showComponents(model_);
}

void CAnaResult::ToolAddPeak(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { AddPeakRange(a, b, 1); });
}

void CAnaResult::ToolDeletePeaks(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { DeletePeakRange(a, b, 1, 0); });
}

void CAnaResult::ToolValley(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { ValleyBaseline(a, b); });
}

void CAnaResult::ToolDrop(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { ForceDropLines(a, b); });
}

void CAnaResult::ToolTailing(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { ForceTailing(a, b); });
}

void CAnaResult::ToolAdjustEnd(int index, int clickNumber) {
  // The click number (Ctrl held) chooses the tailing-group form and becomes the event's value.
  AdjustPeakEnd(index, static_cast<Tool>(ManualToolIndex) == Tool::AdjustStart ? 1 : 0, clickNumber,
                1);
}

void CAnaResult::ToolNegative(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { FindNegativePeaks(a, b); });
}

void CAnaResult::ToolInvert(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) {
    // The inversion mirrors the samples themselves, so their old values are kept for undo before
    // it runs.
    SaveSampleRange(a, b);
    InvertNegativePeak(a, b, 1);
  });
}

void CAnaResult::ToolHorizontal(int index, int clickNumber) {
  const int forward = static_cast<Tool>(ManualToolIndex) == Tool::ExtendForward ? 1 : 0;
  twoPoint(index, clickNumber,
           [this, forward](int a, int b) { ExtendBaseLevel(a, b, forward, 1); });
}

void CAnaResult::ToolGroup(int index, int clickNumber) {
  twoPoint(index, clickNumber, [this](int a, int b) { GroupPeaks(a, b); });
}

// ---- Undo --------------------------------------------------------------------------------------

void CAnaResult::SaveUndoState() { undo_.save(*this, static_cast<int>(model_.events.size())); }

void CAnaResult::SaveSampleRange(int a, int b) { undo_.saveSampleRange(*this, a, b); }

// Takes the page's rows first, so that the event count handed to undo is current. An undone edit's
// row is switched off, not removed. The return value tells only whether samples were put back: 0
// stands both for nothing undone and for an undo that left the samples alone.
int CAnaResult::UndoHandEvent() {
  if (pages_) pages_->saveControls(model_);
  const HandEventUndo::Outcome out = undo_.undo(*this, static_cast<int>(model_.events.size()));
  if (!out.undone) return 0;
  if (out.disableLastRow) {
    model_.DisableLastEvent();
    if (pages_) pages_->showEvents(model_);
  }
  return out.samplesRestored ? 1 : 0;
}

// ---- Inversions switched on the event page -----------------------------------------------------

void CAnaResult::OnHandEventToggled(const HandEvent* ev) {
  if (!ev || ev->EventType != kInversionEvent || m_vSamples.empty()) return;
  int a = 0, b = 0;
  if (!eventIndexRange(*ev, a, b)) return;
  if (a > b && b != 0) return;  // an event its dispatch would not apply either
  // Past the check above, this is true only for b == 0: 900 and 0 become the key (0, 900).
  if (a > b) std::swap(a, b);   // the key its inversion stored
  const std::pair<std::int32_t, std::int32_t> key{a, b};
  bool changed = false;
  // m_mapInverted holds the ranges now mirrored. emplace and erase report whether the map changed,
  // so a toggle that repeats the present state leaves before the samples are mirrored once too
  // often.
  if (ev->Enabled == 1) {
    changed = m_mapInverted.emplace(key, 1).second;
  } else {
    changed = m_mapInverted.erase(key) > 0;
  }
  if (!changed) return;
  // The range's peaks belong to the old samples, so they go before the mirroring, and the search
  // runs again on the new ones.
  DeletePeakRange(a, b, 0, 1);
  invertRange(a, b);  // mirroring again restores the samples
  AddPeakRange(a, b, 0);
  m_bResultChanged = 1;
}

// ---- Selection ---------------------------------------------------------------------------------

void CAnaResult::SelectPeakAt(int index) {
  if (ChartToolMode != 0 || !host_) return;
  const int k = DeletePeakAt(index, false);
  // The peak index serves as row number, since the result list puts its peak rows first, in
  // m_vPeaks order.
  if (validPeak(k)) host_->selectResultRow(k);
}

}  // namespace kv
