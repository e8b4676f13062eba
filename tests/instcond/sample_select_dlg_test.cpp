// The sample sequence dialog through its tray buttons, table and buttons, as a person uses it:
// adding and removing positions, the Ctrl lock, deleting a row among many, the group editor,
// the progress of a running sequence, and what "确认" leaves on disk and sends.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "instcond/sampler_files.h"
#include "instcond/ui/rgn_button.h"
#include "instcond/ui/sample_select_dlg.h"
#include "plat/core/files.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "tests/ui/qt_test_env.h"

namespace {

using C = CSampleSelectDlg::Control;
using Bytes = std::vector<std::uint8_t>;

// Keeps a copy of each command's bytes, in the order sent. Only sending is overridden; audit
// entries go to the base class, as no test here looks at them.
struct RecordingLink : kv::SamplerLink {
  void send(const inst::Command& c) override { sent.emplace_back(c.begin(), c.end()); }
  std::vector<Bytes> sent;
};

// The current project has groups g1 and g2; the other open project p2 has h1.
struct Projects : kv::SequenceProjects {
  std::vector<std::string> otherProjectNames() override { return {"p2"}; }
  std::vector<std::string> groupNames(const std::string& project) override {
    // An empty name stands for the current project, which is how a row without a project of its
    // own gets g1 and g2.
    if (project.empty()) return {"g1", "g2"};
    if (project == "p2") return {"h1"};
    return {};
  }
  // Any name but p2 counts as not open, including the "gone" used further down.
  bool isLoaded(const std::string& project) override { return project == "p2"; }
};

class SampleSelectDlgTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order written here: the sandbox
  // must come before the folder that takes its path, and the link before the model that is given
  // it.
  SampleSelectDlgTest() : folder(box.path().toStdString() + "/data_vu"), model(link) {
    plat::fs::ensureFolders(folder);
  }

  // The dialog works on the fixture's model, link and projects. Tests hold it in a local variable,
  // so it is destroyed before they are. Rows count from 1, so a current sample of 0 means none.
  std::unique_ptr<CSampleSelectDlg> open(bool busy = false, int current = 0) {
    auto dlg = std::make_unique<CSampleSelectDlg>(model, link, projects, folder);
    dlg->SetLoadMethods(true);
    dlg->SetSamplerBusy(busy);
    dlg->SetCurID(current);
    dlg->show();
    return dlg;
  }
  static void click(CSampleSelectDlg& dlg, int position, Qt::KeyboardModifiers keys = {}) {
    // Positions count from 0 through the trays: 0 is A01, 4 is A05 and 96 is B01.
    QTest::mouseClick(dlg.position(position), Qt::LeftButton, keys, QPoint(15, 15));
  }
  static void press(CSampleSelectDlg& dlg, C button) {
    // Goes through the button's own click(), which does nothing when the button is disabled, as it
    // would for a person.
    dlg.controlAs<QPushButton>(button)->click();
  }
  static QString cell(CSampleSelectDlg& dlg, int r, kv::SequenceColumn c) {
    // Row 0 is the heading, so sample n is in grid row n.
    return dlg.grid()->displayText(r, int(c));
  }

  kvtest::Sandbox box;
  std::string folder;
  RecordingLink link;
  kv::SamplerModel model;
  Projects projects;
};

