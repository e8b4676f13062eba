#pragma once
// The concentration calculator of the calibration window: the concentration of one component in
// a standard from the weighed amount of reference substance, its purity and the volume (or
// mass) it was made up to, in the calibration's concentration unit. Widget-free; the dialog
// shows these members and calls these steps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"

namespace kv {

// f(u) of the concentration units 0..10; none for "g/m3", "mg/m3", "ug/m3" and the rest.
std::optional<double> concUnitFactor(int unit);
// The factor of an amount or volume unit: "mL", "mg" 0.001; "g", "L" 1; "uL", "ug" 0.000001;
// "kg" 1000; any other 1.
double amountUnitFactor(std::string_view unit);
// The rule text "concentration = amount*purity/volume" of a mass unit ends before its "/".
std::string ruleTextFor(int unit, std::string_view rule);

class ConcCalculator {
 public:
  float amount = 1.0f;
  float purity = 100.0f;  // percent
  float volume = 100.0f;
  plat::gbk componentName;
  plat::gbk unitText;  // the calibration's unit name
  int unit = 0;        // its index
  double concentration = 1.0;

  // The component of a row: amount := its concentration, the volume follows.
  void setParams(std::string_view name, std::string_view unitName, double conc, int unitIndex);
  // The unit lists with their default entries and factors, then the volume.
  void start();

  const std::vector<std::string>& amountUnits() const { return amountUnits_; }
  const std::vector<std::string>& volumeUnits() const { return volumeUnits_; }
  int amountChoice() const { return amountChoice_; }  // -1 none
  int volumeChoice() const { return volumeChoice_; }
  double amountFactor() const { return amountFactor_; }
  double volumeFactor() const { return volumeFactor_; }
  // The volume does not count for the mass units.
  bool volumeEnabled() const;
  // A unit the calculator can compute in: one of the units 0..10.
  bool hasFactor() const { return concUnitFactor(unit).has_value(); }

  // The analyst chose another unit. A fraction unit whose amount turns from a mass into a volume
  // (or back) refills the volume list for that kind and selects the amount's own unit there.
  void chooseAmountUnit(int index);
  void chooseVolumeUnit(int index);

  // The concentration from amount, purity and volume, ".9999" rounded up. False, and the
  // concentration unchanged, for a unit without a factor or a division by zero.
  bool compute();
  // "%.4f" of the concentration.
  std::string concentrationText() const;

 private:
  void computeVolume();
  void fillVolumeList(bool volumeKind);
  static int indexOf(const std::vector<std::string>& list, std::string_view name);

  std::vector<std::string> amountUnits_, volumeUnits_;
  int amountChoice_ = -1, volumeChoice_ = -1;
  double amountFactor_ = 1.0, volumeFactor_ = 1.0;
};

}  // namespace kv
