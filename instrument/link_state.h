#pragma once
// Whether the instrument is heard: the connected flag behind the toolbar's link indicator.
// Every received payload (accepted or not) keeps it up; the 10-second watchdog drops it after
// more than 10,000 ms of silence. The send gate's 5-second rule is separate (PacedSendQueue).
//
// A payload after more than 10,000 ms of silence that the watchdog had not yet seen (it looks
// every 10 s) is a loss too: the link went after the last payload and is back with this one.
#include <cstdint>
#include <optional>
#include <utility>

namespace inst {

class LinkState {
 public:
  static constexpr std::uint32_t kLostAfterMs = 10000;
  static constexpr std::uint32_t kWatchdogPeriodMs = 10000;

  enum class Heard {
    AsBefore,          // up, and up before
    Back,              // it had been marked lost: the indicator switches back to connected
    BackAfterSilence,  // it was lost unnoticed since the last payload, and is back now
  };
  // A payload arrived at `tick`. A silence while the analyst chooses a file name is no loss.
  Heard noteFrame(std::uint32_t tick, bool choosingFileName = false);
  // The watchdog's timer fired. Nothing changes while the analyst is choosing a run's file name.
  // True when the link has just been marked lost.
  bool watchdog(std::uint32_t now, bool choosingFileName);

  // The analyst has chosen a run's file name: the silence counts from `tick`, so the watchdog
  // gives a fresh 10 s (the indicator itself is not changed).
  void restartSilence(std::uint32_t tick) { last_ = tick; }

  // The device hung up: lost at once, until a payload arrives on a reopened link. True when it
  // had been up.
  bool markLost() { return std::exchange(up_, false); }

  bool linkUp() const { return up_; }
  std::optional<std::uint32_t> lastFrameTick() const { return last_; }

 private:
  bool up_ = true;  // shown as connected until the watchdog says otherwise
  std::optional<std::uint32_t> last_;
};

}  // namespace inst
