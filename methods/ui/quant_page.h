#pragma once
// The quantitation-parameter page of an analysis method: basis, method, calibration, the
// content-unit conversion and its formula. Edits the quantitation settings of the host's
// MethodModel.
#include <vector>

#include "methods/calibration_catalog.h"
#include "methods/method_model.h"
#include "plat/ui/wizard_page.h"

class CAnalysisPage3;

class CAnalysisPage2 : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 144;
  enum class Control {
    Area = 1021,
    Height = 1022,
    PpmToMgm3 = 1246,
    SampleType = 1361,
    ResetUnit = 1358,
    Normalization = 1023,
    CorrectedNormalization = 1024,
    InternalStandard = 1025,
    ExternalStandard = 1026,
    IndexMethod = 1027,
    Calibration = 1056,
    CalibrationWindow = 40020,
    IstdAmount = 1058,
    SampleAmount = 1057,
    CurUnit = 1355,
    RealUnit = 1356,
    UnitGroupToggle = 1043,
    Dilution = 1357,
    ConvFactor = 1360,
    Volume = 1238,
    SampleUnit = 1359,
    SampleUnitMl = 1362,
    VolumeUnit = 1054,
    ShowFormula = 1044,
    UnitGroup = 1063,
    // Unnumbered in the template.
    BasisGroup = -2,
    MethodGroup = -3,
  };

  explicit CAnalysisPage2(kv::MethodModel& model);

  void SetComponentPage(CAnalysisPage3* page) { componentPage_ = page; }
  // The calibrations the page offers (the main frame's list); a page already shown lists them
  // at once, its choice kept.
  void setCalibrations(std::vector<kv::CalibrationEntry> catalog);

  void ResetQuantDefaults();
  void UpdateControls();
  // False when a value is refused (its message shown).
  bool SaveControls();

  // What the controls do, also for scripted use.
  void chooseMethod(int method);
  void chooseCalibration(int index);
  void setResetUnit(bool on);
  void chooseRealUnit(int unit);
  QString formulaText() const;

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onSetActive() override;
  bool onKillActive() override { return SaveControls(); }
  void onDestroyWindow() override { SaveControls(); }

 private:
  void loadMirrors();
  void storeMirrors();
  void fillCalibrations();
  void refreshUnits();

  kv::MethodModel& model_;
  CAnalysisPage3* componentPage_ = nullptr;
  std::vector<kv::CalibrationEntry> catalog_;
  std::vector<plat::gbk> choices_;
  bool refreshPending_ = false;
  bool unitGroupShown_ = true;
  // The data exchange works on ints; the model keeps the record's widths.
  int basis_ = 0, ppm_ = 0, sampleType_ = 0, resetUnit_ = 0, method_ = 0, curUnit_ = 0,
      realUnit_ = 0, sampleUnit_ = 0, volumeUnit_ = 0;
};
