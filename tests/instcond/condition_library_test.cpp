// The condition library "Instcond.pty": entries written by hand from the file layout (the tag
// 33 33 B3 3F, the 264-byte fixed part, then the arrays), loading, appending, rewriting, damage.
#include <gtest/gtest.h>

#include "instcond/condition_library.h"
#include "plat/core/files.h"
#include "tests/data/bytes_builder.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

struct Step {
  float time, flow;
  std::int16_t function;
  float a, b;
};
struct Wave {
  float seconds, nm, blank;
};

// One library entry, offsets from the record's field table.
std::string entry(const std::string& name, float flowA, std::vector<Step> grad = {},
                  std::vector<Wave> waves = {}) {
  kvtest::Bytes fixed(264);
  fixed.text(0, name)
      .f32(116, flowA)
      .f32(124, 35.0f)  // oven
      .u8(196, 2)       // pump byte every record carries
      .i32(200, std::int32_t(grad.size()))
      .f32(244, 254.0f)  // wavelength
      .i32(260, std::int32_t(waves.size()));
  kvtest::Bytes arrays;
  std::size_t at = 0;
  for (const Step& s : grad) {
    arrays.f32(at, s.time)
        .f32(at + 4, s.flow)
        .i16(at + 8, s.function)
        .f32(at + 12, s.a)
        .f32(at + 16, s.b);
    arrays.f32(at + 24, 0);  // D, the last field of the step
    at += 28;
  }
  for (const Wave& w : waves) {
    arrays.f32(at, w.seconds).f32(at + 4, w.nm).f32(at + 8, w.blank);
    at += 12;
  }
  return std::string("\x33\x33\xB3\x3F", 4) + fixed.str() + arrays.str();
}

const std::vector<Step> kGrad = {{0, 1, 0, 30, 70}, {5, 1, 1, 0, 0}, {10, 1, 0, 80, 20}};
const std::vector<Wave> kWaves = {{100, 254, 0.5f}, {200, 280, 0.25f}};

class Library : public kv::test::HomeTest {
 protected:
  std::string path() const { return home_ + "/Instcond.pty"; }
  void put(const std::string& bytes) { ASSERT_TRUE(plat::fs::writeFileAtomic(path(), bytes)); }
  InstCondRecord named(const char* name, float flowA) {
    InstCondRecord c;
    c.SetDefaults();
    c.setCondName(name);
    c.FlowA = flowA;
    return c;
  }
};

TEST_F(Library, LaterEntryOfANameWinsAndTheRewriteStoresItOnce) {
  put(entry("Gly", 1.0f) + entry("Abc", 0.5f) + entry("Gly", 2.0f, kGrad, kWaves));
  ConditionLibrary lib(home_);
  // The tree's order: each name once, in the order of its first entry.
  EXPECT_EQ(lib.LoadInstCondLibrary(true), (std::vector<plat::gbk>{"Gly", "Abc"}));
  EXPECT_FALSE(lib.fileWasDamaged());
  InstCondRecord c;
  ASSERT_TRUE(lib.FindInstCond("Gly", &c));
  EXPECT_EQ(c.FlowA, 2.0f);
  ASSERT_EQ(c.GradSteps.size(), 3u);
  EXPECT_EQ(c.GradSteps[2].StepRatio[0], 80.0f);
  ASSERT_EQ(c.WaveSteps.size(), 2u);
  EXPECT_EQ(c.WaveSteps[1].StepWavelength, 280.0f);
  EXPECT_FALSE(lib.FindInstCond("gly", nullptr));  // exact names
  // Later calls take the names from memory, in name order.
  EXPECT_EQ(lib.LoadInstCondLibrary(false), (std::vector<plat::gbk>{"Abc", "Gly"}));

  ASSERT_TRUE(lib.SaveInstCondLibrary(nullptr));
  const std::string expected = entry("Abc", 0.5f) + entry("Gly", 2.0f, kGrad, kWaves);
  EXPECT_EQ(read(path()), expected) << kvtest::firstDiff(read(path()), expected);
  EXPECT_EQ(expected.size(), 2 * (4 + 264u) + 3 * 28u + 2 * 12u);
}

