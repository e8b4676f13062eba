#pragma once
// The texts of the condition summary (dialog 229, the "仪器条件" tab of a chromatogram's result
// panel): the stored conditions of the chromatogram, read-only.
#include <optional>
#include <string>

#include "data/records.h"
#include "plat/core/gbk.h"

namespace kv {

struct ConditionSummary {
  std::string separationMode;       // 1320: 62463, 62462 or 62482 by the pump mode
  std::string detectorMode;         // 1321: 62257..62259 by the detector mode
  std::string ovenTemp;             // 1102: "%.2f"
  std::optional<std::string> flow;  // 1096; none in the high-pressure gradient mode, when the
                                    // flow, its label 1063 and its unit 1153 are hidden
  std::string responseTime;         // 1326: "%.1f"
  std::string wavelength;           // 1325
  plat::gbk columnModel;            // 1323 (record text, converted by the window)
  plat::gbk columnSpec;             // 1327
};

// Texts are UTF-8 from the string tables. The flows of both pumps show while pump B reports its
// status, otherwise pump A's alone.
ConditionSummary summarizeCondition(const InstCondRecord& c, bool pumpBAlive);

}  // namespace kv
