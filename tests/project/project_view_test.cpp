// The project tree on the offscreen platform: what it draws from the model, the commands it
// runs through message boxes, the condition download it queues, and its two dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "data/record_io.h"
#include "data/src_file.h"
#include "plat/core/files.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "project/record_exchange.h"
#include "plat/core/gbk.h"
#include "plat/ui/text.h"
#include "project/ui/project_dialogs.h"
#include "project/ui/project_view.h"
#include "tests/ui/qt_test_env.h"

namespace {

// Exercises a real project view on files in a per-test sandbox. A test puts records into the
// view's store, brings the model in step and redraws the items, then selects an item and runs a
// command. Results are checked in three places: the tree, the store and the disk. Message boxes go
// to the sandbox's prompter, while hooks and timers answer for the rest of the program and for
// modal dialogs. Items are looked up by name or path again after a command, since a redraw may
// replace them.
kv::AnalysisRecord record(const std::string& name) {
  kv::AnalysisRecord r;
  r.setProjectName(name);
  return r;
}

// GoogleTest builds a new fixture object for each test, so the sandbox and its prompter log start
// afresh. As a base class member, box_ is also constructed before, and destroyed after, the
// members of a derived fixture.
class ProjectViewTest : public ::testing::Test {
 protected:
  std::string data() const { return box_.path().toStdString() + "/data_vu"; }
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next line runs. Its content is no chromatogram; it suits tests that need just a file with that
  // name.
  void touch(const std::string& path) { std::ofstream(path) << "run"; }

