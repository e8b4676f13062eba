/*
 * Decides whether a program step or a whole condition keeps within the page ranges. The overload
 * for a condition checks its single values first, then its programs, so one step out of range
 * refuses the whole condition.
 */
#include "instcond/condition_limits.h"

#include <algorithm>

namespace kv {
namespace {

bool knownKind(std::int16_t kind) { return kind >= 0 && kind <= 2; }

}  // namespace

bool acceptable(const PumpGradStep& s) {
  if (!kProgramTimeRange.contains(s.StepTime) || !kPumpFlowRange.contains(s.StepFlow) ||
      !knownKind(s.StepFunction))
    return false;
  // The tolerance of 0.05 absorbs rounding: 50 and 50.04 add up to 100.04 and pass, 50 and 50.1 do
  // not.
  double sum = 0;
  for (float p : s.StepRatio) {
    if (!kPercentRange.contains(p)) return false;
    sum += p;
  }
  // The page computes A as what B, C and D leave of 100, each shown to a tenth.
  return sum <= kPercentRange.max + 0.05;
}

bool acceptable(const PumpProgStep& s) {
  return kProgramTimeRange.contains(s.StepTime) && kProgramValueRange.contains(s.StepValue) &&
         knownKind(s.StepOperation);
}

bool acceptable(const WaveProgStep& s) {
  return kWaveDurationRange.contains(s.StepTime) && kWavelengthRange.contains(s.StepWavelength);
}

bool acceptable(const InstCondRecord& c) {
  for (float flow : {c.FlowA, c.FlowB, c.TotalFlow, c.ExtractFlow, c.CmcFlow})
    if (!kPumpFlowRange.contains(flow)) return false;
  if (!kOvenTempRange.contains(c.OvenTemp)) return false;
  // Stored in tenths of a percent: 1000 is 100.0 and passes, 1001 is 100.1 and fails.
  for (std::int16_t tenths : c.QuatRatio)
    if (!kPercentRange.contains(tenths / 10.0)) return false;
  const auto all = [](const auto& steps) {
    // Overload resolution picks the check for the step type; an empty program passes.
    return std::all_of(steps.begin(), steps.end(), [](const auto& s) { return acceptable(s); });
  };
  return all(c.GradSteps) && all(c.WaveSteps) && all(c.ExtractSteps) && all(c.CmcSteps);
}

}  // namespace kv
