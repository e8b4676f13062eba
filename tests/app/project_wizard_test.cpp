// The new-project wizard, the properties sheet and project protection inside the program,
// reached as a person reaches them: File/New, the project tree's commands, and then the
// sheet's own buttons and controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>

#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "data/project_files.h"
#include "data/record_io.h"
#include "data/src_file.h"
#include "instcond/condition_library.h"
#include "instcond/ui/inst_sheet.h"
#include "instcond/ui/inst_view.h"
#include "methods/method_library.h"
#include "methods/ui/analysis_sheet.h"
#include "methods/ui/analysis_view.h"
#include "methods/ui/protection_check.h"
#include "plat/core/files.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/text.h"
#include "project/ui/project_view.h"
#include "results/ana_result.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/qt_test_env.h"
#include "wizard/ui/texts.h"
#include "wizard/ui/wizard_sheet.h"

using plat::ui::Cmd;
using C = CAddProjectPage::Control;

namespace {

// Reports each record as written and keeps none, so audited actions under test go ahead without an
// audit store behind them.
class NoAudit : public kv::AuditSink {
 public:
  bool WriteAuditRecord(std::string_view, int, int) override { return true; }
};

using kvtest::whenModal;

// The OK button of a described dialog, clicked.
void clickOk(plat::ui::Dialog* dlg) {
  // A failed ASSERT here returns from this helper only. The calling script carries on, so a dialog
  // without an OK button shows up as a failure and not as an early end of the test.
  auto* ok = qobject_cast<QPushButton*>(dlg->control(plat::ui::StandardControl::Ok));
  ASSERT_TRUE(ok);
  ok->click();
}

// Fills the two entries of dialog 409 and confirms.
void answerPassword(QWidget* w, const QString& user, const QString& password) {
  // Can be called again on the same dialog after a refused entry: both fields are set anew before
  // OK is clicked.
  auto* dlg = dynamic_cast<CPwdVerifyDlg*>(w);
  ASSERT_TRUE(dlg);
  dlg->setText(CPwdVerifyDlg::Control::User, user);
  dlg->setText(CPwdVerifyDlg::Control::Password, password);
  clickOk(dlg);
}

// Googletest builds a new fixture for each test, so each one starts the program afresh in its own
// sandbox. Tests queue a script with whenModal, then send the command that opens the sheet; the
// command comes back once the script has closed it. Results are then read from the prompter's
// boxes and from the files on disk.
class WizardInProgram : public ::testing::Test {
 protected:
  WizardInProgram() {
    // Has to be set before InitInstance, which builds the main frame. The wiring is static and
    // outlives the fixture, so the destructor takes it back.
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    // The log is handed the address of a fixture member, so the destructor must set the sink to
    // null before audit_ goes away.
    kv::auditLog().setSink(&audit_);
    // Started shown, so that message boxes reach the scripted prompter.
    EXPECT_TRUE(app_.InitInstance({}));
    // Both pointers are borrowed from the running program and exist only after InitInstance. tree_
    // is null if the view on that tab is of another type.
    frame_ = app_.mainWnd();
    tree_ = dynamic_cast<CProjectView*>(frame_->workspaceView(CMainFrame::ProjectTab));
    frame_->show();
  }
  ~WizardInProgram() override {
    // The hooks are process-wide, and the tests' lambdas may hold references to locals of a test
    // body that has already ended. Clearing them keeps a later test from calling into those. The
    // pump comes last but still before the members are destroyed, so the application is there to
    // handle its events.
    plat::ui::setBrowseForFolderHook({});
    plat::ui::setFileDialogHook({});
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }
  std::string data() const { return box_.path().toStdString() + "/data_vu"; }
  // Texts of the message boxes so far, in the order shown. They pile up until the prompter is
  // cleared, so a test that checks one step by itself clears it first.
  QStringList boxes() {
    QStringList out;
    for (const auto& b : box_.prompter().boxes()) out << b.text;
    return out;
  }
  // Goes straight to the store, without the wizard. The model is synced after the record is stored
  // and the items are updated after the model, so that FindProjectItem can find the new project.
  void addProject(const std::string& name) {
    kv::AnalysisRecord r;
    r.setProjectName(name);
    ASSERT_EQ(tree_->store().StoreProjectRecord(r), kv::StoreStatus::Ok);
    tree_->model().sync();
    tree_->updateItems();
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse, so the sandbox and the audit sink are there before the program starts and outlast it.
  kvtest::Sandbox box_;
  NoAudit audit_;
  CZeloApp app_;
  CMainFrame* frame_ = nullptr;
  CProjectView* tree_ = nullptr;
};

// Takes both detours of the wizard in one run: with no method or condition chosen, Next opens the
// pages for making one, and Finish on their last page returns to the choice step instead of ending
// the wizard.
TEST_F(WizardInProgram, FileNewCreatesAProjectWithANewMethodAndCondition) {
  ASSERT_TRUE(tree_);
  // Set by the script once it has the right sheet. An ASSERT inside the lambda leaves only the
  // lambda, so this flag is what stops the test when the wizard never came up.
  bool ran = false;
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    ran = true;
    sheet->projectPage().setText(C::Name, QStringLiteral("p1"));
    sheet->projectPage().setText(C::Sample, QStringLiteral("S-1"));
    sheet->pressNext();
    EXPECT_EQ(sheet->activeIndex(), CWizardSheet::kChooseMethodIndex);
    // Next without a method leads to the first method page.
    sheet->pressNext();
    EXPECT_EQ(sheet->activePage()->dialogId(), 143);
    sheet->methodPage1().setText(CAnalysisPage1::Control::Name, QStringLiteral("M1"));
    // Three steps lead from the first method page, 143, to the last one, 146.
    sheet->pressNext();
    sheet->pressNext();
    sheet->pressNext();
    EXPECT_EQ(sheet->activePage()->dialogId(), 146);
    // Finish on page 146 stores the method and goes back to the choice step with the new name
    // already chosen. On page 123, further down, the same button ends the whole wizard.
    sheet->pressFinish();
    EXPECT_EQ(sheet->activeIndex(), CWizardSheet::kChooseMethodIndex);
    EXPECT_EQ(sheet->methodChoicePage().chosenName(), QStringLiteral("M1"));
    // Back to step 1 and forward again: the name is listed once.
    sheet->pressBack();
    EXPECT_EQ(sheet->activeIndex(), 0);
    sheet->pressNext();
    EXPECT_EQ(sheet->methodChoicePage().listed(), QStringList{QStringLiteral("M1")});
    sheet->pressNext();
    EXPECT_EQ(sheet->activeIndex(), CWizardSheet::kChooseConditionIndex);
    sheet->pressNext();
    EXPECT_EQ(sheet->activePage()->dialogId(), 227);
    sheet->conditionPage().setText(CVuInstPage::Control::Name, QStringLiteral("C1"));
    sheet->pressNext();
    EXPECT_EQ(sheet->activePage()->dialogId(), 228);
    sheet->pressFinish();
    EXPECT_EQ(sheet->activeIndex(), CWizardSheet::kChooseConditionIndex);
    EXPECT_EQ(sheet->conditionChoicePage().chosenName(), QStringLiteral("C1"));
    sheet->pressNext();
    EXPECT_EQ(sheet->activePage()->dialogId(), 123);
    sheet->pressFinish();
    // A Finish that was refused leaves the sheet open and the command waiting for it. Cancelling
    // lets the command return, so the checks below report the failure instead of the test hanging.
    if (sheet->isVisible()) sheet->pressCancel();
  });
  ASSERT_TRUE(kvtest::clickMenuBarItem(frame_->menuBar(), Cmd::NewProject));
  ASSERT_TRUE(ran);
  // A box here means some step was refused, so its text is put into the failure message.
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

