// The condition library tree: adding, editing, renaming, deleting and importing conditions
// through its commands and its context menu, and the library file following every change.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "instcond/condition_library.h"
#include "instcond/ui/inst_sheet.h"
#include "instcond/ui/inst_view.h"
#include "plat/core/files.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/text.h"
#include "tests/instcond/sim_rig.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using C = CVuInstPage::Control;

namespace {

// Only the name and the flow differ between records, so the flow tells which of two records with
// the same name was kept.
kv::InstCondRecord condition(const char* name, float flow) {
  kv::InstCondRecord c;
  c.setCondName(name);
  c.FlowA = flow;
  c.Wavelength = 254;
  c.ScanStart = 700;
  c.ScanEnd = 190;
  c.ScanStep = 1;
  c.ResponseTime = 1;
  return c;
}

class InstViewTest : public ::testing::Test {
 protected:
  // B is written before A, so that file order and name order differ and a test can tell which of
  // the two the tree or the file follows.
  void SetUp() override {
    folder_ = box.path().toStdString() + "/data_vu";
    std::filesystem::create_directories(folder_);
    kv::ConditionLibrary lib(folder_);
    ASSERT_TRUE(lib.AddInstCond(condition("B", 2)).written);
    ASSERT_TRUE(lib.AddInstCond(condition("A", 1)).written);
    restart();
  }
  // Acts as a new start of the program: a second view reads the same folder. Item pointers and the
  // runSheet of the earlier view are gone afterwards. The permission callback reads allowed_ when
  // it is called, so a test may switch the right at any time without a restart.
  void restart() {
    view_ = std::make_unique<CInstView>(folder_);
    view_->permission = [this] { return allowed_; };
  }
  std::vector<QString> items() const {
    std::vector<QString> out;
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
      out.push_back(view_->topLevelItem(i)->text(0));
    return out;
  }
  // A file that cannot be read gives "", the same as an empty one.
  std::string fileBytes() const {
    return plat::fs::readFile(folder_ + "/Instcond.pty").value_or("");
  }
  // Names and flows of the file's entries, in file order.
  using File = std::vector<std::pair<std::string, float>>;
  // Parses the bytes on disk instead of asking the view, so it shows what was really written.
  // Entries with the same name are not merged: a condition that was replaced by appending counts
  // twice here.
  File file() const {
    File out;
    for (const auto& c : kv::ConditionLibrary::parse(fileBytes()).records)
      out.emplace_back(plat::getField(c.CondName), c.FlowA);
    return out;
  }
  // The current item is set first, because in Qt that also changes the selection; the selection is
  // then cleared and built from the names. The list must hold at least one name, and each name
  // must be in the tree.
  void select(std::initializer_list<const char*> names) {
    view_->setCurrentItem(view_->itemOf(*names.begin()));
    view_->clearSelection();
    for (const char* n : names) view_->itemOf(n)->setSelected(true);
  }

  kvtest::Sandbox box;
  kvtest::SimRig rig;
  std::string folder_;
  // Declared after box and rig, so it is destroyed before them and the view never outlives the
  // environment it was built in.
  std::unique_ptr<CInstView> view_;
  bool allowed_ = true;
};

TEST_F(InstViewTest, AddsThroughTheSheetAndKeepsTheFileOrderAfterARestart) {
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A"})) << "the order of the file";
  // Takes the place of the person at the sheet: it fills in the fields, presses OK and hands the
  // sheet's result back to the command.
  view_->runSheet = [](CInstSheet& sheet) {
    sheet.show();
    sheet.conditionPage().setText(C::Name, QStringLiteral("C"));
    sheet.conditionPage().setText(C::FlowA, QStringLiteral("3"));
    sheet.pressOk();
    return sheet.result();
  };
  sendCommand(view_.get(), Cmd::AddInstCond);
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "C"}));
  EXPECT_EQ(file(), (File{{"B", 2}, {"A", 1}, {"C", 3}})) << "adding appends an entry";

  // The service replaces a condition: one item, the file grows, the next start has the new one.
  const kv::InstCondRecord a2 = condition("A", 9);
  // The name A is taken, so its item stays and a fourth entry is appended: B 2, A 1, C 3, A 9. On
  // the restart below the later A gives the values while the first one keeps the place in the
  // tree.
  view_->AddInstCond(&a2);
  EXPECT_EQ(items().size(), 3u);
  EXPECT_EQ(file().size(), 4u);
  restart();
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "C"}));
  kv::InstCondRecord got;
  ASSERT_TRUE(view_->FindInstCond("A", &got));
  EXPECT_FLOAT_EQ(got.FlowA, 9);
}

