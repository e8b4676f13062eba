#pragma once
// CVuInstPage2: the detector page (dialog 228) over a DetectorModel: the mode, wavelength,
// response time, scan range, step and signal, the ten-row time program with its plot, and the
// two blank corrections. Second page of the condition sheet and the project wizard; alone (from
// the status panel) its OK checks the blank corrections and sends the detector settings.
#include "instcond/detector_model.h"
#include "instcond/ui/wave_prog_pic.h"
#include "plat/ui/grid.h"
#include "plat/ui/wizard_page.h"

class CVuInstPage2 : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 228;
  enum class Control {
    Single = 1077,
    Program = 1078,
    Scan = 1079,
    Wavelength = 1069,
    Response = 1126,
    ScanEnd = 1004,
    ScanStart = 1005,
    ScanStep = 1006,
    Absorbance = 2109,
    Energy = 2110,
    Grid = 1080,
    Plot = 1081,
    UpdateProgram = 1044,
    ClearProgram = 1045,
    DeleteStep = 2170,
    ProgramBlank = 1046,
    ScanBlank = 1047,
    ModeGroup = -40,
    ProgramGroup = -41,
    ScanGroup = -42,
  };
  static constexpr int kProgramBlankTimer = 1;
  // Wizard steps: back to the condition page, on to the extraction-pump or the CMC page.
  static constexpr int kWizardBack = 227;
  static constexpr int kWizardExtract = 387;
  static constexpr int kWizardCmc = 400;

  explicit CVuInstPage2(kv::DetectorModel& model);

  kv::DetectorModel& model() { return model_; }
  void SetStandalone() { standalone_ = true; }
  void LoadInstCond(const kv::InstCondRecord& r) { model_.loadInstCond(r); }
  void SaveInstCond(kv::InstCondRecord& r) const { model_.saveInstCond(r); }

  void UpdateControls();
  bool SaveControls();
  plat::ui::Grid* grid() const { return grid_; }
  kv::CWaveProgPic* plot() const { return plot_; }

  void OnUpdateProgram();
  void OnClearProgram();
  void OnDeleteStep();
  void OnProgramBlank();
  void OnScanBlank();
  // One poll of the frame's per-wavelength values (timer 1).
  void pollProgramBlanks();

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onApply() override;
  bool onKillActive() override;
  bool onSetActive() override;
  int onWizardBack() override;
  int onWizardNext() override;
  bool onWizardFinish() override;
  std::intptr_t onQuerySiblings(std::intptr_t w, std::intptr_t l) override;
  void onDestroyWindow() override;
  void onOK() override;
  void onTimer(int id) override;

 private:
  void showGrid();
  void takeGridEdits();
  void selectCombos();

  kv::DetectorModel& model_;
  plat::ui::Grid* grid_ = nullptr;
  kv::CWaveProgPic* plot_ = nullptr;
  bool standalone_ = false;
  bool finished_ = false;
};