  // What a fresh start reads from the disk.
  EXPECT_TRUE(plat::fs::exists(data() + "/p1/project.pty"));
  // A store of its own, loaded from the files, shows what was really written; the tree's store
  // could still hold values that never reached the disk.
  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p1", &r));
  EXPECT_EQ(plat::getField(r.ProjectName), "p1");
  EXPECT_EQ(plat::getField(r.Sample), "S-1");
  EXPECT_EQ(plat::getField(r.Param.MethodName), "M1");
  EXPECT_EQ(plat::getField(r.InstCond.CondName), "C1");
  kv::MethodLibrary methods(data());
  EXPECT_EQ(methods.LoadMethodLibrary(true), std::vector<plat::gbk>{"M1"});
  EXPECT_TRUE(plat::fs::exists(data() + "/analysis.pty"));
  kv::ConditionLibrary conditions(data());
  EXPECT_EQ(conditions.LoadInstCondLibrary(true), std::vector<plat::gbk>{"C1"});
  EXPECT_TRUE(plat::fs::exists(data() + "/Instcond.pty"));
  EXPECT_TRUE(tree_->FindProjectItem(QStringLiteral("p1")));
}

TEST_F(WizardInProgram, AMethodMadeOnTheWayStaysWhenTheWizardIsCancelled) {
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    sheet->projectPage().setText(C::Name, QStringLiteral("p2"));
    sheet->pressNext();
    sheet->methodChoicePage().OnNew();
    sheet->methodPage1().setText(CAnalysisPage1::Control::Name, QStringLiteral("M2"));
    // From the first method page to the last, as in the test above. Finish then stores M2, and
    // only after that is the wizard cancelled, so the method is kept while no project folder
    // appears.
    for (int i = 0; i < 3; ++i) sheet->pressNext();
    sheet->pressFinish();
    sheet->pressCancel();
  });
  // The project tree's "新建项目" reaches the same wizard.
  tree_->runCommand(Cmd::TreeNewProject);
  kv::MethodLibrary methods(data());
  EXPECT_EQ(methods.LoadMethodLibrary(true), std::vector<plat::gbk>{"M2"});
  EXPECT_FALSE(plat::fs::exists(data() + "/p2"));
}

