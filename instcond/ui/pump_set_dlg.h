#pragma once
// CPumpSetDlg: the settings of pump A or pump B on the current project's conditions (mode, this
// pump's initial flow, the total flow, the gradient program, the pressure limits), sent to the
// instrument on OK. A shell over kv::PumpSetModel; the program's steps are edited on the
// condition pages and shown here.
#include "instcond/pump_set_model.h"
#include "plat/ui/dialog.h"

namespace inst {
class StatusModel;
}

class CPumpSetDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    ModeGroup = -2,  // unnumbered in the template
    Isocratic = 1052,
    Binary = 1053,
    Quaternary = 1054,
    PumpFlow = kv::kPumpSetFlowEdit,
    TotalFlowTitle = 1154,
    TotalFlow = 1014,
    Steps = 1073,
    LowLimit = 1008,
    HighLimit = 1009,
    Unit = 1071,
    SetLimits = 1046,
  };
  // Loads the current conditions of the status model's project for pump 0 (A) or 1 (B).
  CPumpSetDlg(QWidget* parent, inst::StatusModel& status, int pump);

  kv::PumpSetModel& model() { return model_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void showMode();
  void fillSteps();
  // "设置": this pump's pressure limits.
  void sendLimits();

  inst::StatusModel& status_;
  kv::PumpSetModel model_;
};

// 1296 and 1297 of the status panel: the dialog of an installed pump on the current project's
// conditions. After OK they take the dialog's values; after Cancel only changed pressure limits
// (its "设置" may have sent them). Either way a change is written back to the project.
void openPumpSettings(QWidget* parent, inst::StatusModel& status, int pump);
