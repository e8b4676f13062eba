/*
 * Builds the start and stop commands of a pump cleaning, checks and stores the dialogs' values,
 * and runs the models behind the cleaning windows. A start or stop goes out through the status
 * model's host and is followed by an alarm text. SysCleanModel keeps no timers, while AdvCleanStep
 * and PlungerCycle arm theirs when started and move on only inside poll(), so their owner must
 * keep calling it. The log model sorts log lines by the pump names found in them. Pump indexes run
 * from 0 to 3, with 3 for the CMC pump.
 */
#include "instrument/pump_cleaning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "instrument/texts.h"
#include "data/text_lists.h"
#include "data/time_text.h"
#include "instrument/inst_cmd_param.h"
#include "instrument/inst_commands.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"

namespace inst {

namespace {
constexpr int kCmcPump = 3;
// The first four hold comma-joined lists with one value per pump index; the GanAdv values are
// single settings of the plunger-rod window.
constexpr std::string_view kSysFlux = "SysCleanFlux", kSysTime = "SysCleanTime",
                           kGanFlux = "GanCleanFlux", kGanTime = "GanCleanTime",
                           kAdvTime = "GanAdvCleanTime", kAdvInterval = "GanAdvCleanInterval",
                           kAdvAuto = "GanAdvCleanAuto";
constexpr std::uint32_t kPlungerFlow = 1000;  // the plunger-rod window cleans at 1.0 mL/min
constexpr std::uint32_t kSecondMs = 1000;

// Converting a double beyond the int32 range is undefined, so cleanDurationMs() checks the limit
// before it calls this.
std::int32_t minutesMs(double minutes) { return std::int32_t(minutes * 60000.0); }

void send(StatusModel& status, const Command& c) { status.host().send({DownloadStep{c, 0}}); }
void alarm(StatusModel& status, const std::string& gbk) { status.host().alarmText(gbk); }

std::string gbkText(plat::TextId id) { return plat::utf8ToGbk(plat::text(id)); }

// The settings' float values (text "%.1f") with their defaults.
float readFloat(std::string_view value, float fallback) {
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return fallback;
  const auto text = key->getSz(value);
  if (!text) return fallback;
  // Starts as the fallback, which therefore survives when the parser writes nothing.
  float v = fallback;
  kv::ParseFloatList(*text, std::span<float>(&v, 1));
  return v;
}
}  // namespace

Command cleaningStart(std::uint8_t address, int pump, CleanKind kind, double flowMlMin,
                      std::int32_t durationMs) {
  InstCmdParam p;
  p.Set(std::uint8_t(kind), 0, 0, 0, std::int32_t(flowMlMin * 1000.0), durationMs);
  // The mask keeps the index within the four pumps, so 5 would address pump 1.
  return buildCommand(address, pumpModule(pump & 3), cmd::kControl, p);
}

Command cleaningStop(std::uint8_t address, int pump, CleanKind kind) {
  InstCmdParam p;
  p.Set(std::uint8_t(kind), 0, 0, 0, 0, 0);
  return buildCommand(address, pumpModule(pump & 3), cmd::kControl, p);
}

std::optional<std::int32_t> cleanDurationMs(double minutes, double extraMinutes) {
  // NaN fails both comparisons and would pass as valid without the isfinite test. The limit
  // applies to the sum: 1 minute plus 1 extra gives 120000 ms, and a sum above about 35791 minutes
  // is refused.
  if (!std::isfinite(minutes) || minutes <= 0 || minutes + extraMinutes > kMaxCleanMinutes)
    return std::nullopt;
  return minutesMs(minutes + extraMinutes);
}

std::string cleanStartText(int pump, double flow, double minutes) {
  if (pump == kCmcPump)
    return plat::fmt(gbkText(txt::instrument::cmcCleaningStarted), flow, minutes);
  // Index 0 gives the letter A and index 1 gives B.
  return plat::fmt(gbkText(txt::instrument::pumpCleaningStarted), char('A' + (pump & 3)), flow,
                   minutes);
}

std::string cleanStopText(int pump) {
  if (pump == kCmcPump) return gbkText(txt::instrument::cmcCleaningStopped);
  return plat::fmt(gbkText(txt::instrument::pumpCleaningStopped), char('A' + (pump & 3)));
}

std::string plungerStartText(double minutes) {
  return plat::fmt(gbkText(txt::instrument::plungerCleaningStarted), minutes);
}
std::string plungerStopText() { return gbkText(txt::instrument::plungerCleaningStopped); }

std::vector<float> readCleanList(std::string_view value) {
  std::vector<float> list;
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return list;
  const auto text = key->getSz(value);
  if (!text) return list;
  // One value per piece; a list no longer than the pumps there are.
  std::vector<float> pieces(std::size_t(1 + std::count(text->begin(), text->end(), ',')), 0.0f);
  // Bounds the buffer however many commas the stored text holds.
  if (pieces.size() > 64) pieces.resize(64);
  // Cuts the buffer to the count the parser reports, so unread pieces don't appear as zeros.
  pieces.resize(std::size_t(kv::ParseFloatList(*text, pieces)));
  return pieces;
}

// Values are rounded to one decimal: 1 and 5.25 plus a third value 30 are stored as three pieces,
// the last as "30.0". An empty list stores an empty text.
bool writeCleanList(std::string_view value, const std::vector<float>& list) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  if (!key) return false;
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ',';
    text += plat::fmt("%.1f", double(list[i]));
  }
  return key->setSz(value, text);
}

