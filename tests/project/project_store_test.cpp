/*
 * Checks kv::ProjectStore against a temporary data folder on the real file system: projects and
 * groups are created, linked, renamed, closed and deleted. Outcomes are read both from the store's
 * own queries and from the files it leaves, such as project.cfg, project.pty and .lnk. The fixture
 * builds the records and collects the store's hook calls in two vectors. Where persistence
 * matters, a store acts first, and another one made by restart() then shows what reached the disk
 * and the settings. Files that a test writes next to a loaded store are not in its lists until
 * they are added, reloaded or found by the next restart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>

#include "data/project_files.h"
#include "data/record_io.h"
#include "data/src_file.h"
#include "plat/core/gbk.h"
#include "project/project_services.h"
#include "project/project_store.h"
#include "project/src_record.h"
#include "tests/support/temp_home.h"

namespace {

using Files = std::vector<std::string>;

// GoogleTest makes a new fixture object for each test, so both vectors start empty. The hooks
// capture this object, so a store must not outlive it; the tests keep their stores as locals,
// which are gone before the fixture is.
class Store : public kv::test::HomeTest {
 protected:
  // Makes the folder that data() names. Paths given to folder() start at the home folder, so
  // "data_vu/Alpha" there and data() + "/Alpha" are the same place.
  void SetUp() override { folder("data_vu"); }
  // With the default empty folder the project lives in the data folder; with an existing absolute
  // path its record is kept there and reached through a link.
  static kv::AnalysisRecord record(const std::string& name, const std::string& projectFolder = {}) {
    kv::AnalysisRecord r;
    r.setProjectName(name);
    plat::setField(r.ProjectFolder, projectFolder);
    return r;
  }
  // Returns a new set each time with just the two recording hooks filled in. A test that needs
  // another hook adds it to such a set and hands the whole set to setHooks, so the recording goes
  // on.
  kv::ProjectHooks hooks() {
    kv::ProjectHooks h;
    h.audit = [this](const std::string& line) { audit_.push_back(line); };
    // The hook passes project, file, group, but the entry puts the group before the file:
    // "P|G|a.src", or "P||a.src" for a file directly in the project.
    h.sampleFileAdded = [this](const std::string& p, const std::string& f, const std::string& g) {
      added_.push_back(p + "|" + g + "|" + f);
    };
    return h;
  }
  // A store as the program makes it at start.
  std::unique_ptr<kv::ProjectStore> restart(int station = 1) {
    // Comes before the store is made, so that the new store starts on the restarted settings. The
    // result of load() is not checked here; the tests look at what the store then holds.
    restartSettings();
    auto s = std::make_unique<kv::ProjectStore>(station, hooks());
    s->load();
    return s;
  }
  // One byte is no valid chromatogram, but it is enough for the listing tests, because the file
  // lists go by name and place, not by content.
  void touch(const std::string& path) { write(path, "x"); }

  // Collects the lines of every store made with hooks(), across restarts too; a test that counts
  // the lines of one round has to clear it first.
  std::vector<std::string> audit_;
  std::vector<std::string> added_;
};

}  // namespace

TEST_F(Store, ProjectsAndGroupsAreCreatedListedAndReloaded) {
  {
    // The inner block ends this store before the folder is changed by hand, so the later
    // expectations rest on what it wrote and not on its memory.
    kv::ProjectStore store(1, hooks());
    EXPECT_TRUE(store.load());  // a new data folder gets an empty project.cfg
    EXPECT_TRUE(store.openProjects().empty());
    const kv::AnalysisRecord beta = record("beta");
    ASSERT_EQ(store.StoreProjectRecord(beta), kv::StoreStatus::Ok);
    ASSERT_EQ(store.StoreProjectRecord(record("Alpha")), kv::StoreStatus::Ok);
    ASSERT_EQ(store.addGroup("Alpha", "G1"), kv::StoreStatus::Ok);
    EXPECT_EQ(store.addGroup("Alpha", "g1"),
              kv::StoreStatus::Duplicate);  // groups differ by more than case
    EXPECT_EQ(store.GetGroupFolder("Alpha", "G1"), data() + "/Alpha/G1");
    EXPECT_TRUE(std::filesystem::is_directory(data() + "/Alpha/G1"));
    // The list is sorted, not kept in order of creation: beta was stored first but comes second.
    EXPECT_EQ(read(data() + "/project.cfg"), "Alpha\nbeta\n");
    EXPECT_EQ(read(data() + "/beta/project.pty"), kv::recordBytes(beta));
  }
  touch(data() + "/Alpha/b.src");
  // The upper-case extension must count as a sample file too, while notes.txt must not.
  touch(data() + "/Alpha/A.SRC");
  touch(data() + "/Alpha/notes.txt");
  folder("data_vu/Alpha/x.src");  // a folder named like a file is a group
  touch(data() + "/Alpha/G1/r1.src");
  folder("data_vu/Closed");
  write(data() + "/Closed/project.pty", kv::recordBytes(record("Closed")));
  folder("data_vu/NoRecord");
  // The list names B before A, a folder without project.pty and a name that is no folder name.
  write(data() + "/project.cfg", "beta\r\nAlpha\nNoRecord\n../escape\n");

  auto store = restart();
  // The "\r" after beta is dropped, and NoRecord and ../escape are left out without stopping the
  // load. Neither the text file nor the folder x.src shows up among the files of Alpha.
  EXPECT_EQ(store->openProjects(),
            (std::map<std::string, Files>{{"Alpha", {"A.SRC", "b.src"}}, {"beta", {}}}));
  EXPECT_EQ(store->groupsOf("Alpha"), (Files{"G1", "x.src"}));
  EXPECT_EQ(store->groupFiles("Alpha", "G1"), (Files{"r1.src"}));
  // Closed is known through its project.pty although project.cfg does not list it. Capitals sort
  // before small letters, so it stands ahead of beta.
  EXPECT_EQ(store->knownProjects(), (Files{"Alpha", "Closed", "beta"}));
  // Lookups ignore letter case, and the record keeps the spelling it was created with.
  ASSERT_TRUE(store->record("ALPHA"));
  EXPECT_EQ(plat::getField(store->record("alpha")->ProjectName), "Alpha");
  EXPECT_FALSE(store->FindProject("Closed"));

  EXPECT_EQ(store->OpenProject("Closed"), kv::StoreStatus::Ok);
  EXPECT_TRUE(store->FindProject("closed"));
  // Opening writes the list anew from the open projects, so the two unusable names that stood in
  // the file are gone as well.
  EXPECT_EQ(read(data() + "/project.cfg"), "Alpha\nClosed\nbeta\n");
  EXPECT_FALSE(store->isNewProjectName("CLOSED"));
  EXPECT_FALSE(store->isNewProjectName("BETA"));
  EXPECT_TRUE(store->isNewProjectName("gamma"));
  // A new project whose name differs from a known one only in case is refused.
  EXPECT_EQ(store->StoreProjectRecord(record("ALPHA")), kv::StoreStatus::Duplicate);
  // A closed project still owns its name; the check covers the known projects, not just the open
  // ones.
  EXPECT_EQ(store->StoreProjectRecord(record("closed")), kv::StoreStatus::Duplicate);
}

TEST_F(Store, RecordsTakeTheFolderNameAndKeepTheirIdentity) {
  folder("data_vu/Renamed");
  // The record says OldName while its folder is called Renamed, as after a rename outside the
  // program. The folder name wins at load.
  write(data() + "/Renamed/project.pty", kv::recordBytes(record("OldName")));
  write(data() + "/project.cfg", "Renamed\n");
  auto store = restart();
  const auto held = store->record("Renamed");
  ASSERT_TRUE(held);
  EXPECT_EQ(plat::getField(held->ProjectName), "Renamed");

  // Works on a copy, so the held record can change only through the store. Both edits sit in the
  // one copy, and the two calls bring over the method and the conditions.
  kv::AnalysisRecord changed = *held;
  changed.Param.setMethodName("new method");
  changed.InstCond.FlowA = 2.5f;
  ASSERT_EQ(store->UpdateProjectMethod(changed), kv::StoreStatus::Ok);
  ASSERT_EQ(store->UpdateProjectInstCond(changed), kv::StoreStatus::Ok);
  EXPECT_EQ(store->record("renamed"), held);  // the same object, changed in place
  EXPECT_EQ(plat::getField(held->Param.MethodName), "new method");
  EXPECT_EQ(held->InstCond.FlowA, 2.5f);
  // Each update also has to reach the disk: the file equals the bytes of the held record, with
  // nothing left only in memory.
  EXPECT_EQ(read(data() + "/Renamed/project.pty"), kv::recordBytes(*held));

  kv::InstCondRecord cond;
  cond.setCondName("other");
  cond.OvenTemp = 40;
  // Set directly in the held record to give the project a condition name of its own. The
  // replacement brings the name "other" and an oven value of 40; the value is taken over and the
  // name "mine" stays.
  plat::setField(held->InstCond.CondName, "mine");
  ASSERT_EQ(store->replaceProjectInstCond("Renamed", cond), kv::StoreStatus::Ok);
  EXPECT_EQ(plat::getField(held->InstCond.CondName), "mine");
  EXPECT_EQ(held->InstCond.OvenTemp, 40);
  EXPECT_EQ(store->UpdateProjectMethod(record("nobody")), kv::StoreStatus::NotLoaded);
}

TEST_F(Store, AProjectKeptElsewhereIsReachedThroughItsLink) {
  const std::string far = folder("Elsewhere/MyProject");
  auto store = restart();
  // Counts the calls of projectReloaded, which tells a store that moved a project to a new folder
  // from one that merely saved it again.
  int reloaded = 0;
  kv::ProjectHooks h = hooks();
  h.projectReloaded = [&](const std::string&) { ++reloaded; };
  store->setHooks(h);
  // The folder is given with a trailing slash on purpose; the link below must hold the path
  // without it, and without a line end.
  ASSERT_EQ(store->StoreProjectRecord(record("Far", far + "/")), kv::StoreStatus::Ok);
  EXPECT_EQ(reloaded, 1);  // the new folder's files are shown
  ASSERT_EQ(store->StoreProjectRecord(*store->record("Far")), kv::StoreStatus::Ok);
  EXPECT_EQ(reloaded, 1);  // same folder: the item stays as it is
  EXPECT_EQ(read(data() + "/Far/.lnk"), far);
  EXPECT_TRUE(exists(far + "/project.pty"));
  // The record exists in one place only. A second copy in the data folder could differ from the
  // one behind the link.
  EXPECT_FALSE(exists(data() + "/Far/project.pty"));
  touch(far + "/run1.src");
  folder("Elsewhere/MyProject/G");
  touch(far + "/G/g1.src");

  store = restart();
  EXPECT_EQ(store->openProjects().at("Far"), Files{"run1.src"});
  EXPECT_EQ(store->groupFiles("Far", "G"), Files{"g1.src"});
  // The map's key is the lower-case path, so a folder is found whatever its letter case. It serves
  // for lookup only; the paths handed out keep their real spelling.
  EXPECT_EQ(store->folderMap(),
            (std::map<std::string, std::string>{{plat::toLowerGbk(far), "Far"}}));
  // The project is the return value and the group comes back through the pointer, here for a
  // subfolder of the linked folder.
  std::string group;
  EXPECT_EQ(store->projectOfFolder(far + "/G", &group), "Far");
  EXPECT_EQ(group, "G");
  store->setCurrentProject("Far");
  store->setCurrentGroup("Far", "G");
  EXPECT_EQ(store->GetStationDataPath(0), far + "/G");  // the folder's own case

  // Moved back into the data folder: the link goes and the record is written locally.
  ASSERT_EQ(store->StoreProjectRecord(record("Far")), kv::StoreStatus::Ok);
  // record("Far") carries an empty project folder, which is what brings the project home and
  // removes the link.
  EXPECT_FALSE(exists(data() + "/Far/.lnk"));
  EXPECT_TRUE(exists(data() + "/Far/project.pty"));
  EXPECT_TRUE(store->folderMap().empty());
  // Only the record moves; the sample files stay in the folder they were in.
  EXPECT_TRUE(exists(far + "/run1.src"));

  // A read-only link is not a link; one naming a missing folder opens nothing.
  ASSERT_TRUE(kv::WriteLinkFile(data() + "/Far", far));
  ::chmod((data() + "/Far/.lnk").c_str(), 0444);
  store = restart();
  // The project still opens, from its local project.pty, but run1.src is not listed because it
  // lies in the far folder that the ignored link names.
  EXPECT_TRUE(store->openProjects().at("Far").empty());
  ::chmod((data() + "/Far/.lnk").c_str(), 0644);
  ASSERT_TRUE(kv::WriteLinkFile(data() + "/Far", home_ + "/gone"));
  store = restart();
  // Project.pty is still there in the data folder, yet it is not used in place of the missing
  // target: the project stays closed.
  EXPECT_FALSE(store->isOpen("Far"));
  // An external folder that is not an existing absolute folder is never created.
  EXPECT_EQ(store->StoreProjectRecord(record("Near", "relative/dir")), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/Near/.lnk"));
  EXPECT_TRUE(exists(data() + "/Near/project.pty"));
}

TEST_F(Store, CurrentProjectAndGroupSurviveARestartPerStation) {
  {
    // Station 1 chooses B with group G and station 2 chooses A. Both choices must survive side by
    // side, so both stores are gone before new ones read them back.
    auto store = restart();
    ASSERT_EQ(store->StoreProjectRecord(record("A")), kv::StoreStatus::Ok);
    ASSERT_EQ(store->StoreProjectRecord(record("B")), kv::StoreStatus::Ok);
    ASSERT_EQ(store->addGroup("B", "G"), kv::StoreStatus::Ok);
    EXPECT_EQ(store->setCurrentProject("B"), kv::StoreStatus::Ok);
    EXPECT_EQ(store->setCurrentProject("not open"), kv::StoreStatus::NotLoaded);
    EXPECT_TRUE(store->setCurrentGroup("B", "G"));
    // Refusing an unknown group must not disturb the choice of G made just before, which the
    // restarted store is expected to show.
    EXPECT_FALSE(store->setCurrentGroup("B", "nonexistent"));
    auto second = restart(2);
    EXPECT_EQ(second->setCurrentProject("A"), kv::StoreStatus::Ok);
  }
  auto one = restart(1);
  auto two = restart(2);
  // The choice belongs to the station, so each slot gives the same project, group and path.
  for (int slot = 0; slot < kv::ProjectStore::kSlotCount; ++slot) {
    EXPECT_EQ(one->GetCurrentProjectName(slot), "B");
    EXPECT_EQ(one->GetCurrentGroupName(slot), "G");
    EXPECT_EQ(one->GetStationDataPath(slot), data() + "/B/G");
    EXPECT_EQ(two->GetCurrentProjectName(slot), "A");
    // Station 2 never chose a group, so the name is empty and the data path stops at the project
    // folder.
    EXPECT_EQ(two->GetCurrentGroupName(slot), "");
    EXPECT_EQ(two->GetStationDataPath(slot), data() + "/A");
  }
  EXPECT_EQ(one->GetCurrentProjectRecord(1), one->record("B"));
  EXPECT_EQ(one->GetCurrentProjectRecord(5), one->record("B"));

  // A current project that is no longer open falls back to the first open one, in memory only.
  write(data() + "/project.cfg", "A\n");
  auto after = restart(1);
  EXPECT_EQ(after->GetCurrentProjectName(0), "A");
  // G belonged to B, so the group is dropped along with the project instead of being looked for in
  // A.
  EXPECT_EQ(after->GetCurrentGroupName(0), "");
  // Opened as an existing key, so the check fails if the stores never wrote it, rather than
  // creating it here.
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  ASSERT_TRUE(key);
  // The fallback to A is not saved: the setting still names B. Station 1 uses the bare value name,
  // and station 2 has its number added.
  EXPECT_EQ(key->getSz("CurrentProject"), "B");
  EXPECT_EQ(key->getSz("CurrentProject2"), "A");
}

TEST_F(Store, WithoutACurrentProjectTheSelectionOrTheDefaultsApply) {
  kv::ProjectStore store(1, hooks());
  store.load();
  ASSERT_EQ(store.StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  // No current project and no selection hook: the record is the store's default one, and the data
  // path is empty rather than the data folder itself.
  EXPECT_EQ(store.GetCurrentProjectRecord(0), store.defaultRecord());
  EXPECT_EQ(store.GetStationDataPath(0), "");

  kv::ProjectHooks h = hooks();
  // The selection names a project with an empty group, so the path is the project folder. It
  // applies here only because no current project has been set.
  h.selection = [] { return kv::ProjectSelection{"P", ""}; };
  store.setHooks(h);
  EXPECT_EQ(store.GetStationDataPath(2), data() + "/P");
  EXPECT_EQ(store.GetCurrentProjectRecord(0), store.record("P"));
}

TEST_F(Store, ARunRecordIsWrittenIntoANewRunFile) {
  kv::ProjectStore store(1, hooks());
  store.load();
  kv::AnalysisRecord rec = record("P");
  rec.InstCond.PumpMode = 0;  // isocratic
  rec.InstCond.FlowA = 1.0f;
  rec.InstCond.FlowB = 0.5f;
  ASSERT_EQ(store.StoreProjectRecord(rec), kv::StoreStatus::Ok);
  kv::ProjectHooks h = hooks();
  // Pump 0 is on and pump 1 is off, so the two flows can be told apart in the written record.
  h.isPumpOn = [](int pump) { return pump == 0; };  // pump B reported off
  store.setHooks(h);

  const std::string path = data() + "/P/run.src";
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_TRUE(f);
  kv::FileSink out(f);
  // The file is built in its order on disk: a header announcing 3 samples, the block of 3 values,
  // then the record that the store writes at the end.
  ASSERT_TRUE(kv::WriteSrcHeader(out, kv::SrcFileHeader::chromatogram(3, 50)));
  ASSERT_TRUE(kv::WriteSampleBlock({1, 2, 3}, out));
  // The project is found although its name is given in small letters. The 1 and the 0.75 arrive in
  // the record as UseZero and ZeroValue.
  EXPECT_TRUE(store.WriteRunRecord(f, "p", 1, 0.75f));
  // An unknown project and a null handle both give false. The good record has been written by now,
  // and the read below still has to find it.
  EXPECT_FALSE(store.WriteRunRecord(f, "unknown", 1, 0.75f));
  EXPECT_FALSE(store.WriteRunRecord(static_cast<std::FILE*>(nullptr), "P", 1, 0.75f));
  // Closing flushes the buffered bytes, which must happen before the file is read again by its
  // path.
  std::fclose(f);
  EXPECT_TRUE(store.AddSampleFile("P", "run.src", ""));

  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(path, file), kv::SrcStatus::Ok);
  EXPECT_EQ(file.samples, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(plat::getField(file.record.ProjectName), "P");
  EXPECT_EQ(file.record.Param.UseZero, 1);
  EXPECT_EQ(file.record.Param.ZeroValue, 0.75f);
  EXPECT_EQ(file.record.InstCond.FlowA, 1.0f);
  // In pump mode 0 with pump B off, the run records a flow of 0 for B instead of the 0.5 that was
  // set. The change is made in a copy, as the next check on the project shows.
  EXPECT_EQ(file.record.InstCond.FlowB, 0.0f);
  EXPECT_EQ(store.record("P")->InstCond.FlowB, 0.5f);  // the project keeps its flow

  // In the high-pressure binary mode both flows are written as set.
  store.record("P")->InstCond.PumpMode = 1;
  // Gives the run's record without a file. The hook still reports pump B as off, so it is the pump
  // mode that keeps the 0.5 this time.
  const auto binary = store.runRecord("P", 0, 0);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->InstCond.FlowB, 0.5f);
}

TEST_F(Store, SampleFilesAreListedOnce) {
  kv::ProjectStore store(1, hooks());
  store.load();
  ASSERT_EQ(store.StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  ASSERT_EQ(store.addGroup("P", "G"), kv::StoreStatus::Ok);
  // No a.src exists on disk. Adding is about the list, and the result tells whether the name was
  // new there.
  EXPECT_TRUE(store.AddSampleFile("P", "a.src", ""));
  EXPECT_FALSE(store.AddSampleFile("P", "a.src", ""));
  // The same name in a group is a separate entry, since the project and each group have lists of
  // their own.
  EXPECT_TRUE(store.AddSampleFile("P", "a.src", "G"));
  EXPECT_EQ(store.openProjects().at("P"), Files{"a.src"});
  EXPECT_EQ(store.groupFiles("P", "G"), Files{"a.src"});
  // Two entries for three calls: the refused duplicate does not reach the hook.
  EXPECT_EQ(added_, (Files{"P||a.src", "P|G|a.src"}));

  // Project "Q" with group "G+x" and project "Q+G" with group "x" keep separate lists.
  ASSERT_EQ(store.StoreProjectRecord(record("Q")), kv::StoreStatus::Ok);
  ASSERT_EQ(store.StoreProjectRecord(record("Q+G")), kv::StoreStatus::Ok);
  ASSERT_EQ(store.addGroup("Q", "G+x"), kv::StoreStatus::Ok);
  ASSERT_EQ(store.addGroup("Q+G", "x"), kv::StoreStatus::Ok);
  // Project and group joined with a plus sign would give "Q+G+x" for both pairs, so a store with
  // such a key would mix up these two lists.
  EXPECT_TRUE(store.AddSampleFile("Q", "q.src", "G+x"));
  EXPECT_TRUE(store.AddSampleFile("Q+G", "qg.src", "x"));
  EXPECT_EQ(store.groupFiles("Q", "G+x"), Files{"q.src"});
  // Closing Q drops its groups. Dropping by the beginning "Q+" would also take the list of project
  // "Q+G", which has to remain.
  EXPECT_EQ(store.closeProject("Q"), kv::StoreStatus::Ok);
  EXPECT_EQ(store.groupFiles("Q+G", "x"), Files{"qg.src"});
}

TEST_F(Store, NamesThatAreNotOnePathComponentAreRefused) {
  kv::ProjectStore store(1, hooks());
  store.load();
  ASSERT_EQ(store.StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  // Covers the relative names, both kinds of slash, a Windows device name, a blank or a dot at the
  // end, the empty name, and characters that Windows does not allow in file names.
  for (const std::string& bad : std::vector<std::string>{"..", ".", "a/b", "a\\b", "CON ", "con",
                                                         "x.", " ", "", "a:b", "q?"}) {
    SCOPED_TRACE("name \"" + bad + "\"");
    EXPECT_EQ(store.StoreProjectRecord(record(bad)), kv::StoreStatus::InvalidName) << bad;
    EXPECT_NE(store.addGroup("P", bad), kv::StoreStatus::Ok) << bad;
    // The empty name is left out because an empty group stands for the project itself, as in
    // AddSampleFile, and is not a bad group.
    if (!bad.empty()) {
      EXPECT_EQ(store.GetGroupFolder("P", bad), "") << bad;
    }
    EXPECT_EQ(store.projectFolder(bad), "") << bad;
    EXPECT_NE(store.OpenProject(bad), kv::StoreStatus::Ok) << bad;
  }
  // The name field has 32 bytes including its terminating zero, so 31 bytes is the longest name
  // and 32 is one too many.
  EXPECT_EQ(store.OpenProject(std::string(32, 'n')),
            kv::StoreStatus::InvalidName);  // beyond the name field
  EXPECT_EQ(store.addGroup("P", std::string(128, 'n')), kv::StoreStatus::InvalidName);
  EXPECT_EQ(store.openProjects().size(), 1u);
  // Had "a/b" been taken as a path, a folder "a" would now exist in one of these places.
  EXPECT_FALSE(exists(home_ + "/a"));
  EXPECT_FALSE(exists(data() + "/a"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data()), {}),
            2);  // P and project.cfg

  // A current project or group from the settings that is no folder name names no folder.
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  // Written straight into the settings, past the checks of setCurrentProject, so the store has to
  // test the name when it builds a path from it.
  key->setSz("CurrentProject", "../..");
  kv::ProjectStore fromSettings(1, hooks());
  EXPECT_EQ(fromSettings.GetStationDataPath(0), "");
  key->setSz("CurrentProject", "P");
  key->setSz("CurrentGroup", "../../etc");
  kv::ProjectStore badGroup(1, hooks());
  // The project name is a proper one again, but the bad group makes the whole path empty; the
  // store does not answer with the folder of P.
  EXPECT_EQ(badGroup.GetStationDataPath(0), "");
}

TEST_F(Store, AnUnreadableProjectRecordIsReportedAndNotOverwritten) {
  // The sound record, from which each damaged form is derived and which the permission check at
  // the end uses unchanged.
  const std::string good = kv::recordBytes(record("Bad"));
  // Four kinds of damage: cut off in the middle, one byte short, text after the end, and the first
  // four bytes zeroed. The zeros need their explicit length, because a string made from the bare
  // literal would end at the first one.
  for (const std::string& damaged :
       std::vector<std::string>{good.substr(0, 600), good.substr(0, good.size() - 1), good + "tail",
                                std::string("\0\0\0\0", 4) + good.substr(4)}) {
    SCOPED_TRACE(testing::Message() << "a damaged record of " << damaged.size() << " bytes");
    // Each round starts from an empty data folder, so nothing an earlier round left can influence
    // it.
    std::filesystem::remove_all(data());
    folder("data_vu/Bad");
    write(data() + "/Bad/project.pty", damaged);
    write(data() + "/project.cfg", "Bad\n");
    audit_.clear();
    auto store = restart();
    // The project counts as open and stays visible, but it has no record, so FindProject does not
    // find it.
    EXPECT_TRUE(store->isOpen("Bad"));
    EXPECT_FALSE(store->FindProject("Bad"));
    EXPECT_EQ(store->unreadableProjects(), Files{"Bad"});
    EXPECT_EQ(audit_.size(), 1u);
    store->GetCurrentProjectRecord(0);  // retried, reported once
    EXPECT_EQ(audit_.size(), 1u);

    // Storing and saving are refused because the file cannot be read. The update fails earlier,
    // with NotLoaded, as there is no held record to change.
    EXPECT_EQ(store->StoreProjectRecord(record("Bad")), kv::StoreStatus::Unreadable);
    EXPECT_EQ(store->SaveProjectRecord(record("Bad")), kv::StoreStatus::Unreadable);
    EXPECT_EQ(store->UpdateProjectMethod(record("Bad")), kv::StoreStatus::NotLoaded);
    EXPECT_EQ(store->setCurrentProject("Bad"),
              kv::StoreStatus::NoRecord);  // the channels get the defaults
    EXPECT_EQ(store->GetCurrentProjectRecord(0), store->defaultRecord());
    // After all the refused calls the file is the same byte for byte, so whatever can still be
    // rescued from it is there.
    EXPECT_EQ(read(data() + "/Bad/project.pty"), damaged);
  }
  // A file the program may not read at all.
  if (::geteuid() != 0) {
    // This record is sound, and only the permission 0 keeps it from being read. Root is not held
    // back by permission bits, which is why the block is skipped for that user.
    write(data() + "/Bad/project.pty", good);
    ::chmod((data() + "/Bad/project.pty").c_str(), 0);
    auto store = restart();
    EXPECT_EQ(store->unreadableProjects(), Files{"Bad"});
    ::chmod((data() + "/Bad/project.pty").c_str(), 0644);
  }
}

TEST_F(Store, ClosingOrDeletingForgetsGroupsAndCurrentProjectsStay) {
  auto store = restart();
  const std::string far = folder("Elsewhere/Linked");
  ASSERT_EQ(store->StoreProjectRecord(record("Cur")), kv::StoreStatus::Ok);
  ASSERT_EQ(store->StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  ASSERT_EQ(store->StoreProjectRecord(record("L", far)), kv::StoreStatus::Ok);
  ASSERT_EQ(store->addGroup("P", "G"), kv::StoreStatus::Ok);
  store->setCurrentProject("Cur");
  // The current project can be neither closed nor deleted, so the station is not left pointing at
  // a project that is gone.
  EXPECT_EQ(store->closeProject("Cur"), kv::StoreStatus::IsCurrent);
  EXPECT_EQ(store->deleteProject("Cur"), kv::StoreStatus::IsCurrent);

  // Closing takes P and its groups out of memory and out of project.cfg but leaves the folder, as
  // the check on P/G shows.
  EXPECT_EQ(store->closeProject("P"), kv::StoreStatus::Ok);
  EXPECT_TRUE(store->groupsOf("P").empty());
  EXPECT_FALSE(store->FindProject("P"));
  EXPECT_TRUE(exists(data() + "/P/G"));
  EXPECT_EQ(read(data() + "/project.cfg"), "Cur\nL\n");

  // P is closed at this point, so deleting does not require an open project.
  EXPECT_EQ(store->deleteProject("P"), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/P"));
  EXPECT_TRUE(store->isNewProjectName("P"));
  // A new project of the same name starts without the old groups.
  ASSERT_EQ(store->StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  EXPECT_TRUE(store->groupsOf("P").empty());

  // Deleting a linked project removes its folder in the data folder only.
  EXPECT_EQ(store->deleteProject("L"), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/L"));
  EXPECT_TRUE(exists(far + "/project.pty"));
  EXPECT_TRUE(store->folderMap().empty());

  // Removing a group's files keeps the group; removing the group takes its folder.
  ASSERT_EQ(store->addGroup("P", "G2"), kv::StoreStatus::Ok);
  touch(data() + "/P/G2/a.src");
  // A file that is no sample file, to show how far each form of removal goes: with false it stays
  // and only the .src file goes, with true the whole folder goes with it.
  touch(data() + "/P/G2/keep.txt");
  EXPECT_TRUE(store->AddSampleFile("P", "a.src", "G2"));
  EXPECT_EQ(store->removeGroup("P", "G2", false), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/P/G2/a.src"));
  EXPECT_TRUE(exists(data() + "/P/G2/keep.txt"));
  EXPECT_EQ(store->groupsOf("P"), Files{"G2"});
  EXPECT_EQ(store->removeGroup("P", "G2", true), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/P/G2"));
  EXPECT_TRUE(store->groupsOf("P").empty());
}

TEST_F(Store, RemovingAGroupTouchesOnlyAGroupOfTheProject) {
  auto store = restart();
  ASSERT_EQ(store->StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  ASSERT_EQ(store->addGroup("P", "G"), kv::StoreStatus::Ok);
  // Made after P was stored and not through addGroup, so the store never listed it as a group.
  folder("data_vu/P/notes");
  touch(data() + "/P/notes/n.src");
  // Names that are no group of the project: the record, a folder never listed as a group.
  for (const char* name : {"project.pty", "notes"}) {
    SCOPED_TRACE(name);
    // Both forms must refuse. A path built from the name alone would hit the project's own record
    // or a folder of the user's.
    EXPECT_EQ(store->removeGroup("P", name, true), kv::StoreStatus::NotLoaded);
    EXPECT_EQ(store->removeGroup("P", name, false), kv::StoreStatus::NotLoaded);
  }
  EXPECT_TRUE(exists(data() + "/P/project.pty"));
  EXPECT_TRUE(exists(data() + "/P/notes/n.src"));
  // The counterpart: a real group is still removed, so the refusals above do not come from removal
  // failing altogether.
  EXPECT_EQ(store->removeGroup("P", "G", true), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/P/G"));
}

TEST_F(Store, DeletingTakesOnlyAProjectsFolder) {
  auto store = restart();
  ASSERT_EQ(store->StoreProjectRecord(record("P")), kv::StoreStatus::Ok);
  write(data() + "/analysis.pty", "methods");
  folder("data_vu/Loose");
  touch(data() + "/Loose/a.src");
  // The method library, the project list and a folder that is no project are not projects.
  for (const char* name : {"analysis.pty", "project.cfg", "Loose", "p"}) {
    SCOPED_TRACE(name);
    // The "p" differs from the open project P only in case. Lookups would accept it, but deleting
    // asks for the exact name.
    EXPECT_EQ(store->deleteProject(name), kv::StoreStatus::NotLoaded);
  }
  EXPECT_EQ(read(data() + "/analysis.pty"), "methods");
  EXPECT_TRUE(exists(data() + "/project.cfg"));
  EXPECT_TRUE(exists(data() + "/Loose/a.src"));
  EXPECT_TRUE(store->isOpen("P"));
  EXPECT_EQ(store->deleteProject("P"), kv::StoreStatus::Ok);
  EXPECT_FALSE(exists(data() + "/P"));
}

TEST_F(Store, RenamingAProjectKeepsItsRecordAndRenamesItsFiles) {
  auto store = restart();
  ASSERT_EQ(store->StoreProjectRecord(record("Old")), kv::StoreStatus::Ok);
  ASSERT_EQ(store->StoreProjectRecord(record("Other")), kv::StoreStatus::Ok);
  ASSERT_EQ(store->addGroup("Old", "G"), kv::StoreStatus::Ok);
  // Each run file carries the project name in its own record. One lies in the project and one in a
  // group, so the rename has to reach both levels.
  for (const std::string rel : {"/Old/a.src", "/Old/G/b.src"}) {
    const std::string path = data() + rel;
    ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(2, 50), {1, 2}, record("Old")),
              kv::SrcStatus::Ok);
  }
  // The files were written behind the store's back; loading anew puts them into its lists before
  // the rename.
  store = restart();
  ASSERT_EQ(store->setCurrentProject("Old"), kv::StoreStatus::Ok);
  ASSERT_TRUE(store->setCurrentGroup("Old", "G"));
  // Kept across the rename to check that the record is changed in place and not replaced by a new
  // object.
  const auto held = store->GetCurrentProjectRecord(0);
  int applied = 0;
  kv::ProjectHooks h = hooks();
  h.currentProjectRenamed = [&] { ++applied; };
  store->setHooks(h);

  EXPECT_EQ(store->renameProject("Old", "other"),
            kv::StoreStatus::Duplicate);  // taken, ignoring case
  EXPECT_EQ(store->renameProject("Old", "a/b"), kv::StoreStatus::InvalidName);
  ASSERT_EQ(store->renameProject("Old", "New"), kv::StoreStatus::Ok);
  // Exactly one call for three attempts: the two refused renames do not trigger the hook.
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(store->record("new"), held);  // panels keep a valid record
  EXPECT_FALSE(store->FindProject("Old"));
  EXPECT_EQ(plat::getField(held->ProjectName), "New");
  EXPECT_EQ(store->openProjects().at("New"), Files{"a.src"});
  EXPECT_EQ(store->groupFiles("New", "G"), Files{"b.src"});
  EXPECT_EQ(store->knownProjects(), (Files{"New", "Other"}));
  EXPECT_EQ(read(data() + "/project.cfg"), "New\nOther\n");
  // Read from the folder on disk, so the new name is in the stored record and not only in the held
  // one.
  EXPECT_EQ(kv::ReadProjectName(data() + "/New"), "New");
  for (const std::string rel : {"/New/a.src", "/New/G/b.src"}) {
    kv::AnalysisRecord r;
    ASSERT_EQ(kv::readSrcRecord(data() + rel, r), kv::SrcStatus::Ok);
    EXPECT_EQ(plat::getField(r.ProjectName), "New") << rel;
  }
  EXPECT_EQ(store->GetStationDataPath(1), data() + "/New/G");
  // The saved choice follows the rename; a setting that still said Old would name a project that
  // no longer exists.
  EXPECT_EQ(restart()->GetCurrentProjectName(0), "New");

  ASSERT_EQ(store->renameGroup("New", "G", "H"), kv::StoreStatus::Ok);
  EXPECT_EQ(store->groupFiles("New", "H"), Files{"b.src"});
  // The group is current, so its rename has to change the data path at once, and the setting too,
  // as the restart shows.
  EXPECT_EQ(store->GetStationDataPath(0), data() + "/New/H");
  EXPECT_EQ(restart()->GetCurrentGroupName(0), "H");
}

TEST_F(Store, RenamingALinkedProjectWritesThroughTheLink) {
  const std::string far = folder("Moved/Proj");
  write(far + "/project.pty", kv::recordBytes(record("Far")));
  auto store = restart();
  ASSERT_EQ(store->importProject(far, "Far"), kv::StoreStatus::Ok);
  ASSERT_EQ(store->addGroup("Far", "G"), kv::StoreStatus::Ok);
  for (const std::string rel : {"/a.src", "/G/b.src"})
    ASSERT_EQ(kv::writeSrcFile(far + rel, kv::SrcFileHeader::chromatogram(2, 50), {1, 2},
                               record("Far")),
              kv::SrcStatus::Ok);
  // Reads the project's folder again without a restart, since the two run files were written after
  // the import.
  ASSERT_TRUE(store->LoadProjectFolder("Far"));

  ASSERT_EQ(store->renameProject("Far", "Near"), kv::StoreStatus::Ok);
  // The link has moved to the folder with the new name but still points to the same place: the far
  // folder itself is not renamed.
  EXPECT_EQ(read(data() + "/Near/.lnk"), far);
  EXPECT_EQ(kv::ReadProjectName(far), "Near");
  for (const std::string rel : {"/a.src", "/G/b.src"}) {
    kv::AnalysisRecord r;
    ASSERT_EQ(kv::readSrcRecord(far + rel, r), kv::SrcStatus::Ok);
    EXPECT_EQ(plat::getField(r.ProjectName), "Near") << rel;
  }
  EXPECT_EQ(store->groupFiles("Near", "G"), Files{"b.src"});
  // The folder map follows: a file in the far folder belongs to the new name.
  EXPECT_EQ(kv::GetProjectNameOfFile(*store, far + "/a.src"), "Near");
  // The same name again changes nothing.
  const std::string before = read(far + "/project.pty");
  // The project's own name does not count as taken, so the answer is Ok and not Duplicate, and the
  // comparison of the bytes shows that the record stays as it was.
  EXPECT_EQ(store->renameProject("Near", "Near"), kv::StoreStatus::Ok);
  EXPECT_EQ(read(far + "/project.pty"), before);
  EXPECT_TRUE(store->isOpen("Near"));
}

TEST_F(Store, AnImportedProjectLinksToItsFolder) {
  const std::string far = folder("Moved/Proj");
  // The head still names the folder of the machine it came from.
  write(far + "/project.pty", kv::recordBytes(record("Taken", "E:\\lab\\Proj")));
  auto store = restart();
  ASSERT_EQ(store->StoreProjectRecord(record("Taken")), kv::StoreStatus::Ok);
  EXPECT_EQ(store->importProject(far, "taken"), kv::StoreStatus::Duplicate);
  // The folder already belongs to the data folder, so it is refused although the name "Again" is
  // free.
  EXPECT_EQ(store->importProject(data() + "/Taken", "Again"), kv::StoreStatus::InDataFolder);
  EXPECT_EQ(store->importProject(home_ + "/nothing", "X"), kv::StoreStatus::NotLoaded);
  ASSERT_EQ(store->importProject(far, "Imported"), kv::StoreStatus::Ok);
  EXPECT_EQ(read(data() + "/Imported/.lnk"), far);
  // The path from the other machine is replaced by the folder the project was imported from; the
  // new name is written into the record there as well.
  EXPECT_EQ(plat::getField(store->record("Imported")->ProjectFolder), far);
  EXPECT_EQ(kv::ReadProjectName(far), "Imported");

  // Later saves go to the linked folder, and the project is there after a restart.
  kv::AnalysisRecord changed = *store->record("Imported");
  changed.Param.setMethodName("m2");
  ASSERT_EQ(store->UpdateProjectMethod(changed), kv::StoreStatus::Ok);
  // The save went through the link and left no second record in the data folder; the restarted
  // store must find the new method in the far one.
  EXPECT_FALSE(exists(data() + "/Imported/project.pty"));
  store = restart();
  ASSERT_TRUE(store->record("Imported"));
  EXPECT_EQ(plat::getField(store->record("Imported")->Param.MethodName), "m2");
  EXPECT_FALSE(store->isNewProjectName("IMPORTED"));
}
