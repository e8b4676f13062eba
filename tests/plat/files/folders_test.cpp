#include "plat/core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace {

using kv::test::ScopedEnv;

TEST(Folders, KvHomeHoldsEverything) {
  kv::test::TempHome tmp;
  ScopedEnv home("KV7400_HOME", (tmp.path() + "/").c_str());
  EXPECT_EQ(plat::dataRoot(), tmp.path());
  EXPECT_EQ(plat::appFolder(), tmp.path() + "/");
  EXPECT_EQ(plat::settingsFolder(), tmp.path() + "/settings");
  const std::string run = plat::runFolder();
  ASSERT_EQ(run, tmp.path() + "/run");
  struct stat st {};
  ASSERT_EQ(::lstat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(Folders, XdgFoldersWithoutKvHome) {
  ScopedEnv home("KV7400_HOME", nullptr);
  ScopedEnv h("HOME", "/home/analyst");
  {
    ScopedEnv d("XDG_DATA_HOME", "/x/data");
    ScopedEnv c("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(plat::dataRoot(), "/x/data/kv7400");
    EXPECT_EQ(plat::settingsFolder(), "/x/config/kv7400");
  }
  ScopedEnv d("XDG_DATA_HOME", "relative/ignored");
  ScopedEnv c("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(plat::dataRoot(), "/home/analyst/.local/share/kv7400");
  EXPECT_EQ(plat::settingsFolder(), "/home/analyst/.config/kv7400");
}

TEST(Folders, RunFolderRefusedWhenALinkOrTooOpen) {
  kv::test::TempHome tmp;
  ASSERT_EQ(::mkdir((tmp / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((tmp / "elsewhere").c_str(), (tmp / "run").c_str()), 0);
  EXPECT_EQ(plat::runFolder(), "");
  ASSERT_EQ(::unlink((tmp / "run").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "run").c_str(), 0777), 0);
  EXPECT_EQ(plat::runFolder(), tmp / "run");  // ours: closed to others
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(Folders, PathSplitting) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
  } cases[] = {
      {"/a/b/c.src", "c.src", "/a/b", ".src"},
      {"D:\\app\\data_vu\\P1\\a.SRC", "a.SRC", "D:\\app\\data_vu\\P1", ".SRC"},
      {"mixed/dir\\file.tar.gz", "file.tar.gz", "mixed/dir", ".gz"},
      {"noext", "noext", "", ""},
      {"/top", "top", "/", ""},
      {"dir.d/file", "file", "dir.d", ""},
      // "\xCA\x5C" is one GBK character whose trail byte is '\': not a separator.
      {"D:\\\xCA\x5C.src", "\xCA\x5C.src", "D:", ".src"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(plat::fileNameOf(c.path), c.name);
    EXPECT_EQ(plat::folderOf(c.path), c.folder);
    EXPECT_EQ(plat::extensionOf(c.path), c.ext);
  }
  EXPECT_EQ(plat::joinPath("/a", "b"), "/a/b");
  EXPECT_EQ(plat::joinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(plat::joinPath("D:\\x\\", "b"), "D:\\x\\b");
  EXPECT_EQ(plat::joinPath("", "b"), "b");
}

TEST(Folders, FromStored) {
  ScopedEnv home("KV7400_HOME", "/root/kv");
  struct Case {
    const char* stored;
    std::optional<std::string> expected;
  } cases[] = {
      {"/home/a/data_vu/x.src", "/home/a/data_vu/x.src"},
      {"D:\\app\\data_vu\\P1\\a.src", "/root/kv/data_vu/P1/a.src"},
      {"c:/App/DATA_VU/P1/Group/a.SRC", "/root/kv/data_vu/P1/Group/a.SRC"},
      {"\\\\server\\share\\Data_Vu\\P2", "/root/kv/data_vu/P2"},
      {"D:\\app\\data_vu", "/root/kv/data_vu"},
      {"D:\\other\\P1\\a.src", std::nullopt},
      {"D:\\app\\data_vu\\..\\..\\etc\\passwd", std::nullopt},
      {"relative/a.src", std::nullopt},
      {"a.src", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(plat::fromStored(c.stored), c.expected);
  }
}

TEST(Folders, ValidComponentNames) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"Sample 1", true},
      {"\xD1\xF9\xC6\xB7", true},  // GBK text
      {"\xCA\x5C"
       "abc",
       true},  // trail byte '\' inside a character
      {"a.src", true},
      {".hidden", true},
      {"", false},
      {"   ", false},
      {".", false},
      {"..", false},
      {"x.", false},
      {"x ", false},
      {"a/b", false},
      {"a\\b", false},
      {"a:b", false},
      {"a*", false},
      {"a?", false},
      {"a\"b", false},
      {"<a>", false},
      {"a|b", false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
      {"a\x7F", false},
      {"CON", false},
      {"con", false},
      {"CON ", false},
      {"con.txt", false},
      {"Lpt3", false},
      {"COM9.src", false},
      {"COM0", true},
      {"CONSOLE", true},
      {"abc\xCA", false},  // lone lead byte
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::isValidComponent(c.name), c.valid);
  }
  EXPECT_FALSE(plat::isValidComponent("abcdef", 5));
  EXPECT_TRUE(plat::isValidComponent("abcde", 5));
}

TEST(Folders, IsInside) {
  struct Case {
    const char* folder;
    const char* path;
    bool inside;
  } cases[] = {
      {"/r/data_vu", "/r/data_vu/P1/a.src", true},
      {"/r/data_vu/", "/r/DATA_VU/p1", true},
      {"/r/data_vu", "/r/data_vu", false},
      {"/r/data_vu", "/r/data_vu/../x", false},
      {"/r/data_vu", "/r/data_vu/P1/../../data_vu/a", true},
      {"/r/data_vu", "/r/data_vu2/a", false},
      {"/r/data_vu", "r/data_vu/a", false},
      {"rel", "rel/./a", true},
      {"rel", "rel/a/../../b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " | " + c.path);
    EXPECT_EQ(plat::isInside(c.folder, c.path), c.inside);
  }
}

}  // namespace
