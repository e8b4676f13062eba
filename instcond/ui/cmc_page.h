#pragma once
// CCmcPage (dialog 400 "设置CMC"): the CMC pump's initial flow, the initial valve positions, the
// start signal, the work mode and the CMC program, over a CmcModel. A valve step takes its value
// from combo 1494 (INJECT, LOAD), a CMC-pump step from edit 1014, shown in the same place.
#include "instcond/texts.h"
#include "instcond/ui/program_page.h"

class CCmcPage : public CProgramPage {
 public:
  static constexpr int kDialogId = 400;
  static constexpr int kPressurePump = 3;
  enum class Control {
    SixPort = 1493,
    TenPort = 1492,
    ValveState = 1494,
    StartHeight = 1490,
    EndHeight = 1481,
    StartTime = 1181,
    SignalGroup = -60,
  };
  static constexpr int kWizardBack = 228;
  static constexpr int kWizardNext = 403;

  explicit CCmcPage(kv::CmcModel& model);

  kv::CmcModel& model() { return model_; }

  plat::ui::FormDescription describe() override;
  int onWizardBack() override { return kWizardBack; }
  int onWizardNext() override;

 protected:
  plat::TextId columnTitles() const override { return txt::instcond::cmcProgramColumns; }
  void enableForMode() override;
  void showValueControl() override;
  void toPage() override;
  void fromPage() override;

 private:
  kv::CmcModel& model_;
  int startHeight_ = 0, endHeight_ = 0;
};
