#pragma once
// The component-table page of an analysis method: the grid of component rows, ".zf" import
// and export. The grid is the editing state while the page exists; SaveControls brings the
// host's MethodModel up to date from it.
#include <QString>
#include <string_view>

#include "methods/method_model.h"
#include "plat/ui/wizard_page.h"

namespace plat::ui {
class Grid;
}

class CAnalysisPage3 : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 145;
  enum class Control {
    Grid = 1277,
    Add = 1038,
    Insert = 1040,
    Delete = 1039,
    Up = 1044,
    Down = 1046,
    Clear = 1043,
    Save = 1041,
    Load = 1042,
    TakePeaks = 2,
    ShowWindow = 3,
    DefTimeWindow = 2159,
    DefTimeWindowLabel = 2160,
    AllowSame = 1058,
  };
  enum Column { Number, Name, RetTime, Window, Kind, Istd, Factor1, Factor2, IstdAmount, Columns };

  explicit CAnalysisPage3(kv::MethodModel& model);

  void UpdateControls();
  // The component table rebuilt from the grid (rows without a name go).
  void SaveControls();
  void EnableTakePeaks(bool on);
  void AddComponentAtTime(float time, std::string_view name);
  void SetComponentTime(int row, std::string_view name, float time);

  // The buttons, also for scripted use.
  void addRow();
  void insertRow();
  void deleteRow();
  void moveUp();
  void moveDown();
  void clearRows();
  // ".zf" files; failures are shown.
  bool importFile(const QString& path);
  bool exportFile(const QString& path);

  plat::ui::Grid* grid() const { return grid_; }

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onKillActive() override {
    SaveControls();
    return true;
  }
  void onOK() override { SaveControls(); }
  void onDestroyWindow() override;

 private:
  void takeDefaultWindow();
  void fillGrid();
  void writeRow(int r, const kv::ComponentRow& row);
  void newGridRow(int at);
  void swapRows(int a, int b);

  kv::MethodModel& model_;
  plat::ui::Grid* grid_ = nullptr;
};
