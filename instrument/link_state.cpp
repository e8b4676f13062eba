#include "instrument/link_state.h"

namespace inst {

bool LinkState::noteFrame(std::uint32_t tick) {
  last_ = tick;
  if (up_) return false;
  up_ = true;
  return true;
}

bool LinkState::watchdog(std::uint32_t now, bool choosingFileName) {
  if (choosingFileName || !up_) return false;
  // Never heard counts as silent; ticks are compared by unsigned difference, so a wrap is fine.
  if (last_ && now - *last_ <= kLostAfterMs) return false;
  up_ = false;
  return true;
}

}  // namespace inst
