/*
 * Builds the notices that explain why commands are not sent. The limit check translates a fault
 * from the instrument layer into a text and the edit to focus, and the acquiring check comes after
 * it.
 */
#include "instcond/condition_send.h"

#include "data/texts.h"
#include "instcond/texts.h"
#include "instrument/status_model.h"
#include "plat/core/format.h"

namespace kv {

Notice acquiringNotice() { return Notice{txt::data::runAcquiring.key(), {}, 0}; }

double highestPressureLimit(int unit) { return 42.0 * inst::pressureUnitFactor(unit); }

std::optional<Notice> checkPressureLimits(float lower, float upper, int unit) {
  const auto fault = inst::pressureLimitFault(lower, upper, unit);
  if (!fault) return std::nullopt;
  if (*fault == inst::LimitFault::LowerNotBelowUpper)
    return Notice{txt::instcond::lowerPressureAboveUpper.key(), {}, kLowLimitEdit};
  return Notice{txt::instcond::pressureRange.key(),
                {plat::fmt("%g", highestPressureLimit(unit)), inst::pressureUnitText(unit)},
                *fault == inst::LimitFault::LowerOutOfRange ? kLowLimitEdit : kHighLimitEdit};
}

// Bad limits are reported even while a channel acquires, because they are tested first; an empty
// result means the limits may be sent.
std::optional<Notice> refuseSendingLimits(float lower, float upper, int unit, bool acquiring) {
  if (auto refusal = checkPressureLimits(lower, upper, unit)) return refusal;
  if (acquiring) return acquiringNotice();
  return std::nullopt;
}

}  // namespace kv
