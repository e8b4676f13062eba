#pragma once
// Dialog 422: the distance of one axis move of the autosampler, in millimetres to a tenth
// (10.0 for X and Y, 1.0 for Z and I to begin with). A thin shell over kv::SamplerMoveEditor.
#include "instcond/sampler_para_editor.h"
#include "plat/ui/dialog.h"

class CSamplerMoveDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 422;
  enum class Control { Distance = kv::SamplerMoveEditor::kDistanceControl };

  // Axis 0..3: X, Y, Z, I.
  explicit CSamplerMoveDlg(int axis, QWidget* parent = nullptr);

  // After IDOK: what the move dialog's axis moves by.
  const kv::SamplerMoveEditor& move() const { return editor_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  kv::SamplerMoveEditor editor_;
};
