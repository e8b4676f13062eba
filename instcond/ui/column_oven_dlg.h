#pragma once
// CColumnOvenDlg: the column-oven temperature and, with the derivatisation unit, its oven's
// temperature and the micro pump's flow, sent to the instrument on OK. A shell over
// kv::ColumnOvenModel.
#include "instcond/column_oven_model.h"
#include "plat/ui/dialog.h"

namespace inst {
class StatusModel;
}

class CColumnOvenDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    OvenTemp = kv::column_oven_control::kOvenTemp,
    DerivTemp = kv::column_oven_control::kDerivTemp,
    MicroPumpFlow = kv::column_oven_control::kMicroPumpFlow,
    DerivLabel = 1063,
    MicroPumpLabel = 1153,
  };
  // Loads the current conditions of the status model's project; `derivUnit` says whether the
  // panel shows its derivatisation group.
  CColumnOvenDlg(QWidget* parent, inst::StatusModel& status, bool derivUnit);

  const kv::ColumnOvenModel& model() const { return model_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  inst::StatusModel& status_;
  kv::ColumnOvenModel model_;
};

// 1101 of the status panel: the dialog on the current project's conditions; after OK they take
// its values and are written back to the project.
void openColumnOvenSettings(QWidget* parent, inst::StatusModel& status);
