// Chromatogram file naming: the six styles, counters per channel and style, the next free
// number, wrap-around, and texts that are not one path component.
#include "instrument/file_naming.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using inst::FileNamer;

// A folder held in memory, a fixed clock (3 March, 14:05) and a scripted save dialog.
class FakeHost : public inst::NamingHost {
 public:
  std::set<std::string> files;  // full paths
  std::optional<std::string> chosen;
  std::vector<std::string> logs;
  std::string sampleFolderText = "/d/P1/G1", sampleNameText;

  bool fileExists(const std::string& path) override { return files.count(path) > 0; }
  std::vector<std::string> filesIn(const std::string& folder) override {
    std::vector<std::string> out;
    for (const std::string& f : files)
      if (f.rfind(folder + "/", 0) == 0) out.push_back(f.substr(folder.size() + 1));
    return out;
  }
  inst::NamingTime localTime() override { return {3, 3, 14, 5}; }
  std::string stationDataPath(int channel) override { return "/d/st" + std::to_string(channel); }
  std::optional<std::string> chooseFile(const std::string&) override { return chosen; }
  std::string sampleFolder(int) override { return sampleFolderText; }
  std::string sampleName(int) override { return sampleNameText; }
  void log(const std::string& text) override { logs.push_back(text); }
};

class FileNamingTest : public ::testing::Test {
 protected:
  std::string next(int channel = 0, int sample = 0, std::string folder = "/d") {
    return namer.nextName(host, "x", channel, folder, true, 'S', sample);
  }
  void style(int s, std::string user = "ABC") {
    namer.channels[0].style = s;
    namer.channels[0].userText = user;
  }
  FakeHost host;
  FileNamer namer;
};

TEST_F(FileNamingTest, EachStyleBuildsItsPattern) {
  struct Row {
    int style;
    std::optional<std::string> chosen;
    std::string want;
  };
  const Row rows[] = {
      {0, {}, "/d/Sx-0303-1405.src"},
      {1, {}, "/d/Sx-0303-0001.src"},
      {2, {}, "/d/ABC-0001.src"},
      {3, {}, "/d/ABC-0303-1405.src"},
      {4, "/e/run.src", "/e/run.src"},
      {5, "/e/x.y/run.src", "/e/x.y/run-0303-1405.src"},
      {5, "/e/x.y/run", "/e/x.y/run-0303-1405.src"},
      {4, std::nullopt, ""},  // the dialog cancelled
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.style);
    namer = FileNamer();
    style(r.style);
    host.chosen = r.chosen;
    EXPECT_EQ(next(), r.want);
  }
}

TEST_F(FileNamingTest, CountersAreKeptPerChannelAndStyle) {
  style(2);
  namer.channels[1] = {2, "ABC"};
  EXPECT_EQ(next(), "/d/ABC-0001.src");
  EXPECT_EQ(next(), "/d/ABC-0002.src");
  EXPECT_EQ(next(1), "/d/ABC-0001.src");  // channel 1 has its own
  style(1);
  EXPECT_EQ(next(), "/d/Sx-0303-0001.src");  // and so has every style
  EXPECT_EQ(namer.counter(0, 2), 3);
  EXPECT_EQ(namer.counter(0, 1), 2);
}

TEST_F(FileNamingTest, AnExistingNameTakesTheLargestNumberPlusOne) {
  style(2);
  // In any listing order: the maximum counts, not the last match.
  for (const char* f : {"/d/ABC-0007.src", "/d/ABC-0001.src", "/d/ABC-0003.src", "/d/ABC-x.src",
                        "/d/ABCD-0099.src"})
    host.files.insert(f);
  EXPECT_EQ(next(), "/d/ABC-0008.src");
  EXPECT_EQ(namer.counter(0, 2), 9);
}

TEST_F(FileNamingTest, CountersWrapAround) {
  style(1);
  namer.setCounter(0, 1, 9999);
  EXPECT_EQ(next(), "/d/Sx-0303-9999.src");
  EXPECT_EQ(namer.counter(0, 1), 1);

  // Style 3: suffixes 1 to 9, then the counter starts again at 1.
  style(3);
  host.files.insert("/d/ABC-0303-1405.src");
  for (int i = 1; i <= 8; ++i) host.files.insert("/d/ABC-0303-1405-" + std::to_string(i) + ".src");
  EXPECT_EQ(next(), "/d/ABC-0303-1405-9.src");
  EXPECT_EQ(namer.counter(0, 3), 1);
}

TEST_F(FileNamingTest, StyleZeroNeverHandsOutATakenName) {
  style(0);
  EXPECT_EQ(next(), "/d/Sx-0303-1405.src");
  // Same minute, the first file not written yet.
  EXPECT_EQ(next(), "/d/Sx-0303-1405-1.src");
  host.files = {"/d/Sx-0303-1405.src", "/d/Sx-0303-1405-1.src"};
  EXPECT_EQ(next(), "/d/Sx-0303-1405-2.src");
  // Past nine suffixes the numbers go on rather than reading "-10" as 0.
  for (int i = 2; i <= 10; ++i) host.files.insert("/d/Sx-0303-1405-" + std::to_string(i) + ".src");
  EXPECT_EQ(next(), "/d/Sx-0303-1405-11.src");
}

TEST_F(FileNamingTest, AnAutosamplerSampleNamesItsFileInItsFolder) {
  style(3);
  host.sampleNameText = "S1";
  host.files = {"/d/P1/G1/S1-0001.src", "/d/P1/G1/S1-0002.src"};
  EXPECT_EQ(next(0, 5), "/d/P1/G1/S1-0003.src");
  EXPECT_EQ(namer.counter(0, 3), 1);  // untouched
  host.sampleNameText.clear();        // without a name the style decides, in the sample folder
  EXPECT_EQ(next(0, 5), "/d/P1/G1/ABC-0303-1405.src");
}

TEST_F(FileNamingTest, TextsThatAreNotOnePathComponentFallBackToTheAutomaticName) {
  for (const std::string bad : {"../up", "a/b", "a\\b", "", " ", "x.", "a:b"}) {
    SCOPED_TRACE(bad);
    namer = FileNamer();
    style(2, bad);
    host.logs.clear();
    EXPECT_EQ(next(), "/d/Sx-0303-1405.src");
    EXPECT_EQ(host.logs.size(), 1u);
  }
  host.sampleNameText = "../../etc";
  EXPECT_EQ(next(0, 5), "/d/Sx-0303-1405-1.src");
}

TEST_F(FileNamingTest, WrongChannelOrStyleGivesNothingAndOneAuditLine) {
  EXPECT_EQ(next(3), "");
  style(6);
  EXPECT_EQ(next(), "");
  ASSERT_EQ(host.logs.size(), 2u);
  EXPECT_EQ(host.logs[0], "Call CMainframe::GetJYFileName parameter error,lChannelID=3");
  EXPECT_EQ(host.logs[1], "Call CMainframe::GetJYFileName parameter error,lStyle=6");
}

TEST_F(FileNamingTest, AnEmptyFolderIsTheStationsAndACancelGivesTheNumberBack) {
  style(2);
  EXPECT_EQ(next(0, 0, ""), "/d/st0/ABC-0001.src");
  EXPECT_EQ(namer.counter(0, 2), 2);
  EXPECT_TRUE(namer.stepBack(0));
  EXPECT_TRUE(namer.stepBack(0));
  EXPECT_EQ(namer.counter(0, 2), 1);  // never below 1
  EXPECT_FALSE(namer.stepBack(3));
}

}  // namespace
