/*
 * Tests the file functions of plat::fs on real files, in a folder each test gets from TempHome.
 * Replacing a file must show either the old contents or the new, keep the file's mode and owner,
 * and leave no temp file. Listing, making and removing are tried with symbolic links laid in their
 * way, where a link can lead out of the tree being worked on. Setup that later checks rest on uses
 * ASSERT, since those checks mean nothing once a link or file is missing.
 */
#include "plat/core/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace fs = plat::fs;
using kv::test::TempHome;

namespace {

// Picks out the names with a leading '.', which is how a temp file is told from the rest here.
// That works as long as listFiles reports hidden files and the temp file lies in the same folder.
std::vector<std::string> tempLeftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& n : fs::listFiles(folder))
    if (!n.empty() && n.front() == '.') out.push_back(n);
  return out;
}

TEST(AtomicWrite, ReplacesWholeFileAndLeavesNoTemp) {
  TempHome tmp;
  const std::string p = tmp / "a.cfg";
  ASSERT_TRUE(fs::writeFileAtomic(p, "old contents"));
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  ASSERT_TRUE(fs::writeFileAtomic(p, "new"));
  EXPECT_EQ(fs::readFile(p), "new");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions are kept
  EXPECT_TRUE(tempLeftovers(tmp.path()).empty());
}

