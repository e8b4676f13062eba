/*
 * Simulates an autosampler that answers commands and works through a queue of injections on a
 * clock the caller supplies. Queue rows gather in pending_ until the queue-end control moves the
 * usable ones into queue_; start then begins the first injection. Time passes only through
 * advance, which takes the run from preparation to analysis and on to the next injection, and
 * nextDueMs tells when it is next needed. state and status just read the current phase.
 */
#include "sim/autosampler.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kSetParams = 0x20, kMethodFirst = 0x21, kMethodSecond = 0x22;
constexpr std::uint8_t kAxis = 0x23, kQueueRow = 0x27, kControl = 0x81, kValveSwitch = 0x83;
constexpr std::uint8_t kValveStates = 0x84;
constexpr std::uint8_t kStart = 0x21, kStop = 0x22, kWash = 0x23, kWashStop = 0x24;
constexpr std::uint8_t kQueueEnd = 0x25;
constexpr std::uint16_t kDefaultAnalysisTenths = 100;  // 10.0 min
constexpr int kPreWash = 1, kPositioning = 6, kSampling = 7;

// Low byte first: the bytes 0x2C, 0x01 give 300.
int word(std::span<const std::uint8_t> p, std::size_t at) { return p[at] | p[at + 1] << 8; }

}  // namespace

Autosampler::Autosampler(Timing timing) : timing_(timing) {
  // A plausible parameter set until the program sends one, laid out as command 0x20: syringe
  // 250 uL, trays of 2 mL vials, wash depth 10.0 mm, wash volume 100 uL, a 20 uL loop.
  echoes_[0] = {1, 0, 0, 1, 100, 0, 100, 0, 20, 0, 0, 0};
}

std::vector<Autosampler::Answer> Autosampler::receive(std::uint8_t command,
                                                      std::span<const std::uint8_t> params,
                                                      std::uint32_t nowMs) {
  std::array<std::uint8_t, 12> p{};
  // Short parameter lists are padded with zeros and long ones cut at 12 bytes, so a setting
  // command without parameters counts as a query.
  std::copy_n(params.begin(), std::min<std::size_t>(params.size(), 12), p.begin());
  const bool zeros = std::all_of(p.begin(), p.end(), [](std::uint8_t b) { return b == 0; });
  std::vector<Answer> out;
  switch (command) {
    case kSetParams:
    case kMethodFirst:
    case kMethodSecond: {
      // A setting is echoed; asking with zeros returns what was set last.
      auto& stored = echoes_[std::size_t(command - kSetParams)];
      if (!zeros) stored = p;
      // Byte 0 is the method number, 1 to 10, and bytes 4 and 5 are its analysis time in tenths of
      // a minute.
      if (command == kMethodSecond && !zeros && p[0] >= 1 && p[0] <= 10)
        analysisTenths_[std::size_t(p[0] - 1)] = std::uint16_t(word(p, 4));
      out.push_back({command, stored});
      return out;
    }
    case kQueueRow: {
      const int k = p[0], n = p[1];
      if (k < 1 || k > n) return out;
      // Row 1 starts a new transfer and discards what an unfinished one left behind.
      if (k == 1) pending_.clear();
      pending_.resize(std::size_t(n));
      pending_[std::size_t(k - 1)] = {p[2], p[3], word(p, 4), word(p, 6)};
      return out;
    }
    case kValveStates:
      out.push_back(valveReport());
      return out;
    case kValveSwitch:
      if (p[0] < valves_.size()) valves_[p[0]] = p[1] != 0;
      out.push_back(valveReport());
      return out;
    case kAxis:
      // A check is answered with its result; a move (axis number 5..8) silently done.
      if (p[0] >= 1 && p[0] <= 4) out.push_back({kAxis, {p[0], 1}});
      return out;
    case kControl:
      break;
    default:
      return out;
  }
  switch (p[0]) {
    case kQueueEnd:
      // Unusable rows are left out, so sample numbers count the rows kept: if the second of three
      // is dropped, the third becomes sample 2.
      queue_.clear();
      for (const Row& r : pending_)
        if (r.vial >= 1 && r.vial <= 180 && r.injections > 0) queue_.push_back(r);
      pending_.clear();
      // A queue sent during a run replaces the rest of it; a run whose sample is no longer in
      // the queue ends.
      if ((phase_ == Phase::Preparing || phase_ == Phase::Analysing) && sample_ >= queue_.size())
        endRun();
      break;
    case kStart:
      if (phase_ == Phase::Idle && !queue_.empty()) {
        sample_ = 0;
        injection_ = 1;
        beginInjection(nowMs);
      }
      break;
    case kStop:
      if (phase_ == Phase::Preparing || phase_ == Phase::Analysing) phase_ = Phase::Idle;
      break;
    case kWash:
      if (phase_ == Phase::Idle) {
        phase_ = Phase::Washing;
        phaseStartMs_ = nowMs;
      }
      break;
    case kWashStop:
      if (phase_ == Phase::Washing) phase_ = Phase::Idle;
      break;
    default:
      break;
  }
  return out;
}

