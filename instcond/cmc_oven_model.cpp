/*
 * Moves the CMC oven settings between a condition record and the page, and builds the steps that
 * switch or set the oven.
 */
#include "instcond/cmc_oven_model.h"

namespace kv {

void CmcOvenModel::loadInstCond(const InstCondRecord& r) {
  ovenTemp = r.CmcOvenTemp;
  autoStart = r.CmcOvenAutoStart != 0;
}

void CmcOvenModel::saveInstCond(InstCondRecord& r) const {
  r.CmcOvenTemp = ovenTemp;
  r.CmcOvenAutoStart = autoStart ? 1 : 0;
}

SendPlan CmcOvenModel::toggleOven(std::uint8_t address, bool acquiring) {
  SendPlan plan;
  if (acquiring) {
    plan.refusal = acquiringNotice();
    return plan;
  }
  // Flipped before the steps are built, so they carry the new state.
  ovenOn = !ovenOn;
  plan.steps = inst::cmcOvenSwitchSteps(address, ovenOn);
  return plan;
}

SendPlan CmcOvenModel::standaloneOk(std::uint8_t address, bool acquiring) const {
  SendPlan plan;
  if (acquiring) {
    plan.refusal = acquiringNotice();
    return plan;
  }
  // A temporary record hands the page's values to the step builder.
  InstCondRecord r;
  saveInstCond(r);
  plan.steps = inst::cmcOvenSteps(address, r);
  return plan;
}

}  // namespace kv
