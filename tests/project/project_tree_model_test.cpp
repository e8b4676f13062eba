// The project tree's model on a temporary data root: projects, groups and files as the tree
// shows them, the commands of its menus, their greying, label edits and lookups.
#include "project/project_tree_model.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "data/project_files.h"
#include "data/src_file.h"
#include "plat/core/gbk.h"
#include "project/project_services.h"
#include "project/project_store.h"
#include "project/src_record.h"
#include "tests/support/temp_home.h"

namespace {

using kv::ItemRef;
using kv::ProjectTreeModel;
using Cmd = kv::TreeCommand;

// Answers questions from a script (OK when it runs out) and records what it was told.
class FakeUi : public kv::TreeInteraction {
 public:
  bool confirm(plat::TextId question, const std::string& arg) override {
    asked.push_back(question.key() + ":" + arg);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void inform(plat::TextId message, const std::string& arg) override {
    told.push_back(message.key() + ":" + arg);
  }
  void refuseName(const std::string& name, plat::NameProblem problem,
                  std::size_t maxBytes) override {
    static constexpr const char* kWhy[] = {"none", "empty", "long", "char", "reserved"};
    told.push_back(std::string("refused ") + kWhy[int(problem)] + ":" + name + ":" +
                   std::to_string(maxBytes));
  }
  bool verifyUser() override { return verified; }
  std::optional<std::string> askProjectName() override {
    if (names.empty()) return std::nullopt;
    auto n = names.front();
    names.pop_front();
    return n;
  }
  void resetSequence() override { ++resets; }
  void currentProjectChanged() override { ++applied; }
  bool isFileOpen(const std::string& path) override {
    return !openFile.empty() && path == openFile;
  }
  std::string importFileName(const std::string& folder) override {
    return folder.empty() || importName.empty() ? std::string() : folder + "/" + importName;
  }
  int sampleRate(int slot) override { return rates[slot & 1]; }
  std::optional<std::string> chooseLibraryEntry(kv::RecordPart,
                                                const std::vector<std::string>& names) override {
    if (names.empty()) return std::nullopt;
    return names.front();
  }

  std::deque<bool> answers;
  std::deque<std::string> names;
  std::vector<std::string> asked, told;
  bool verified = true;
  int resets = 0, applied = 0;
  std::string openFile;
  std::string importName = "A0001.src";
  int rates[2] = {0, 0};
};

class TreeModel : public kv::test::HomeTest {
 protected:
  void SetUp() override {
    folder("settings");
    folder("data_vu");
  }
  static kv::AnalysisRecord record(const std::string& name, const std::string& projectFolder = {}) {
    kv::AnalysisRecord r;
    r.setProjectName(name);
    plat::setField(r.ProjectFolder, projectFolder);
    return r;
  }
  void restart() {
    model_.reset();
    restartSettings();
    store_ = std::make_unique<kv::ProjectStore>();
    store_->load();
    model_ = std::make_unique<ProjectTreeModel>(*store_);
  }
  void makeProject(const std::string& name) {
    ASSERT_EQ(store_->StoreProjectRecord(record(name)), kv::StoreStatus::Ok);
    model_->sync();
  }
  std::vector<std::string> names() const { return model_->projectOrder(); }
  const kv::TreeProject& node(const std::string& name) const {
    const auto* p = model_->findProject(name);
    EXPECT_NE(p, nullptr) << name;
    static const kv::TreeProject none;
    return p ? *p : none;
  }
  std::string src(const std::string& where, const std::string& name) {
    const std::string path = folder(where) + "/" + name;
    write(path, "chromatogram");
    return path;
  }
  // A chromatogram file whose record names `project`.
  static void chromatogram(const std::string& path, const std::string& project) {
    ASSERT_EQ(
        kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(2, 50), {1, 2}, record(project)),
        kv::SrcStatus::Ok);
  }
  static std::string projectInFile(const std::string& path) {
    kv::AnalysisRecord r;
    if (kv::readSrcRecord(path, r) != kv::SrcStatus::Ok) return "<unreadable>";
    return plat::getField(r.ProjectName);
  }
  // A file's bytes in a form short enough for a failure message.
  static std::string contentKey(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
  }
  // Everything under `root` (links not followed): each entry's kind, permissions and bytes.
  static std::map<std::string, std::string> snapshot(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
      const fs::path& p = it->path();
      const auto status = fs::symlink_status(p);
      std::string entry = std::to_string(int(status.permissions())) + " ";
      if (fs::is_symlink(status))
        entry += "link " + fs::read_symlink(p).string();
      else if (fs::is_directory(status))
        entry += "folder";
      else
        entry += contentKey(read(p.string()));
      out[fs::relative(p, root).string()] = entry;
    }
    return out;
  }
  std::map<std::string, std::string> snapshot() const { return snapshot(home_); }

  FakeUi ui_;
  std::unique_ptr<kv::ProjectStore> store_;
  std::unique_ptr<ProjectTreeModel> model_;
};

TEST_F(TreeModel, AFreshDataRootGetsAnEmptyProjectListOnce) {
  std::filesystem::remove_all(data());
  restart();
  EXPECT_EQ(read(data() + "/project.cfg"), "");
  EXPECT_TRUE(names().empty());
  // Other parts of the program may have made the folder first: still a new data folder.
  std::filesystem::remove(data() + "/project.cfg");
  restart();
  EXPECT_EQ(read(data() + "/project.cfg"), "");
  // A list that went missing beside projects stays missing and is reported by load().
  makeProject("p1");
  std::filesystem::remove(data() + "/project.cfg");
  kv::ProjectStore again;
  EXPECT_FALSE(again.load());
  EXPECT_FALSE(exists(data() + "/project.cfg"));
}

