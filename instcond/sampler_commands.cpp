/*
 * Builds the autosampler's command packets from its records and from the status panel's actions.
 * Each builder fills an InstCmdParam in the layout its command takes and passes it to build, which
 * joins the caller's address with the sampler module. No state is kept and nothing is sent here:
 * the caller sends the results, and lists go out in the order returned.
 */
#include "instcond/sampler_commands.h"

#include "instrument/inst_commands.h"

namespace kv::sampler {

namespace {

constexpr std::uint8_t kModule = inst::module::kSampler;
constexpr std::uint8_t kNumberText = 2;  // 0x86 kind: the autosampler's instrument number
constexpr int kAxes = 4;

inst::Command build(std::uint8_t address, std::uint8_t command, const InstCmdParam& p = {}) {
  return inst::buildCommand(address, kModule, command, p);
}
// Carries an unsigned word through a signed parameter with its 16 bits unchanged: 40000 goes in as
// -25536, which is the same bit pattern.
std::int16_t s16(unsigned v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

}  // namespace

inst::Command params(std::uint8_t address, const AsParaRecord& r) {
  InstCmdParam p;
  p.SetShorts(r.syringe, r.trayA, r.trayB, 1, s16(r.washDepth), s16(r.washVolume),
              s16(r.loopVolume), 0);
  return build(address, inst::cmd::kSetParams, p);
}

inst::Command methodFirst(std::uint8_t address, int number, const AsMethodRecord& m) {
  InstCmdParam p;
  p.SetShorts(std::uint8_t(number), m.mode, m.preElution ? m.preElutionVolume : 0,
              m.postElution ? m.postElutionVolume : 0, s16(m.airGap), s16(m.depth),
              s16(m.aspirateSpeed), s16(m.dispenseSpeed));
  return build(address, inst::cmd::kMethodFirst, p);
}

inst::Command methodSecond(std::uint8_t address, int number, const AsMethodRecord& m) {
  InstCmdParam p;
  p.SetShorts(std::uint8_t(number), 0, 0, 0, s16(m.analysisTime), s16(m.delayTime),
              s16(m.preWashVolumes[0]), s16(m.postWashVolumes[0]));
  return build(address, inst::cmd::kMethodSecond, p);
}

std::vector<inst::Command> methods(std::uint8_t address, const SamplerMethods& m, int index) {
  std::vector<inst::Command> out;
  for (int i = 0; i < kSamplerMethods; ++i) {
    // An index outside 0..9 switches the filter off: -1 gives twenty commands, while 3 gives two,
    // both for method number 4.
    if (index >= 0 && index < kSamplerMethods && i != index) continue;
    out.push_back(methodFirst(address, i + 1, m[std::size_t(i)]));
    out.push_back(methodSecond(address, i + 1, m[std::size_t(i)]));
  }
  return out;
}

inst::Command axisCheck(std::uint8_t address, int axis) {
  InstCmdParam p;
  p.SetShorts(std::uint8_t(axis + 1), 0, 0, 0, 0, 0, 0, 0);
  return build(address, inst::cmd::kAxisCheck, p);
}

inst::Command axisMove(std::uint8_t address, int axis, std::int16_t tenthsMm) {
  InstCmdParam p;
  // Shares its command code with axisCheck, so the first byte tells the two apart: axis 2 goes out
  // as 3 for a check and as 2 + 1 + 4 = 7 for a move.
  p.SetFields(std::uint8_t(axis + 1 + kAxes), 0, tenthsMm, 0, 0);
  return build(address, inst::cmd::kAxisCheck, p);
}

inst::Command valveSwitch(std::uint8_t address, int valve, int state) {
  InstCmdParam p;
  p.SetCommand(std::uint8_t(valve), std::uint8_t(state));
  return build(address, inst::cmd::kValveSwitch, p);
}

inst::Command valveStateRequest(std::uint8_t address) {
  InstCmdParam p;
  p.SetLongs(0, 0, 0);
  return build(address, inst::cmd::kValveStates, p);
}

inst::Command queueRow(std::uint8_t address, int k, int n, const SampleRecord& s) {
  InstCmdParam p;
  // Position and method are stored from 0 and sent from 1, so stored method 3 goes out as 4, the
  // number methods() gives that same method. The row number and the count must each fit a byte.
  p.SetShorts(std::uint8_t(k + 1), std::uint8_t(n), std::uint8_t(s.position + 1), s.injections,
              s16(unsigned(s.volume)), s16(unsigned(s.method) + 1), 0, 0);
  return build(address, inst::cmd::kQueueRow, p);
}

inst::Command queueEnd(std::uint8_t address) {
  InstCmdParam p;
  p.SetCommand(inst::subcmd::kQueueEnd, 0);
  return build(address, inst::cmd::kControl, p);
}

std::vector<inst::Command> queue(std::uint8_t address, const std::vector<SampleRecord>& samples) {
  std::vector<inst::Command> out;
  const int n = int(samples.size());
  for (int k = 0; k < n; ++k) out.push_back(queueRow(address, k, n, samples[std::size_t(k)]));
  out.push_back(queueEnd(address));
  return out;
}

inst::Command control(std::uint8_t address, Control action) {
  InstCmdParam p;
  // The action is added to the start code, so the values of Control must follow the order of the
  // sub-commands: Wash gives 0x21 + 2 = 0x23.
  p.SetCommand(std::uint8_t(inst::subcmd::kStart + int(action)), 0);
  return build(address, inst::cmd::kControl, p);
}

std::vector<inst::Command> query(std::uint8_t address) {
  InstCmdParam text;
  text.Set(kNumberText, 0, 0, 0, 0, 0);
  InstCmdParam zeros;
  zeros.SetLongs(0, 0, 0);
  // The last two reuse the codes that otherwise set values; zero parameters make them requests.
  // They cannot be mistaken for settings, as params puts 1 in byte 3 and methods() numbers from 1.
  return {build(address, inst::cmd::kText, text), build(address, inst::cmd::kSetParams, zeros),
          build(address, inst::cmd::kMethodFirst, zeros)};
}

}  // namespace kv::sampler