TEST_F(SampleSelectDlgTest, AClickAddsAPositionWithTheDefaultsAndASecondClickTakesItAway) {
  auto dlg = open();
  click(*dlg, 0);
  click(*dlg, 4);  // A05
  ASSERT_EQ(dlg->sequence().sampleCount(), 2);
  EXPECT_EQ(cell(*dlg, 2, kv::SequenceColumn::Position), "A05");
  EXPECT_EQ(cell(*dlg, 2, kv::SequenceColumn::Injections), "1");
  EXPECT_EQ(cell(*dlg, 2, kv::SequenceColumn::Volume), "1");
  EXPECT_EQ(cell(*dlg, 2, kv::SequenceColumn::Method), QStringLiteral("进样方法1"));
  EXPECT_TRUE(dlg->position(4)->GetCheck());
  EXPECT_EQ(dlg->position(4)->checkedFace(), CSampleSelectDlg::colour(kv::kInSequenceColour));

  click(*dlg, 0);  // the first row goes, A05 moves up
  EXPECT_EQ(dlg->sequence().sampleCount(), 1);
  EXPECT_FALSE(dlg->position(0)->GetCheck());
  EXPECT_EQ(cell(*dlg, 1, kv::SequenceColumn::Number), "1");
  EXPECT_EQ(cell(*dlg, 1, kv::SequenceColumn::Position), "A05");
  // Row 2 must be blanked when A05 moves up, or the old text would stay visible below the last
  // sample.
  EXPECT_TRUE(cell(*dlg, 2, kv::SequenceColumn::Position).isEmpty());
  // 180 samples and the heading. The grid keeps this size however many rows are filled.
  EXPECT_EQ(dlg->grid()->rows(), 181);
}

TEST_F(SampleSelectDlgTest, CtrlClickAddsTheSamePositionAgainAndLocksItUntilDeleteTakesOne) {
  auto dlg = open();
  click(*dlg, 96);  // B01
  click(*dlg, 96, Qt::ControlModifier);
  ASSERT_EQ(dlg->sequence().sampleCount(), 2);
  EXPECT_EQ(cell(*dlg, 2, kv::SequenceColumn::Position), "B01");
  EXPECT_TRUE(dlg->position(96)->locked());
  click(*dlg, 96);
  EXPECT_EQ(dlg->sequence().sampleCount(), 2) << "a plain click on a locked position";
  EXPECT_TRUE(dlg->position(96)->GetCheck());

  // Makes the first of the two B01 rows the one that Delete takes.
  dlg->grid()->setCurrent(1, 2);
  press(*dlg, C::Delete);
  EXPECT_EQ(dlg->sequence().sampleCount(), 1);
  // One B01 row is left: the lock goes with the repeat, but the button stays checked because the
  // position is still in the sequence.
  EXPECT_FALSE(dlg->position(96)->locked());
  EXPECT_TRUE(dlg->position(96)->GetCheck());
}

TEST_F(SampleSelectDlgTest, AFullSequenceSaysWhyAPositionIsNotAdded) {
  auto dlg = open();
  for (int p = 0; p < 180; ++p) click(*dlg, p);
  ASSERT_EQ(dlg->sequence().sampleCount(), 180);
  // The 180th sample still fits without a message; only the next one is refused.
  ASSERT_TRUE(box.prompter().boxes().empty());
  // Position 5 is already in the sequence, so Ctrl is needed to ask for it again; a plain click
  // would remove it. The refusal must not leave it locked, since no second row was added.
  click(*dlg, 5, Qt::ControlModifier);
  EXPECT_EQ(dlg->sequence().sampleCount(), 180);
  EXPECT_FALSE(dlg->position(5)->locked());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text,
            QStringLiteral("进样序列已有180个样品, 不能再增加; 请先删除不需要的行。"));
}

TEST_F(SampleSelectDlgTest, DeletingThe120thOf150RowsKeepsTheOthersNumberedInOrder) {
  auto dlg = open();
  for (int p = 0; p < 150; ++p) click(*dlg, p);
  ASSERT_EQ(dlg->sequence().sampleCount(), 150);
  // Read before the delete, because row 121 moves up to 120 and its text is compared there.
  const QString below = cell(*dlg, 121, kv::SequenceColumn::Position);
  dlg->grid()->setCurrent(120, 3);
  press(*dlg, C::Delete);
  ASSERT_EQ(dlg->sequence().sampleCount(), 149);
  for (int r = 1; r <= 149; ++r)
    ASSERT_EQ(cell(*dlg, r, kv::SequenceColumn::Number), QString::number(r));
  EXPECT_EQ(cell(*dlg, 120, kv::SequenceColumn::Position), below);
  // The old last row has to be cleared, as only 149 samples remain.
  EXPECT_TRUE(cell(*dlg, 150, kv::SequenceColumn::Position).isEmpty());
  // Position 119 was clicked as the 120th, so it filled row 120 and must now be unchecked.
  EXPECT_FALSE(dlg->position(119)->GetCheck());
  EXPECT_EQ(dlg->grid()->rows(), 181);
}

