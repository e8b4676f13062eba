#pragma once
// CWizardSheet: the new-project wizard and the properties sheet of a project or a chromatogram
// file. Both show the project's description, the analysis-method pages and the
// instrument-condition pages over one record; the wizard adds its steps (choose a method,
// choose a condition, end) and detours through the method and condition pages when one is made
// on the way, which it then stores in its library.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "instcond/condition_sheet.h"
#include "instcond/ui/cmc_oven_page.h"
#include "instcond/ui/cmc_page.h"
#include "instcond/ui/extract_pump_page.h"
#include "instcond/ui/vu_inst_page.h"
#include "instcond/ui/vu_inst_page2.h"
#include "methods/method_model.h"
#include "methods/ui/component_page.h"
#include "methods/ui/event_page.h"
#include "methods/ui/integration_page.h"
#include "methods/ui/quant_page.h"
#include "project/project_store.h"
#include "wizard/ui/wizard_pages.h"

class CAnalysisView;
class CInstView;

class CWizardSheet : public plat::ui::CMyPropertySheet {
 public:
  // Sheet indices of the pages the wizard's steps lead to.
  static constexpr int kChooseMethodIndex = 1, kChooseConditionIndex = 2;
  static constexpr int kFirstMethodIndex = 4, kFirstConditionIndex = 8;

  // The libraries the choices list and new methods and conditions go to (either may be null:
  // nothing listed, nothing stored).
  struct Libraries {
    CAnalysisView* methods = nullptr;
    CInstView* conditions = nullptr;
  };

  // wizard: the new-project wizard; otherwise the properties sheet. carryExtra: the method's
  // extra block goes through the edit (the record's head flag byte is 1).
  CWizardSheet(const QString& caption, Libraries libraries, QWidget* parent = nullptr,
               int firstPage = 0, bool wizard = true, bool carryExtra = false);
  ~CWizardSheet() override;

  void SetDetectorConfig(const std::uint8_t config[16]);
  void SetExistingProjects(std::vector<std::string> names);
  void SetPumpType(int config);
  void AddExtractPumpPage(bool installed);
  void AddCmcPages(bool installed);

  // Properties: the record into the pages, with the sampling period the method pages show.
  void LoadRecord(const kv::AnalysisRecord& record, int samplingPeriodMs);
  // Properties of a project: the condition page offers a stored condition.
  void EnableCondChoice() { condition_.EnableCondChoice(); }
  void LoadAnalysisParam(const kv::AnalysisParam& method);
  void LoadInstCond(const kv::InstCondRecord& conditions);
  kv::AnalysisParam BuildAnalysisParam();
  kv::InstCondRecord BuildInstCond();

  // After Finish: the new project, its method and condition copied from the libraries by the
  // chosen names (defaults for a name the library no longer holds).
  kv::AnalysisRecord newProjectRecord();
  kv::StoreStatus StoreProject(kv::ProjectStore& store);

  // Made on the way: a method finished on page 146, a condition on the last condition page.
  void SaveNewMethod();
  void SaveNewInstCond();
  std::vector<QString> methodNames() const;
  std::vector<QString> conditionNames() const;

  CAddProjectPage& projectPage() { return addProject_; }
  CChooseAnalysisPage& methodChoicePage() { return chooseMethod_; }
  CChooseInstPage& conditionChoicePage() { return chooseCondition_; }
  CFinishPage& finishPage() { return finish_; }
  CAnalysisPage1& methodPage1() { return page1_; }
  CAnalysisPage4& methodPage4() { return page4_; }
  CVuInstPage& conditionPage() { return condition_; }
  CVuInstPage2& detectorPage() { return detector_; }
  CExtractPumpPage* extractPage() { return extract_.get(); }
  CCmcOvenPage* cmcOvenPage() { return cmcOven_.get(); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void addPages(bool wizard);

  Libraries libraries_;
  bool carryExtra_;
  std::vector<std::uint8_t> extra_;  // the loaded method's extra block, carried through
  std::uint8_t detectorConfig_[16] = {};
  bool extractAdded_ = false;
  bool cmcAdded_ = false;

  kv::MethodModel methodModel_;
  kv::ConditionSheetModel conditionModel_;
  CAddProjectPage addProject_;
  CChooseAnalysisPage chooseMethod_{*this};
  CChooseInstPage chooseCondition_{*this};
  CFinishPage finish_;
  CAnalysisPage1 page1_{methodModel_};
  CAnalysisPage2 page2_{methodModel_};
  CAnalysisPage3 page3_{methodModel_};
  CAnalysisPage4 page4_{methodModel_};
  CVuInstPage condition_{conditionModel_.condition};
  CVuInstPage2 detector_{conditionModel_.detector};
  std::unique_ptr<CExtractPumpPage> extract_;
  std::unique_ptr<CCmcPage> cmc_;
  std::unique_ptr<CCmcOvenPage> cmcOven_;
};
