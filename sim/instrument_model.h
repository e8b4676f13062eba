#pragma once
// The simulated chromatograph: pumps A and B, the column oven, the UV detector and the
// autosampler on one link. It answers the program's commands, reports status every second, the
// pumps' maintenance counters every minute (their seals' pumped volume growing with what they
// pump), and streams detector data at the rate the program sets. Asked for blank values, the
// detector measures them in the mode it was given last: one value (0xA1, with its wavelength)
// per wavelength of the time program or for the single wavelength, or one value (0xA2) per point
// of the scan, at blankPointsPerSecond. Pure logic: time comes in as
// milliseconds since the simulator started, bytes go out as payloads with wire hints.
#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sim/autosampler.h"
#include "sim/scenario.h"

class CInstPacket;

namespace sim {

// One thing to put on the wire.
struct Output {
  enum class Wire { Frame, Split, Raw };
  Wire wire = Wire::Frame;
  std::vector<std::uint8_t> bytes;  // a payload (Frame, Split) or raw bytes
  int splitSize = 0;
  bool periodic = false;  // status and detector data (may be dropped when nobody reads)
};

class InstrumentModel {
 public:
  struct Options {
    int station = 1;
    int sampleRate = 50;  // detector samples per second until the program sets one
    std::uint32_t statusPeriodMs = 1000;
    // The pumps' counters (0x82 and 0x83); 0 sends none. Only with periodic status.
    std::uint32_t counterPeriodMs = 60000;
    bool periodicStatus = true;
    bool detectorData = true;
    bool greeting = true;  // an all-zero detector status at start, repeated until a command arrives
    Autosampler::Timing sampler;
    std::uint32_t seed = 1;
    int blankPointsPerSecond = 400;
  };

  InstrumentModel(Options options, Scenario scenario);

  // A payload from the program (already de-framed); returns the answers.
  std::vector<Output> receive(std::span<const std::uint8_t> payload, std::uint32_t nowMs);
  // Everything due up to `nowMs`.
  std::vector<Output> advance(std::uint32_t nowMs);
  // When advance() has something next (for the host's wait).
  std::uint32_t nextDueMs() const;

  bool running() const { return running_; }
  const Autosampler& sampler() const { return sampler_; }
  int sampleRate() const { return rate_; }
  std::uint64_t commandsReceived() const { return commands_; }
  std::uint64_t badChecksums() const { return badChecksums_; }
  // The modelled absorbance in mAU at a time (without noise): the scenario's peaks after the
  // latest run start, the baseline before the first.
  double absorbanceAt(std::uint32_t nowMs) const;
  // A pump's state byte (0 stopped, 3 running, 4 system cleaning) and its plunger-wash byte (4
  // while the plunger rod is cleaned), and the millilitres its left seal has pumped in all.
  int pumpState(int pump) const { return pumps_[pump & 3].state; }
  int pumpWash(int pump) const { return pumps_[pump & 3].wash; }
  double leftSealMl(int pump) const { return pumps_[pump & 3].sealMl[0]; }
  // The blank absorbance of the mobile phase in mAU at a wavelength.
  static double blankAt(double nm);

  // Payload from this instrument: address 0x20, checksum filled in.
  static std::vector<std::uint8_t> payload(std::uint8_t module, std::uint8_t command,
                                           std::span<const std::uint8_t> params);

