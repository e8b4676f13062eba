/*
 * Holds a method as its pages edit it and converts it to and from the stored record. LoadMethod
 * spreads a record over the integration, quantitation, component and event parts, and GatherMethod
 * collects them again, so a field added to one needs its counterpart in the other. Choosing a
 * quantitation method or a calibration also resets the units and, for a calibration, the component
 * table. The free functions at the end check new method names and adapt unit labels.
 */
#include "methods/method_model.h"

#include "methods/method_library.h"
#include "methods/quant_units.h"
#include "methods/texts.h"

namespace kv {

// Fields are assigned one by one because the method name, the hand-event, zero and negative-peak
// switches and the zero value must keep what they hold; assigning a whole default object would
// wipe them.
void MethodModel::SetDefaults(bool resetQuant) {
  IntegrationSettings d;
  IntegrationSettings& s = integration;
  s.slope = d.slope;
  s.drift = d.drift;
  s.minWidth = d.minWidth;
  s.minArea = d.minArea;
  s.minHeight = d.minHeight;
  // The separation follows the sampling period: 50 ms gives 1000 / 50 = 20.
  s.heightRatio = d.heightRatio;
  // A period that is not positive would divide by zero: the 50 ms default applies.
  s.separation = 1000 / (samplingPeriodMs_ > 0 ? samplingPeriodMs_ : 50);
  s.resolution = d.resolution;
  s.lockTime = d.lockTime;
  s.stopTime = d.stopTime;
  s.varParamTime = d.varParamTime;
  s.minNegHeight = d.minNegHeight;
  s.tailMode = d.tailMode;
  if (resetQuant) ResetQuantDefaults();
}

// The units, amounts and calibration name are not touched here.
void MethodModel::ResetQuantDefaults() {
  quant.quantBasis = 0;
  quant.ppmToMgm3 = 0;
  quant.resetUnit = 0;
  quant.quantMethod = 0;
}

void MethodModel::LoadMethod(const AnalysisParam& m) {
  IntegrationSettings& s = integration;
  s.methodName = plat::getField(m.MethodName);
  s.slope = m.Slope;
  s.drift = m.Drift;
  s.minWidth = m.MinWidth;
  s.minArea = m.MinArea;
  s.minHeight = m.MinHeight;
  s.heightRatio = m.HeightRatio;
  s.separation = m.Separation;
  s.resolution = m.Resolution;
  s.lockTime = m.LockTime;
  s.stopTime = m.StopTime;
  s.varParamTime = m.VarParamTime;
  s.useHandEvents = m.UseHandEvents;
  s.useZero = m.UseZero;
  // The model holds the zero value a thousand times larger than the record does: 0.5 is loaded as
  // 500, and GatherMethod divides it back to 0.5.
  s.zeroValue = m.ZeroValue * 1000.0f;
  s.findNegPeaks = m.FindNegPeaks;
  s.minNegHeight = m.MinNegHeight;
  s.tailMode = m.TailMode;

  QuantSettings& q = quant;
  q.curUnit = m.CurUnit;
  q.realUnit = m.RealUnit;
  q.quantBasis = m.QuantBasis;
  q.ppmToMgm3 = m.PpmToMgm3;
  q.sampleType = m.SampleType;
  q.resetUnit = m.ResetUnit;
  q.dilution = m.Dilution;
  q.convFactor = m.ConvFactor;
  q.volume = m.Volume;
  q.sampleUnit = m.SampleUnit;
  q.volumeUnit = m.VolumeUnit;
  q.quantMethod = m.QuantMethod;
  q.adjustBasis = m.AdjustBasis;
  q.sampleAmount = m.SampleAmount;
  q.istdAmount = m.IstdAmount;
  q.adjustName = plat::getField(m.AdjustName);

  // A record with window 0 leaves the table's present window in force, and GatherMethod then
  // writes that window instead of the 0.
  if (m.DefTimeWindow != 0) components.defTimeWindow = m.DefTimeWindow;
  components.allowSameComponent = m.AllowSameComponent;
  components.rows = m.Components;
  events = m.HandEvents;
}

AnalysisParam MethodModel::GatherMethod() const {
  AnalysisParam m;  // every field zero, no arrays
  const IntegrationSettings& s = integration;
  m.setMethodName(s.methodName);
  m.Slope = s.slope;
  m.Drift = s.drift;
  m.MinWidth = s.minWidth;
  m.MinArea = s.minArea;
  m.MinHeight = s.minHeight;
  m.HeightRatio = s.heightRatio;
  m.Separation = s.separation;
  m.Resolution = s.resolution;
  m.LockTime = s.lockTime;
  m.StopTime = s.stopTime;
  m.VarParamTime = s.varParamTime;
  m.UseHandEvents = s.useHandEvents;
  m.UseZero = s.useZero;
  m.ZeroValue = s.zeroValue / 1000.0f;
  m.FindNegPeaks = s.findNegPeaks;
  m.MinNegHeight = s.minNegHeight;
  m.TailMode = s.tailMode;

  const QuantSettings& q = quant;
  m.CurUnit = q.curUnit;
  // The record keeps this field and a few below in one byte, so only values from 0 to 255 survive
  // a save and reload.
  m.RealUnit = static_cast<std::uint8_t>(q.realUnit);
  m.QuantBasis = static_cast<std::uint8_t>(q.quantBasis);
  m.PpmToMgm3 = q.ppmToMgm3;
  m.SampleType = q.sampleType;
  m.ResetUnit = q.resetUnit;
  m.Dilution = q.dilution;
  m.ConvFactor = q.convFactor;
  m.Volume = q.volume;
  m.SampleUnit = q.sampleUnit;
  m.VolumeUnit = q.volumeUnit;
  m.QuantMethod = static_cast<std::uint8_t>(q.quantMethod);
  m.AdjustBasis = static_cast<std::uint8_t>(q.adjustBasis);
  m.SampleAmount = q.sampleAmount;
  m.IstdAmount = q.istdAmount;
  m.setAdjustName(q.adjustName);

  m.DefTimeWindow = components.defTimeWindow;
  m.AllowSameComponent = components.allowSameComponent;
  m.Components = components.rows;
  m.HandEvents = events;
  return m;
}

void MethodModel::chooseQuantMethod(int method) {
  // Must be compared before the assignment below. Choosing the same method again still resets both
  // units but keeps the calibration name; a different method drops it, since calibrationChoices
  // offers only calibrations of the current method.
  bool changed = method != quant.quantMethod;
  quant.quantMethod = static_cast<std::int16_t>(method);
  quant.curUnit = 0;
  quant.realUnit = 0;
  if (changed) quant.adjustName.clear();
}

std::vector<plat::gbk> MethodModel::calibrationChoices(
    const std::vector<CalibrationEntry>& catalog) const {
  // The leading empty entry stands for no calibration, so the first matching calibration has index
  // 1.
  std::vector<plat::gbk> out{plat::gbk()};
  for (const auto& e : catalog)
    if (e.quantMethod == quant.quantMethod) out.push_back(e.name);
  return out;
}

std::optional<std::size_t> MethodModel::selectedCalibration(
    const std::vector<plat::gbk>& choices) const {
  // An empty name would otherwise match the blank first entry and be reported as a selection at
  // index 0.
  if (quant.adjustName.empty()) return std::nullopt;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i] == quant.adjustName) return i;
  return std::nullopt;
}

