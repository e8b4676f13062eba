#pragma once
// What a report was built with besides the report data: the chromatogram view's scan range,
// display ranges, zero setting and signal unit. A report document keeps a copy so that the
// report can be built again after the report settings changed.
#include <cstdint>

#include "plat/core/gbk.h"

namespace kv {

struct ReportOptions {
  std::int32_t scan = 0;  // a wavelength scan
  float scanStart = 0;
  float scanEnd = 0;
  float scanStep = 0;
  float xMin = 0;
  float xMax = 0;
  float yMin = 0;
  float yMax = 0;
  std::int32_t zeroFlag = 0;
  float zeroOffset = 0;
  plat::gbk unit;  // signal unit
  bool operator==(const ReportOptions&) const = default;
};

}  // namespace kv