// A condition whose write failed is said and kept nowhere: not in the tree, not in the
// library. The next add that succeeds appends only itself, so what the tree shows is what the
// next start shows. Edits, renames and deletions that fail leave the tree as the file is.
TEST_F(InstViewTest, AChangeWhoseWriteFailedLeavesNothingBehind) {
  // Makes a sheet runner for the given name and flow. The inner lambda copies both pointers, since
  // it runs after this call has returned; the texts must therefore live on, as string literals do.
  const auto added = [](const char* name, const char* flow) {
    return [=](CInstSheet& sheet) {
      sheet.show();
      sheet.conditionPage().setText(C::Name, QString::fromLatin1(name));
      sheet.conditionPage().setText(C::FlowA, QString::fromLatin1(flow));
      sheet.pressOk();
      return sheet.result();
    };
  };
  const File before = file();
  box.prompter().clear();
  view_->runSheet = added("C", "3");
  // Switched on just before the command and off right after it, so the failure hits the add and
  // not the reads and writes that follow.
  plat::fs::failWritesAfter(1);
  sendCommand(view_.get(), Cmd::AddInstCond);
  plat::fs::failWritesAfter(0);
  ASSERT_EQ(box.prompter().boxes().size(), 1u) << "the failure is said";
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A"}));
  EXPECT_FALSE(view_->FindInstCond("C", nullptr));
  EXPECT_EQ(file(), before);

  // If C had been kept in the library in spite of its failed write, this add could bring it to the
  // file; only D may appear.
  view_->runSheet = added("D", "4");
  sendCommand(view_.get(), Cmd::AddInstCond);
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "D"}));

  // A rename, a deletion and a deletion of all that the file does not take.
  const std::string kept = fileBytes();
  plat::fs::failWritesAfter(1);
  EXPECT_FALSE(view_->renameItem(view_->itemOf("A"), QStringLiteral("Z")));
  // Set anew for the deletion, so that it fails whatever the rename before it has used up.
  plat::fs::failWritesAfter(1);
  select({"B"});
  // The question is answered with yes, so only the failed write can keep B in the tree.
  box.prompter().push(IDYES);
  sendCommand(view_.get(), Cmd::DeleteInstCond);
  EXPECT_EQ(fileBytes(), kept);
  plat::fs::failWritesAfter(0);
  // Emptying writes nothing to fail: a folder where the file was cannot be replaced.
  const std::string library = folder_ + "/Instcond.pty";
  ASSERT_TRUE(plat::fs::removeFile(library));
  std::filesystem::create_directory(library);
  box.prompter().push(IDYES);
  sendCommand(view_.get(), Cmd::DeleteAllInstConds);
  // The folder has to go before the kept bytes are written back under the same name; the restart
  // below reads them.
  std::filesystem::remove(library);
  ASSERT_TRUE(plat::fs::writeFileAtomic(library, kept));
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "D"}));
  EXPECT_TRUE(view_->FindInstCond("A", nullptr));
  EXPECT_FALSE(view_->FindInstCond("Z", nullptr));

  restart();
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "D"}));
  EXPECT_FALSE(view_->FindInstCond("C", nullptr));
}