TEST(AtomicWrite, KeepsTheOldFilesOwnerAndGroup) {
  // A shared project folder: another analyst's group-writable file must stay theirs and the
  // group's, or the next station to save it is refused.
  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  TempHome tmp;
  const std::string p = tmp / "project.pty";
  ASSERT_TRUE(fs::writeFileAtomic(p, "old"));
  // chown takes bare numbers, so these ids need no account. They differ from root's 0, the owner a
  // newly made file would have.
  ASSERT_EQ(::chown(p.c_str(), 4242, 4343), 0);
  ASSERT_EQ(::chmod(p.c_str(), 0664), 0);
  ASSERT_TRUE(fs::writeFileAtomic(p, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(fs::readFile(p), "new");
}

TEST(AtomicWrite, FailedWriteLeavesOldFileWhole) {
  TempHome tmp;
  const std::string p = tmp / "project.cfg";
  const std::string old(100000, 'x');
  ASSERT_TRUE(fs::writeFileAtomic(p, old));

  // The argument counts writes: 1 makes the very next one fail, 3 lets two through and fails the
  // third.
  fs::failWritesAfter(1);
  EXPECT_FALSE(fs::writeFileAtomic(p, "short"));
  EXPECT_EQ(fs::readFile(p), old);

  {
    fs::AtomicFile f(p);
    ASSERT_TRUE(f.isOpen());
    fs::failWritesAfter(3);
    EXPECT_TRUE(f.write("part 1 "));
    EXPECT_TRUE(f.write("part 2 "));
    EXPECT_FALSE(f.write("part 3"));  // the disk is full
    EXPECT_FALSE(f.write("part 4"));  // and the file stays failed
    EXPECT_FALSE(f.good());
    // A commit here would put a shortened file in place of the whole one, so an earlier failed
    // write must make it refuse.
    EXPECT_FALSE(f.commit());
  }
  EXPECT_EQ(fs::readFile(p), old);
  EXPECT_TRUE(tempLeftovers(tmp.path()).empty());

  // The fault fired once; writes work again.
  EXPECT_TRUE(fs::writeFileAtomic(p, "next"));
  EXPECT_EQ(fs::readFile(p), "next");
}

TEST(AtomicWrite, AbandonedFileRemovesTemp) {
  TempHome tmp;
  const std::string p = tmp / "x.bin";
  {
    // Dropped without a commit: the temp file is there while f lives and gone after the closing
    // brace, and p is never made.
    fs::AtomicFile f(p);
    ASSERT_TRUE(f.write("data"));
    EXPECT_TRUE(fs::exists(f.tempPath()));
  }
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(tempLeftovers(tmp.path()).empty());
  // A missing parent folder makes the write fail.
  EXPECT_FALSE(fs::writeFileAtomic(tmp / "missing/x.bin", "data"));
}

TEST(Listing, SortedByNameWithPatterns) {
  TempHome tmp;
  // Case is ignored in matching: *.src takes in A.SRC and c.Src. x.srcx stays out, since the
  // pattern must cover the whole name.
  for (const char* n : {"b.src", "A.SRC", "c.Src", "a.txt", "noext", "x.srcx"})
    ASSERT_TRUE(fs::writeFileAtomic(tmp / n, "1"));
  // A folder whose name fits *.src, which listFiles must still leave out; the link to a file made
  // next is taken by default.
  ASSERT_TRUE(fs::ensureFolder(tmp / "dir.src"));
  ASSERT_EQ(::symlink((tmp / "b.src").c_str(), (tmp / "link.src").c_str()), 0);

  using V = std::vector<std::string>;
  // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(fs::listFiles(tmp.path(), "*.src"), (V{"A.SRC", "b.src", "c.Src", "link.src"}));
  EXPECT_EQ(fs::listFiles(tmp.path(), "*"),
            (V{"A.SRC", "a.txt", "b.src", "c.Src", "link.src", "noext", "x.srcx"}));
  // Here *.* stands for every name, noext among them, though that has no dot.
  EXPECT_EQ(fs::listFiles(tmp.path(), "*.*"), fs::listFiles(tmp.path(), "*"));
  EXPECT_EQ(fs::listFiles(tmp.path(), "A.TXT"), (V{"a.txt"}));
  EXPECT_EQ(fs::listFiles(tmp.path(), "?.src"), (V{"A.SRC", "b.src", "c.Src"}));
  EXPECT_EQ(fs::listFolders(tmp.path()), (V{"dir.src"}));
  EXPECT_TRUE(fs::listFiles(tmp / "missing").empty());
  // Without links: neither a linked entry nor anything inside a folder that is a link.
  ASSERT_EQ(::symlink((tmp / "dir.src").c_str(), (tmp / "linkdir").c_str()), 0);
  EXPECT_EQ(fs::listFolders(tmp.path()), (V{"dir.src", "linkdir"}));
  EXPECT_EQ(fs::listFolders(tmp.path(), fs::Links::Skip), (V{"dir.src"}));
  EXPECT_EQ(fs::listFiles(tmp.path(), "*.src", fs::Links::Skip), (V{"A.SRC", "b.src", "c.Src"}));
  ASSERT_TRUE(fs::writeFileAtomic(tmp / "dir.src/in.src", "1"));
  EXPECT_EQ(fs::listFiles(tmp / "linkdir", "*", fs::Links::Follow), (V{"in.src"}));
  // in.src is a plain file; Skip hides it because the folder asked for is itself a link.
  EXPECT_TRUE(fs::listFiles(tmp / "linkdir", "*", fs::Links::Skip).empty());
}

TEST(Files, RemovingBeneathARootNeverGoesThroughALink) {
  TempHome tmp;
  ASSERT_TRUE(fs::ensureFolders(tmp / "root/p/g"));
  ASSERT_TRUE(fs::ensureFolders(tmp / "away/g"));
  for (const char* f :
       {"root/p/g/a.src", "root/p/g/b.SRC", "root/p/g/c.txt", "away/x.src", "away/g/y.src"})
    ASSERT_TRUE(fs::writeFileAtomic(tmp / f, "1"));
  ASSERT_EQ(::symlink((tmp / "away").c_str(), (tmp / "root/q").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "away/x.src").c_str(), (tmp / "root/p/g/l.src").c_str()), 0);

  // Through the link "q", or a ".." out of the tree: refused, nothing goes.
  EXPECT_EQ(fs::removeFilesBeneath(tmp / "root", "q", "*.src"), std::nullopt);
  // nullopt means the way itself was refused, which is kept apart from the true or false of a
  // removal.
  EXPECT_EQ(fs::removeFilesBeneath(tmp / "root", "q/g", "*.src"), std::nullopt);
  EXPECT_EQ(fs::removeFilesBeneath(tmp / "root", "p/../q", "*.src"), std::nullopt);
  EXPECT_FALSE(fs::removeEntryBeneath(tmp / "root", "q", "x.src"));
  EXPECT_TRUE(fs::exists(tmp / "away/x.src"));
  EXPECT_TRUE(fs::exists(tmp / "away/g/y.src"));

  // In the real folder: the matching regular files; the link in there stays, so does its file.
  EXPECT_EQ(fs::removeFilesBeneath(tmp / "root", "p/g", "*.src"), std::optional<bool>(true));
  // b.SRC went too, as the pattern ignores case. Skip leaves l.src out of this list, so the link
  // is checked by itself below.
  EXPECT_EQ(fs::listFiles(tmp / "root/p/g", "*", fs::Links::Skip),
            std::vector<std::string>{"c.txt"});
  EXPECT_TRUE(fs::isSymlink(tmp / "root/p/g/l.src"));
  // A single entry: a link goes itself, a folder does not go.
  EXPECT_TRUE(fs::removeEntryBeneath(tmp / "root", "p/g", "l.src"));
  EXPECT_FALSE(fs::isSymlink(tmp / "root/p/g/l.src"));
  EXPECT_FALSE(fs::removeEntryBeneath(tmp / "root", "p", "g"));
  EXPECT_TRUE(fs::isDirectory(tmp / "root/p/g"));
  EXPECT_TRUE(fs::exists(tmp / "away/x.src"));
}

TEST(Files, MakingBeneathARootNeverGoesThroughALink) {
  TempHome tmp;
  ASSERT_TRUE(fs::ensureFolders(tmp / "root/p"));
  ASSERT_TRUE(fs::ensureFolders(tmp / "away"));
  ASSERT_EQ(::symlink((tmp / "away").c_str(), (tmp / "root/q").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "away").c_str(), (tmp / "root/p/l").c_str()), 0);

  // The way may end in parts still to be made; a link anywhere below the root stops it.
  EXPECT_TRUE(fs::noLinkBeneath(tmp / "root", "p"));
  EXPECT_TRUE(fs::noLinkBeneath(tmp / "root", "p/new/newer"));
  EXPECT_TRUE(fs::noLinkBeneath(tmp / "root", ""));
  EXPECT_FALSE(fs::noLinkBeneath(tmp / "root", "q"));
  EXPECT_FALSE(fs::noLinkBeneath(tmp / "root", "q/new"));
  EXPECT_FALSE(fs::noLinkBeneath(tmp / "root", "p/l"));
  EXPECT_FALSE(fs::noLinkBeneath(tmp / "root", "p/../q"));

  EXPECT_TRUE(fs::makeFolderBeneath(tmp / "root", "p", "g"));
  EXPECT_TRUE(fs::isDirectory(tmp / "root/p/g"));
  EXPECT_TRUE(fs::makeFolderBeneath(tmp / "root", "p", "g"));   // there already
  EXPECT_FALSE(fs::makeFolderBeneath(tmp / "root", "p", "l"));  // a link stands there
  EXPECT_FALSE(fs::makeFolderBeneath(tmp / "root", "q", "g"));  // the way is a link
  // The last argument must be a single name: ".." would lead back up, and "a/b" through a second
  // folder.
  EXPECT_FALSE(fs::makeFolderBeneath(tmp / "root", "p", ".."));
  EXPECT_FALSE(fs::makeFolderBeneath(tmp / "root", "p", "a/b"));
  ASSERT_TRUE(fs::writeFileAtomic(tmp / "root/p/f", "1"));
  EXPECT_FALSE(fs::makeFolderBeneath(tmp / "root", "p", "f"));  // a file stands there
  // Had the call by way of q gone through, away would now hold g.
  EXPECT_TRUE(fs::listFolders(tmp / "away").empty());
}

