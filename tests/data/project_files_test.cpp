/*
 * Tests the functions for folders, link files, project names, the project list and file check
 * codes on real files below a temporary data root. The tests lay out files, call the functions,
 * and compare both the results and the bytes left on disk. chmod produces the read-only cases, and
 * the permissions are restored where later steps have to write again.
 */
#include "data/project_files.h"
#include "data/record_io.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/identity.h"
#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

using ProjectFiles = kv::test::HomeTest;

TEST_F(ProjectFiles, FoldersLieOnTheDataRoot) {
  EXPECT_EQ(kv::GetAppFolder(), home_ + "/");
  EXPECT_EQ(kv::GetDataFolder(), home_ + "/data_vu");
  EXPECT_EQ(kv::GetTempFolder(), home_ + "/temp");
  // The result tells whether the folder was created by this call, so false also comes back for one
  // that already exists.
  EXPECT_TRUE(kv::EnsureFolder(kv::GetDataFolder()));
  EXPECT_FALSE(kv::EnsureFolder(kv::GetDataFolder()));  // already there
  ::chmod(kv::GetDataFolder().c_str(), 0555);
  EXPECT_FALSE(kv::EnsureFolder(kv::GetDataFolder()));  // read-only and existing: still not created
  ::chmod(kv::GetDataFolder().c_str(), 0755);
  // Just the last level is created; a missing parent makes the call fail.
  EXPECT_FALSE(kv::EnsureFolder(home_ + "/no/such/parent"));

  EXPECT_EQ(kv::ProjectFolderPath(kv::GetDataFolder(), "P1"), kv::GetDataFolder() + "/P1");
  // These names give no path: blank ones, dot names, names with a separator, colon, wildcard or
  // control character, one ending in a dot, and one of 32 bytes.
  for (const std::string& bad : std::vector<std::string>{
           "", " ", ".", "..", "a/b", "a\\b", "a:b", "x.", "a*", "n\x01", std::string(32, 'n')}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_FALSE(kv::ProjectFolderPath(kv::GetDataFolder(), bad)) << bad;
  }
}

TEST_F(ProjectFiles, LinkFilesNameTheRealFolderInItsOwnCase) {
  const std::string project = folder("data_vu/Far");
  const std::string real = folder("Elsewhere/MyProject");
  EXPECT_FALSE(kv::HasLinkFile(project));
  // Without a link file a project folder resolves to itself.
  EXPECT_EQ(kv::ResolveLinkFolder(project), project);

  ASSERT_TRUE(kv::WriteLinkFile(project, real + "/"));
  EXPECT_EQ(read(project + "/.lnk"), real);  // no trailing separator, no line end
  EXPECT_TRUE(kv::HasLinkFile(project));
  EXPECT_EQ(kv::ResolveLinkFolder(project), real);

  // A link written on Windows maps into the data root when it names a data_vu folder.
  write(project + "/.lnk", "D:\\KV7400\\data_vu\\Proj\\\r\nsecond line");
  // The first line alone counts and its trailing backslash is dropped; the part from data_vu
  // onwards is placed below the data root.
  EXPECT_EQ(kv::ResolveLinkFolder(project), home_ + "/data_vu/Proj");
  write(project + "/.lnk", "D:\\Other\\Proj");
  // A Windows path without data_vu cannot be mapped. The result is empty and not the project
  // folder, so a link that leads nowhere differs from no link.
  EXPECT_EQ(kv::ResolveLinkFolder(project), "");

  // A read-only link is not seen.
  ::chmod((project + "/.lnk").c_str(), 0444);
  EXPECT_FALSE(kv::HasLinkFile(project));
  EXPECT_EQ(kv::ResolveLinkFolder(project), project);
  // POSIX would allow this removal, since it depends on the folder's permissions; the refusal
  // comes from the function.
  EXPECT_FALSE(kv::DeleteLinkFile(project));
  ::chmod((project + "/.lnk").c_str(), 0644);
  EXPECT_TRUE(kv::DeleteLinkFile(project));
  EXPECT_FALSE(fs::exists(project + "/.lnk"));
}