TEST_F(WizardInProgram, StepOneRefusesNamesAndTheFolderButtonAppendsTheName) {
  addProject("Water");
  // Stands in for the folder dialog. The path need not exist, because this sheet is cancelled
  // before the folder is used.
  plat::ui::setBrowseForFolderHook([](const QString&) { return QStringLiteral("/data"); });
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    CAddProjectPage& page = sheet->projectPage();
    // An empty name, one that differs from the stored Water only in case, a parent folder, a name
    // with a separator and one with a trailing space. Each must keep the wizard on step 1 and
    // bring exactly one box, which gives the five counted below.
    for (const QString& name : {QStringLiteral(""), QStringLiteral("water"), QStringLiteral(".."),
                                QStringLiteral("a/b"), QStringLiteral("p1 ")}) {
      page.setText(C::Name, name);
      sheet->pressNext();
      EXPECT_EQ(sheet->activeIndex(), 0) << name.toStdString();
    }
    page.setText(C::Name, QStringLiteral("p1"));
    // The name must be filled in before the click, since the page joins it to the chosen folder:
    // /data and p1 give /data/p1.
    qobject_cast<QPushButton*>(page.control(C::BrowseFolder))->click();
    EXPECT_EQ(page.text(C::Folder), QStringLiteral("/data/p1"));
    sheet->pressCancel();
  });
  ASSERT_TRUE(frame_->route(Cmd::NewProject));
  const QStringList shown = boxes();
  ASSERT_EQ(shown.size(), 5);
  EXPECT_EQ(shown[0], plat::ui::qstr(62059));
  EXPECT_EQ(shown[1], plat::ui::qstr(62210));
  // The third name, two dots, is refused for its form and must not get the message for a name
  // already in use.
  EXPECT_NE(shown[2], plat::ui::qstr(62210));
}

// Steps 2 to 4 with a method and a condition named (the libraries need not hold them).
void finishFromStepTwo(CWizardSheet* sheet) {
  // Expects the sheet to be on step 2. The names go straight into the chosen fields, so Next takes
  // them as a choice and does not open the pages for making a new one.
  sheet->methodChoicePage().setText(CChooseStoredPage::Control::MethodChosen, QStringLiteral("M"));
  sheet->pressNext();
  sheet->conditionChoicePage().setText(CChooseStoredPage::Control::ConditionChosen,
                                       QStringLiteral("C"));
  sheet->pressNext();
  EXPECT_EQ(sheet->activePage()->dialogId(), 123);
  sheet->pressFinish();
  if (sheet->isVisible()) sheet->pressCancel();
}