  kvtest::Sandbox box_;
};

// Construction alone has to do the work here: the test calls neither sync nor updateItems before
// it looks.
TEST_F(ProjectViewTest, AFirstStartFindsItsProjectList) {
  CProjectView view;
  EXPECT_TRUE(view.projectListFound());
  EXPECT_TRUE(std::filesystem::exists(data() + "/project.cfg"));
  EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST_F(ProjectViewTest, CurrentItemsAreBlueAndFilesJoinTheirGroup) {
  {
    // This view is gone at the end of the block, so the next one has to get p1, p2 and g1 from
    // what the first left behind.
    CProjectView first;
    ASSERT_EQ(first.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
    ASSERT_EQ(first.store().StoreProjectRecord(record("p2")), kv::StoreStatus::Ok);
    ASSERT_EQ(first.store().addGroup("p1", "g1"), kv::StoreStatus::Ok);
  }
  CProjectView view;  // as after a restart
  ASSERT_EQ(view.topLevelItemCount(), 2);
  QTreeWidgetItem* p1 = view.FindProjectItem("p1");
  ASSERT_TRUE(p1);
  EXPECT_TRUE(p1->font(0).bold());
  view.setCurrentItem(p1);
  view.OnSetCurrentProject();
  // Looked up again because the command may have redrawn the tree, which would leave the old
  // pointer dangling.
  p1 = view.FindProjectItem("p1");
  EXPECT_EQ(p1->foreground(0).color(), QColor(0, 0, 255));
  // The other project is checked too, or a tree painted blue throughout would pass.
  EXPECT_NE(view.FindProjectItem("p2")->foreground(0).color(), QColor(0, 0, 255));

  view.setCurrentItem(CWrkspView::FindChildItem(p1, "g1"));
  view.OnSetCurrentGroup();
  QTreeWidgetItem* g1 = CWrkspView::FindChildItem(view.FindProjectItem("p1"), "g1");
  EXPECT_EQ(g1->foreground(0).color(), QColor(0, 0, 255));
  EXPECT_TRUE(CWrkspView::IsGroupItem(g1));

  // A run written into the current group appears under it, selected, whoever tells the store.
  touch(data() + "/p1/g1/r1.src");
  // No sync or updateItems follows: the store's change has to reach the tree by itself.
  view.store().AddSampleFile("p1", "r1.src", "g1");
  QTreeWidgetItem* file = view.FindSampleItem(data() + "/p1/g1/r1.src");
  ASSERT_TRUE(file);
  EXPECT_EQ(view.caretItem(), file);
  // With true the text is that of the project two levels up, not the file's own name.
  EXPECT_EQ(CWrkspView::GetItemText(file, true), "p1");
  EXPECT_EQ(view.GetProjectNameOfFile(data() + "/p1/g1/r1.src"), "p1");

  // F5 on the project shows a file that appeared on disk and keeps the group open.
  CWrkspView::FindChildItem(view.FindProjectItem("p1"), "g1")->setExpanded(true);
  // Written behind the store's back, unlike r1.src above, so it takes the refresh to find it.
  touch(data() + "/p1/new.src");
  view.setCurrentItem(view.FindProjectItem("p1"));
  view.OnRefresh();
  EXPECT_TRUE(CWrkspView::FindChildItem(view.FindProjectItem("p1"), "new.src"));
  EXPECT_TRUE(CWrkspView::FindChildItem(view.FindProjectItem("p1"), "g1")->isExpanded());

  // Deleting a selected file asks first (OK), removes file and item.
  view.clearSelection();
  // Selection and current item are separate in Qt. Clearing the selection first leaves this file
  // as the one thing selected, although the project was made current above.
  view.FindSampleItem(data() + "/p1/g1/r1.src")->setSelected(true);
  // No answer was pushed beforehand, so the prompter's default lets the deletion go ahead.
  view.OnDeleteFiles();
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box_.prompter().boxes()[0].text.contains(QStringLiteral("r1.src")));
  EXPECT_FALSE(std::filesystem::exists(data() + "/p1/g1/r1.src"));
  EXPECT_FALSE(view.FindSampleItem(data() + "/p1/g1/r1.src"));
}

TEST_F(ProjectViewTest, ConditionsAreQueuedUnlessAChannelAcquires) {
  CProjectView view;
  ASSERT_EQ(view.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
  // The store was changed directly. The model is synced first, because updateItems draws from the
  // model.
  view.model().sync();
  view.updateItems();
  int sent = 0, pauses = 0;
  bool acquiring = false;
  CProjectView::Hooks hooks;
  hooks.sink = {[&](std::span<const std::uint8_t>) { ++sent; }, [&](std::uint32_t) { ++pauses; }};
  // The flag is captured by reference, so setting acquiring later changes the answer without
  // setting the hooks again.
  hooks.anyAcquiring = [&] { return acquiring; };
  view.setHooks(hooks);
  view.setCurrentItem(view.FindProjectItem("p1"));
  view.OnSetCurrentProject();  // making a project current sends its conditions
  // One for the detector, two for each of the two pumps and one for the oven: 1 + 2 * 2 + 1 = 6.
  EXPECT_EQ(sent, 6);          // detector, pumps A and B (limits, flow), column oven
  EXPECT_GT(pauses, 0);
  acquiring = true;
  view.OnExecPrj();
  // The counter runs on through the test, so an unchanged 6 means that the second command sent
  // nothing.
  EXPECT_EQ(sent, 6);
  // Has to be an ASSERT: back() on an empty list is undefined.
  ASSERT_FALSE(box_.prompter().boxes().empty());
  EXPECT_EQ(box_.prompter().boxes().back().text, plat::ui::qstr(62433));
}

TEST_F(ProjectViewTest, CommandsRunFromItsTableAndTheRestGoOn) {
  using plat::ui::Cmd;
  CProjectView view;
  ASSERT_EQ(view.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
  ASSERT_EQ(view.store().addGroup("p1", "g1"), kv::StoreStatus::Ok);
  view.model().sync();
  view.updateItems();
  bool acquiring = false;
  std::vector<Cmd> forwarded;
  CProjectView::Hooks hooks;
  hooks.anyAcquiring = [&] { return acquiring; };
  hooks.forwardCommand = [&](Cmd id) { forwarded.push_back(id); };
  view.setHooks(hooks);
  // Asks for a command's state with the view as the sole target, so no other window can enable it.
  const auto state = [&](Cmd id) { return plat::ui::routeUpdate({&view}, id).enabled; };

  // Nothing selected: only the commands that need no item.
  view.clearSelection();
  // Clearing the selection leaves the current item in place, so that is reset separately.
  view.setCurrentItem(nullptr);
  EXPECT_TRUE(state(Cmd::OpenProject));
  EXPECT_TRUE(state(Cmd::ImportProject));
  EXPECT_FALSE(state(Cmd::CloseProject));
  EXPECT_FALSE(state(Cmd::SetCurrentProject));
  // A project selected: its menu's rules decide, acquisition included.
  view.setCurrentItem(view.FindProjectItem("p1"));
  EXPECT_TRUE(state(Cmd::SetCurrentProject));
  EXPECT_FALSE(state(Cmd::DeleteGroup));  // a group command on a project
  acquiring = true;
  EXPECT_FALSE(state(Cmd::SetCurrentProject));
  acquiring = false;

  // The result tells whether the tree handled the command itself; compare ProjectProperties below,
  // which gives false.
  EXPECT_TRUE(plat::ui::sendCommand(&view, Cmd::SetCurrentProject));
  EXPECT_EQ(view.store().GetCurrentProjectName(0), "p1");
  EXPECT_EQ(view.currentProjectItem(0), view.FindProjectItem("p1"));
  // What the tree does not handle goes to the rest of the program, unchanged.
  EXPECT_FALSE(plat::ui::sendCommand(&view, Cmd::ProjectProperties));
  view.runCommand(Cmd::ProjectProperties);
  view.runCommand(Cmd::TreeNewProject);  // the wizard is the main frame's new project
  // Exactly two entries: both runCommand calls arrived, the second under another id, while the
  // sendCommand that returned false forwarded nothing.
  EXPECT_EQ(forwarded, (std::vector<Cmd>{Cmd::ProjectProperties, Cmd::NewProject}));

  // The reload message takes the current project from the settings and selects it.
  view.setCurrentItem(CWrkspView::FindChildItem(view.FindProjectItem("p1"), "g1"));
  EXPECT_EQ(plat::ui::sendMsg<plat::ui::Msg::RELOADPROJECT>(&view), 1);
  EXPECT_EQ(view.caretItem(), view.FindProjectItem("p1"));
}

TEST_F(ProjectViewTest, SelectionDialogOffersOnlyWhatIsNotOpen) {
  CSelectProjectDlg open;
  // The map's keys are the projects already open, the vector the candidates. Both names are in
  // both, so nothing is left to offer.
  open.SetLists(std::map<std::string, int>{{"a", 0}, {"b", 0}}, {"a", "b"});
  open.show();
  EXPECT_EQ(open.list()->count(), 0);
  // Called through QDialog, where accept is public and virtual: the dialog's own override runs
  // whatever access it declares.
  static_cast<QDialog&>(open).accept();
  EXPECT_TRUE(open.chosenNames().empty());

  CSelectProjectDlg save;
  save.SetSingleChoice(true);
  save.SetLists(std::map<std::string, int>{}, {"b", "a"});
  save.show();
  // Single choice changes more than the selection mode: the title and the OK button's text are
  // those for saving conditions.
  EXPECT_EQ(save.windowTitle(), QStringLiteral("选择保存仪器条件的项目"));
  EXPECT_EQ(save.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(),
            QStringLiteral("保存"));
  EXPECT_EQ(save.list()->selectionMode(), QAbstractItemView::SingleSelection);
  ASSERT_EQ(save.list()->count(), 2);
  EXPECT_EQ(save.list()->item(0)->text(), QStringLiteral("b"));  // in the callers' order
  static_cast<QDialog&>(save).accept();
  EXPECT_EQ(save.chosenName(), "");  // nothing selected: no name
  save.list()->item(1)->setSelected(true);
  // The dialog was accepted once already. Accepting again takes the choice anew, so the earlier
  // empty name does not stick.
  static_cast<QDialog&>(save).accept();
  EXPECT_EQ(save.chosenName(), "a");

  CNewProjectNameDlg name;
  name.show();
  name.edit()->setText(QStringLiteral("  新项目 "));
  static_cast<QDialog&>(name).accept();
  EXPECT_EQ(name.result(), plat::ui::IDOK);
  // Blanks around the typed name are dropped, and the result is in GBK while the edit holds
  // Unicode.
  EXPECT_EQ(name.name(), plat::utf8ToGbk("新项目"));
  // The edit holds no more than the record's 31 bytes.
  name.edit()->setText(QString(20, QChar(0x8272)));  // 40 bytes of "色"
  // Two bytes a character: 15 make 30, and a 16th would make 32, past the 31. The cut falls
  // between characters, which leaves one byte unused.
  EXPECT_EQ(name.edit()->text(), QString(15, QChar(0x8272)));
}

// The modal dialog on top, once the event loop runs.
template <typename Check>
void whenModal(Check check) {
  // Call this before the command that opens the dialog, because that command blocks in the
  // dialog's own event loop, where the timer then fires. The check is copied into the timer, but
  // what it captures by reference must live until then. It has to close the dialog for the command
  // to return.
  QTimer::singleShot(0, [check] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    check(*dlg);
  });
}

TEST_F(ProjectViewTest, NewGroupAsksInTheNameDialogAndSaysWhyANameIsRefused) {
  CProjectView view;
  ASSERT_EQ(view.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
  view.model().sync();
  view.updateItems();
  view.setCurrentItem(view.FindProjectItem("p1"));
  view.FindProjectItem("p1")->setSelected(true);
  // A failed ASSERT inside the check leaves just the lambda, not the test. This flag shows that
  // the check ran to its end.
  bool checked = false;
  whenModal([&](QDialog& dlg) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新建组"));
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    auto* edit = dlg.findChild<QLineEdit*>();
    edit->setText(QStringLiteral("a|b"));
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible()) << "a refused name keeps the dialog for another";
    ASSERT_EQ(box_.prompter().boxes().size(), 1u);
    EXPECT_EQ(box_.prompter().boxes()[0].text,
              QStringLiteral(
                  "名称[a|b]不能用作文件夹或文件名: 名称中不能有 \\ / : * ? \" < > | 等字符。"));
    // AUX has no forbidden character; it is refused as a reserved device name, so it reaches a
    // different message from the one above.
    edit->setText(QStringLiteral("AUX"));
    dlg.accept();
    // The prompter's log is cumulative: one box per refused name, and the accepted name below adds
    // none.
    ASSERT_EQ(box_.prompter().boxes().size(), 2u);
    EXPECT_TRUE(box_.prompter().boxes()[1].text.contains(QStringLiteral("系统保留")));
    edit->setText(QStringLiteral("第一组"));
    dlg.accept();
    checked = true;
  });
  // Blocks until the check above has accepted a valid name, so the folder and the item can be
  // tested straight afterwards.
  view.OnNewGroup();
  EXPECT_TRUE(checked);
  // The folder's name on disk is in GBK bytes, whereas the tree is searched with the Unicode text.
  EXPECT_TRUE(std::filesystem::is_directory(data() + "/p1/" + plat::utf8ToGbk("第一组")));
  EXPECT_TRUE(CWrkspView::FindChildItem(view.FindProjectItem("p1"), QStringLiteral("第一组")));
}

TEST_F(ProjectViewTest, RenamingInTheTreeIsLimitedAndARefusedNameSaysWhy) {
  CProjectView view;
  ASSERT_EQ(view.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
  view.model().sync();
  view.updateItems();
  view.show();
  // Types a name into the tree's inline editor and commits it with Return. It gives back the text
  // the editor kept, read before the commit, so the length limit can be told apart from what the
  // tree does with the name.
  auto rename = [&](const QString& typed) {
    view.clearSelection();
    // The item is fetched on each call, as the previous rename redrew the tree.
    view.setCurrentItem(view.topLevelItem(0));
    view.topLevelItem(0)->setSelected(true);
    view.runCommand(plat::ui::Cmd::RenameItem);
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    EXPECT_NE(editor, nullptr);
    // ASSERT_NE cannot be used here: it returns without a value, and this lambda returns a
    // QString.
    if (!editor) return QString();
    editor->selectAll();
    // Selecting all first makes the insertion replace the old name instead of adding to it.
    editor->insert(typed);
    const QString shown = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    kvtest::pump();  // the editor commits
    kvtest::pump();  // the tree is redrawn after the edit
    return shown;
  };
  // Twenty Chinese characters are 40 bytes: the editor stops at 15 (30 bytes; a 16th would
  // pass the record's 31).
  const QString fifteen(15, QChar(0x8272));
  EXPECT_EQ(rename(QString(20, QChar(0x8272))), fifteen);
  EXPECT_EQ(view.topLevelItem(0)->text(0), fifteen);
  // Shortening a name that is too long is not a refusal, so no message appears.
  EXPECT_TRUE(box_.prompter().boxes().empty());
  // A name no folder can have keeps the old one and says why.
  rename(QStringLiteral("p:1"));
  // The name to keep is the one from the first rename, no longer p1.
  EXPECT_EQ(view.topLevelItem(0)->text(0), fifteen);
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box_.prompter().boxes()[0].text.startsWith(QStringLiteral("名称[p:1]不能用作")));
}

// A rename the disk cannot take: the message says so, and the item and its folder keep the name.
TEST_F(ProjectViewTest, ARenameTheDiskRefusesSaysSoAndKeepsTheName) {
  CProjectView view;
  ASSERT_EQ(view.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
  view.model().sync();
  view.updateItems();
  view.show();
  view.setCurrentItem(view.topLevelItem(0));
  view.topLevelItem(0)->setSelected(true);
  view.runCommand(plat::ui::Cmd::RenameItem);
  auto* editor = view.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  editor->insert(QStringLiteral("p2"));
  // Set right before Return, so that creating the project and opening the editor still write
  // normally and the failure meets the rename.
  plat::fs::failWritesAfter(1);  // the disk is full
  QTest::keyClick(editor, Qt::Key_Return);
  kvtest::pump();
  kvtest::pump();
  // The setting is global and would carry over into later tests. It is put back after the pumps,
  // in which the commit runs, and before the ASSERT that could leave the test early.
  plat::fs::failWritesAfter(0);
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box_.prompter().boxes()[0].text.startsWith(QStringLiteral("项目[p1]没有改名")));
  EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("p1"));
  EXPECT_TRUE(std::filesystem::exists(data() + "/p1/project.pty"));
  // Neither half of a rename may remain: the old folder still has its project file and no new
  // folder exists.
  EXPECT_FALSE(std::filesystem::exists(data() + "/p2"));
}

// ---- imports, exchange and reports -------------------------------------------------------------

// A method and a condition library in memory.
class FakeLibraries : public kv::RecordLibraries {
 public:
  std::vector<std::string> names(kv::RecordPart part) override {
    std::vector<std::string> out;
    for (const auto& [name, r] : entries[int(part)]) out.push_back(name);
    return out;
  }
  bool find(kv::RecordPart part, std::string_view name, kv::AnalysisRecord& into) override {
    const auto it = entries[int(part)].find(std::string(name));
    // A miss returns before the caller's record is touched.
    if (it == entries[int(part)].end()) return false;
    kv::copyPart(it->second, into, part);
    return true;
  }
  bool add(kv::RecordPart part, const kv::AnalysisRecord& from) override {
    // Keyed by the name the record itself carries for that part; adding the same name again
    // replaces the entry.
    entries[int(part)][kv::partName(from, part)] = from;
    return true;
  }
  std::map<std::string, kv::AnalysisRecord> entries[2];
};

// Adds a view that already holds project p1 with group g, and hooks that answer for the user. The
// hooks capture this, which is sound because view_ is a member and does not outlive the fixture.
class ProjectViewImport : public ProjectViewTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(view_.store().StoreProjectRecord(record("p1")), kv::StoreStatus::Ok);
    ASSERT_EQ(view_.store().addGroup("p1", "g"), kv::StoreStatus::Ok);
    view_.model().sync();
    view_.updateItems();
    CProjectView::Hooks hooks;
    // Agrees to each request and counts it, so a test can tell how often the user was asked.
    hooks.verifyUser = [this] {
      ++verified_;
      return true;
    };
    // A fixed name in the given folder lets a test know the path of the imported file in advance.
    hooks.newImportPath = [](const std::string& folder) { return folder + "/A1.src"; };
    libraries_ = std::make_shared<FakeLibraries>();
    // Shared with the fixture, so entries that a test adds after SetUp are visible to the view.
    hooks.libraries = libraries_;
    hooks.chooseLibraryEntry =
        [this](kv::RecordPart part,
               const std::vector<std::string>& names) -> std::optional<std::string> {
      // Notes what was offered, then answers m1 or c1 without looking at the list; a test has to
      // put an entry of that name into the library.
      offered_ = names;
      return part == kv::RecordPart::Method ? "m1" : "c1";
    };
    view_.setHooks(hooks);
  }
  // Makes the item both current and the sole selected one. If it is missing, the ASSERT marks the
  // test as failed but returns from this helper only.
  void selectItem(const kv::ItemRef& ref) {
    view_.clearSelection();
    QTreeWidgetItem* it = view_.itemOf(ref);
    ASSERT_NE(it, nullptr);
    view_.setCurrentItem(it);
    it->setSelected(true);
  }
  // The file dialog answers with these paths.
  void choose(std::vector<std::string> paths) {
    // The paths are copied into the hook because it is called after choose has returned. It stays
    // installed, so one call serves several commands.
    plat::ui::setFileDialogHook([this, paths](const plat::ui::FileDialogRequest& rq) {
      filters_ = rq.filters;
      std::vector<QString> out;
      for (const auto& p : paths) out.push_back(QString::fromStdString(p));
      return out;
    });
  }
  // The installed hook holds this, and the fixture object is destroyed after the test, so the hook
  // must not outlast it.
  void TearDown() override { plat::ui::setFileDialogHook({}); }

  CProjectView view_;
  std::shared_ptr<FakeLibraries> libraries_;
  std::vector<std::string> offered_;
  QStringList filters_;
  int verified_ = 0;
};

