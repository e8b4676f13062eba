/*
 * Holds the parameter dialog's working state and sends what its buttons ask for. The timers
 * request the valve states until SetValveStates receives them, while axis results arrive after
 * checkAxis has asked for them. Valve switching works on a local prediction that the next report
 * overwrites. confirm runs in a fixed order: read the fields, write the file, take over the
 * record, send it.
 */
#include "instcond/sampler_para_editor.h"

#include <algorithm>

#include "instcond/sampler_files.h"
#include "instcond/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

using C = ParaControl;
constexpr char kAxisLetters[] = "XYZI";
constexpr long long kWord = 65535;

constexpr FieldRule kLoopVolume{int(C::LoopVolume), 0, kWord, false, "uL"};
// Limits are in the stored unit, tenths of a millimetre here: 65530 stands for 6553.0 mm and still
// fits the record's 16 bits.
constexpr FieldRule kWashDepth{int(C::WashDepth), 0, 65530, true, "mm"};
constexpr FieldRule kWashVolume{int(C::WashVolume), 0, kWord, false, "uL"};
// The move's distance goes out as a signed 16-bit value.
constexpr FieldRule kDistance{SamplerMoveEditor::kDistanceControl, 0, 32767, true, "mm"};

bool isAxis(int axis) { return axis >= 0 && axis < SamplerParaEditor::kAxes; }
bool isValve(int valve) { return valve >= 0 && valve < SamplerParaEditor::kValves; }
// A list without a selection (-1) gives 0, and with four entries an index of 7 gives 3.
std::uint8_t listIndex(int i, int count) { return std::uint8_t(std::clamp(i, 0, count - 1)); }

}  // namespace

// The start distance depends on the clamped axis_, so axis_ must stay declared before distance_.
// Axis 7 becomes 3 and starts at 10 tenths, 1.0 mm.
SamplerMoveEditor::SamplerMoveEditor(int axis)
    : axis_(std::clamp(axis, 0, SamplerParaEditor::kAxes - 1)), distance_(axis_ < 2 ? 100 : 10) {}

std::string SamplerMoveEditor::caption() const {
  return plat::fmt(txt::instcond::moveAxis, kAxisLetters[axis_]);
}

bool SamplerMoveEditor::confirm(std::string_view text, InputRefusal* refusal) {
  // A refused text leaves the earlier distance in place. The rule's upper limit is what lets
  // distance() narrow to 16 bits without loss.
  const auto d = readField(text, kDistance, refusal);
  if (!d) return false;
  distance_ = *d;
  return true;
}

SamplerParaEditor::SamplerParaEditor(const AsParaRecord& params, SamplerLink& link)
    : params_(params), link_(link) {}

ParaForm SamplerParaEditor::form() const {
  ParaForm f;
  f.syringe = params_.syringe;
  f.trayA = params_.trayA;
  f.trayB = params_.trayB;
  f.loopVolume = fieldText(params_.loopVolume, false);
  f.washVolume = fieldText(params_.washVolume, false);
  f.washDepth = fieldText(params_.washDepth, true);
  return f;
}

void SamplerParaEditor::onFirstTimer() {
  if (!valvesReceived_) link_.send(sampler::valveStateRequest(link_.address()));
}

bool SamplerParaEditor::onRepeatTimer() {
  const bool allChecked =
      std::all_of(axisResults_.begin(), axisResults_.end(), [](auto& r) { return r.has_value(); });
  // Missing axis results keep the timer running but are not requested here; only the valve request
  // is repeated.
  if (valvesReceived_ && allChecked) return false;
  if (!valvesReceived_) link_.send(sampler::valveStateRequest(link_.address()));
  return true;
}

void SamplerParaEditor::SetValveStates(int injectValve, int syringeValve, int syringeValve2) {
  valvesReceived_ = true;
  // Both copies are set, so a report replaces whatever switchValve had predicted.
  valves_ = reported_ = {injectValve, syringeValve, syringeValve2};
}

void SamplerParaEditor::SetAxisCheckResult(int axis, int result) {
  if (isAxis(axis)) axisResults_[std::size_t(axis)] = result;
}

bool SamplerParaEditor::axisChecked(int axis) const {
  return isAxis(axis) && axisResults_[std::size_t(axis)].has_value();
}

std::string SamplerParaEditor::valveText(int valve) const {
  if (!isValve(valve)) return {};
  const bool on = reported_[std::size_t(valve)] != 0;
  if (valve == 0) return on ? "INJECT" : "LOAD";
  return on ? "ON" : "OFF";
}

std::string SamplerParaEditor::axisResultText(int axis) const {
  if (!axisChecked(axis)) return {};
  // Other results show no text, yet the axis still counts as checked for onRepeatTimer.
  switch (*axisResults_[std::size_t(axis)]) {
    case 1:
      return plat::text(txt::instcond::axisCorrect);
    case 0:
      return plat::text(txt::instcond::axisWrong);
    default:
      return {};
  }
}

void SamplerParaEditor::checkAxis(int axis) {
  if (isAxis(axis)) link_.send(sampler::axisCheck(link_.address(), axis));
}

void SamplerParaEditor::moveAxis(const SamplerMoveEditor& move) {
  link_.send(sampler::axisMove(link_.address(), move.axis(), move.distance()));
}

bool SamplerParaEditor::switchValve(int valve, const std::function<bool()>& adminGate) {
  // The gate comes last, so an invalid valve does not prompt the administrator.
  if (!isValve(valve) || !adminGate || !adminGate()) return false;
  int& state = valves_[std::size_t(valve)];
  // Only the prediction flips; reported_ waits for the answer. From a reported 0, two quick
  // switches send 1 and then 0, where inverting reported_ would send 1 twice.
  state = state == 0 ? 1 : 0;
  link_.send(sampler::valveSwitch(link_.address(), valve, state));
  return true;
}

std::optional<AsParaRecord> SamplerParaEditor::confirm(const ParaForm& f, const std::string& folder,
                                                       InputRefusal* refusal) {
  const auto loop = readField(f.loopVolume, kLoopVolume, refusal);
  if (!loop) return std::nullopt;
  const auto depth = readField(f.washDepth, kWashDepth, refusal);
  if (!depth) return std::nullopt;
  const auto wash = readField(f.washVolume, kWashVolume, refusal);
  if (!wash) return std::nullopt;
  // Starting from the current record keeps the reserved fields, which the form does not carry.
  AsParaRecord p = params_;
  p.syringe = listIndex(f.syringe, 4);
  p.trayA = listIndex(f.trayA, 2);
  p.trayB = listIndex(f.trayB, 2);
  p.loopVolume = std::uint16_t(*loop);
  p.washDepth = std::uint16_t(*depth);
  p.washVolume = std::uint16_t(*wash);
  // Saving comes before params_ changes and before the send, so a failed write leaves the editor
  // and the autosampler with the old values.
  if (!SaveSamplerPara(p, folder)) {
    if (refusal)
      *refusal = {int(C::Syringe), writeFailedMessage(samplerFilePath(folder, kSamplerParaFile))};
    return std::nullopt;
  }
  params_ = p;
  link_.send(sampler::params(link_.address(), p));
  return p;
}

}  // namespace kv
