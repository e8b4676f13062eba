#pragma once
// The list of calibrated components that the method pages choose from: one entry per
// calibration that has at least one standard with at least one point, in file order.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "methods/adjust_records.h"
#include "plat/core/gbk.h"

namespace kv {

struct CalibratedComponent {
  plat::gbk name;
  float slope = 0;
  float intercept = 0;
  float determination = 1.0f;
  float retTime = 0;
  std::int32_t isIstd = 0;
};

struct CalibrationEntry {
  plat::gbk name;
  std::uint8_t quantMethod = 0;  // 1..4
  std::uint8_t lineForm = 1;
  std::uint16_t concUnit = 0;
  // By name; each from the first standard and point that carries the name.
  std::map<plat::gbk, CalibratedComponent> components;
};

std::vector<CalibrationEntry> calibrationCatalog(const std::vector<AdjustInfo>& calibrations);

// Index of the calibration of exactly that name; none for an empty name.
std::optional<std::size_t> findCalibration(const std::vector<CalibrationEntry>& catalog,
                                           std::string_view name);

}  // namespace kv