TEST_F(TreeModel, ProjectsOpenCloseAndDeleteWithTheirItems) {
  restart();
  makeProject("Beta");
  makeProject("alpha");
  makeProject("gamma");
  EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "alpha", "gamma"}));  // in order made
  ASSERT_TRUE(model_->setCurrentProject({"Beta"}, ui_));
  EXPECT_TRUE(node("Beta").current);
  EXPECT_EQ(ui_.applied, 1);

  // The current project is neither closed nor deleted; the others go.
  model_->closeProjects({{"Beta"}, {"alpha", "", ""}}, ui_);
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62283:Beta"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "gamma"}));
  EXPECT_TRUE(exists(data() + "/alpha/project.pty"));
  EXPECT_EQ(model_->openCandidates(), (std::vector<std::string>{"alpha"}));
  model_->openProjects({"alpha"}, ui_);
  EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "gamma", "alpha"}));

  ui_.answers = {false, true};
  ui_.told.clear();
  model_->deleteProjects({{"Beta"}, {"gamma"}, {"alpha"}}, ui_);
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62283:Beta"}));
  EXPECT_EQ(ui_.asked, (std::vector<std::string>{"62063:gamma", "62063:alpha"}));
  EXPECT_TRUE(exists(data() + "/gamma"));
  EXPECT_FALSE(exists(data() + "/alpha"));
  EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "gamma"}));

  // A name that is no project folder of the data folder deletes nothing.
  ui_.told.clear();
  model_->deleteProjects({{".."}, {"."}, {"../data_vu"}}, ui_);
  EXPECT_EQ(ui_.told.size(), 3u);
  EXPECT_TRUE(exists(data() + "/Beta/project.pty"));
  EXPECT_TRUE(exists(home_ + "/settings"));

  // After a restart the tree shows the same open projects and the same current one.
  restart();
  EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "gamma"}));
  EXPECT_TRUE(node("Beta").current);
  EXPECT_FALSE(node("gamma").current);
}

TEST_F(TreeModel, ProtectedStoreAsksForTheUserBeforeDeleting) {
  restart();
  makeProject("p1");
  makeProject("p2");
  model_->setCurrentProject({"p1"}, ui_);
  model_->setProtected(true);
  ui_.verified = false;
  model_->deleteProjects({{"p2"}}, ui_);
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62902:"}));
  EXPECT_TRUE(exists(data() + "/p2"));
  ui_.verified = true;
  model_->deleteProjects({{"p2"}}, ui_);
  EXPECT_FALSE(exists(data() + "/p2"));
}

TEST_F(TreeModel, GroupsAreMadeOncePerProjectAndTheCurrentOneStays) {
  restart();
  makeProject("p1");
  makeProject("p2");
  auto made = model_->newGroup({{"p1"}, {"p2"}}, "Run1", ui_);
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, (ItemRef{"p1", "Run1", ""}));
  EXPECT_TRUE(exists(data() + "/p1/Run1") && exists(data() + "/p2/Run1"));
  // Another case of a name the project has is passed over without a word; ".." never is a group.
  EXPECT_FALSE(model_->newGroup({{"p1"}}, "RUN1", ui_));
  EXPECT_TRUE(ui_.told.empty());
  for (const char* bad : {"..", ".", "a/b", "x:", " "}) {
    SCOPED_TRACE(bad);
    ui_.told.clear();
    EXPECT_FALSE(model_->newGroup({{"p1"}}, bad, ui_));
    EXPECT_EQ(ui_.told.size(), 1u);
  }
  EXPECT_TRUE(exists(home_ + "/settings"));  // nothing above the data folder was touched

  model_->newGroup({{"p1"}}, "Run2", ui_);
  model_->setCurrentProject({"p1"}, ui_);
  ASSERT_TRUE(model_->setCurrentGroup({"p1", "Run1", ""}, ui_));
  EXPECT_TRUE(node("p1").groups[0].current);
  restart();
  EXPECT_EQ(store_->GetCurrentGroupName(0), "Run1");
  EXPECT_TRUE(node("p1").groups[0].current);

  // The current group stays, whether deleted alone or with all groups.
  ui_.told.clear();
  model_->deleteGroups({{"p1", "Run1", ""}, {"p2", "Run1", ""}}, ui_);
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62518:Run1"}));
  EXPECT_TRUE(exists(data() + "/p2/Run1"));  // same name in another project: counted once
  model_->deleteAllGroups({{"p1"}}, ui_);
  EXPECT_TRUE(exists(data() + "/p1/Run1"));
  EXPECT_FALSE(exists(data() + "/p1/Run2"));
  ASSERT_EQ(node("p1").groups.size(), 1u);

  // Cleared, it may go.
  model_->clearCurrentGroup({"p1"}, ui_);
  model_->deleteGroups({{"p1", "Run1", ""}}, ui_);
  EXPECT_FALSE(exists(data() + "/p1/Run1"));
  EXPECT_GE(ui_.resets, 3);
}

TEST_F(TreeModel, DeletingFilesTakesExactlyTheSelectedOnesAndNeverFollowsLinks) {
  restart();
  makeProject("p1");
  model_->newGroup({{"p1"}}, "g1", ui_);
  model_->newGroup({{"p1"}}, "g2", ui_);
  for (const char* f : {"a.src", "b.src"}) {
    src("data_vu/p1", f);
    src("data_vu/p1/g1", f);
    src("data_vu/p1/g2", f);
  }
  const std::string outside = src("elsewhere", "keep.src");
  ASSERT_EQ(::symlink(outside.c_str(), (data() + "/p1/g2/link.src").c_str()), 0);
  ASSERT_EQ(::symlink(folder("elsewhere").c_str(), (data() + "/p1/g1/sub").c_str()), 0);
  model_->refresh({"p1"});
  ASSERT_EQ(node("p1").groups.size(), 2u);  // the linked sub-folder is no group of g1's project

  model_->deleteFiles({{"p1", "g1", "a.src"},
                       {"p1", "g2", "b.src"},
                       {"p1", "g2", "link.src"},
                       {"p1", "", "a.src"},
                       {"p1", "g1", "../b.src"}},
                      ui_);
  EXPECT_EQ(ui_.asked.size(), 4u);
  EXPECT_FALSE(exists(data() + "/p1/g1/a.src"));
  EXPECT_FALSE(exists(data() + "/p1/g2/b.src"));
  EXPECT_FALSE(exists(data() + "/p1/a.src"));
  EXPECT_TRUE(exists(data() + "/p1/g1/b.src"));
  EXPECT_TRUE(exists(data() + "/p1/b.src"));  // "../b.src" is no file of g1
  EXPECT_FALSE(std::filesystem::is_symlink(data() + "/p1/g2/link.src"));
  EXPECT_TRUE(exists(outside));
  EXPECT_EQ(node("p1").files, (std::vector<std::string>{"b.src"}));

  // A group's files go, the group stays; the project's own files go, the groups stay.
  model_->deleteGroupFiles({{"p1", "g1", ""}}, ui_);
  EXPECT_TRUE(exists(data() + "/p1/g1"));
  EXPECT_FALSE(exists(data() + "/p1/g1/b.src"));
  model_->deleteProjectFiles({{"p1"}}, ui_);
  EXPECT_FALSE(exists(data() + "/p1/b.src"));
  EXPECT_TRUE(exists(data() + "/p1/g2/a.src"));
  EXPECT_TRUE(exists(data() + "/p1/project.pty"));
  EXPECT_TRUE(exists(outside));
}