// ---- CSysCleanDlg ----

SysCleanModel::SysCleanModel(StatusModel& status, int pump, bool systemMode, bool quaternary)
    : flow(systemMode ? 1.0f : 5.0f),
      time(systemMode ? 30.0f : 20.0f),
      status_(status),
      pump_(pump & 3),
      system_(systemMode),
      quat_(quaternary) {
  const auto i = std::size_t(pump_);
  // A list that ends before this pump leaves the default set in the initializer; the same holds
  // for the time below.
  if (const auto f = readCleanList(system_ ? kSysFlux : kGanFlux); f.size() > i) flow = f[i];
  if (const auto t = readCleanList(system_ ? kSysTime : kGanTime); t.size() > i) time = t[i];
  // Read from the panel once, here; afterwards only press() changes it, so a cleaning that ends
  // while the dialog is open still counts as running.
  running_ = system_ ? status_.IsSystemCleaning(pump_) : status_.IsPlungerWashing(pump_);
}

CleanRefusal SysCleanModel::press() {
  saved_ = true;
  const CleanKind kind = system_ ? CleanKind::System : CleanKind::Plunger;
  const std::uint8_t address = status_.host().address();
  // Stopping comes before the checks, so invalid edits can't keep a running cleaning from being
  // stopped.
  if (running_) {
    if (quat_) status_.SendQuatSwitch(false);
    send(status_, cleaningStop(address, pump_, kind));
    alarm(status_, system_ ? cleanStopText(pump_) : plungerStopText());
    running_ = false;
    return CleanRefusal::None;
  }
  // Written as a negated range so that NaN is refused too; 0 and 10 themselves are out.
  if (!(flow > 0.0f && flow < 10.0f)) return CleanRefusal::Flow;
  const auto duration = cleanDurationMs(time);
  if (!duration) return CleanRefusal::Time;
  // Short lists take the defaults up to this pump.
  auto store = [this](std::string_view value, float fallback, float v) {
    std::vector<float> list = readCleanList(value);
    // For pump 2 with nothing stored, fallback 1.0 and value 2.5, the list becomes 1.0, 1.0, 2.5.
    if (list.size() <= std::size_t(pump_)) list.resize(std::size_t(pump_) + 1, fallback);
    list[std::size_t(pump_)] = v;
    return writeCleanList(value, list);
  };
  saved_ = store(system_ ? kSysFlux : kGanFlux, system_ ? 1.0f : 5.0f, flow);
  // The store call stands left of the && so that the time is written even when the flow could not
  // be.
  saved_ = store(system_ ? kSysTime : kGanTime, system_ ? 30.0f : 20.0f, time) && saved_;
  if (quat_) status_.SendQuatSwitch(true);
  send(status_, cleaningStart(address, pump_, kind, flow, *duration));
  alarm(status_, system_ ? cleanStartText(pump_, flow, time) : plungerStartText(time));
  running_ = true;
  return CleanRefusal::None;
}

// ---- the advanced cleaning's steps ----

AdvCleanStep::AdvCleanStep(StatusModel& status, const plat::Clock& clock, int step, int pump)
    : flow(step == 1 ? 5.0f : 1.0f),
      time(step == 1 ? 15.0f : 30.0f),
      status_(status),
      timers_(clock),
      step_(step),
      pump_(pump & 3) {}