TEST_F(WizardInProgram, TheProposedFolderIsMadeAndUsedAndTheNewProjectIsCurrent) {
  // The Chinese folder name makes the path differ between UTF-8, used for files, and GBK, used in
  // records, so a missing conversion would show in the checks below.
  const QString outside = box_.path() + QStringLiteral("/外部");
  ASSERT_TRUE(plat::fs::ensureFolders(plat::ui::toUtf8(outside)));
  plat::ui::setBrowseForFolderHook([&](const QString&) { return outside; });
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    CAddProjectPage& page = sheet->projectPage();
    page.setText(C::Name, QStringLiteral("p1"));
    // Only the parent folder exists at this point. The page proposes p1 inside it, step 1 accepts
    // that without a question, and the folder is there once the wizard has finished.
    qobject_cast<QPushButton*>(page.control(C::BrowseFolder))->click();
    EXPECT_EQ(page.text(C::Folder), outside + QStringLiteral("/p1"));
    sheet->pressNext();
    EXPECT_EQ(sheet->activeIndex(), CWizardSheet::kChooseMethodIndex);
    finishFromStepTwo(sheet);
  });
  ASSERT_TRUE(frame_->route(Cmd::NewProject));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

  // The project's record lies in the folder proposed; the data folder links to it.
  const std::string real = plat::ui::toUtf8(outside) + "/p1";
  EXPECT_TRUE(plat::fs::exists(real + "/project.pty"));
  // The record must exist once only; a second copy under the data folder could drift apart from
  // the one in the chosen folder.
  EXPECT_FALSE(plat::fs::exists(data() + "/p1/project.pty"));
  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p1", &r));
  // The same path in two encodings: the record's field holds GBK, while projectFolder returns
  // UTF-8.
  EXPECT_EQ(plat::getField(r.ProjectFolder), plat::utf8ToGbk(real));
  EXPECT_EQ(store.projectFolder("p1"), real);
  // And it is the project runs go into.
  EXPECT_EQ(tree_->store().GetCurrentProjectName(0), "p1");
  // Asked of the freshly loaded store as well as the tree's own, so the choice of current project
  // is shown to be saved and not just held in memory.
  EXPECT_EQ(store.GetCurrentProjectName(0), "p1");
}

TEST_F(WizardInProgram, AFolderThatCannotBeUsedIsSaidBeforeFinish) {
  addProject("other");
  struct Row {
    const char* what;
    QString folder;
  };
  // Three ways for a folder to be unusable: its parent is missing, it is not an absolute path, or
  // it already belongs to a project.
  const Row rows[] = {
      {"no folder to make it in", QStringLiteral("/nonexistent-kv/p2")},
      {"relative", QStringLiteral("data/p2")},
      {"another project's folder", plat::ui::fromUtf8(data() + "/other")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    box_.prompter().clear();
    // One answer is queued for two questions. The first Next gets No; the second finds the queue
    // empty and gets the prompter's default, which counts as Yes here.
    box_.prompter().push(plat::ui::IDNO);
    whenModal([&](QWidget* w) {
      auto* sheet = dynamic_cast<CWizardSheet*>(w);
      ASSERT_TRUE(sheet);
      sheet->projectPage().setText(C::Name, QStringLiteral("p2"));
      sheet->projectPage().setText(C::Folder, row.folder);
      // No: step 1 stays, for another folder.
      sheet->pressNext();
      EXPECT_EQ(sheet->activeIndex(), 0);
      EXPECT_EQ(sheet->projectPage().text(C::Folder), row.folder);
      // Yes: the page shows the data folder it will use.
      sheet->pressNext();
      EXPECT_EQ(sheet->activeIndex(), CWizardSheet::kChooseMethodIndex);
      EXPECT_EQ(sheet->projectPage().text(C::Folder), QString());
      sheet->pressCancel();
    });
    ASSERT_TRUE(frame_->route(Cmd::NewProject));
    // Rebuilds the expected question from its template by putting the folder in place of %s. It
    // must appear twice with the same text, once for each Next.
    const QString asked =
        plat::ui::qtext(txt::wizard::folderUnusable).replace(QStringLiteral("%s"), row.folder);
    EXPECT_EQ(boxes(), (QStringList{asked, asked}));
  }
  // Finished after Yes: the project is in the data folder, and its head says so.
  box_.prompter().clear();
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    sheet->projectPage().setText(C::Name, QStringLiteral("p2"));
    sheet->projectPage().setText(C::Folder, QStringLiteral("/nonexistent-kv/p2"));
    sheet->pressNext();
    finishFromStepTwo(sheet);
  });
  ASSERT_TRUE(frame_->route(Cmd::NewProject));
  // The question comes once, at step 1. After Yes the remaining steps and Finish do not raise it
  // again.
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_TRUE(plat::fs::exists(data() + "/p2/project.pty"));
  EXPECT_FALSE(plat::fs::exists("/nonexistent-kv"));
  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p2", &r));
  // An empty folder field goes with a project kept in the data folder. The unusable path must not
  // linger in the record, or a later load would look for the project there.
  EXPECT_EQ(plat::getField(r.ProjectFolder), "");
}

// The path a template is found by, for a record as a run of the project would carry it.
std::string templateOfRun(const std::string& path, const kv::AnalysisRecord& record) {
  // The header announces 100 samples, so 100 floats have to follow it before the record.
  EXPECT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(100, 50),
                             std::vector<float>(100, 0.0f), record),
            kv::SrcStatus::Ok);
  kv::CAnaResult result;
  // The two calls report success differently: LoadAndCompute with 1, GetTemplatePath with 0.
  EXPECT_EQ(result.LoadAndCompute(path), 1);
  std::string out;
  EXPECT_EQ(result.GetTemplatePath(out), 0);
  return out;
}