// Symbolic links lead out of the data folder: a group folder or a project folder that is one
// is no group or project, and the deleting commands never reach through one, not even when a
// listed group is swapped for a link after the tree was read. A project linked by its ".lnk"
// file keeps its external folder: that folder is the project's.
TEST_F(TreeModel, DeletesNeverGoThroughASymbolicLink) {
  restart();
  makeProject("p1");
  model_->newGroup({{"p1"}}, "g1", ui_);
  src("data_vu/p1", "own.src");
  src("data_vu/p1/g1", "a.src");
  const std::string outsideRun = src("outside", "keep.src");
  ASSERT_EQ(::symlink(folder("outside").c_str(), (data() + "/p1/lg").c_str()), 0);
  // A project folder of the data folder that is a link to a project kept elsewhere.
  const std::string elsewhere = folder("elsewhere/p2");
  write(elsewhere + "/project.pty", kv::recordBytes(record("p2")));
  const std::string elsewhereRun = src("elsewhere/p2", "run.src");
  ASSERT_EQ(::symlink(elsewhere.c_str(), (data() + "/p2").c_str()), 0);
  write(data() + "/project.cfg", "p1\np2\n");
  restart();
  EXPECT_EQ(names(), (std::vector<std::string>{"p1"})) << "the linked folder is no project";
  ASSERT_EQ(node("p1").groups.size(), 1u) << "the linked folder is no group";
  EXPECT_EQ(node("p1").groups[0].name, "g1");

  // Each command on the names of the links, as a stale or forged selection would give them.
  model_->deleteGroupFiles({{"p1", "lg", ""}}, ui_);
  model_->deleteProjectFiles({{"p2"}}, ui_);
  model_->deleteFiles({{"p1", "lg", "keep.src"}, {"p2", "", "run.src"}}, ui_);
  EXPECT_TRUE(exists(outsideRun));
  EXPECT_TRUE(exists(elsewhereRun));

  // A listed group swapped for a link behind the tree's back.
  ASSERT_EQ(std::filesystem::remove_all(data() + "/p1/g1"), 2u);
  ASSERT_EQ(::symlink(folder("outside").c_str(), (data() + "/p1/g1").c_str()), 0);
  model_->deleteGroupFiles({{"p1", "g1", ""}}, ui_);
  model_->deleteFiles({{"p1", "g1", "keep.src"}}, ui_);
  EXPECT_TRUE(exists(outsideRun));
  EXPECT_FALSE(ui_.told.empty()) << "the refusal is said";

  // The project's own files go; the links and what they name stay.
  model_->deleteProjectFiles({{"p1"}}, ui_);
  EXPECT_FALSE(exists(data() + "/p1/own.src"));
  EXPECT_TRUE(std::filesystem::is_symlink(data() + "/p1/lg"));
  EXPECT_TRUE(exists(outsideRun));

  // A project linked by ".lnk": its external folder is the project's own.
  const std::string far = folder("far/Lab");
  write(far + "/project.pty", kv::recordBytes(record("Lab")));
  ASSERT_TRUE(model_->importProject(far, ui_));
  model_->newGroup({{"Lab"}}, "g", ui_);
  src("far/Lab", "x.src");
  src("far/Lab/g", "y.src");
  model_->refresh({"Lab"});
  model_->deleteProjectFiles({{"Lab"}}, ui_);
  model_->deleteGroupFiles({{"Lab", "g", ""}}, ui_);
  EXPECT_FALSE(exists(far + "/x.src"));
  EXPECT_FALSE(exists(far + "/g/y.src"));
  EXPECT_TRUE(exists(far + "/project.pty"));
}