CleanRefusal AdvCleanStep::press(std::optional<plat::TextId>* warning) {
  if (warning) warning->reset();
  if (!running_) {
    if (!(flow > 0.0f && flow < 10.0f)) return CleanRefusal::Flow;
    // Checked with the extra minute because start() dereferences that same result; a time that
    // fits only without it must be refused here.
    if (!cleanDurationMs(time, 1.0)) return CleanRefusal::Time;
  }
  // A pressure of zero means the bypass purge valve is open: step 1 needs it open, the others
  // closed. Only a warning.
  const bool open = status_.IsPressureZero(pump_);
  if (warning && step_ == 1 && !open) *warning = txt::instrument::openBypassValve;
  if (warning && step_ != 1 && open) *warning = txt::instrument::closeBypassValve;
  if (running_) {
    stop();
  } else {
    start();
  }
  return CleanRefusal::None;
}

// The command carries one minute more than the step's own timer. With 15 minutes the timer fires
// at 900000 ms and sends the stop, while the instrument was given 960000 ms, so its own end comes
// only if that stop does not arrive.
void AdvCleanStep::start() {
  running_ = true;
  timers_.set(kStepOver, std::uint32_t(*cleanDurationMs(time)));
  timers_.set(kSecond, kSecondMs);
  send(status_, cleaningStart(status_.host().address(), pump_, CleanKind::System, flow,
                              *cleanDurationMs(time, 1.0)));
  alarm(status_, cleanStartText(pump_, flow, time));
}

void AdvCleanStep::stop() {
  // Makes a repeated call harmless: no second stop command and no second alarm text.
  if (!running_) return;
  running_ = false;
  send(status_, cleaningStop(status_.host().address(), pump_, CleanKind::System));
  alarm(status_, cleanStopText(pump_));
  timers_.killAll();
}

void AdvCleanStep::poll() {
  timers_.poll([this](int id) {
    if (id == kSecond) {
      ++elapsed_;
      progress_ =
          plat::fmt(plat::text(txt::instrument::cleaningFor), kv::FormatSecondsShort(elapsed_));
    } else if (id == kStepOver) {
      stop();
      // Set only when the timer ran out; a stop by button or cancel leaves it as it was.
      over_ = true;
      progress_ = plat::text(txt::instrument::cleaningDone);
    }
  });
}

// ---- the plunger-rod window ----

PlungerCycle::PlungerCycle(StatusModel& status, const plat::Clock& clock)
    : status_(status), timers_(clock) {
  time = readFloat(kAdvTime, time);
  interval = readFloat(kAdvInterval, interval);
  if (const auto key =
          plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing))
    if (const auto a = key->getDword(kAdvAuto)) autoStart = *a != 0;
}

void PlungerCycle::open() {
  // Goes through press(), so an automatic start is checked and stored like one by the button.
  if (startOnOpen && autoStart && !running_) press();
}

CleanRefusal PlungerCycle::press() {
  if (!running_) {
    // Both values are checked before starting because toggle() dereferences both durations. A stop
    // skips the checks but still stores the values.
    if (!cleanDurationMs(time, 1.0)) return CleanRefusal::Time;
    if (!cleanDurationMs(interval)) return CleanRefusal::Time;
  }
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  saved_ = key && key->setSz(kAdvTime, plat::fmt("%.1f", double(time)));
  saved_ = key && key->setSz(kAdvInterval, plat::fmt("%.1f", double(interval))) && saved_;
  saved_ = key && key->setDword(kAdvAuto, autoStart ? 1 : 0) && saved_;
  toggle();
  return CleanRefusal::None;
}

void PlungerCycle::toggle() {
  running_ = !running_;
  if (running_) {
    elapsed_ = 0;
    timers_.set(kOver, std::uint32_t(*cleanDurationMs(time)));
    timers_.set(kSecond, kSecondMs);
    // Counted from this start, not from the end of the cleaning: with 1 and 30 minutes the pump
    // rests 29 minutes between cleanings. Each new start arms it again.
    timers_.set(kInterval, std::uint32_t(*cleanDurationMs(interval)));
    send(status_, cleaningStart(status_.host().address(), 0, CleanKind::Plunger,
                                kPlungerFlow / 1000.0, *cleanDurationMs(time, 1.0)));
    alarm(status_, plungerStartText(time));
    startSent_ = true;
  } else {
    if (startSent_) sendStop();
    // sendStop() leaves this timer alone, so the repetition has to be ended here.
    timers_.kill(kInterval);
    startSent_ = false;
  }
}

