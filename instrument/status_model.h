#pragma once
// The instrument's live state as the status panels show it: one model per process. Every
// acquisition window's panel displays it, so module switches, liveness, alarms and the settings
// re-sent to a module that reports again exist once, however many windows are open. Status
// answers come in decoded (as the dispatcher reads them); texts come out keyed by the panel's
// control numbers. Time comes from an injected clock.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "instrument/condition_download.h"
#include "instrument/maintenance_copies.h"
#include "instrument/panel_dialogs.h"
#include "instrument/solvent_model.h"
#include "plat/core/clock.h"
#include "plat/core/listeners.h"

namespace inst {

// The texts of the panel, by control number.
enum class StatusText : int {
  UnitA = 1063,
  OvenSet = 1102,  // oven set temperature, or the derivatisation oven's temperature
  OvenActual = 1104,
  InjectTotal = 1105,
  DetectorSummary = 1106,
  InjectToday = 1109,  // today's injections, or the micro pump's flow
  SampleEnergy = 1115,
  ReferenceEnergy = 1116,
  Wavelength = 1117,
  UnitB = 1153,
  SolventA = 1233,  // + bottle index: the bottle's volume, red while below the lower limit
  UnitC = 1433,
  PressureA = 1452,  // + pump index (1455 the CMC pump)
  FlowA = 1456,      // + pump index (1459 the CMC pump)
  StateA = 1460,     // + pump index (1463 the CMC unit)
  QuatRatio = 1461,  // pump B's state text, in the quaternary unit's group its proportions
  ExtractValve = 1462,
  TenPortValve = 1482,
  SixPortValve = 1486,
  ExtractMinutes = 1488,
  CmcTemperature = 1489,
};
constexpr StatusText pressureOf(int pump) { return StatusText(1452 + pump); }
constexpr StatusText flowOf(int pump) { return StatusText(1456 + pump); }
constexpr StatusText stateOf(int pump) { return StatusText(1460 + pump); }
constexpr StatusText solventOf(int bottle) { return StatusText(1233 + bottle); }

// Modules of the liveness table.
enum class StatusModule { PumpA, PumpB, PumpC, PumpD, Oven, Detector, Sampler, Deriv };
constexpr int kStatusModules = 8;

// Groups of controls that follow a module's liveness.
enum class ControlSet { PumpA, PumpB, PumpC, PumpD, Oven, Detector, Sampler };

// The on/off indicators (the caption names what the button does next).
enum class Indicator { Oven, Degasser, Mixer, Deriv, MicroPump };

// Which optional modules are installed (read once from the settings).
struct PanelModules {
  int vuVersion = 1;  // 0: an edition without deuterium-lamp control
  bool extractionPump = false;
  bool cmcUnit = false;
  bool sampler = false;
};
// "VuVersion", "InstallCQPump", "InstallCMCPump", "InstallVarnekAS" of the settings key.
PanelModules readPanelModules();

// ---- decoders: the texts of one reported value ----
// Index 0..8 of the state table (-1 counts as stopped; anything else outside counts as alarm).
int pumpStateIndex(int state);
std::string pumpStateText(int state);
// Over- and under-pressure have texts; other alarm codes have none.
std::string pumpAlarmText(int state);
// A signed state byte below -1 (0x80..0xFE).
bool isPumpAlarm(int state);
bool isPumpRunning(int state);
// Factor of the pressure unit (0 MPa, 1 bar, 2 psi); an unknown unit counts as MPa.
double pressureUnitFactor(int unit);
std::string pressureUnitText(int unit);
// The pressure as shown: pump index 3 (the CMC pump) reports tenths, the others thousandths.
std::string pumpPressureText(int pump, std::int32_t raw, int state, int unit);
std::string flowText(std::int32_t raw);  // mL/min x 1000
std::string thousandthsText(std::int32_t raw, int decimals);
std::string valveText(int position);  // "Inject", "Load", "Error"
std::string quatRunText(int runState);
// The detector's packed status: wavelength in bits 0..9, the lamp change date (yymmdd) above.
int detectorWavelength(std::uint32_t packed);
std::string lampChangeDate(std::uint32_t packed);

// What the model needs of the program.
class StatusHost {
 public:
  virtual ~StatusHost() = default;
  // The current project's instrument conditions, looked up afresh on every use (the project
  // may be renamed or reloaded meanwhile); null when there is none.
  virtual const kv::InstCondRecord* conditions() = 0;
  virtual std::uint8_t address() = 0;
  // Queues commands on the paced send queue.
  virtual void send(const DownloadSteps& steps) = 0;
  // A control a person gives (the detector's zero): ahead of what waits in the queue.
  virtual void sendControl(const Command& c) { send({DownloadStep{c, 0}}); }
  // The pump-voltage signal switch of pump A (false) or the CMC pump (true).
  virtual void sendPumpVoltSwitch(bool cmc) = 0;
  // An audit line of a pump state change (texts as shown).
  virtual void logPumpState(char letter, const std::string& oldState, const std::string& newState,
                            const std::string& alarm) = 0;
  // The autosampler's queue, asked for by the instrument.
  virtual void sendSampleQueue() {}

