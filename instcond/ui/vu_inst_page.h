#pragma once
// CVuInstPage: the condition page (dialog 227), the first page of every condition sheet and of
// the project wizard: name, instrument, column, mobile phase, column oven and the initial flows
// of pumps A and B, over the pump part.
#include "instcond/condition_page.h"
#include "instcond/ui/pump_wnd.h"

class CVuInstPage : public CPumpWnd {
 public:
  static constexpr int kDialogId = 227;
  enum class Control {
    Name = 1141,
    InstName = 1044,
    ColumnModel = 1020,
    ColumnSpec = 1021,
    MobilePhase = 1069,
    OvenTemp = 1070,
    FlowA = 1068,
    FlowB = 1262,
    FlowBLabel = 1063,
    ChooseCondition = 1043,
    InfoGroup = -30,
  };
  // Wizard steps around the page: the condition choice before it, the detector page after it.
  static constexpr int kWizardBack = 122;
  static constexpr int kWizardNext = 228;

  explicit CVuInstPage(kv::ConditionPageModel& model);

  kv::ConditionPageModel& model() { return model_; }
  void SetPumpConfig(int config) { model_.pump.pumpConfig = config; }
  // The wizard offers the choice of a stored condition ("...").
  void EnableCondChoice() { model_.condChoice = true; }

  // Members to controls; with `reload` the pump part too.
  void UpdateControls(bool reload);
  // Controls to members; false when an entry was refused (the page stays).
  bool SaveControls();
  // A new condition's name: not empty and not in the library (62061, 62035).
  bool ValidateName();
  // "...": a stored condition chosen from the library goes to the wizard sheet (WM_LOADINSTCOND).
  void OnChooseInstCond();

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onApply() override;
  bool onKillActive() override;
  int onWizardBack() override;
  int onWizardNext() override;
  void onDestroyWindow() override;

 private:
  kv::ConditionPageModel& model_;
};
