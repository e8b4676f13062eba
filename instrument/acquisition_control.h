#pragma once
// Start, stop and cancel of a run: confirmations, telling every acquisition window of the
// channel-window map, the one control packet, and the sequence step-back of a cancel.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/window_setup.h"
#include "plat/core/command_ids.h"
#include "instrument/texts.h"

namespace inst {

class FileNamer;

enum class AcqCommand {
  Start = static_cast<int>(plat::Cmd::AcqStart),
  Stop = static_cast<int>(plat::Cmd::AcqStop),
  Cancel = static_cast<int>(plat::Cmd::AcqCancel)
};

// The project's scan conditions as the scan window needs them.
struct ScanConditions {
  float start = 0, end = 0, step = 0;
  bool raw = false;
};

// Raw counts show without a unit on 0..65000 in five divisions; absorbance shows "mAU" on the
// settings' Y range. A window whose unit already fits keeps its unit and scale.
kv::ScanWindowSetup scanSetupFor(const ScanConditions& c, const std::string& currentUnit,
                                 std::pair<float, float> settingsYRange);

// A window of the channel-window map as acquisition control sees it.
class AcquisitionWindow {
 public:
  virtual ~AcquisitionWindow() = default;
  // A trend window of module values: runs its commands itself and sends no packet.
  virtual bool isTrend() const = 0;
  // The chart shows wavelength-scan data.
  virtual bool isScanData() const = 0;
  virtual int channelId() const = 0;
  virtual bool isAcquiring() const = 0;
  // Changes the acquiring flag and tells the chart: the run starts (with `startArg`, the
  // autosampler's sample number or 0), stops, or is discarded. With `notify` false the chart
  // forgets its file name instead and records nothing.
  virtual void sendAcqCommand(AcqCommand id, bool notify, int startArg) = 0;
};

// What acquisition control needs of the main frame.
class AcquisitionHost {
 public:
  virtual ~AcquisitionHost() = default;
  // The map's windows in ascending key order (closed windows left out).
  virtual std::vector<std::pair<int, AcquisitionWindow*>> channelWindows() = 0;
  // Yes/No question with the text of string `id`; true for Yes.
  virtual bool confirm(plat::TextId question) = 0;
  // Detector mode of the current project's conditions (0 single wavelength, 1 program,
  // 2 scan); -1 without conditions.
  virtual int detectorMode() = 0;
  // The control packet 0x81 to module 0x00: 0x21 to start, 0x22 to stop.
  virtual void sendControl(bool start) = 0;
  virtual void log(const std::string& text) = 0;
  // A start is on its way to an acquisition window: the scan window (when one is open) takes
  // the project's scan settings.
  virtual void prepareScanWindow() {}
  // Acquisition windows were told to start: what still waits of a condition download is not
  // sent (conditions never change while a channel acquires).
  virtual void acquisitionStarting() {}
};

class AcquisitionControl {
 public:
  static constexpr plat::TextId kAskStop = txt::instrument::askStop;
  static constexpr plat::TextId kAskCancel = txt::instrument::askCancel;

  AcquisitionControl(AcquisitionHost& host, FileNamer& namer) : host_(host), namer_(namer) {}

  // An acquisition window's request: stop and cancel are confirmed (a cancel then gives the
  // sequence number of channel 0 back), then routed. False when the analyst declined.
  bool confirmAcqRequest(AcqCommand id);
  // Tells the windows, then sends the control packet unless channel is -1.
  void routeAcqCommand(AcqCommand id, int channel, int startArg);
  // Tells the windows only (the instrument's own start and stop). A start also stops a
  // condition download that is still waiting.
  void notifyChannelFrames(AcqCommand id, int channel, int startArg);
  // A trend window's own command: stop confirmed unless `noStopPrompt`, cancel always; no packet.
  bool runTrendCommand(AcquisitionWindow& w, AcqCommand id, bool noStopPrompt);
  // The method's stop time in one window: the stop packet, and only that window is told.
  void stopAtStopTime(AcquisitionWindow& w);
  // The link to the instrument is lost: every window that acquires ends its run at once, as at
  // the instrument's own stop (no packet: nothing can reach the instrument). A run cannot go on
  // across the outage: its file has no times of its own, so samples after it would follow those
  // before as if no time had passed.
  void endRunsAtLinkLoss();
  // A cancelled run gives its number back; channel outside 0..2 is logged and ignored.
  void decreaseSeq(int channel);
  bool isAnyChannelAcquiring();

 private:
  AcquisitionHost& host_;
  FileNamer& namer_;
};

}  // namespace inst