 private:
  struct Pump {
    int state = 0;             // 0 stopped, 3 running, 4 system cleaning
    int wash = 0;              // 4 while the plunger rod is cleaned
    std::int32_t flow = 1000;  // mL/min × 1000
    std::int32_t cleanFlow = 0;
    std::uint32_t cleanUntilMs = 0, washUntilMs = 0;
    // Left and right seal (a pump in use: they have pumped this much already).
    double sealMl[2] = {1200, 1200};
    double sealSeconds[2] = {0, 0};
    std::uint16_t boots = 17;
    std::uint32_t powerOnMs = 0;  // when its power-on time was last cleared
    // The factory parameters: programme, A, B, offset; the adjustment as answered by 0x8A
    // (peak deceleration, valley acceleration, automatic adjustment, peak, valley).
    std::int32_t program = 1, offset = 100;
    std::int16_t a = 300, b = 1400;
    std::int8_t peakDecel = 10, valleyAccel = 20, autoAdjust = 0;
    std::int16_t peak = 500, valley = 600;
    // Pressure constant, pressure zero and flow correction × 1000, and the stored defaults.
    std::int16_t correction[3] = {2000, 0, 0}, defaults[3] = {2000, 0, 0};
  };
  // A pump's counters (0x82, 0x83) as it reports them.
  void addPumpCounters(std::vector<Output>& out, int pump) const;
  // The column oven's counters (0x82: valve counts and times; 0x84: micro pump and
  // derivatisation oven).
  void addOvenCounters(std::vector<Output>& out) const;
  // What the pumps did up to `nowMs`: volume pumped, cleanings that ended.
  void runPumps(std::uint32_t nowMs);
  void pumpControl(int pump, const CInstPacket& packet, std::uint32_t nowMs);
  // A maintenance reset (0x22): 0 the pump's counters, 1 the left seal's, 2 the right seal's.
  void resetCounters(int pump, std::uint32_t which, std::uint32_t nowMs);
  void addCounters(std::vector<Output>& out) const;
  void addStatus(std::vector<Output>& out, std::uint32_t atMs) const;
  bool isQuiet(std::uint8_t module, std::uint32_t atMs) const;
  void addSample(std::vector<Output>& out, std::uint32_t atMs);
  void addScenarioEvent(std::vector<Output>& out, const ScenarioEvent& e, std::uint32_t nowMs);
  void startRun(std::uint32_t nowMs);
  void detectorCommand(const CInstPacket& packet, std::uint32_t nowMs);
  void startBlank(std::uint32_t nowMs);
  std::vector<std::uint8_t> blankValue(std::uint8_t command, double nm, std::uint32_t mode) const;

  Options options_;
  Scenario scenario_;
  std::mt19937 random_;
  std::normal_distribution<double> gauss_{0.0, 1.0};

  int rate_;
  bool greeted_ = false;
  std::uint32_t nextStatusMs_ = 0;
  std::uint64_t sampleIndex_ = 0;
  std::uint32_t sampleEpochMs_ = 0;
  std::size_t nextEvent_ = 0;

  bool running_ = false;
  bool runStarted_ = false;  // a run has started since power-up
  std::uint32_t runStartMs_ = 0;
  bool singleValue_ = false;
  std::int32_t wavelength_ = 254;
  // The detector's settings as downloaded last.
  enum class DetectorMode { Single, Program, Scan };
  DetectorMode detectorMode_ = DetectorMode::Single;
  std::vector<std::int32_t> programWavelengths_;
  bool programClosed_ = true;  // the next program row starts a new program
  std::int32_t scanStep100_ = 100, scanStart_ = 700, scanEnd_ = 190;
  // Blank values still to come, each due at its time.
  struct Due {
    std::uint32_t atMs = 0;
    std::vector<std::uint8_t> payload;
  };
  std::deque<Due> blanks_;
  Pump pumps_[4];
  std::uint32_t pumpsAtMs_ = 0;  // how far runPumps has gone
  std::uint32_t nextCounterMs_ = 0;
  std::int32_t ovenTemp_ = 30000;  // °C × 1000
  std::uint32_t injections_ = 0;
  Autosampler sampler_;
  // GLP counters of the other modules, cleared by their resets.
  std::uint32_t ovenSinceMs_ = 0, derivSinceMs_ = 0, microPumpSinceMs_ = 0;
  std::uint16_t valveTotal_ = 812, valveSincePowerOn_ = 5;
  std::uint32_t lampSinceMs_ = 0, lampSeconds_ = 1234567, lampChanged_ = 240115, ignitions_ = 37;
  std::int32_t quatDates_[3] = {261201, 261202, 261203};
  std::uint16_t ovenParams_[5] = {2256, 1218, 123, 21633, 25286};
  std::int32_t detectorParams_[2] = {1000, 2000};
  // Read by tests while the host runs the model on its own thread.
  std::atomic<std::uint64_t> commands_{0};
  std::atomic<std::uint64_t> badChecksums_{0};
};

}  // namespace sim
