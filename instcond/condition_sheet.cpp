/*
 * Copies an instrument condition field by field between its record and the page models. The
 * optional pages take part only once an add call has created their models, so they have to be
 * added before loadPages if they are to receive the record's values. loadPages also sets aside two
 * values that no page model here holds, and buildRecord puts them back into the fresh record it
 * starts from.
 */
#include "instcond/condition_sheet.h"

namespace kv {

void ConditionSheetModel::addExtractPumpPage() {
  // A second call keeps the model and its values; an unconditional emplace would replace them with
  // defaults.
  if (!extract) extract.emplace();
}

void ConditionSheetModel::addCmcPages() {
  if (!cmc) cmc.emplace();
  if (!cmcOven) cmcOven.emplace();
}

void ConditionSheetModel::loadPages(const InstCondRecord& r) {
  ConditionPageModel& c = condition;
  c.name = plat::getField(r.CondName);
  c.mobilePhase = plat::getField(r.MobilePhase);
  c.instName = plat::getField(r.InstName);
  c.columnModel = plat::getField(r.ColumnModel);
  c.columnSpec = plat::getField(r.ColumnSpec);
  c.flowA = r.FlowA;
  c.flowB = r.FlowB;
  c.ovenTemp = r.OvenTemp;
  c.reservedA = r.CarriedValue1;
  c.reservedB = r.CarriedValue2;

  PumpModel& p = c.pump;
  p.totalFlow = r.TotalFlow;
  p.setQuatRatios({r.QuatRatio[0], r.QuatRatio[1], r.QuatRatio[2], r.QuatRatio[3]});
  p.pumpMode = r.PumpMode;
  p.pumpAux = r.PumpSetting;
  p.highLimit = r.UpperPressure;
  p.lowLimit = r.LowerPressure;
  p.pressUnit = r.PressureUnit;
  // store adds the steps one at a time, so without this the steps of a condition loaded earlier
  // could remain in the table.
  p.table.clear();
  for (const PumpGradStep& s : r.GradSteps) p.table.store(s);

  DetectorModel& d = detector;
  d.detMode = r.DetMode;
  d.wavelength = r.Wavelength;
  d.scanStart = r.ScanStart;
  d.scanEnd = r.ScanEnd;
  d.scanStep = r.ScanStep;
  d.responseTime = r.ResponseTime;
  d.scanSignal = r.ScanMode;
  d.steps = r.WaveSteps;

  if (extract) extract->loadInstCond(r);
  if (cmc) cmc->loadInstCond(r);
  if (cmcOven) cmcOven->loadInstCond(r);
  // Set only by a load, and replaced by the next one; it stays empty for a sheet that never loaded
  // a condition.
  carried_ = Carried{r.derivTemp, r.microPumpFlow};
}

InstCondRecord ConditionSheetModel::buildRecord() const {
  InstCondRecord r;
  const ConditionPageModel& c = condition;
  plat::setField(r.CondName, c.name);
  plat::setField(r.MobilePhase, c.mobilePhase);
  plat::setField(r.InstName, c.instName);
  plat::setField(r.ColumnModel, c.columnModel);
  plat::setField(r.ColumnSpec, c.columnSpec);
  r.FlowA = c.flowA;
  r.FlowB = c.flowB;
  r.OvenTemp = c.ovenTemp;
  r.CarriedValue1 = c.reservedA;
  r.CarriedValue2 = c.reservedB;

  const PumpModel& p = c.pump;
  r.TotalFlow = p.totalFlow;
  const auto ratios = p.quatRatios();
  for (std::size_t i = 0; i < 4; ++i) r.QuatRatio[i] = ratios[i];
  r.PumpMode = static_cast<std::uint8_t>(p.pumpMode);
  r.PumpSetting = static_cast<std::uint8_t>(p.pumpAux);
  r.UpperPressure = p.highLimit;
  r.LowerPressure = p.lowLimit;
  r.PressureUnit = p.pressUnit;

  const DetectorModel& d = detector;
  r.DetMode = d.detMode;
  r.Wavelength = d.wavelength;
  r.ScanStart = d.scanStart;
  r.ScanEnd = d.scanEnd;
  r.ScanStep = d.scanStep;
  r.ResponseTime = d.responseTime;
  r.ScanMode = d.scanSignal;
  r.GradSteps = p.table.steps();
  r.WaveSteps = d.steps;

  if (extract) {
    r.ExtractMode = static_cast<std::uint8_t>(extract->extractMode);
    r.ExtractFlow = extract->pumpFlow;
    r.ExtractSteps = extract->table.steps();
  }
  // addCmcPages creates both models together, but the members are public, so both are tested
  // before either is used; with one absent, neither writes its fields.
  if (cmc && cmcOven) {
    cmcOven->saveInstCond(r);
    cmc->saveInstCond(r, false);
  }
  if (carried_) {
    r.derivTemp = carried_->derivTemp;
    r.microPumpFlow = carried_->microPumpFlow;
  }
  return r;
}

}  // namespace kv
