#pragma once
// CChlFuncDlg: the data functions Y = A x X + B of the two acquisition channels; OK stores them
// in the settings.
#include "display/channel_functions.h"
#include "plat/ui/dialog.h"

namespace kv {

class CChlFuncDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Enabled1 = 1215,
    Enabled2 = 1216,
    A1 = 1205,
    B1 = 1206,
    A2 = 1207,
    B2 = 1208,
    Unit1 = 1209,
    Unit2 = 1210
  };
  // The controls of channel k (0 or 1).
  static constexpr Control kEnabled[2] = {Control::Enabled1, Control::Enabled2};
  static constexpr Control kA[2] = {Control::A1, Control::A2};
  static constexpr Control kB[2] = {Control::B1, Control::B2};
  static constexpr Control kUnit[2] = {Control::Unit1, Control::Unit2};
  explicit CChlFuncDlg(QWidget* parent = nullptr);
  void SetFuncs(const ChlFuncRecord* records, int count);
  void GetFuncs(ChlFuncRecord* records, int count) const;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  ChlFuncPair funcs_;
  // What the data exchange shows of each channel; the unit combo is filled by hand.
  int enabled_[2] = {0, 0};
  float a_[2] = {1.0f, 1.0f}, b_[2] = {0.0f, 0.0f};
};

}  // namespace kv
