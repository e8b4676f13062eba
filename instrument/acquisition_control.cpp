/*
 * Turns a start, stop or cancel into calls on the host: the question first, then the windows, then
 * the control packet. A confirmed request runs through routeAcqCommand to notifyChannelFrames,
 * which can also be called alone when no packet may go out. Trend windows are passed over on that
 * road and are told directly. The class holds no run state of its own: the windows keep the
 * acquiring flags, the namer the sequence numbers.
 */
#include "instrument/acquisition_control.h"

#include "instrument/file_naming.h"
#include "plat/core/format.h"

namespace inst {

bool AcquisitionControl::confirmAcqRequest(AcqCommand id) {
  // The stop-without-confirmation option is not consulted on this road.
  if (id == AcqCommand::Stop && !host_.confirm(kAskStop)) return false;
  if (id == AcqCommand::Cancel) {
    if (!host_.confirm(kAskCancel)) return false;
    decreaseSeq(0);
  }
  routeAcqCommand(id, 0, 0);
  return true;
}

void AcquisitionControl::routeAcqCommand(AcqCommand id, int channel, int startArg) {
  notifyChannelFrames(id, channel, startArg);
  // A cancel stops the instrument like a stop.
  if (channel != -1) host_.sendControl(id == AcqCommand::Start);
}

void AcquisitionControl::notifyChannelFrames(AcqCommand id, int channel, int startArg) {
  const int mode = host_.detectorMode();
  bool started = false;
  for (auto& [key, w] : host_.channelWindows()) {
    if (!w || w->isTrend()) continue;
    // A window whose scan mode does not match the project records nothing.
    const bool matches = w->isScanData() == (mode == 2);
    // Comes before the window is told, so the scan settings are in place when its run begins. It
    // sits ahead of the channel test and so runs for windows of other channels too.
    if (id == AcqCommand::Start) host_.prepareScanWindow();
    if (channel == -1 || channel == w->channelId()) {
      // Its acquiring flag is set even when it records nothing.
      w->sendAcqCommand(id, matches, startArg);
      started = started || id == AcqCommand::Start;
    }
  }
  // Once after the loop, however many windows started; a start that matched no window leaves a
  // waiting download alone.
  if (started) host_.acquisitionStarting();
}

bool AcquisitionControl::runTrendCommand(AcquisitionWindow& w, AcqCommand id, bool noStopPrompt) {
  if (id == AcqCommand::Stop && !noStopPrompt && !host_.confirm(kAskStop)) return false;
  if (id == AcqCommand::Cancel) {
    if (!host_.confirm(kAskCancel)) return false;
    host_.log(plat::fmt("Send Message(WM_DECREASESEQ),m_lID=%d", w.channelId()));
    decreaseSeq(w.channelId());
  }
  w.sendAcqCommand(id, true, 0);
  return true;
}

void AcquisitionControl::stopAtStopTime(AcquisitionWindow& w) {
  if (!w.isTrend()) host_.sendControl(false);
  w.sendAcqCommand(AcqCommand::Stop, true, 0);
}

void AcquisitionControl::endRunsAtLinkLoss() {
  std::vector<AcquisitionWindow*> trends;
  for (auto& [key, w] : host_.channelWindows())
    if (w && w->isTrend() && w->isAcquiring()) trends.push_back(w);
  // Channel -1 reaches every window except the trends, which is why those were collected above and
  // get their own stop below.
  notifyChannelFrames(AcqCommand::Stop, -1, 0);
  for (AcquisitionWindow* w : trends) w->sendAcqCommand(AcqCommand::Stop, true, 0);
}

void AcquisitionControl::decreaseSeq(int channel) {
  host_.log(plat::fmt("Receive para,wPara=%d,lPara=%d", channel, 0));
  if (channel < 0 || channel >= FileNamer::kChannels) {
    host_.log(plat::fmt("Receive error para,wPara=%d,lPara=%d", channel, 0));
    return;
  }
  namer_.stepBack(channel);
}

kv::ScanWindowSetup scanSetupFor(const ScanConditions& c, const std::string& currentUnit,
                                 std::pair<float, float> settingsYRange) {
  kv::ScanWindowSetup s{c.start, c.end, c.step, c.raw, {}, {}, {}};
  // Values are set only when unit and mode disagree: raw data on a window showing "mAU" changes to
  // counts, while raw data on a window without a unit leaves the last three fields as initialised.
  if (c.raw && !currentUnit.empty()) {
    s.unit = "";
    s.yRange = {0.0f, 65000.0f};
    s.yDivisions = 5;
  } else if (!c.raw && currentUnit.empty()) {
    s.unit = "mAU";
    s.yRange = settingsYRange;
  }
  return s;
}

// A running trend window does not count.
bool AcquisitionControl::isAnyChannelAcquiring() {
  for (auto& [key, w] : host_.channelWindows())
    if (w && !w->isTrend() && w->isAcquiring()) return true;
  return false;
}

}  // namespace inst