  // ---- what the panel's commands need of the program ----
  // The current project's conditions to edit in place (the same record conditions() shows);
  // null when there is none.
  virtual kv::InstCondRecord* editableConditions() { return nullptr; }
  // The current project's whole record, whose conditions those are (for the chart view beside
  // the panel); null when there is none.
  virtual const kv::AnalysisRecord* currentRecord() { return nullptr; }
  // Writes the current project's conditions back into its project file; false when that
  // failed (or there is no project to write).
  virtual bool saveConditions() { return false; }
  // The main frame's pump switch (PUMPSTARTSTOP): action 1 start, 0 stop; pump 3 the CMC pump.
  virtual void pumpStartStop(int /*action*/, int /*pump*/) {}
  // The main frame's quaternary-unit switch (QUATSWITCH): part 0 degasser, 1 mixer.
  virtual void quatSwitch(bool /*on*/, int /*part*/) {}
  // An alarm text (GBK) for the alarm log and the audit trail (ALARMTEXT).
  virtual void alarmText(const std::string& /*gbk*/) {}
  // An audit line (GBK) with its event code.
  virtual void log(int /*code*/, const std::string& /*gbk*/) {}
  virtual bool anyChannelAcquiring() { return false; }
};

class StatusModel {
 public:
  static constexpr std::uint32_t kAliveMs = 5000;

  StatusModel(const plat::Clock& clock, StatusHost& host, PanelModules modules = {});

  // ---- status answers ----
  void OnPumpStatus(int pump, std::uint32_t flow, std::uint32_t pressure, int state, int wash);
  void OnCmcStatus(std::uint16_t temp, std::uint16_t flow, std::int16_t pressure, int state,
                   int wash, int tenPort, int sixPort, int tempState);
  void OnOvenStatus(int state, std::uint32_t temp);
  void OnDerivStatus(int channel, int state, std::uint32_t value);
  void OnDetectorStatus(std::uint32_t lampSeconds, std::uint32_t packed, std::uint32_t ignitions);
  void OnQuatGradStatus(int degasser, int mixer, int runState);
  void OnQuatGradRatio(std::uint32_t seconds, std::array<std::uint16_t, 4> proportions);
  void OnQuatGradGlp(std::uint32_t valveSeconds, std::uint32_t degasserSeconds,
                     std::uint32_t mixerSeconds);
  void OnSamplerGlp(int kind, std::uint32_t x, std::uint32_t y);
  void ShowInjectCounts(std::uint32_t total, std::uint32_t today);
  void OnExtractStatus(std::uint32_t seconds, std::uint32_t inject);
  void SetEnergies(std::uint32_t sample, std::uint32_t reference);

