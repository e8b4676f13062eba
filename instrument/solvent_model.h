#pragma once
// The four solvent bottles, one set for the whole program: bottle i feeds pump position i
// (0 pump A, 1 pump B, 2 the extraction pump, 3 pump D or the CMC pump). A bottle loses what
// its pump reports as pumped, turns red below the lower limit, is warned to the pump while
// below twice the limit, and its volume is kept in the settings ("SolventActual") across runs.
// Below the limit the solvent dialog's choices act: its pump is stopped, and no analysis
// starts while it feeds a running pump. Every status panel shows this one model.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "instrument/solvent_settings.h"

namespace inst {

class SolventModel {
 public:
  // What the bottles need of the instrument side.
  class Actions {
   public:
    virtual ~Actions() = default;
    // The pump's last reported state byte (signed; -1 never reported).
    virtual int pumpState(int pump) const = 0;
    virtual void stopPump(int pump) = 0;
    // Command 0x27 to pump module 0xC0 + bottle (bottle 3 goes to 0xC3, not to the CMC unit).
    virtual void sendSolventWarning(int bottle) = 0;
  };

  // The solvent dialog's own default for a bottle the settings do not list.
  static constexpr int kDefaultVolume = 2000;

  explicit SolventModel(Actions& actions) : actions_(actions) {}

  // The lower limit and volumes from the settings, the bottles checked, then the stop mask: the
  // mask is still 0 during the checks, so loading never stops a pump.
  void LoadSolventSettings();
  // Low bit i from the volume; a low bottle stops its pump when the analyst asked for that,
  // unless the pump's state is 0 (a pump never reported counts as running).
  void CheckSolventLevel(int bottle);
  // Every 60 s: the volumes to the settings, then the warnings. False when the volumes could
  // not be written.
  bool onMinute();
  // False when "SolventActual" could not be written.
  bool SaveSolventActual() const;
  // Command 0x27 for every bottle below twice the lower limit.
  void CheckSolventWarnings();

  // A pump's left-seal volume went from `previous` to `now` (mL): the bottle loses the
  // difference. The first report (previous 0) only sets the reference; a counter that falls
  // (reset at the pump) re-bases the reference and leaves the bottle as it was.
  void onSealVolume(int bottle, int previous, int now);
  // The solvent dialog was confirmed: its volumes and lower limit, and the stop mask it wrote.
  void applyDialog(const std::array<int, 4>& actual, int lowerLimit);

  int actual(int bottle) const { return actual_[index(bottle)]; }
  int lowerLimit() const { return lowerLimit_; }
  // The solvent dialog's "SolventMask" (SolventSettings::kBlockAnalysis, kStopPump), as stored.
  std::uint32_t mask() const { return mask_; }
  bool isLow(int bottle) const { return (lowBits_ >> index(bottle)) & 1u; }
  // A low bottle stops the pump it feeds.
  bool IsStopOnLow() const { return (mask_ & SolventSettings::kStopPump) != 0; }
  // The bottle (0..3) that refuses the start of an analysis: the first one below the lower
  // limit that feeds a running pump, while the analyst asked to block the analysis.
  std::optional<int> blockingBottle() const;
  // "%d mL" of the volume.
  std::string volumeText(int bottle) const;

 private:
  static std::size_t index(int bottle) { return std::size_t(bottle & 3); }
  void readMask();

  Actions& actions_;
  std::array<int, 4> actual_{kDefaultVolume, kDefaultVolume, kDefaultVolume, kDefaultVolume};
  int lowerLimit_ = 0;
  std::uint32_t mask_ = 0;
  std::uint32_t lowBits_ = 0;
};

}  // namespace inst
