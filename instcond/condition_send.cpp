#include "instcond/condition_send.h"

#include <cmath>

#include "instrument/status_model.h"
#include "plat/core/format.h"

namespace kv {
namespace {

constexpr std::int32_t kHighestKpa = 42000;

bool withinRange(float v, int unit) {
  return std::isfinite(v) && v >= 0 && inst::pressureLimitParam(unit, v) <= kHighestKpa;
}

}  // namespace

Notice acquiringNotice() { return Notice{"62433", {}, 0}; }

double highestPressureLimit(int unit) { return 42.0 * inst::pressureUnitFactor(unit); }

std::optional<Notice> checkPressureLimits(float lower, float upper, int unit) {
  const float limits[2] = {lower, upper};
  const int edits[2] = {kLowLimitEdit, kHighLimitEdit};
  for (int i = 0; i < 2; ++i)
    if (!withinRange(limits[i], unit))
      return Notice{std::string(msg::kPressureRange),
                    {plat::fmt("%g", highestPressureLimit(unit)), inst::pressureUnitText(unit)},
                    edits[i]};
  if (lower >= upper) return Notice{"62242", {}, kLowLimitEdit};
  return std::nullopt;
}

std::optional<Notice> refuseSendingLimits(float lower, float upper, int unit, bool acquiring) {
  if (auto refusal = checkPressureLimits(lower, upper, unit)) return refusal;
  if (acquiring) return acquiringNotice();
  return std::nullopt;
}

}  // namespace kv