TEST_F(InstViewTest, PropertiesChangeTheConditionOnlyWithTheRightToChange) {
  select({"B"});
  auto edit = [](CInstSheet& sheet) {
    sheet.show();
    // The flow 2 is shown with one decimal, so the sheet was loaded from the selected condition B.
    EXPECT_EQ(sheet.conditionPage().text(C::FlowA), QStringLiteral("2.0"));
    sheet.conditionPage().setText(C::FlowA, QStringLiteral("7"));
    sheet.pressOk();
    return sheet.result();
  };
  // A wrong password: the sheet only shows the condition, its OK disabled.
  allowed_ = false;
  // Starts as true, so the check below also fails if the sheet is never run.
  bool okEnabled = true;
  view_->runSheet = [&](CInstSheet& sheet) {
    sheet.show();
    okEnabled = sheet.okButton()->isEnabled();
    sheet.pressCancel();
    return sheet.result();
  };
  const std::string before = fileBytes();
  sendCommand(view_.get(), Cmd::InstCondProperties);
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62903));
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(fileBytes(), before);

  allowed_ = true;
  view_->runSheet = edit;
  sendCommand(view_.get(), Cmd::InstCondProperties);
  EXPECT_EQ(file(), (File{{"A", 1}, {"B", 7}})) << "rewritten in name order";
}

TEST_F(InstViewTest, RenameRefusesEmptyAndTakenNamesAndAsksForTheRight) {
  QTreeWidgetItem* a = view_->itemOf("A");
  select({"A"});
  allowed_ = false;
  view_->OnRename();
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62902));
  // The label editor is a QLineEdit child of the view; none found means that no editing began.
  EXPECT_EQ(view_->findChild<QLineEdit*>(), nullptr);

  allowed_ = true;
  const std::string before = fileBytes();
  EXPECT_FALSE(view_->renameItem(a, QString()));
  EXPECT_FALSE(view_->renameItem(a, QStringLiteral("B")));
  EXPECT_EQ(a->text(0), QStringLiteral("A"));
  EXPECT_EQ(fileBytes(), before) << "the file is untouched";

  // The label editor as a person uses it.
  view_->show();
  view_->OnRename();
  auto* editor = view_->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // The old name is selected so that the insertion replaces it instead of adding to it.
  editor->selectAll();
  editor->insert(QStringLiteral("甲醇"));
  QTest::keyClick(editor, Qt::Key_Return);
  // Qt's item delegate commits on Return through a queued call, so the event loop has to run
  // before the item and the file have the new name.
  kvtest::pump();
  EXPECT_EQ(a->text(0), QStringLiteral("甲醇"));
  // Names are stored in GBK, so the expected name is converted before the comparison.
  EXPECT_EQ(file(), (File{{"B", 2}, {plat::ui::toGbk(QStringLiteral("甲醇")), 1}}));
}

TEST_F(InstViewTest, DeletingAsksForEachAndDeleteAllEmptiesTheFile) {
  const kv::InstCondRecord c = condition("C", 3);
  view_->AddInstCond(&c);
  select({"A", "B", "C"});
  // One answer for each selected condition, queued beforehand because the questions come up while
  // the command runs.
  box.prompter().push(IDYES);
  box.prompter().push(IDNO);
  box.prompter().push(IDYES);
  sendCommand(view_.get(), Cmd::DeleteInstCond);
  ASSERT_EQ(box.prompter().boxes().size(), 3u);
  // In the tree's order B, A, C: the second, A, stays.
  EXPECT_EQ(box.prompter().boxes()[0].text, qstr(62293).replace("%s", "B"));
  EXPECT_EQ(box.prompter().boxes()[1].text, qstr(62293).replace("%s", "A"));
  EXPECT_EQ(items(), (std::vector<QString>{"A"}));
  EXPECT_EQ(file(), (File{{"A", 1}}));

  allowed_ = false;
  sendCommand(view_.get(), Cmd::DeleteAllInstConds);
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62902));
  EXPECT_EQ(items().size(), 1u);
  allowed_ = true;
  box.prompter().push(IDYES);
  sendCommand(view_.get(), Cmd::DeleteAllInstConds);
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62292));
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(fileBytes(), "");
}

