#pragma once
// The status panel's column-oven dialog (244) as a model: the oven temperature and, when the
// derivatisation unit is there, the derivatisation oven's temperature and the micro pump's flow.
// Typed values are read to exact tenths and checked from 0 up to each limit.
#include <cstdint>
#include <string_view>

#include "data/records.h"
#include "instcond/condition_send.h"

namespace kv {

namespace column_oven_control {
inline constexpr int kOvenTemp = 1070;
inline constexpr int kDerivTemp = 1071;
inline constexpr int kMicroPumpFlow = 1072;
}  // namespace column_oven_control

struct ColumnOvenModel {
  float ovenTemp = 25.0f;      // deg C
  float derivTemp = 25.0f;     // deg C
  float microPumpFlow = 1.0f;  // mL/min
  bool derivUnit = false;      // the derivatisation oven and micro pump are shown

  void SetDerivUnit(bool present) { derivUnit = present; }
  void LoadInstCond(const InstCondRecord& r);
  void SaveInstCond(InstCondRecord& r) const;

  // OK with the typed texts, in the dialog's order: the oven up to 80.0 (62328), then with the
  // unit the derivatisation oven up to 180.0 (62615) and the micro pump up to 6.0 mL/min
  // (62616); a limit itself is accepted, below 0 is refused with the range; the refusal focuses
  // its edit and the dialog stays open. Otherwise the values hold what was typed, and the plan
  // sends the oven (with the unit, its oven and pump), or while a channel acquires nothing
  // (62433, no focus: the dialog closes and the conditions keep the values).
  SendPlan ok(std::uint8_t address, std::string_view ovenText, std::string_view derivText,
              std::string_view microPumpText, bool acquiring);
};

}  // namespace kv
