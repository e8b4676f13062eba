/*
 * Turns the time and the commands handed in into the traffic of a simulated chromatograph.
 * receive() checks one payload, changes the pump, oven, detector or autosampler state and returns
 * the direct answers. advance() emits what has fallen due: queue injections, statuses, counters,
 * scenario events, blank values and detector samples. Blank values cross between the two, queued
 * in blanks_ by a command and drained as time passes. Both settle the pumped volumes with
 * runPumps() before they touch or report pump state, because the counters take pumpsAtMs_ as the
 * current time.
 */
#include "sim/instrument_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "instrument/inst_packet.h"

namespace sim {
namespace {

constexpr std::uint8_t kAddress = 0x20;
// Energy reported for the reference beam. The sample beam gets this divided by 10^(mAU/1000), so 0
// mAU sends 8000000 and 1000 mAU sends 800000.
constexpr double kReferenceEnergy = 8.0e6;
constexpr std::uint32_t kCatchUpMs = 2000;  // after a longer stall the data stream resumes at "now"

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

bool isPump(std::uint8_t m) { return (m >= 0xC0 && m <= 0xC3) || m == 0xE0; }
// Call only when isPump(m) holds, since other numbers give an index outside the four pumps. 0xE0
// and 0xC3 both map to slot 3.
int pumpIndex(std::uint8_t m) { return m == 0xE0 ? 3 : m - 0xC0; }

// What a pump pumps in `ms` at `flow` (mL/min × 1000) goes through its seals.
template <typename P>
void pumpedFor(P& pump, std::int32_t flow, std::uint32_t ms) {
  // A zero or negative flow adds neither volume nor running time. A flow of 1000 for 60000 ms adds
  // 1 mL and 60 s, and each seal is charged with the full amount, not half of it.
  if (flow <= 0) return;
  for (int seal = 0; seal < 2; ++seal) {
    pump.sealMl[seal] += double(flow) / 1000.0 * double(ms) / 60000.0;
    pump.sealSeconds[seal] += double(ms) / 1000.0;
  }
}

Output frame(std::vector<std::uint8_t> payload, bool periodic = false) {
  Output o;
  o.bytes = std::move(payload);
  o.periodic = periodic;
  return o;
}

}  // namespace

// Layout: address, module, command, checksum, then 12 parameter bytes. Shorter parameters are
// padded with zeros and longer ones are cut off at 12.
std::vector<std::uint8_t> InstrumentModel::payload(std::uint8_t module, std::uint8_t command,
                                                   std::span<const std::uint8_t> params) {
  std::vector<std::uint8_t> p(16, 0);
  p[0] = kAddress;
  p[1] = module;
  p[2] = command;
  std::copy_n(params.begin(), std::min<std::size_t>(params.size(), 12), p.begin() + 4);
  // Summed last, over the finished bytes and while p[3] is still 0. A byte changed after this
  // needs a new checksum.
  p[3] = inst::checksumOf(p);
  return p;
}

InstrumentModel::InstrumentModel(Options options, Scenario scenario)
    : options_(options),
      scenario_(std::move(scenario)),
      random_(options.seed),
      rate_(options.sampleRate),
      sampler_(options.sampler) {
  // The rate is a divisor in advance() and nextDueMs(), so it must never be 0.
  if (rate_ < 1) rate_ = 1;
  nextStatusMs_ = options_.statusPeriodMs;
  nextCounterMs_ = options_.counterPeriodMs;
}

// Adds up one Gaussian per peak. A peak of 100 mAU at minute 1 with a sigma of 5 s gives z = 1 at
// 65 s, which is about 60.7 mAU.
double InstrumentModel::absorbanceAt(std::uint32_t nowMs) const {
  // Until a run starts nothing has been injected: the detector sees the mobile phase alone.
  if (!runStarted_) return 0;
  // The subtraction is unsigned. A time just before the run start, as for a sample delivered late,
  // wraps to some 4.29 million seconds, far behind any ordinary peak, and so reads as baseline.
  const double t = double(nowMs - runStartMs_) / 1000.0;
  double a = 0;
  for (const Peak& p : scenario_.peaks) {
    const double z = (t - p.minutes * 60.0) / p.sigmaSeconds;
    if (std::abs(z) < 12) a += p.mAU * std::exp(-0.5 * z * z);
  }
  return a;
}

// Linear in the wavelength: 5 mAU at 700 nm, 49.6 at 254 nm and 56 at 190 nm.
double InstrumentModel::blankAt(double nm) {
  // The mobile phase absorbs more towards the far ultraviolet.
  return 5.0 + 0.1 * (700.0 - nm);
}

std::vector<std::uint8_t> InstrumentModel::blankValue(std::uint8_t command, double nm,
                                                      std::uint32_t mode) const {
  std::uint8_t p[12] = {};
  const double sample = kReferenceEnergy / std::pow(10.0, blankAt(nm) / 1000.0);
  put32(p, static_cast<std::uint32_t>(kReferenceEnergy));
  // The clamp keeps the value inside 32 bits, where the conversion from double is defined, and
  // above 0, so that a logarithm of the energy ratio exists.
  put32(p + 4, static_cast<std::uint32_t>(std::clamp(sample, 1.0, 4.0e9)));
  put32(p + 8, mode);
  return payload(0x70, command, p);
}

// Commands here only record settings and send nothing. The blank request (0x81 with 0x25) measures
// in whichever mode was recorded last.
void InstrumentModel::detectorCommand(const CInstPacket& packet, std::uint32_t nowMs) {
  switch (packet.GetCommand()) {
    case 0x21:  // a program row: duration ms at 8, wavelength at 12
      // The old rows stay until the first row of the next program arrives, so a blank can be
      // repeated for a finished program. Clearing them when the program is closed would leave
      // startBlank() nothing to measure.
      if (programClosed_) programWavelengths_.clear();
      programClosed_ = false;
      programWavelengths_.push_back(static_cast<std::int32_t>(packet.GetLong12()));
      break;
    case 0x22:
      wavelength_ = static_cast<std::int32_t>(packet.GetLong4());
      singleValue_ = false;
      detectorMode_ = DetectorMode::Single;
      programClosed_ = true;
      break;
    case 0x23:
      // The step is in hundredths of a nanometre, the two ends in whole ones.
      scanStep100_ = static_cast<std::int32_t>(packet.GetLong4());
      scanStart_ = static_cast<std::int32_t>(packet.GetLong8());
      scanEnd_ = static_cast<std::int32_t>(packet.GetLong12());
      singleValue_ = true;
      detectorMode_ = DetectorMode::Scan;
      programClosed_ = true;
      break;
    case 0x81:
      if (packet.GetByte4() == 0x24) {  // end of the program
        detectorMode_ = DetectorMode::Program;
        programClosed_ = true;
      } else if (packet.GetByte4() == 0x25) {
        startBlank(nowMs);
      }
      break;
    default:
      break;
  }
}

// Queues the values with rising due times, which advance() relies on when it looks only at the
// front. A new request drops what is left of the previous one.
void InstrumentModel::startBlank(std::uint32_t nowMs) {
  blanks_.clear();
  const std::uint32_t rate = std::uint32_t(std::max(1, options_.blankPointsPerSecond));
  auto add = [&](std::uint8_t command, double nm, std::uint32_t mode) {
    // Computed from the count instead of adding a rounded step, so rounding does not pile up: at
    // 400 per second the values fall due after 2, 5, 7 and 10 ms.
    const auto due = nowMs + static_cast<std::uint32_t>((blanks_.size() + 1) * 1000 / rate);
    blanks_.push_back({due, blankValue(command, nm, mode)});
  };
  switch (detectorMode_) {
    case DetectorMode::Single:
      add(0xA1, wavelength_, static_cast<std::uint32_t>(wavelength_));
      break;
    case DetectorMode::Program:
      for (std::int32_t nm : programWavelengths_) add(0xA1, nm, static_cast<std::uint32_t>(nm));
      break;
    case DetectorMode::Scan: {
      // Scans run downwards. A step of 0 or less, or a start below the end, queues nothing, which
      // also keeps the division below from dividing by zero.
      if (scanStep100_ <= 0 || scanStart_ < scanEnd_) break;
      // Both ends count: 700 to 190 nm with step 100 gives 51000 / 100 + 1 = 511 points. The
      // 64-bit arithmetic keeps the multiplication by 100 from overflowing, and the loop's cap
      // bounds the queue for extreme settings.
      const std::int64_t points = (std::int64_t(scanStart_) - scanEnd_) * 100 / scanStep100_ + 1;
      for (std::int64_t i = 0; i < std::min<std::int64_t>(points, 1000000); ++i)
        add(0xA2, scanStart_ - double(i) * scanStep100_ / 100.0, 0);
      break;
    }
  }
}

// The stop command clears running_ but not runStarted_, so the peaks of the latest run go on after
// a stop.
void InstrumentModel::startRun(std::uint32_t nowMs) {
  running_ = true;
  runStarted_ = true;
  runStartMs_ = nowMs;
}

// The span includes its start and excludes its end: from 1000 to 2000 the module is silent at 1000
// and heard again at 2000.
bool InstrumentModel::isQuiet(std::uint8_t module, std::uint32_t atMs) const {
  return std::any_of(scenario_.quiet.begin(), scenario_.quiet.end(), [&](const QuietSpan& q) {
    return q.module == module && atMs >= q.fromMs && atMs < q.toMs;
  });
}

// Builds one round of statuses for the time it was due, which may lie before the present. The
// buffer p is shared, so it is cleared before each module fills it.
void InstrumentModel::addStatus(std::vector<Output>& out, std::uint32_t atMs) const {
  std::uint8_t p[12] = {};
  for (int i = 0; i < 2; ++i) {
    const auto module = std::uint8_t(0xC0 + i);
    if (isQuiet(module, atMs)) continue;
    std::fill(std::begin(p), std::end(p), 0);
    const Pump& pump = pumps_[i];
    // The set flow is kept while the pump stands still but reported as 0. A cleaning reports its
    // own flow instead.
    const std::int32_t flow = pump.state == 3 ? pump.flow : pump.state == 4 ? pump.cleanFlow : 0;
    p[0] = std::uint8_t(pump.state);
    p[2] = std::uint8_t(pump.wash);
    put32(p + 4, std::uint32_t(flow));
    put32(p + 8, std::uint32_t(flow) * 8);  // about 8 MPa per mL/min
    out.push_back(frame(payload(module, 0x80, p), true));
  }
  if (!isQuiet(0x01, atMs)) {
    std::fill(std::begin(p), std::end(p), 0);
    p[0] = 3;  // column oven on, unit 0
    put32(p + 8, std::uint32_t(ovenTemp_));
    out.push_back(frame(payload(0x01, 0x80, p), true));
  }
  std::fill(std::begin(p), std::end(p), 0);
  // Until the program has said anything, the detector keeps asking for its settings with an
  // all-zero status (the program may have opened the line after the first one).
  if (commands_ > 0 || !options_.greeting) {
    // Lamp seconds; the wavelength in the low 10 bits with the lamp's change date (yymmdd)
    // above; the lamp's ignitions.
    put32(p + 0, lampSeconds_ + (atMs - lampSinceMs_) / 1000);
    // For 254 nm and 240115 this is 240115 × 1024 + 254 = 245878014. The date has 22 bits left,
    // which is why the lamp change command masks it with 0x3FFFFF.
    put32(p + 4, (std::uint32_t(wavelength_) & 0x3FF) | lampChanged_ << 10);
    put32(p + 8, ignitions_);
  }
  if (!isQuiet(0x70, atMs)) out.push_back(frame(payload(0x70, 0x80, p), true));
  std::fill(std::begin(p), std::end(p), 0);
  // Leaves out both autosampler messages, so a status for another module has to be added above
  // this line.
  if (isQuiet(0xA0, atMs)) return;
  out.push_back(frame(payload(0xA0, 0x80, sampler_.status(atMs)), true));
  put32(p + 4, injections_);
  out.push_back(frame(payload(0xA0, 0x82, p), true));
}

// Draws one random number per sample, so the same seed and the same sequence of calls repeat the
// same noise.
void InstrumentModel::addSample(std::vector<Output>& out, std::uint32_t atMs) {
  const double a = absorbanceAt(atMs) + scenario_.noiseMau * gauss_(random_);
  const double sample = kReferenceEnergy / std::pow(10.0, a / 1000.0);
  // Above about 6903 mAU the energy would drop below 1, and the clamp holds it there.
  const auto d8 = static_cast<std::uint32_t>(std::clamp(sample, 1.0, 4.0e9));
  std::uint8_t p[12] = {};
  put32(p, static_cast<std::uint32_t>(kReferenceEnergy));
  put32(p + 4, d8);
  put32(p + 8, singleValue_ ? 1 : 0);
  out.push_back(frame(payload(0x70, 0xA0, p), true));
}

// The first four kinds act and return. The others send the event's bytes with a checksum treated
// according to the kind; every offset in checksumAt must lie inside the bytes, and the two
// checksum kinds need at least four of them.
void InstrumentModel::addScenarioEvent(std::vector<Output>& out, const ScenarioEvent& e,
                                       std::uint32_t nowMs) {
  using Kind = ScenarioEvent::Kind;
  std::uint8_t p[12] = {};
  switch (e.kind) {
    case Kind::StartRun:
      startRun(nowMs);
      p[0] = 0x21;
      out.push_back(frame(payload(0x00, 0x81, p)));
      return;
    case Kind::PumpOn:
      pumps_[std::size_t(e.sample) & 3].state = 3;
      return;
    case Kind::Inject:
      // Unlike an injection from the autosampler's queue, this one does not start a run; a
      // scenario that wants peaks needs a StartRun event as well.
      ++injections_;
      put32(p, std::uint32_t(e.sample));
      out.push_back(frame(payload(0xA0, 0x85, p)));
      return;
    case Kind::Junk: {
      Output o;
      o.wire = Output::Wire::Raw;
      o.bytes = e.bytes;
      out.push_back(std::move(o));
      return;
    }
    default:
      break;
  }
  std::vector<std::uint8_t> bytes = e.bytes;
  // Cleared before summing so that values left in the scenario's bytes do not enter the sum.
  for (int at : e.checksumAt) bytes[std::size_t(at)] = 0;
  const std::uint8_t sum = inst::checksumOf(bytes);
  if (e.kind == Kind::ZeroChecksum)
    bytes[3] = 0;
  else if (e.kind == Kind::WrongChecksum)
    bytes[3] = static_cast<std::uint8_t>(sum == 0xFF ? 0x01 : sum + 1);  // never 0, never right
  else
    for (int at : e.checksumAt) bytes[std::size_t(at)] = sum;
  Output o = frame(std::move(bytes));
  if (e.kind == Kind::Split) {
    o.wire = Output::Wire::Split;
    o.splitSize = e.splitSize;
  }
  out.push_back(std::move(o));
}

void InstrumentModel::runPumps(std::uint32_t nowMs) {
  const std::uint32_t elapsed = nowMs - pumpsAtMs_;
  pumpsAtMs_ = nowMs;
  if (elapsed >= 0x80000000u) return;  // time never runs backwards here
  for (Pump& pump : pumps_) {
    // A cleaning ends by itself at the time it was given.
    if (pump.wash == 4 && std::int32_t(nowMs - pump.washUntilMs) >= 0) pump.wash = 0;
    if (pump.state == 3) pumpedFor(pump, pump.flow, elapsed);
    if (pump.state != 4) continue;
    // The signed difference stays right when the millisecond counter wraps, as long as the two
    // times lie less than half its range apart.
    if (std::int32_t(nowMs - pump.cleanUntilMs) >= 0) {
      // Credits only the part before the cleaning's end. Settled at 9000, ending at 10000 and now
      // 12000: 3000 elapsed less 2000 beyond the end leaves 1000 ms. The minimum keeps the
      // difference from going below zero and wrapping.
      pumpedFor(pump, pump.cleanFlow, elapsed - std::min(elapsed, nowMs - pump.cleanUntilMs));
      pump.state = 0;
    } else {
      pumpedFor(pump, pump.cleanFlow, elapsed);
    }
  }
}

// Expects runPumps() to have run for nowMs, or the new state would also be applied to the time
// already past. Cleaning durations are in milliseconds.
void InstrumentModel::pumpControl(int index, const CInstPacket& packet, std::uint32_t nowMs) {
  Pump& pump = pumps_[index & 3];
  const std::uint8_t sub = packet.GetByte4();
  const auto flow = static_cast<std::int32_t>(packet.GetLong8());
  const std::uint32_t duration = packet.GetLong12();
  switch (sub) {
    case 9:  // start
      pump.state = 3;
      break;
    case 0:  // stop, a cleaning too
      pump.state = 0;
      pump.wash = 0;
      break;
    case 3:  // system cleaning: started with a flow and a time, stopped with zeros
      if (flow > 0 && duration > 0) {
        pump.state = 4;
        pump.cleanFlow = flow;
        pump.cleanUntilMs = nowMs + duration;
      } else if (pump.state == 4) {
        // Only a system cleaning is ended here; a pump running normally in state 3 ignores the
        // zeros.
        pump.state = 0;
      }
      break;
    case 4:  // plunger-rod cleaning
      if (flow > 0 && duration > 0) {
        // Kept apart from state, so the rod can be cleaned whether or not the pump is delivering.
        pump.wash = 4;
        pump.washUntilMs = nowMs + duration;
      } else {
        pump.wash = 0;
      }
      break;
    default:
      break;
  }
}

void InstrumentModel::resetCounters(int index, std::uint32_t which, std::uint32_t nowMs) {
  Pump& pump = pumps_[index & 3];
  if (which == 0) {
    pump.boots = 0;
    pump.powerOnMs = nowMs;
  } else if (which == 1 || which == 2) {
    pump.sealMl[which - 1] = 0;
    pump.sealSeconds[which - 1] = 0;
  }
}

void InstrumentModel::addPumpCounters(std::vector<Output>& out, int index) const {
  const Pump& pump = pumps_[index & 3];
  const auto module = std::uint8_t(index == 3 ? 0xE0 : 0xC0 + index);
  std::uint8_t p[12] = {};
  put16(p, pump.boots);
  // The method is given no time and uses the moment up to which the pumps were settled.
  put32(p + 4, (pumpsAtMs_ - pump.powerOnMs) / 1000);  // seconds since power-on
  out.push_back(frame(payload(module, 0x82, p), true));
  // The seal counters are whole millilitres in 16 bits, and seconds.
  std::fill(std::begin(p), std::end(p), 0);
  // Wraps as a 16-bit counter does: 70000 mL is reported as 4464.
  put16(p, std::uint16_t(std::uint32_t(pump.sealMl[0]) & 0xFFFF));
  put16(p + 2, std::uint16_t(std::uint32_t(pump.sealMl[1]) & 0xFFFF));
  put32(p + 4, std::uint32_t(pump.sealSeconds[0]));
  put32(p + 8, std::uint32_t(pump.sealSeconds[1]));
  out.push_back(frame(payload(module, 0x83, p), true));
}

void InstrumentModel::addOvenCounters(std::vector<Output>& out) const {
  std::uint8_t p[12] = {};
  put16(p, valveTotal_);
  put16(p + 2, valveSincePowerOn_);
  put32(p + 4, (pumpsAtMs_ - ovenSinceMs_) / 1000);
  // Counts from the simulator's start; no reset command changes it.
  put32(p + 8, pumpsAtMs_ / 1000);
  out.push_back(frame(payload(0x01, 0x82, p), true));
  std::fill(std::begin(p), std::end(p), 0);
  put32(p, (pumpsAtMs_ - microPumpSinceMs_) / 1000);
  put32(p + 4, (pumpsAtMs_ - derivSinceMs_) / 1000);
  out.push_back(frame(payload(0x01, 0x84, p), true));
}

void InstrumentModel::addCounters(std::vector<Output>& out) const {
  for (int i = 0; i < 2; ++i) addPumpCounters(out, i);
  addOvenCounters(out);
}

std::vector<Output> InstrumentModel::advance(std::uint32_t nowMs) {
  std::vector<Output> out;
  // Has to come first: the counters sent below read the pumped volumes and pumpsAtMs_.
  runPumps(nowMs);
  // Each injection of the autosampler's queue is reported with its sample and starts the run.
  for (const std::int32_t sample : sampler_.advance(nowMs)) {
    ++injections_;
    // Started before the detector samples further down are made, so samples in this same call
    // already follow the new run.
    startRun(nowMs);
    std::uint8_t p[12] = {};
    put32(p, std::uint32_t(sample));
    out.push_back(frame(payload(0xA0, 0x85, p)));
  }
  if (options_.greeting && !greeted_) {
    greeted_ = true;
    const std::uint8_t zeros[12] = {};
    out.push_back(frame(payload(0x70, 0x80, zeros), true));
  }
  if (options_.periodicStatus && options_.statusPeriodMs > 0) {
    // With a period of 1000 and a status due at 5000, a call at 7500 sends those for 5000, 6000
    // and 7000, while a call at 9500 sends just one. The first test rules out a due time still
    // ahead, whose unsigned difference wraps to a huge value.
    if (nowMs - nextStatusMs_ < 0x80000000u && nowMs - nextStatusMs_ > 3 * options_.statusPeriodMs)
      nextStatusMs_ = nowMs;  // the host stalled: report once, not a backlog
    while (std::int32_t(nowMs - nextStatusMs_) >= 0) {
      addStatus(out, nextStatusMs_);
      nextStatusMs_ += options_.statusPeriodMs;
    }
    if (options_.counterPeriodMs > 0 && std::int32_t(nowMs - nextCounterMs_) >= 0) {
      addCounters(out);
      // Once per period, however long the host stalled.
      while (std::int32_t(nowMs - nextCounterMs_) >= 0) nextCounterMs_ += options_.counterPeriodMs;
    }
  }
  // Only the next event is looked at, so the scenario's events must be sorted by time. An overdue
  // event acts at nowMs, not at its own time.
  while (nextEvent_ < scenario_.events.size() && scenario_.events[nextEvent_].atMs <= nowMs)
    addScenarioEvent(out, scenario_.events[nextEvent_++], nowMs);
  while (!blanks_.empty() && std::int32_t(nowMs - blanks_.front().atMs) >= 0) {
    out.push_back(frame(std::move(blanks_.front().payload)));
    blanks_.pop_front();
  }
  if (options_.detectorData) {
    auto sampleTime = [&](std::uint64_t i) {
      // Derived from the index so that rounding does not add up: at 300 per second the samples
      // fall at 0, 3, 6 and 10 ms.
      return sampleEpochMs_ + static_cast<std::uint32_t>(i * 1000 / std::uint64_t(rate_));
    };
    if (std::int32_t(nowMs - sampleTime(sampleIndex_)) > std::int32_t(kCatchUpMs)) {
      sampleEpochMs_ = nowMs;
      sampleIndex_ = 0;
    }
    while (std::int32_t(nowMs - sampleTime(sampleIndex_)) >= 0) {
      // Uses the sample's own time, so a peak keeps its shape when several samples are delivered
      // together.
      addSample(out, sampleTime(sampleIndex_));
      ++sampleIndex_;
    }
  }
  return out;
}

// Takes the earliest of the active schedules, or the largest 32-bit value if there is none. A
// result at or before the present means that work is already waiting.
std::uint32_t InstrumentModel::nextDueMs() const {
  std::uint32_t due = std::numeric_limits<std::uint32_t>::max();
  if (options_.periodicStatus && options_.statusPeriodMs > 0) due = std::min(due, nextStatusMs_);
  if (options_.periodicStatus && options_.counterPeriodMs > 0) due = std::min(due, nextCounterMs_);
  if (nextEvent_ < scenario_.events.size()) due = std::min(due, scenario_.events[nextEvent_].atMs);
  if (const auto step = sampler_.nextDueMs()) due = std::min(due, *step);
  if (!blanks_.empty()) due = std::min(due, blanks_.front().atMs);
  // Must stay the same formula as sampleTime in advance(), or the host would wake at the wrong
  // moment.
  if (options_.detectorData)
    due = std::min(due, sampleEpochMs_ + static_cast<std::uint32_t>((sampleIndex_ * 1000) /
                                                                    std::uint64_t(rate_)));
  return due;
}

std::vector<Output> InstrumentModel::receive(std::span<const std::uint8_t> bytes,
                                             std::uint32_t nowMs) {
  std::vector<Output> out;
  const CInstPacket packet(bytes);
  // A damaged payload is counted but neither answered nor counted as a command, so it does not end
  // the detector's all-zero greeting.
  if (!packet.VerifyChecksum()) {
    ++badChecksums_;
    return out;
  }
  ++commands_;
  // Settles the past at the old flow and state before this command can change them.
  runPumps(nowMs);
  const std::uint8_t m = packet.GetModule();
  const std::uint8_t c = packet.GetCommand();
  const std::span<const std::uint8_t> params =
      bytes.size() > 4 ? bytes.subspan(4) : std::span<const std::uint8_t>();
  std::uint8_t p[12] = {};

  // Stands before the general 0x81 branch, which would otherwise swallow the autosampler's control
  // commands. Only 0x86 passes on, to be answered near the end.
  if (m == 0xA0 && c != 0x86) {
    for (const Autosampler::Answer& a : sampler_.receive(c, params, nowMs))
      out.push_back(frame(payload(0xA0, a.command, a.params)));
    return out;
  }
  if (m == 0x70 && (c == 0x21 || c == 0x22 || c == 0x23 || c == 0x81)) {
    detectorCommand(packet, nowMs);
    return out;
  }
  if (c == 0x81) {
    const std::uint8_t sub = packet.GetByte4();
    if (m == 0x00) {
      if (sub == 0x21) startRun(nowMs);
      if (sub == 0x22) running_ = false;
    } else if (isPump(m)) {
      pumpControl(pumpIndex(m), packet, nowMs);
    }
    return out;  // control commands are taken silently
  }
  // Station 1 makes this module 0x70. The test stands before the quiet check, so the rate is
  // accepted even while the detector is silent.
  if (c == 0x25 && m == 0x6F + options_.station) {
    const auto rate = static_cast<std::int32_t>(packet.GetLong4());
    // Repeating the current rate changes nothing, so the stream is not restarted.
    if (rate >= 1 && rate <= 1000 && rate != rate_) {
      rate_ = rate;
      // The index counts in the old rate: sample 500 lies at 10 s for 50 per second but at 5 s for
      // 100. A fresh epoch avoids that jump.
      sampleEpochMs_ = nowMs;
      sampleIndex_ = 0;
    }
    return out;
  }
  // Requests of a module that keeps quiet go unanswered.
  if (isQuiet(m, nowMs) && (c == 0x25 || c == 0x87 || c == 0x84)) return out;
  if (c == 0x25 && m == 0x01) {
    for (int i = 0; i < 5; ++i) put16(p + 2 * i, ovenParams_[i]);
    out.push_back(frame(payload(m, 0x85, p)));
    return out;
  }
  if (c == 0x25 && isPump(m)) {
    const Pump& pump = pumps_[pumpIndex(m)];
    put32(p, std::uint32_t(pump.program));
    put16(p + 4, std::uint16_t(pump.a));
    put16(p + 6, std::uint16_t(pump.b));
    put32(p + 8, std::uint32_t(pump.offset));
    out.push_back(frame(payload(m, 0x85, p)));
    // The second answer reuses the buffer, and bytes it does not set would still hold the first
    // one's.
    std::fill(std::begin(p), std::end(p), 0);
    p[0] = std::uint8_t(pump.peakDecel);
    p[1] = std::uint8_t(pump.valleyAccel);
    p[2] = std::uint8_t(pump.autoAdjust);
    put16(p + 4, std::uint16_t(pump.peak));
    put16(p + 6, std::uint16_t(pump.valley));
    out.push_back(frame(payload(m, 0x8A, p)));
    return out;
  }
  // Sets three of the four values that 0x25 reads back; the offset stays as it is. A and B arrive
  // in 32-bit fields, of which the low 16 bits are kept.
  if (c == 0x24 && isPump(m)) {
    Pump& pump = pumps_[pumpIndex(m)];
    pump.program = std::int32_t(packet.GetLong4());
    pump.a = std::int16_t(packet.GetLong8());
    pump.b = std::int16_t(packet.GetLong12());
    return out;
  }
  if (c == 0x29 && isPump(m)) {
    Pump& pump = pumps_[pumpIndex(m)];
    pump.peakDecel = std::int8_t(packet.GetByte4());
    pump.valleyAccel = std::int8_t(packet.GetByte5());
    pump.autoAdjust = std::int8_t(packet.GetByte6());
    pump.peak = std::int16_t(packet.GetWord8());
    pump.valley = std::int16_t(packet.GetWord10());
    return out;
  }
  if (c == 0x24 && m == 0x01) {
    const std::uint16_t words[5] = {packet.GetWord4(), packet.GetWord6(), packet.GetWord8(),
                                    packet.GetWord10(), packet.GetWord12()};
    std::copy_n(words, 5, ovenParams_);
    return out;
  }
  if (c == 0x29 && m == 0x70) {
    detectorParams_[0] = std::int32_t(packet.GetLong4());
    detectorParams_[1] = std::int32_t(packet.GetLong8());
    return out;
  }
  if (c == 0x27 && m == 0x70) {  // the lamp was changed on the day sent
    lampChanged_ = packet.GetLong4() & 0x3FFFFF;
    lampSeconds_ = 0;
    lampSinceMs_ = nowMs;
    ignitions_ = 0;
    return out;
  }
  // Part 0 also clears the valve total but leaves the count since power-on. An unknown part resets
  // nothing and still gets the counters as its answer.
  if (c == 0x22 && m == 0x01) {
    const std::uint32_t part = packet.GetLong8();
    if (part == 0) {
      ovenSinceMs_ = nowMs;
      valveTotal_ = 0;
    } else if (part == 1) {
      derivSinceMs_ = nowMs;
    } else if (part == 2) {
      microPumpSinceMs_ = nowMs;
    }
    addOvenCounters(out);
    return out;
  }
  if (c == 0x22 && m == 0xD0) {
    if (const std::uint32_t part = packet.GetLong8(); part < 3)
      quatDates_[part] = std::int32_t(packet.GetLong4());
    return out;
  }
  if (c == 0x22 && isPump(m)) {
    resetCounters(pumpIndex(m), packet.GetLong8(), nowMs);
    // The pump reports what it counts now.
    addPumpCounters(out, pumpIndex(m));
    return out;
  }
  // Changes the set flow without starting the pump; a running pump delivers the new flow from this
  // moment.
  if (c == 0x20 && isPump(m)) {
    if (packet.GetByte4() == 1)
      pumps_[pumpIndex(m)].flow = static_cast<std::int32_t>(packet.GetLong8());
    return out;
  }
  if (c == 0x20 && m == 0x01) {
    if (packet.GetLong4() == 1 && packet.GetLong12() == 0)
      ovenTemp_ = static_cast<std::int32_t>(packet.GetLong8());
    return out;
  }
  if (m == 0x70 && c == 0x87) {
    put32(p, std::uint32_t(detectorParams_[0]));
    put32(p + 4, std::uint32_t(detectorParams_[1]));
    out.push_back(frame(payload(0x70, 0x87, p)));
    return out;
  }
  if (c == 0x23 && isPump(m)) {
    // The control parameters: kind in byte 0, three int16 (× 1000); answered as three int32.
    Pump& pump = pumps_[pumpIndex(m)];
    const std::uint8_t kind = packet.GetByte4();
    const std::int16_t values[3] = {std::int16_t(packet.GetWord8()),
                                    std::int16_t(packet.GetWord10()),
                                    std::int16_t(packet.GetWord12())};
    // Kind 0 stores the values as defaults and uses them, kind 1 only uses them, and kind 2
    // returns to the stored defaults. Any other kind just reads the current values.
    if (kind == 0) std::copy_n(values, 3, pump.defaults);
    if (kind == 0 || kind == 1) std::copy_n(values, 3, pump.correction);
    if (kind == 2) std::copy_n(pump.defaults, 3, pump.correction);
    // Widened as a signed number first, so -5 goes out as 0xFFFFFFFB and not as 65531.
    for (int i = 0; i < 3; ++i) put32(p + 4 * i, std::uint32_t(std::int32_t(pump.correction[i])));
    out.push_back(frame(payload(m, 0x84, p)));
    return out;
  }
  if (c == 0x84 && m == 0xD0) {
    for (int i = 0; i < 3; ++i) put32(p + 4 * i, std::uint32_t(quatDates_[i]));
    out.push_back(frame(payload(0xD0, 0x84, p)));
    return out;
  }
  if (c == 0x86 && m == 0xA0 && packet.GetByte4() == 2) {
    p[0] = 2;
    const char number[] = "AS5520-0001";  // 11 bytes at payload offset 5, no room for a NUL
    std::copy_n(number, 11, p + 1);
    out.push_back(frame(payload(0xA0, 0x86, p)));
    return out;
  }
  // A command no branch knows gets no answer, though it has been counted in commands_.
  return out;
}

}  // namespace sim
