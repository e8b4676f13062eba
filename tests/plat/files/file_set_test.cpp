// Files replaced together: all of them or none, whichever step fails, with nothing left over.
#include "plat/core/file_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_home.h"

namespace fs = plat::fs;
using kv::test::TempHome;

namespace {

// Every entry of the folder (hidden ones too) with its bytes.
std::map<std::string, std::string> contents(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out[e.path().filename().string()] =
        e.is_directory() ? "<folder>" : fs::readFile(e.path().string()).value_or("<unreadable>");
  return out;
}

class FileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::writeFileAtomic(dir_ + "/a", "old a"));
    ASSERT_TRUE(fs::writeFileAtomic(dir_ + "/b", "old b"));
  }
  // New a, a new file c, new b: each staged; false when one could not be.
  bool stageAll(fs::FileSet& set) const {
    return set.stage(dir_ + "/a", "new a") && set.stage(dir_ + "/c", "new c") &&
           set.stage(dir_ + "/b", "new b");
  }

  TempHome tmp_;
  const std::string dir_ = tmp_.folder("set");
  const std::map<std::string, std::string> before_{{"a", "old a"}, {"b", "old b"}};
};

}  // namespace

TEST_F(FileSetTest, CommitPutsEveryFileInPlaceAndLeavesNothingElse) {
  {
    fs::FileSet set;
    ASSERT_TRUE(stageAll(set));
    EXPECT_EQ(fs::readFile(dir_ + "/a"), "old a") << "nothing is replaced before commit";
    ASSERT_TRUE(set.commit());
  }
  EXPECT_EQ(contents(dir_),
            (std::map<std::string, std::string>{{"a", "new a"}, {"b", "new b"}, {"c", "new c"}}));
}

TEST_F(FileSetTest, AFailedWriteCommitsNothing) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    {
      fs::FileSet set;
      fs::failWritesAfter(n);
      EXPECT_FALSE(stageAll(set));
      fs::failWritesAfter(0);
      EXPECT_FALSE(set.commit());
    }
    EXPECT_EQ(contents(dir_), before_);
  }
}

TEST_F(FileSetTest, AFileThatCannotBeReplacedPutsBackTheOnesBefore) {
  // A folder stands where the last file would go: a and c are in place by then.
  ASSERT_TRUE(fs::ensureFolders(dir_ + "/d"));
  {
    fs::FileSet set;
    ASSERT_TRUE(stageAll(set));
    ASSERT_TRUE(set.stage(dir_ + "/d", "new d"));
    EXPECT_FALSE(set.commit());
  }
  auto expected = before_;
  expected["d"] = "<folder>";
  EXPECT_EQ(contents(dir_), expected);
}

TEST_F(FileSetTest, RollbackAfterCommitPutsTheOldFilesBack) {
  ASSERT_EQ(::chmod((dir_ + "/a").c_str(), 0640), 0);
  {
    fs::FileSet set;
    ASSERT_TRUE(stageAll(set));
    ASSERT_TRUE(set.commit());
    // A later step of the same change failed.
    EXPECT_TRUE(set.rollback());
  }
  EXPECT_EQ(contents(dir_), before_);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the very file that was there
}
