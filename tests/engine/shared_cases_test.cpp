// The shared chromatograms with known peaks, opened the way the program opens them and integrated
// with the file's own method. Every true peak must be reported; the area errors against
// the truth are printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "plat/core/files.h"
#include "results/ana_result.h"
#include "tests/engine/known_peaks.h"
#include "tests/support/temp_home.h"

namespace kv {
namespace {

struct Truth {
  int period = 0;
  std::vector<double> rt, area;  // minutes, signal x minutes
};

// The few numbers of the truth file this test needs.
Truth readTruth(const std::string& path) {
  Truth t;
  const std::string text = plat::fs::readFile(path).value_or("");
  std::smatch m;
  if (std::regex_search(text, m, std::regex("\"period_ms\":\\s*([0-9.]+)")))
    t.period = std::stoi(m[1]);
  const std::regex field("\"(rt|area)\":\\s*([-0-9.eE+]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), field);
       it != std::sregex_iterator(); ++it)
    ((*it)[1] == "rt" ? t.rt : t.area).push_back(std::stod((*it)[2]));
  return t;
}

struct SharedCase {
  const char* name;
  double tolerance;  // relative area error allowed; 0 only requires the peak to be reported
  bool merged;       // the true peaks form one hump: one peak carries their summed area
};

TEST(SharedPeakCases, EveryTruePeakIsReported) {
  // Beside the checkout in CI; KV_PEAK_CASES in the environment points elsewhere.
  const char* env = std::getenv("KV_PEAK_CASES");
  const std::filesystem::path dir = env && *env ? env : KV_PEAK_CASES;
  if (!std::filesystem::exists(dir / "README.md"))
    GTEST_SKIP() << "the shared cases are not at " << dir;
  test::TempHome home;
  const SharedCase cases[] = {{"noisefree_gauss", 0.02, false},
                              {"emg_tail3_p50", 0.03, false},
                              {"pair_rs0.5_1to1", 0.05, true},
                              {"pair_rs0.75_1to1", 0.0, false},
                              {"clipped100_gauss", 0.02, false}};
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Truth truth = readTruth((dir / (std::string(c.name) + ".json")).string());
    ASSERT_FALSE(truth.rt.empty());
    ASSERT_EQ(truth.rt.size(), truth.area.size());
    // The program writes the results back into the file it opens: work on a copy.
    const std::string copy = home / (std::string(c.name) + ".src");
    std::filesystem::copy_file(dir / (std::string(c.name) + ".src"), copy);
    CAnaResult result;
    std::filesystem::permissions(copy, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(result.LoadAndCompute(copy), 1);
    // Some of the files carry results stored by an earlier integration; they are integrated
    // again with the file's own method, as the analyst's recalculation does.
    result.Integrate(1);
    ASSERT_EQ(result.m_lSamplePeriod, truth.period);
    const float mps = result.minutesPerSample();
    double sum = 0;
    for (double a : truth.area) sum += a;
    for (std::size_t k = 0; k < truth.rt.size(); ++k) {
      const int apex = static_cast<int>(std::lround(truth.rt[k] / mps));
      const PeakResult* found = nullptr;
      for (const PeakResult& p : result.m_vPeaks)
        if (p.lStart <= apex && apex <= p.lEnd) found = &p;
      if (!found) {
        ADD_FAILURE() << "true peak " << k + 1 << " not reported";
        continue;
      }
      const double want = c.merged ? sum : truth.area[k];
      const double err = found->fArea / want - 1.0;
      std::printf("[shared] %-18s peak %zu: %s area %.4f, true %.4f, error %+.2f %%\n", c.name,
                  k + 1, found->szType, found->fArea, want, 100 * err);
      if (c.tolerance > 0) {
        EXPECT_LE(std::fabs(err), c.tolerance);
      }
    }
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A file whose stored peaks point far outside its samples: the stored results are refused when the
// file is opened, and it is integrated afresh; every peak lies inside the samples.
TEST(StoredResults, PeaksOutsideTheSamplesAreRefused) {
  test::TempHome home;
  test::KnownRun run;
  run.period = 50;
  run.count = 3000;
  run.peaks = {{1500, 40, 0, 50}};
  ResultSections stored;
  PeakResult far;
  far.lStart = 100;
  far.lEnd = 2'000'000'000;
  far.lPositive = 1;
  far.setType("TBB");
  stored.peaks = {far};
  stored.tails.tailPeak = 1;
  stored.tails.ranges = {{0, 1 << 30}};
  const std::string path = home / "far.src";
  const std::vector<float> v = run.samples();
  ASSERT_EQ(writeSrcFile(path, SrcFileHeader::chromatogram(static_cast<std::int32_t>(v.size()), 50),
                         v, AnalysisRecord(), &stored),
            SrcStatus::Ok);
  CAnaResult result;
  ASSERT_EQ(result.LoadAndCompute(path), 1);
  ASSERT_EQ(result.peakCount(), 1);
  for (const PeakResult& p : result.m_vPeaks) {
    EXPECT_LE(0, p.lStart);
    EXPECT_LE(p.lStart, result.apexIndexOf(p));
    EXPECT_LE(result.apexIndexOf(p), p.lEnd);
    EXPECT_LT(p.lEnd, result.sampleCount());
  }
}

}  // namespace
}  // namespace kv
