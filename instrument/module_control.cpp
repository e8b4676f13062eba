/*
 * Turns an analyst's switching action into the packed commands for the modules concerned. Plain
 * control commands go through control(), which fills two parameter bytes, while the others set up
 * their own parameters or command byte. Nothing is sent and no state is kept here, so the caller
 * must send what comes back, in order.
 */
#include "instrument/module_control.h"

#include <algorithm>

#include "instrument/inst_commands.h"

namespace inst {

namespace {
Command control(std::uint8_t address, std::uint8_t module, std::uint8_t b0, std::uint8_t b1 = 0) {
  InstCmdParam p;
  p.SetCommand(b0, b1);
  return buildCommand(address, module, cmd::kControl, p);
}
}  // namespace

std::vector<Command> pumpStartStop(std::uint8_t address, int action, int pump) {
  // A negative pump counts as pump A, and 3 or more as the CMC pump, so no number is refused.
  const std::uint8_t m = pump < 3 ? std::uint8_t(module::kPumpA + std::max(0, pump)) : module::kCmc;
  std::uint8_t b0 = 0;
  switch (action) {
    case 0:
      b0 = 0;
      break;
    case 1:
      b0 = 9;
      break;
    case 5:
      b0 = 5;
      break;
    default:
      return {};
  }
  std::vector<Command> out{control(address, m, b0)};
  if (m == module::kPumpA && action != 5) out.push_back(control(address, module::kQuatGrad, b0));
  return out;
}

std::vector<Command> moduleSwitch(std::uint8_t address, int on, int unit) {
  if (on != 0 && on != 1) return {};
  InstCmdParam p;
  // The unit has to travel in the fourth field, which control() cannot fill; 9 is on here, as it
  // is start for a pump.
  p.SetFields(on ? 9 : 0, 0, 0, unit, 0);
  return {buildCommand(address, module::kOven, cmd::kControl, p)};
}

Command quatSwitch(std::uint8_t address, int on, int part) {
  return control(address, module::kQuatGrad, part == 0 ? 3 : 4, std::uint8_t(on));
}

Command waveScan(std::uint8_t address) {
  return buildCommand(address, module::kDetector, 0x24, InstCmdParam{});
}

Command pumpVoltSwitch(std::uint8_t address, bool cmc, bool showVolt) {
  InstCmdParam p;
  p.SetCommand(showVolt ? 1 : 0, 0);
  return buildCommand(address, cmc ? module::kCmc : module::kPumpA, cmd::kPumpVoltage, p);
}

Command extractPumpRun(std::uint8_t address, bool start) {
  return control(address, module::kExtractPump, start ? subcmd::kStart : subcmd::kStop);
}

Command ovenProgramReset(std::uint8_t address) {
  return buildCommand(address, module::kOven, 0x23, InstCmdParam{});
}

}  // namespace inst