TEST_F(WizardInProgram, ATemplateInAChineseFolderIsUsedWhereverItWasChosen) {
  const std::string folder = box_.path().toStdString() + "/模板";
  ASSERT_TRUE(plat::fs::ensureFolders(folder));
  const std::string good = folder + "/good.pan";
  ASSERT_TRUE(plat::fs::writeFileAtomic(good, "template"));
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest&) {
    return std::vector<QString>{plat::ui::fromUtf8(good)};
  });
  const auto chooseTemplate = [&](CAddProjectPage& page) {
    // The option is switched on before browsing, so the record ends up with AutoReport 0 as well
    // as the path; the check further down looks at both.
    qobject_cast<QAbstractButton*>(page.control(C::FromTemplate))->click();
    qobject_cast<QPushButton*>(page.control(C::BrowseTemplate))->click();
    EXPECT_EQ(page.text(C::Template), plat::ui::fromUtf8(good));
  };

  // The wizard's browse button.
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    sheet->projectPage().setText(C::Name, QStringLiteral("p1"));
    chooseTemplate(sheet->projectPage());
    sheet->pressNext();
    finishFromStepTwo(sheet);
  });
  ASSERT_TRUE(frame_->route(Cmd::NewProject));
  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p1", &r));
  EXPECT_EQ(r.AutoReport, 0);
  EXPECT_EQ(plat::getField(r.TemplateFile), plat::utf8ToGbk(good));  // records are GBK
  // Closes the circle: the UTF-8 path is stored as GBK, written into a run, and must come back as
  // the same UTF-8 path.
  EXPECT_EQ(templateOfRun(data() + "/p1/run.src", r), good);

  // The browse button of a project's properties.
  addProject("p2");
  tree_->setCurrentItem(tree_->FindProjectItem("p2"));
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    chooseTemplate(sheet->projectPage());
    sheet->pressOk();
  });
  ASSERT_TRUE(frame_->route(Cmd::ProjectProperties));
  plat::ui::setFileDialogHook({});
  // This store was loaded before p2 was added, so it has to read the disk again to see that
  // project and its edit.
  store.load();
  ASSERT_TRUE(store.FindProject("p2", &r));
  EXPECT_EQ(plat::getField(r.TemplateFile), plat::utf8ToGbk(good));
  EXPECT_EQ(templateOfRun(data() + "/p2/run.src", r), good);
}

// A chromatogram file: header and samples, the record, then result bytes only a byte copy
// keeps.
struct SrcParts {
  std::string head, record, results;
};

// Returns the three pieces as written, so the test can compare each region of the file by itself
// after the edit.
SrcParts writeRun(const std::string& path) {
  SrcParts p;
  kv::StringSink out(p.head);
  kv::WriteSrcHeader(out, kv::SrcFileHeader::chromatogram(4, 100));
  // The samples the header announces: 4 samples of 4 bytes make 16 bytes.
  p.head += std::string(16, '\x22');
  kv::AnalysisRecord r;
  r.setProjectName("p1");
  plat::setField(r.Sample, "old sample");
  r.AutoReport = 0;  // from a template file
  plat::setField(r.Param.MethodName, "m1");
  plat::setField(r.InstCond.CondName, "c1");
  p.record = kv::recordBytes(r);
  // The explicit length keeps the control bytes and also the literal's closing zero: 6 + 3 + 20
  // characters are 29, and the zero is the 30th byte.
  p.results = std::string("peaks \x01\x02\x03 of an older program", 30);
  plat::fs::writeFileAtomic(path, p.head + p.record + p.results);
  return p;
}

