#pragma once
// Pump cleaning: the flow path at a chosen flow for a time (system cleaning), the plunger rods
// (plunger-rod cleaning), the three-step advanced cleaning, and the plunger-rod window that
// repeats a short cleaning at an interval. The instrument times each cleaning itself (the
// start carries the duration, a stop ends it early); the models keep their own timers only to
// show progress and to know when a step is over. Every start and stop is an alarm text, so it
// lands in the cleaning log. Timers run on the program's clock (ClockTimers).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/alarm_log_model.h"
#include "instrument/clock_timers.h"
#include "instrument/inst_packet.h"
#include "instrument/status_model.h"

namespace inst {

enum class CleanKind : std::uint8_t { System = 3, Plunger = 4 };

// 0x81 to the pump (0xE0 for index 3): the kind in byte 0, flow × 1000 (truncated) at 4 and the
// duration in ms at 8; a stop carries zeros.
Command cleaningStart(std::uint8_t address, int pump, CleanKind kind, double flowMlMin,
                      std::int32_t durationMs);
Command cleaningStop(std::uint8_t address, int pump, CleanKind kind);

// The longest cleaning whose duration in milliseconds the command can carry (int32).
constexpr double kMaxCleanMinutes = 2147483647.0 / 60000.0;
// A duration of `minutes` (plus `extraMinutes`) in ms, or none when it is not positive or does
// not fit the command.
std::optional<std::int32_t> cleanDurationMs(double minutes, double extraMinutes = 0);

// Alarm texts (GBK) of a start and a stop.
std::string cleanStartText(int pump, double flow, double minutes);
std::string cleanStopText(int pump);
std::string plungerStartText(double minutes);
std::string plungerStopText();

// The settings of the cleaning dialogs: one flow and one time per pump index, as "%.1f" joined
// by ",". A list too short for a pump is filled with the defaults when a value is stored.
std::vector<float> readCleanList(std::string_view value);
bool writeCleanList(std::string_view value, const std::vector<float>& list);

// Why a cleaning was not started.
enum class CleanRefusal {
  None,
  Flow,  // 62270: the flow must lie above 0 and below 10 mL/min
  Time,  // the time must be positive and short enough for the command
};

// CSysCleanDlg (235): system mode cleans the flow path of `pump`, plunger mode the plunger rods
// of pump A.
class SysCleanModel {
 public:
  SysCleanModel(StatusModel& status, int pump, bool systemMode, bool quaternary);

  int pump() const { return pump_; }
  bool systemMode() const { return system_; }
  float flow, time;  // mL/min, minutes
  // The panel reports this cleaning as running (then the button stops it).
  bool running() const { return running_; }

  // Button 3: starts the cleaning (flow and time checked and stored) or stops the running one
  // (whatever the edits hold).
  CleanRefusal press();
  // False when the last press started a cleaning but could not store its flow and time.
  bool settingsSaved() const { return saved_; }

 private:
  StatusModel& status_;
  int pump_;
  bool system_, quat_, running_;
  bool saved_ = true;
};

// One page of the three-step advanced cleaning (CAdvPumpCleanPage, steps 1 to 3).
class AdvCleanStep {
 public:
  AdvCleanStep(StatusModel& status, const plat::Clock& clock, int step, int pump);

  int step() const { return step_; }
  plat::TextId instruction() const {
    return txt::instrument::advancedCleaningSteps[std::clamp(step_, 1, 3) - 1];
  }
  float flow, time;
  bool running() const { return running_; }
  // The step's cleaning ended by itself: the wizard may go on.
  bool over() const { return over_; }
  int elapsedSeconds() const { return elapsed_; }
  // The progress line (UTF-8): empty before the first start.
  const std::string& progress() const { return progress_; }

  // Button 3. `warning` receives 62362/62363 when the bypass valve is not as the step needs it
  // (the step goes on regardless).
  CleanRefusal press(std::optional<plat::TextId>* warning = nullptr);
  // Cancelling the wizard while the step runs: the stop is sent.
  void stop();
  void poll();

 private:
  enum { kStepOver = 1, kSecond = 2 };
  void start();
  StatusModel& status_;
  ClockTimers timers_;
  int step_, pump_;
  bool running_ = false, over_ = false;
  int elapsed_ = 0;
  std::string progress_;
};

// CGanAdvCleanDlg (267): a one-minute plunger-rod cleaning of pump A every interval, for as
// long as the window exists (shown or hidden).
class PlungerCycle {
 public:
  PlungerCycle(StatusModel& status, const plat::Clock& clock);  // reads the settings

  float time = 1.0f;       // minutes
  float interval = 30.0f;  // minutes
  bool autoStart = true;   // start when the instrument is first seen
  bool startOnOpen = false;
  bool running() const { return running_; }
  bool cycling() const { return timers_.running(kInterval); }
  int cleaningsDone() const { return done_; }
  const std::string& progress() const { return progress_; }

  // Opening: starts at once when asked to and allowed.
  void open();
  // Button 3 (the values as the window holds them): stores them, then starts, or stops the
  // cleaning and the repetition.
  CleanRefusal press();
  // False when the last press could not store the values (it went ahead regardless).
  bool settingsSaved() const { return saved_; }
  void poll();
  // The window goes: the cleaning is stopped (once more when it ended by itself), the cycle
  // ends.
  void destroyed();
  // Closing while running (after the question): the stop, then the window goes.
  void stopForClose();

 private:
  enum { kOver = 1, kSecond = 2, kInterval = 3 };
  void toggle();
  void sendStop();
  StatusModel& status_;
  ClockTimers timers_;
  bool running_ = false, startSent_ = false, saved_ = true;
  int elapsed_ = 0, done_ = 0;
  std::string progress_;
};

// CCleanLogDlg (312): the cleaning lines of the log, by pump.
class CleanLogModel : public AlarmLogModel {
 public:
  // `classBit`: 0 pump A, 1 pump B, 2 the plunger rods, 3 the CMC pump.
  CleanLogModel(std::string path, int classBit);
  std::uint32_t mask;
  // The class of a line, or -1 when it is none of the cleaning lines.
  static int classify(std::string_view gbkLine);
  std::vector<AlarmLogRow> FillList() const override { return filter(lines(), mask); }
  // The rows of the lines whose class is in `mask`, numbered as shown.
  static std::vector<AlarmLogRow> filter(const std::vector<std::string>& lines, std::uint32_t mask);
};

}  // namespace inst
