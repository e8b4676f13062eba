#pragma once
// What the instrument-condition pages accept, once for the pages and for everything that loads
// a program or a condition from a file: the ranges of their number edits and whether a program
// step or a whole condition keeps within them. A value outside them is no setting a person made
// on a page: a file that holds one counts as damaged (a flow of 1e30 would reach the pump as the
// largest number a command holds).
#include <cstddef>

#include "data/records.h"

namespace kv {

// Inclusive ranges; a value that is no number lies in none.
struct ValueRange {
  double min = 0;
  double max = 0;
  bool contains(double v) const { return v >= min && v <= max; }
};

inline constexpr ValueRange kOvenTempRange{0, 80};     // deg C
inline constexpr ValueRange kPumpFlowRange{0, 9.999};  // mL/min, every pump and program flow
inline constexpr ValueRange kPercentRange{0, 100};     // a proportion of the gradient
// Minutes of a program step. The quaternary unit takes a step's time in whole seconds as a
// 16-bit number (at most 32767 s).
inline constexpr ValueRange kProgramTimeRange{0, 546};
// A program step's value: a flow, or a valve position 0 or 1.
inline constexpr ValueRange kProgramValueRange = kPumpFlowRange;
// The detector's time program: seconds of a step, and nanometres.
inline constexpr ValueRange kWaveDurationRange{1, 3600};
inline constexpr ValueRange kWavelengthRange{190, 700};

bool acceptable(const PumpGradStep& s);
bool acceptable(const PumpProgStep& s);
bool acceptable(const WaveProgStep& s);
// Every value of the condition that a page edits within a range, and every step of its
// programs. The detector's program may hold more steps than its page shows (a page says so).
bool acceptable(const InstCondRecord& c);

}  // namespace kv
