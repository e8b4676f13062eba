/*
 * Turns decoded status answers into the texts, red marks, indicator flags and enabled groups that
 * the panels show, and sends the project's conditions to modules that appear or come back. A
 * module's answer handler first asks needsResend, then stamps the module's tick and finally
 * notifies the listeners; stamping earlier would hide a first contact, which is recognised by the
 * missing tick. The liveness timer compares the ticks with kAliveMs, and a group that goes from
 * disabled to enabled arms a flag that the module's next answer uses up. The condition summary
 * writes into some of the same texts as the live answers, so the later writer wins.
 */
#include "instrument/status_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/time_text.h"
#include "instrument/inst_cmd_param.h"
#include "instrument/inst_commands.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "instrument/texts.h"

namespace inst {

namespace {

// The position is the reported state number, so the order is fixed: updatePump and
// IsSystemCleaning compare with 4, the cleaning entry, and pumpStateIndex sends unknown codes to
// 8, the alarm entry.
constexpr plat::TextId kStateTexts[9] = {
    txt::instrument::stopped,   txt::instrument::preparing,  txt::instrument::ready,
    txt::instrument::running,   txt::instrument::cleaning,   txt::instrument::program,
    txt::instrument::adjusting, txt::instrument::extracting, txt::instrument::alarm};
constexpr plat::TextId kOverPressure = txt::instrument::overPressure;
constexpr plat::TextId kUnderPressure = txt::instrument::underPressure;
constexpr plat::TextId kOverheat = txt::instrument::overheated;
constexpr plat::TextId kSummaryResponse = txt::instrument::summaryResponse;
constexpr plat::TextId kSummaryProgram = txt::instrument::summaryProgram;
constexpr plat::TextId kSummaryScan = txt::instrument::summaryScan;
constexpr plat::TextId kInject = txt::instrument::inject;
constexpr plat::TextId kLoad = txt::instrument::load;
constexpr plat::TextId kScanWait = txt::instrument::scanWait;
constexpr plat::TextId kRatioFormat = txt::instrument::quatRatioFormat;
constexpr plat::TextId kPumpStart = txt::instrument::startPump;
constexpr plat::TextId kPumpStop = txt::instrument::stopPump;
// Off and on captions of the indicators, in Indicator order.
constexpr plat::TextId kIndicatorCaptions[5][2] = {
    {txt::instrument::ovenOn, txt::instrument::ovenOff},
    {txt::instrument::degasserOn, txt::instrument::degasserOff},
    {txt::instrument::mixerOn, txt::instrument::mixerOff},
    {txt::instrument::derivOn, txt::instrument::derivOff},
    {txt::instrument::microPumpOn, txt::instrument::microPumpOff}};

// Keeps the low byte and reads it as signed, so 0x80 becomes -128 and 0xFF becomes -1. A value
// that is already signed passes through unchanged, which lets stored states be decoded again.
std::int8_t signedByte(int b) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(b)); }

// Float to int as the texts need it: truncated, saturating, NaN as 0.
int truncInt(double v) {
  // Converting NaN or an out-of-range double to int is undefined in C++, so these tests have to
  // come before the cast.
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(v);
}

// Counters arrive unsigned while the formatter and the dialogs take int; 3000000000 becomes
// 2147483647 here instead of a negative number.
int saturatedInt(std::uint32_t v) {
  return v > std::uint32_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                            : int(v);
}

}  // namespace

// A missing key or value leaves the default from PanelModules in place. An install switch counts
// as set only when it is exactly 1.
PanelModules readPanelModules() {
  PanelModules m;
  if (auto k = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing)) {
    if (auto v = k->getDword("VuVersion")) m.vuVersion = int(*v);
    if (auto v = k->getDword("InstallCQPump")) m.extractionPump = *v == 1;
    if (auto v = k->getDword("InstallCMCPump")) m.cmcUnit = *v == 1;
    if (auto v = k->getDword("InstallVarnekAS")) m.sampler = *v == 1;
  }
  return m;
}

// ---- decoders ----

int pumpStateIndex(int state) {
  // The byte 0xFF and a pump that has never reported both give -1 and read as stopped; 0x80 gives
  // -128 and lands on the alarm entry.
  const int s = signedByte(state);
  if (s == -1) return 0;
  return s >= 0 && s <= 8 ? s : 8;
}