TEST(Files, MoveAndCopyNeverReplace) {
  TempHome tmp;
  ASSERT_TRUE(fs::writeFileAtomic(tmp / "a", "A"));
  ASSERT_TRUE(fs::writeFileAtomic(tmp / "b", "B"));
  // The refused move must leave a as well as b; the move to c below would fail without it.
  EXPECT_FALSE(fs::moveNoReplace(tmp / "a", tmp / "b"));
  EXPECT_EQ(fs::readFile(tmp / "b"), "B");
  EXPECT_TRUE(fs::moveNoReplace(tmp / "a", tmp / "c"));
  EXPECT_FALSE(fs::exists(tmp / "a"));
  EXPECT_EQ(fs::readFile(tmp / "c"), "A");

  EXPECT_FALSE(fs::copyNoReplace(tmp / "c", tmp / "b"));
  EXPECT_EQ(fs::readFile(tmp / "b"), "B");
  EXPECT_TRUE(fs::copyNoReplace(tmp / "c", tmp / "d"));
  EXPECT_EQ(fs::readFile(tmp / "d"), "A");
  EXPECT_FALSE(fs::copyNoReplace(tmp / "missing", tmp / "e"));
  EXPECT_FALSE(fs::exists(tmp / "e"));
}

TEST(Files, RemoveRecursiveNeverFollowsLinks) {
  TempHome tmp;
  ASSERT_TRUE(fs::ensureFolders(tmp / "keep/inner"));
  ASSERT_TRUE(fs::writeFileAtomic(tmp / "keep/inner/precious", "p"));
  ASSERT_TRUE(fs::ensureFolders(tmp / "gone/sub/deeper"));
  ASSERT_TRUE(fs::writeFileAtomic(tmp / "gone/sub/f", "f"));
  // One link to a folder and one to a file, both leading out of gone: each must go as an entry,
  // with what it points at left in keep.
  ASSERT_EQ(::symlink((tmp / "keep").c_str(), (tmp / "gone/sub/link").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "keep/inner/precious").c_str(), (tmp / "gone/flink").c_str()), 0);

  EXPECT_TRUE(fs::removeRecursive(tmp / "gone"));
  EXPECT_FALSE(fs::exists(tmp / "gone"));
  EXPECT_EQ(fs::readFile(tmp / "keep/inner/precious"), "p");
  // A link given directly is removed itself.
  ASSERT_EQ(::symlink((tmp / "keep").c_str(), (tmp / "l2").c_str()), 0);
  EXPECT_TRUE(fs::removeRecursive(tmp / "l2"));
  EXPECT_TRUE(fs::isDirectory(tmp / "keep/inner"));
  // So is a link named with a trailing '/', which would otherwise name the target's contents;
  // a path ending in "." or ".." names a folder other than the one spelt, and is refused.
  ASSERT_EQ(::symlink((tmp / "keep").c_str(), (tmp / "l3").c_str()), 0);
  EXPECT_TRUE(fs::removeRecursive(tmp / "l3/"));
  EXPECT_FALSE(fs::exists(tmp / "l3"));
  ASSERT_TRUE(fs::ensureFolders(tmp / "keep/sub"));
  EXPECT_FALSE(fs::removeRecursive(tmp / "keep/sub/.."));
  EXPECT_FALSE(fs::removeRecursive(tmp / "keep/sub/."));
  EXPECT_TRUE(fs::isDirectory(tmp / "keep/sub"));
  EXPECT_EQ(fs::readFile(tmp / "keep/inner/precious"), "p");
}

