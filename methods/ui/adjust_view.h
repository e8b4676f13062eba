#pragma once
// The upper pane of the calibration window: the calibrations of the workstation, the current
// one's components and, for the selected component, one table row per standard. A thin shell
// over CalibrationTable; the calibration file is saved when the window loses activation and
// when it closes.
#include <functional>
#include <optional>
#include <string>

#include "methods/adjust_records.h"
#include "methods/calibration_table.h"
#include "plat/ui/form_description.h"
#include "plat/ui/scroll_view.h"

class QComboBox;
class QListWidget;

namespace plat::ui {
class Grid;
}

namespace kv {

class CAdjustCurveView;

// What the window needs from the rest of the program.
struct CalibrationServices {
  std::string dataFolder;  // holds "adjust.pty"
  // The project that holds a chromatogram file (empty: none).
  std::function<std::string(const std::string& path)> projectOf;
  // Writes a standard's lines into its own chromatogram file (and the project's component
  // table with updateProject; offers the ".zf" export with offerExport).
  std::function<void(const std::string& path, const AdjustSample& standard, bool updateProject,
                     bool offerExport)>
      saveToSource;
  // The calibrations on disk changed (the method pages' list is out of date).
  std::function<void()> changed;
  // Reads a standard's chromatogram with its results (unset: the results stored with it).
  CalibrationTable::StandardReader readStandard;
};

class CAdjustView : public plat::ui::FormView {
 public:
  static constexpr int kFormId = 187;
  enum class Control {
    Names = 1047,
    New = 33035,
    Delete = 33038,
    Average = 1058,
    Origin = 1364,
    AddStandard = 33031,
    DeleteStandard = 33033,
    Concentrations = 33036,
    Recalculate = 33034,
    SaveComponents = 33037,
    Table = 1277,
    ComponentsLabel = 1063,
    Components = 1001,
    Up = 1044,
    Down = 1046,
    Side = -2,
  };

  explicit CAdjustView(CalibrationServices services, QWidget* parent = nullptr);
  ~CAdjustView() override;

  void onInitialUpdate() override;
  void onActivateView(bool active) override;

  const CalibrationTable& table() const { return model_; }
  plat::ui::Grid* grid() const { return grid_; }
  QListWidget* componentList() const { return list_; }
  QComboBox* calibrationBox() const;
  bool IsThroughOrigin() const;
  // Shows the list box's component in the table and the curve.
  void RefreshComponent();
  // Writes "adjust.pty"; false (the file unchanged) when it cannot be written.
  bool SaveAdjustFile();

  // The commands, as the buttons and menus run them.
  void OnSelectCalibration(int index);
  void OnNewCalibration();
  void OnDeleteCalibration();
  void OnAddStandard();
  void OnDeleteStandard();
  void OnSetConcentrations();
  void OnRecalculate();
  void OnSaveComponents();
  void OnToggleInternalStandard();
  void OnMoveComponent(int step);

 protected:
  plat::ui::FormDescription describe();
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QWidget* makeSide(QWidget* parent);
  void fillCalibrationBox();
  void showCalibration();
  void showComponents();
  void showRows();
  void setTableHeader();
  CAdjustCurveView* curveView() const;
  void keepDamagedFile();

  CalibrationServices services_;
  CalibrationTable model_;
  plat::ui::Grid* grid_ = nullptr;
  QListWidget* list_ = nullptr;
  std::optional<std::string> unsaved_;  // the list as it last failed to be written
};

}  // namespace kv
