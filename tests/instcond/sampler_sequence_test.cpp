// The sample sequence dialog without its window: the tray and the table as clicks, Ctrl+clicks,
// moves and deletions change them, the progress a running autosampler shows, the group editor,
// and "确认": every row checked, both files written, and only then the sequence sent.
#include "instcond/sampler_sequence.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/instcond/sampler_fixtures.h"
#include "tests/support/temp_home.h"

namespace {

using kvtest::Bytes;
using kvtest::hex;
using Col = kv::SequenceColumn;
using Face = kv::PositionFace;

// The current project "cur" (groups G1, G2) and the open project "P2" (group H1).
class Projects : public kv::SequenceProjects {
 public:
  std::vector<std::string> otherProjectNames() override { return {"P2"}; }
  // An empty name and "cur" both mean the current project. A name that is neither of these nor
  // "P2" gets an empty list, so it offers no groups.
  std::vector<std::string> groupNames(const std::string& project) override {
    if (project.empty() || project == "cur") return {"G1", "G2"};
    if (project == "P2") return {"H1"};
    return {};
  }
  // "gone", used by later tests, is neither "cur" nor "P2" and so counts as not open. The empty
  // name answers false too, yet rows left on the current project still pass confirm().
  bool isLoaded(const std::string& project) override { return project == "cur" || project == "P2"; }
};

// Position and method count from 0 here: position 96 is B01, method 1 is shown as the second
// method. A sample name or a group is not taken; a test that needs one copies it into the returned
// bytes.
Bytes sampleBytes(std::uint8_t position, std::uint8_t injections, std::uint8_t method,
                  std::uint8_t volume, const char* project = "", const char* file = "") {
  return kvtest::sampleBytes(position, injections, method, volume, project, "", file);
}

class SampleSequenceTest : public kv::test::HomeTest {
 protected:
  std::string dir = folder("data_vu");
  Projects projects;
  kvtest::RecordingLink link;
  // Built from projects and dir, so both must stay declared above it: members are initialised in
  // the order of their declaration.
  kv::SampleSequence seq{projects, dir};

  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // without the file.
  void put(std::string_view name, const Bytes& b) {
    ASSERT_TRUE(
        plat::fs::writeFileAtomic(kv::samplerFilePath(dir, name), std::string(b.begin(), b.end())));
  }
  std::string file(std::string_view name) { return read(kv::samplerFilePath(dir, name)); }
  // Fills the table with n samples at positions 0, 1, … by plain clicks.
  void clickFirst(int n) {
    // Each position must be free beforehand: a plain click on one that has a single row would
    // remove it and answer Removed. In an empty table, position p ends up in row p + 1.
    for (int p = 0; p < n; ++p)
      ASSERT_EQ(seq.clickPosition(p, false), kv::SampleSequence::Click::Added);
  }
  std::vector<std::string> column(Col c) {
    std::vector<std::string> out;
    // Rows count from 1, tray positions from 0.
    for (int r = 1; r <= seq.sampleCount(); ++r) out.push_back(seq.cellText(r, c));
    return out;
  }
};

TEST_F(SampleSequenceTest, AClickAddsARowWithTheDefaultsAndASecondClickTakesItAway) {
  // One record of the user file: byte 0 is the position counted from 0 (4 is A05), the sample name
  // starts at byte 2 and the file name at byte 34.
  Bytes user(50, 0);
  user[0] = 4;
  std::memcpy(&user[2], "S5", 2);
  std::memcpy(&user[34], "F5", 2);
  put(kv::kSamplerUserFile, user);
  seq.SetLoadMethods(true);
  EXPECT_TRUE(seq.open().empty());
  seq.setDefaultInjections("3");
  seq.setDefaultVolume("10");
  seq.setDefaultMethod(1);

  // Four rows come first so that A05 lands in row 5, where the user record and the defaults are
  // then looked for.
  clickFirst(4);
  ASSERT_EQ(seq.clickPosition(4, false), kv::SampleSequence::Click::Added);
  EXPECT_EQ(seq.sampleCount(), 5);
  EXPECT_TRUE(seq.checked(4));
  EXPECT_EQ(seq.cellText(5, Col::Position), "A05");
  EXPECT_EQ(seq.cellText(5, Col::SampleName), "S5");  // the names last given to the position
  EXPECT_EQ(seq.cellText(5, Col::FileName), "F5");
  EXPECT_EQ(seq.cellText(5, Col::Injections), "3");
  EXPECT_EQ(seq.cellText(5, Col::Volume), "10");
  EXPECT_EQ(seq.cellText(5, Col::Method), plat::utf8ToGbk("进样方法2"));
  EXPECT_EQ(seq.cellText(5, Col::Project), plat::utf8ToGbk("当前项目"));
  EXPECT_EQ(seq.face(4), Face::InSequence);

  // The second click on A02 takes its row away; the rows below move up and are renumbered.
  ASSERT_EQ(seq.clickPosition(1, false), kv::SampleSequence::Click::Removed);
  EXPECT_FALSE(seq.checked(1));
  EXPECT_EQ(seq.face(1), Face::Free);
  EXPECT_EQ(column(Col::Position), (std::vector<std::string>{"A01", "A03", "A04", "A05"}));
  EXPECT_EQ(column(Col::Number), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_FALSE(seq.canEdit(5, Col::SampleName));  // no longer a sample row
  // The position comes from the tray click; the remark is free text.
  EXPECT_FALSE(seq.canEdit(1, Col::Position));
  EXPECT_TRUE(seq.canEdit(1, Col::Remark));
}

TEST_F(SampleSequenceTest, CtrlClickAddsThePositionAgainAndLocksItUntilARowIsDeleted) {
  seq.open();
  clickFirst(1);
  ASSERT_EQ(seq.clickPosition(0, true), kv::SampleSequence::Click::Added);
  EXPECT_EQ(seq.count(0), 2);
  EXPECT_TRUE(seq.locked(0));
  // With two rows for A01 a plain click removes neither. Deleting row 2 below brings the count
  // back to one, and the plain click works again.
  EXPECT_EQ(seq.clickPosition(0, false), kv::SampleSequence::Click::Unchanged);
  EXPECT_EQ(seq.sampleCount(), 2);

  EXPECT_TRUE(seq.deleteRow(2));
  EXPECT_FALSE(seq.locked(0));
  EXPECT_TRUE(seq.checked(0));
  EXPECT_FALSE(seq.deleteRow(2));  // not a sample row: the table stays as it is
  // This takes away the last row. The table has to be empty here, or the first click of the 180
  // that follow would not answer Added.
  EXPECT_EQ(seq.clickPosition(0, false), kv::SampleSequence::Click::Removed);

  // A full table takes no further row, Ctrl or not.
  clickFirst(180);
  // Position 7 already has a row, so Ctrl would normally add a second one; only the limit of 180
  // rows stops it.
  EXPECT_EQ(seq.clickPosition(7, true), kv::SampleSequence::Click::Full);
  EXPECT_EQ(seq.sampleCount(), 180);
}

TEST_F(SampleSequenceTest, DeletingThe120thOf150RowsKeepsTheOther149InOrder) {
  seq.open();
  clickFirst(150);
  // Row 120 holds position 119, which is B24: B01 is position 96, and 119 - 96 = 23 places further
  // is B24.
  ASSERT_TRUE(seq.deleteRow(120));
  EXPECT_EQ(seq.sampleCount(), 149);
  EXPECT_FALSE(seq.checked(119));
  EXPECT_EQ(seq.cellText(119, Col::Position), "B23");  // position 118
  EXPECT_EQ(seq.cellText(120, Col::Position), "B25");  // position 120, once row 121
  EXPECT_EQ(seq.cellText(149, Col::Number), "149");
  // Below the gap the row number equals the position: row 149 holds position 149, where before the
  // deletion it held 148.
  EXPECT_EQ(seq.cellText(149, Col::Position), kv::trayLabel(149));
}

TEST_F(SampleSequenceTest, RowsMoveUpAndDownWhileTheyCan) {
  seq.open();
  clickFirst(4);
  // The rows may be given in any order; the answer is their new numbers, lower first. A02 and A03
  // go up together and A01 drops below them to row 3.
  EXPECT_EQ(seq.moveUp({3, 2}), (std::pair{1, 2}));
  EXPECT_EQ(column(Col::Position), (std::vector<std::string>{"A02", "A03", "A01", "A04"}));
  EXPECT_FALSE(seq.moveUp({1, 2}));  // row 1 cannot move: the moving stops there
  // Rows 2 and 3 are A03 and A01 by now; A04 passes above both, and the two keep their order.
  EXPECT_EQ(seq.moveDown({2, 3}), (std::pair{3, 4}));
  EXPECT_EQ(column(Col::Position), (std::vector<std::string>{"A02", "A04", "A03", "A01"}));
  EXPECT_FALSE(seq.moveDown({4}));  // no sample row below
}

TEST_F(SampleSequenceTest, TheGroupEditorOffersTheRowsProjectsGroupsAfterABlank) {
  seq.open();
  clickFirst(2);
  auto c = seq.groupChoices(1);
  EXPECT_EQ(c.entries, (std::vector<std::string>{" ", "G1", "G2"}));
  // A row without a group selects the blank entry, index 0, so the groups themselves start at
  // index 1.
  EXPECT_EQ(c.selected, 0);
  // Case does not matter in the match: "g2" finds G2 at index 2.
  seq.setCellText(1, Col::Group, "g2");
  EXPECT_EQ(seq.groupChoices(1).selected, 2);
  seq.setCellText(1, Col::Group, "G");
  EXPECT_EQ(seq.groupChoices(1).selected, 1);  // a group typed in part
  seq.setCellText(1, Col::Group, "X");
  EXPECT_FALSE(seq.groupChoices(1).selected);  // the cell keeps its text

  // Only row 2 changes project, so the choices must come from the row asked about and not from the
  // current project.
  ASSERT_TRUE(seq.setProject(2, "P2"));
  c = seq.groupChoices(2);
  EXPECT_EQ(c.entries, (std::vector<std::string>{" ", "H1"}));
  EXPECT_EQ(seq.projectChoices(), (std::vector<std::string>{"", "P2"}));
}

TEST_F(SampleSequenceTest, ProgressColoursFollowTheCurrentSample) {
  seq.open();
  clickFirst(150);
  EXPECT_EQ(seq.face(0), Face::InSequence);
  // The number is the sample's row, counted from 1. Sample 150 is current, so the 149 rows before
  // it, positions 0 to 148, are done.
  EXPECT_TRUE(seq.SetCurID(150));
  for (int p = 0; p < 149; ++p) ASSERT_EQ(seq.face(p), Face::Done) << p;
  EXPECT_EQ(seq.face(149), Face::Current);
  EXPECT_FALSE(seq.SetCurID(150));  // the same sample again changes nothing
  EXPECT_FALSE(seq.SetCurID(181));  // beyond the tray: ignored
  EXPECT_EQ(seq.currentSample(), 150);

  // Back to an earlier sample: the later positions lose their progress colour.
  EXPECT_TRUE(seq.SetCurID(3));
  // Sample 3 sits at position 2, so position 1 is done and position 3 is merely in the sequence
  // again.
  EXPECT_EQ(seq.face(1), Face::Done);
  EXPECT_EQ(seq.face(2), Face::Current);
  EXPECT_EQ(seq.face(3), Face::InSequence);
}

TEST_F(SampleSequenceTest, AnOpenedDialogShowsTheProgressUnlessTheAutosamplerWasBusy) {
  // The queue file is just the sample records one after another, in row order, with nothing before
  // or between them.
  Bytes file;
  for (std::uint8_t p = 0; p < 5; ++p)
    for (std::uint8_t b : sampleBytes(p, 1, 0, 10)) file.push_back(b);
  put(kv::kSampleQueueFile, file);
  // The progress arrives before the dialog is opened and must be kept until open() has read the
  // rows it applies to.
  seq.SetCurID(3);
  seq.open();
  EXPECT_EQ(seq.openingSelection(), 3);
  EXPECT_EQ(seq.face(0), Face::Done);
  EXPECT_EQ(seq.face(1), Face::Done);
  EXPECT_EQ(seq.face(2), Face::Current);
  EXPECT_EQ(seq.face(3), Face::InSequence);

  kv::SampleSequence busy(projects, dir);
  // Set before open(), like the progress. The same five rows are read from the folder, but they
  // show no progress and cannot be confirmed.
  busy.SetSamplerBusy(true);
  busy.SetCurID(3);
  busy.open();
  EXPECT_FALSE(busy.openingSelection());
  EXPECT_EQ(busy.face(0), Face::InSequence);
  EXPECT_FALSE(busy.canConfirm());
  kv::SequenceProblem why;
  EXPECT_FALSE(busy.confirm(link, &why));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(SampleSequenceTest, ConfirmWritesBothFilesThenSendsTheSequence) {
  seq.SetLoadMethods(true);
  seq.open();
  seq.setDefaultInjections("1");
  seq.setDefaultVolume("10");
  clickFirst(2);  // A01, A02: 1 injection, 10 uL, method 1
  ASSERT_EQ(seq.clickPosition(96, false), kv::SampleSequence::Click::Added);  // B01
  seq.setCellText(3, Col::Injections, "2");
  seq.setCellText(3, Col::Volume, "20");
  seq.setMethod(3, 1);
  seq.setCellText(3, Col::FileName, "run");
  seq.setCellText(3, Col::SampleName, "blank");
  ASSERT_TRUE(seq.setProject(3, "P2"));
  seq.setCellText(3, Col::Group, "H1");
  seq.setCellText(1, Col::Group, " ");  // the blank entry: no group

  kv::SequenceProblem why;
  ASSERT_TRUE(seq.confirm(link, &why)) << why.message;
  // The third packet shows how a row is coded: 61 is position 96 sent as 97, 02 the injections, 14
  // 00 the 20 uL with the low byte first, and 02 the method index 1 plus one. Names, project and
  // group are not sent; they go to the files only.
  EXPECT_EQ(link.sent, (std::vector<Bytes>{
                           hex("20 A0 27 07 01 03 01 01 0A 00 01 00 00 00 00 00"),
                           hex("20 A0 27 05 02 03 02 01 0A 00 01 00 00 00 00 00"),
                           hex("20 A0 27 99 03 03 61 02 14 00 02 00 00 00 00 00"),
                           hex("20 A0 81 99 25 00 00 00 00 00 00 00 00 00 00 00"),
                       }));
  // The expected record gets the sample name at byte 8 and the group at byte 72 by hand, since
  // sampleBytes() takes neither.
  Bytes third = sampleBytes(96, 2, 1, 20, "P2", "run");
  std::memcpy(&third[8], "blank", 5);
  std::memcpy(&third[72], "H1", 2);
  const Bytes queue = [&] {
    // Row 1 was given the blank entry as its group, and must be stored exactly like a record that
    // never had one.
    Bytes all = sampleBytes(0, 1, 0, 10);
    const Bytes second = sampleBytes(1, 1, 0, 10);
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    return all;
  }();
  EXPECT_EQ(file(kv::kSampleQueueFile), std::string(queue.begin(), queue.end()));
  const kv::UserRecords users = kv::readUserFile(kv::samplerFilePath(dir, kv::kSamplerUserFile));
  ASSERT_EQ(users.size(), 3u);
  // The records are keyed by the position counted from 0, not by the row: B01 is row 3 but key 96.
  EXPECT_EQ(plat::getField(users.at(96).sampleName), "blank");
  EXPECT_EQ(plat::getField(users.at(96).fileName), "run");
}

TEST_F(SampleSequenceTest, AnEmptySequenceSendsOnlyTheEndOfTheQueue) {
  seq.open();
  // The caller may pass no place for the problem.
  ASSERT_TRUE(seq.confirm(link, nullptr));
  EXPECT_EQ(link.sent, std::vector<Bytes>{hex("20 A0 81 99 25 00 00 00 00 00 00 00 00 00 00 00")});
  EXPECT_EQ(file(kv::kSampleQueueFile), "");
}

TEST_F(SampleSequenceTest, ASequenceThatCannotBeStoredIsNotSent) {
  // An earlier queue with one sample. open() reads it and the click adds A01, so the table differs
  // from the file when the write fails.
  put(kv::kSampleQueueFile, sampleBytes(5, 1, 0, 10));
  seq.open();
  clickFirst(1);
  plat::fs::failWritesAfter(2);  // "samplerud.pty" is written, "sampler.pty" is not
  kv::SequenceProblem why;
  EXPECT_FALSE(seq.confirm(link, &why));
  // The failure is set through a free function and not through the fixture, so it is lifted here
  // before anything else writes.
  plat::fs::failWritesAfter(0);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_NE(why.message.find("sampler.pty"), std::string::npos) << why.message;
  // The earlier queue must still be there byte for byte.
  EXPECT_EQ(file(kv::kSampleQueueFile), [] {
    const Bytes b = sampleBytes(5, 1, 0, 10);
    return std::string(b.begin(), b.end());
  }());
}

TEST_F(SampleSequenceTest, RowsThatCannotRunAreRefusedByRowAndColumn) {
  seq.setLoopVolume(50);
  seq.open();
  clickFirst(7);
  // Each row gets one fault, so the list must hold one problem per row, in row order.
  seq.setCellText(1, Col::Injections, "0");
  // One more than the loop volume of 50 set above.
  seq.setCellText(2, Col::Volume, "51");
  seq.setCellText(3, Col::Volume, "abc");
  seq.setCellText(4, Col::FileName, "../x");
  seq.setCellText(5, Col::Group, "G9");
  // A project that is not open can be set; it is the check that refuses it.
  ASSERT_TRUE(seq.setProject(6, "gone"));
  // One more than a byte can hold, and the injections travel as a single byte.
  seq.setCellText(7, Col::Injections, "256");
  const std::vector<kv::SequenceProblem> found = seq.check();
  std::vector<std::pair<int, Col>> where;
  for (const auto& p : found) where.emplace_back(p.row, p.column);
  EXPECT_EQ(where, (std::vector<std::pair<int, Col>>{{1, Col::Injections},
                                                     {2, Col::Volume},
                                                     {3, Col::Volume},
                                                     {4, Col::FileName},
                                                     {5, Col::Group},
                                                     {6, Col::Project},
                                                     {7, Col::Injections}}));
  EXPECT_EQ(found[1].message, "第2行: 进样量应为1 - 50 uL (定量环规格)。");
  EXPECT_EQ(found[4].message, "第5行: 项目[当前项目]中没有分组[G9]。");
  EXPECT_EQ(found[5].message, "第6行: 项目[gone]没有打开。");
  kv::SequenceProblem why;
  EXPECT_FALSE(seq.confirm(link, &why));
  // Of the seven problems confirm() hands back the first.
  EXPECT_EQ(why.row, 1);
  EXPECT_TRUE(link.sent.empty());
  // The check comes before any writing, so a refused sequence leaves no queue file behind.
  EXPECT_FALSE(plat::fs::exists(kv::samplerFilePath(dir, kv::kSampleQueueFile)));
}

TEST_F(SampleSequenceTest, ALoadedSequenceKeepsAProjectThatIsNotOpenAndSaysSo) {
  // Three faults in one row: the method index, the file name and the project. The second row has
  // none, so exactly three warnings are expected, in this order.
  Bytes file = sampleBytes(0, 1, 12, 10, "gone", "a:b");
  const Bytes good = sampleBytes(1, 1, 0, 10, "P2", "ok");
  file.insert(file.end(), good.begin(), good.end());
  const std::string spl = dir + "/in.spl";
  write(spl, std::string(file.begin(), file.end()));
  seq.open();
  const auto warnings = seq.load(spl);
  ASSERT_TRUE(warnings);
  ASSERT_EQ(warnings->size(), 3u);
  EXPECT_EQ((*warnings)[0].column, Col::Method);
  EXPECT_EQ((*warnings)[1].column, Col::FileName);
  EXPECT_EQ((*warnings)[2].column, Col::Project);
  EXPECT_EQ(seq.cellText(1, Col::Project), "gone");  // kept, never retargeted
  EXPECT_EQ(seq.projectChoices(), (std::vector<std::string>{"", "P2", "gone"}));
  // A file that cannot be read leaves the rows loaded before in place.
  EXPECT_FALSE(seq.load(dir + "/missing.spl"));
  EXPECT_EQ(seq.sampleCount(), 2);

  // Saved as a sequence file, the rows must be usable, but the projects need not be open.
  kv::SequenceProblem why;
  // Refused for the method and the file name of row 1. Once these two are mended the save
  // succeeds, with the project "gone" still in the row.
  EXPECT_FALSE(seq.saveAs(dir + "/out.spl", &why));
  seq.setMethod(1, 0);
  seq.setCellText(1, Col::FileName, "ab");
  ASSERT_TRUE(seq.saveAs(dir + "/out.spl", &why)) << why.message;
  kv::SampleSequence again(projects, dir);
  again.open();
  ASSERT_TRUE(again.load(dir + "/out.spl"));
  // Whole records are compared, so every field has to survive the save and the load, the unopened
  // project included.
  EXPECT_EQ(again.row(1), seq.row(1));
  EXPECT_EQ(again.row(2), seq.row(2));
}

}  // namespace
