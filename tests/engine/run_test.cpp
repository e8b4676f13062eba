// The integration run and the model operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "data/float_math.h"
#include "tests/engine/engine_fixture.h"

namespace kv {
namespace {

using test::Chromatogram;
using test::Engine;
using test::EngineSetup;

// An engine whose views are mocks: what it asks them to show.
struct MockViews : CPeakProcess {
  MOCK_METHOD(void, ShowResults, (), (override));
  MOCK_METHOD(void, ShowGroupResults, (), (override));
  MOCK_METHOD(void, OnSamplesChanged, (int, int), (override));
};

TEST(Run, EmptyChromatogramShowsEmptyResults) {
  AnalysisParam m = test::defaultMethod();
  testing::NiceMock<MockViews> e;
  setUpEngine(e, EngineSetup().method(m));
  EXPECT_CALL(e, ShowResults()).Times(1);
  e.Integrate(1);
  EXPECT_TRUE(e.m_vPeaks.empty());
  EXPECT_EQ(e.m_lGroupCount, 0);
  EXPECT_EQ(e.m_bResultChanged, 1);
}

TEST(Run, ShowOnlyKeepsLoadedResults) {
  Engine t(Chromatogram(2000).gauss(1200, 30, 5).gauss(1300, 30, 4).v);
  t.run();
  const auto peaks = t.e.m_vPeaks;
  const auto lines = t.e.m_mapBaseLine;
  const auto drops = t.e.m_mapVBaseLine;
  t.e.m_bResultChanged = 0;
  t.e.Integrate(0);
  EXPECT_EQ(t.e.m_vPeaks.size(), peaks.size());
  EXPECT_EQ(0, std::memcmp(t.e.m_vPeaks.data(), peaks.data(), peaks.size() * sizeof(PeakResult)));
  EXPECT_EQ(t.e.m_mapBaseLine, lines);
  EXPECT_EQ(t.e.m_mapVBaseLine, drops);
  EXPECT_EQ(t.e.m_bResultChanged, 0);
}

TEST(Run, RerunGivesTheSameResult) {
  Engine t(Chromatogram(5000)
               .gauss(1000, 20, 10)
               .gauss(1100, 25, 6)
               .gauss(3000, 40, 3)
               .noise(0.001, 5)
               .v);
  t.run();
  const auto peaks = t.e.m_vPeaks;
  t.run();
  ASSERT_EQ(t.e.m_vPeaks.size(), peaks.size());
  EXPECT_EQ(0, std::memcmp(t.e.m_vPeaks.data(), peaks.data(), peaks.size() * sizeof(PeakResult)));
}

TEST(Run, SmallPeaksAreRejectedButManualOnesStay) {
  Engine t(Chromatogram(3000).gauss(800, 20, 10).gauss(2000, 20, 0.004).v);  // 4 uV: too low
  t.run();
  ASSERT_EQ(t.e.m_vPeaks.size(), 1u);
  PeakResult tiny;
  tiny.lStart = 1900;
  tiny.lEnd = 2100;
  tiny.lPositive = 1;
  tiny.bManual = 1;
  t.e.ComputePeakData(tiny);
  t.e.InsertPeak(tiny);
  t.e.rejectPeaks();
  EXPECT_EQ(t.e.m_vPeaks.size(), 2u);
  t.e.m_vPeaks[1].bManual = 0;
  t.e.rejectPeaks();
  EXPECT_EQ(t.e.m_vPeaks.size(), 1u);
}

TEST(Run, RangeClampAndInversion) {
  testing::NiceMock<MockViews> e;
  setUpEngine(e, EngineSetup().samples({0, 1, 5, 1, 0, 0}));
  int a = -5, b = 9;
  e.clampRange(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 5);
  setUpEngine(e, EngineSetup().samples({0, -1, -5, -1, 0}));
  EXPECT_CALL(e, OnSamplesChanged(0, 4)).Times(1);
  e.invertRange(0, 4);  // mirrored about the chord through samples 0 and 4 (zero)
  EXPECT_EQ(e.m_vSamples, (std::vector<float>{0, 1, 5, 1, 0}));
}

// While the samples are held a peak without a baseline piece is measured on from its last scan;
// the figures must be those of a scan from scratch, whatever the order of the bounds, and a
// change of the samples (an inversion) must not leave an old scan behind.
TEST(Run, HeldSamplesMeasureAsAfresh) {
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  std::vector<float> v(400);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = 40.0f * std::exp(-0.5f * std::pow((static_cast<float>(i) - 120.0f) / 15.0f, 2.0f)) -
           25.0f * std::exp(-0.5f * std::pow((static_cast<float>(i) - 300.0f) / 10.0f, 2.0f)) +
           noise(rng);
  struct Step {
    int start, end, positive;
    bool invertFirst;
  };
  const Step steps[] = {{60, 130, 1, false},  {60, 190, 1, false},  {60, 191, 1, false},
                        {60, 150, 1, false},  {60, 250, 0, false},  {61, 250, 1, false},
                        {250, 330, 0, false}, {250, 360, 0, false}, {250, 399, 0, true},
                        {250, 380, 0, false}, {0, 0, 1, false},     {0, 5, 1, false}};
  CPeakProcess held, fresh;
  setUpEngine(held, EngineSetup().periodMs(20).samples(v));
  setUpEngine(fresh, EngineSetup().periodMs(20).samples(v));
  held.m_vPeaks.resize(1);
  fresh.m_vPeaks.resize(1);
  const CPeakProcess::SamplesHeld hold(held);
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.start) + ".." + std::to_string(st.end));
    if (st.invertFirst) {
      held.invertRange(300, 399);
      fresh.invertRange(300, 399);
    }
    for (CPeakProcess* e : {&held, &fresh}) {
      PeakResult& p = e->m_vPeaks[0];
      p.lStart = st.start;
      p.lEnd = st.end;
      p.lPositive = st.positive;
      p.fStartValue = e->m_vSamples[st.start];
      p.fEndValue = e->m_vSamples[st.end];
      e->ComputePeakArea(0);
    }
    const PeakResult &a = held.m_vPeaks[0], &b = fresh.m_vPeaks[0];
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(PeakResult)), 0)
        << a.fRetTime << " " << b.fRetTime << " / " << a.fArea << " " << b.fArea;
  }
}

