#pragma once
// What a page's send button or stand-alone OK hands to the instrument, or why it sends nothing:
// the checks every sender of instrument conditions shares.
#include <cstdint>
#include <optional>
#include <vector>

#include "instcond/condition_notice.h"
#include "instrument/condition_download.h"

namespace kv {

struct SendPlan {
  std::optional<Notice> refusal;  // nothing is sent
  std::vector<Notice> warnings;   // shown, and the commands are sent all the same
  inst::DownloadSteps steps;

  bool refused() const { return refusal.has_value(); }
};

// 62433: nothing goes to the instrument while a channel acquires.
Notice acquiringNotice();

// Control ids of the pressure-limit edits on every page that has them.
inline constexpr int kLowLimitEdit = 1008;
inline constexpr int kHighLimitEdit = 1009;

// The highest pressure limit the pumps take (42 MPa) in a pressure unit (0 Mpa, 1 bar, 2 psi;
// any other counts as Mpa), as the pages show it.
double highestPressureLimit(int unit);

// The limits a page may send (inst::pressureLimitFault: 0 to 42 MPa in their unit, the lower one
// below the upper one, 62242), as a notice that names the edit that takes the focus.
std::optional<Notice> checkPressureLimits(float lower, float upper, int unit);
// The same, then 62433 while a channel acquires: why limits may not be sent now.
std::optional<Notice> refuseSendingLimits(float lower, float upper, int unit, bool acquiring);

}  // namespace kv