std::string pumpStateText(int state) { return plat::text(kStateTexts[pumpStateIndex(state)]); }

bool isPumpAlarm(int state) { return signedByte(state) < -1; }

// Covers every state from 1 up, so preparing, ready and cleaning count as running too. Alarm bytes
// from 0x80 are negative and do not.
bool isPumpRunning(int state) { return signedByte(state) >= 1; }

std::string pumpAlarmText(int state) {
  // Works on the raw byte, so callers may pass the reported value 0x80 or the stored -128 alike.
  const auto b = static_cast<std::uint8_t>(state);
  if (b == 0x80) return plat::text(kOverPressure);
  if (b == 0x81) return plat::text(kUnderPressure);
  return {};
}

double pressureUnitFactor(int unit) {
  switch (unit) {
    case 1:
      return 10.0;
    case 2:
      return 145.0;
    default:
      return 1.0;
  }
}

std::string pressureUnitText(int unit) {
  switch (unit) {
    case 1:
      return "bar";
    case 2:
      return "psi";
    default:
      return "MPa";
  }
}

// From 0x80 up the state replaces the number: over- and under-pressure show their text, other
// codes an empty one. Otherwise raw 12345 of pump 0 in bar becomes 12345 * 0.001 * 10 = "123.45".
std::string pumpPressureText(int pump, std::int32_t raw, int state, int unit) {
  const auto b = static_cast<std::uint8_t>(state);
  if (b >= 0x80) return pumpAlarmText(state);
  const double scale = pump == 3 ? 0.1 : 0.001;
  return plat::fmt("%.2f", double(raw) * scale * pressureUnitFactor(unit));
}

std::string flowText(std::int32_t raw) { return thousandthsText(raw, 2); }

// Any value of decimals other than 1 gives two places: raw 1234 reads "1.2" with 1 and "1.23" with
// 2.
std::string thousandthsText(std::int32_t raw, int decimals) {
  return plat::fmt(decimals == 1 ? "%.1f" : "%.2f", double(raw) * 0.001);
}

std::string valveText(int position) {
  return position <= 0 ? "Inject" : position == 1 ? "Load" : "Error";
}

// An unknown run state gives an empty string, which showQuatStatus takes as a sign to leave the
// previous text standing.
std::string quatRunText(int runState) {
  switch (runState) {
    case 0:
      return plat::text(txt::instrument::stopped);
    case 1:
      return plat::text(txt::instrument::run);
    case 2:
      return plat::text(txt::instrument::program);
    default:
      return {};
  }
}

// The low ten bits hold the wavelength and the rest the date: 245878014 is 240115 * 1024 + 254, so
// it splits into wavelength 254 and date number 240115.
int detectorWavelength(std::uint32_t packed) { return int(packed & 0x3FF); }

std::string lampChangeDate(std::uint32_t packed) { return kv::FormatYymmddDate(int(packed >> 10)); }

// ---- the model ----

StatusModel::StatusModel(const plat::Clock& clock, StatusHost& host, PanelModules modules)
    : clock_(clock), host_(host), modules_(modules) {
  // Every group starts disabled; the derivatisation controls start hidden.
  showDerivControls(false, false);
}

// Without a project the unit is 0, MPa. The unit is read when a pressure text is made, so a
// changed unit reaches the live pressure with the pump's next answer.
int StatusModel::pressureUnit() const {
  const kv::InstCondRecord* c = conditions();
  return c ? c->PressureUnit : 0;
}

void StatusModel::set(StatusText t, std::string s) { texts_[t] = std::move(s); }

// Looks up with find so that asking for a text never adds an entry; texts() lists only what was
// really set. The shared empty string lets a reference be returned for a missing text.
const std::string& StatusModel::text(StatusText t) const {
  static const std::string empty;
  auto it = texts_.find(t);
  return it == texts_.end() ? empty : it->second;
}

bool StatusModel::isRed(StatusText t) const {
  auto it = red_.find(t);
  return it != red_.end() && it->second;
}

