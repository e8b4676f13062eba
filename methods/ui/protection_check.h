#pragma once
// The project-protection check before a command that changes stored methods: without
// protection it passes; with protection the user name and password are asked for (dialog 409).
#include <QString>

#include "plat/ui/dialog.h"

class CPwdVerifyDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 409;
  enum class Control { User = 1001, Password = 1002 };

  explicit CPwdVerifyDlg(QWidget* parent = nullptr);
  // True after OK when the entries match the stored protection.
  bool verified() const { return verified_; }

 protected:
  plat::ui::FormDescription describe() override;
  void onOK() override;

 private:
  bool verified_ = false;
};

// True when the user may change stored methods.
bool protectionAllows(QWidget* parent);
