#pragma once
// CAdminPwdDlg: asks for the administrator password before an operation that changes a
// module's factory or maintenance state or throws records away. Ends with OK only on the right
// entry; a wrong one is said (62344) and the dialog stays open, as it does when the stored
// password is damaged (then every entry is refused, and the message says how to reset it).
#include "plat/core/gbk.h"
#include "plat/ui/dialog.h"

class CAdminPwdDlg : public plat::ui::Dialog {
 public:
  enum class Control { Password = 1003 };
  explicit CAdminPwdDlg(QWidget* parent = nullptr);

 protected:
  plat::ui::FormDescription describe() override;
  void onOK() override;

 private:
  plat::gbk entered_;
};

// The gate as widget-free code takes it: runs the dialog, true only when it ended with OK.
bool runAdminGate(QWidget* parent);

// When the stored password is damaged or unreadable: says so, and how to reset it (true).
bool sayAdminPasswordDamaged();
