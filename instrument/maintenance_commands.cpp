/*
 * Builds the commands that reset part counters, ask for change dates or report a replaced part.
 * All but the autosampler's go through longs, which puts two values in the first two 32-bit fields
 * and zero in the third.
 */
#include "instrument/maintenance_commands.h"

#include "instrument/inst_cmd_param.h"
#include "instrument/inst_commands.h"

namespace inst {

namespace {
constexpr std::uint8_t kCounterReset = 0x22, kLampReset = 0x27, kReplaced = 0x25;

Command longs(std::uint8_t address, std::uint8_t module, std::uint8_t command, std::int32_t a,
              std::int32_t b) {
  InstCmdParam p;
  p.SetLongs(a, b, 0);
  return buildCommand(address, module, command, p);
}
}  // namespace

std::int32_t glpDate(const plat::SysTime& day) {
  // Day 7 of month 3 in 2005 gives 50307: being a plain integer, it has no leading zero.
  return (int(day.year) - 2000) * 10000 + int(day.month) * 100 + int(day.day);
}

Command pumpCounterReset(std::uint8_t address, int pump, PumpPart part, std::int32_t date) {
  // The mask folds the index into 0 to 3, so 4 addresses pump 0.
  const std::uint8_t module =
      part == PumpPart::Counters ? std::uint8_t(module::kPumpA + (pump & 3)) : pumpModule(pump & 3);
  return longs(address, module, kCounterReset, date, int(part));
}

Command lampCounterReset(std::uint8_t address, std::int32_t date) {
  return longs(address, module::kDetector, kLampReset, date, 0);
}

Command ovenCounterReset(std::uint8_t address, int part, std::int32_t date) {
  return longs(address, module::kOven, kCounterReset, date, part);
}

Command quatDateRequest(std::uint8_t address) {
  return longs(address, module::kQuatGrad, cmd::kPartDates, 0, 0);
}

Command quatPartReset(std::uint8_t address, int part, std::int32_t date) {
  return longs(address, module::kQuatGrad, kCounterReset, date, part);
}

Command samplerPartReplaced(std::uint8_t address, int row) {
  InstCmdParam p;
  // Only the low 8 bits of the row are sent, and no date goes with them.
  p.Set(std::uint8_t(row), 0, 0, 0, 0, 0);
  return buildCommand(address, module::kSampler, kReplaced, p);
}

}  // namespace inst
