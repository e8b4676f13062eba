/*
 * Holds one copy of the engine's peak state and, for an inversion, of the samples about to be
 * mirrored, and moves both back on request. Within an edit, save has to come before
 * saveSampleRange, because it drops whatever range was kept. undo restores peaks and lines first,
 * samples second, and empties both stores, so a second call changes nothing.
 */
#include "data/engine/hand_event_undo.h"

#include <algorithm>

namespace kv {

void HandEventUndo::save(const CPeakProcess& e, int eventRows) {
  state_ = State{e.m_vPeaks,   e.m_mapBaseLine, e.m_mapVBaseLine, e.m_bTailPeak, e.m_vTailStart,
                 e.m_vTailEnd, e.m_vGroupPeaks, e.m_lGroupCount,  eventRows};
  range_.reset();
}

void HandEventUndo::saveSampleRange(const CPeakProcess& e, int first, int last) {
  SampleRange r{first, last, {}};
  // A reversed or empty pair mirrors nothing, so it has no samples to keep.
  const int from = std::max(first, 0), to = std::min(last, e.sampleCount());
  if (from < to) r.samples.assign(e.m_vSamples.begin() + from, e.m_vSamples.begin() + to);
  range_ = std::move(r);
}

HandEventUndo::Outcome HandEventUndo::undo(CPeakProcess& e, int eventRowsNow) {
  Outcome out;
  if (!state_) return out;
  State& s = *state_;
  e.m_vPeaks = std::move(s.peaks);
  e.m_mapBaseLine = std::move(s.baseLines);
  e.m_mapVBaseLine = std::move(s.dropLines);
  // The ranges and groups index the peaks: they go back with them.
  e.m_bTailPeak = s.tailPeak;
  e.m_vTailStart = std::move(s.tailStart);
  e.m_vTailEnd = std::move(s.tailEnd);
  e.m_vGroupPeaks = std::move(s.groups);
  e.m_lGroupCount = s.groupCount;
  out.undone = true;
  out.disableLastRow = eventRowsNow > s.eventRows;
  // Emptied before the engine shows its results, so canUndo is already false during that call.
  state_.reset();
  e.ShowResults();
  if (range_) {
    SampleRange& r = *range_;
    e.m_mapInverted.erase({r.first, r.last});
    if (r.first < r.last && !r.samples.empty()) {
      const int from = std::max(r.first, 0);
      // The engine may hold fewer samples now than when they were saved; the copy stops at its
      // present end.
      const int count = std::min(static_cast<int>(r.samples.size()), e.sampleCount() - from);
      if (count > 0) {
        std::copy_n(r.samples.begin(), count, e.m_vSamples.begin() + from);
        e.m_vSamples.touch();
      }
      out.samplesRestored = true;
      out.first = r.first;
      out.last = r.last;
      e.OnSamplesChanged(r.first, r.last);
    }
    range_.reset();
  }
  return out;
}

}  // namespace kv
