/*
 * Covers the method library, a file of consecutive records with an in-memory set of methods keyed
 * by name. Loading walks the records in file order and a later record replaces an earlier one of
 * the same name; adding appends a record, while removing, renaming and replacing write the set out
 * afresh. Expected files are assembled from `methodLibraryRecord`, so the comparisons are byte for
 * byte. Failed writes and damaged files are checked twice, against the object in use and against
 * the file as read again.
 */
#include <gtest/gtest.h>

#include "methods/method_library.h"
#include "plat/core/files.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

// The slope tells methods of the same name apart, and the row count makes records of different
// lengths; row times run 0, 1, 2 and so on.
AnalysisParam method(const char* name, float slope, int rows = 0) {
  AnalysisParam m;
  m.SetDefaults();
  m.setMethodName(name);
  m.Slope = slope;
  for (int i = 0; i < rows; ++i) {
    m.Components.push_back(ComponentRow::newRow("c", 5));
    m.Components.back().RetTime = float(i);
  }
  return m;
}

std::string fileOf(const MethodLibrary& lib) {
  return plat::fs::readFile(lib.filePath()).value_or("<none>");
}

}  // namespace

TEST(MethodLibrary, LaterRecordOfANameWinsAndRewriteStoresEachOnce) {
  kv::test::TempHome dir;
  const std::string bytes = methodLibraryRecord(method("A", 1, 2)) +
                            methodLibraryRecord(method("B", 2)) +
                            methodLibraryRecord(method("A", 3, 1));
  ASSERT_TRUE(plat::fs::writeFileAtomic(dir / "analysis.pty", bytes));

  MethodLibrary lib(dir.path());
  // Reading from disk reports each record, so "A" appears twice; the call with false below lists
  // what memory holds.
  EXPECT_EQ(lib.LoadMethodLibrary(true), (std::vector<plat::gbk>{"A", "B", "A"}));
  EXPECT_FALSE(lib.fileWasDamaged());
  AnalysisParam a;
  ASSERT_TRUE(lib.FindMethod("A", &a));
  EXPECT_EQ(a.Slope, 3.0f);
  // The second record replaces the first as a whole: one row is left, not the earlier two or a
  // merged three.
  EXPECT_EQ(a.Components.size(), 1u);
  EXPECT_FALSE(lib.FindMethod("a", nullptr));  // exact names
  EXPECT_EQ(lib.LoadMethodLibrary(false),
            (std::vector<plat::gbk>{"A", "B"}));  // from memory, name order

  ASSERT_TRUE(lib.SaveMethodLibrary(nullptr));
  EXPECT_EQ(fileOf(lib),
            methodLibraryRecord(method("A", 3, 1)) + methodLibraryRecord(method("B", 2)));
}

TEST(MethodLibrary, AddAppendsAndEditsRewrite) {
  kv::test::TempHome dir;
  MethodLibrary lib(dir.path());
  EXPECT_TRUE(lib.LoadMethodLibrary(true).empty());
  ASSERT_TRUE(lib.AddMethod(method("Z", 1)));
  ASSERT_TRUE(lib.AddMethod(method("M", 2)));
  ASSERT_TRUE(lib.AddMethod(method("Z", 5)));  // replaces in memory, appends a second record
  EXPECT_EQ(lib.size(), 2u);
  EXPECT_EQ(fileOf(lib), methodLibraryRecord(method("Z", 1)) + methodLibraryRecord(method("M", 2)) +
                             methodLibraryRecord(method("Z", 5)));

  MethodLibrary reread(dir.path());
  reread.LoadMethodLibrary(true);
  EXPECT_EQ(reread.find("Z")->Slope, 5.0f);

  ASSERT_TRUE(lib.replaceMethod("M", method("N", 7)));
  EXPECT_EQ(lib.names(), (std::vector<plat::gbk>{"N", "Z"}));
  // Refused because "Z" is taken; going ahead would silently replace another method.
  EXPECT_EQ(lib.renameMethod("N", "Z"), MethodLibrary::Rename::Refused);
  EXPECT_EQ(lib.renameMethod("N", ""), MethodLibrary::Rename::Refused);
  ASSERT_EQ(lib.renameMethod("N", "A"), MethodLibrary::Rename::Done);
  // The name is held both as the key and inside the method, and a rename has to change the two
  // together.
  EXPECT_EQ(plat::getField(lib.find("A")->MethodName), "A");
  EXPECT_EQ(fileOf(lib), methodLibraryRecord(*lib.find("A")) + methodLibraryRecord(method("Z", 5)));

  ASSERT_TRUE(lib.removeMethod("Z"));
  EXPECT_EQ(lib.names(), (std::vector<plat::gbk>{"A"}));
  ASSERT_TRUE(lib.removeAll());
  EXPECT_EQ(fileOf(lib), "");
}

