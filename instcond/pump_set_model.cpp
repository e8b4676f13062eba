/*
 * Moves one pump's settings between a condition record, the dialog's model and the commands sent
 * to the instrument. LoadInstCond fills the model, SaveInstCond writes it back, and ok reuses that
 * save on a fresh record to build its plan. Saving also changes the gradient table held by the
 * pump model.
 */
#include "instcond/pump_set_model.h"

#include <vector>

#include "instcond/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {
constexpr double kAdvisedFlow = 5.0;  // mL/min
}  // namespace

// The constructor admits only 0 and 1, so the letter is A or B; the cast turns the int sum back
// into a character.
std::string PumpSetModel::caption() const {
  return plat::fmt(txt::instcond::setPumpCaption, char('A' + pumpIndex));
}

void PumpSetModel::LoadInstCond(const InstCondRecord& r, int pumpConfig, float elapsed) {
  pump.pumpConfig = pumpConfig;
  elapsedMinutes = elapsed;
  pumpFlow = pumpIndex == 1 ? r.FlowB : r.FlowA;
  flowA = r.FlowA;
  flowB = r.FlowB;
  pump.totalFlow = r.TotalFlow;
  pump.pumpAux = r.PumpSetting;
  pump.pumpMode = r.PumpMode;
  pump.lowLimit = r.LowerPressure;
  pump.highLimit = r.UpperPressure;
  pump.pressUnit = r.PressureUnit;
  for (const PumpGradStep& s : r.GradSteps) pump.table.store(s);
  pump.setQuatRatios({r.QuatRatio[0], r.QuatRatio[1], r.QuatRatio[2], r.QuatRatio[3]});
}

bool PumpSetModel::SaveInstCond(InstCondRecord& r, bool compareOnly) {
  // Limits that fail the check never reach the conditions: every later start would send them.
  const bool sendable = !checkPressureLimits(pump.lowLimit, pump.highLimit, pump.pressUnit);
  // Uses exact comparison, so the smallest difference counts as a change.
  const bool changed =
      sendable && (r.UpperPressure != pump.highLimit || r.LowerPressure != pump.lowLimit ||
                   r.PressureUnit != pump.pressUnit);
  if (changed) {
    r.UpperPressure = pump.highLimit;
    r.LowerPressure = pump.lowLimit;
    r.PressureUnit = pump.pressUnit;
  }
  if (compareOnly) return changed;
  // For pump B, FlowB takes the edited flow and FlowA gets back the value it was loaded with.
  r.FlowA = pumpIndex == 0 ? pumpFlow : flowA;
  r.FlowB = pumpIndex == 1 ? pumpFlow : flowB;
  r.TotalFlow = pump.totalFlow;
  const auto ratios = pump.quatRatios();
  for (std::size_t i = 0; i < 4; ++i) r.QuatRatio[i] = ratios[i];
  r.PumpMode = static_cast<std::uint8_t>(pump.pumpMode);
  r.PumpSetting = static_cast<std::uint8_t>(pump.pumpAux);
  // Must precede the copy into the record. Changing the flow in place is possible because the
  // table's key is time and function only.
  for (std::size_t i = 0; i < pump.table.size(); ++i)
    if (PumpGradStep* s = pump.table.at(i)) s->StepFlow = pump.totalFlow;
  r.GradSteps = pump.table.steps();
  return true;
}

SendPlan PumpSetModel::ok(std::uint8_t address, bool acquiring) {
  SendPlan plan;
  // The same check as "设置": wrong limits keep the dialog open, whatever else holds.
  if ((plan.refusal = checkPressureLimits(pump.lowLimit, pump.highLimit, pump.pressUnit)))
    return plan;
  // Added before the acquisition check, so a refused plan can still carry this warning.
  if (pumpFlow > kAdvisedFlow)
    plan.warnings.push_back(Notice{txt::instcond::flowAdvice.key(), {}, kPumpSetFlowEdit});
  if (acquiring) {
    plan.refusal = acquiringNotice();
    return plan;
  }
  InstCondRecord sent;  // what the dialog shows, on a record of its own
  // The limits passed the check above, so this save does not skip them.
  SaveInstCond(sent, false);
  const auto selector = pumpIndex == 1 ? inst::PumpSelector::B : inst::PumpSelector::A;
  plan.steps = inst::pumpSteps(address, sent, selector, false, std::nullopt, pump.isQuaternary());
  return plan;
}

}  // namespace kv
