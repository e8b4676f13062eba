// The shared chromatograms with known peaks, opened the way the program opens them and integrated
// with the file's own method. Every true peak must be reported, within its tolerance where it has
// one; the area errors against the truth are printed for the record. The chromatograms on a moving
// baseline also hold things that are no peaks (a step, a dip, a glitch): none may be reported as a
// clear peak.
#include <gtest/gtest.h>

#include <algorithm>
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
  double noise = 0;
  std::vector<double> rt, area, height;  // per true peak: minutes, signal x minutes, signal
  std::vector<double> glitches;          // minutes
  double stepAt = -1, stepRamp = 0;      // minutes; -1 without a step
};

// The number after "key": in text, or fallback.
double numberAfter(const std::string& text, const std::string& key, double fallback) {
  std::smatch m;
  if (std::regex_search(text, m, std::regex("\"" + key + "\":\\s*([-0-9.eE+]+)")))
    return std::stod(m[1]);
  return fallback;
}

// The bracketed list after "key": in text (without nested lists), or "".
std::string listAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  const std::size_t open = text.find('[', at), close = text.find(']', at);
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  return text.substr(open, close - open + 1);
}

// The few numbers of the truth file this test needs.
Truth readTruth(const std::string& path) {
  Truth t;
  const std::string text = plat::fs::readFile(path).value_or("");
  t.period = static_cast<int>(numberAfter(text, "period_ms", 0));
  t.noise = numberAfter(text, "noise", 0);
  const std::string peaks = listAfter(text, "peaks");
  const std::regex field("\"(rt|area|height)\":\\s*([-0-9.eE+]+)");
  for (auto it = std::sregex_iterator(peaks.begin(), peaks.end(), field);
       it != std::sregex_iterator(); ++it) {
    const std::string key = (*it)[1];
    (key == "rt" ? t.rt : key == "area" ? t.area : t.height).push_back(std::stod((*it)[2]));
  }
  const std::string spikes = listAfter(text, "spikes");
  const std::regex rt("\"rt\":\\s*([-0-9.eE+]+)");
  for (auto it = std::sregex_iterator(spikes.begin(), spikes.end(), rt);
       it != std::sregex_iterator(); ++it)
    t.glitches.push_back(std::stod((*it)[1]));
  if (const std::size_t step = text.find("\"step\": {"); step != std::string::npos) {
    const std::string rest = text.substr(step);
    t.stepAt = numberAfter(rest, "rt", -1);
    t.stepRamp = numberAfter(rest, "ramp_s", 0) / 60.0;
  }
  return t;
}

// The shared cases' folder: beside the checkout in CI; the variable names another place.
std::filesystem::path casesDir(const char* variable, const char* fallback) {
  const char* env = std::getenv(variable);
  return env && *env ? std::filesystem::path(env) : std::filesystem::path(fallback);
}