// The unsigned 32-bit difference stays right when the tick counter wraps: stamped at 0xFFFFFF00
// and asked at 0x100, the age is 512 ms. Exactly kAliveMs still counts as alive, and a module
// without a tick does not.
bool StatusModel::isAlive(StatusModule m) const {
  const auto& t = tick_[std::size_t(tickIndex(m))];
  return t && std::uint32_t(clock_.tickMs() - *t) <= kAliveMs;
}

// True on first contact, when there is no tick yet, or when the flag was armed by the group being
// enabled. Callers must ask before stamp() and clear the flag themselves.
bool StatusModel::needsResend(StatusModule m, int flag) const {
  return !tick_[std::size_t(tickIndex(m))] || resend_[std::size_t(flag)];
}

void StatusModel::stamp(StatusModule m) { tick_[std::size_t(tickIndex(m))] = clock_.tickMs(); }

// Only the step from disabled to enabled arms the flag; repeated calls with the same value return
// early, so a module that stays alive is not sent its settings at every timer step. A negative
// resendFlag means there is nothing to re-send.
void StatusModel::enableSet(ControlSet s, int resendFlag, bool enable) {
  bool& on = enabled_[std::size_t(s)];
  if (on == enable) return;
  if (enable && resendFlag >= 0) resend_[std::size_t(resendFlag)] = true;
  on = enable;
}

// Flag 6 belongs to the derivatisation module. With compareFirst an unchanged state returns before
// arming it; without that, the timer would arm a re-send at every step while the module is alive.
void StatusModel::showDerivControls(bool show, bool compareFirst) {
  if (compareFirst && derivShown_ == show) return;
  if (show) resend_[6] = true;
  derivShown_ = show;
}

void StatusModel::OnPumpStatus(int pump, std::uint32_t flow, std::uint32_t pressure, int state,
                               int wash) {
  if (pump < 0 || pump > 3) return;
  updatePump(pump, flow, pressure, state, wash);
  changed();
}

// Shared by OnPumpStatus and OnCmcStatus; the caller checks the pump range and notifies the
// listeners. The old state is taken first, because the transitions below need both values after
// pumpState_ is overwritten.
void StatusModel::updatePump(int pump, std::uint32_t flow, std::uint32_t pressure, int state,
                             int wash) {
  const auto i = std::size_t(pump);
  const int was = pumpState_[i];
  const int now = signedByte(state);
  const bool wasRunning = isPumpRunning(was), isRunning = isPumpRunning(now);
  const bool stateChanged = now != was;
  // A cleaning (4) that ends in stopped (0) while the quaternary unit runs (1) also switches that
  // unit off further down.
  const bool stoppedAfterClean = now == 0 && was == 4 && quatRunState_ == 1;
  const StatusModule module = StatusModule(pump);

  // Pump A's answer triggers the download for both pumps A and B.
  if (pump == 0 && needsResend(module, 0)) {
    if (const kv::InstCondRecord* c = conditions()) {
      const std::uint8_t a = host_.address();
      DownloadSteps steps = pumpSteps(a, *c, PumpSelector::AandB);
      // Counted before the brackets are added, then raised by 2 for them: six commands give a
      // closing bracket that carries 8.
      const auto count = std::int32_t(commandCount(steps));
      steps.insert(steps.begin(), DownloadStep{downloadBracket(a, true, 0), 0});
      steps.push_back(DownloadStep{downloadBracket(a, false, count + 2), 0});
      host_.send(steps);
      host_.sendPumpVoltSwitch(false);
    }
    // The flag is used up even when no project is open; nothing is sent then, and the next
    // download waits until the group is enabled again.
    resend_[0] = false;
  }
  if (pump == 3 && needsResend(module, 3)) {
    host_.sendPumpVoltSwitch(true);
    resend_[3] = false;
  }
  const char letter = char('A' + pump);
  // Logs only crossings between running and not running, with the alarm text of the side that is
  // an alarm. Going from 3 to 0x80 logs running, alarm and the over-pressure text; going from 0 to
  // 0x80 does not pass here, as neither counts as running.
  if (wasRunning != isRunning) {
    std::string alarm;
    if (isPumpAlarm(now))
      alarm = pumpAlarmText(now);
    else if (isPumpAlarm(was))
      alarm = pumpAlarmText(was);
    host_.logPumpState(letter, pumpStateText(was), pumpStateText(now), alarm);
  }
  pressureZero_[i] = pressure == 0;
  pumpState_[i] = now;
  washState_[i] = signedByte(wash);
  stamp(module);
  // Pump 2 is left out because stateOf(2) is 1462, the control that shows the extraction valve.
  // For the other pumps each change of state adds a line with an empty old state, besides the
  // crossing line above.
  if (pump != 2 && stateChanged) {
    set(stateOf(pump), pumpStateText(now));
    host_.logPumpState(letter, {}, pumpStateText(now), {});
  }
  if (stoppedAfterClean) SendQuatSwitch(false);
  set(flowOf(pump), inst::flowText(std::int32_t(flow)));
  set(pressureOf(pump), pumpPressureText(pump, std::int32_t(pressure), state, pressureUnit()));
  // The byte 0xFF leaves the pressure text empty but not red, since -1 is not an alarm.
  red_[pressureOf(pump)] = isPumpAlarm(now);
}

