#pragma once
// The solvent dialog's values: the capacities and current volumes of the four bottles
// A to D, the lower limit and what happens below it. Kept in the settings, not in the
// conditions; the status panel takes the current volumes and the limit after OK.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace inst {

struct SolventSettings {
  std::array<int, 4> total{2000, 2000, 2000, 2000};   // capacities, mL (edits 1223..1226)
  std::array<int, 4> actual{2000, 2000, 2000, 2000};  // current volumes, mL (1219..1222)
  // Bit 0: check box 1227 (below the lower limit, block the analysis); bit 1: 1229 (below the
  // lower limit, stop the pump).
  static constexpr std::uint32_t kBlockAnalysis = 1, kStopPump = 2;
  std::uint32_t mask = 0;
  int lowerLimit = 100;  // mL (edit 1228)

  // "SolventTotal", "SolventActual" (shorter lists set only their first entries), "SolventMask"
  // (missing: unchanged) and "SolventLowerLimit" (missing or empty: 0). Without the key the
  // values stay.
  void load();
  // The first entry the dialog refuses, one that is not positive: the capacity of a bottle
  // (0..3), or the lower limit (kLimitEntry).
  static constexpr int kLimitEntry = 4;
  std::optional<int> notPositive() const;
  // Writes the four values; false when one could not be written.
  bool save() const;
  int GetActual(int bottle) const { return actual[std::size_t(bottle & 3)]; }
  int GetLowerLimit() const { return lowerLimit; }
  // A bottle's reset to its capacity (check boxes 1058..1061), after its question was answered
  // Yes.
  void refill(int bottle) { actual[std::size_t(bottle & 3)] = total[std::size_t(bottle & 3)]; }
};

// 62493 for a bottle: "你确认要重新设置溶剂A: 实际容量=总容量?" (UTF-8).
std::string solventResetQuestion(int bottle);

}  // namespace inst