TEST_F(InstViewTest, ImportAddsOnlyNewNames) {
  // A file of known names only: nothing added, nothing written.
  const std::string known = box.path().toStdString() + "/known.pty";
  ASSERT_TRUE(plat::fs::writeFileAtomic(known, fileBytes()));
  setFileDialogHook([&](const FileDialogRequest& r) {
    EXPECT_EQ(r.name, QStringLiteral("Instcond*.pty"));
    return std::vector<QString>{fromUtf8(known)};
  });
  const std::string before = fileBytes();
  sendCommand(view_.get(), Cmd::ImportConditionFile);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(items().size(), 2u);

  const std::string other = box.path().toStdString() + "/other.pty";
  // D is new and A is known: the A with flow 8 must not replace the one with flow 1.
  ASSERT_TRUE(plat::fs::writeFileAtomic(other, kv::conditionLibraryEntry(condition("D", 4)) +
                                                   kv::conditionLibraryEntry(condition("A", 8))));
  setFileDialogHook(
      [&](const FileDialogRequest&) { return std::vector<QString>{fromUtf8(other)}; });
  sendCommand(view_.get(), Cmd::ImportConditionFile);
  // The hook holds references to locals of this test, so it is removed before they go out of
  // scope.
  setFileDialogHook({});
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "D"}));
  EXPECT_EQ(file(), (File{{"B", 2}, {"A", 1}, {"D", 4}}));
}

// The context menu as a person opens it: menu 150; with several conditions selected only the
// deleting commands stay.
TEST_F(InstViewTest, TheContextMenuIsMenu150) {
  // The view needs a size and has to be shown, so that the items have rectangles to click on.
  view_->resize(300, 400);
  view_->show();
  QWidget* vp = view_->viewport();
  const auto at = [&](const char* name) {
    return view_->visualItemRect(view_->itemOf(name)).center();
  };
  // Cmd::None stands for a separator, so the grouping is compared along with the commands.
  const std::vector<Cmd> menu150 = {
      Cmd::AddInstCond,        Cmd::DeleteInstCond, Cmd::ImportConditionFile, Cmd::None,
      Cmd::DeleteAllInstConds, Cmd::None,           Cmd::RenameItem,          Cmd::None,
      Cmd::InstCondProperties};
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at("A"));
  {
    // The watch is set up before the event is sent, because the menu opens while sendEvent runs.
    kvtest::PopupWatch watch;
    QContextMenuEvent e(QContextMenuEvent::Mouse, at("A"), vp->mapToGlobal(at("A")));
    QApplication::sendEvent(vp, &e);
    ASSERT_TRUE(watch.seen());
    EXPECT_EQ(watch.ids(), menu150);
  }
  // A person adds a condition from the menu.
  view_->runSheet = [](CInstSheet& sheet) {
    sheet.show();
    sheet.conditionPage().setText(C::Name, QStringLiteral("E"));
    sheet.pressOk();
    return sheet.result();
  };
  {
    // Given a command, the watch chooses it from the menu, and the add then runs the sheet set
    // above.
    kvtest::PopupWatch watch(Cmd::AddInstCond);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at("A"), vp->mapToGlobal(at("A")));
    QApplication::sendEvent(vp, &e);
    ASSERT_TRUE(watch.chose());
  }
  EXPECT_EQ(items(), (std::vector<QString>{"B", "A", "E"}));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at("A"));
  // The plain click leaves A alone selected; this one, with Ctrl held, adds B, which makes two.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at("B"));
  {
    kvtest::PopupWatch watch;
    QContextMenuEvent e(QContextMenuEvent::Mouse, at("B"), vp->mapToGlobal(at("B")));
    QApplication::sendEvent(vp, &e);
    ASSERT_TRUE(watch.seen());
    std::vector<Cmd> enabled;
    for (const kvtest::PopupItem& it : watch.items())
      if (it.enabled && !it.separator) enabled.push_back(it.id);
    EXPECT_EQ(enabled, (std::vector<Cmd>{Cmd::DeleteInstCond, Cmd::DeleteAllInstConds}));
  }
}

}  // namespace

