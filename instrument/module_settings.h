#pragma once
// The values and checks of the three small dialogs the status panel opens on the current
// project's conditions: the pump dialog (242, pump A or B), the column-oven dialog (244) and the
// solvent dialog (347, kept in the settings, not in the conditions). The dialogs are shells over
// these: they fill their controls from the values, hand the typed texts to the checks, and on
// OK save the values into the conditions and send them (StatusCommands::sendSettings).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/records.h"
#include "instrument/condition_download.h"

namespace inst {

// ---- pump dialog (CPumpSetDlg) ----

// What the pump dialog edits: this pump's initial flow, and what its pump page shows (mode,
// pressure limits and unit, total flow, gradient program, quaternary proportions).
struct PumpDialogValues {
  int pumpIndex = 0;           // 0 pump A, 1 pump B
  int pumpConfig = 0;          // 0 only pump A, 1 only pump B, 2 pumps A and B, 3 quaternary unit
  float elapsedMinutes = 0;    // of the acquisition running when the dialog opened
  float pumpFlow = 3.0f;       // this pump's initial flow, mL/min (edit 1068)
  float flowA = 0, flowB = 0;  // both flows as loaded
  float totalFlow = 0;
  int pumpAux = 0;
  int pumpMode = 0;
  float lowPressLimit = 0, highPressLimit = 0;
  int pressUnit = 0;
  std::array<std::int16_t, 4> quatRatios{};
  // The gradient program by (time, function): one step per key, in time order.
  std::map<std::pair<float, std::int16_t>, kv::PumpGradStep> steps;

  void LoadInstCond(const kv::InstCondRecord& c, int config, float elapsed);
  // Writes the limits and unit and says whether they differed from the record's; unless
  // compare-only, also the flows, mode, proportions and the gradient program (each step's flow
  // the total flow), and the result is true.
  bool SaveInstCond(kv::InstCondRecord& c, bool compareOnly);
};

// "设置泵A" or "设置泵B" (UTF-8).
std::string pumpDialogCaption(int pumpIndex);

enum class FlowCheck {
  Ok,
  Advice,     // above 5.0 mL/min: message 62351, accepted all the same
  OutOfRange  // outside 0 .. 9.999 mL/min: the range message, the dialog stays open
};
FlowCheck checkPumpFlow(double mlPerMin);
inline constexpr double kMaxPumpFlow = 9.999;

// What the pump dialog's OK sends: the settings of that pump (pump B: its limits, then both
// flows), with the quaternary unit's proportions after pump A's when the unit is there.
DownloadSteps pumpDialogSteps(std::uint8_t address, const kv::InstCondRecord& c, int pumpIndex,
                              int pumpConfig);

// ---- column-oven dialog (CColumnOvenDlg) ----

struct OvenDialogValues {
  float ovenTemp = 25.0f;      // edit 1070
  float derivTemp = 25.0f;     // edit 1071
  float microPumpFlow = 1.0f;  // edit 1072
  bool derivUnit = false;      // the derivatisation oven and micro pump are shown

  void LoadInstCond(const kv::InstCondRecord& c);
  void SaveInstCond(kv::InstCondRecord& c) const;
};

// A refused entry: the control to focus (its text selected) and the message (UTF-8).
struct EntryRefusal {
  int control = 0;
  std::string message;
};
// The typed texts of OK, read to exact tenths and checked in the dialog's order: the oven 0 ..
// 80.0 °C (62328 above), then with the derivatisation unit the derivatisation oven 0 .. 180.0
// °C (62615) and the micro pump 0 .. 6.0 mL/min (62616). A limit itself is accepted. On
// success the values hold what was typed.
std::optional<EntryRefusal> checkOvenEntries(OvenDialogValues& values, std::string_view ovenText,
                                             std::string_view derivText,
                                             std::string_view microPumpText);
// What the oven dialog's OK sends: the oven, and with the derivatisation unit its oven and
// micro pump.
DownloadSteps ovenDialogSteps(std::uint8_t address, const kv::InstCondRecord& c, bool derivUnit);

// ---- solvent dialog (CSolventDlg) ----

struct SolventSettings {
  std::array<int, 4> total{2000, 2000, 2000, 2000};   // capacities A..D, mL
  std::array<int, 4> actual{2000, 2000, 2000, 2000};  // current volumes A..D, mL
  std::uint32_t mask = 0;  // bit 0 block the analysis, bit 1 stop the pump (the check boxes)
  int lowerLimit = 100;    // mL

  // "SolventTotal", "SolventActual" (shorter lists set only their first entries),
  // "SolventMask" (missing: unchanged) and "SolventLowerLimit" (missing or empty: 0).
  void load();
  // Writes the four values; false when one could not be written.
  bool save() const;
};

// "你确认要重新设置溶剂A: 实际容量=总容量?" for bottle 0 (UTF-8), asked before a bottle is
// refilled to its capacity.
std::string solventResetQuestion(int bottle);

}  // namespace inst