TEST(Files, FoldersAttributesAndLines) {
  TempHome tmp;
  EXPECT_TRUE(fs::ensureFolder(tmp / "a"));
  EXPECT_FALSE(fs::ensureFolder(tmp / "a"));  // true only when made now
  EXPECT_TRUE(fs::ensureFolders(tmp / "a/b/c"));
  EXPECT_TRUE(fs::isExactlyDirectory(tmp / "a/b/c"));

  ASSERT_TRUE(fs::writeFileAtomic(tmp / "t.txt", "one\r\ntwo\n\nlast"));
  EXPECT_EQ(fs::readLines(tmp / "t.txt"), (std::vector<std::string>{"one", "two", "", "last"}));
  // 3 + 2 + 3 + 1 + 1 + 4 = 14 bytes: readLines drops the line ends, but the size counts them.
  EXPECT_EQ(fs::fileSize(tmp / "t.txt"), 14u);
  EXPECT_TRUE(fs::isExactlyArchive(tmp / "t.txt"));
  // The second argument is the most bytes allowed. 14 exceed 13, so there is no result rather than
  // the first 13 bytes.
  EXPECT_FALSE(fs::readFile(tmp / "t.txt", 13).has_value());
  ASSERT_EQ(::chmod((tmp / "t.txt").c_str(), 0444), 0);
  EXPECT_TRUE(fs::isReadOnly(tmp / "t.txt"));
  // Being read-only is a further attribute, so the file is no longer exactly an archive one.
  EXPECT_FALSE(fs::isExactlyArchive(tmp / "t.txt"));
  EXPECT_TRUE(fs::creationTime(tmp / "t.txt").has_value());
}

TEST(Files, TruncateHere) {
  TempHome tmp;
  const std::string p = tmp / "log";
  ASSERT_TRUE(fs::writeFileAtomic(p, "0123456789"));
  // r+b opens for change without emptying the file; a w mode would lose the ten digits.
  std::FILE* f = std::fopen(p.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
  ASSERT_GE(std::fputs("ab", f), 0);
  // The stream stands at 4 + 2 = 6, so the digits 6789 go. stdio may still hold "ab" in its
  // buffer, so the cut has to go by the stream's position and not by the descriptor's own.
  EXPECT_TRUE(fs::truncateHere(f));
  std::fclose(f);
  EXPECT_EQ(fs::readFile(p), "0123ab");
}

}  // namespace