TEST_F(TreeModel, ImportAsksForAnotherNameWhenTheNameIsTaken) {
  restart();
  makeProject("Lab");
  const std::string far = folder("far/Lab");
  write(far + "/project.pty", kv::recordBytes(record("lab")));
  // A folder without a record: nothing at all; a project of the data folder: 62546.
  EXPECT_FALSE(model_->importProject(folder("empty"), ui_));
  EXPECT_TRUE(ui_.told.empty());
  EXPECT_FALSE(model_->importProject(data() + "/Lab", ui_));
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62546:"}));

  // "lab" is taken (ignoring case); ".." is no name; the third name is taken.
  ui_.told.clear();
  ui_.names = {"..", "LAB", "Far"};
  ASSERT_TRUE(model_->importProject(far, ui_));
  EXPECT_EQ(ui_.told,
            (std::vector<std::string>{"62210:lab", "refused reserved:..:31", "62210:LAB"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Lab", "Far"}));
  EXPECT_EQ(kv::ReadProjectName(far), "Far");
  EXPECT_EQ(store_->projectFolder("Far"), far);
  // Cancelling the name dialog imports nothing.
  const std::string other = folder("other/Far");
  write(other + "/project.pty", kv::recordBytes(record("Far")));
  EXPECT_FALSE(model_->importProject(other, ui_));
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(TreeModel, MenusGreyWhatTheSelectionCannotDo) {
  restart();
  makeProject("p1");
  makeProject("p2");
  model_->newGroup({{"p1"}}, "g", ui_);
  src("data_vu/p1", "run.SRC");
  model_->refresh({"p1"});
  const auto enabled = [&](const std::vector<ItemRef>& sel, Cmd command) {
    for (const auto& e : model_->menuEntries(sel, ui_))
      if (e.command == command) return e.enabled;
    ADD_FAILURE() << "no command " << int(command);
    return false;
  };
  EXPECT_EQ(model_->menuFor({}), kv::TreeMenu::Project);
  EXPECT_EQ(model_->menuFor({{"p1", "g", ""}, {"p1"}}), kv::TreeMenu::Group);
  EXPECT_EQ(model_->menuFor({{"p1", "", "run.SRC"}}), kv::TreeMenu::SampleFile);

  struct Row {
    std::vector<ItemRef> sel;
    bool acquiring;
    Cmd command;
    bool enabled;
  } rows[] = {
      {{{"p1"}, {"p2"}}, false, Cmd::CloseProject, true},
      {{{"p1"}, {"p2"}}, false, Cmd::DeleteProjectFiles, false},  // position 10 on
      {{{"p1"}, {"p2"}}, false, Cmd::Properties, false},
      {{{"p1"}}, false, Cmd::SetCurrentProject, true},
      {{{"p1"}}, true, Cmd::SetCurrentProject, false},
      {{{"p1", "g", ""}}, true, Cmd::SetCurrentGroup, false},
      {{{"p1", "g", ""}}, false, Cmd::ClearCurrentGroup, true},
      {{{"p1", "g", ""}, {"p2", "g", ""}}, false, Cmd::DeleteGroup, true},
      {{{"p1", "g", ""}, {"p2", "g", ""}}, false, Cmd::ImportData, false},
      {{{"p1", "", "run.SRC"}, {"p1", "", "x.src"}}, false, Cmd::PrintReport, true},
      {{{"p1", "", "run.SRC"}, {"p1", "", "x.src"}}, false, Cmd::ImportMethod, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.command));
    model_->setAcquiringProbe([&] { return r.acquiring; });
    EXPECT_EQ(enabled(r.sel, r.command), r.enabled);
  }
  model_->setAcquiringProbe({});
  ui_.openFile = data() + "/p1/run.SRC";
  EXPECT_FALSE(enabled({{"p1", "", "run.SRC"}}, Cmd::ImportMethod));
  model_->setProtected(true);
  for (const auto& e : model_->menuEntries({{"p1"}}, ui_)) {
    if (e.command == Cmd::Protect) {
      EXPECT_TRUE(e.checked);
    }
  }
}

TEST_F(TreeModel, LabelEditsRenameByTheItemsLevel) {
  restart();
  makeProject("p1");
  makeProject("p2");
  // A group named like its project is a group, and is renamed as one.
  model_->newGroup({{"p1"}}, "p1", ui_);
  src("data_vu/p1/p1", "r.src");
  src("data_vu/p1", "s.src");
  model_->refresh({"p1"});
  ASSERT_TRUE(model_->endLabelEdit({"p1", "p1", ""}, "g", ui_));
  EXPECT_TRUE(exists(data() + "/p1/g/r.src"));
  EXPECT_TRUE(exists(data() + "/p1/project.pty"));

  // A file keeps its folder and ".src"; names that are no single component are refused.
  EXPECT_FALSE(model_->endLabelEdit({"p1", "", "s.src"}, "../s.src", ui_));
  // A name without the extension gets it; one ending in it in any case stays as typed.
  ASSERT_TRUE(model_->endLabelEdit({"p1", "", "s.src"}, "s.txt", ui_));
  EXPECT_TRUE(exists(data() + "/p1/s.txt.src"));
  ASSERT_TRUE(model_->endLabelEdit({"p1", "", "s.txt.src"}, "u.SRC", ui_));
  EXPECT_TRUE(exists(data() + "/p1/u.SRC"));
  ASSERT_TRUE(model_->endLabelEdit({"p1", "", "u.SRC"}, "t.src", ui_));
  EXPECT_EQ(node("p1").files, (std::vector<std::string>{"t.src"}));
  // An open file is not renamed; the current project is not renamed while a channel acquires.
  ui_.openFile = data() + "/p1/t.src";
  EXPECT_FALSE(model_->beginLabelEdit({"p1", "", "t.src"}, ui_));
  model_->setCurrentProject({"p1"}, ui_);
  model_->setAcquiringProbe([] { return true; });
  EXPECT_FALSE(model_->beginLabelEdit({"p1"}, ui_));
  EXPECT_EQ(model_->beginLabelEdit({"p2"}, ui_), std::optional<std::size_t>(31));
  model_->setAcquiringProbe({});
  ui_.told.clear();
  EXPECT_FALSE(model_->endLabelEdit({"p2"}, "P1", ui_));
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62210:P1"}));
  // A project holding an open file keeps its folder under the window.
  EXPECT_FALSE(model_->beginLabelEdit({"p1"}, ui_));
  ui_.openFile.clear();
  // The same name changes nothing; a protected store asks for the user first.
  EXPECT_FALSE(model_->endLabelEdit({"p1"}, "p1", ui_));
  model_->setProtected(true);
  ui_.verified = false;
  EXPECT_FALSE(model_->beginLabelEdit({"p1"}, ui_));
  ui_.verified = true;
  model_->setProtected(false);
  ASSERT_TRUE(model_->endLabelEdit({"p1"}, "Renamed", ui_));
  EXPECT_EQ(names(), (std::vector<std::string>{"Renamed", "p2"}));  // in its place
  EXPECT_TRUE(node("Renamed").current);
}

TEST_F(TreeModel, RefusedNamesSayWhyAndChangeNothing) {
  restart();
  makeProject("p1");
  model_->newGroup({{"p1"}}, "g", ui_);
  model_->newGroup({{"p1"}}, "Other", ui_);
  const std::string longProject(32, 'x');  // the record holds 31 bytes
  const std::string longGroup(128, 'g');
  struct Row {
    ItemRef item;
    std::string name;
    std::string told;
  };
  const Row rows[] = {
      {{"p1"}, longProject, "refused long:" + longProject + ":31"},
      // Label edits hold what a record's name field holds, groups too.
      {{"p1", "g", ""}, longGroup, "refused long:" + longGroup + ":31"},
      {{"p1"}, "a*b", "refused char:a*b:31"},
      {{"p1", "g", ""}, "a\\b", "refused char:a\\b:31"},
      {{"p1", "g", ""}, "CON", "refused reserved:CON:31"},
      {{"p1"}, "lpt1.txt", "refused reserved:lpt1.txt:31"},
      {{"p1"}, "end.", "refused reserved:end.:31"},
      {{"p1"}, "   ", "refused empty:   :31"},
      {{"p1"}, "..", "refused reserved:..:31"},
      {{"p1"}, "a/b", "refused char:a/b:31"},
      {{"p1", "g", ""}, "OTHER", "62210:OTHER"},  // another group's name in other letter case
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.told);
    ui_.told.clear();
    EXPECT_FALSE(model_->endLabelEdit(r.item, r.name, ui_));
    EXPECT_EQ(ui_.told, std::vector<std::string>{r.told});
  }
  // A new group is refused the same way; nothing on disk changed.
  ui_.told.clear();
  EXPECT_FALSE(model_->newGroup({{"p1"}}, "x?", ui_));
  EXPECT_EQ(ui_.told, std::vector<std::string>{"refused char:x?:127"});
  EXPECT_EQ(names(), std::vector<std::string>{"p1"});
  EXPECT_TRUE(exists(data() + "/p1/g"));
  ASSERT_EQ(node("p1").groups.size(), 2u);
  // Fifteen Chinese characters are 30 bytes: they fit.
  const std::string fifteen = [] {
    std::string s;
    for (int i = 0; i < 15; ++i) s += "\xC9\xAB";
    return s;
  }();
  ASSERT_TRUE(model_->endLabelEdit({"p1"}, fifteen, ui_));
  EXPECT_EQ(names(), std::vector<std::string>{fifteen});
}

TEST_F(TreeModel, LookupsFindTheProjectAndGroupOfAFile) {
  restart();
  makeProject("p1");
  model_->newGroup({{"p1"}}, "g1", ui_);
  const std::string far = folder("far");
  ASSERT_EQ(store_->StoreProjectRecord(record("ext", far)), kv::StoreStatus::Ok);
  model_->sync();
  struct Row {
    std::string path, project, group;
  } rows[] = {
      {data() + "/p1/g1/x.src", "p1", "g1"},
      {data() + "/p1/x.src", "p1", ""},
      {data() + "/p1/other/x.src", "", ""},  // a sub-folder that is no group
      {far + "/x.src", "ext", ""},           // a project kept elsewhere
      {home_ + "/x.src", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    std::string group = "stale";
    EXPECT_EQ(kv::GetProjectNameOfFile(*store_, r.path, &group), r.project);
    EXPECT_EQ(group, r.group);
  }
  src("data_vu/p1/g1", "x.src");
  EXPECT_FALSE(model_->FindSampleItem(data() + "/p1/g1/x.src"));  // not read yet
  EXPECT_TRUE(model_->refresh({"p1", "g1", ""}));
  EXPECT_FALSE(model_->refresh({"p1", "g1", ""}));  // nothing changed
  EXPECT_EQ(model_->FindSampleItem(data() + "/p1/g1/x.src"), (ItemRef{"p1", "g1", "x.src"}));
  // A run file written later joins its group once.
  model_->AddSampleFile("p1", "y.src", "g1");
  model_->AddSampleFile("p1", "y.src", "g1");
  EXPECT_EQ(node("p1").groups[0].files, (std::vector<std::string>{"x.src", "y.src"}));

  model_->setCurrentProject({"ext"}, ui_);
  EXPECT_EQ(kv::GetOtherProjectNames(*store_, model_->projectOrder()),
            (std::vector<std::string>{"p1"}));
  EXPECT_EQ(kv::GetGroupNames(*store_, ""), std::vector<std::string>{});
  EXPECT_EQ(kv::GetGroupNames(*store_, "p1"), (std::vector<std::string>{"g1"}));
}

TEST_F(TreeModel, OnlyACurrentProjectWithARecordIsSent) {
  restart();
  EXPECT_EQ(kv::recordToSend(*store_), nullptr);
  makeProject("p1");
  model_->setCurrentProject({"p1"}, ui_);
  const auto rec = kv::recordToSend(*store_);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(plat::getField(rec->ProjectName), "p1");
  // A current project whose record cannot be read sends nothing and warns when made current.
  makeProject("p2");
  write(data() + "/p2/project.pty", "broken");
  restart();
  ui_.told.clear();
  model_->setCurrentProject({"p2"}, ui_);
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"project.noRecord:p2"}));
  EXPECT_EQ(kv::recordToSend(*store_), nullptr);
}