namespace {

// A library damaged part way keeps the conditions before the damage and says so; a file to
// import that cannot be read is named in a message.
TEST_F(InstViewTest, ADamagedLibraryKeepsWhatCameBeforeAndSaysSo) {
  std::string bytes = kv::conditionLibraryEntry(condition("A", 1));
  // The length 4 is needed: the bytes start with zeros, and without it the string would end at
  // once. They are 1.0f in little-endian order, so the second entry begins with a marker and goes
  // wrong in the bytes after it.
  bytes += std::string("\x00\x00\x80\x3F", 4) + std::string(40, '\x07');  // marker 1.0
  ASSERT_TRUE(plat::fs::writeFileAtomic(folder_ + "/Instcond.pty", bytes));
  // Cleared so that the count below covers only what the restart says.
  box.prompter().clear();
  restart();
  EXPECT_EQ(items(), (std::vector<QString>{"A"}));
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("Instcond.pty")));

  setFileDialogHook([&](const FileDialogRequest&) {
    return std::vector<QString>{box.path() + QStringLiteral("/missing.pty")};
  });
  sendCommand(view_.get(), Cmd::ImportConditionFile);
  setFileDialogHook({});
  EXPECT_TRUE(box.prompter().boxes().back().text.contains(QStringLiteral("missing.pty")));
  EXPECT_EQ(items().size(), 1u);
}

// A condition holding values no page takes (a flow of 1e30, a step at -1 min) is refused as a
// damaged entry; the conditions around it are read.
TEST_F(InstViewTest, AConditionWithAbsurdValuesIsRefusedAsDamaged) {
  kv::InstCondRecord fast = condition("Fast", 1e30f);
  kv::InstCondRecord early = condition("Early", 1);
  early.GradSteps = {{-1, 1, 0, 0, {100, 0, 0, 0}}};
  // The refused entry stands between two good ones. B is still read, so an absurd value costs only
  // its own entry, unlike the damage in the test above, where reading keeps only what came before.
  const std::string bytes = kv::conditionLibraryEntry(condition("A", 1)) +
                            kv::conditionLibraryEntry(fast) +
                            kv::conditionLibraryEntry(condition("B", 2));
  ASSERT_TRUE(plat::fs::writeFileAtomic(folder_ + "/Instcond.pty", bytes));
  box.prompter().clear();
  restart();
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B"}));
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  const QString damaged = QStringLiteral("仪器条件库文件[%1]已损坏, 损坏的仪器条件没有读入。");
  EXPECT_EQ(box.prompter().boxes()[0].text, damaged.arg(fromUtf8(folder_ + "/Instcond.pty")));

  const std::string other = box.path().toStdString() + "/other.pty";
  // The refused entry comes first this time, so C in the tree shows that the import went on past
  // it.
  ASSERT_TRUE(plat::fs::writeFileAtomic(
      other, kv::conditionLibraryEntry(early) + kv::conditionLibraryEntry(condition("C", 3))));
  setFileDialogHook(
      [&](const FileDialogRequest&) { return std::vector<QString>{fromUtf8(other)}; });
  box.prompter().clear();
  sendCommand(view_.get(), Cmd::ImportConditionFile);
  setFileDialogHook({});
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B", "C"}));
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  // The message names the imported file, not the library that the conditions were added to.
  EXPECT_EQ(box.prompter().boxes()[0].text, damaged.arg(fromUtf8(other)));
}

}  // namespace
