#include "instrument/link_state.h"

namespace inst {

LinkState::Heard LinkState::noteFrame(std::uint32_t tick, bool choosingFileName) {
  const std::optional<std::uint32_t> before = std::exchange(last_, tick);
  if (!up_) {
    up_ = true;
    return Heard::Back;
  }
  // By signed difference, so a wrap is fine and a payload taken in just before a restarted
  // silence (its tick a little earlier) is no gap.
  if (before && !choosingFileName &&
      static_cast<std::int32_t>(tick - *before) > static_cast<std::int32_t>(kLostAfterMs))
    return Heard::BackAfterSilence;
  return Heard::AsBefore;
}

bool LinkState::watchdog(std::uint32_t now, bool choosingFileName) {
  if (choosingFileName || !up_) return false;
  // Never heard counts as silent; ticks are compared by unsigned difference, so a wrap is fine.
  if (last_ && now - *last_ <= kLostAfterMs) return false;
  up_ = false;
  return true;
}

}  // namespace inst
