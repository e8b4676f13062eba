#pragma once
// The one-step undo of an interactive manual edit. The owner of the engine saves the state at
// the first click of an edit and, for a negative-peak inversion, the samples it will mirror;
// undo puts everything back. Only the row appended by the edit itself is to be switched off
// again: stored events of the method are never touched.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "data/engine/peak_process.h"

namespace kv {

class HandEventUndo {
 public:
  // The peaks, both baseline maps, the tail-peak ranges and the group results, with the number
  // of rows the event table has now. Any saved sample range is forgotten. Undo becomes possible.
  void save(const CPeakProcess& engine, int eventRows);
  // Before mirroring [first, last): the range (the key of the inversion) and its samples.
  void saveSampleRange(const CPeakProcess& engine, int first, int last);

  bool canUndo() const { return state_.has_value(); }

  struct Outcome {
    bool undone = false;           // something was put back
    bool disableLastRow = false;   // the edit appended an event row: switch that row off
    bool samplesRestored = false;  // samples [first, last) were put back
    int first = 0, last = 0;
  };
  // Puts the saved state back (the engine shows its results, and passes restored samples on
  // through OnSamplesChanged); undo is then no longer possible.
  Outcome undo(CPeakProcess& engine, int eventRowsNow);

 private:
  struct State {
    std::vector<PeakResult> peaks;
    BaseLineMap baseLines;
    DropLineMap dropLines;
    std::int32_t tailPeak = 0;
    std::vector<std::int32_t> tailStart, tailEnd;
    std::vector<PeakResult> groups;
    std::int32_t groupCount = 0;
    int eventRows = 0;
  };
  struct SampleRange {
    int first = 0, last = 0;
    std::vector<float> samples;
  };
  std::optional<State> state_;
  std::optional<SampleRange> range_;
};

}  // namespace kv
