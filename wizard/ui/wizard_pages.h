#pragma once
// The four steps of the new-project wizard: the project's description (dialog 120, also the
// first page of the properties sheet), the choice of an analysis method (121) and of an
// instrument condition (122), and the end (123). The method and condition pages the sheet
// embeds lead back to steps 2 and 3 when a new method or condition is finished on the way.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/wizard_page.h"
#include "project/project_head.h"

class CWizardSheet;

class CAddProjectPage : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 120;
  enum class Control {
    Name = 1006,
    Sample = 1000,
    Analyst = 1001,
    Created = 1003,
    Laboratory = 1004,
    Submitter = 1005,
    Folder = 1007,
    BrowseFolder = 1043,
    Description = 1002,
    Baseline = 1008,
    BrowseBaseline = 1044,
    Automatic = 1052,
    FromTemplate = 1053,
    Template = 1009,
    BrowseTemplate = 1045,
    Step = 1054,
    ReportGroup = -120,
  };

  CAddProjectPage();

  // The known projects the typed name must not repeat (ignoring letter case).
  void SetProjectList(std::vector<std::string> names) { projects_ = std::move(names); }
  // Properties: the page shows a record's head and is captioned "项目说明".
  void setPropertiesMode();
  void LoadHead(const kv::AnalysisRecord& record);
  // The head as typed; the wizard stores the typed name, the properties sheet the loaded one.
  void FillHead(kv::AnalysisRecord& record, bool useTypedName);
  const kv::ProjectHead& head() const { return head_; }
  const plat::gbk& loadedName() const { return loadedName_; }

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onSetActive() override;
  int onWizardNext() override;

 private:
  void browseFolder();
  void browseFile(Control edit, plat::TextId filter);
  void updateReportControls();
  // A path a chooser gave, as the record stores it; refused with a message when the record's
  // field of `bytes` cannot hold it.
  std::optional<plat::gbk> storedPath(const QString& chosen, std::size_t bytes);
  // Step 1's Next: a project folder that cannot be used is replaced by the data folder only
  // when the analyst agrees.
  bool folderUsable();

  kv::ProjectHead head_;
  plat::gbk loadedName_;
  int reportChoice_ = 0;  // index in {Automatic, FromTemplate}
  bool properties_ = false;
  std::vector<std::string> projects_;
};

// Steps 2 and 3 share their behaviour: a list of the library's names, the chosen name, and
// "新建" that leads to the first page of a new method or condition.
class CChooseStoredPage : public plat::ui::CWizardPage {
 public:
  // The method page's list and chosen name are 1003 and 1002, the condition page's 1001 and
  // 1004.
  enum class Control {
    MethodList = 1003,
    MethodChosen = 1002,
    ConditionList = 1001,
    ConditionChosen = 1004,
    New = 1000,
    Step = 1054,
  };
  enum class Kind { Method, Condition };

  CChooseStoredPage(CWizardSheet& sheet, Kind kind);
  Control listId() const {
    return kind_ == Kind::Method ? Control::MethodList : Control::ConditionList;
  }
  Control chosenId() const {
    return kind_ == Kind::Method ? Control::MethodChosen : Control::ConditionChosen;
  }

  const QString& chosenName() const { return chosen_; }
  // The names listed (the library's and those made on the way).
  QStringList listed() const;
  void OnNew();

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onSetActive() override;
  int onWizardNext() override;
  int onWizardBack() override;

 private:
  CWizardSheet& sheet_;
  Kind kind_;
  QString chosen_;
};

class CChooseAnalysisPage : public CChooseStoredPage {
 public:
  static constexpr int kDialogId = 121;
  explicit CChooseAnalysisPage(CWizardSheet& sheet) : CChooseStoredPage(sheet, Kind::Method) {}
};

class CChooseInstPage : public CChooseStoredPage {
 public:
  static constexpr int kDialogId = 122;
  explicit CChooseInstPage(CWizardSheet& sheet) : CChooseStoredPage(sheet, Kind::Condition) {}
};

class CFinishPage : public plat::ui::CWizardPage {
 public:
  static constexpr int kDialogId = 123;
  CFinishPage() : CWizardPage(kDialogId) {}
  plat::ui::FormDescription describe() override;
  bool onSetActive() override;
  int onWizardBack() override { return 122; }
};