// The signed pressure is widened before it becomes unsigned, so updatePump gets the sign back: -5
// ends up as "-0.50" in MPa. Going through updatePump instead of OnPumpStatus means the panels are
// told once, after valves and temperature are set too.
void StatusModel::OnCmcStatus(std::uint16_t temp, std::uint16_t flow, std::int16_t pressure,
                              int state, int wash, int tenPort, int sixPort, int tempState) {
  // The CMC pump is reported in tenths of its pressure unit; its flow as an unsigned word.
  updatePump(3, flow, std::uint32_t(std::int32_t(pressure)), state, wash);
  // Limits the positions to the three that valveText names: a negative one shows as "Inject",
  // anything above 1 as "Error".
  const int ten = std::clamp(tenPort, 0, 2), six = std::clamp(sixPort, 0, 2);
  set(StatusText::TenPortValve, valveText(ten));
  set(StatusText::SixPortValve, valveText(six));
  cmcTempState_ = tempState;
  // State 0x88 replaces the temperature by the overheat text and marks it red; any other state
  // shows the value, 36500 as "36.5".
  const bool overheated = tempState == 0x88;
  set(StatusText::CmcTemperature,
      overheated ? plat::text(kOverheat) : plat::fmt("%.1f", double(temp) * 0.001));
  red_[StatusText::CmcTemperature] = overheated;
  changed();
}

void StatusModel::OnOvenStatus(int state, std::uint32_t temp) {
  ovenOn_ = state == 3;
  set(StatusText::OvenActual, thousandthsText(std::int32_t(temp), 1));
  if (needsResend(StatusModule::Oven, 4)) {
    if (const kv::InstCondRecord* c = conditions()) host_.send(ovenSteps(host_.address(), *c));
    resend_[4] = false;
  }
  stamp(StatusModule::Oven);
  changed();
}

// Both channels borrow controls: channel 0 writes the oven's set temperature text, channel 1
// today's injections, in tenths, so 25 reads "2.5". Only channel 0 stamps the module, so channel 1
// alone does not keep it alive. Other channels change nothing and notify nobody.
void StatusModel::OnDerivStatus(int channel, int state, std::uint32_t value) {
  if (channel == 0) {
    derivOn_ = state == 3;
    if (needsResend(StatusModule::Deriv, 6)) {
      if (const kv::InstCondRecord* c = conditions()) host_.send(derivSteps(host_.address(), *c));
      resend_[6] = false;
    }
    stamp(StatusModule::Deriv);
    set(StatusText::OvenSet, thousandthsText(std::int32_t(value), 1));
  } else if (channel == 1) {
    microPumpOn_ = state == 3;
    set(StatusText::InjectToday, plat::fmt("%.1f", double(std::int32_t(value)) * 0.1));
  } else {
    return;
  }
  changed();
}

