#pragma once
// CExtractPumpPage (dialog 387 "萃取泵"): the extraction pump's flow, its mode and its program of
// valve switches and flows, over an ExtractPumpModel.
#include "instcond/texts.h"
#include "instcond/ui/program_page.h"

class CExtractPumpPage : public CProgramPage {
 public:
  static constexpr int kDialogId = 387;
  static constexpr int kPressurePump = 2;
  static constexpr int kWizardBack = 228;

  explicit CExtractPumpPage(kv::ExtractPumpModel& model);

  kv::ExtractPumpModel& model() { return model_; }

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onSetActive() override;
  int onWizardBack() override;
  bool onWizardFinish() override;
  std::intptr_t onQuerySiblings(std::intptr_t w, std::intptr_t l) override;

 protected:
  plat::TextId columnTitles() const override { return txt::instcond::extractProgramColumns; }
  void enableForMode() override;

 private:
  kv::ExtractPumpModel& model_;
  bool finishPressed_ = false;
};