Autosampler::Answer Autosampler::valveReport() const {
  return {kValveStates,
          {std::uint8_t(valves_[0]), std::uint8_t(valves_[1]), std::uint8_t(valves_[2])}};
}

std::uint32_t Autosampler::analysisMs(int method) const {
  std::uint16_t tenths = kDefaultAnalysisTenths;
  // A stored time of 0 means not set and keeps the default.
  if (method >= 1 && method <= 10 && analysisTenths_[std::size_t(method - 1)] != 0)
    tenths = analysisTenths_[std::size_t(method - 1)];
  // Multiplied in 64 bits so that the product cannot wrap before the division. With a minute of
  // 60000 ms, 100 tenths give 600000 ms.
  return std::uint32_t(std::uint64_t(tenths) * timing_.minuteMs / 10);
}

void Autosampler::endRun() {
  phase_ = Phase::Idle;
  sample_ = 0;
  injection_ = 0;
}

void Autosampler::beginInjection(std::uint32_t atMs) {
  phase_ = Phase::Preparing;
  phaseStartMs_ = atMs;
  phaseEndMs_ = atMs + timing_.prepareMs;
}

std::vector<std::int32_t> Autosampler::advance(std::uint32_t nowMs) {
  std::vector<std::int32_t> injected;
  while (true) {
    // The signed difference keeps the comparison right when the millisecond counter wraps: an end
    // at 0xFFFFFFF0 and a time of 0x10 differ by 32, so the phase is due.
    if (phase_ == Phase::Preparing && std::int32_t(nowMs - phaseEndMs_) >= 0) {
      injected.push_back(std::int32_t(sample_ + 1));
      phase_ = Phase::Analysing;
      // The next phase starts at the planned end, not at nowMs, so late calls cause no drift and
      // the loop catches up. With 1000 ms preparation, 5000 ms analysis and two injections started
      // at 0, a single call at 7000 returns sample 1 twice.
      phaseStartMs_ = phaseEndMs_;
      phaseEndMs_ = phaseStartMs_ + analysisMs(queue_[sample_].method);
      continue;
    }
    if (phase_ == Phase::Analysing && std::int32_t(nowMs - phaseEndMs_) >= 0) {
      const std::uint32_t at = phaseEndMs_;
      if (injection_ < queue_[sample_].injections) {
        ++injection_;
      } else if (sample_ + 1 < queue_.size()) {
        ++sample_;
        injection_ = 1;
      } else {
        endRun();
        break;
      }
      beginInjection(at);
      continue;
    }
    break;
  }
  return injected;
}

std::optional<std::uint32_t> Autosampler::nextDueMs() const {
  // Washing has no end time; it lasts until the wash-stop control.
  if (phase_ == Phase::Preparing || phase_ == Phase::Analysing) return phaseEndMs_;
  return std::nullopt;
}

int Autosampler::state(std::uint32_t atMs) const {
  switch (phase_) {
    case Phase::Preparing: {
      // Preparation is reported in thirds: of 3000 ms, 0 to 999 is pre-wash, 1000 to 1999
      // positioning and the rest sampling. The maximum avoids dividing by zero.
      const std::uint32_t part = (atMs - phaseStartMs_) * 3 / std::max(1u, timing_.prepareMs);
      return part == 0 ? kPreWash : part == 1 ? kPositioning : kSampling;
    }
    case Phase::Analysing:
      return kAnalysis;
    case Phase::Washing:
      return kWashing;
    case Phase::Idle:
      break;
  }
  return 0;
}

std::array<std::uint8_t, 12> Autosampler::status(std::uint32_t atMs) const {
  std::array<std::uint8_t, 12> p{};
  p[0] = std::uint8_t(state(atMs));
  const bool running = phase_ == Phase::Preparing || phase_ == Phase::Analysing;
  if (running) {
    // sample_ is a valid index during a run, because receive ends the run if a new queue is too
    // short for it.
    const Row& r = queue_[sample_];
    p[1] = std::uint8_t(r.vial);
    p[2] = std::uint8_t(injection_);
    p[3] = std::uint8_t(r.injections);
    p[4] = std::uint8_t(sample_ + 1);
  }
  if (phase_ == Phase::Analysing) {
    const std::uint32_t seconds = (atMs - phaseStartMs_) / 1000;
    // Elapsed seconds, low byte first: 600 s gives 88 and 2.
    p[10] = std::uint8_t(seconds);
    p[11] = std::uint8_t(seconds >> 8);
  }
  return p;
}

}  // namespace sim