void StatusModel::OnDetectorStatus(std::uint32_t lampSeconds, std::uint32_t packed,
                                   std::uint32_t ignitions) {
  lampRunTime_ = kv::FormatSecondsHms(saturatedInt(lampSeconds));
  wavelength_ = detectorWavelength(packed);
  ignitions_ = saturatedInt(ignitions);
  lampDate_ = lampChangeDate(packed);
  // The fields are filled before this point, so an open lamp dialog gets the values of this
  // answer.
  if (LampGlpTarget* d = dialogs_.open<LampGlpTarget>())
    d->SetCounters(lampDate_, lampRunTime_, ignitions_);
  if (needsResend(StatusModule::Detector, 5)) {
    if (const kv::InstCondRecord* c = conditions()) host_.send(detectorSteps(host_.address(), *c));
    resend_[5] = false;
  }
  stamp(StatusModule::Detector);
  // Enables the detector's controls at once instead of at the next timer step. A change from
  // disabled arms flag 5 after it was cleared above, so it takes effect at the next answer.
  enableSet(ControlSet::Detector, 5, true);
  changed();
}

// The first energies after beginWaveScan end the scan and put the detector summary back in place
// of the waiting text. Outside a scan the values are stored without notifying the listeners.
void StatusModel::SetEnergies(std::uint32_t sample, std::uint32_t reference) {
  sampleEnergy_ = sample;
  referenceEnergy_ = reference;
  if (scanning_) {
    scanning_ = false;
    UpdateConditionSummary(3, -1);
    // Needed although the summary notifies as well: without conditions it returns before doing so,
    // and the panels would not learn that the scan has ended.
    changed();
  }
}

void StatusModel::OnQuatGradStatus(int degasser, int mixer, int runState) {
  degasserOn_ = degasser != 0;
  mixerOn_ = mixer != 0;
  quatRunState_ = runState;
  // The first answer marks the unit as present, which makes GetPumpType return 3, and fills all
  // its texts, time and proportions from their initial values if none have come yet. Later answers
  // refresh only the run state.
  if (!quatPresent_) {
    quatPresent_ = true;
    showQuatStatus(0);
  } else {
    showQuatStatus(1);
  }
  changed();
}

// Section 1 is the run state, 2 the run time and proportions, 0 both. The unit uses pump B's
// pressure and flow controls, so the red mark of a pump B alarm is cleared as well.
void StatusModel::showQuatStatus(int section) {
  if (section == 0 || section == 1) {
    std::string run = quatRunText(quatRunState_);
    if (!run.empty()) set(pressureOf(1), std::move(run));
  }
  if (section == 0 || section == 2) {
    set(flowOf(1), quatRunTime_);
    set(StatusText::QuatRatio, plat::fmt(plat::text(kRatioFormat), quatRatio_[0], quatRatio_[1],
                                         quatRatio_[2], quatRatio_[3]));
  }
  red_[pressureOf(1)] = false;
}

void StatusModel::OnQuatGradRatio(std::uint32_t seconds, std::array<std::uint16_t, 4> p) {
  quatRunTime_ = kv::FormatSecondsHms(saturatedInt(seconds));
  // Proportions come in tenths and are read as signed words: 505 becomes 50.5.
  for (std::size_t i = 0; i < 4; ++i) quatRatio_[i] = float(std::int16_t(p[i])) * 0.1f;
  showQuatStatus(2);
  changed();
}

void StatusModel::ShowInjectCounts(std::uint32_t total, std::uint32_t today) {
  set(StatusText::InjectTotal, plat::fmt("%d", std::int32_t(total)));
  // While the derivatisation controls are shown, this text belongs to the micro pump's flow, so
  // today's count must not overwrite it.
  if (!derivShown_) set(StatusText::InjectToday, plat::fmt("%d", std::int32_t(today)));
  changed();
}

void StatusModel::OnExtractStatus(std::uint32_t seconds, std::uint32_t inject) {
  set(StatusText::ExtractValve, inject ? "Inject" : "Load");
  set(StatusText::ExtractMinutes, plat::fmt("%.2f", double(std::int32_t(seconds)) / 60.0));
  changed();
}