// ---- imports ----------------------------------------------------------------------------------

TEST_F(TreeModel, ImportedDataLandsInTheSelectedFolderAndItsList) {
  restart();
  makeProject("p1");
  model_->newGroup({{"p1"}}, "g", ui_);
  const std::string text = home_ + "/in.txt";
  write(text, "min mV\n0 1.5\n0.5 2.5\n");

  // A group selected: the file goes into the group's folder and is listed under it.
  const auto made = model_->importData({"p1", "g", ""}, 1, text, ui_);
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, (ItemRef{"p1", "g", "A0001.src"}));
  EXPECT_EQ(store_->groupFiles("p1", "g"), std::vector<std::string>{"A0001.src"});
  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(data() + "/p1/g/A0001.src", file), kv::SrcStatus::Ok);
  EXPECT_EQ(file.samples, (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(file.header.SampleValue, 15000);                 // 0.5 min over 2 points
  EXPECT_EQ(plat::getField(file.record.ProjectName), "p1");  // the project's record follows

  // A file selected: its folder. An existing name is never replaced.
  EXPECT_FALSE(model_->importData({"p1", "g", "A0001.src"}, 1, text, ui_));
  EXPECT_EQ(ui_.told.back(), "ptree.diskFailed:" + data() + "/p1/g/A0001.src");
  EXPECT_EQ(store_->groupFiles("p1", "g"), std::vector<std::string>{"A0001.src"});
}

TEST_F(TreeModel, ATextImportSaysWhichTimeUnitItAssumed) {
  restart();
  makeProject("p1");
  std::vector<std::string> audit;
  kv::ProjectHooks h = store_->hooks();
  h.audit = [&](const std::string& line) { audit.push_back(line); };
  store_->setHooks(h);
  const auto import = [&](const std::string& name, const std::string& header) {
    const std::string text = home_ + "/" + name;
    write(text, header + "\n0 1.5\n0.5 2.5\n");
    ui_.told.clear();
    ui_.importName = name + ".src";
    audit.clear();
    const auto made = model_->importData({"p1"}, 1, text, ui_);
    kv::SrcFile file;
    EXPECT_TRUE(made);
    if (made) {
      EXPECT_EQ(kv::readSrcFile(data() + "/p1/" + made->file, file), kv::SrcStatus::Ok);
    }
    return std::pair{text, file.header.SampleValue};
  };

  // The unit beside the column's name: read as it says, nothing to report.
  const auto named = import("named.txt", "Time (min) Signal (mV)");
  EXPECT_EQ(named.second, 15000);  // 0.5 min over 2 points
  EXPECT_EQ(ui_.told, std::vector<std::string>{});
  EXPECT_EQ(audit, std::vector<std::string>{});

  // None: the words' seconds ("Signal" holds "S"), said in the message and the audit trail.
  const auto words = import("words.txt", "Time Signal");
  EXPECT_EQ(words.second, 250);
  EXPECT_EQ(ui_.told, std::vector<std::string>{"import.assumedSeconds:" + words.first});
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0], "Text import of [" + words.first + "] into [" + data() +
                          "/p1/words.txt.src]: no unit beside the time column, seconds assumed");

  // No words either: minutes.
  const auto bare = import("bare.txt", "t y");
  EXPECT_EQ(bare.second, 15000);
  EXPECT_EQ(ui_.told, std::vector<std::string>{"import.assumedMinutes:" + bare.first});
}