TEST_F(ProjectViewImport, AMethodIntoAProtectedProjectAsksTwiceConditionsOnce) {
  kv::AnalysisRecord m;
  m.Param.setMethodName("m1");
  m.Param.MinArea = 42;
  libraries_->add(kv::RecordPart::Method, m);
  kv::AnalysisRecord c;
  c.InstCond.setCondName("c1");
  // 1.25 is exact in binary, so it can be compared with EXPECT_EQ after being copied.
  c.InstCond.FlowA = 1.25f;
  libraries_->add(kv::RecordPart::Conditions, c);
  view_.model().setProtected(true);
  selectItem({"p1"});

  view_.runCommand(plat::ui::Cmd::ImportMethod);
  EXPECT_EQ(verified_, 2);
  EXPECT_EQ(offered_, std::vector<std::string>{"m1"});
  EXPECT_EQ(plat::getField(view_.store().record("p1")->Param.MethodName), "m1");
  EXPECT_EQ(view_.store().record("p1")->Param.MinArea, 42);

  view_.runCommand(plat::ui::Cmd::ImportInstCond);
  // The count goes on from 2: the conditions added a single request, though the project is still
  // protected.
  EXPECT_EQ(verified_, 3);
  EXPECT_EQ(view_.store().record("p1")->InstCond.FlowA, 1.25f);
  // Stored in the project's file too.
  kv::AnalysisRecord stored;
  const std::string bytes = plat::fs::readFile(data() + "/p1/project.pty").value_or("");
  kv::MemorySource in(bytes);
  ASSERT_EQ(kv::ReadAnalysisRecord(in, stored), 1);
  EXPECT_EQ(plat::getField(stored.Param.MethodName), "m1");
}

