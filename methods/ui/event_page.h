#pragma once
// The manual-event page of an analysis method: the grid of integration events. In the result
// panel a negative-peak inversion acts on the chromatogram as soon as it is switched.
#include <optional>

#include "methods/method_model.h"
#include "plat/ui/wizard_page.h"

namespace plat::ui {
class Grid;
}

class CAnalysisPage4 : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 146;
  enum class Control { Grid = 1277, Add = 1038, Insert = 1040, Delete = 1039, Clear = 1041 };
  enum Column { Number, Type, Start, End, Value, Enabled, Columns };
  // The inversion of a negative peak, applied at once in the result panel.
  static constexpr int kInvertNegativePeak = 18;

  explicit CAnalysisPage4(kv::MethodModel& model);

  void UpdateControls();
  void SaveControls();
  void AddEvent(const kv::HandEvent& e);
  void DisableLastEvent();

  void addRow();
  void insertRow();
  void deleteRow();
  void clearRows();

  plat::ui::Grid* grid() const { return grid_; }

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onKillActive() override {
    SaveControls();
    return true;
  }
  bool onSetActive() override;
  bool onWizardFinish() override;
  std::intptr_t onQuerySiblings(std::intptr_t w, std::intptr_t l) override;
  void onDestroyWindow() override;

 private:
  void writeRow(int r, const kv::HandEvent& e);
  std::optional<kv::HandEvent> readRow(int r) const;
  void newGridRow(int at);
  void renumber(int from);
  // An enabled inversion is switched off and the host told.
  void withdraw(kv::HandEvent e);

  kv::MethodModel& model_;
  plat::ui::Grid* grid_ = nullptr;
  bool changed_ = false;
};