TEST_F(TreeModel, NothingIsWrittenWhenNothingWasImported) {
  restart();
  makeProject("p1");
  const std::string empty = home_ + "/empty.txt";
  write(empty, "no numbers\n");
  const std::string badOrg = home_ + "/bad.org";
  write(badOrg, std::string("\x01\x01\x00\x00ORG", 7));  // version 257
  struct Row {
    int source;
    std::string file;
    std::string told;
  } rows[] = {
      {1, empty, "import.noSamples:" + empty},
      {1, home_ + "/none.txt", "import.openFailed:" + home_ + "/none.txt"},
      {3, badOrg, "import.fileVersion:"},
      {40, empty, "import.noSamples:" + empty},  // typed text in the source box: no reader
  };
  for (const auto& r : rows) {
    ui_.told.clear();
    EXPECT_FALSE(model_->importData({"p1"}, r.source, r.file, ui_));
    EXPECT_EQ(ui_.told, std::vector<std::string>{r.told});
  }
  EXPECT_FALSE(exists(data() + "/p1/A0001.src"));
  EXPECT_TRUE(node("p1").files.empty());
  // Nothing selected, or no name for the new file.
  ui_.told.clear();
  EXPECT_FALSE(model_->importData({}, 1, empty, ui_));
  ui_.importName.clear();
  EXPECT_FALSE(model_->importData({"p1"}, 1, empty, ui_));
  EXPECT_EQ(ui_.told, (std::vector<std::string>{"62064:", "import.noName:"}));
}

TEST_F(TreeModel, ASafetyCopyTakesTheRateOfTheChannelThatAcquiresIntoItsProject) {
  restart();
  makeProject("p1");
  makeProject("p2");
  model_->setCurrentProject({"p1"}, ui_);
  const std::string tmp = home_ + "/run.tmp";
  write(tmp, std::string("\0\0\xc0\x3f\0\0\x20\x40", 8));  // 1.5, 2.5
  std::vector<std::string> audit;
  kv::ProjectHooks h = store_->hooks();
  h.audit = [&](const std::string& line) { audit.push_back(line); };
  store_->setHooks(h);

  ui_.rates[0] = 0;  // channel 0's rate is not known: channel 1's counts
  ui_.rates[1] = 10;
  ASSERT_TRUE(model_->importData({"p1"}, 0, tmp, ui_));
  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(data() + "/p1/A0001.src", file), kv::SrcStatus::Ok);
  EXPECT_EQ(file.header.SampleValue, 100);
  EXPECT_EQ(file.samples, (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(audit.back(),
            "Load temp data to  Current Project[p1],file[" + data() + "/p1/A0001.src]");
  // Another project keeps the copy's own 20 ms.
  ASSERT_TRUE(model_->importData({"p2"}, 0, tmp, ui_));
  ASSERT_EQ(kv::readSrcFile(data() + "/p2/A0001.src", file), kv::SrcStatus::Ok);
  EXPECT_EQ(file.header.SampleValue, 20);
}

TEST_F(TreeModel, ChromatogramsAreCopiedWithoutReplacingAndMovedOnlyWhenAllowed) {
  restart();
  makeProject("p1");
  makeProject("p2");
  model_->newGroup({{"p2"}}, "g", ui_);
  auto chromatogram = [&](const std::string& path, float value) {
    ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(1, 50), {value}, record("p1")),
              kv::SrcStatus::Ok);
  };
  const std::string a = data() + "/p1/a.src", b = data() + "/p1/b.src";
  chromatogram(a, 1);
  chromatogram(b, 2);
  model_->refresh({"p1"});

  // Copied into a group: listed under the group.
  auto got = model_->transferChromatograms({"p2", "g", ""}, {a}, false, ui_);
  EXPECT_EQ(got, (std::vector<ItemRef>{{"p2", "g", "a.src"}}));
  EXPECT_EQ(store_->groupFiles("p2", "g"), std::vector<std::string>{"a.src"});
  EXPECT_TRUE(exists(a));

  // A copy onto an existing name does nothing.
  chromatogram(data() + "/p2/g/b.src", 9);
  const std::string before = read(data() + "/p2/g/b.src");
  ui_.told.clear();
  EXPECT_TRUE(model_->transferChromatograms({"p2", "g", ""}, {b}, false, ui_).empty());
  EXPECT_EQ(read(data() + "/p2/g/b.src"), before);
  EXPECT_EQ(ui_.told, std::vector<std::string>{"ptree.fileExists:" + data() + "/p2/g/b.src"});

  // A move onto it asks; no leaves both.
  ui_.answers = {false};
  EXPECT_TRUE(model_->transferChromatograms({"p2", "g", ""}, {b}, true, ui_).empty());
  EXPECT_EQ(ui_.asked.back(), "import.replace:" + data() + "/p2/g/b.src");
  EXPECT_TRUE(exists(b));
  ui_.answers = {true};
  ASSERT_EQ(model_->transferChromatograms({"p2", "g", ""}, {b}, true, ui_).size(), 1u);
  EXPECT_FALSE(exists(b));
  kv::SrcFile moved;
  ASSERT_EQ(kv::readSrcFile(data() + "/p2/g/b.src", moved), kv::SrcStatus::Ok);
  EXPECT_EQ(moved.samples, std::vector<float>{2});
  EXPECT_EQ(node("p1").files, std::vector<std::string>{"a.src"});  // gone from its old list

  // A move needs the protection check; a file that is no chromatogram is refused.
  model_->setProtected(true);
  ui_.verified = false;
  EXPECT_TRUE(model_->transferChromatograms({"p2"}, {a}, true, ui_).empty());
  EXPECT_TRUE(exists(a));
  ui_.verified = true;
  const std::string junk = home_ + "/x.src";
  write(junk, "not a chromatogram");
  ui_.told.clear();
  EXPECT_TRUE(model_->transferChromatograms({"p2"}, {junk}, false, ui_).empty());
  EXPECT_EQ(ui_.told, std::vector<std::string>{"import.notChromatogram:" + junk});
}