TEST_F(ProjectFiles, ProjectNameIsReadAndPatchedInProjectPty) {
  const std::string project = folder("data_vu/P1");
  kv::AnalysisRecord rec;
  rec.setProjectName("P1");
  rec.Param.Components.resize(2);
  const std::string bytes = kv::recordBytes(rec);
  write(project + "/project.pty", bytes);
  EXPECT_EQ(kv::ReadProjectName(project), "P1");

  // 30 ASCII bytes and a double-byte character: cut before the character.
  const std::string longName = std::string(30, 'N') + "\xD6\xD0";
  ASSERT_TRUE(kv::WriteProjectName(project, longName));
  EXPECT_EQ(kv::ReadProjectName(project), std::string(30, 'N'));
  const std::string after = read(project + "/project.pty");
  // The name is patched in place: the size and everything from byte 36 on must stay the same.
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after.substr(36), bytes.substr(36));

  std::string other = bytes;
  // 1.4f is stored as 33 33 B3 3F, so clearing the first byte changes the value only slightly, and
  // the name is still refused.
  other[0] = 0;  // the mark is no longer 1.4
  write(project + "/project.pty", other);
  EXPECT_EQ(kv::ReadProjectName(project), "");
  EXPECT_TRUE(kv::WriteProjectName(project, "X"));  // patched without looking at the mark

  // 20 bytes end inside the name field. Such a file is neither read nor extended, and its bytes
  // stay as they were.
  write(project + "/project.pty", bytes.substr(0, 20));
  EXPECT_EQ(kv::ReadProjectName(project), "");
  EXPECT_FALSE(kv::WriteProjectName(project, "X"));
  EXPECT_EQ(read(project + "/project.pty"), bytes.substr(0, 20));
  EXPECT_FALSE(kv::WriteProjectName(folder("empty"), "X"));
  EXPECT_FALSE(fs::exists(home_ + "/empty/project.pty"));

  write(project + "/project.pty", bytes);
  ::chmod((project + "/project.pty").c_str(), 0444);
  // A file that cannot be written gives no name, although its permissions allow reading.
  EXPECT_EQ(kv::ReadProjectName(project), "");
}

TEST_F(ProjectFiles, ProjectListRoundTrips) {
  const std::string data = folder("data_vu");
  std::vector<std::string> list;
  // A missing list is a failure, while the empty file in the table below reads as an empty list.
  EXPECT_FALSE(kv::ReadProjectCfg(data, list));

  ASSERT_TRUE(kv::WriteProjectCfg(data, {"A", "\xD6\xD0\xCE\xC4", "C"}));
  EXPECT_EQ(read(data + "/project.cfg"), "A\n\xD6\xD0\xCE\xC4\nC\n");
  ASSERT_TRUE(kv::ReadProjectCfg(data, list));
  EXPECT_EQ(list, (std::vector<std::string>{"A", "\xD6\xD0\xCE\xC4", "C"}));

  for (const auto& [content, expected] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"", {}},
           {"A\r\nB", {"A", "B"}},
           {"A\n\n", {"A"}},
           {std::string(200, 'x') + "\n", {std::string(127, 'x')}}}) {
    SCOPED_TRACE("project.cfg: " + content);
    write(data + "/project.cfg", content);
    list.clear();
    EXPECT_TRUE(kv::ReadProjectCfg(data, list));
    EXPECT_EQ(list, expected);
  }
  // A name with a line break would be read back as two projects, so the list is refused.
  EXPECT_FALSE(kv::WriteProjectCfg(data, {"ok", "bad\nname"}));
}

TEST_F(ProjectFiles, FileCheckCodeSumsBlockCrcs) {
  const std::string path = folder("crc") + "/f.bin";
  write(path, "");
  EXPECT_EQ(kv::FileCrc16(path), 0);
  std::string data(1024, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  write(path, data);
  // The check code adds up the CRCs of 512-byte blocks, here two, and the cast keeps the low 16
  // bits of the sum.
  const auto expected = static_cast<std::uint16_t>(plat::crc16Block(data.substr(0, 512)) +
                                                   plat::crc16Block(data.substr(512)));
  EXPECT_EQ(kv::FileCrc16(path), expected);
  // A missing file gives 0 just like an empty one, so the code alone does not tell them apart.
  EXPECT_EQ(kv::FileCrc16(home_ + "/missing"), 0);
}
