/*
 * Keeps the pump page's editable values and moves them to and from the gradient table, program
 * files and pump commands. Typed proportions are limited and then balanced so that channel A takes
 * up what the others leave of 100. Storing a step builds it from the editor fields, and selecting
 * a row does the reverse. One total flow serves the whole program: it is written into each step on
 * storing and saving, and read from the first step on loading.
 */
#include "instcond/pump_model.h"

#include <algorithm>
#include <cmath>

#include "data/float_math.h"
#include "instcond/condition_limits.h"
#include "plat/core/format.h"
#include "instcond/texts.h"
#include "plat/core/strings.h"

namespace kv {

std::string percentText(float v) {
  // Infinity equals its own truncation, so it is excluded here before the integer format. 33 gives
  // "33" and 33.33 gives "33.3".
  if (std::isfinite(v) && v == std::trunc(v)) return plat::fmt("%d", toIntSat(v));
  return plat::fmt("%.1f", double(v));
}

// Rounds by going through the text, so the number kept is exactly what the user sees.
float shownPercent(float v) { return static_cast<float>(plat::atofC(percentText(v))); }

void balancePercents(Percents& p, int column) {
  // Column 0 is the balance itself, so editing it adjusts nothing.
  if (column < 1 || column > 3) return;
  // Showing a cut value changes that edit again, which runs the rule once more on what it
  // shows; the rule settles once the shown value stays.
  for (int round = 0; round < 4; ++round) {
    const float sum = p[0] + p[1] + p[2] + p[3];
    if (sum == 100.0f) return;
    const float rest = sum - p[0];
    if (rest <= 100.0f) {
      // With A 50, C 20 and B raised to 60, the rest is 80 and A becomes 20.
      p[0] = shownPercent(100.0f - rest);
      return;
    }
    // If B to D exceed 100, the edited column gives up the excess: B 70 and C edited to 50 make
    // 120, so C is cut to 30 and A is 0.
    const float cut = shownPercent(p[column] - (rest - 100.0f));
    p[0] = 0;
    // Rounding to the shown digits can undo a tiny cut; further rounds would then change nothing.
    if (cut == p[column]) return;
    p[column] = cut;
  }
}

std::string gradientFunctionText(int function) {
  switch (function) {
    case 0:
      return plat::text(txt::instcond::stepFlow);
    case 1:
      return plat::text(txt::instcond::stepFunction);
    case 2:
      return plat::text(txt::instcond::stepPumpStop);
    default:
      return plat::fmt("%d", function);
  }
}

PumpControls PumpModel::controls() const {
  PumpControls c;
  c.stepButtons = pumpMode == 1 || pumpMode == 2;
  c.totalFlowEdit = !isQuaternary();
  c.totalFlowTitle = pumpMode == 2 ? txt::instcond::flowTitle : txt::instcond::totalFlowTitle;
  c.modes = {true, pumpConfig >= 2 && !isQuaternary(), isQuaternary()};
  // Columns from B up to this one become editable. A is left out because balancing computes it.
  const int last = isQuaternary() ? 3 : 1;
  for (int i = 1; i <= last; ++i) c.stepPercents[std::size_t(i)] = true;
  if (isQuaternary()) c.initRatios = {false, true, true, true};
  return c;
}

void PumpModel::resetEditor() {
  // Both starting sets add up to 100.
  stepPct = isQuaternary() ? Percents{50, 50, 0, 0} : Percents{0, 100, 0, 0};
  pumpAux = 2;
}

void PumpModel::typePercent(PercentSet set, int column, float value) {
  if (column < 0 || column > 3) return;
  Percents& p = set == PercentSet::Step ? stepPct : initRatio;
  // A proportion beyond 0 to 100 would push A out of it too.
  p[std::size_t(column)] =
      std::isnan(value) ? 0.0f
                        : std::clamp(value, float(kPercentRange.min), float(kPercentRange.max));
  balancePercents(p, column);
}

std::array<std::int16_t, 4> PumpModel::quatRatios() const {
  std::array<std::int16_t, 4> out{};
  // The device form is tenths of a percent: 33.3 becomes 333. Rounding absorbs the float error of
  // the product, and setQuatRatios reverses the scaling.
  for (std::size_t i = 0; i < 4; ++i) out[i] = RoundToShort(initRatio[i] * 10.0f);
  return out;
}

void PumpModel::setQuatRatios(const std::array<std::int16_t, 4>& tenths) {
  for (std::size_t i = 0; i < 4; ++i) initRatio[i] = float(tenths[i]) * 0.1f;
}

std::optional<std::size_t> PumpModel::storeStep(bool modify,
                                                std::optional<std::size_t> selectedRow) {
  PumpGradStep step;
  step.StepTime = stepTime;
  step.StepFlow = totalFlow;
  step.StepFunction = static_cast<std::int16_t>(stepFunction);
  if (stepFunction != 1)
    for (std::size_t i = 0; i < 4; ++i) step.StepRatio[i] = stepPct[i];
  if (!acceptable(step)) return std::nullopt;
  // The selected row goes only if no step has the new key yet. If the key is taken, that row stays
  // beside the stored step.
  if (modify && selectedRow && !table.find(keyOf(step))) table.removeAt(*selectedRow);
  const auto stored = table.store(step);
  if (!stored) return std::nullopt;
  // The position comes from the table and may differ from the row that was selected.
  return stored->position;
}

bool PumpModel::deleteStep(std::size_t row) { return table.removeAt(row); }

void PumpModel::selectStep(std::size_t row) {
  const PumpGradStep* s = table.at(row);
  if (!s) return;
  for (std::size_t i = 0; i < 4; ++i) stepPct[i] = shownPercent(s->StepRatio[i]);
  // Rounding can break the sum, so A is worked out again: 33.34, 33.33, 33.33 and 0 show as 33.3
  // three times, and A becomes 33.4.
  for (int i = 1; i < 4; ++i) balancePercents(stepPct, i);
  stepTime = s->StepTime;
  stepFunction = s->StepFunction;
}

std::array<std::string, 6> PumpModel::rowTexts(std::size_t row) const {
  std::array<std::string, 6> t;
  const PumpGradStep* s = table.at(row);
  // A missing row gives six empty texts.
  if (!s) return t;
  t[0] = plat::fmt("%.2f", double(s->StepTime));
  t[1] = gradientFunctionText(s->StepFunction);
  for (std::size_t i = 0; i < 4; ++i) t[2 + i] = plat::fmt("%.2f", double(s->StepRatio[i]));
  return t;
}

SendPlan PumpModel::setLimits(std::uint8_t address, int pumpIndex, bool acquiring) const {
  SendPlan plan;
  plan.refusal = refuseSendingLimits(lowLimit, highLimit, pressUnit, acquiring);
  if (plan.refusal) return plan;
  InstCondRecord r;
  r.PumpMode = static_cast<std::uint8_t>(pumpMode);
  r.PumpSetting = static_cast<std::uint8_t>(pumpAux);
  r.UpperPressure = highLimit;
  r.LowerPressure = lowLimit;
  r.PressureUnit = pressUnit;
  // An index other than 0 or 1 addresses both pumps.
  const auto selector = pumpIndex == 0   ? inst::PumpSelector::A
                        : pumpIndex == 1 ? inst::PumpSelector::B
                                         : inst::PumpSelector::AandB;
  plan.steps = inst::pumpSteps(address, r, selector, true);
  return plan;
}

ProgramFileStatus PumpModel::loadProgram(const std::string& path) {
  // The qualifier is needed because this member hides the free function of the same name.
  const ProgramFileStatus status = kv::loadProgram(table, readGradientProgram(path));
  // A failed or empty load leaves the editor's flow, time and function as they were.
  if (status == ProgramFileStatus::Ok && !table.empty()) {
    totalFlow = table.steps().front().StepFlow;
    stepTime = 0;
    stepFunction = 0;
  }
  return status;
}

ProgramFileStatus PumpModel::saveProgram(const std::string& path) {
  // Changes the steps in the table itself, not a copy, so the flow is uniform in memory as well as
  // in the file, even if writing fails.
  for (std::size_t i = 0; i < table.size(); ++i) table.at(i)->StepFlow = totalFlow;
  return writeGradientProgram(path, table.steps());
}

}  // namespace kv