TEST_F(WizardInProgram, PropertiesOfAChromatogramWriteHeadAndMethodOnly) {
  addProject("p1");
  const std::string path = data() + "/p1/run.src";
  const SrcParts before = writeRun(path);
  tree_->setCurrentItem(tree_->FindProjectItem("p1"));
  // The file was written without the tree knowing, so the refresh must come before the search for
  // its item.
  ASSERT_TRUE(frame_->route(Cmd::RefreshTree));
  QTreeWidgetItem* item = CWrkspView::FindChildItem(tree_->FindProjectItem("p1"), "run.src");
  ASSERT_TRUE(item);
  tree_->setCurrentItem(item);

  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isWizardMode());
    CAddProjectPage& page = sheet->projectPage();
    EXPECT_EQ(page.text(C::Sample), QStringLiteral("old sample"));
    // A record that reports from a template offers its file.
    EXPECT_EQ(page.check(C::FromTemplate), 1);
    EXPECT_TRUE(page.control(C::Template)->isEnabled());
    // Four edits with different fates: the sample and the method name are to be stored, while the
    // project name and the condition are to be left as they were.
    page.setText(C::Sample, QStringLiteral("new sample"));
    page.setText(C::Name, QStringLiteral("renamed"));
    sheet->setActivePage(&sheet->methodPage1());
    sheet->methodPage1().setText(CAnalysisPage1::Control::Name, QStringLiteral("m2"));
    sheet->setActivePage(&sheet->conditionPage());
    sheet->conditionPage().setText(CVuInstPage::Control::Name, QStringLiteral("c2"));
    sheet->pressOk();
  });
  ASSERT_TRUE(frame_->route(Cmd::ProjectProperties));

  // An unreadable file becomes an empty string and fails the size check, which also has to pass
  // before the substr calls below can rely on their offsets.
  const std::string after = plat::fs::readFile(path).value_or("");
  ASSERT_EQ(after.size(), before.head.size() + before.record.size() + before.results.size());
  EXPECT_EQ(after.substr(0, before.head.size()), before.head);
  const std::string rec = after.substr(before.head.size(), before.record.size());
  // Expected content of a fixed-width field: the text, then zeros to the full width, so leftovers
  // of an older value would be noticed. The text must not be longer than n, as the unsigned
  // subtraction would wrap. For m2 in 20 bytes it adds 18 zeros.
  const auto padded = [](std::string s, std::size_t n) {
    return s + std::string(n - s.size(), '\0');
  };
  // Offsets count from the start of the record. The project name takes bytes 4 to 35, the sample
  // follows at 4 + 32 = 36, and the method name starts at 888.
  EXPECT_EQ(rec.substr(4, 32), padded("p1", 32));  // the name typed is not stored
  EXPECT_EQ(rec.substr(36, 32), padded("new sample", 32));
  EXPECT_EQ(rec.substr(888, 20), padded("m2", 20));
  // The conditions are the last kInstCondDiskSize bytes of the record, so their start is counted
  // back from its end. They must match the old bytes although c2 was typed.
  const std::size_t conditions = before.record.size() - kv::kInstCondDiskSize;
  EXPECT_EQ(rec.substr(conditions), before.record.substr(conditions));
  EXPECT_EQ(after.substr(before.head.size() + before.record.size()), before.results);
}

TEST_F(WizardInProgram, TheNameOnTheDescriptionPageNeverRenamesTheProject) {
  addProject("p1");
  tree_->setCurrentItem(tree_->FindProjectItem("p1"));
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->projectPage().text(C::Name), QStringLiteral("p1"));
    sheet->projectPage().setText(C::Name, QStringLiteral("other"));
    // Changed under the same OK as the name, which shows that the page is stored and only the new
    // name is ignored.
    sheet->projectPage().setText(C::Analyst, QStringLiteral("Li"));
    sheet->pressOk();
  });
  ASSERT_TRUE(frame_->route(Cmd::ProjectProperties));
  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p1", &r));
  EXPECT_EQ(plat::getField(r.ProjectName), "p1");
  EXPECT_EQ(plat::getField(r.Analyst), "Li");
  EXPECT_FALSE(store.FindProject("other"));
}