  // ---- maintenance and parameter answers: the copies, then the open dialog ----
  void OnPumpGlp(int pump, std::uint16_t bootCount, std::uint32_t powerOnSeconds);
  void OnPumpSealGlp(int pump, std::uint16_t leftVolume, std::uint16_t rightVolume,
                     std::uint32_t leftSeconds, std::uint32_t rightSeconds);
  void OnPumpCorrection(int pump, std::uint32_t a, std::uint32_t b, std::uint32_t c);
  void OnPumpProgParams(int pump, std::uint32_t program, std::uint16_t a, std::uint16_t b,
                        std::uint32_t offset);
  void OnOvenGlp(std::uint16_t valveTotal, std::uint16_t valveSincePowerOn,
                 std::uint32_t ovenSeconds, std::uint32_t powerOnSeconds);
  void OnOvenAuxGlp(std::uint32_t microPumpSeconds, std::uint32_t derivSeconds);
  void OnOvenParams(const std::array<std::uint16_t, 5>& values);
  void OnDetectorParams(std::uint32_t a, std::uint32_t b);
  void OnQuatGradDates(std::uint32_t valve, std::uint32_t degasser, std::uint32_t mixer);
  // The autosampler's instrument number (GBK, answer 0x86 kind 2).
  void SetSampleName(const std::string& gbk);
  const MaintenanceCopies& copies() const { return copies_; }
  // The open GLP, parameter and autosampler dialogs (see PanelDialogs).
  PanelDialogs& dialogs() { return dialogs_; }

  // ---- solvent bottles (one set for the program) ----
  // Reads the bottles' settings once, when the program's panels are set up.
  void LoadSolventSettings();
  // Every 60 s: the volumes written, the bottles below twice the limit warned.
  void onSolventTimer();
  // The solvent dialog was confirmed with these volumes and lower limit.
  void applySolventDialog(const std::array<int, 4>& actual, int lowerLimit);
  const SolventModel& solvent() const { return solvent_; }

  // Every 5 s: controls follow liveness (enabling a set again arms its re-send).
  void onLivenessTimer();
  bool isAlive(StatusModule m) const;

  // ---- the conditions summary ----
  // Section 0 all, 1 pumps, 2 oven, 3 detector, 5 CMC; unitLabel -1 sets every unit label.
  void UpdateConditionSummary(int section, int unitLabel);
  int GetPumpType() const;
  // 0 single wavelength, 1 time program, 2 scan; 0 without conditions.
  int GetDetectorMode() const;

  // ---- switches (shared by every panel) ----
  bool indicator(Indicator i) const;
  std::string indicatorCaption(Indicator i) const;
  // Inverts the oven, derivatisation or micro-pump flag; returns the new state.
  bool toggle(Indicator i);
  // The characteristic-wavelength scan was started: the summary says so until the next sample.
  void beginWaveScan();
  bool scanInProgress() const { return scanning_; }
  // Auto zero of the detector (0x81/0x26), start of the CMC unit's program (0x81/0x21).
  void SendDetectorZero();
  void StartCmcProgram();
  // The quaternary unit on (0x81/9) or off (0x81/0): after a cleaning, and by the cleaning
  // dialog.
  void SendQuatSwitch(bool on);

  // ---- what the panels show ----
  const std::string& text(StatusText t) const;
  // Every text that has been set so far (an empty one included).
  const std::map<StatusText, std::string>& texts() const { return texts_; }
  bool isRed(StatusText t) const;
  bool isEnabled(ControlSet s) const { return enabled_[std::size_t(s)]; }
  bool derivShown() const { return derivShown_; }
  // The CMC unit reported its column oven on (temperature state 1).
  bool cmcOvenOn() const { return cmcTempState_ == 1; }
  bool quatPresent() const { return quatPresent_; }
  int pumpState(int pump) const { return pumpState_[std::size_t(pump)]; }
  bool pumpRunningAt(int pump) const { return isPumpRunning(pumpState(pump)); }
  std::string pumpButtonCaption(int pump) const;
  bool GetPumpsRunning(bool* pumpB) const;
  bool IsSystemCleaning(int pump) const;
  bool IsPlungerWashing(int pump) const;
  bool IsPressureZero(int pump) const;
  bool anyPumpAlarm() const;
  int wavelength() const { return wavelength_; }
  std::uint32_t sampleEnergy() const { return sampleEnergy_; }
  std::uint32_t referenceEnergy() const { return referenceEnergy_; }
  const std::string& lampRunTime() const { return lampRunTime_; }
  const std::string& lampChangeDateText() const { return lampDate_; }
  int lampIgnitions() const { return ignitions_; }
  const PanelModules& modules() const { return modules_; }
  StatusHost& host() { return host_; }