// One entry per part, in memory.
class OneEntryLibraries : public kv::RecordLibraries {
 public:
  std::vector<std::string> names(kv::RecordPart part) override {
    return {kv::partName(entry, part)};
  }
  bool find(kv::RecordPart part, std::string_view, kv::AnalysisRecord& into) override {
    kv::copyPart(entry, into, part);
    return true;
  }
  bool add(kv::RecordPart, const kv::AnalysisRecord&) override { return false; }
  kv::AnalysisRecord entry;
};

TEST_F(TreeModel, AMethodIntoAFileKeepsItsResultsAndLeavesAnOpenFileAlone) {
  restart();
  makeProject("p1");
  const std::string path = data() + "/p1/r.src";
  kv::ResultSections results;
  kv::PeakResult peak{};
  peak.lStart = 1;
  peak.lEnd = 3;
  peak.fArea = 7.5f;
  results.peaks.push_back(peak);
  ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(4, 50), {1, 2, 3, 4},
                             record("p1"), &results),
            kv::SrcStatus::Ok);
  model_->refresh({"p1"});
  OneEntryLibraries libraries;
  libraries.entry.Param.setMethodName("lib");
  libraries.entry.Param.MinArea = 3;

  ui_.openFile = path;
  EXPECT_FALSE(model_->importPart({"p1", "", "r.src"}, kv::RecordPart::Method, libraries, ui_));
  EXPECT_EQ(ui_.told.back(), "import.openInWindow:" + path);
  ui_.openFile.clear();
  ASSERT_TRUE(model_->importPart({"p1", "", "r.src"}, kv::RecordPart::Method, libraries, ui_));
  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(path, file), kv::SrcStatus::Ok);
  EXPECT_EQ(plat::getField(file.record.Param.MethodName), "lib");
  EXPECT_EQ(file.record.Param.MinArea, 3);
  ASSERT_EQ(file.results.peaks.size(), 1u);
  EXPECT_EQ(file.results.peaks[0].fArea, 7.5f);
  EXPECT_EQ(file.samples, (std::vector<float>{1, 2, 3, 4}));

  // A file whose record cannot be read is not exported as an empty method.
  const std::string junk = data() + "/p1/junk.src";
  write(junk, "short");
  model_->refresh({"p1"});
  EXPECT_FALSE(model_->exportPart({"p1", "", "junk.src"}, kv::RecordPart::Method, libraries, ui_));
  EXPECT_EQ(ui_.told.back(), "exchange.unreadable:" + junk);
}

// ---- nothing written outside a project's folders, renames all or nothing --------------------

// The program's working folder for one scope.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& path) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }

 private:
  std::filesystem::path before_;
};

// A linked project whose folder went away (its drive or share was unmounted) while it stayed
// open: the commands that would write into its folder say so, naming the project, and write
// nothing, neither there nor into the working folder, here another project's folder with
// files of the same names.
TEST_F(TreeModel, AProjectWhoseLinkedFolderIsGoneIsNeverWrittenTo) {
  restart();
  const std::string far = folder("share/Far");
  write(far + "/project.pty", kv::recordBytes(record("Far")));
  ASSERT_TRUE(model_->importProject(far, ui_));
  ASSERT_TRUE(model_->newGroup({{"Far"}}, "G", ui_));
  chromatogram(far + "/a.src", "Far");
  chromatogram(far + "/G/b.src", "Far");
  makeProject("Other");
  chromatogram(data() + "/Other/a.src", "Other");
  model_->refresh({"Far"});
  model_->refresh({"Other"});
  ASSERT_EQ(node("Far").files, std::vector<std::string>{"a.src"});

  const WorkingFolder cwd(data() + "/Other");
  std::filesystem::rename(home_ + "/share", home_ + "/unmounted");
  const auto before = snapshot();
  ui_.told.clear();
  EXPECT_FALSE(model_->endLabelEdit({"Far"}, "Near", ui_));
  EXPECT_FALSE(model_->endLabelEdit({"Far", "G", ""}, "H", ui_));
  EXPECT_FALSE(model_->newGroup({{"Far"}}, "N", ui_));
  model_->deleteProjectFiles({{"Far"}}, ui_);
  EXPECT_EQ(ui_.told, std::vector<std::string>(4, "project.folderMissing:Far"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(projectInFile(data() + "/Other/a.src"), "Other");
  EXPECT_EQ(kv::ReadProjectName(data() + "/Other"), "Other");
  EXPECT_EQ(names(), (std::vector<std::string>{"Far", "Other"}));

  // The share comes back: the rename goes through the link as always.
  std::filesystem::rename(home_ + "/unmounted", home_ + "/share");
  ASSERT_TRUE(model_->endLabelEdit({"Far"}, "Near", ui_));
  EXPECT_EQ(projectInFile(far + "/a.src"), "Near");
  EXPECT_EQ(projectInFile(far + "/G/b.src"), "Near");
  EXPECT_EQ(kv::ReadProjectName(far), "Near");
}

// A disk that fills up half way through a rename: whichever write fails, the analyst is told
// the project was not renamed, and the folder, every chromatogram file's head, project.pty,
// project.cfg and the current project's setting are byte for byte as they were, with no
// temporary file left. After a restart the project is where the tree shows it.
TEST_F(TreeModel, ARenameThatCannotBeFinishedIsPutBackWhole) {
  restart();
  makeProject("Old");
  makeProject("Keep");
  ASSERT_TRUE(model_->newGroup({{"Old"}}, "G", ui_));
  chromatogram(data() + "/Old/a.src", "Old");
  chromatogram(data() + "/Old/b.src", "Old");
  chromatogram(data() + "/Old/G/c.src", "Old");
  model_->refresh({"Old"});
  ASSERT_TRUE(model_->setCurrentProject({"Old"}, ui_));
  const auto before = snapshot();

  int refused = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE(testing::Message() << "write " << n << " fails");
    ui_.told.clear();
    plat::fs::failWritesAfter(n);
    const bool renamed = model_->endLabelEdit({"Old"}, "New", ui_);
    plat::fs::failWritesAfter(0);
    if (renamed) break;
    ++refused;
    EXPECT_EQ(ui_.told, std::vector<std::string>{"project.renameFailed:Old"});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"Old", "Keep"}));
    EXPECT_TRUE(node("Old").current);
  }
  // Three writes for each of the three chromatogram files, and one each for project.pty,
  // project.cfg and the setting.
  EXPECT_EQ(refused, 12);
  EXPECT_EQ(names(), (std::vector<std::string>{"New", "Keep"}));
  for (const std::string rel : {"/New/a.src", "/New/b.src", "/New/G/c.src"})
    EXPECT_EQ(projectInFile(data() + rel), "New") << rel;
  restart();
  EXPECT_EQ(names(), (std::vector<std::string>{"Keep", "New"}));
  EXPECT_TRUE(node("New").current);
  EXPECT_EQ(kv::ReadProjectName(data() + "/New"), "New");
}