TEST_F(WizardInProgram, TheCurrentProjectKeepsItsConditionsWhileAChannelAcquires) {
  addProject("p1");
  addProject("p2");
  ASSERT_EQ(tree_->store().setCurrentProject("p1"), kv::StoreStatus::Ok);
  kvtest::pump();
  auto channel = frame_->m_mapChannelWnd.find(1112);
  ASSERT_NE(channel, frame_->m_mapChannelWnd.end());
  ASSERT_TRUE(plat::ui::sendCommand(channel->second.data(), Cmd::AcqStart));
  // Without a channel really acquiring, the edit of p1 would be stored whole and the test would
  // prove nothing.
  ASSERT_TRUE(frame_->IsAnyChannelAcquiring());
  // Drops whatever starting the run may have shown, so the next check sees the boxes of the edit
  // alone.
  box_.prompter().clear();

  // Makes the same two changes to either project, one on the description page and one to the
  // conditions, so differing results come from the project being current or not.
  const auto edit = [&](const char* project) {
    tree_->setCurrentItem(tree_->FindProjectItem(project));
    whenModal([&](QWidget* w) {
      auto* sheet = dynamic_cast<CWizardSheet*>(w);
      ASSERT_TRUE(sheet);
      sheet->projectPage().setText(C::Sample, QStringLiteral("new sample"));
      sheet->setActivePage(&sheet->conditionPage());
      sheet->conditionPage().setText(CVuInstPage::Control::Name, QStringLiteral("changed"));
      sheet->pressOk();
    });
    ASSERT_TRUE(frame_->route(Cmd::ProjectProperties));
  };
  edit("p1");
  EXPECT_EQ(boxes(), QStringList{plat::ui::qstr(62554)});
  box_.prompter().clear();
  edit("p2");  // not current: stored whole, without a word
  EXPECT_EQ(boxes(), QStringList{});

  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p1", &r));
  EXPECT_EQ(plat::getField(r.Sample), "new sample");
  // Still the empty name p1 was added with: the sample went through, the conditions were held
  // back.
  EXPECT_EQ(plat::getField(r.InstCond.CondName), "");
  ASSERT_TRUE(store.FindProject("p2", &r));
  EXPECT_EQ(plat::getField(r.InstCond.CondName), "changed");
  // Ends the run before the fixture takes the program down.
  plat::ui::sendCommand(channel->second.data(), Cmd::AcqStop);
}

TEST_F(WizardInProgram, AProjectsPropertiesTakeAStoredCondition) {
  addProject("p1");
  auto* conditions = dynamic_cast<CInstView*>(frame_->workspaceView(CMainFrame::InstTab));
  ASSERT_TRUE(conditions);
  kv::InstCondRecord stored;
  stored.setCondName("Methanol");
  // Checked at the end along with the name shown on the page, because a name could be taken over
  // without the values that belong to it.
  stored.FlowA = 0.8f;
  conditions->AddInstCond(&stored);
  tree_->setCurrentItem(tree_->FindProjectItem("p1"));
  whenModal([&](QWidget* w) {
    auto* sheet = dynamic_cast<CWizardSheet*>(w);
    ASSERT_TRUE(sheet);
    // The page has to be the active one first, since the visibility check on its button would fail
    // on a page that is not shown.
    sheet->setActivePage(&sheet->conditionPage());
    auto* choose = qobject_cast<QPushButton*>(
        sheet->conditionPage().control(CVuInstPage::Control::ChooseCondition));
    ASSERT_TRUE(choose && choose->isVisible());
    // Queued before the click, which opens a second modal dialog on top of the sheet and returns
    // only when that closes. OK is pressed without picking anything, so the dialog's initial
    // choice, Methanol, is taken.
    whenModal([](QWidget* d) { clickOk(dynamic_cast<plat::ui::Dialog*>(d)); });
    choose->click();
    EXPECT_EQ(sheet->conditionPage().text(CVuInstPage::Control::Name), QStringLiteral("Methanol"));
    sheet->pressOk();
  });
  ASSERT_TRUE(frame_->route(Cmd::ProjectProperties));
  kv::ProjectStore store;
  store.load();
  kv::AnalysisRecord r;
  ASSERT_TRUE(store.FindProject("p1", &r));
  EXPECT_FLOAT_EQ(r.InstCond.FlowA, 0.8f);
}