// The apex index of a retention time rounds half up, over the whole range of times a damaged
// record may hold (negative, past the int range, not a number).
TEST(Run, ApexIndexRoundsRetentionTimes) {
  CPeakProcess e;
  setUpEngine(e, EngineSetup().periodMs(20));
  const float big = std::numeric_limits<float>::max();
  const float rows[] = {0.0f,      1e-7f,         0.00016f,    0.00017f,    1.5f,
                        -0.00016f, -0.00017f,     -0.0005f,    -1.5f,       715.8f,
                        715.827f,  715.83f,       -715.827f,   -715.83f,    big,
                        -big,      std::nanf(""), 1.0f / 0.0f, -1.0f / 0.0f};
  for (float t : rows) {
    SCOPED_TRACE(t);
    PeakResult p;
    p.fRetTime = t;
    const double x = static_cast<double>(t) * 60000.0 / 20 + 0.5;
    EXPECT_EQ(e.apexIndexOf(p), kv::toIntSat(std::floor(x)));
  }
}

TEST(Run, ScanSkipsRejection) {
  std::vector<float> v{0, 1, 3, 30, 12, 5, 4, 4, 6, 50, 20, 1};
  Engine t(v, Engine::Scan{});
  t.method.MinHeight = 10.0f;
  t.method.MinArea = 1e9f;  // would reject everything in a chromatogram
  EXPECT_EQ(t.run().m_vPeaks.size(), 2u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Damaged or odd input never crashes the run: spikes, over-range values, NaN, odd methods,
// events outside the samples and stored tail ranges that do not fit the peaks.
TEST(Run, OddInputIsSurvived) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-50.0f, 1500.0f);
  for (int round = 0; round < 20; ++round) {
    test::Chromatogram c(3000);
    c.gauss(500, 15, 20).tailing(1500, 20, 200, 600).gauss(1700, 10, 5).noise(0.01, round);
    for (int k = 0; k < 10; ++k) c.v[gen() % c.v.size()] = u(gen);
    if (round % 3 == 0) c.v[gen() % c.v.size()] = std::numeric_limits<float>::quiet_NaN();
    test::Engine t(c.v, round % 2 ? 20 : 50);
    t.method.Slope = static_cast<float>(round % 4) * 50.0f;
    t.method.MinWidth = round % 5 == 0 ? 0.0f : 1.0f;
    t.method.Drift = round % 6 == 0 ? 5.0f : 0.0f;
    t.method.VarParamTime = round % 7 == 0 ? 0.5f : kNoTime;
    t.method.TailMode = round % 4;
    t.event(17, 0.5f, 1.2f);
    t.event(16, -1.0f, 99.0f);
    t.event(1, 0.0f, 0.3f, 2.0f);
    t.event(2, 0.2f, 0.1f, 0.0f);
    t.e.m_vTailStart = {3, -1, 100};
    t.e.m_vTailEnd = {2, 4, 200};
    t.e.m_bTailPeak = 1;
    t.run();
    for (std::size_t k = 0; k + 1 < t.e.m_vPeaks.size(); ++k)
      EXPECT_LE(t.e.m_vPeaks[k].lStart, t.e.m_vPeaks[k + 1].lStart);
    for (std::size_t r = 0; r < t.e.m_vTailStart.size(); ++r) {
      EXPECT_GE(t.e.m_vTailStart[r], 0);
      EXPECT_LT(t.e.m_vTailEnd[r], static_cast<int>(t.e.m_vPeaks.size()));
    }
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(Run, ResultSectionsRoundTrip) {
  test::Engine t(test::Chromatogram(3000)
                     .tailing(200, 30, 300, 800)
                     .gauss(1000, 15, 10)
                     .gauss(2500, 30, 10)
                     .v);
  t.run();
  const ResultSections stored = t.e.resultSections();
  EXPECT_EQ(stored.peaks.size(), t.e.m_vPeaks.size());
  ASSERT_EQ(stored.tails.ranges.size(), 1u);
  CPeakProcess loaded;
  setUpEngine(loaded, EngineSetup().samples(t.e.m_vSamples));
  loaded.loadResultSections(stored);
  EXPECT_EQ(loaded.m_mapBaseLine, t.e.m_mapBaseLine);
  EXPECT_EQ(loaded.m_mapVBaseLine, t.e.m_mapVBaseLine);
  EXPECT_EQ(loaded.m_vTailStart, t.e.m_vTailStart);
  EXPECT_EQ(loaded.m_vTailEnd, t.e.m_vTailEnd);
  EXPECT_EQ(0, std::memcmp(loaded.m_vPeaks.data(), t.e.m_vPeaks.data(),
                           t.e.m_vPeaks.size() * sizeof(PeakResult)));
  loaded.Integrate(0);  // shown as loaded
  EXPECT_EQ(loaded.m_vPeaks.size(), t.e.m_vPeaks.size());
}

}  // namespace
}  // namespace kv
