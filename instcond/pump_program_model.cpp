/*
 * Edits a timed pump program and builds what is sent to the pump, with the steps common to both
 * pages in the base class. The base stores, selects, loads and saves steps, and asks the derived
 * model through virtual calls what a step's value means and how it reads. Sending follows one
 * path: check the limits, let sendRecord fill a fresh record, then let commands turn it into
 * download steps. The derived models also copy their values between the members and a condition
 * record.
 */
#include "instcond/pump_program_model.h"

#include "instcond/condition_limits.h"
#include "instcond/texts.h"
#include "data/float_math.h"
#include "plat/core/format.h"

namespace kv {
namespace {

constexpr float kFlowAdvice = 5.0f;  // mL/min; above it 62351 advises against

// Both sides take lower before upper; swapped arguments would still compile, as all four limits
// are floats.
bool limitsDiffer(float lower, float upper, int unit, float recLower, float recUpper, int recUnit) {
  return !FloatEqual(recUpper, upper) || !FloatEqual(recLower, lower) || recUnit != unit;
}

}  // namespace

// Has three results: a position when stored, a refusal when the table is full, and neither when
// the step's values are not acceptable.
StepStore PumpProgramModel::storeStep(bool modify, std::optional<std::size_t> selectedRow) {
  PumpProgStep step;
  step.StepTime = stepTime;
  step.StepOperation = static_cast<std::int16_t>(stepOperation);
  step.StepValue = editedValue(stepOperation);
  StepStore out;
  if (!acceptable(step)) return out;  // the page's edits refuse such values first
  // Looked up before anything is removed, since both the capacity test and the removal depend on
  // it.
  const bool known = table.find(keyOf(step)).has_value();
  // A full table still takes a step that replaces one. With 255 steps, modifying an existing
  // selected row to a new key removes one (254) and stores one (255); adding a new key is refused.
  if (!known && table.size() >= table.capacity() &&
      !(modify && selectedRow && table.at(*selectedRow))) {
    out.refusal = Notice{txt::instcond::programFull.key(), {}, 0};
    return out;
  }
  // With a known key the store below replaces that step, so removing the selected row as well
  // would lose a second step.
  if (modify && selectedRow && !known) table.removeAt(*selectedRow);
  if (const auto stored = table.store(step)) out.position = stored->position;
  return out;
}

// A row without a step leaves the editor as it was. The value goes through showValue, because the
// CMC page keeps valve positions and numbers in different members.
void PumpProgramModel::selectStep(std::size_t row) {
  const PumpProgStep* s = table.at(row);
  if (!s) return;
  stepTime = s->StepTime;
  stepOperation = s->StepOperation;
  showValue(*s);
}

// A position past the end gives a row with empty texts and operation 0.
ProgramRow PumpProgramModel::row(std::size_t position) const {
  ProgramRow r;
  const PumpProgStep* s = table.at(position);
  if (!s) return r;
  r.number = plat::fmt("%d", static_cast<long long>(position) + 1);
  r.time = plat::fmt("%.2f", double(s->StepTime));
  r.operation = s->StepOperation;
  r.value = valueText(*s);
  return r;
}

ProgramFileStatus PumpProgramModel::loadProgram(const std::string& path) {
  // The kv:: prefix is needed: the member of the same name hides the free function that replaces
  // the table.
  const ProgramFileStatus status = kv::loadProgram(table, readPumpProgram(path));
  // An empty but usable file still empties the table; the editor then keeps its values, as there
  // is no first step to take one from.
  if (status == ProgramFileStatus::Ok && !table.empty()) {
    stepValue = table.steps().front().StepValue;
    stepTime = 0;
    stepOperation = 0;
  }
  return status;
}

ProgramFileStatus PumpProgramModel::saveProgram(const std::string& path) const {
  return writePumpProgram(path, table.steps());
}

// A refusal leaves the plan without steps, so callers must look at it before sending.
SendPlan PumpProgramModel::setLimits(std::uint8_t address, bool acquiring) const {
  SendPlan plan;
  plan.refusal = refuseSendingLimits(lowLimit, highLimit, pressUnit, acquiring);
  if (!plan.refusal) plan.steps = commands(address, sendRecord(true), true);
  return plan;
}

SendPlan PumpProgramModel::standaloneOk(std::uint8_t address, bool acquiring) const {
  SendPlan plan;
  // The test is strict: 5.0 gives no warning, 5.5 does. The warning is added before the limits are
  // checked, so a plan can carry both a warning and a refusal.
  if (flow() > kFlowAdvice) plan.warnings.push_back({txt::instcond::flowAdvice.key(), {}, 0});
  // OK sends the limits first: the same checks as "设置".
  plan.refusal = refuseSendingLimits(lowLimit, highLimit, pressUnit, acquiring);
  if (!plan.refusal) plan.steps = commands(address, sendRecord(false), false);
  return plan;
}

// ---- extraction pump ---------------------------------------------------------------------------

void ExtractPumpModel::loadInstCond(const InstCondRecord& r) {
  extractMode = r.ExtractMode;
  pumpFlow = r.ExtractFlow;
  lowLimit = r.LowerPressure;
  highLimit = r.UpperPressure;
  pressUnit = r.PressureUnit;
  table.clear();
  // If the record holds two steps with one key, the later replaces the earlier; loading a file
  // keeps the first instead.
  for (const PumpProgStep& s : r.ExtractSteps) table.store(s);
}

bool ExtractPumpModel::saveInstCond(InstCondRecord& r, bool compareOnly) const {
  // Compared before the assignments below, which would otherwise make the record equal to the
  // model and the result false.
  const bool changed = limitsDiffer(lowLimit, highLimit, pressUnit, r.LowerPressure,
                                    r.UpperPressure, r.PressureUnit);
  r.UpperPressure = highLimit;
  r.LowerPressure = lowLimit;
  r.PressureUnit = pressUnit;
  if (compareOnly) return changed;
  r.ExtractFlow = pumpFlow;
  r.ExtractMode = static_cast<std::uint8_t>(extractMode);
  r.ExtractSteps = table.steps();
  return true;
}

std::string ExtractPumpModel::valueText(const PumpProgStep& s) const {
  // Operation 0 is shown as a switch: any positive value, even 0.5, reads "1". Other operations
  // show the number, 1.5 as "1.50".
  if (s.StepOperation == 0) return s.StepValue > 0 ? "1" : "0";
  return plat::fmt("%.2f", double(s.StepValue));
}

InstCondRecord ExtractPumpModel::sendRecord(bool limitsOnly) const {
  InstCondRecord r;
  if (limitsOnly) {
    // The limits with the flow and mode that pick the pump's commands; no program.
    r.ExtractFlow = pumpFlow;
    r.ExtractMode = static_cast<std::uint8_t>(extractMode);
    r.UpperPressure = highLimit;
    r.LowerPressure = lowLimit;
    r.PressureUnit = pressUnit;
  } else {
    // The result is ignored, since a comparison with a fresh record says nothing about the user's
    // changes.
    saveInstCond(r, false);
  }
  return r;
}

inst::DownloadSteps ExtractPumpModel::commands(std::uint8_t address, const InstCondRecord& r,
                                               bool limitsOnly) const {
  return inst::pumpSteps(address, r, inst::PumpSelector::Extraction, limitsOnly);
}

// ---- CMC pump ----------------------------------------------------------------------------------

void CmcModel::loadInstCond(const InstCondRecord& r) {
  // The limits come from the CMC fields of the record, not from the ones the extraction page
  // shares with the main pumps.
  cmcFlow = r.CmcFlow;
  highLimit = r.CmcUpperPressure;
  lowLimit = r.CmcLowerPressure;
  pressUnit = r.CmcPressureUnit;
  tenPort = r.TenPortValve;
  sixPort = r.SixPortValve;
  startHeight = r.CmcStartHeight;
  endHeight = r.CmcEndHeight;
  workMode = r.CmcWorkMode;
  startTime = r.CmcStartTime;
  table.clear();
  for (const PumpProgStep& s : r.CmcSteps) table.store(s);
}

bool CmcModel::saveInstCond(InstCondRecord& r, bool compareOnly) const {
  // As on the extraction page, this must run before the record's limits are overwritten.
  const bool changed = limitsDiffer(lowLimit, highLimit, pressUnit, r.CmcLowerPressure,
                                    r.CmcUpperPressure, r.CmcPressureUnit);
  r.CmcUpperPressure = highLimit;
  r.CmcLowerPressure = lowLimit;
  r.CmcPressureUnit = static_cast<std::uint8_t>(pressUnit);
  if (compareOnly) return changed;
  r.CmcFlow = cmcFlow;
  r.SixPortValve = static_cast<std::uint8_t>(sixPort);
  r.TenPortValve = static_cast<std::uint8_t>(tenPort);
  r.CmcStartTime = startTime;
  r.CmcStartHeight = startHeight;
  r.CmcEndHeight = endHeight;
  r.CmcWorkMode = static_cast<std::uint8_t>(workMode);
  r.CmcSteps = table.steps();
  return true;
}

float CmcModel::editedValue(int operation) const {
  return valueIsValve(operation) ? float(valveState) : stepValue;
}

// Only the member that fits the step's operation changes. Selecting a valve step therefore keeps
// the last number in stepValue for the next pump step.
void CmcModel::showValue(const PumpProgStep& s) {
  if (valueIsValve(s.StepOperation))
    valveState = toIntSat(s.StepValue);
  else
    stepValue = s.StepValue;
}

std::string CmcModel::valueText(const PumpProgStep& s) const {
  // Matches the valve combo, where 1 is LOAD and 0 is INJECT.
  if (valueIsValve(s.StepOperation)) return s.StepValue > 0 ? "LOAD" : "INJECT";
  return plat::fmt("%.2f", double(s.StepValue));
}

InstCondRecord CmcModel::sendRecord(bool limitsOnly) const {
  InstCondRecord r;
  // Unlike the extraction pump, the limits go alone here, without flow or mode.
  if (limitsOnly) {
    r.CmcUpperPressure = highLimit;
    r.CmcLowerPressure = lowLimit;
    r.CmcPressureUnit = static_cast<std::uint8_t>(pressUnit);
  } else {
    saveInstCond(r, false);
  }
  return r;
}

inst::DownloadSteps CmcModel::commands(std::uint8_t address, const InstCondRecord& r,
                                       bool limitsOnly) const {
  return inst::cmcPumpSteps(address, r, limitsOnly);
}

}  // namespace kv