// Ends one cleaning but not the cycle: the interval timer keeps running, which lets poll() use
// this at the normal end of a cleaning.
void PlungerCycle::sendStop() {
  send(status_, cleaningStop(status_.host().address(), 0, CleanKind::Plunger));
  alarm(status_, plungerStopText());
  timers_.kill(kOver);
  timers_.kill(kSecond);
}

void PlungerCycle::poll() {
  timers_.poll([this](int id) {
    if (id == kSecond) {
      ++elapsed_;
      progress_ = plat::fmt(plat::text(txt::instrument::cleaningCycleFor), done_,
                            kv::FormatSecondsShort(elapsed_));
    } else if (id == kOver) {
      sendStop();
      // Must be cleared here, or the next interval would make toggle() stop instead of start.
      // startSent_ stays set, so destroyed() still sends a final stop.
      running_ = false;
      // Counts only cleanings that ran their full time, not those stopped early.
      ++done_;
      progress_ = plat::fmt(plat::text(txt::instrument::cleaningCyclesDone), done_);
    } else if (id == kInterval) {
      // As the button: a new cleaning after one that ended; one still running (an interval
      // shorter than the cleaning) is stopped, and the repetition with it.
      toggle();
    }
  });
}

void PlungerCycle::stopForClose() {
  if (running_) {
    running_ = false;
    sendStop();
    // Keeps a following destroyed() from sending the stop a second time.
    startSent_ = false;
  }
  timers_.killAll();
}

void PlungerCycle::destroyed() {
  // Also a cleaning still running: nothing would show it any more.
  if (startSent_) sendStop();
  running_ = false;
  startSent_ = false;
  timers_.killAll();
}

// ---- the cleaning log ----

CleanLogModel::CleanLogModel(std::string path, int classBit)
    : AlarmLogModel(std::move(path)), mask(1u << (classBit & 3)) {
  SetHeaderStringId(txt::instrument::cleanLogColumns);
}

namespace {
// What marks a class's lines (GBK), in the order they are tried: the plunger rods, the CMC
// pump, pump A, pump B. A line keeps the language it was written in, so the marks of both are
// tried.
struct CleanMark {
  int cleanClass;
  std::string gbk;
};
std::vector<CleanMark> cleanLogMarks() {
  const plat::StringTable& t = plat::strings();
  std::vector<CleanMark> marks;
  const auto add = [&marks](int cleanClass, const auto& textIn) {
    // Empty texts are skipped because an empty mark would be found in every line and claim it for
    // its class.
    for (const plat::Language lang : {plat::Language::Chinese, plat::Language::English})
      if (const std::string utf8 = textIn(lang); !utf8.empty())
        marks.push_back({cleanClass, plat::utf8ToGbk(utf8)});
  };
  add(2, [&t](plat::Language l) { return t.textIn(l, txt::instrument::plungerPump); });
  add(3, [&t](plat::Language l) { return t.textIn(l, txt::instrument::cmcPumpTitle); });
  add(0, [&t](plat::Language l) {
    return plat::fmt(t.textIn(l, txt::instrument::pumpLettered), 'A');
  });
  add(1, [&t](plat::Language l) {
    return plat::fmt(t.textIn(l, txt::instrument::pumpLettered), 'B');
  });
  return marks;
}

int classOf(std::string_view line, const std::vector<CleanMark>& marks) {
  // The first mark found decides, so a line that holds several gets the class added earliest in
  // cleanLogMarks().
  for (const CleanMark& m : marks)
    if (line.find(m.gbk) != std::string_view::npos) return m.cleanClass;
  return -1;
}
}  // namespace

// Builds the marks on each call; use filter() for many lines.
int CleanLogModel::classify(std::string_view line) { return classOf(line, cleanLogMarks()); }

std::vector<AlarmLogRow> CleanLogModel::filter(const std::vector<std::string>& lines,
                                               std::uint32_t mask) {
  // The marks once, not for every line of a long log.
  const std::vector<CleanMark> marks = cleanLogMarks();
  std::vector<AlarmLogRow> rows;
  for (const std::string& line : lines) {
    const int c = classOf(line, marks);
    // The sign test must come first, since shifting by -1 is undefined. A mask of 5 keeps classes
    // 0 and 2. The row number is the count of rows kept so far, not the line's place in the log.
    if (c >= 0 && (mask & (1u << c))) rows.push_back(rowOf(rows.size(), line));
  }
  return rows;
}

}  // namespace inst
