/*
 * Packs the values of four parameter dialogs into command packets for the pump, detector and oven,
 * and takes the modules' answers back into the same public fields. Opening a factory dialog sends
 * a read request; the pump and detector models also start a timer, so that poll repeats the
 * request until an answer stops it, while the oven is asked once. An answer overwrites whatever
 * the fields hold and then calls onChanged if one is set.
 */
#include "instrument/pump_parameters.h"

#include <cmath>
#include <limits>

#include "instrument/inst_cmd_param.h"
#include "instrument/inst_commands.h"

namespace inst {

namespace {
constexpr std::uint8_t kCorrection = 0x23;  // to a pump: its control parameters
constexpr std::uint8_t kWriteParams = 0x24;
constexpr std::uint8_t kReadParams = 0x25;
constexpr std::uint8_t kWriteAdjust = 0x29;  // to a pump: its adjustment; to the detector: params

void sendOne(StatusHost& host, std::uint8_t module, std::uint8_t command, const InstCmdParam& p) {
  host.send({DownloadStep{buildCommand(host.address(), module, command, p), 0}});
}
void sendLongs(StatusHost& host, std::uint8_t module, std::uint8_t command, std::int32_t a,
               std::int32_t b, std::int32_t c) {
  InstCmdParam p;
  p.SetLongs(a, b, c);
  sendOne(host, module, command, p);
}
}  // namespace

std::optional<std::int16_t> thousandthsShort(double v) {
  const double x = v * 1000.0;
  // NaN would pass both range comparisons below, because they are false for it, and then reach the
  // integer cast.
  if (!std::isfinite(x)) return std::nullopt;
  // Adding half towards the sign and truncating rounds ties away from zero: -0.0006 gives -0.6,
  // then -1.1, then -1. The range is tested after rounding, so 32.767 fits as 32767 and 32.768
  // does not.
  const double r = std::trunc(x > 0 ? x + 0.5 : x - 0.5);
  if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return std::int16_t(r);
}

// ---- CPumpCorrectDlg ----

std::optional<int> PumpCorrectModel::outOfRange() const {
  // The order here fixes the index that is returned, which callers use to name the value.
  const float v[] = {pressureConstant, pressureZero, flowCorrection};
  for (int i = 0; i < 3; ++i)
    if (!thousandthsShort(v[i])) return i;
  return std::nullopt;
}

bool PumpCorrectModel::SendParams(Kind kind) {
  std::int16_t w[3] = {};
  // RequestDefault goes out with zeros, so values that do not fit cannot block it; the other
  // kinds, Request included, are refused.
  if (kind != Kind::RequestDefault) {
    if (outOfRange()) return false;
    w[0] = *thousandthsShort(pressureConstant);
    w[1] = *thousandthsShort(pressureZero);
    w[2] = *thousandthsShort(flowCorrection);
  }
  InstCmdParam p;
  p.SetShorts(std::uint8_t(kind), 0, 0, 0, w[0], w[1], w[2], 0);
  sendOne(host_, pumpModule(pump_), kCorrection, p);
  return true;
}

void PumpCorrectModel::SetParams(int pump, float pc, float pz, float fc) {
  if (pump != pump_) return;
  pressureConstant = pc;
  pressureZero = pz;
  flowCorrection = fc;
  if (onChanged) onChanged();
}

void PumpCorrectModel::ForwardProgParams(int pump, std::uint32_t program, std::uint16_t a,
                                         std::uint16_t b, std::uint32_t offset) {
  // Another pump's programme would be shown, and written back by "确认", as this pump's.
  if (pump != pump_ || !paramDialog) return;
  // The dialog is not owned and this model does not reset the pointer, so whoever closes the
  // dialog has to clear it.
  paramDialog->SetProgParams(pump, program, a, b, offset);
}

// ---- CPumpParamDlg ----

void PumpParamModel::request() { sendLongs(host_, pumpModule(pump_), kReadParams, 0, 0, 0); }

void PumpParamModel::open() {
  // The timer first: an answer may arrive while the request is sent, and stops it.
  timers_.set(kRequestTimer, kRequestMs);
  request();
}

void PumpParamModel::poll() {
  timers_.poll([this](int) { request(); });
}

void PumpParamModel::confirm() {
  sendLongs(host_, pumpModule(pump_), kWriteParams, program, a, b);
  // Until SetAdjustParams has run, the adjustment fields hold their initial zeros, and sending
  // them would write those zeros to the pump.
  if (!adjustReceived_) return;
  InstCmdParam p;
  // The switch goes third here, behind the two rates, although SetAdjustParams takes it first.
  p.SetShorts(std::uint8_t(peakDecel), std::uint8_t(valleyAccel), std::uint8_t(autoAdjust), 0,
              std::int16_t(peak), std::int16_t(valley), 0, 0);
  sendOne(host_, pumpModule(pump_), kWriteAdjust, p);
}

void PumpParamModel::SetProgParams(int pump, std::uint32_t prog, std::uint16_t pa, std::uint16_t pb,
                                   std::uint32_t off) {
  if (pump != pump_) return;
  // Only the programme answer ends the repeated request; an adjustment answer leaves the timer
  // running.
  timers_.kill(kRequestTimer);
  // A programme number the combo does not offer shows as the first.
  program = prog >= 1 && prog <= 3 ? int(prog) : 1;
  a = std::int16_t(pa);
  b = std::int16_t(pb);
  offset = std::int32_t(off);
  if (onChanged) onChanged();
}

void PumpParamModel::SetAdjustParams(int pump, int adjust, int decel, int accel, std::uint16_t pk,
                                     std::uint16_t vl) {
  if (pump != pump_) return;
  // Just the value 1 counts as on; 0, 2 or 255 all become 0.
  autoAdjust = std::int8_t(adjust) == 1 ? 1 : 0;
  peakDecel = std::int8_t(decel);
  valleyAccel = std::int8_t(accel);
  peak = std::int16_t(pk);
  valley = std::int16_t(vl);
  adjustReceived_ = true;
  if (onChanged) onChanged();
}

// ---- CDetParamDlg ----

void DetParamModel::request() {
  sendLongs(host_, module::kDetector, cmd::kDetectorParams, 0, 0, 0);
}

void DetParamModel::open() {
  // Timer number 1 must stay the same here, in SetParams and in requesting().
  timers_.set(1, PumpParamModel::kRequestMs);
  request();
}

void DetParamModel::poll() {
  timers_.poll([this](int) { request(); });
}

void DetParamModel::confirm() {
  sendLongs(host_, module::kDetector, kWriteAdjust, zeroDrift, correction, 0);
}

void DetParamModel::SetParams(std::uint32_t a, std::uint32_t b) {
  zeroDrift = std::int32_t(a);
  correction = std::int32_t(b);
  timers_.kill(1);
  if (onChanged) onChanged();
}

// ---- COvenParamDlg ----

void OvenParamModel::open() { sendLongs(host_, module::kOven, kReadParams, 0, 0, 0); }

void OvenParamModel::confirm() {
  // The builder keeps the low 16 bits; the dialog lets nothing larger through.
  InstCmdParam p;
  // The cast keeps the bit pattern, so values above 32767 survive: 40000 becomes -25536, which is
  // the same 0x9C40.
  p.SetSixShorts(std::int16_t(values[0]), std::int16_t(values[1]), std::int16_t(values[2]),
                 std::int16_t(values[3]), std::int16_t(values[4]), 0);
  sendOne(host_, module::kOven, kWriteParams, p);
}

void OvenParamModel::SetParams(const std::array<std::uint16_t, 5>& v) {
  for (std::size_t i = 0; i < 5; ++i) values[i] = v[i];
  if (onChanged) onChanged();
}

}  // namespace inst