// Flags 0 to 5 match the ControlSet numbers, but 6 does not: in resend_ it is the derivatisation
// module, in enabled_ the sampler. The sampler passes -1 because it has no settings to re-send.
void StatusModel::onLivenessTimer() {
  const auto alive = [this](StatusModule m) { return isAlive(m); };
  enableSet(ControlSet::PumpA, 0, alive(StatusModule::PumpA));
  enableSet(ControlSet::PumpB, 1, alive(StatusModule::PumpB));
  enableSet(ControlSet::PumpC, 2, alive(StatusModule::PumpC));
  enableSet(ControlSet::PumpD, 3, alive(StatusModule::PumpD));
  enableSet(ControlSet::Oven, 4, alive(StatusModule::Oven));
  showDerivControls(alive(StatusModule::Deriv), true);
  enableSet(ControlSet::Detector, 5, alive(StatusModule::Detector));
  enableSet(ControlSet::Sampler, -1, alive(StatusModule::Sampler));
  changed();
}

// Writes set values into the flow texts and "0.00" into the pressures, where they stay until the
// pump's next answer. Without conditions nothing changes and nobody is notified.
void StatusModel::UpdateConditionSummary(int section, int unitLabel) {
  const kv::InstCondRecord* c = conditions();
  if (!c) return;
  if (section == 0 || section == 1) {
    const float flows[3] = {c->FlowA, c->FlowB, c->ExtractFlow};
    const StatusText units[3] = {StatusText::UnitA, StatusText::UnitB, StatusText::UnitC};
    for (int k = 0; k < 3; ++k) {
      // With the quaternary unit, pump B's controls show that unit's run time and state and must
      // be left alone.
      if (k == 1 && GetPumpType() == 3) continue;
      if (k == 2 && !modules_.extractionPump) continue;
      set(flowOf(k), plat::fmt("%.2f", double(flows[k])));
      set(pressureOf(k), "0.00");
      red_[pressureOf(k)] = false;
      if (unitLabel == -1) set(units[k], pressureUnitText(c->PressureUnit));
    }
    // With a label given, only that one is written: 0 is pump A's, any other value pump B's.
    if (unitLabel != -1)
      set(unitLabel != 0 ? StatusText::UnitB : StatusText::UnitA,
          pressureUnitText(c->PressureUnit));
  }
  if (section == 0 || section == 2)
    set(StatusText::OvenSet, plat::fmt("%.1f", double(c->OvenTemp)));
  if (section == 0 || section == 3) {
    std::string s;
    switch (c->DetMode) {
      case 0:
        s = plat::fmt(plat::text(kSummaryResponse), c->ResponseTime);
        break;
      case 1: {
        int first = 0, last = 0;
        // front() and back() need at least one step; an empty program shows 0 for both ends.
        if (!c->WaveSteps.empty()) {
          first = truncInt(c->WaveSteps.front().StepWavelength);
          last = truncInt(c->WaveSteps.back().StepWavelength);
        }
        s = plat::fmt(plat::text(kSummaryProgram), first, last);
        break;
      }
      case 2:
        s = plat::fmt(plat::text(kSummaryScan), truncInt(c->ScanStart), truncInt(c->ScanEnd),
                      c->ScanStep);
        break;
      default:
        break;
    }
    // An unknown detector mode leaves the string empty, and the previous summary stays.
    if (!s.empty()) set(StatusText::DetectorSummary, std::move(s));
  }
  if (section == 0 || section == 5) {
    set(flowOf(3), plat::fmt("%.2f", double(c->CmcFlow)));
    set(StatusText::TenPortValve, plat::text(c->TenPortValve == 1 ? kLoad : kInject));
    set(StatusText::SixPortValve, plat::text(c->SixPortValve == 1 ? kLoad : kInject));
  }
  changed();
}

int StatusModel::GetPumpType() const {
  if (quatPresent_) return 3;
  // Here -1 means not reported: only pump B known gives 1, only pump A or neither gives 0, and
  // both known give 2 below.
  if (pumpState_[0] == -1 || pumpState_[1] == -1) return pumpState_[1] != -1 ? 1 : 0;
  return 2;
}

int StatusModel::GetDetectorMode() const {
  const kv::InstCondRecord* c = conditions();
  return c ? c->DetMode : 0;
}

bool StatusModel::indicator(Indicator i) const {
  switch (i) {
    case Indicator::Oven:
      return ovenOn_;
    case Indicator::Degasser:
      return degasserOn_;
    case Indicator::Mixer:
      return mixerOn_;
    case Indicator::Deriv:
      return derivOn_;
    case Indicator::MicroPump:
      return microPumpOn_;
  }
  return false;
}

