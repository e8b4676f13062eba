#pragma once
// The project tree's two small dialogs: choosing projects from a list (several to open, or
// the one that receives instrument conditions) and entering a new project name.
#include <map>
#include <string>
#include <vector>

#include "plat/ui/dialog.h"

class QListWidget;
class QLineEdit;

class CSelectProjectDlg : public plat::ui::Dialog {
 public:
  // The two list boxes of the template: several names, or one.
  enum class Control { ManyList = 1001, OneList = 1002 };

  explicit CSelectProjectDlg(QWidget* parent = nullptr);

  // Single choice: the project to store instrument conditions in.
  void SetSingleChoice(bool single) { single_ = single; }
  // Offers the candidates (GBK names, in their order) that are not keys of `loaded`.
  template <typename Map>
  void SetLists(const Map& loaded, const std::vector<std::string>& candidates) {
    offered_.clear();
    for (const auto& name : candidates)
      if (!loaded.count(name)) offered_.push_back(name);
  }

  // After OK: the chosen names (several) or the chosen name (single; empty when none).
  const std::vector<std::string>& chosenNames() const { return chosen_; }
  const std::string& chosenName() const { return chosenOne_; }
  QListWidget* list() const;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  bool single_ = false;
  std::vector<std::string> offered_;
  std::vector<std::string> chosen_;
  std::string chosenOne_;
};

class CNewProjectNameDlg : public plat::ui::Dialog {
 public:
  enum class Control { Name = 1057 };
  explicit CNewProjectNameDlg(QWidget* parent = nullptr);
  // The name entered (GBK, blanks around it dropped); the caller checks it.
  std::string name() const;
  QLineEdit* edit() const;

 protected:
  plat::ui::FormDescription describe() override;

 private:
  QString name_;
};