TEST(MethodLibrary, FailedRewriteLeavesTheOldFileWhole) {
  kv::test::TempHome dir;
  MethodLibrary lib(dir.path());
  lib.LoadMethodLibrary(true);
  for (const char* n : {"a", "b", "c", "d"}) ASSERT_TRUE(lib.AddMethod(method(n, 1, 3)));
  const std::string before = fileOf(lib);

  // Removing "b" leaves a, c and d to write, so the failure strikes halfway through the rewrite.
  plat::fs::failWritesAfter(2);  // the second of three records
  EXPECT_FALSE(lib.removeMethod("b"));
  plat::fs::failWritesAfter(2);  // the appended record, after the old ones
  EXPECT_FALSE(lib.AddMethod(method("e", 1)));
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(fileOf(lib), before);
  EXPECT_EQ(plat::fs::listFiles(dir.path()),
            (std::vector<std::string>{"analysis.pty"}));  // no temporary left
  // Nor the library: it holds what the file holds.
  EXPECT_TRUE(lib.FindMethod("b", nullptr));
  EXPECT_FALSE(lib.FindMethod("e", nullptr));
}

TEST(MethodLibrary, ReadingStopsAtAForeignTag) {
  kv::test::TempHome dir;
  // The explicit length of 4 matters: without it the string would end at its first NUL and add no
  // bytes.
  std::string bytes = methodLibraryRecord(method("A", 1)) + std::string("\0\0\0\0", 4) +
                      methodLibraryRecord(method("B", 2));
  ASSERT_TRUE(plat::fs::writeFileAtomic(dir / "analysis.pty", bytes));
  MethodLibrary lib(dir.path());
  EXPECT_EQ(lib.LoadMethodLibrary(true), (std::vector<plat::gbk>{"A"}));
  EXPECT_TRUE(lib.fileWasDamaged());
  // A record added now must be readable: it follows the last readable record.
  ASSERT_TRUE(lib.AddMethod(method("C", 3)));
  MethodLibrary reread(dir.path());
  // "B" was beyond the foreign bytes and could not be reached, so the new record takes over from
  // that point and "B" is gone from the file.
  EXPECT_EQ(reread.LoadMethodLibrary(true), (std::vector<plat::gbk>{"A", "C"}));

  // A fixed part cut short is dropped.
  std::string cut =
      methodLibraryRecord(method("A", 1)) + methodLibraryRecord(method("B", 2)).substr(0, 100);
  // 100 bytes end inside the fixed part, since the component count alone lies at offset 132. No
  // name or setting of "B" is taken over.
  MethodLibraryContent content = parseMethodLibrary(cut);
  EXPECT_EQ(content.methods.size(), 1u);
  EXPECT_FALSE(content.whole);
}

TEST(MethodLibrary, ARecordWhoseRowsOverrunTheFileCountsAsDamaged) {
  kv::test::TempHome dir;
  // B's component count (offset 132 of the method, after the 4-byte tag) claims 65535 rows:
  // reading them would swallow C and anything appended later.
  std::string b = methodLibraryRecord(method("B", 2, 1));
  // Both count bytes become FF, giving 0xFFFF = 65535 rows where the record holds one.
  b[4 + 132] = '\xFF';
  b[4 + 133] = '\xFF';
  const std::string bytes =
      methodLibraryRecord(method("A", 1, 2)) + b + methodLibraryRecord(method("C", 3));
  ASSERT_TRUE(plat::fs::writeFileAtomic(dir / "analysis.pty", bytes));

  MethodLibrary lib(dir.path());
  EXPECT_EQ(lib.LoadMethodLibrary(true), (std::vector<plat::gbk>{"A", "B"}));  // B without its rows
  EXPECT_TRUE(lib.find("B")->Components.empty());
  EXPECT_TRUE(lib.fileWasDamaged());
  // The added record must read back, not vanish behind the damaged one.
  ASSERT_TRUE(lib.AddMethod(method("D", 4)));
  MethodLibrary reread(dir.path());
  // The last intact record is "A", so "D" is written straight after it. "B", which the first
  // object still listed without rows, is not found on rereading.
  EXPECT_EQ(reread.LoadMethodLibrary(true), (std::vector<plat::gbk>{"A", "D"}));
}

TEST(MethodLibrary, FirstWriteMakesTheDataFolder) {
  kv::test::TempHome dir;
  MethodLibrary lib(dir / "data_vu");
  // Loading from a folder that does not exist is no error; the folder appears with the first
  // write.
  lib.LoadMethodLibrary(true);
  ASSERT_TRUE(lib.AddMethod(method("A", 1)));
  EXPECT_TRUE(plat::fs::exists(dir / "data_vu/analysis.pty"));
}