// A chromatogram file that may not be rewritten, in the middle of the project's files: the
// files before it are not left renamed.
TEST_F(TreeModel, AFileThatCannotBeRewrittenStopsTheWholeRename) {
  restart();
  makeProject("Old");
  ASSERT_TRUE(model_->newGroup({{"Old"}}, "G", ui_));
  for (const std::string rel : {"/Old/a.src", "/Old/b.src", "/Old/c.src", "/Old/G/d.src"})
    chromatogram(data() + rel, "Old");
  ::chmod((data() + "/Old/b.src").c_str(), 0444);
  model_->refresh({"Old"});
  const auto before = snapshot();
  ui_.told.clear();
  EXPECT_FALSE(model_->endLabelEdit({"Old"}, "New", ui_));
  EXPECT_EQ(ui_.told, std::vector<std::string>{"project.renameFailed:Old"});
  EXPECT_EQ(snapshot(), before);
  restart();
  EXPECT_EQ(names(), std::vector<std::string>{"Old"});

  ::chmod((data() + "/Old/b.src").c_str(), 0644);
  ASSERT_TRUE(model_->endLabelEdit({"Old"}, "New", ui_));
  EXPECT_EQ(projectInFile(data() + "/New/b.src"), "New");
}

// A small file system of its own for the data folder, when this test may mount one.
class SmallDisk {
 public:
  SmallDisk(const std::string& at, const char* size) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Writes a filler file until the file system is full.
  void fill() const {
    std::FILE* f = std::fopen((at_ + "/filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  bool makeReadOnly() const {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

// The same on a real full disk and on one mounted read-only.
TEST_F(TreeModel, ARenameOnAFullOrReadOnlyDiskChangesNothing) {
  const SmallDisk disk(data(), "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system is not permitted here";
  restart();
  makeProject("Old");
  chromatogram(data() + "/Old/a.src", "Old");
  chromatogram(data() + "/Old/b.src", "Old");
  model_->refresh({"Old"});
  disk.fill();
  const auto before = snapshot();
  ui_.told.clear();
  EXPECT_FALSE(model_->endLabelEdit({"Old"}, "New", ui_));
  EXPECT_EQ(ui_.told, std::vector<std::string>{"project.renameFailed:Old"});
  EXPECT_EQ(snapshot(), before);

  std::filesystem::remove(data() + "/filler");
  ASSERT_TRUE(disk.makeReadOnly());
  const auto readOnly = snapshot();
  ui_.told.clear();
  EXPECT_FALSE(model_->endLabelEdit({"Old"}, "New", ui_));
  EXPECT_EQ(ui_.told, std::vector<std::string>{"project.renameFailed:Old"});
  EXPECT_EQ(snapshot(), readOnly);
  restart();
  EXPECT_EQ(names(), std::vector<std::string>{"Old"});
}

// A new project, group or chromatogram file never goes through a symbolic link, as the deletes
// never do: a project named like a link in the data folder, a group named like a link in a
// project, and a listed group swapped for a link are refused, and nothing lands where the
// link leads.
TEST_F(TreeModel, NothingNewIsMadeThroughASymbolicLink) {
  restart();
  const std::string outside = folder("outside");
  ASSERT_EQ(::symlink(outside.c_str(), (data() + "/Lnk").c_str()), 0);
  // The new-project wizard stores its record through the store.
  EXPECT_EQ(store_->StoreProjectRecord(record("Lnk")), kv::StoreStatus::LinkRefused);
  EXPECT_EQ(kv::refusalMessage(kv::StoreStatus::LinkRefused), txt::project::linkRefused);
  EXPECT_TRUE(std::filesystem::is_empty(outside));

  makeProject("p1");
  ASSERT_EQ(::symlink(outside.c_str(), (data() + "/p1/lg").c_str()), 0);
  ui_.told.clear();
  EXPECT_FALSE(model_->newGroup({{"p1"}}, "lg", ui_));
  EXPECT_EQ(ui_.told, std::vector<std::string>{"project.linkRefused:lg"});

  // A group swapped for a link after the tree listed it takes no import, copy or run.
  ASSERT_TRUE(model_->newGroup({{"p1"}}, "g", ui_));
  ASSERT_TRUE(std::filesystem::remove(data() + "/p1/g"));
  ASSERT_EQ(::symlink(outside.c_str(), (data() + "/p1/g").c_str()), 0);
  const std::string text = home_ + "/in.txt";
  write(text, "min mV\n0 1.5\n0.5 2.5\n");
  const std::string run = home_ + "/run.src";
  chromatogram(run, "p1");
  ui_.told.clear();
  EXPECT_FALSE(model_->importData({"p1", "g", ""}, 1, text, ui_));
  EXPECT_TRUE(model_->transferChromatograms({"p1", "g", ""}, {run}, false, ui_).empty());
  EXPECT_EQ(ui_.told, std::vector<std::string>(2, "project.linkRefused:g"));
  ASSERT_EQ(store_->setCurrentProject("p1"), kv::StoreStatus::Ok);
  ASSERT_TRUE(store_->setCurrentGroup("p1", "g"));
  EXPECT_EQ(store_->GetStationDataPath(0), "");
  EXPECT_TRUE(std::filesystem::is_empty(outside));

  restart();
  EXPECT_EQ(names(), std::vector<std::string>{"p1"});
}

}  // namespace