// A shared case opened as the program opens it (from a copy: the program writes the results
// back) and integrated again with the file's own method, as the analyst's recalculation does
// (some of the files carry results stored by an earlier integration).
void integrateCopy(const std::filesystem::path& dir, const std::string& name,
                   const test::TempHome& home, CAnaResult& result) {
  const std::string copy = home / (name + ".src");
  std::filesystem::copy_file(dir / (name + ".src"), copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  ASSERT_EQ(result.LoadAndCompute(copy), 1);
  result.Integrate(1);
}

// The reported peak whose range holds sample i (the last one: a tailing peak spans its riders).
const PeakResult* holding(const CPeakProcess& e, int i) {
  const PeakResult* found = nullptr;
  for (const PeakResult& p : e.m_vPeaks)
    if (p.lStart <= i && i <= p.lEnd) found = &p;
  return found;
}

struct SharedCase {
  const char* name;
  double tolerance;  // relative area error allowed; 0 only requires the peak to be reported
  bool merged;       // the true peaks form one hump: one peak carries their summed area
};

TEST(SharedPeakCases, EveryTruePeakIsReported) {
  const std::filesystem::path dir = casesDir("KV_PEAK_CASES", KV_PEAK_CASES);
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
    CAnaResult result;
    integrateCopy(dir, c.name, home, result);
    ASSERT_EQ(result.m_lSamplePeriod, truth.period);
    const float mps = result.minutesPerSample();
    double sum = 0;
    for (double a : truth.area) sum += a;
    for (std::size_t k = 0; k < truth.rt.size(); ++k) {
      const PeakResult* found = holding(result, static_cast<int>(std::lround(truth.rt[k] / mps)));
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

// The chromatograms on a moving baseline. Tolerances as for the shapes of the generated sweep: a
// clear isolated peak within 3 % at S/N 100 and more (10 % below), on a rise within 25 %, a rider
// within 50 % of its own curve, the FID-like run within the 10 % its file allows for its curved
// baseline.
struct BaselineCase {
  const char* name;
  // Per true positive peak; one value: for all of them; 0: by the peak's signal-to-noise ratio
  // (3 % at 100 and more, 10 % below).
  std::vector<double> tolerance;
};

TEST(SharedBaselineCases, PeaksAreMeasuredOnTheBaselineAroundThem) {
  const std::filesystem::path dir = casesDir("KV_BASELINE_CASES", KV_BASELINE_CASES);
  if (!std::filesystem::exists(dir / "README.md"))
    GTEST_SKIP() << "the shared cases are not at " << dir;
  test::TempHome home;
  const BaselineCase cases[] = {
      {"gradient_plateau", {0.03}}, {"gradient_on_rise", {0.25}}, {"step_up", {0.03}},
      {"dip_then_peak", {0.03}},    {"sn100_wide", {0.03}},       {"rider_on_tail", {0.15, 0.5}},
      {"programmed_rise", {0.10}},  {"fid_step", {0.10}},         {"negative_glitch", {0.03}}};
  for (const BaselineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Truth truth = readTruth((dir / (std::string(c.name) + ".json")).string());
    ASSERT_FALSE(truth.rt.empty());
    ASSERT_EQ(truth.rt.size(), truth.area.size());
    ASSERT_EQ(truth.rt.size(), truth.height.size());
    CAnaResult result;
    integrateCopy(dir, c.name, home, result);
    ASSERT_EQ(result.m_lSamplePeriod, truth.period);
    const float mps = result.minutesPerSample();
    const auto index = [&](double minutes) { return static_cast<int>(std::lround(minutes / mps)); };
    std::vector<const PeakResult*> truePeaks;
    for (std::size_t k = 0, positive = 0; k < truth.rt.size(); ++k) {
      // A dip of the baseline is listed with a negative height: the default method looks for
      // positive peaks only, and the dip is no peak.
      if (truth.height[k] < 0) continue;
      double tolerance = c.tolerance[std::min(positive++, c.tolerance.size() - 1)];
      if (tolerance == 0) tolerance = truth.height[k] >= 100 * truth.noise ? 0.03 : 0.10;
      const PeakResult* found = holding(result, index(truth.rt[k]));
      truePeaks.push_back(found);
      if (!found) {
        ADD_FAILURE() << "true peak " << k + 1 << " not reported";
        continue;
      }
      for (std::size_t j = 0; j + 1 < truePeaks.size(); ++j)
        EXPECT_NE(truePeaks[j], found) << "true peak " << k + 1 << " shares a peak";
      const double err = found->fArea / truth.area[k] - 1.0;
      std::printf("[shared] %-18s peak %2zu: %s area %8.4f, true %8.4f, error %+8.2f %%\n", c.name,
                  k + 1, found->szType, found->fArea, truth.area[k], 100 * err);
      EXPECT_LE(std::fabs(err), tolerance) << "true peak " << k + 1;
    }
    // Nothing else is a clear peak: not the step, not the dip or the way back from it, not a
    // glitch.
    const double clear = std::max(20 * truth.noise, 10 * result.m_pParam->MinHeight * 0.001);
    for (const PeakResult& p : result.m_vPeaks) {
      if (std::find(truePeaks.begin(), truePeaks.end(), &p) != truePeaks.end()) continue;
      if (p.fHeight < clear) continue;
      ADD_FAILURE() << "a clear peak that is none at " << p.lStart << ".." << p.lEnd << " "
                    << p.szType << " height " << p.fHeight;
      std::printf("[shared] %-18s a peak that is none: %d..%d %s height %.3f area %.4f\n", c.name,
                  p.lStart, p.lEnd, p.szType, p.fHeight, p.fArea);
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
