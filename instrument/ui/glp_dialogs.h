#pragma once
// The maintenance (GLP) dialogs of the status panel: the counters a module keeps of its use,
// and the resets that tell it a part was replaced. The pumps', lamp's, oven's and quaternary
// unit's resets ask for the administrator password (the dialog out of sight meanwhile) and
// carry today's date; the autosampler's replacements do not. Each dialog receives the module's
// answers while it is open (inst::PanelDialogs).
#include <array>
#include <functional>
#include <string>

#include "instrument/maintenance_commands.h"
#include "instrument/panel_dialogs.h"
#include "instrument/status_model.h"
#include "plat/ui/dialog.h"

// What the maintenance dialogs need besides the status model: the administrator gate (tests
// answer it) and today's date.
struct GlpContext {
  inst::StatusModel& status;
  std::function<bool(QWidget*)> gate;  // empty: the password dialog
  bool passes(QWidget* parent) const;
  void send(const inst::Command& c) const;
  std::int32_t today() const;
};

// What the maintenance dialogs share: their context and the guarded reset.
class GlpDialog : public plat::ui::Dialog {
 protected:
  GlpDialog(GlpContext context, QWidget* parent) : Dialog(parent), context_(std::move(context)) {}
  std::uint8_t address() const { return context_.status.host().address(); }
  void send(const inst::Command& c) const { context_.send(c); }
  // The administrator's password with the dialog out of sight, then the reset built for today's
  // date. False, and nothing sent, when the password is refused.
  bool resetGuarded(const std::function<inst::Command(std::int32_t today)>& command);

 private:
  GlpContext context_;
};

// CPumpGlpDlg (257).
class CPumpGlpDlg : public GlpDialog, public inst::PumpGlpTarget {
 public:
  enum class Control {
    PowerOnTime = 1111,
    BootCount = 1127,
    LeftSealTime = 1150,
    LeftSealVolume = 1154,
    RightSealTime = 1152,
    RightSealVolume = 1156,
    Clear = 3,
    ReplaceLeft = 5,
    ReplaceRight = 6,
  };
  CPumpGlpDlg(GlpContext context, int pump, QWidget* parent = nullptr);
  int pump() const { return pump_; }
  const inst::PumpCounters& counters() const { return counters_; }
  void SetCounters(int pump, const inst::PumpCounters& counters) override;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  void reset(inst::PumpPart part);
  void redraw();
  int pump_;
  inst::PumpCounters counters_;
};

// CLampGlpDlg (258).
class CLampGlpDlg : public GlpDialog, public inst::LampGlpTarget {
 public:
  enum class Control { ChangeDate = 1114, RunTime = 1115, Ignitions = 1116, Clear = 3 };
  explicit CLampGlpDlg(GlpContext context, QWidget* parent = nullptr);
  void SetCounters(const std::string& changeDate, const std::string& runTime,
                   int ignitions) override;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  void redraw();
  std::string date_ = "2006-01-01", runTime_ = "00:00:00";
  int ignitions_ = 0;
};

// COvenGlpDlg (259).
class COvenGlpDlg : public GlpDialog, public inst::OvenGlpTarget {
 public:
  enum class Control {
    OvenTime = 1118,
    PowerOnTime = 1119,
    ValveTotal = 1120,
    ValveSincePowerOn = 1117,
    DerivTime = 1121,
    MicroPumpTime = 1122,
    DerivLabel = 1063,
    MicroPumpLabel = 1153,
    ReplaceOven = 3,
    ReplaceDeriv = 4,
    ReplaceMicroPump = 5,
  };
  explicit COvenGlpDlg(GlpContext context, QWidget* parent = nullptr);
  void SetCounters(const std::string& ovenTime, const std::string& powerOnTime, int valveTotal,
                   int valveSincePowerOn) override;
  void SetAuxTimes(const std::string& microPumpTime, const std::string& derivTime) override;
  void SetDerivShown(bool shown) { derivShown_ = shown; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  void reset(int part);
  void redraw();
  std::string ovenTime_ = "00:00:00", powerOnTime_ = "00:00:00", microPumpTime_ = "00:00:00",
              derivTime_ = "00:00:00";
  int valveTotal_ = 0, valveSincePowerOn_ = 0;
  bool derivShown_ = false;
};

// CSamplerGlpDlg (260): the replacements are sent at once, without password.
class CSamplerGlpDlg : public GlpDialog, public inst::SamplerGlpTarget {
 public:
  enum class Control {
    InstrumentNumber = 1506,
    SyringeVolume = 1505,
    InjectionValve = 1121,
    SyringeValve = 1122,
    SecondSyringeValve = 1504,
    ReplaceSyringe = 1500,
    ReplaceInjectionValve = 1501,
    ReplaceSyringeValve = 1502,
    ReplaceSecondSyringeValve = 1503,
  };
  explicit CSamplerGlpDlg(GlpContext context, QWidget* parent = nullptr);
  // Stored; the dialog keeps showing what it held when it opened.
  void SetCounters(int syringeVolume, int injectionValve, int syringeValve,
                   int secondSyringeValve) override;
  void SetInstrumentNumber(const std::string& gbk) { number_ = gbk; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  std::string number_;
  std::array<int, 4> counts_{};
};

// CQuatGradGlpDlg (351): run time and change date of the proportional valve, degasser and
// mixer. Asks for the dates when it opens.
class CQuatGradGlpDlg : public GlpDialog, public inst::QuatGradGlpTarget {
 public:
  enum class Control {
    ValveTime = 1111,
    DegasserTime = 1338,
    MixerTime = 1339,
    ValveDate = 1340,
    DegasserDate = 1341,
    MixerDate = 1342,
    ReplaceValve = 1335,
    ReplaceDegasser = 1336,
    ReplaceMixer = 1337,
  };
  explicit CQuatGradGlpDlg(GlpContext context, QWidget* parent = nullptr);
  void SetRunTimes(const std::string& valve, const std::string& degasser,
                   const std::string& mixer) override;
  void SetChangeDates(int valve, int degasser, int mixer) override;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  void reset(int part);
  void redraw();
  std::array<std::string, 3> times_{"00:00:00", "00:00:00", "00:00:00"};
  std::array<std::string, 3> dates_{"2000-01-01", "2000-01-01", "2000-01-01"};
};
