#pragma once
// CPumpWnd: the pump part of a condition page over a PumpModel, shared by the condition page
// (dialog 227) and the status panel's pump dialog (242): pump control mode, the gradient program
// with its step editor, list and plot, the quaternary unit's initial proportions and the pressure
// limits. The texts of the part are the same on both dialogs ("pump.<control>").
#include <vector>

#include "instcond/pump_model.h"
#include "instcond/ui/gradient_pic.h"
#include "plat/ui/form_description.h"
#include "plat/ui/wizard_page.h"
#include "plat/ui/window_classes.h"

class CPumpWnd : public plat::ui::CWizardPage {
 public:
  enum class Control {
    Isocratic = 1052,
    Binary = 1053,
    Quaternary = 1054,
    TotalFlow = 1014,
    TotalFlowTitle = 1154,
    LowLimit = 1008,
    HighLimit = 1009,
    Unit = 1071,
    SetLimits = 1046,
    PressureAdjust = 1047,
    StepTime = 1007,
    Function = 1055,
    PctA = 1010,
    PctB = 1011,
    PctC = 1012,
    PctD = 1013,
    Add = 1038,
    Modify = 2170,
    Delete = 1039,
    Clear = 1050,
    Load = 3,
    Save = 32792,
    Steps = 1074,
    Plot = 1073,
    RatioA = 1343,
    RatioB = 1344,
    RatioC = 1345,
    RatioD = 1346,
    ModeGroup = -20,
    LimitGroup = -21,
    GradientGroup = -22,
    RatioGroup = -23,
  };

  CPumpWnd(int dialogId, kv::PumpModel& pump);

  kv::PumpModel& pump() { return pump_; }
  // The pump the page's pressure buttons address: -1 (all pumps) on the condition page.
  virtual int GetPumpIndex() const { return -1; }

  // Members to controls of the pump part (nothing while the page has no controls).
  void UpdateControls();
  // The step list and the plot from the table.
  void FillStepList();
  kv::CGradientPic* plot() const { return plot_; }
  plat::ui::CMyXTListCtrl* stepList() const { return list_; }

  // The buttons' actions (also reached through the controls).
  void StoreStep(bool modify);
  void DeleteSelectedStep();
  void OnClearSteps();
  void OnLoadProgram();
  void OnSaveProgram();
  virtual void OnSetLimits();
  void OnPressureAdjust();
  void OnStepSelected(int row);

 protected:
  // The rows of the pump part, for the deriving page's description.
  std::vector<plat::ui::ControlRow> pumpRows();
  bool onInitDialog() override;
  void EnableForMode();

 private:
  void showPercents(kv::PercentSet set);
  void typed(kv::PercentSet set, int column, const QString& text);
  std::optional<std::size_t> selectedRow() const;

  kv::PumpModel& pump_;
  kv::CGradientPic* plot_ = nullptr;
  plat::ui::CMyXTListCtrl* list_ = nullptr;
};
