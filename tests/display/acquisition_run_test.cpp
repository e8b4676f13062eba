// The run of an acquisition window without its window: value corrections, the safety copy's
// cadence (also across a killed process), freezing at the stop, and the naming rules.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <fstream>
#include <thread>

#include "display/acquisition_run.h"
#include "display/chrom_display.h"
#include "plat/core/files.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_home.h"

namespace {

using kv::AcquisitionRun;
using kv::SafetyCopy;

std::vector<float> readFloats(const std::string& path) {
  std::vector<float> out;
  const std::optional<std::string> bytes = plat::fs::readFile(path);
  if (!bytes) return out;
  out.resize(bytes->size() / sizeof(float));
  std::memcpy(out.data(), bytes->data(), out.size() * sizeof(float));
  return out;
}

std::vector<float> ramp(int from, int to) {
  std::vector<float> v;
  for (int i = from; i < to; ++i) v.push_back(static_cast<float>(i));
  return v;
}

class AcquisitionRunTest : public ::testing::Test {
 protected:
  AcquisitionRunTest() {
    display.SetSamplingValue(1000);
    run.safety.setPath(home / "UVD1.tmp");
  }
  void add(int from, int to) {
    for (int i = from; i < to; ++i) run.addSample(display, static_cast<float>(i), 0);
  }
  kv::test::TempHome home;
  kv::ChromDisplay display;
  AcquisitionRun run;
};

TEST_F(AcquisitionRunTest, SafetyCopyGrowsEvery300SamplesAndTheStopWritesTheRest) {
  // An earlier, longer copy of the same window is replaced, not appended to.
  std::ofstream(home / "UVD1.tmp") << std::string(8000, 'x');
  run.begin(display);
  add(0, 299);
  EXPECT_EQ(plat::fs::fileSize(home / "UVD1.tmp"), 8000u) << "nothing written before 300";
  add(299, 300);
  EXPECT_EQ(readFloats(home / "UVD1.tmp"), ramp(0, 300));
  add(300, 750);
  EXPECT_EQ(readFloats(home / "UVD1.tmp"), ramp(0, 600));

  const std::vector<float> frozen = run.freeze(display);
  EXPECT_EQ(frozen, ramp(0, 750));
  EXPECT_FALSE(display.IsRunning());
  EXPECT_FALSE(run.safety.isOpen());
  EXPECT_EQ(readFloats(home / "UVD1.tmp"), ramp(0, 750));

  // Values after the stop reach the display (the live signal) but neither the run nor the copy.
  add(750, 1200);
  EXPECT_EQ(display.GetSampleCount(), 1200);
  EXPECT_EQ(readFloats(home / "UVD1.tmp"), ramp(0, 750));

  // The next run starts its copy anew with its own first sample.
  run.begin(display);
  add(5000, 5300);
  EXPECT_EQ(readFloats(home / "UVD1.tmp"), ramp(5000, 5300));
}

TEST_F(AcquisitionRunTest, ACopyThatCannotBeWrittenLeavesTheRunGoing) {
  run.safety.setPath(home / "missing/UVD1.tmp");
  run.begin(display);
  add(0, 700);
  EXPECT_TRUE(display.IsRunning());
  EXPECT_EQ(display.GetSampleCount(), 700);
  EXPECT_EQ(run.freeze(display).size(), 700u);
}

TEST_F(AcquisitionRunTest, AKeptCopyMovesToAFreeName) {
  std::ofstream(home / "UVD1-1.tmp") << "older";
  run.begin(display);
  add(0, 300);
  EXPECT_EQ(run.safety.keep(), home / "UVD1-2.tmp");
  EXPECT_FALSE(plat::fs::exists(home / "UVD1.tmp"));
  EXPECT_EQ(readFloats(home / "UVD1-2.tmp"), ramp(0, 300));
}

TEST_F(AcquisitionRunTest, ProgramModeDropsValuesWhileRunningUnlessCompensated) {
  run.programMode = true;
  run.begin(display);
  add(0, 10);
  EXPECT_EQ(display.GetSampleCount(), 0);
  EXPECT_EQ(run.counter(), 0);
  run.freeze(display);
  add(0, 3);
  EXPECT_EQ(display.GetSampleCount(), 3) << "a stopped chart shows the values again";

  // With compensation, each value loses the blank of the program step it falls in: steps of
  // 100 s and 100 s at 1 s per sample end at samples 100 and 200.
  run.programCompensation = true;
  run.buildProgramMap({{100.0f, 254.0f, 5.0f}, {100.0f, 280.0f, 7.0f}}, 1000);
  EXPECT_EQ(run.programMap(), (std::map<int, float>{{100, 5.0f}, {200, 7.0f}}));
  run.begin(display);
  for (int i = 0; i < 250; ++i) run.addSample(display, 10.0f, 0);
  for (const auto& [index, want] :
       {std::pair{0, 5.0f}, {99, 5.0f}, {100, 3.0f}, {199, 3.0f}, {200, 3.0f}, {249, 3.0f}}) {
    SCOPED_TRACE(index);
    EXPECT_FLOAT_EQ(display.m_vSamples[static_cast<std::size_t>(index)], want);
  }
}

TEST_F(AcquisitionRunTest, TheBlankCorrectsItsOwnLengthOfTheRun) {
  run.blank.assign(1000, 2.0f);
  run.begin(display);
  add(0, 1200);
  EXPECT_FLOAT_EQ(display.m_vSamples[0], -2.0f);
  EXPECT_FLOAT_EQ(display.m_vSamples[999], 997.0f);
  EXPECT_FLOAT_EQ(display.m_vSamples[1000], 1000.0f);

  // Scan values are the blank less the value, unless shown raw.
  display.SetScanData();
  run.begin(display);
  run.addSample(display, 0.5f, 0);
  run.rawScan = true;
  run.addSample(display, 0.5f, 0);
  EXPECT_FLOAT_EQ(display.m_vSamples[0], 1.5f);
  EXPECT_FLOAT_EQ(display.m_vSamples[1], 0.5f);
}

TEST_F(AcquisitionRunTest, BlankFileLoadsFromAChromatogramOnly) {
  run.blank = {1.0f};
  EXPECT_FALSE(run.loadBlankFile(home / "nothing.src"));
  std::ofstream(home / "foreign.src")
      << "not a chromatogram at all, but long enough for a header" << std::string(100, ' ');
  EXPECT_FALSE(run.loadBlankFile(home / "foreign.src"));
  EXPECT_EQ(run.blank, std::vector<float>{1.0f});

  std::string path = home / "blank.src";
  kv::ChromDisplay source;
  ASSERT_TRUE(source.SaveSrcFile(ramp(0, 40), path, "", 0).ok);
  EXPECT_TRUE(run.loadBlankFile(path));
  EXPECT_EQ(run.blank, ramp(0, 40));
  EXPECT_FALSE(run.loadBlankFile(""));
  EXPECT_TRUE(run.blank.empty());
}

// The safety copy is what survives a crash: every 300th sample is in the file before the next
// sample is taken, so a killed run loses at most the last 300.
TEST(SafetyCopyCrash, AKilledRunLeavesEverySampleButAtMostTheLast300) {
  kv::test::TempHome home;
  const std::string path = home / "UVD1.tmp";
  // The child reports how many samples it has taken, through shared memory.
  auto* taken = static_cast<std::atomic<int>*>(::mmap(nullptr, sizeof(std::atomic<int>),
                                                      PROT_READ | PROT_WRITE,
                                                      MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(taken, MAP_FAILED);
  new (taken) std::atomic<int>(0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kv::ChromDisplay d;
    d.SetSamplingValue(10);
    AcquisitionRun run;
    run.safety.setPath(path);
    run.begin(d);
    for (int i = 0;; ++i) {
      run.addSample(d, static_cast<float>(i), 0);
      taken->store(i + 1);
    }
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (taken->load() < 2000 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  const int n = taken->load();
  ::munmap(taken, sizeof(std::atomic<int>));
  ASSERT_GE(n, 2000);

  const std::vector<float> saved = readFloats(path);
  // The child may have taken one more sample than it reported, and a kill during a write may
  // leave only the front of the last block of 300.
  EXPECT_GT(saved.size() + 300, static_cast<std::size_t>(n));
  EXPECT_LE(saved.size(), static_cast<std::size_t>(n) + 1);
  EXPECT_EQ(saved, ramp(0, static_cast<int>(saved.size())));
}

struct CutCase {
  const char* what;
  std::string chosen;
  std::string want;
  bool cut;
};

class RunFileNameCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(RunFileNameCut, NamesOver28CharactersAreCutWithTheirExtension) {
  const kv::RunFileName r = kv::cutRunFileName(GetParam().chosen);
  EXPECT_EQ(r.path, GetParam().want);
  EXPECT_EQ(r.cut, GetParam().cut);
}

const std::string k30(30, 'a'), k25(25, 'b'), k24(24, 'c');
INSTANTIATE_TEST_SUITE_P(
    Rules, RunFileNameCut,
    ::testing::Values(
        CutCase{"short name stays", "/d/run1.src", "/d/run1.src", false},
        CutCase{"exactly 28 stays", "/d/" + k24 + ".src", "/d/" + k24 + ".src", false},
        CutCase{"30 letters lose their extension", "/d/" + k30 + ".src",
                "/d/" + k30.substr(0, 28) + ".src", true},
        CutCase{"25 letters keep .sr", "/d/" + k25 + ".src", "/d/" + k25 + ".sr.src", true},
        CutCase{"characters, not bytes",
                "/d/" + std::string(10, 'x') + "色谱图样品" + std::string(12, 'y') + ".src",
                "/d/" + std::string(10, 'x') + "色谱图样品" + std::string(12, 'y') + "..src",
                true}),
    kv::test::named(&CutCase::what));

TEST(RunFilePrefix, DetectorLetterAndChannelFromTheTitle) {
  struct Row {
    const char* title;
    int channel;
    bool dataCurve;
    const char* want;
  };
  for (const Row& r :
       {Row{"UVD1", 1, false, "U2"}, Row{"UVD1", 0, false, "U1"}, Row{"UVD", 0, false, "U1"},
        Row{"FID2", 0, false, "F1"}, Row{"通道1", 1, false, "D2"}, Row{"DET1", 1, false, "B1"},
        Row{"UVD12", 0, false, "B1"}, Row{"UVD1", 1, true, "B1"}}) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(kv::runFilePrefix(r.title, r.channel, r.dataCurve, "通道"), r.want);
  }
}

TEST(RunTempFolder, TheSecondStationHasItsOwn) {
  kv::test::TempHome home;
  EXPECT_EQ(kv::runTempFolder(1), home / "temp");
  EXPECT_EQ(kv::runTempFolder(2), home / "temp/station2");
}

}  // namespace
