#pragma once
// Whether the instrument is heard: the connected flag behind the toolbar's link indicator.
// Every received payload (accepted or not) keeps it up; the 10-second watchdog drops it after
// more than 10,000 ms of silence. The send gate's 5-second rule is separate (PacedSendQueue).
#include <cstdint>
#include <optional>

namespace inst {

class LinkState {
 public:
  static constexpr std::uint32_t kLostAfterMs = 10000;
  static constexpr std::uint32_t kWatchdogPeriodMs = 10000;

  // A payload arrived at `tick`; true when the indicator must switch back to connected.
  bool noteFrame(std::uint32_t tick);
  // The watchdog's timer fired. Nothing changes while the analyst is choosing a run's file name.
  // True when the link has just been marked lost.
  bool watchdog(std::uint32_t now, bool choosingFileName);

  // The analyst has chosen a run's file name: the silence counts from `tick`, so the watchdog
  // gives a fresh 10 s (the indicator itself is not changed).
  void restartSilence(std::uint32_t tick) { last_ = tick; }

  // The device hung up: lost at once, until a payload arrives on a reopened link.
  void markLost() { up_ = false; }

  bool linkUp() const { return up_; }
  std::optional<std::uint32_t> lastFrameTick() const { return last_; }

 private:
  bool up_ = true;  // shown as connected until the watchdog says otherwise
  std::optional<std::uint32_t> last_;
};

}  // namespace inst
