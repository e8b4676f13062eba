#pragma once
// CChlFuncDlg: the data functions Y = A x X + B of the two acquisition channels; OK stores them
// in the settings.
#include "display/channel_functions.h"
#include "plat/ui/dialog.h"

namespace kv {

class CChlFuncDlg : public plat::ui::Dialog {
 public:
  static constexpr int kEnabled[2] = {1215, 1216}, kA[2] = {1205, 1207}, kB[2] = {1206, 1208},
                       kUnit[2] = {1209, 1210};
  explicit CChlFuncDlg(QWidget* parent = nullptr);
  void SetFuncs(const ChlFuncRecord* records, int count);
  void GetFuncs(ChlFuncRecord* records, int count) const;

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  ChlFuncPair funcs_;
};

}  // namespace kv
