#pragma once
// The two small dialogs that ask for one name: typed in an edit, or picked from a list. The
// caller sets the label and caption and checks the name.
#include <QString>
#include <vector>

#include "plat/ui/dialog.h"
#include "plat/ui/name_entry.h"

// The platform's name dialog under the names the callers use. An empty name keeps the dialog
// open, without a message; a caller may limit the edit to its record's field (setMaxBytes).
class CMethodNameDlg : public plat::ui::NameDialog {
 public:
  static constexpr int kDialogId = 346;

  using NameDialog::NameDialog;
  // An empty caption keeps the application's name.
  void SetTexts(const QString& label, const QString& name, const QString& caption) {
    setTexts(label, name, caption);
  }
  QString GetName() const { return name(); }
};

class CChooseMethodDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 349;
  enum class Control { Label = 1137, Names = 1053 };

  explicit CChooseMethodDlg(QWidget* parent = nullptr);
  void SetChoices(const QString& label, const std::vector<QString>& names, const QString& caption);
  QString GetName() const { return name_; }

 protected:
  plat::ui::FormDescription describe() override;
  void onOK() override;

 private:
  QString caption_, label_, name_;
  std::vector<QString> names_;
};
