/*
 * Checks how the path helpers find their folders from environment variables, split and join paths,
 * turn stored GBK paths into UTF-8 ones, judge component names and decide containment. The folder
 * tests set KV7400_HOME, HOME or the XDG variables through scoped objects before they call plat,
 * because the results depend on that process-wide state. Tests of run folders and stored paths
 * also create real entries under a temporary home, since what exists on disk changes the answer.
 * The others run tables of cases, where GBK characters with a trail byte of '\' are the recurring
 * trap.
 */
#include "plat/core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace {

using kv::test::ScopedEnv;

TEST(Folders, KvHomeHoldsEverything) {
  kv::test::TempHome tmp;
  // The trailing slash is deliberate: dataRoot must drop it, appFolder must end in exactly one,
  // and the folders below must not show a doubled one.
  ScopedEnv home("KV7400_HOME", (tmp.path() + "/").c_str());
  EXPECT_EQ(plat::dataRoot(), tmp.path());
  EXPECT_EQ(plat::appFolder(), tmp.path() + "/");
  EXPECT_EQ(plat::settingsFolder(), tmp.path() + "/settings");
  const std::string run = plat::runFolder();
  ASSERT_EQ(run, tmp.path() + "/run");
  struct stat st {};
  // lstat judges the entry itself, so a link in place of the folder could not pass with the mode
  // of its target. The mask 07777 also rules out setuid, setgid and sticky bits.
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
  // The inner block has ended, so its values no longer apply. A relative XDG path counts as unset
  // and falls back to the folder under HOME, as does the null config value below.
  ScopedEnv d("XDG_DATA_HOME", "relative/ignored");
  ScopedEnv c("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(plat::dataRoot(), "/home/analyst/.local/share/kv7400");
  EXPECT_EQ(plat::settingsFolder(), "/home/analyst/.config/kv7400");
}

TEST(Folders, RunFolderRefusedWhenALinkOrTooOpen) {
  kv::test::TempHome tmp;
  ASSERT_EQ(::mkdir((tmp / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((tmp / "elsewhere").c_str(), (tmp / "run").c_str()), 0);
  // The link leads to a real folder, yet it is refused: an empty string is the failure result.
  EXPECT_EQ(plat::runFolder(), "");
  ASSERT_EQ(::unlink((tmp / "run").c_str()), 0);
  // With a usual umask such as 022 the folder starts as 0755, still wider than 0700, so the mode
  // check below proves that runFolder narrowed it. The link had to go first, because mkdir fails
  // on a name already taken.
  ASSERT_EQ(::mkdir((tmp / "run").c_str(), 0777), 0);
  EXPECT_EQ(plat::runFolder(), tmp / "run");  // ours: closed to others
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(Folders, PathSplitting) {
  // Both '/' and '\' separate. The extension runs from the last dot of the name alone:
  // "file.tar.gz" gives ".gz", while the dot in "dir.d/file" belongs to the folder and gives none.
  // "/top" keeps "/" as its folder, but "noext" has an empty one.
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
  // A separator is added just where the folder lacks one, and a final '\' counts as one.
  EXPECT_EQ(plat::joinPath("/a", "b"), "/a/b");
  EXPECT_EQ(plat::joinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(plat::joinPath("D:\\x\\", "b"), "D:\\x\\b");
  // A folder that could not be found gives no path, never one in the working folder.
  EXPECT_EQ(plat::joinPath("", "b"), "");
}

TEST(Folders, FromStored) {
  ScopedEnv home("KV7400_HOME", "/root/kv");
  // An absolute path of this system passes unchanged. A Windows or share path is cut at its
  // data_vu component, found without regard to case, and the rest is put under the data root with
  // its own case kept: "c:/App/DATA_VU/P1/Group/a.SRC" ends in "P1/Group/a.SRC". Relative paths,
  // paths without that component and paths that climb out with ".." give no result.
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

// Records hold paths in GBK; the file system names them in UTF-8.
TEST(Folders, StoredPathsCrossIntoTheFileSystemAsUtf8) {
  ScopedEnv home("KV7400_HOME", "/root/kv");
  const std::string native = "/lab/模板/good.pan";
  const std::string gbk = plat::utf8ToGbk(native);
  // Guards the next check: if the conversion changed nothing, a fromStored that merely copied its
  // input would pass too.
  ASSERT_NE(gbk, native);
  EXPECT_EQ(plat::fromStored(gbk), native);
  EXPECT_EQ(plat::fromStored(plat::utf8ToGbk("D:\\app\\data_vu\\项目\\a.src")),
            "/root/kv/data_vu/项目/a.src");
  // "\x81\x5c" is one character whose trail byte looks like a separator.
  EXPECT_EQ(plat::fromStored("D:\\data_vu\\\x81\x5c\\a.src"),
            "/root/kv/data_vu/" + plat::gbkToUtf8("\x81\x5c") + "/a.src");
  EXPECT_EQ(plat::toStored(native), gbk);
  EXPECT_EQ(plat::toStored("/lab/\xF0\x9F\x98\x80"), std::nullopt);  // no GBK character
}

TEST(Folders, APathSpeltAsTheFileSystemSpellsItIsKeptWhenOnlyThatReadingExists) {
  kv::test::TempHome home;
  const std::string native = home.path() + "/模板";
  // The folder must exist first, since fromStored picks between the two readings by what is on
  // disk. The UTF-8 bytes of the name, E6 A8 A1 E6 9D BF, also pair up as GBK, so the bytes alone
  // cannot settle it.
  ASSERT_TRUE(plat::fs::ensureFolders(native));
  EXPECT_EQ(plat::fromStored(native), native);                   // a link file of this program
  EXPECT_EQ(plat::fromStored(plat::utf8ToGbk(native)), native);  // the rule
  // When neither reading exists, the GBK one wins, even though the parent folder exists under its
  // UTF-8 name.
  EXPECT_EQ(plat::fromStored(native + "/gone"), plat::gbkToUtf8(native + "/gone"));  // neither
}

TEST(Folders, ValidComponentNames) {
  using P = plat::NameProblem;
  // The name is a std::string so that "a\0b" keeps its zero byte. Blanks alone are Empty, but a
  // trailing blank or dot after other text is Reserved. Device names match without case and with
  // an extension: "con.txt" is refused, while "COM0" and "CONSOLE" merely resemble them. The
  // default limit is 255 bytes.
  struct Case {
    std::string name;
    P problem;
  } cases[] = {
      {"Sample 1", P::None},
      {"\xD1\xF9\xC6\xB7", P::None},  // GBK text
      {"\xCA\x5C"
       "abc",
       P::None},  // trail byte '\' inside a character
      {"a.src", P::None},
      {".hidden", P::None},
      {"", P::Empty},
      {"   ", P::Empty},
      {".", P::Reserved},
      {"..", P::Reserved},
      {"x.", P::Reserved},
      {"x ", P::Reserved},
      {"a/b", P::BadCharacter},
      {"a\\b", P::BadCharacter},
      {"a:b", P::BadCharacter},
      {"a*", P::BadCharacter},
      {"a?", P::BadCharacter},
      {"a\"b", P::BadCharacter},
      {"<a>", P::BadCharacter},
      {"a|b", P::BadCharacter},
      {"a\tb", P::BadCharacter},
      {std::string("a\0b", 3), P::BadCharacter},
      {"a\x7F", P::BadCharacter},
      {"CON", P::Reserved},
      {"con", P::Reserved},
      {"CON ", P::Reserved},
      {"con.txt", P::Reserved},
      {"Lpt3", P::Reserved},
      {"COM9.src", P::Reserved},
      {"COM0", P::None},
      {"CONSOLE", P::None},
      {"abc\xCA", P::BadCharacter},  // lone lead byte
      {std::string(255, 'a'), P::None},
      {std::string(256, 'a'), P::TooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::componentProblem(c.name), c.problem);
    EXPECT_EQ(plat::isValidComponent(c.name), c.problem == P::None);
  }
  // The second argument is an inclusive limit: five bytes pass a limit of 5, six do not.
  EXPECT_FALSE(plat::isValidComponent("abcdef", 5));
  EXPECT_TRUE(plat::isValidComponent("abcde", 5));
  EXPECT_EQ(plat::componentProblem("\xD1\xF9\xC6\xB7", 3), P::TooLong) << "bytes, not characters";
}

TEST(Folders, IsInside) {
  // Whole components are compared without case, after "." and ".." are resolved:
  // "/r/data_vu/P1/../../data_vu/a" comes back to "/r/data_vu/a" and is inside, while "data_vu2"
  // merely shares a prefix. The folder is not inside itself, and a relative path never matches an
  // absolute folder.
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
