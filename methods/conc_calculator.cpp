/*
 * Solves one relation in both directions: concentration = amount * purity / (100 * volume * unit
 * factor), with amount and volume scaled by their chosen units. setParams must come before start,
 * because start derives the unit lists and default choices from the unit text and index stored
 * there. Those two steps keep the concentration and compute the volume; choosing a unit afterwards
 * keeps the volume and computes the concentration. A result that is not finite is discarded, so
 * the previous value stays.
 */
#include "methods/conc_calculator.h"

#include <cmath>

#include "data/units.h"
#include "plat/core/format.h"

namespace kv {

namespace {
bool isVolumeName(std::string_view u) { return u == "mL" || u == "uL"; }
}  // namespace

std::optional<double> concUnitFactor(int unit) {
  static constexpr double kFactors[] = {0.01,  1,    0.01,     0.001, 0.001,   0.000001,
                                        0.001, 1e-6, 0.000001, 0.001, 0.000001};
  // The range check comes first because the index goes straight into the table, whose 11 entries
  // stand for units 0 to 10.
  if (unit < 0 || unit >= int(std::size(kFactors))) return std::nullopt;
  return kFactors[unit];
}

double amountUnitFactor(std::string_view u) {
  if (u == "mL" || u == "mg") return 0.001;
  if (u == "g" || u == "L") return 1.0;
  if (u == "uL" || u == "ug") return 0.000001;
  if (u == "kg") return 1000.0;
  return 1.0;
}

std::string ruleTextFor(int unit, std::string_view rule) {
  if (!IsMassUnit(unit)) return std::string(rule);
  // A rule without a "/" comes back whole, since substr accepts the npos that find returns.
  return std::string(rule.substr(0, rule.find('/')));
}

void ConcCalculator::setParams(std::string_view name, std::string_view unitName, double conc,
                               int unitIndex) {
  componentName = plat::gbk(name);
  unitText = plat::gbk(unitName);
  concentration = conc;
  unit = unitIndex;
  // The amount takes the concentration's number, so the two cancel in computeVolume and the volume
  // depends only on purity and the factors. The factors used here are those from before; start
  // computes the volume again with its own.
  amount = static_cast<float>(conc);
  computeVolume();
}

bool ConcCalculator::volumeEnabled() const { return !IsMassUnit(unit); }

int ConcCalculator::indexOf(const std::vector<std::string>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return int(i);
  return -1;
}

void ConcCalculator::fillVolumeList(bool volumeKind) {
  volumeUnits_ = volumeKind ? std::vector<std::string>{"uL", "mL"}
                            : std::vector<std::string>{"ug", "mg", "g", "kg"};
}

void ConcCalculator::start() {
  const bool percentOrPpm = unitText == "%" || unitText == "ppm";
  const std::size_t slash = unitText.find('/');
  std::string amountUnit, volumeUnit;
  if (percentOrPpm) {
    amountUnit = volumeUnit = "mg";
  } else {
    // "mg/L" splits into "mg" and "L". Without a slash the whole text is the amount unit and the
    // volume falls back to "mL".
    amountUnit = unitText.substr(0, slash);
    volumeUnit = slash == std::string::npos ? "mL" : unitText.substr(slash + 1);
    if (volumeUnit == "100mL") volumeUnit = "mL";
  }
  amountUnits_ = {"ug", "mg", "g"};
  if (IsFractionUnit(unit)) {
    if (unit == 0 || unit == 10) {
      amountUnits_.push_back("uL");
      amountUnits_.push_back("mL");
    }
    fillVolumeList(isVolumeName(amountUnit));
  } else {
    volumeUnits_ = {"mL", "L"};
  }
  // A unit missing from its list gives choice -1, and the empty name then yields factor 1.
  amountChoice_ = indexOf(amountUnits_, amountUnit);
  volumeChoice_ = indexOf(volumeUnits_, volumeUnit);
  amountFactor_ =
      amountUnitFactor(amountChoice_ >= 0 ? amountUnits_[std::size_t(amountChoice_)] : "");
  volumeFactor_ =
      amountUnitFactor(volumeChoice_ >= 0 ? volumeUnits_[std::size_t(volumeChoice_)] : "");
  computeVolume();
}

void ConcCalculator::chooseAmountUnit(int index) {
  if (index < 0 || index >= int(amountUnits_.size())) return;
  amountChoice_ = index;
  const std::string& chosen = amountUnits_[std::size_t(index)];
  amountFactor_ = amountUnitFactor(chosen);
  if (IsFractionUnit(unit)) {
    const bool listHoldsVolumes = indexOf(volumeUnits_, "mL") >= 0;
    // Refills only when the amount changes kind: going from "mg" to "mL" replaces the mass list by
    // uL and mL and selects mL. Within one kind, the analyst's volume unit is kept. Each amount
    // unit also occurs in the list of its kind, so the lookup finds it.
    if (isVolumeName(chosen) != listHoldsVolumes) {
      fillVolumeList(isVolumeName(chosen));
      volumeChoice_ = indexOf(volumeUnits_, chosen);
      volumeFactor_ = amountUnitFactor(chosen);
    }
  }
  compute();
}

void ConcCalculator::chooseVolumeUnit(int index) {
  if (index < 0 || index >= int(volumeUnits_.size())) return;
  volumeChoice_ = index;
  volumeFactor_ = amountUnitFactor(volumeUnits_[std::size_t(index)]);
  compute();
}

void ConcCalculator::computeVolume() {
  const auto f = concUnitFactor(unit);
  if (!f || IsMassUnit(unit)) return;
  // Example: amount 5 in mg, purity 100, concentration 5, volume in mL and unit factor 0.001 give
  // 0.5 / 0.0005, a volume of 1000.
  const double divisor = 100.0 * volumeFactor_ * concentration * *f;
  const double v = double(amount) * amountFactor_ * purity / divisor;
  // Without a concentration yet (or a zero factor) the volume stays as it was.
  if (divisor != 0 && std::isfinite(v)) volume = static_cast<float>(v);
}

bool ConcCalculator::compute() {
  const auto f = concUnitFactor(unit);
  if (!f) return false;
  // A mass unit leaves the volume out altogether, so neither the volume nor its unit affects the
  // result.
  const double divisor =
      IsMassUnit(unit) ? *f * 100.0 : *f * double(volume) * 100.0 * volumeFactor_;
  const double c = double(amount) * amountFactor_ * purity / divisor;
  // A zero divisor makes the floating-point quotient infinite or NaN without trapping, so testing
  // after the division is enough; nothing has been stored yet.
  if (divisor == 0 || !std::isfinite(c)) return false;
  concentration = c;
  const std::string shown = plat::fmt("%.4f", concentration);
  // Hides float noise just below a round value: 4.99993 shows as "4.9999", becomes 4.99998 and
  // then shows as "5.0000".
  if (shown.size() >= 5 && shown.compare(shown.size() - 5, 5, ".9999") == 0)
    concentration += 0.00005;
  return true;
}

std::string ConcCalculator::concentrationText() const { return plat::fmt("%.4f", concentration); }

}  // namespace kv
