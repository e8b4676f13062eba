#pragma once
// Concentration units and module addresses.
#include <cstdint>
#include <string>

namespace kv {
inline constexpr int kConcUnitCount = 14;
// "%", "mg/mL", ... "ug/m3"; empty outside 0..13.
std::string ConcUnitName(int index);
bool IsVolumeConcUnit(unsigned index);
bool IsMassUnit(int index);
bool IsFractionUnit(int index);
// 0x20 -> 1, 0x50 -> 2, 0x90 -> 3, 0x92 -> 4, 0x11 -> 5, other -> 0.
int ModuleIndexFromAddress(std::uint8_t address);

}  // namespace kv
