/*
 * Turns a condition record into lists of instrument commands and pauses, and hands such a list to
 * a sink. Each builder makes the list for one part of the instrument, and projectDownloadSteps
 * joins them in a fixed order. Nothing is sent while lists are built; only queueDownload passes
 * them on, and only when nothing acquires. Time programs share one form: a row command per step,
 * then programEnd. Values are scaled to integers on the way, with factors that differ from module
 * to module.
 */
#include "instrument/condition_download.h"

#include <cmath>
#include <limits>

#include "instrument/inst_commands.h"

namespace inst {
namespace {

constexpr std::uint8_t kDetectorScan = 0x23;
constexpr std::uint8_t kCmcOven = 0x2A;
constexpr std::uint8_t kPressureAdjust = 0x26;
constexpr std::uint8_t kLamp = 0x28;
constexpr std::uint8_t kCharacteristicScan = 0x24;
// Equal to kCharacteristicScan without a clash: this one travels inside the parameters of a
// control command, the other is the command code itself.
constexpr std::uint8_t kProgramEnd = 0x24;  // sub-command of 0x81

// Whole nanometres and scan steps are cut, not rounded; saturating like every other value.
std::int32_t truncated(double x) {
  // The checks must precede the cast, since converting NaN or an out-of-range double to an integer
  // is undefined. 254.9 gives 254.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

std::int16_t rounded16(double x) {
  // Rounded in 32 bits first and then held to the 16-bit range, so 40000 becomes 32767 instead of
  // wrapping to a negative number.
  const std::int32_t r = roundScaled(x);
  if (r > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (r < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(r);
}

// Appends commands of one address; a pause is added behind a command when asked.
class Steps {
 public:
  explicit Steps(std::uint8_t address) : address_(address) {}
  void command(std::uint8_t module, std::uint8_t cmd, const InstCmdParam& p, bool pause) {
    // An entry is either a command with pause 0 or a pause without a command; queueDownload tells
    // them apart by the command.
    steps_.push_back({buildCommand(address_, module, cmd, p), 0});
    // The parameter hides the method of the same name, so this-> is needed.
    if (pause) this->pause();
  }
  void pause() { steps_.push_back({std::nullopt, kModulePauseMs}); }
  void append(const DownloadSteps& more) { steps_.insert(steps_.end(), more.begin(), more.end()); }
  // Moves the list out, so a builder is finished after this call.
  DownloadSteps take() { return std::move(steps_); }

 private:
  std::uint8_t address_;
  DownloadSteps steps_;
};

void programEnd(Steps& s, std::uint8_t module, bool pause) {
  InstCmdParam p;
  p.SetCommand(kProgramEnd, 0);
  s.command(module, cmd::kControl, p, pause);
}

// Limits that fail the check are not sent: the pump keeps what it had.
void limits(Steps& s, std::uint8_t module, int unit, double lower, double upper) {
  // Nothing is reported here; conditionLimitsSendable answers beforehand whether the limits would
  // go out.
  if (pressureLimitFault(lower, upper, unit)) return;
  InstCmdParam p;
  p.Set(3, 0, 0, 0, pressureLimitParam(unit, lower), pressureLimitParam(unit, upper));
  s.command(module, cmd::kSetParams, p, true);
}

// Gradient row kinds: a flow row, a function row (curve), a stop row.
std::uint8_t gradientKind(std::int16_t function) {
  switch (function) {
    case 0:
      return 1;
    case 1:
      return 8;
    default:
      // Any function value other than 0 and 1 ends here, so an unknown one is sent as a stop row.
      return 0;
  }
}

}  // namespace

std::int32_t pressureLimitParam(int unit, double limit) {
  // Brings each unit to the scale of kHighestKpa: 20 in unit 0 gives 20000, 150 in unit 1 gives
  // 15000, 3000 in unit 2 gives 20690. A unit code other than 1 and 2 counts as unit 0.
  double factor = 1.0;
  if (unit == 1) factor = 0.1;
  if (unit == 2) factor = 0.0068965517;
  return roundScaled(factor * 1000.0 * limit);
}

std::optional<LimitFault> pressureLimitFault(double lower, double upper, int unit) {
  constexpr std::int32_t kHighestKpa = 42000;
  // The upper bound is tested after conversion and so holds alike for every unit: in unit 1, 420
  // gives 42000 and passes, 421 gives 42100 and fails. Testing for a finite value first keeps NaN
  // and infinity out of the conversion.
  const auto within = [unit](double v) {
    return std::isfinite(v) && v >= 0 && pressureLimitParam(unit, v) <= kHighestKpa;
  };
  if (!within(lower)) return LimitFault::LowerOutOfRange;
  if (!within(upper)) return LimitFault::UpperOutOfRange;
  // Both limits share one unit, so they can be compared as entered; equal limits are a fault.
  if (lower >= upper) return LimitFault::LowerNotBelowUpper;
  return std::nullopt;
}

bool conditionLimitsSendable(const kv::InstCondRecord& c, bool cmcPump) {
  if (pressureLimitFault(c.LowerPressure, c.UpperPressure, c.PressureUnit)) return false;
  // The second pair of limits matters only with that pump present; otherwise bad values there do
  // not block a download.
  return !cmcPump || !pressureLimitFault(c.CmcLowerPressure, c.CmcUpperPressure, c.CmcPressureUnit);
}

DownloadSteps detectorSteps(std::uint8_t address, const kv::InstCondRecord& c) {
  Steps s(address);
  InstCmdParam p;
  switch (c.DetMode) {
    case 0:
      p.SetLongs(truncated(c.Wavelength), 0, 0);
      s.command(module::kDetector, cmd::kWavelength, p, false);
      break;
    case 1:
      // An empty program sends nothing at all, not even the end command.
      if (c.WaveSteps.empty()) break;
      for (const kv::WaveProgStep& step : c.WaveSteps) {
        InstCmdParam row;
        // Times 1000, where the pump programs use 60000: a step time of 12 gives 12000.
        row.Set(1, 0, 0, 0, roundScaled(double(step.StepTime) * 1000.0),
                truncated(step.StepWavelength));
        s.command(module::kDetector, cmd::kProgramRow, row, false);
      }
      programEnd(s, module::kDetector, false);
      break;
    case 2:
      // The step comes first, in hundredths, then start and end as whole numbers: a step of 1.5
      // gives 150.
      p.SetLongs(truncated(double(c.ScanStep) * 100.0), truncated(c.ScanStart),
                 truncated(c.ScanEnd));
      s.command(module::kDetector, kDetectorScan, p, false);
      break;
    default:
      break;
  }
  return s.take();
}

DownloadSteps pumpSteps(std::uint8_t address, const kv::InstCondRecord& c, PumpSelector selector,
                        bool limitsOnly, std::optional<double> overrideFlow, bool quatUnit) {
  Steps s(address);
  // -1 means pumps A and B together, 0 and 1 are offsets from kPumpA, and 2 is the extraction
  // pump.
  const int sel = static_cast<int>(selector);
  const bool program = c.ExtractMode == 1;
  const auto pumpLimits = [&](std::uint8_t module) {
    limits(s, module, c.PressureUnit, c.LowerPressure, c.UpperPressure);
  };
  const auto flow = [&](std::uint8_t module, double own) {
    InstCmdParam p;
    // An override replaces the record's flow; either is sent in thousandths, so 1.25 gives 1250.
    p.SetLongs(1, roundScaled(overrideFlow.value_or(own) * 1000.0), 0);
    s.command(module, cmd::kSetParams, p, true);
  };

  // Three cases follow: fixed flow here, the gradient of A and B next, the extraction program
  // last. A mode or selector that fits none gives an empty list.
  if ((sel <= 1 && (c.PumpMode == 0 || c.PumpMode == 2)) || (sel == 2 && !program)) {
    std::vector<std::uint8_t> pumps;
    if (sel == -1)
      pumps = {module::kPumpA, module::kPumpA + 1};
    else
      pumps = {static_cast<std::uint8_t>(module::kPumpA + sel)};
    for (std::uint8_t m : pumps) {
      pumpLimits(m);
      if (limitsOnly) return s.take();
    }
    if (sel == 2) {
      flow(module::kExtractPump, c.ExtractFlow);
    } else {
      flow(module::kPumpA, c.FlowA);
      flow(module::kPumpA + 1, c.FlowB);
    }
    // These commands follow the flow and go only with pump A chosen alone; a list for A and B
    // together leaves them out.
    if (sel == 0 && quatUnit) s.append(quatGradSteps(address, c));
  } else if (sel <= 1 && c.PumpMode == 1) {
    // Each pump gets its own complete table of limits, rows and end, because the rows carry that
    // pump's share of the flow.
    for (int pump = 0; pump < 2; ++pump) {
      const std::uint8_t m = static_cast<std::uint8_t>(module::kPumpA + pump);
      pumpLimits(m);
      // Without steps the limits still go out, but neither rows nor an end command.
      if (limitsOnly || c.GradSteps.empty()) continue;
      for (const kv::PumpGradStep& step : c.GradSteps) {
        const std::uint8_t kind = gradientKind(step.StepFunction);
        std::int32_t value = 0;
        if (kind == 1) {
          const double rowFlow = overrideFlow.value_or(step.StepFlow);
          // The pump's percentage of the total flow, in thousandths: 40 percent of 1.5 is 40 * 10
          // * 1.5 = 600, that is 0.6. An override replaces the total and keeps the ratio. Rows of
          // another kind carry 0.
          value = roundScaled(double(step.StepRatio[pump]) * 10.0 * rowFlow);
        }
        InstCmdParam row;
        row.Set(kind, 0, 0, 0, roundScaled(double(step.StepTime) * 60000.0), value);
        s.command(m, cmd::kProgramRow, row, true);
      }
      programEnd(s, m, true);
    }
  } else if (sel == 2 && program) {
    pumpLimits(module::kExtractPump);
    if (limitsOnly || c.ExtractSteps.empty()) return s.take();
    for (const kv::PumpProgStep& step : c.ExtractSteps) {
      // Operation 0 sends its value unscaled as kind 2, the others in thousandths. cmcPumpSteps
      // maps its operations to other kinds, so the two tables cannot be exchanged.
      const std::uint8_t kind = step.StepOperation == 0 ? 2 : step.StepOperation == 1 ? 1 : 8;
      const std::int32_t value = step.StepOperation == 0
                                     ? roundScaled(step.StepValue)
                                     : roundScaled(double(step.StepValue) * 1000.0);
      InstCmdParam row;
      row.Set(kind, 0, 0, 0, roundScaled(double(step.StepTime) * 60000.0), value);
      s.command(module::kExtractPump, cmd::kProgramRow, row, true);
    }
    programEnd(s, module::kExtractPump, true);
  }
  return s.take();
}

DownloadSteps quatGradSteps(std::uint8_t address, const kv::InstCondRecord& c) {
  Steps s(address);
  if (c.PumpMode == 0) {
    InstCmdParam p;
    p.SetFiveShorts(0, 0, 0, c.QuatRatio[0], c.QuatRatio[1], c.QuatRatio[2], c.QuatRatio[3]);
    s.command(module::kQuatGrad, cmd::kSetParams, p, true);
  } else if (c.PumpMode == 2 && !c.GradSteps.empty()) {
    for (const kv::PumpGradStep& step : c.GradSteps) {
      const std::uint8_t kind = gradientKind(step.StepFunction);
      // Only a function row carries a curve number, the low byte of Reserved; other rows send 0.
      const std::uint8_t curve = kind == 8 ? static_cast<std::uint8_t>(step.Reserved & 0xFF) : 0;
      InstCmdParam row;
      // The fields are 16 bits wide, hence coarser factors than in the pump rows: a time of 2.5
      // gives 150, a ratio of 40 gives 400.
      row.SetFiveShorts(
          kind, curve, rounded16(double(step.StepTime) * 60.0),
          rounded16(double(step.StepRatio[0]) * 10.0), rounded16(double(step.StepRatio[1]) * 10.0),
          rounded16(double(step.StepRatio[2]) * 10.0), rounded16(double(step.StepRatio[3]) * 10.0));
      s.command(module::kQuatGrad, cmd::kProgramRow, row, true);
    }
    programEnd(s, module::kQuatGrad, true);
  }
  return s.take();
}

DownloadSteps cmcPumpSteps(std::uint8_t address, const kv::InstCondRecord& c, bool limitsOnly) {
  Steps s(address);
  limits(s, module::kCmc, c.CmcPressureUnit, c.CmcLowerPressure, c.CmcUpperPressure);
  if (limitsOnly) return s.take();
  InstCmdParam p;
  // Both valve positions and the flow share one command, which is sent even when no program
  // follows.
  p.Set(1, 0, c.TenPortValve, c.SixPortValve, roundScaled(double(c.CmcFlow) * 1000.0), 0);
  s.command(module::kCmc, cmd::kSetParams, p, true);
  if (c.CmcSteps.empty()) return s.take();
  for (const kv::PumpProgStep& step : c.CmcSteps) {
    const int op = step.StepOperation;
    // Operations 0 and 1 become kinds 2 and 3 with their values unscaled; any other is kind 1 with
    // the value in thousandths.
    const std::uint8_t kind = op == 0 ? 2 : op == 1 ? 3 : 1;
    const std::int32_t value =
        op <= 1 ? roundScaled(step.StepValue) : roundScaled(double(step.StepValue) * 1000.0);
    InstCmdParam row;
    row.Set(kind, 0, 0, 0, roundScaled(double(step.StepTime) * 60000.0), value);
    s.command(module::kCmc, cmd::kProgramRow, row, true);
  }
  programEnd(s, module::kCmc, true);
  return s.take();
}

DownloadSteps cmcOvenSteps(std::uint8_t address, const kv::InstCondRecord& c) {
  Steps s(address);
  InstCmdParam p;
  // Tenths here, but thousandths in ovenSteps: 40 gives 400 in one and 40000 in the other.
  p.SetLongs(roundScaled(double(c.CmcOvenTemp) * 10.0), c.CmcOvenAutoStart, 0);
  s.command(module::kCmc, kCmcOven, p, true);
  return s.take();
}

DownloadSteps cmcOvenSwitchSteps(std::uint8_t address, bool on) {
  Steps s(address);
  InstCmdParam p;
  p.SetShortsLong(8, 0, on ? 1 : 0, 0, 0, 0, 0);
  s.command(module::kCmc, cmd::kControl, p, true);
  return s.take();
}

DownloadSteps ovenSteps(std::uint8_t address, const kv::InstCondRecord& c) {
  Steps s(address);
  InstCmdParam p;
  p.SetLongs(1, roundScaled(double(c.OvenTemp) * 1000.0), 0);
  s.command(module::kOven, cmd::kSetParams, p, false);
  return s.take();
}

DownloadSteps derivSteps(std::uint8_t address, const kv::InstCondRecord& c) {
  Steps s(address);
  InstCmdParam oven;
  oven.SetLongs(1, roundScaled(double(c.derivTemp) * 1000.0), 1);
  s.command(module::kOven, cmd::kSetParams, oven, false);
  InstCmdParam pump;
  // Both commands go to the oven module, and the last number tells the targets apart: 1 for the
  // temperature above, 2 for this flow, 0 in ovenSteps.
  pump.SetLongs(1, roundScaled(double(c.microPumpFlow) * 10.0), 2);
  s.command(module::kOven, cmd::kSetParams, pump, false);
  return s.take();
}

DownloadSteps pressureAdjustSteps(std::uint8_t address, int pumpIndex) {
  Steps s(address);
  // An index outside 0 to 3 gives an empty list and never reaches pumpModule.
  if (pumpIndex < 0 || pumpIndex > 3) return s.take();
  s.command(pumpModule(pumpIndex), kPressureAdjust, InstCmdParam{}, false);
  return s.take();
}

DownloadSteps lampSwitchSteps(std::uint8_t address, bool on) {
  Steps s(address);
  InstCmdParam p;
  p.Set(on ? 1 : 0, 0, 0, 0, 0, 0);
  s.command(module::kDetector, kLamp, p, false);
  return s.take();
}

DownloadSteps projectDownloadSteps(std::uint8_t address, const kv::InstCondRecord& c,
                                   const InstalledModules& modules) {
  Steps s(address);
  s.pause();
  s.append(detectorSteps(address, c));
  // Detector commands bring no pauses of their own, so the gap before the pumps is added here.
  s.pause();
  s.append(pumpSteps(address, c, PumpSelector::AandB));
  s.pause();
  // No extra pause is needed behind this part: each of its commands already brings one.
  if (modules.extractionPump) s.append(pumpSteps(address, c, PumpSelector::Extraction));
  if (modules.derivOnline) {
    s.append(derivSteps(address, c));
    s.pause();
  }
  if (modules.cmcPump) {
    s.append(cmcPumpSteps(address, c));
    s.append(cmcOvenSteps(address, c));
    s.pause();
  }
  s.append(ovenSteps(address, c));
  s.pause();
  return s.take();
}

Command downloadBracket(std::uint8_t address, bool begin, std::int32_t count) {
  InstCmdParam p;
  // 1 opens the bracket and 2 closes it.
  p.Set(begin ? 1 : 2, 0, 0, 0, count, 0);
  return buildCommand(address, module::kSystem, 1, p);
}

Command characteristicWavelengthScan(std::uint8_t address) {
  return buildCommand(address, module::kDetector, kCharacteristicScan, InstCmdParam{});
}

Command blankRequest(std::uint8_t address) {
  InstCmdParam p;
  p.SetCommand(subcmd::kBlank, 0);
  return buildCommand(address, module::kDetector, cmd::kControl, p);
}

// Pauses are not counted, so the result equals what queueDownload reports as queued for the same
// list.
std::size_t commandCount(const DownloadSteps& steps) {
  std::size_t n = 0;
  for (const auto& step : steps)
    if (step.command) ++n;
  return n;
}

DownloadResult queueDownload(const DownloadSteps& steps, const DownloadSink& sink,
                             const std::function<bool()>& anyAcquiring, std::size_t* queued) {
  // Cleared before the checks, so a refused download leaves 0 and not an old count.
  if (queued) *queued = 0;
  if (!sink.send) return DownloadResult::NoSink;
  // Conditions never change under a running acquisition.
  if (anyAcquiring && anyAcquiring()) return DownloadResult::Acquiring;
  std::size_t n = 0;
  for (const auto& step : steps) {
    if (step.command) {
      sink.send(*step.command);
      ++n;
    } else if (sink.pause) {
      // A sink without a pause function still gets every command, one directly after the other.
      sink.pause(step.pauseMs);
    }
  }
  if (queued) *queued = n;
  return DownloadResult::Queued;
}

}  // namespace inst
