#pragma once
// CCmcOvenPage (dialog 403 "CMC柱箱参数"): the CMC column oven's temperature, whether it starts
// with the instrument, and the on/off button (an image button in check-box mode) that shows the
// oven's state and switches it to what it shows.
#include "instcond/cmc_oven_model.h"
#include "instcond/ui/image_button.h"
#include "plat/ui/wizard_page.h"

class CCmcOvenPage : public plat::ui::CWizardDlgPage {
 public:
  static constexpr int kDialogId = 403;
  enum class Control { OvenTemp = 1070, AutoStart = 1058, Oven = 2303, OvenLabel = -70 };
  static constexpr int kOvenOnIcon = 305, kOvenOffIcon = 306;
  static constexpr int kWizardBack = 400;

  explicit CCmcOvenPage(kv::CmcOvenModel& model);

  kv::CmcOvenModel& model() { return model_; }
  // The state the oven button shows (the status panel sets it before the page runs alone).
  void SetOvenState(bool on);
  kv::CImageButton* ovenButton() const { return oven_; }
  // A click on the oven button.
  void OnOvenClicked();
  bool SaveControls();
  // Members to controls (a condition loaded into a sheet whose page is shown).
  void UpdateControls();

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onKillActive() override;
  bool onSetActive() override;
  int onWizardBack() override { return kWizardBack; }
  bool onWizardFinish() override;
  std::intptr_t onQuerySiblings(std::intptr_t w, std::intptr_t l) override;
  void onDestroyWindow() override;
  void onOK() override;

 private:
  kv::CmcOvenModel& model_;
  kv::CImageButton* oven_ = nullptr;
  int autoStart_ = 0;
  bool finishPressed_ = false;
};