void MethodModel::chooseCalibration(std::string_view name,
                                    const std::vector<CalibrationEntry>& catalog) {
  // The name is stored even when the catalog has no such calibration; in that case the unit
  // becomes 0 and the adjust basis keeps its value.
  quant.adjustName = plat::cutGbk(name, sizeof(AnalysisParam::AdjustName) - 1);
  auto index = findCalibration(catalog, name);
  if (index) {
    quant.curUnit = catalog[*index].concUnit;
    quant.adjustBasis = catalog[*index].lineForm;
  } else {
    quant.curUnit = 0;
  }
  // Must follow the catalog lookup, because it overrides the calibration's unit for methods 0 and
  // 1, and must precede the copy into realUnit so that both units agree.
  if (quant.quantMethod == 0 || quant.quantMethod == 1) quant.curUnit = 0;
  quant.realUnit = quant.curUnit;
  // With a null entry the table only loses its unnamed rows; the other components stay.
  components.ApplyCalibration(index ? &catalog[*index] : nullptr);
}

int MethodModel::unitFlags() const {
  return unitFieldFlags(quant.resetUnit != 0, quant.curUnit, quant.realUnit);
}

std::string MethodModel::formula() const { return formulaText(quant.curUnit, quant.realUnit); }

NameCheck checkNewMethodName(std::string_view name, const MethodLibrary& library) {
  if (name.empty()) return NameCheck::Empty;
  // The name is cut to the record's field before the search, because two names that differ only
  // beyond that length would be the same once stored.
  if (library.FindMethod(plat::cutGbk(name, sizeof(AnalysisParam::MethodName) - 1), nullptr))
    return NameCheck::Duplicate;
  return NameCheck::Ok;
}

std::optional<plat::TextId> nameCheckMessage(NameCheck check) {
  switch (check) {
    case NameCheck::Empty:
      return txt::methods::enterMethodName;
    case NameCheck::Duplicate:
      return txt::methods::duplicateMethod;
    case NameCheck::Ok:
      break;
  }
  return std::nullopt;
}

// No value means that the label stays as it is. Each listed unit gives way to the one a thousand
// times smaller, in a single step: "nA" becomes "pA" and is not taken on to "fA". Other units come
// back unchanged.
std::optional<std::string> labelUnitFor(std::string_view unit) {
  if (unit.empty() || unit == "mV") return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> kSmaller[] = {
      {"pA", "fA"}, {"mAU", "uAU"}, {"nA", "pA"}, {"uA", "nA"}};
  for (const auto& [from, to] : kSmaller)
    if (unit == from) return std::string(to);
  return std::string(unit);
}

// Replaces each "uv", in lower case only, by the unit: "uv*s" with "fA" gives "fA*s". The inserted
// text is not searched again, so a unit that itself contains "uv" cannot cause a loop.
std::string relabel(std::string_view label, std::string_view unit) {
  std::string out;
  for (std::size_t i = 0; i < label.size();) {
    if (label.substr(i, 2) == "uv") {
      out += unit;
      i += 2;
    } else {
      out += label[i++];
    }
  }
  return out;
}

}  // namespace kv
