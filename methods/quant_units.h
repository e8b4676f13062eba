#pragma once
// The content-unit conversion of a method: which fields of the quantitation page a pair of
// units asks for, and the text of the formula that the result computation applies.
#include <cstdint>
#include <string>

namespace kv {

// Concentration unit classes (indices into the fourteen unit names).
enum class UnitClass { None, VolumeConc, Mass, Fraction };
UnitClass unitClassOf(int unitIndex);

// Field flags of a unit pair.
inline constexpr int kUnitSampleAmount = 2;    // sample amount and its unit
inline constexpr int kUnitVolume = 4;          // volume, its unit and the dilution
inline constexpr int kUnitSampleAsVolume = 8;  // the sample amount is a volume ("mL")
// 0 when the content unit is not reset; any other set also enables the conversion factor.
// A unit outside the table gives 6.
int unitFieldFlags(bool resetUnit, int curUnit, int realUnit);

// "实际含量=当前含量*换算倍数..." with the labels of the current language (UTF-8, for display);
// empty when a unit belongs to no class.
std::string formulaText(int curUnit, int realUnit);

// Name of a quantitation method code (UTF-8, for display); empty outside 0..4.
std::string quantMethodName(int code);

}  // namespace kv
