#pragma once
// CChangeAdminPwdDlg: the administrator replaces the administrator password. The current password
// is asked first; the new one is typed twice. Nothing typed here is kept or logged beyond the
// salted hash the gate compares with.
#include "plat/core/gbk.h"
#include "plat/ui/dialog.h"

class CChangeAdminPwdDlg : public plat::ui::Dialog {
 public:
  enum class Control { Current = 1003, New = 1004, Confirm = 1005 };
  explicit CChangeAdminPwdDlg(QWidget* parent = nullptr);

 protected:
  plat::ui::FormDescription describe() override;
  void onOK() override;

 private:
  void refocus(Control c);

  plat::gbk current_, new_, confirm_;
};