TEST_F(ProjectViewImport, ExportAsksForTheNameInTheLibrarysField) {
  selectItem({"p1"});
  whenModal([](QDialog& dlg) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("另存为"));
    auto* edit = dlg.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("exported"));
    dlg.accept();
  });
  view_.runCommand(plat::ui::Cmd::ExportMethod);
  // The fake files a record under the name it carries, so this shows that the typed name was
  // written into the record before it was added.
  EXPECT_EQ(libraries_->names(kv::RecordPart::Method), std::vector<std::string>{"exported"});
  EXPECT_EQ(verified_, 0);  // exporting changes no project
}

TEST_F(ProjectViewImport, ACopyOntoAnExistingNameDoesNothingAndAMoveAsksFirst) {
  const std::string outside = box_.path().toStdString() + "/in";
  std::filesystem::create_directories(outside);
  auto chromatogram = [](const std::string& path, float v) {
    ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(1, 50), {v}, record("x")),
              kv::SrcStatus::Ok);
  };
  // Same file name but different values, 1 outside and 2 in the group, so comparing bytes tells
  // which of the two is in place.
  chromatogram(outside + "/r.src", 1);
  chromatogram(data() + "/p1/g/r.src", 2);
  // The file was written directly to disk. A reference with an empty file name stands for the
  // group, which is read again.
  view_.model().refresh({"p1", "g", ""});
  view_.updateItems();
  const std::string kept = plat::fs::readFile(data() + "/p1/g/r.src").value_or("");
  selectItem({"p1", "g", ""});
  choose({outside + "/r.src"});

  view_.runCommand(plat::ui::Cmd::ImportChromatogram);
  EXPECT_EQ(plat::fs::readFile(data() + "/p1/g/r.src").value_or(""), kept);
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box_.prompter().boxes()[0].text.contains(QStringLiteral("已存在")));

  // Empties the log so that the next count starts from zero, then queues the answer to the coming
  // question.
  box_.prompter().clear();
  box_.prompter().push(plat::ui::IDCANCEL);
  view_.runCommand(plat::ui::Cmd::MoveChromatogram);
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box_.prompter().boxes()[0].text.contains(QStringLiteral("要替换它吗")));
  // After Cancel both sides must be as before: the source still there and the target's bytes
  // unchanged.
  EXPECT_TRUE(std::filesystem::exists(outside + "/r.src"));
  EXPECT_EQ(plat::fs::readFile(data() + "/p1/g/r.src").value_or(""), kept);

  box_.prompter().push(plat::ui::IDOK);
  view_.runCommand(plat::ui::Cmd::MoveChromatogram);
  EXPECT_FALSE(std::filesystem::exists(outside + "/r.src"));
  // The bytes now differ from the old ones because the value 1 has replaced the 2.
  EXPECT_NE(plat::fs::readFile(data() + "/p1/g/r.src").value_or(""), kept);
  EXPECT_TRUE(view_.FindSampleItem(data() + "/p1/g/r.src"));
}

