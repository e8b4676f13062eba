#pragma once
// The pump-cleaning windows: the system-cleaning dialog in its two modes, the three-step
// advanced cleaning wizard, the plunger-rod window that repeats its cleaning while it exists
// (shown or hidden), and the cleaning-log viewer.
#include <functional>
#include <memory>

#include "instrument/pump_cleaning.h"
#include "instrument/ui/alarm_log_dlg.h"
#include "plat/ui/dialog.h"
#include "plat/ui/property_sheet.h"

// CSysCleanDlg (235).
class CSysCleanDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Flow = 1022,
    FlowLabel = 1063,
    FlowUnit = 1153,
    Time = 1090,
    TimeLabel = 1154,
    TimeUnit = 1156,
    Clean = 3,
    Advanced = 4,
    Log = 5,
  };
  CSysCleanDlg(inst::StatusModel& status, int pump, bool systemMode, bool quaternary,
               QWidget* parent = nullptr);
  inst::SysCleanModel& model() { return model_; }
  // Plunger mode's "高级清洗": the panel shows its plunger-rod window after this dialog closed.
  std::function<void()> showPlungerWindow;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  void clean();
  void advanced();
  void showLog();
  inst::StatusModel& status_;
  inst::SysCleanModel model_;
};

// CAdvPumpCleanPage (264): one step of the advanced cleaning.
class CAdvPumpCleanPage : public plat::ui::PropertyPage {
 public:
  enum class Control { Instruction = 1133, Progress = 1134, Flow = 1022, Time = 1090, Clean = 3 };
  CAdvPumpCleanPage(inst::StatusModel& status, int step, int pump);
  inst::AdvCleanStep& step() { return step_; }
  void poll();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onSetActive() override;
  void onDestroyWindow() override;
  void onTimer(int id) override;

 private:
  void clean();
  void refresh();
  inst::AdvCleanStep step_;
  int pump_;
};

// CAdvPumpCleanSheet: the three steps as a wizard.
class CAdvPumpCleanSheet : public plat::ui::PropertySheet {
 public:
  CAdvPumpCleanSheet(inst::StatusModel& status, int pump, QWidget* parent = nullptr);
  CAdvPumpCleanPage& step(int i) { return *pages_[std::size_t(i)]; }
  // Cancel: while a step cleans, asks first (62405); No keeps the wizard, Yes stops the pump.
  void cancel();

 protected:
  // Enter and Escape never end the wizard.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool mayCancel();
  std::vector<std::unique_ptr<CAdvPumpCleanPage>> pages_;
};

// CGanAdvCleanDlg (267): modeless, one per status panel.
class CGanAdvCleanDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Time = 1090,
    Interval = 1091,
    Auto = 1058,
    Progress = 1134,
    Clean = 3,
    Hide = 1100  // its text keeps the key it has always had (txt::instrument::hideButton)
  };
  CGanAdvCleanDlg(inst::StatusModel& status, QWidget* parent = nullptr);
  ~CGanAdvCleanDlg() override;
  inst::PlungerCycle& cycle() { return cycle_; }
  // The window asks to go ("取消" or the close box); the panel destroys it.
  std::function<void()> onDestroyRequest;
  void poll();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onCancel() override;
  void onOK() override {}
  void onTimer(int id) override;

 private:
  void clean();
  void refresh();
  inst::PlungerCycle cycle_;
  int autoStart_ = 1;
};

// CCleanLogDlg (312): the cleaning lines of the log, by pump.
class CCleanLogDlg : public CAlarmLogDlg {
 public:
  enum class Control { PumpA = 1058, PumpB = 1059, Plunger = 1060, Cmc = 1061 };
  // `classBit`: 0 pump A, 1 pump B, 2 plunger rods, 3 CMC pump: the one box ticked at first.
  CCleanLogDlg(std::string path, int classBit, QWidget* parent = nullptr);
  std::uint32_t mask() const { return mask_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  std::vector<inst::AlarmLogRow> rows() const override;

 private:
  std::uint32_t mask_;
};