TEST_F(Library, DamageKeepsTheEntriesBeforeIt) {
  const std::string good = entry("A", 1.0f) + entry("B", 2.0f, kGrad);
  std::string absurd = entry("C", 3.0f, kGrad);
  kvtest::Bytes patch;
  patch.i32(0, 0x7FFFFFFF);
  absurd.replace(4 + 200, 4, patch.str());  // gradient count far beyond the file
  std::string negative = entry("C", 3.0f);
  negative.replace(4 + 260, 4, std::string("\xFF\xFF\xFF\xFF", 4));  // wave count -1
  const std::string cutArrays = entry("C", 3.0f, kGrad).substr(0, 4 + 264 + 40);
  const std::string cutFixed = entry("C", 3.0f).substr(0, 100);
  std::string wrongTag = entry("C", 3.0f) + entry("D", 4.0f);
  wrongTag[3] = '\x40';  // 5.6 (a changed low byte would still be 1.4 within 1e-6)
  struct Row {
    const char* what;
    std::string tail;
    std::vector<plat::gbk> names;
  };
  const Row rows[] = {
      {"absurd count", absurd + entry("D", 4.0f), {"A", "B"}},
      {"arrays cut short", cutArrays, {"A", "B"}},
      {"fixed part cut short", cutFixed, {"A", "B"}},
      {"wrong tag", wrongTag, {"A", "B"}},
      // A negative count is no array: the entry is whole, and so is the one behind it.
      {"negative count", negative + entry("D", 4.0f), {"A", "B", "C", "D"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    put(good + row.tail);
    ConditionLibrary lib(home_);
    EXPECT_EQ(lib.LoadInstCondLibrary(true), row.names);
    EXPECT_EQ(lib.fileWasDamaged(), row.names.size() == 2);
    InstCondRecord b;
    ASSERT_TRUE(lib.FindInstCond("B", &b));
    EXPECT_EQ(b.GradSteps.size(), 3u);
    // An entry appended later follows the readable part, so it can be read back.
    ASSERT_TRUE(lib.AddInstCond(named("E", 5.0f)).written);
    ConditionLibrary again(home_);
    auto names = row.names;
    names.push_back("E");
    EXPECT_EQ(again.LoadInstCondLibrary(true), names);
  }
}

TEST_F(Library, AddAppendsAndTheNextStartShowsTheNewerValues) {
  ConditionLibrary lib(home_);
  EXPECT_TRUE(lib.LoadInstCondLibrary(true).empty());
  EXPECT_TRUE(lib.AddInstCond(named("Z", 1.0f)).isNew);
  EXPECT_TRUE(lib.AddInstCond(named("M", 2.0f)).isNew);
  const auto again = lib.AddInstCond(named("Z", 3.0f));
  EXPECT_FALSE(again.isNew);  // no second tree item
  EXPECT_TRUE(again.written);
  EXPECT_EQ(lib.size(), 2u);
  EXPECT_EQ(read(path()), conditionLibraryEntry(named("Z", 1.0f)) +
                              conditionLibraryEntry(named("M", 2.0f)) +
                              conditionLibraryEntry(named("Z", 3.0f)));

  ConditionLibrary restarted(home_);
  EXPECT_EQ(restarted.LoadInstCondLibrary(true), (std::vector<plat::gbk>{"Z", "M"}));
  EXPECT_EQ(restarted.find("Z")->FlowA, 3.0f);

  // A new condition from the sheet under a held name stores nothing.
  EXPECT_EQ(restarted.addNew(named("M", 9.0f)), ConditionLibrary::Change::Refused);
  EXPECT_EQ(restarted.addNew(named("", 9.0f)), ConditionLibrary::Change::Refused);
  EXPECT_EQ(restarted.find("M")->FlowA, 2.0f);
  EXPECT_EQ(restarted.addNew(named("N", 9.0f)), ConditionLibrary::Change::Done);
}

TEST_F(Library, EditsRenamesAndDeletionsRewriteTheFile) {
  ConditionLibrary lib(home_);
  lib.AddInstCond(named("A", 1.0f));
  lib.AddInstCond(named("B", 2.0f));
  lib.AddInstCond(named("C", 3.0f));

  // Properties with a new name.
  ASSERT_TRUE(lib.replaceInstCond("A", named("AA", 1.5f)));
  EXPECT_EQ(read(path()), conditionLibraryEntry(named("AA", 1.5f)) +
                              conditionLibraryEntry(named("B", 2.0f)) +
                              conditionLibraryEntry(named("C", 3.0f)));

  // A rename to an empty or held name leaves everything as it was.
  const std::string before = read(path());
  EXPECT_EQ(lib.renameInstCond("B", ""), ConditionLibrary::Change::Refused);
  EXPECT_EQ(lib.renameInstCond("B", "C"), ConditionLibrary::Change::Refused);
  EXPECT_EQ(read(path()), before);
  EXPECT_EQ(lib.renameInstCond("B", "D"), ConditionLibrary::Change::Done);
  EXPECT_EQ(lib.find("D")->FlowA, 2.0f);
  EXPECT_EQ(plat::getField(lib.find("D")->CondName), "D");
  EXPECT_EQ(read(path()), conditionLibraryEntry(named("AA", 1.5f)) +
                              conditionLibraryEntry(named("C", 3.0f)) +
                              conditionLibraryEntry(named("D", 2.0f)));

  ASSERT_TRUE(lib.removeInstCond("C"));
  EXPECT_EQ(lib.names(), (std::vector<plat::gbk>{"AA", "D"}));
  ASSERT_TRUE(lib.removeAll());
  EXPECT_EQ(read(path()), "");
}

TEST_F(Library, ImportAddsOnlyNewNamesAndWritesNothingOtherwise) {
  ConditionLibrary lib(home_);
  lib.AddInstCond(named("A", 1.0f));
  const std::string before = read(path());

  // Its own file, and a file of known names: nothing added, nothing written.
  const auto own = lib.ImportInstCondFile(path());
  EXPECT_TRUE(own.opened);
  EXPECT_TRUE(own.names.empty());
  const std::string known = home_ + "/known.pty";
  ASSERT_TRUE(plat::fs::writeFileAtomic(known, entry("A", 7.0f)));
  EXPECT_TRUE(lib.ImportInstCondFile(known).names.empty());
  EXPECT_EQ(read(path()), before);
  EXPECT_EQ(lib.find("A")->FlowA, 1.0f);

  // New names: the first entry of each, appended.
  const std::string other = home_ + "/other.pty";
  ASSERT_TRUE(plat::fs::writeFileAtomic(
      other, entry("B", 2.0f) + entry("A", 8.0f) + entry("B", 9.0f) + entry("C", 3.0f)));
  const auto imported = lib.ImportInstCondFile(other);
  EXPECT_EQ(imported.names, (std::vector<plat::gbk>{"B", "C"}));
  EXPECT_TRUE(imported.written);
  EXPECT_EQ(lib.find("B")->FlowA, 2.0f);
  EXPECT_EQ(read(path()), before + entry("B", 2.0f) + entry("C", 3.0f));

  EXPECT_FALSE(lib.ImportInstCondFile(home_ + "/none.pty").opened);
}

// The library in memory is what the file holds: a failed write changes neither, and the next
// start reads what the library held.
TEST_F(Library, AFailedWriteChangesNeitherTheFileNorTheLibrary) {
  ConditionLibrary lib(home_);
  ASSERT_TRUE(lib.AddInstCond(named("A", 1.0f)).written);
  ASSERT_TRUE(lib.AddInstCond(named("C", 3.0f)).written);
  const std::string before = read(path());
  const auto failing = [](auto change) {
    plat::fs::failWritesAfter(1);
    const auto result = change();
    plat::fs::failWritesAfter(0);
    return result;
  };
  EXPECT_FALSE(failing([&] { return lib.AddInstCond(named("B", 2.0f)).written; }));
  EXPECT_FALSE(failing([&] { return lib.AddInstCond(named("A", 9.0f)).written; }));
  EXPECT_FALSE(failing([&] { return lib.replaceInstCond("A", named("Z", 5.0f)); }));
  EXPECT_FALSE(failing([&] { return lib.removeInstCond("C"); }));
  EXPECT_EQ(failing([&] { return lib.renameInstCond("C", "Y"); }),
            ConditionLibrary::Change::WriteFailed);
  EXPECT_EQ(read(path()), before);
  EXPECT_EQ(lib.names(), (std::vector<plat::gbk>{"A", "C"}));
  ASSERT_NE(lib.find("A"), nullptr);
  EXPECT_EQ(lib.find("A")->FlowA, 1.0f);

  // The next successful add: what the library holds is what the next start reads.
  ASSERT_TRUE(lib.AddInstCond(named("D", 4.0f)).written);
  ConditionLibrary restarted(home_);
  restarted.LoadInstCondLibrary(true);
  EXPECT_EQ(restarted.names(), lib.names());
  EXPECT_EQ(plat::fs::listFiles(home_), (std::vector<std::string>{"Instcond.pty"}))
      << "no temporary file left";
}

TEST_F(Library, ConditionTooLargeForItsFileIsNotStored) {
  ConditionLibrary lib(home_);
  InstCondRecord c = named("X", 1.0f);
  c.CmcSteps.resize(256);
  EXPECT_TRUE(conditionLibraryEntry(c).empty());
  EXPECT_FALSE(lib.AddInstCond(c).written);
  EXPECT_FALSE(exists(path()));
}

}  // namespace
