#pragma once
// CInstSheet: the sheet in which one instrument condition is made or edited: the condition and
// detector pages always, the extraction-pump page and the two CMC pages when their modules are
// installed. The mapping between the pages and the record is the widget-free
// ConditionSheetModel; the sheet collects the pages' entries before it builds the record.
#include <memory>

#include "instcond/condition_sheet.h"
#include "instcond/ui/cmc_oven_page.h"
#include "instcond/ui/cmc_page.h"
#include "instcond/ui/extract_pump_page.h"
#include "instcond/ui/vu_inst_page.h"
#include "instcond/ui/vu_inst_page2.h"
#include "plat/ui/wizard_page.h"

class CInstSheet : public plat::ui::CMyPropertySheet {
 public:
  // With `okCheck` the condition page refuses an empty name or one the library holds (a new
  // condition).
  CInstSheet(const QString& caption, bool okCheck, QWidget* parent = nullptr, int firstPage = 0);
  ~CInstSheet() override;

  void SetPumpConfig(int config) { model_.setPumpConfig(config); }
  void AddExtractPumpPage(bool add);
  void AddCmcPages(bool add);
  // Record to pages (tables emptied first); pages already shown are refreshed.
  void LoadPages(const kv::InstCondRecord& r);
  // The pages' entries to a fresh record.
  kv::InstCondRecord BuildRecord();
  // A sheet that may only show its condition: OK is disabled.
  void setViewOnly(bool on);

  kv::ConditionSheetModel& model() { return model_; }
  CVuInstPage& conditionPage() { return *condition_; }
  CVuInstPage2& detectorPage() { return *detector_; }
  CExtractPumpPage* extractPage() { return extract_.get(); }
  CCmcPage* cmcPage() { return cmc_.get(); }
  CCmcOvenPage* cmcOvenPage() { return cmcOven_.get(); }

 private:
  kv::ConditionSheetModel model_;
  std::unique_ptr<CVuInstPage> condition_;
  std::unique_ptr<CVuInstPage2> detector_;
  std::unique_ptr<CExtractPumpPage> extract_;
  std::unique_ptr<CCmcPage> cmc_;
  std::unique_ptr<CCmcOvenPage> cmcOven_;
};
