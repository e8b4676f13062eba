/*
 * Turns single instrument actions into finished 16-byte commands without sending them. Each
 * builder fills a fresh, zeroed InstCmdParam and hands it to buildCommand with the target module.
 * Physical values in double pass through one of two saturating converters first, because casting
 * an out-of-range double to an integer is undefined.
 */
#include "instrument/inst_commands.h"

#include <cmath>
#include <limits>

namespace inst {

std::int32_t roundScaled(double x) {
  // NaN fails both limit tests below and would reach the cast.
  if (std::isnan(x)) return 0;
  // The cast drops the fraction, so half is added away from zero first: 2.5 gives 3, -2.5 gives
  // -3.
  const double r = x > 0 ? x + 0.5 : x - 0.5;
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

namespace {
std::int32_t truncated(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}
}  // namespace

std::uint8_t pumpModule(int pumpIndex) {
  return pumpIndex == 3 ? module::kCmc : static_cast<std::uint8_t>(module::kPumpA + pumpIndex);
}

Command acquisitionControl(std::uint8_t address, bool start) {
  InstCmdParam p;
  p.SetCommand(start ? subcmd::kStart : subcmd::kStop, 0);
  return buildCommand(address, module::kSystem, cmd::kControl, p);
}

Command sampleRate(std::uint8_t address, int station, std::int32_t samplesPerSecond) {
  InstCmdParam p;
  p.SetLongs(samplesPerSecond, 0, 0);
  // Station 1 gives 0x70, the same value as module::kDetector.
  return buildCommand(address, static_cast<std::uint8_t>(0x6F + station), cmd::kSampleRate, p);
}

Command languageRequest(std::uint8_t address, bool chinese) {
  InstCmdParam p;
  p.SetCommand(0x30, chinese ? 0 : 1);
  return buildCommand(address, module::kDetector, cmd::kControl, p);
}

Command pumpFlow(std::uint8_t address, int pumpIndex, double mlPerMin) {
  InstCmdParam p;
  // 1.25 becomes 1250.
  p.SetLongs(1, roundScaled(mlPerMin * 1000.0), 0);
  return buildCommand(address, pumpModule(pumpIndex), cmd::kSetParams, p);
}

Command detectorWavelength(std::uint8_t address, double nm) {
  InstCmdParam p;
  p.SetLongs(truncated(nm), 0, 0);
  return buildCommand(address, module::kDetector, cmd::kWavelength, p);
}

}  // namespace inst
