#pragma once
// The integration-parameter page of an analysis method. It edits the integration settings of a
// MethodModel that the host owns and shares with the other method pages.
#include <QString>

#include "methods/method_model.h"
#include "plat/ui/wizard_page.h"

namespace kv {
class MethodLibrary;
}

class CAnalysisPage2;

class CAnalysisPage1 : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 143;
  enum class Control {
    Name = 1008,
    Slope = 1056,
    Drift = 1019,
    MinWidth = 1009,
    MinArea = 1011,
    MinHeight = 1014,
    HeightRatio = 1022,
    Separation = 1023,
    Resolution = 1024,
    LockTime = 1018,
    StopTime = 1020,
    VarParamTime = 1021,
    UseHandEvents = 1015,
    ZeroValue = 1025,
    UseZero = 1016,
    FindNegPeaks = 1026,
    MinNegHeight = 1027,
    TailMode = 1057,
    Advanced = 1028,
    ChooseMethod = 1043,
    Defaults = 1017,
    ResolutionLabel = 1063,
    VarTimeLabel = 1153,
    ZeroLabel = 1154,
    ZeroUnit = 1156,
    VarTimeUnit = 1157,
    TailLabel = 1158,
  };

  explicit CAnalysisPage1(kv::MethodModel& model);

  void SetQuantPage(CAnalysisPage2* page) { quantPage_ = page; }
  // The result panel and the wizard offer the "..." choice of a stored method.
  void EnableMethodChoice() { methodChoice_ = true; }
  // The library the name check and the method choice consult (none: no duplicate check).
  void setLibrary(const kv::MethodLibrary* library) { library_ = library; }

  // "缺省参数"; with `resetQuant` the quantitation page is reset too.
  void SetDefaults(bool resetQuant);
  void UpdateControls();
  void SaveControls();
  // Not empty and not held by the library; a refusal says why and focuses the name.
  bool ValidateName();
  // The "uv" labels take the next smaller unit of the signal (only the first time).
  void setSignalUnit(std::string_view unit);
  void toggleAdvanced();
  bool advancedShown() const { return advanced_; }

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onApply() override;
  int onWizardNext() override;
  int onWizardBack() override;

 private:
  void chooseMethod();

  kv::MethodModel& model_;
  CAnalysisPage2* quantPage_ = nullptr;
  const kv::MethodLibrary* library_ = nullptr;
  bool methodChoice_ = false;
  bool advanced_ = false;
};
