#include "instcond/condition_send.h"

#include <cmath>

#include "data/texts.h"
#include "instcond/texts.h"
#include "instrument/status_model.h"
#include "plat/core/format.h"

namespace kv {
namespace {

constexpr std::int32_t kHighestKpa = 42000;

bool withinRange(float v, int unit) {
  return std::isfinite(v) && v >= 0 && inst::pressureLimitParam(unit, v) <= kHighestKpa;
}

}  // namespace

Notice acquiringNotice() { return Notice{txt::data::runAcquiring.key(), {}, 0}; }

double highestPressureLimit(int unit) { return 42.0 * inst::pressureUnitFactor(unit); }

std::optional<Notice> checkPressureLimits(float lower, float upper, int unit) {
  const float limits[2] = {lower, upper};
  const int edits[2] = {kLowLimitEdit, kHighLimitEdit};
  for (int i = 0; i < 2; ++i)
    if (!withinRange(limits[i], unit))
      return Notice{txt::instcond::pressureRange.key(),
                    {plat::fmt("%g", highestPressureLimit(unit)), inst::pressureUnitText(unit)},
                    edits[i]};
  if (lower >= upper)
    return Notice{txt::instcond::lowerPressureAboveUpper.key(), {}, kLowLimitEdit};
  return std::nullopt;
}

std::optional<Notice> refuseSendingLimits(float lower, float upper, int unit, bool acquiring) {
  if (auto refusal = checkPressureLimits(lower, upper, unit)) return refusal;
  if (acquiring) return acquiringNotice();
  return std::nullopt;
}

}  // namespace kv
