#pragma once
// Project protection in the windows: the check before a command that changes stored projects,
// methods or conditions (dialog 409: without protection it passes, with protection the user
// name and password are asked for), and the dialog that switches protection on (408).
#include <QString>

#include "plat/ui/dialog.h"

class CPwdVerifyDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 409;
  enum class Control { User = 1001, Password = 1002 };

  // strict: switching protection off; OK reads "清空" and a wrong entry keeps the dialog open.
  explicit CPwdVerifyDlg(bool strict = false, QWidget* parent = nullptr);
  // True after OK when the entries match the stored protection.
  bool verified() const { return verified_; }

 protected:
  plat::ui::FormDescription describe() override;
  void onOK() override;

 private:
  bool strict_;
  bool verified_ = false;
};

// True when the user may change stored projects, methods and conditions.
bool protectionAllows(QWidget* parent);

class CProjectProtectDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 408;
  enum class Control { User = 2274, Password = 1004, Again = 1005 };

  explicit CProjectProtectDlg(QWidget* parent = nullptr);

 protected:
  plat::ui::FormDescription describe() override;
  // Equal passwords: the hashes are stored and the dialog ends with IDOK.
  void onOK() override;
};
