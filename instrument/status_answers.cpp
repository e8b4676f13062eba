// The status model's maintenance and parameter answers: the panel's copies, the dialog open at
// the time, the liveness some answers carry, and the solvent bottles that the pumps' seal
// counters drain.
#include <algorithm>
#include <limits>

#include "data/time_text.h"
#include "instrument/inst_cmd_param.h"
#include "instrument/inst_commands.h"
#include "instrument/status_model.h"

namespace inst {

namespace {

// Seconds as "hh:mm:ss"; a count beyond int shows the largest time.
std::string hms(std::uint32_t seconds) {
  // The bound is applied before the cast, which would otherwise turn 3000000000 into a negative
  // number; it becomes 2147483647 instead.
  return kv::FormatSecondsHms(
      int(std::min<std::uint32_t>(seconds, std::uint32_t(std::numeric_limits<int>::max()))));
}

int clampInt(std::uint32_t v) {
  return int(std::min<std::uint32_t>(v, std::uint32_t(std::numeric_limits<int>::max())));
}

// Handlers that index the per-pump copies ask this first, since a negative pump cast to size_t
// would become a huge index.
bool isPumpIndex(int pump) { return pump >= 0 && pump <= 3; }

}  // namespace

void StatusModel::OnPumpGlp(int pump, std::uint16_t bootCount, std::uint32_t powerOnSeconds) {
  if (!isPumpIndex(pump)) return;
  PumpCounters& c = copies_.pumps[std::size_t(pump)];
  c.powerOnTime = hms(powerOnSeconds);
  c.bootCount = std::int16_t(bootCount);
  // The dialog gets the whole record, including the seal figures that OnPumpSealGlp() stored in
  // it; that handler does not call the dialog itself.
  if (PumpGlpTarget* d = dialogs_.open<PumpGlpTarget>()) d->SetCounters(pump, c);
  enableSet(ControlSet(pump), pump, true);
  changed();
}

void StatusModel::OnPumpSealGlp(int pump, std::uint16_t leftVolume, std::uint16_t rightVolume,
                                std::uint32_t leftSeconds, std::uint32_t rightSeconds) {
  if (!isPumpIndex(pump)) return;
  PumpCounters& c = copies_.pumps[std::size_t(pump)];
  // The counters count pumped millilitres upwards (16 bits, so taken unsigned).
  solvent_.onSealVolume(pump, c.leftSealVolume, leftVolume);
  // This has to follow onSealVolume(), which has just changed the volume and judged the bottle's
  // low bit again.
  showSolventVolume(pump);
  // The old value is the reference for the bottle, so it is replaced only after onSealVolume() has
  // used it. Going from 120 to 125 takes 5 mL from the bottle; stored earlier, the difference
  // would be 0.
  c.leftSealVolume = leftVolume;
  c.rightSealVolume = rightVolume;
  c.leftSealTime = hms(leftSeconds);
  c.rightSealTime = hms(rightSeconds);
  changed();
}

void StatusModel::OnPumpCorrection(int pump, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  if (!isPumpIndex(pump)) return;
  const auto i = std::size_t(pump);
  // The three values arrive as signed thousandths in unsigned words. The cast to int32 restores
  // the sign before the division: 1250 becomes 1.25, and 0xFFFFFF06 becomes -0.25.
  copies_.pressureConstant[i] = float(std::int32_t(a)) / 1000.0f;
  copies_.pressureZero[i] = float(std::int32_t(b)) / 1000.0f;
  copies_.flowCorrection[i] = float(std::int32_t(c)) / 1000.0f;
  if (PumpCorrectTarget* d = dialogs_.open<PumpCorrectTarget>())
    d->SetParams(pump, copies_.pressureConstant[i], copies_.pressureZero[i],
                 copies_.flowCorrection[i]);
}

// No copy is kept: without an open correction dialog the answer has no effect.
void StatusModel::OnPumpProgParams(int pump, std::uint32_t program, std::uint16_t a,
                                   std::uint16_t b, std::uint32_t offset) {
  if (PumpCorrectTarget* d = dialogs_.open<PumpCorrectTarget>())
    d->ForwardProgParams(pump, program, a, b, offset);
}

void StatusModel::OnOvenGlp(std::uint16_t valveTotal, std::uint16_t valveSincePowerOn,
                            std::uint32_t ovenSeconds, std::uint32_t powerOnSeconds) {
  copies_.ovenTime = hms(ovenSeconds);
  copies_.ovenPowerOnTime = hms(powerOnSeconds);
  copies_.valveTotal = std::int16_t(valveTotal);
  copies_.valveSincePowerOn = std::int16_t(valveSincePowerOn);
  if (OvenGlpTarget* d = dialogs_.open<OvenGlpTarget>())
    d->SetCounters(copies_.ovenTime, copies_.ovenPowerOnTime, copies_.valveTotal,
                   copies_.valveSincePowerOn);
  enableSet(ControlSet::Oven, 4, true);
  changed();
}

// The times go to the copies and to an open dialog; unlike OnOvenGlp() this neither enables
// controls nor calls changed().
void StatusModel::OnOvenAuxGlp(std::uint32_t microPumpSeconds, std::uint32_t derivSeconds) {
  copies_.microPumpTime = hms(microPumpSeconds);
  copies_.derivTime = hms(derivSeconds);
  if (OvenGlpTarget* d = dialogs_.open<OvenGlpTarget>())
    d->SetAuxTimes(copies_.microPumpTime, copies_.derivTime);
}

// The five values are handed over as received and not kept, so only a dialog that is open at that
// moment gets them.
void StatusModel::OnOvenParams(const std::array<std::uint16_t, 5>& values) {
  if (OvenParamTarget* d = dialogs_.open<OvenParamTarget>()) d->SetParams(values);
}

void StatusModel::OnDetectorParams(std::uint32_t a, std::uint32_t b) {
  if (DetParamTarget* d = dialogs_.open<DetParamTarget>()) d->SetParams(a, b);
}

void StatusModel::OnQuatGradGlp(std::uint32_t valveSeconds, std::uint32_t degasserSeconds,
                                std::uint32_t mixerSeconds) {
  // The answer also counts as a sign of life from the module at pump B's position.
  stamp(StatusModule::PumpB);
  copies_.quatValveTime = hms(valveSeconds);
  copies_.quatDegasserTime = hms(degasserSeconds);
  copies_.quatMixerTime = hms(mixerSeconds);
  if (QuatGradGlpTarget* d = dialogs_.open<QuatGradGlpTarget>())
    d->SetRunTimes(copies_.quatValveTime, copies_.quatDegasserTime, copies_.quatMixerTime);
  enableSet(ControlSet::PumpB, 1, true);
  changed();
}

// Like the parameter answers, the dates are not kept in the copies; they are passed on as signed
// values, so 0xFFFFFFFF arrives as -1.
void StatusModel::OnQuatGradDates(std::uint32_t valve, std::uint32_t degasser,
                                  std::uint32_t mixer) {
  if (QuatGradGlpTarget* d = dialogs_.open<QuatGradGlpTarget>())
    d->SetChangeDates(std::int32_t(valve), std::int32_t(degasser), std::int32_t(mixer));
}

// The sampler's counters come in two answers. Kind 1 carries the syringe volume and the injection
// valve count; kind 2 carries the syringe valve count in y, and its x is not used. Another kind
// changes no copy, but still refreshes an open dialog, stamps the sampler and enables its
// controls.
void StatusModel::OnSamplerGlp(int kind, std::uint32_t x, std::uint32_t y) {
  if (kind == 1) {
    copies_.syringeVolume = clampInt(x);
    copies_.injectionValveCount = clampInt(y);
  } else if (kind == 2) {
    copies_.syringeValveCount = clampInt(y);
    copies_.secondSyringeValveCount = 0;
  }
  // All four figures are passed each time, so after one kind of answer the dialog also shows what
  // the other kind left in the copies.
  if (SamplerGlpTarget* d = dialogs_.open<SamplerGlpTarget>())
    d->SetCounters(copies_.syringeVolume, copies_.injectionValveCount, copies_.syringeValveCount,
                   copies_.secondSyringeValveCount);
  stamp(StatusModule::Sampler);
  enableSet(ControlSet::Sampler, -1, true);
  changed();
}

void StatusModel::SetSampleName(const std::string& gbk) { copies_.samplerNumber = gbk; }

// ---- solvent ----

void StatusModel::showSolventVolume(int bottle) {
  set(solventOf(bottle), solvent_.volumeText(bottle));
  // The low bit is as recent as the model's last CheckSolventLevel(), so call this after the model
  // has taken the new volume or limit.
  red_[solventOf(bottle)] = solvent_.isLow(bottle);
}

void StatusModel::LoadSolventSettings() {
  solvent_.LoadSolventSettings();
  // A new limit can change the colour of a bottle whose volume stayed the same, so all four are
  // shown again.
  for (int i = 0; i < 4; ++i) showSolventVolume(i);
  changed();
}

void StatusModel::onSolventTimer() {
  // onMinute() sends the warnings whether or not the volumes were written; its result speaks only
  // of the write.
  if (!solvent_.onMinute()) host_.log(0, "Write solvent volumes failed[SolventActual]");
}

void StatusModel::applySolventDialog(const std::array<int, 4>& actual, int lowerLimit) {
  solvent_.applyDialog(actual, lowerLimit);
  for (int i = 0; i < 4; ++i) showSolventVolume(i);
  changed();
}

void StatusModel::SolventActions::sendSolventWarning(int bottle) {
  InstCmdParam p;
  p.SetLongs(0, 0, 0);
  // The bottle number is the offset from pump A's module: bottle 2 goes to kPumpA + 2.
  const Command c =
      buildCommand(m_.host_.address(), std::uint8_t(module::kPumpA + (bottle & 3)), 0x27, p);
  m_.host_.send({DownloadStep{c, 0}});
}

}  // namespace inst
