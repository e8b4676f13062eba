// On-line peak detection: runs made of known peaks are fed sample by sample as the instrument
// delivers them, and the peaks shown during and at the end of the run are judged against the
// truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "display/chrom_display.h"
#include "tests/engine/known_peaks.h"
#include "tests/support/case_name.h"

namespace kv {
namespace {

using test::KnownRun;
using test::TruePeak;

// A display set up as the acquisition window sets it up: method, period, real-time
// integration, a cleared control and a started run.
std::unique_ptr<ChromDisplay> startRun(int period, const AnalysisParam& method = {},
                                       bool realTime = true) {
  auto d = std::make_unique<ChromDisplay>();
  AnalysisRecord r;
  if (method.Slope != 0) r.Param = method;
  d->SetAnalysisRecord(r);
  d->m_pParam = &d->m_Record.Param;
  d->SetSamplingValue(period);
  d->SetRealTimeIntegration(realTime ? 1 : 0);
  d->ClearData(1);
  d->BeginRun();
  return d;
}

void feed(ChromDisplay& d, const std::vector<float>& v, std::size_t from = 0,
          std::size_t to = std::numeric_limits<std::size_t>::max()) {
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) d.AddSample(v[i], 0);
}

void stop(ChromDisplay& d) {
  d.EndRun(0);
  d.FinishOnlineDetection();
}

std::unique_ptr<ChromDisplay> acquire(const KnownRun& run, const AnalysisParam& method = {}) {
  auto d = startRun(run.period, method);
  feed(*d, run.samples());
  stop(*d);
  return d;
}

const PeakResult* peakHolding(const ChromDisplay& d, int i) {
  for (const PeakResult& p : d.m_vPeaks)
    if (p.lStart <= i && i <= p.lEnd) return &p;
  return nullptr;
}

// A run of Gaussian (or tailing) peaks of 100 mV on a 1 mV baseline; centres in seconds.
KnownRun peaksAt(int period, double sigmaSec, std::vector<double> centresSec, double tauRatio = 0,
                 double noise = 0, double drift = 0) {
  KnownRun r;
  r.period = period;
  const double sd = sigmaSec * 1000 / period;
  double last = 0;
  for (double c : centresSec) {
    r.peaks.push_back({c * 1000 / period, sd, tauRatio * sd, 100});
    last = std::max(last, c * 1000 / period);
  }
  r.count = static_cast<int>(last + sd * 12 * (1 + tauRatio));
  r.noise = noise;
  r.driftPerMin = drift;
  r.level = 1;
  return r;
}

// Every listed peak lies inside the samples, starts before it ends, and follows the one before.
void expectSoundList(const ChromDisplay& d) {
  int lastEnd = 0;
  for (const PeakResult& p : d.m_vPeaks) {
    EXPECT_LE(0, p.lStart);
    EXPECT_LT(p.lStart, p.lEnd);
    EXPECT_LT(p.lEnd, d.sampleCount());
    EXPECT_LE(lastEnd, p.lStart);
    lastEnd = p.lEnd;
  }
}

AnalysisParam methodWith(void (*change)(AnalysisParam&)) {
  AnalysisParam p = AnalysisRecord().Param;
  change(p);
  return p;
}

struct TruthCase {
  std::string name;
  KnownRun run;
  double areaTolerance;  // relative
  int extraPeaks;        // at most this many listed peaks that are none of the true ones
  AnalysisParam method = {};
};

void PrintTo(const TruthCase& c, std::ostream* os) { *os << c.name; }

class OnlineTruth : public ::testing::TestWithParam<TruthCase> {};

TEST_P(OnlineTruth, EveryClearPeakIsShownWithItsArea) {
  const TruthCase& c = GetParam();
  auto d = acquire(c.run, c.method);
  const KnownRun::Truth truth = c.run.truth();
  expectSoundList(*d);
  for (std::size_t k = 0; k < c.run.peaks.size(); ++k) {
    SCOPED_TRACE("true peak " + std::to_string(k + 1));
    const PeakResult* p = peakHolding(*d, truth.apex[k]);
    ASSERT_NE(p, nullptr) << "not shown";
    // Noise moves the apex of a wide peak along its flat top.
    EXPECT_NEAR(d->apexIndexOf(*p), truth.apex[k], std::max(2.0, 0.1 * c.run.peaks[k].sigma));
    EXPECT_NEAR(p->fArea / truth.area[k], 1.0, c.areaTolerance);
    bool found = false;
    d->FindBaseLine(*p, found);
    EXPECT_TRUE(found) << "no baseline drawn under it";
  }
  EXPECT_LE(d->peakCount(), static_cast<int>(c.run.peaks.size()) + c.extraPeaks);
}

INSTANTIATE_TEST_SUITE_P(
    KnownRuns, OnlineTruth,
    ::testing::Values(
        TruthCase{"Gaussian", peaksAt(50, 3, {60}), 0.005, 0},
        TruthCase{"Narrow20ms", peaksAt(20, 1, {30}), 0.005, 0},
        TruthCase{"Wide100ms", peaksAt(100, 30, {300}), 0.005, 0},
        TruthCase{"Tailing", peaksAt(50, 3, {60}, 1.0), 0.005, 0},
        TruthCase{"PairApart", peaksAt(50, 3, {60, 120}), 0.005, 0},
        TruthCase{"PairFused", peaksAt(50, 3, {60, 75}), 0.005, 0},
        TruthCase{"Drifting", peaksAt(50, 3, {60, 120}, 0, 0, 3.0), 0.01, 0},
        TruthCase{"DriftingWithMethodDrift", peaksAt(50, 3, {60, 120, 150}, 0, 0, 3.0), 0.01, 0,
                  methodWith([](AnalysisParam& p) { p.Drift = 5000.0f; })},
        // Noise of 0.2 mV, far above the method's slope threshold: the noise must neither cut
        // a wide peak into fragments nor fill the list with peaks of its own.
        TruthCase{"Noisy", peaksAt(50, 3, {60}, 0, 0.2), 0.03, 2},
        TruthCase{"NoisyWide", peaksAt(100, 10, {120}, 0, 0.2), 0.03, 2},
        TruthCase{"NoisyTailing10s", peaksAt(20, 10, {100}, 1.0, 0.2), 0.15, 2},
        TruthCase{"NoisyBroad60s", peaksAt(50, 60, {600}, 0, 0.2), 0.2, 2}),
    test::named(&TruthCase::name));

TEST(OnlineDetection, FusedPairIsSplitAtTheValleyWithADropLine) {
  auto d = acquire(peaksAt(50, 3, {60, 75}));
  ASSERT_EQ(d->peakCount(), 2);
  const PeakResult &a = d->m_vPeaks[0], &b = d->m_vPeaks[1];
  EXPECT_EQ(a.lEnd, b.lStart);
  EXPECT_NEAR(a.lEnd, 1350, 2);  // the valley halfway between the apexes
  EXPECT_EQ(a.type(), " BV");
  EXPECT_EQ(b.type(), " VB");
  EXPECT_EQ(d->m_mapVBaseLine.count(a.lEnd), 1u);
}

TEST(OnlineDetection, ClosedPeaksAreShownAndSettledWhileTheRunGoesOn) {
  // Peaks end near samples 1545 and 2745; the third starts near 4100.
  const KnownRun run = peaksAt(50, 3, {60, 120, 225});
  const std::vector<float> v = run.samples();
  auto d = startRun(run.period);
  feed(*d, v, 0, 2000);
  ASSERT_EQ(d->peakCount(), 1);  // listed, its baseline waits for what follows
  EXPECT_EQ(d->m_lBaseDone, 0);
  feed(*d, v, 2000, 2900);
  ASSERT_EQ(d->peakCount(), 2);  // the next peak settles the one before it
  EXPECT_EQ(d->m_lBaseDone, 1);
  EXPECT_EQ(d->m_vPeaks[0].type(), " BB");
  EXPECT_NEAR(d->m_vPeaks[0].fHeight, 100.0f, 0.05f);  // above its baseline, not above zero
  feed(*d, v, 2900, 3600);
  EXPECT_EQ(d->m_lBaseDone, 2);  // a quiet stretch as long as the peak settles the last one
  EXPECT_NEAR(d->m_vPeaks[1].fHeight, 100.0f, 0.05f);
  feed(*d, v, 3600);
  stop(*d);
  EXPECT_EQ(d->peakCount(), 3);
}

TEST(OnlineDetection, StopOnThePeaksFallingFlankClosesItWithTheLastSamples) {
  const KnownRun run = peaksAt(50, 3, {60});
  const std::vector<float> v = run.samples();
  for (std::size_t stopAt : {1300u, 1400u}) {
    SCOPED_TRACE(stopAt);
    auto d = startRun(run.period);
    feed(*d, v, 0, stopAt);
    EXPECT_EQ(d->peakCount(), 0);
    stop(*d);
    ASSERT_EQ(d->peakCount(), 1);
    const PeakResult& p = d->m_vPeaks[0];
    EXPECT_NEAR(d->apexIndexOf(p), 1200, 5);  // measured above a sloping chord
    EXPECT_GT(p.lEnd, 1200);
    EXPECT_LT(p.lEnd, static_cast<int>(stopAt));
  }
}

// The detector lags the newest sample by one width plus one: at the stop every sample it has
// not reached yet is examined, the first of them included. Here the only rise of the run begins
// at that first sample, so the peak's start candidate is the sample before it.
TEST(OnlineDetection, StopExaminesEverySampleTheDetectorLaggedBehind) {
  auto d = startRun(50);
  const int w = d->m_lPeakWidthSamples;
  ASSERT_GT(w, 2);
  const int n = 400, rise = n - w;
  std::vector<float> v(n, 1.0f);
  for (int i = rise; i < n; ++i) v[i] = 1.0f + 0.5f * static_cast<float>(i - rise + 1);
  feed(*d, v);
  EXPECT_EQ(d->m_lStartCand, -1);
  stop(*d);
  EXPECT_EQ(d->m_lStartCand, rise - 1);
}

TEST(OnlineDetection, PeakStartingAtTheLastEndsLevelWithinASecondJoinsIt) {
  struct Row {
    const char* name;
    int gap;      // samples from the listed peak's end to the new start (20 = 1 s)
    float delta;  // the new start's level against the listed end's
    int end0, start1;
  };
  const Row rows[] = {
      {"higher start moves to the end", 5, 0.0005f, 100, 100},
      {"lower start ends the peak before", 5, -0.0005f, 105, 105},
      {"a second apart stays apart", 20, 0.0f, 100, 120},
      {"another level stays apart", 5, 0.01f, 100, 105},
      {"a start before the last peak never cuts it", -95, -0.0005f, 100, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto d = startRun(50);
    for (int i = 0; i < 400; ++i)
      d->m_vSamples.push_back(1.0f + 50.0f * std::exp(-0.5f * std::pow((i - 40) / 12.0f, 2.0f)) +
                              50.0f * std::exp(-0.5f * std::pow((i - 200) / 12.0f, 2.0f)));
    d->m_lPeakStart = 10;
    d->m_lPeakEnd = 100;
    ASSERT_EQ(d->RecordOnlinePeak(), 1);
    d->m_vSamples[static_cast<std::size_t>(100 + r.gap)] = d->m_vSamples[100] + r.delta;
    d->m_lPeakStart = 100 + r.gap;
    d->m_lPeakEnd = 300;
    ASSERT_EQ(d->RecordOnlinePeak(), 1);
    ASSERT_EQ(d->peakCount(), 2);
    EXPECT_EQ(d->m_vPeaks[0].lEnd, r.end0);
    EXPECT_EQ(d->m_vPeaks[1].lStart, r.start1);
  }
}

TEST(OnlineDetection, TailingPeakCarriesItsRiderOnATailRange) {
  KnownRun run;
  run.period = 50;
  run.peaks = {{1200, 24, 60, 900}, {1500, 20, 0, 30}};
  run.count = 3500;
  run.level = 1;
  auto d = acquire(run);
  ASSERT_EQ(d->peakCount(), 2);
  EXPECT_EQ(d->m_bTailPeak, 1);
  ASSERT_EQ(d->m_vTailStart.size(), 1u);
  EXPECT_EQ(d->m_vTailStart[0], 0);
  EXPECT_EQ(d->m_vTailEnd[0], 1);
  EXPECT_EQ(d->m_vPeaks[1].type(), "TBB");
  const KnownRun::Truth truth = run.truth();
  EXPECT_NEAR(d->m_vPeaks[0].fArea / truth.area[0], 1.0, 0.02);
  EXPECT_NEAR(d->apexIndexOf(d->m_vPeaks[1]), truth.apex[1], 3);
}

struct QuietCase {
  std::string name;
  AnalysisParam method;
  bool realTime = true;
  double peakSec = 60;
  double level = 1;
  double height = 100;
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class OnlineQuiet : public ::testing::TestWithParam<QuietCase> {};

TEST_P(OnlineQuiet, NoPeakIsListed) {
  const QuietCase& c = GetParam();
  KnownRun run = peaksAt(50, 3, {c.peakSec});
  run.level = c.level;
  run.peaks[0].height = c.height;
  auto d = startRun(run.period, c.method, c.realTime);
  feed(*d, run.samples());
  stop(*d);
  EXPECT_EQ(d->peakCount(), 0);
  EXPECT_TRUE(d->m_mapBaseLine.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OnlineQuiet,
    ::testing::Values(
        QuietCase{"RealTimeOff", AnalysisRecord().Param, false},
        QuietCase{"BeforeLockTime", methodWith([](AnalysisParam& p) { p.LockTime = 1.5f; })},
        QuietCase{"AfterStopTime", methodWith([](AnalysisParam& p) { p.StopTime = 0.5f; })},
        QuietCase{"NarrowerThanMinWidth", methodWith([](AnalysisParam& p) { p.MinWidth = 10.0f; })},
        QuietCase{"BelowMinHeight", methodWith([](AnalysisParam& p) { p.MinHeight = 2.0e5f; })},
        // 1 mV for 7.5 mV s on a 50 mV baseline: the area above the chord is what counts,
        // not the area down to zero.
        QuietCase{"BelowMinAreaOnHighBaseline",
                  methodWith([](AnalysisParam& p) { p.MinArea = 2.0e4f; }), true, 60, 50, 1}),
    test::named(&QuietCase::name));

TEST(OnlineDetection, WithoutAMethodNothingIsDetected) {
  auto d = startRun(50);
  d->m_pParam = nullptr;
  feed(*d, peaksAt(50, 3, {60}).samples());
  stop(*d);
  EXPECT_EQ(d->peakCount(), 0);
}

TEST(OnlineDetection, PeakAfterTheLockTimeIsFound) {
  auto d = acquire(peaksAt(50, 3, {120}), methodWith([](AnalysisParam& p) { p.LockTime = 1.5f; }));
  EXPECT_EQ(d->peakCount(), 1);
}

TEST(OnlineDetection, SwitchingOnDuringTheRunCatchesUp) {
  const KnownRun run = peaksAt(50, 3, {60, 120});
  const std::vector<float> v = run.samples();
  auto whole = acquire(run);
  auto late = startRun(run.period, {}, false);
  feed(*late, v, 0, 1800);
  EXPECT_EQ(late->peakCount(), 0);
  late->SetRealTimeIntegration(1);
  EXPECT_EQ(late->peakCount(), 1);
  feed(*late, v, 1800);
  stop(*late);
  ASSERT_EQ(late->peakCount(), whole->peakCount());
  for (int k = 0; k < whole->peakCount(); ++k) {
    EXPECT_EQ(late->m_vPeaks[k].lStart, whole->m_vPeaks[k].lStart);
    EXPECT_EQ(late->m_vPeaks[k].lEnd, whole->m_vPeaks[k].lEnd);
  }
}

TEST(OnlineDetection, PeaksAreNamedAfterTheMethodsComponents) {
  AnalysisParam method = AnalysisRecord().Param;
  ComponentRow row = ComponentRow::newRow("benzene", 5.0f);
  row.RetTime = 2.0f;
  method.Components.push_back(row);
  auto d = acquire(peaksAt(50, 3, {60, 120}), method);
  ASSERT_EQ(d->peakCount(), 2);
  EXPECT_EQ(d->m_vPeaks[0].name(), "");
  EXPECT_EQ(d->m_vPeaks[1].name(), "benzene");
}

TEST(OnlineDetection, ClearDataStartsTheNextRunFresh) {
  const KnownRun run = peaksAt(50, 3, {60});
  auto d = startRun(run.period);
  feed(*d, run.samples(), 0, 1250);  // inside the peak: the detector holds candidates
  ASSERT_GE(d->m_lApexCand, 0);
  d->ClearData(1);
  EXPECT_EQ(d->m_lApexCand, -1);
  EXPECT_EQ(d->m_lStartCand, -1);
  EXPECT_EQ(d->m_bPeakStarted, 0);
  d->BeginRun();
  feed(*d, run.samples());
  stop(*d);
  EXPECT_EQ(d->peakCount(), 1);
}

TEST(OnlineDetection, DamagedSignalsNeverBreakTheList) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-5.0f, 5.0f);
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    auto d = startRun(kind == 3 ? 20 : 50);
    for (int i = 0; i < 6000; ++i) {
      float v = 0;
      switch (kind) {
        case 0:
          v = u(gen);
          break;  // pure noise
        case 1:
          v = (i / 97) % 2 ? 1200.0f : 0.0f;
          break;  // over-range square wave
        case 2:
          v = i % 500 == 0 ? std::nanf("") : u(gen) * 3;
          break;  // holes in the data
        default:
          v = static_cast<float>((i * 37) % 101);
          break;  // saw teeth
      }
      d->AddSample(v, 0);
    }
    stop(*d);
    expectSoundList(*d);
  }
  // Stops before the detector has anything to do.
  for (int n : {0, 1, 5}) {
    auto d = startRun(50);
    for (int i = 0; i < n; ++i) d->AddSample(1.0f, 0);
    stop(*d);
    EXPECT_EQ(d->peakCount(), 0);
  }
}

// ---- time markers and the second-highest peak ----------------------------------------------

TEST(TimeMarkers, FirstPointClearsBothSecondPointSetsT2) {
  ChromDisplay d;
  d.m_vSamples.assign(100, 0.0f);
  d.SetTimeMarker(0, 10);
  EXPECT_EQ(d.m_lT1, 10);
  EXPECT_EQ(d.m_lT2, -1);
  EXPECT_EQ(d.m_bShowMarks, 1);
  d.SetTimeMarker(1, 40);
  EXPECT_EQ(d.m_lT2, 40);
  d.ShowTimeMarkers(1);
  d.SetTimeMarker(0, 70);  // a new command: the old T2 goes, the markers show again
  EXPECT_EQ(d.m_lT1, 70);
  EXPECT_EQ(d.m_lT2, -1);
  EXPECT_EQ(d.m_bShowMarks, 1);
  d.SetTimeMarker(1, 500);  // beyond the samples: the last one
  EXPECT_EQ(d.m_lT2, 99);
  d.SetTimeMarker(0, -3);
  EXPECT_EQ(d.m_lT1, 0);
  d.ResetTimeMarkers();
  EXPECT_EQ(d.m_lT1, -1);
  EXPECT_EQ(d.m_lT2, -1);
}

TEST(SecondPeak, ValueOfTheSecondHighestApexOrTheFallback) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, float>> apexes;  // index, value
    float expected;
  };
  const Row rows[] = {
      {"none", {}, -1.0f},
      {"single", {{10, 50.0f}}, -1.0f},
      {"highest first", {{10, 50.0f}, {30, 20.0f}, {50, 30.0f}}, 30.0f},
      {"highest last", {{10, 20.0f}, {30, 30.0f}, {50, 50.0f}}, 30.0f},
      {"apex beyond the samples", {{10, 20.0f}, {30, 50.0f}, {500, 0.0f}}, 20.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ChromDisplay d;
    d.SetSamplingValue(50);
    d.m_vSamples.assign(100, 0.0f);
    for (auto [i, v] : r.apexes) {
      if (i < 100) d.m_vSamples[static_cast<std::size_t>(i)] = v;
      PeakResult p;
      p.fRetTime = static_cast<float>(i) * d.minutesPerSample();
      d.m_vPeaks.push_back(p);
    }
    EXPECT_FLOAT_EQ(d.GetSecondPeakValue(-1.0f), r.expected);
  }
}

}  // namespace
}  // namespace kv
