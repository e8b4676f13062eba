#pragma once
// CPumpSetDlg (dialog 242): the settings of pump A or pump B on the current project's conditions,
// sent to the instrument on OK. It is the condition pump page (mode, gradient program with its
// step editor, list and plot, quaternary proportions, pressure limits and adjustment) with this
// pump's initial flow, run alone as a modal dialog over a kv::PumpSetModel.
#include "instcond/pump_set_model.h"
#include "instcond/ui/pump_wnd.h"

namespace inst {
class StatusModel;
}
namespace kv {
class CDrawPicView;
}

class CPumpSetDlg : public CPumpWnd {
 public:
  static constexpr int kDialogId = 242;
  enum class Control { PumpFlow = kv::kPumpSetFlowEdit };

  // `model` holds the conditions the dialog edits (PumpSetModel::LoadInstCond).
  CPumpSetDlg(kv::PumpSetModel& model, inst::StatusModel& status);

  kv::PumpSetModel& model() { return model_; }
  // "设置" and "压力调整" act on this pump.
  int GetPumpIndex() const override { return model_.pumpIndex; }
  int doModal(QWidget* parent = nullptr) { return runAlone(parent); }

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  // A flow out of range keeps the dialog open; while a channel acquires nothing is sent.
  void onOK() override;
  void OnSetLimits() override;

 private:
  kv::PumpSetModel& model_;
  inst::StatusModel& status_;
};

// 1296 and 1297 of the status panel: the dialog of an installed pump on the current project's
// conditions, its plot's cursor at the minutes the chart beside the panel has run (while a
// channel acquires). After OK they take the dialog's values and the chart shows whether the
// pumps run a binary gradient; after Cancel only changed pressure limits (its "设置" may have
// sent them). Either way a change is written back to the project. `chart` may be null.
void openPumpSettings(QWidget* parent, inst::StatusModel& status, int pump,
                      kv::CDrawPicView* chart = nullptr);