TEST_F(ProjectViewImport, ImportedDataIsListedInTheSelectedGroup) {
  const std::string text = box_.path().toStdString() + "/export.txt";
  // Its time unit named beside the column: nothing to say.
  std::ofstream(text) << "Time (min)\tSignal (mV)\n0 1\n0.1 2\n0.2 3\n";
  selectItem({"p1", "g", ""});
  choose({text});
  view_.ImportDataFrom(1);
  EXPECT_EQ(filters_, (QStringList{QStringLiteral("文本文件(*.txt;*.csv)"),
                                   QStringLiteral("所有文件(*.*)")}));
  // The selected group decides the folder, and the newImportPath hook adds A1.src to it.
  QTreeWidgetItem* item = view_.FindSampleItem(data() + "/p1/g/A1.src");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(view_.caretItem(), item);
  EXPECT_EQ(view_.refOf(item), (kv::ItemRef{"p1", "g", "A1.src"}));
  EXPECT_TRUE(box_.prompter().boxes().empty());
}

TEST_F(ProjectViewImport, PrintingHandsOnTheSelectedFilesInTreeOrder) {
  std::vector<std::string> printed;
  // A new set with just the print hook; those made in SetUp are not copied into it.
  CProjectView::Hooks hooks;
  hooks.printReports = [&](const std::vector<std::string>& paths) { printed = paths; };
  view_.setHooks(hooks);
  for (const char* name : {"a.src", "b.src"})
    ASSERT_EQ(kv::writeSrcFile(data() + "/p1/" + name, kv::SrcFileHeader::chromatogram(1, 50), {1},
                               record("p1")),
              kv::SrcStatus::Ok);
  view_.model().refresh({"p1"});
  view_.updateItems();
  view_.clearSelection();
  // Selected in the reverse of the tree's order, b before a, so a list in order of selection would
  // fail the check below.
  view_.itemOf({"p1", "", "b.src"})->setSelected(true);
  view_.itemOf({"p1", "", "a.src"})->setSelected(true);
  // NoUpdate moves the current item without touching the selection. A plain setCurrentItem would
  // leave a.src alone selected.
  view_.setCurrentItem(view_.itemOf({"p1", "", "a.src"}), 0, QItemSelectionModel::NoUpdate);
  view_.runCommand(plat::ui::Cmd::PrintChromReport);
  EXPECT_EQ(printed, (std::vector<std::string>{data() + "/p1/a.src", data() + "/p1/b.src"}));
}

}  // namespace
