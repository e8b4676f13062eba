#pragma once
// The base of the extraction-pump page (dialog 387) and the CMC page (400): a pump program of
// at most 255 steps keyed by (time, operation) with its step editor and numbered list, ".cgr"
// program files, the pressure limits and their "设置", and the page's two uses: inside a sheet it
// only stores, alone (from the status panel) its OK sends.
#include <optional>
#include <vector>

#include "plat/core/text_id.h"
#include "instcond/pump_program_model.h"
#include "plat/ui/form_description.h"
#include "plat/ui/wizard_page.h"
#include "plat/ui/window_classes.h"

class CProgramPage : public plat::ui::CWizardDlgPage {
 public:
  enum class Control {
    Mode0 = 1052,
    Mode1 = 1053,
    Flow = 1068,
    StepTime = 1007,
    Operation = 1055,
    StepValue = 1014,
    LowLimit = 1008,
    HighLimit = 1009,
    Unit = 1071,
    SetLimits = 1046,
    PressureAdjust = 1047,
    PressureLabel = 1063,
    Add = 1038,
    Modify = 2170,
    Delete = 1039,
    Clear = 1050,
    Load = 3,
    Save = 32792,
    Steps = 1074,
    ModeGroup = -50,
    ProgramGroup = -51,
    PressureGroup = -52,
  };

  CProgramPage(int dialogId, kv::PumpProgramModel& model, int pressurePump);

  plat::ui::CMyXTListCtrl* stepList() const { return list_; }
  void FillStepList();
  void StoreStep(bool modify);
  void DeleteSelectedStep();
  void OnClearSteps();
  void OnLoadProgram();
  void OnSaveProgram();
  void OnSetLimits();
  void OnStepSelected(int row);
  // Controls to members; false when an entry was refused.
  bool SaveControls();
  // Members to controls, and back (false when an entry was refused).
  void showMembers();
  bool takeMembers();

  bool onInitDialog() override;
  bool onKillActive() override;
  void onDestroyWindow() override;
  // Alone: the page's settings go to the instrument and the dialog closes. Inside a sheet the
  // page only keeps its entries.
  void onOK() override;

 protected:
  // The rows of the program editor, list and pressure group, after the page's own rows.
  std::vector<plat::ui::ControlRow> programRows(plat::ui::ControlRow valueRow,
                                                std::optional<plat::ui::ControlRow> valveRow);
  // The list's titles (a string with '|').
  virtual plat::TextId columnTitles() const = 0;
  virtual void enableForMode() = 0;
  // The editor after a row was selected or the operation changed.
  virtual void showValueControl() {}
  virtual QString operationText(int operation) const;
  // Members the controls cannot show directly go through members of the page.
  virtual void toPage() {}
  virtual void fromPage() {}

 private:
  std::optional<std::size_t> selectedRow() const;

  kv::PumpProgramModel& model_;
  int pressurePump_;
  plat::ui::CMyXTListCtrl* list_ = nullptr;
};