TEST_F(SampleSelectDlgTest, TheGroupEditorOffersTheRowsProjectGroupsAfterABlank) {
  auto dlg = open();
  click(*dlg, 0);
  plat::ui::Grid& g = *dlg->grid();
  g.setCurrent(1, int(kv::SequenceColumn::Group));
  g.editCell();
  auto* editor = qobject_cast<QComboBox*>(g.currentEditor());
  ASSERT_NE(editor, nullptr);
  QStringList items;
  for (int i = 0; i < editor->count(); ++i) items << editor->itemText(i);
  // The blank entry is a single space, not an empty string. It comes first and lets a row have no
  // group, so index 2 below is "g2".
  EXPECT_EQ(items, (QStringList{" ", "g1", "g2"}));
  editor->setCurrentIndex(2);
  // Closes the editor, which is when the choice reaches the sequence.
  g.finishEditing();
  EXPECT_EQ(dlg->sequence().row(1).group, "g2");
}

// Position p was clicked in order and sits in row p + 1. With sample 150 current, positions 0 to
// 148 are done and 149 is current; position 150 was never clicked and stays unchecked.
TEST_F(SampleSelectDlgTest, SetCurIDSelectsTheRowAndColoursTheSamplesDoneAndCurrent) {
  auto dlg = open();
  for (int p = 0; p < 150; ++p) click(*dlg, p);
  dlg->SetCurID(150);
  EXPECT_EQ(dlg->grid()->selectedRows(), std::vector<int>{150});
  for (int p = 0; p < 149; ++p)
    ASSERT_EQ(dlg->position(p)->checkedFace(), CSampleSelectDlg::colour(kv::kDoneColour)) << p;
  EXPECT_EQ(dlg->position(149)->checkedFace(), CSampleSelectDlg::colour(kv::kCurrentColour));
  EXPECT_EQ(dlg->position(150)->GetCheck(), false);
  // The autosampler's status reaches the open dialog through the program's model.
  model.onStatus(9, 1, 1, 1, 0, 3);
  // The status moves the current sample back from 150 to 3. Position 2 turns current, and position
  // 3, coloured as done a moment ago, must return to the plain in-sequence colour.
  EXPECT_EQ(dlg->grid()->selectedRows(), std::vector<int>{3});
  EXPECT_EQ(dlg->position(2)->checkedFace(), CSampleSelectDlg::colour(kv::kCurrentColour));
  EXPECT_EQ(dlg->position(3)->checkedFace(), CSampleSelectDlg::colour(kv::kInSequenceColour));
}

TEST_F(SampleSelectDlgTest, WhileTheAutosamplerRunsTheSequenceCannotBeConfirmed) {
  auto dlg = open(/*busy=*/true);
  EXPECT_FALSE(dlg->control(plat::ui::StandardControl::Ok)->isEnabled());
}

TEST_F(SampleSelectDlgTest, ConfirmRefusesARowBeyondTheLoopAndSendsNothing) {
  auto dlg = open();
  press(*dlg, C::Expand);
  // Set before the position is clicked, because a new row takes its volume from this field when it
  // is added.
  dlg->setText(C::Volume, "101");  // the loop holds 100 uL
  click(*dlg, 0);
  press(*dlg, C::Expand);
  // Drops earlier messages, so the count below belongs to the confirmation alone.
  box.prompter().clear();
  dlg->controlAs<QPushButton>(plat::ui::StandardControl::Ok)->click();
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains("100"))
      << box.prompter().boxes()[0].text.toStdString();
  EXPECT_TRUE(link.sent.empty());
  // The rows are checked before anything is stored or sent, so a refusal leaves neither a file nor
  // a command, and the dialog stays open for correcting the row.
  EXPECT_FALSE(plat::fs::exists(folder + "/sampler.pty"));
  EXPECT_TRUE(dlg->isVisible());
}

}  // namespace