std::string StatusModel::indicatorCaption(Indicator i) const {
  // Column 0 is taken while the indicator is off and holds the switch-on caption, so an oven that
  // is off reads ovenOn.
  return plat::text(kIndicatorCaptions[int(i)][indicator(i) ? 1 : 0]);
}

// Flips only the shown flag and sends nothing; the module's next status answer overwrites it with
// the reported state.
bool StatusModel::toggle(Indicator i) {
  bool* flag = i == Indicator::Oven        ? &ovenOn_
               : i == Indicator::Deriv     ? &derivOn_
               : i == Indicator::MicroPump ? &microPumpOn_
               : i == Indicator::Degasser  ? &degasserOn_
                                           : &mixerOn_;
  *flag = !*flag;
  changed();
  return *flag;
}

void StatusModel::beginWaveScan() {
  scanning_ = true;
  set(StatusText::DetectorSummary, plat::text(kScanWait));
  changed();
}

void StatusModel::SendDetectorZero() { host_.sendControl(controlCommand(module::kDetector, 0x26)); }

void StatusModel::SendQuatSwitch(bool on) {
  host_.send({DownloadStep{controlCommand(module::kQuatGrad, on ? 9 : 0), 0}});
}

void StatusModel::StartCmcProgram() {
  host_.send({DownloadStep{controlCommand(module::kCmc, 0x21), 0}});
}

// Sets only the sub-code and leaves the other parameters 0. The address is asked of the host for
// each command.
Command StatusModel::controlCommand(std::uint8_t module, std::uint8_t sub) {
  InstCmdParam p;
  p.Set(sub, 0, 0, 0, 0, 0);
  return buildCommand(host_.address(), module, cmd::kControl, p);
}

// Every state other than -1 and 0 offers stop, alarms included. The index is not checked, so pump
// must be 0 to 3.
std::string StatusModel::pumpButtonCaption(int pump) const {
  const int s = pumpState(pump);
  return plat::text(s == -1 || s == 0 ? kPumpStart : kPumpStop);
}

// Returns pump A's state; pump B's goes through the pointer, which may be null.
bool StatusModel::GetPumpsRunning(bool* pumpB) const {
  if (pumpB) *pumpB = pumpRunningAt(1);
  return pumpRunningAt(0);
}

bool StatusModel::IsSystemCleaning(int pump) const {
  return pump >= 0 && pump < 4 && pumpState_[std::size_t(pump)] == 4;
}

bool StatusModel::IsPlungerWashing(int pump) const {
  return pump >= 0 && pump < 4 && washState_[std::size_t(pump)] == 4;
}

// False until the pump has reported, so it does not tell a missing answer from a real pressure.
bool StatusModel::IsPressureZero(int pump) const {
  return pump >= 0 && pump < 4 && pressureZero_[std::size_t(pump)];
}

bool StatusModel::anyPumpAlarm() const {
  // Pumps that never reported hold -1, which isPumpAlarm does not count.
  return std::any_of(pumpState_.begin(), pumpState_.end(), isPumpAlarm);
}

int StatusModel::addListener(std::function<void()> f) { return listeners_.add(std::move(f)); }

void StatusModel::removeListener(int id) { listeners_.remove(id); }

// A listener may remove itself (its panel closing) while being told.
void StatusModel::changed() { listeners_.notify(); }

bool StatusModel::claim(int kind, const void* panel) {
  std::vector<const void*>& round = rounds_[kind];
  // With panels P and Q forwarding one answer, P finds the round empty and acts, Q is added and
  // gets false. When P calls for the next answer it is already listed, so the round restarts with
  // P alone and P acts again. Each kind keeps its own round.
  if (round.empty() || std::find(round.begin(), round.end(), panel) != round.end()) {
    round.assign(1, panel);
    return true;
  }
  round.push_back(panel);
  return false;
}

// To be called when a panel closes: rounds hold bare addresses, and a new panel created at an old
// address would be taken for one that has already called.
void StatusModel::forgetPanel(const void* panel) {
  for (auto& [kind, round] : rounds_) std::erase(round, panel);
}

}  // namespace inst