  // Panels listen for changes (every answer, every timer step).
  int addListener(std::function<void()> f);
  void removeListener(int id);

  // Every panel forwards every answer, so each answer arrives once per open panel; only one
  // of those calls may act. A panel asks before it forwards: the first call of a round acts,
  // the others of the same round repeat it. A round ends when a panel calls again.
  bool claim(int kind, const void* panel);
  void forgetPanel(const void* panel);

 private:
  int tickIndex(StatusModule m) const { return int(m); }
  bool needsResend(StatusModule m, int flag) const;
  void stamp(StatusModule m);
  // A pump's answer (pump 0..3) without telling the panels.
  void updatePump(int pump, std::uint32_t flow, std::uint32_t pressure, int state, int wash);
  void enableSet(ControlSet s, int resendFlag, bool enable);
  void showDerivControls(bool show, bool compareFirst);
  void showQuatStatus(int section);
  void set(StatusText t, std::string s);
  Command controlCommand(std::uint8_t module, std::uint8_t sub);
  void changed();
  const kv::InstCondRecord* conditions() const { return host_.conditions(); }
  int pressureUnit() const;
  void showSolventVolume(int bottle);

  // The bottles' view of the pumps and the link.
  class SolventActions : public SolventModel::Actions {
   public:
    explicit SolventActions(StatusModel& m) : m_(m) {}
    int pumpState(int pump) const override { return m_.pumpState(pump); }
    void stopPump(int pump) override { m_.host_.pumpStartStop(0, pump); }
    void sendSolventWarning(int bottle) override;

   private:
    StatusModel& m_;
  };

  const plat::Clock& clock_;
  StatusHost& host_;
  PanelModules modules_;
  SolventActions solventActions_{*this};
  SolventModel solvent_{solventActions_};
  MaintenanceCopies copies_;
  PanelDialogs dialogs_;

  // Shared switches.
  bool ovenOn_ = false, derivOn_ = false, microPumpOn_ = false;
  bool degasserOn_ = false, mixerOn_ = false;
  int quatRunState_ = 0;

  std::array<int, 4> pumpState_{-1, -1, -1, -1};  // signed state bytes, -1 never reported
  std::array<int, 4> washState_{};
  std::array<bool, 4> pressureZero_{};
  bool quatPresent_ = false;
  bool scanning_ = false;

  std::array<std::optional<std::uint32_t>, kStatusModules> tick_{};
  std::array<bool, 7> resend_{};
  std::array<bool, 7> enabled_{};  // by ControlSet
  bool derivShown_ = false;
  int cmcTempState_ = 0;

  int wavelength_ = 254;
  std::uint32_t sampleEnergy_ = 0, referenceEnergy_ = 0;
  std::string lampRunTime_ = "00:00:00", lampDate_ = "2006-01-01";
  int ignitions_ = 0;
  std::string quatRunTime_ = "00:00:00";
  std::array<float, 4> quatRatio_{50.0f, 50.0f, 0.0f, 0.0f};

  std::map<StatusText, std::string> texts_;
  std::map<StatusText, bool> red_;

  plat::Listeners listeners_;
  std::map<int, std::vector<const void*>> rounds_;
};

}  // namespace inst