namespace {

TEST_F(SampleSelectDlgTest, ARowOfAProjectNotOpenIsShownWithAWarningAndKept) {
  // A01 into project "gone", which is not open.
  std::string row(200, '\0');
  // One 200-byte record is one row. Bytes not set here stay zero, so the project name at offset 40
  // is followed by a zero. Replacing four bytes with four keeps the record's length.
  row[1] = 1;
  row[4] = 10;
  row.replace(40, 4, "gone");
  ASSERT_TRUE(plat::fs::writeFileAtomic(folder + "/sampler.pty", row));
  auto dlg = open();
  // Fatal, since back() on an empty list is undefined.
  ASSERT_FALSE(box.prompter().boxes().empty());
  EXPECT_TRUE(box.prompter().boxes().back().text.contains("gone"));
  EXPECT_EQ(cell(*dlg, 1, kv::SequenceColumn::Project), "gone") << "not retargeted";
  box.prompter().clear();
  dlg->controlAs<QPushButton>(plat::ui::StandardControl::Ok)->click();
  // Confirming gives a message of its own: the row was kept at opening, but it cannot be run while
  // its project is closed.
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(link.sent.empty());
}

// The sequence is stored first and sent only when that worked, so the autosampler never runs one
// that the disk does not hold. The folder "x" inside keeps "sampler.pty" from being an empty
// folder that might be replaced.
TEST_F(SampleSelectDlgTest, ASequenceThatCannotBeStoredIsNotSent) {
  auto dlg = open();
  click(*dlg, 0);
  // A folder where the sequence file should go: it cannot be replaced.
  ASSERT_TRUE(plat::fs::ensureFolders(folder + "/sampler.pty/x"));
  box.prompter().clear();
  dlg->controlAs<QPushButton>(plat::ui::StandardControl::Ok)->click();
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains("sampler.pty"));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(dlg->isVisible());
}

}  // namespace

namespace {

TEST_F(SampleSelectDlgTest, ASavedSequenceLoadsBackAndALoadedNameThatIsNoFolderIsRefused) {
  const std::string spl = folder + "/run.spl";
  // Answers both the save and the load dialog with the same path, so no real file dialog opens.
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest&) {
    return std::vector<QString>{QString::fromStdString(spl)};
  });
  auto dlg = open();
  click(*dlg, 5);  // A06
  press(*dlg, C::Save);
  // Empties the sequence, so that the A06 row found after loading can only have come from the
  // file.
  press(*dlg, C::Clear);
  EXPECT_EQ(dlg->sequence().sampleCount(), 0);
  press(*dlg, C::Load);
  ASSERT_EQ(dlg->sequence().sampleCount(), 1);
  EXPECT_EQ(cell(*dlg, 1, kv::SequenceColumn::Position), "A06");
  EXPECT_TRUE(dlg->position(5)->GetCheck());

  // A file whose group would leave the project's folder: kept, named, and refused at "确认".
  std::string row(200, '\0');
  row[1] = 1;
  row[4] = 10;
  // The group name starts at offset 72. Its five characters replace five zeros, which leaves the
  // record at 200 bytes.
  row.replace(72, 5, "..\\up");
  ASSERT_TRUE(plat::fs::writeFileAtomic(spl, row));
  box.prompter().clear();
  press(*dlg, C::Load);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains("..\\up"));
  dlg->controlAs<QPushButton>(plat::ui::StandardControl::Ok)->click();
  EXPECT_TRUE(link.sent.empty());
  // The hook holds a reference to this test's local path, so it must not outlive the test.
  plat::ui::setFileDialogHook({});
}

}  // namespace
