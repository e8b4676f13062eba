/*
 * Names concentration units, sorts their indexes into volume, mass and fraction groups, and maps
 * address bytes to module numbers. The groups are literal indexes into the name table and cover
 * 0..13 without overlap, so reordering the table means changing them too.
 */
#include "data/units.h"

namespace kv {

std::string ConcUnitName(int index) {
  static constexpr const char* kNames[kConcUnitCount] = {
      "%",  "mg/mL", "mg/100mL", "ug/mL", "mg/L", "ug/L",  "mg",
      "ug", "mg/kg", "mg/g",     "ppm",   "g/m3", "mg/m3", "ug/m3"};
  if (index < 0 || index >= kConcUnitCount) return {};
  return kNames[index];
}

bool IsVolumeConcUnit(unsigned index) {
  return (index >= 1 && index <= 5) || (index >= 11 && index <= 13);
}
bool IsMassUnit(int index) { return index == 6 || index == 7; }
bool IsFractionUnit(int index) { return index == 0 || index == 8 || index == 9 || index == 10; }

int ModuleIndexFromAddress(std::uint8_t address) {
  switch (address) {
    case 0x20:
      return 1;
    case 0x50:
      return 2;
    case 0x90:
      return 3;
    case 0x92:
      return 4;
    case 0x11:
      return 5;
    default:
      return 0;
  }
}

}  // namespace kv