TEST_F(WizardInProgram, ProtectionGuardsTheTreeAndMakesPropertiesViewOnly) {
  addProject("p1");
  // On: dialog 408 refuses different passwords, then stores.
  whenModal([&](QWidget* w) {
    auto* dlg = dynamic_cast<CProjectProtectDlg*>(w);
    ASSERT_TRUE(dlg);
    dlg->setText(CProjectProtectDlg::Control::User, QStringLiteral("admin"));
    dlg->setText(CProjectProtectDlg::Control::Password, QStringLiteral("pw"));
    dlg->setText(CProjectProtectDlg::Control::Again, QStringLiteral("px"));
    clickOk(dlg);
    // Two passwords that differ leave the dialog open with its other entries in place, so only the
    // repeated one needs typing again.
    EXPECT_TRUE(dlg->isVisible());
    dlg->setText(CProjectProtectDlg::Control::Again, QStringLiteral("pw"));
    clickOk(dlg);
  });
  tree_->setCurrentItem(tree_->FindProjectItem("p1"));
  tree_->runCommand(Cmd::ProtectProjects);
  EXPECT_EQ(boxes(), QStringList{plat::ui::qstr(62900)});
  EXPECT_TRUE(kv::ReadProjectProtect());
  // The stored setting and the tree's model are checked separately, since the tree's commands must
  // follow the change without a restart.
  EXPECT_TRUE(tree_->model().isProtected());

  // A guarded command of the tree refuses a wrong password.
  box_.prompter().clear();
  whenModal([](QWidget* w) { answerPassword(w, "admin", "wrong"); });
  tree_->setCurrentItem(tree_->FindProjectItem("p1"));
  tree_->runCommand(Cmd::DeleteProject);
  EXPECT_EQ(boxes(), QStringList{plat::ui::qstr(62902)});
  // The password is asked before anything is removed, so a refused delete leaves the project's
  // record on disk.
  EXPECT_TRUE(plat::fs::exists(data() + "/p1/project.pty"));

  // Properties without the password: shown, OK disabled.
  box_.prompter().clear();
  // Starts as true so that the test also fails if the properties sheet never appears.
  bool okEnabled = true;
  whenModal([&](QWidget* w) {
    answerPassword(w, "admin", "wrong");
    // The sheet opens after the password dialog within the same command, so its script is queued
    // from inside the first one, once that dialog has been answered.
    whenModal([&](QWidget* s) {
      auto* sheet = dynamic_cast<CWizardSheet*>(s);
      ASSERT_TRUE(sheet);
      okEnabled = sheet->okButton()->isEnabled();
      sheet->pressCancel();
    });
  });
  tree_->setCurrentItem(tree_->FindProjectItem("p1"));
  ASSERT_TRUE(frame_->route(Cmd::ProjectProperties));
  EXPECT_EQ(boxes(), QStringList{plat::ui::qstr(62903)});
  EXPECT_FALSE(okEnabled);

  // Off: a wrong entry keeps dialog 409 open, the right one switches protection off.
  box_.prompter().clear();
  whenModal([&](QWidget* w) {
    answerPassword(w, "admin", "wrong");
    // Unlike the guarded commands above, which give up after one wrong entry, switching protection
    // off lets the user try again in the same dialog.
    EXPECT_TRUE(w->isVisible());
    answerPassword(w, "admin", "pw");
  });
  tree_->runCommand(Cmd::ProtectProjects);
  EXPECT_EQ(boxes(), QStringList{plat::ui::qstr(62344)});
  EXPECT_FALSE(kv::ReadProjectProtect());
  EXPECT_FALSE(tree_->model().isProtected());
}

// The library trees ask through the same dialog 409 while protection is on.
TEST_F(WizardInProgram, TheLibraryTreesRefuseAWrongPassword) {
  auto* methods = dynamic_cast<CAnalysisView*>(frame_->workspaceView(CMainFrame::AnalysisTab));
  auto* conditions = dynamic_cast<CInstView*>(frame_->workspaceView(CMainFrame::InstTab));
  ASSERT_TRUE(methods && conditions);
  kv::AnalysisParam m;
  m.setMethodName("M1");
  methods->AddMethod(&m);
  kv::InstCondRecord c;
  c.setCondName("C1");
  conditions->AddInstCond(&c);
  // Stored directly instead of through dialog 408, and only after the method and condition are
  // added, so the setup itself runs unprotected.
  ASSERT_TRUE(kv::StoreProjectProtect("admin", "pw"));

  // Both trees must answer alike: a refused delete brings 62902, refused properties bring 62903,
  // the same messages as in the project tree.
  const struct {
    CWrkspView* tree;
    Cmd command;
    int refusal;
  } cases[] = {{methods, Cmd::DeleteMethod, 62902},
               {methods, Cmd::MethodProperties, 62903},
               {conditions, Cmd::DeleteInstCond, 62902},
               {conditions, Cmd::InstCondProperties, 62903}};
  methods->runSheet = [](CAnalysisSheet&) { return int(plat::ui::IDCANCEL); };
  conditions->runSheet = [](CInstSheet&) { return int(plat::ui::IDCANCEL); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(plat::commandName(c.command)));
    c.tree->setCurrentItem(c.tree->topLevelItem(0));
    box_.prompter().clear();
    whenModal([](QWidget* w) { answerPassword(w, "admin", "wrong"); });
    ASSERT_TRUE(plat::ui::sendCommand(c.tree, c.command));
    EXPECT_EQ(boxes(), QStringList{plat::ui::qstr(c.refusal)});
  }
  // Both entries must outlive the refused deletes in the loop.
  EXPECT_TRUE(methods->FindMethod("M1", nullptr));
  EXPECT_TRUE(conditions->FindInstCond("C1", nullptr));
}

}  // namespace
