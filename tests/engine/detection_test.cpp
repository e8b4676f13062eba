// Peak detection on small synthetic chromatograms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace kv {
namespace {

using test::Chromatogram;
using test::Engine;

TEST(Detection, NothingFromEmptyShortOrRisingSignals) {
  for (std::vector<float> v : {std::vector<float>{}, std::vector<float>{1.0f}}) {
    Engine t(v);
    EXPECT_TRUE(t.run().m_vPeaks.empty());
    EXPECT_TRUE(t.e.m_mapBaseLine.empty());
  }
  std::vector<float> rising;
  for (int i = 0; i < 2000; ++i) rising.push_back(0.01f * static_cast<float>(i));
  Engine t(rising);
  EXPECT_TRUE(t.run().m_vPeaks.empty());
}

// Isolated Gaussians on a flat noiseless baseline: found at their true apex. The share of the
// true area between the detected ends is printed for the record.
TEST(Detection, IsolatedGaussiansAtTheirApex) {
  struct Case {
    int period;
    double sd, h;
  };
  for (const Case c : {Case{50, 20, 10}, Case{50, 12, 50}, Case{20, 60, 2}, Case{100, 10, 100},
                       Case{20, 150, 0.5}}) {
    const int n = 4000, centre = 1500;
    Engine t(Chromatogram(n).gauss(centre, c.sd, c.h).v, c.period);
    const auto& peaks = t.run().m_vPeaks;
    ASSERT_EQ(peaks.size(), 1u) << c.sd;
    const PeakResult& p = peaks[0];
    EXPECT_EQ(std::lround(p.fRetTime / t.e.minutesPerSample()), centre);
    EXPECT_EQ(t.e.apexIndexOf(p), centre);
    EXPECT_STREQ(p.szType, "BB");
    double inside = 0, total = 0;
    for (int i = 0; i < n; ++i) {
      const double x = (i - centre) / c.sd, y = c.h * std::exp(-0.5 * x * x);
      total += y;
      if (i >= p.lStart && i <= p.lEnd) inside += y;
    }
    const double share = inside / total;
    std::printf(
        "[area] period %d ms sd %.0f samples: start %d end %d (%.2f / %.2f sd), %.3f %% "
        "of the true area inside\n",
        c.period, c.sd, p.lStart, p.lEnd, (centre - p.lStart) / c.sd, (p.lEnd - centre) / c.sd,
        100.0 * share);
    EXPECT_GT(share, 0.9);
  }
}

// Broad or low Gaussians: the start and end fall where the flank's slope crosses the slope
// threshold, so a peak whose flanks are barely steeper than it loses its feet; unequal ends
// tilt the baseline and the apex above it moves a little. The shares are printed for the record.
TEST(Detection, BroadAndLowGaussians) {
  struct Case {
    int period;
    double sd, h;
  };
  for (const Case c : {Case{20, 250, 0.05}, Case{20, 500, 0.05}, Case{20, 2000, 1},
                       Case{50, 120, 0.05}, Case{50, 250, 0.05}, Case{50, 2000, 1}}) {
    const int n = static_cast<int>(c.sd * 30) + 400, centre = n / 2;
    Engine t(Chromatogram(n).gauss(centre, c.sd, c.h).v, c.period);
    const auto& peaks = t.run().m_vPeaks;
    ASSERT_EQ(peaks.size(), 1u) << c.sd;
    const PeakResult& p = peaks[0];
    double inside = 0, total = 0;
    for (int i = 0; i < n; ++i) {
      const double x = (i - centre) / c.sd, y = c.h * std::exp(-0.5 * x * x);
      total += y;
      if (i >= p.lStart && i <= p.lEnd) inside += y;
    }
    const int offset = t.e.apexIndexOf(p) - centre;
    std::printf(
        "[area] period %d ms sd %.0f samples height %.2f mV: start %.2f sd, end %.2f sd, "
        "apex %+d, %.3f %% of the true area inside\n",
        c.period, c.sd, c.h, (centre - p.lStart) / c.sd, (p.lEnd - centre) / c.sd, offset,
        100.0 * inside / total);
    EXPECT_LE(std::abs(offset), 0.05 * c.sd);
    EXPECT_GT(inside / total, 0.9);
  }
}

// A fused pair: one baseline, a drop line at the valley, codes BV and VB.
TEST(Detection, FusedPairSplitsAtTheValley) {
  const std::vector<float> v = Chromatogram(2000).gauss(1200, 30, 5).gauss(1300, 30, 4).v;
  Engine t(v);
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  int valley = 1200;
  for (int i = 1200; i <= 1300; ++i)
    if (v[i] < v[valley]) valley = i;
  EXPECT_EQ(peaks[0].lEnd, valley);
  EXPECT_EQ(peaks[1].lStart, valley);
  EXPECT_EQ(t.e.apexIndexOf(peaks[0]), 1200);
  EXPECT_STREQ(peaks[0].szType, "BV");
  EXPECT_STREQ(peaks[1].szType, "VB");
  ASSERT_EQ(t.e.m_mapVBaseLine.size(), 1u);
  const BaseLine& drop = t.e.m_mapVBaseLine.begin()->second;
  EXPECT_EQ(drop.lStart, valley);
  EXPECT_FLOAT_EQ(drop.fStartValue, v[valley]);
  // The common baseline runs from the first start to the second end; the drop ends on it.
  const BaseLine common{peaks[0].lStart, peaks[1].lEnd, peaks[0].fStartValue, peaks[1].fEndValue};
  EXPECT_NEAR(drop.fEndValue, common.valueAt(valley), 1e-6);
}

// Boundary refinement over flank maps, worked by hand (width 20 samples, value step 0.5).
TEST(Detection, BoundaryRefinementByHand) {
  std::vector<float> v(300, 0.0f);
  Engine t(v);
  // Start: lowest point 10; 40 is farther than the allowance of 20 and becomes the start;
  // 45 + 20 lies beyond the top index 60, which ends the walk.
  CPeakProcess::FlankMap rising{{0.0f, 10}, {0.5f, 40}, {1.0f, 45}, {5.0f, 60}};
  EXPECT_EQ(t.e.ComputePeakStart(0, rising, true), 40);
  EXPECT_EQ(t.e.ComputePeakStart(7, {}, true), 7);
  // End: the lowest point 110; 105 lies within the allowance, so 110 stays.
  EXPECT_EQ(t.e.ComputePeakEnd(100, {{0.0f, 110}, {0.5f, 105}}, true), 110);
  // A point 95 samples before it is far away and takes over.
  EXPECT_EQ(t.e.ComputePeakEnd(100, {{0.0f, 200}, {0.5f, 105}}, true), 105);
  // A point after the current result always counts as far away.
  EXPECT_EQ(t.e.ComputePeakEnd(100, {{0.0f, 110}, {0.5f, 115}}, true), 115);
}

TEST(Detection, ExtremeSearches) {
  std::vector<float> v{5, 4, 3, 3, 4, 6, 2, 2, 7, 9};
  Engine t(v);
  EXPECT_EQ(t.e.FindValleyAfter(0, 5), 2);  // equal values keep the earliest
  EXPECT_EQ(t.e.FindApexAfter(0, 100), 9);  // clamped to the last sample
  EXPECT_EQ(t.e.FindValleyAfter(20, 30), 20);
  EXPECT_EQ(t.e.FindValleyBefore(0, 7), 6);  // equal values move it earlier
  EXPECT_EQ(t.e.FindApexBefore(0, 5), 5);    // result still b: no negative range, so kept
  // When the backward search finds nothing better than b it looks forward from b instead.
  EXPECT_EQ(t.e.FindValleyBefore(4, 5), 6);
}

TEST(Detection, ApexTooCloseToAnEndIsNotAccepted) {
  // Width 20 samples: the apex (200) must lie more than 5 samples inside both ends. The shortest
  // span that can hold such an apex is 12 samples; shorter ones are refused unmeasured.
  struct Case {
    int start, end, accepted;
  };
  for (const Case c : {Case{194, 206, 1}, Case{195, 206, 0}, Case{194, 205, 0}, Case{100, 205, 0},
                       Case{100, 300, 1}, Case{106, 294, 1}}) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    Engine t(Chromatogram(400).gauss(200, 20, 10).v);
    PeakResult candidate, pending;
    candidate.lPositive = 1;
    EXPECT_EQ(t.e.AcceptPeak(candidate, c.start, c.end, c.start, 200, pending), c.accepted);
    EXPECT_EQ(t.e.m_vPeaks.size(), static_cast<std::size_t>(c.accepted));
    // A refused candidate keeps its bounds: it is held back and tried again.
    EXPECT_EQ(candidate.lStart, c.start);
    EXPECT_EQ(candidate.lEnd, c.end);
  }
}

TEST(Detection, FallingHalfFreshFromTheScanTakesItsFrontBack) {
  // 194..300 and 196..300 hold the apex, but start high up the peak (over 9.5 of its 10): no
  // valley. Alone they are refused as a change of level; fresh from the scan, with nothing held
  // back or listed before, the peak is listed whole from the foot of its front, where the
  // Gaussian stands below 1 % of its height (3.03 deviations out: before sample 140).
  for (const int start : {194, 196}) {
    SCOPED_TRACE(start);
    Engine t(Chromatogram(400).gauss(200, 20, 10).v);
    PeakResult candidate, pending;
    candidate.lPositive = 1;
    EXPECT_EQ(t.e.AcceptPeak(candidate, start, 300, start, 200, pending), 1);
    ASSERT_EQ(t.e.m_vPeaks.size(), 1u);
    EXPECT_LT(t.e.m_vPeaks[0].lStart, 140);
    EXPECT_EQ(t.e.m_vPeaks[0].lEnd, 300);
  }
  // A rise held back before it is the scan's to join (the candidate is refused and the two are
  // tried together), not this rule's.
  Engine t(Chromatogram(400).gauss(200, 20, 10).v);
  PeakResult candidate, pending;
  candidate.lPositive = pending.lPositive = 1;
  pending.lStart = 40;
  pending.lEnd = 60;
  pending.fStartValue = pending.fEndValue = 0.0f;
  EXPECT_EQ(t.e.AcceptPeak(candidate, 196, 300, 196, 200, pending), 0);
  EXPECT_TRUE(t.e.m_vPeaks.empty());
}

TEST(Detection, OverRangeEndIsNotAcceptedAndTakesThePendingStart) {
  std::vector<float> v = Chromatogram(400).gauss(200, 20, 10).v;
  v[300] = 1200.0f;
  Engine t(v);
  PeakResult c, pending;
  pending.lStart = 50;
  pending.lEnd = 120;
  pending.fStartValue = 0.25f;
  pending.lPositive = 1;
  c.lPositive = 1;
  EXPECT_EQ(t.e.AcceptPeak(c, 150, 300, 150, 200, pending), 0);
  EXPECT_EQ(c.lStart, 50);
  EXPECT_FLOAT_EQ(c.fStartValue, 0.25f);
}

TEST(Detection, JoinGapDependsOnThePeriod) {
  // Two candidates whose boundary values agree: joined when the gap is under the join gap.
  struct Case {
    int period, gap;
    bool joined;
  };
  for (const Case c : {Case{50, 79, true}, Case{50, 80, false}, Case{100, 39, true},
                       Case{100, 40, false}, Case{20, 199, true}}) {
    // Narrow peaks: both boundary values are exactly 0.
    Engine t(Chromatogram(3000).gauss(500, 8, 10).gauss(1500, 8, 10).v, c.period);
    PeakResult first, none;
    first.lPositive = 1;
    ASSERT_EQ(t.e.AcceptPeak(first, 400, 600, 400, 500, none), 1);
    PeakResult second, none2;
    second.lPositive = 1;
    t.e.AcceptPeak(second, 600 + c.gap, 1600, 600 + c.gap, 1500, none2);
    ASSERT_EQ(t.e.m_vPeaks.size(), 2u) << c.period << " " << c.gap;
    EXPECT_EQ(t.e.m_vPeaks[1].lStart == 600, c.joined) << c.period << " " << c.gap;
  }
}

TEST(Detection, LockAndStopTime) {
  const std::vector<float> v = Chromatogram(3000).gauss(500, 20, 10).gauss(2000, 20, 10).v;
  Engine lock(v);  // 50 ms: sample 1000 is 0.8333 min
  lock.method.LockTime = 0.8f;
  ASSERT_EQ(lock.run().m_vPeaks.size(), 1u);
  EXPECT_EQ(lock.e.apexIndexOf(lock.e.m_vPeaks[0]), 2000);
  Engine stop(v);
  stop.method.StopTime = 0.8f;
  ASSERT_EQ(stop.run().m_vPeaks.size(), 1u);
  EXPECT_EQ(stop.e.apexIndexOf(stop.e.m_vPeaks[0]), 500);
}

TEST(Detection, NegativePeaksOnlyInsideTheirRange) {
  // A positive peak at 500, a negative one at 1400, and a negative dip at 300 outside the range.
  const std::vector<float> v =
      Chromatogram(2000).gauss(500, 20, 10).gauss(1400, 30, -5).gauss(200, 20, -5).v;
  Engine t(v);
  t.event(17, 0.9f, 1.5f);  // samples 1080..1800
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].lPositive, 1);
  // The negative-peak event measures the peaks again on their pieces; the positive peak starts
  // in the dip, so its apex above that sloped piece may lie one sample early.
  EXPECT_NEAR(t.e.apexIndexOf(peaks[0]), 500, 1);
  EXPECT_EQ(peaks[1].lPositive, 0);
  EXPECT_EQ(t.e.apexIndexOf(peaks[1]), 1400);
  Engine none(v);  // without the event no negative peak is looked for
  ASSERT_EQ(none.run().m_vPeaks.size(), 1u);
  EXPECT_EQ(none.e.m_vPeaks[0].lPositive, 1);
}

TEST(Detection, NoisyDriftingBaseline) {
  const std::vector<float> v = Chromatogram(12000)
                                   .gauss(2000, 40, 20)
                                   .gauss(5000, 60, 8)
                                   .gauss(9000, 50, 30)
                                   .drift(0.00005)
                                   .noise(0.002, 3)
                                   .v;
  Engine t(v);
  t.method.MinArea = 500.0f;  // noise peaks stay below this
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const int expected[] = {2000, 5000, 9000};
    EXPECT_NEAR(t.e.apexIndexOf(peaks[k]), expected[k], 10);
    EXPECT_LT(peaks[k].lStart, expected[k] - 2 * 40);
    EXPECT_GT(peaks[k].lEnd, expected[k] + 2 * 40);
  }
}

// A rising flank narrower than one width starts at its lowest point, the one the walk over the
// ordered points settles on at once; wider flanks take the walk. Flanks of tied values, both
// zeros and damaged samples, spread over a little less or a little more than the width.
TEST(Detection, NarrowRisingFlankStartsAtItsLowestPoint) {
  Engine t(std::vector<float>(100, 0.0f), 20);
  const int w = t.e.GetWidthInSamples(0);
  ASSERT_EQ(w, 50);
  const float values[] = {-0.0f, 0.0f, 1.0f, 1.0f, 2.5f, -3.0f, std::nanf("")};
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> pick(0, 6), count(1, 12), step(0, 9);
  for (int trial = 0; trial < 3000; ++trial) {
    CPeakProcess::FlankPoints rising(true);
    int index = 1000, first = -1, last = -1;
    const int n = count(gen);
    for (int k = 0; k < n; ++k) {
      const float x = values[pick(gen)];
      rising.put(x, index);
      if (x == x) {
        if (first < 0) first = index;
        last = index;
      }
      index += step(gen);
    }
    SCOPED_TRACE(trial);
    const auto lowest = rising.lowestWithin(w);
    if (first < 0 || last - first >= w) {
      EXPECT_FALSE(lowest);
      continue;
    }
    ASSERT_TRUE(lowest);
    EXPECT_EQ(*lowest, t.e.ComputePeakStart(first, rising.ordered(), true));
  }
}

// With thresholds constant over the run the detector scans a block at a time over bit tables; a
// time-programmed threshold (here a disabled one, which changes no threshold) makes it test
// sample by sample. Both must find the same candidates, down to the last bit, on long noise (a
// candidate every few dozen samples, some of them across each block edge), around damaged and
// over-range samples, beside negative ranges, and with a peak still open at the end of the run.
// After detection a small peak of the noise between two peaks is the noise of their valley: the
// two meet at its lowest point. One whose ends stand level with each other and far above that
// point is the flat top of a shoulder rising out of the valley: it stays, down to that point.
TEST(Detection, ASmallPeakOnAShouldersTopIsNoNoiseOfTheValley) {
  // 50 ms samples, 10 uV of noise: a 31 mV peak, then a 0.57 mV shoulder 6 deviations after it on
  // the front of a 112 mV peak.
  const std::vector<float> v = Chromatogram(1700, 1.0f)
                                   .gauss(800, 33, 30.7)
                                   .gauss(1004, 35, 0.571)
                                   .gauss(1165, 36, 111.9)
                                   .noise(0.01, 7)
                                   .v;
  const auto afterDetection = [&](int s, int e) {
    Engine t(v, 50, Engine::AsOpened{});
    const auto peak = [&](int a, int b) {
      PeakResult p;
      p.lStart = a;
      p.lEnd = b;
      p.fStartValue = v[a];
      p.fEndValue = v[b];
      p.lPositive = 1;
      const auto top = std::max_element(v.begin() + a, v.begin() + b + 1) - v.begin();
      p.fRetTime = static_cast<float>(top) * t.e.minutesPerSample();
      p.fHeight = v[top];
      return p;
    };
    // The first peak ends before the valley; the small one lies at s..e, the big one starts at e.
    t.e.m_vPeaks = {peak(653, 905), peak(s, e), peak(e, 1368)};
    t.e.keepTailsWhole();
    return t.e.m_vPeaks;
  };
  const auto lowest = [&](int a, int b) {
    return static_cast<int>(std::min_element(v.begin() + a + 1, v.begin() + b + 1) - v.begin());
  };
  // On the shoulder's top.
  std::vector<PeakResult> peaks = afterDetection(990, 1020);
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_EQ(peaks[0].lEnd, lowest(905, 1020));
  EXPECT_EQ(peaks[1].lStart, peaks[0].lEnd);
  EXPECT_EQ(peaks[1].lEnd, 1020);
  EXPECT_EQ(peaks[2].lStart, 1020);
  // At the valley's bottom.
  peaks = afterDetection(915, 930);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].lEnd, lowest(905, 930));
  EXPECT_EQ(peaks[1].lStart, peaks[0].lEnd);
}

// A hump of the baseline twelve times as wide as the peaks on it: the noise may join its rise and
// its short fall into the valley before the next peak into one candidate, whose own rise (twice
// its fall) lies on the hump's crest. That crest bends down all the way from its start to its top
// and is no peak; a peak whose start lies as far out on the crest keeps it, and so does the peak
// after the crest once the crest is gone. The same for a dip with negative peaks in it, and for a
// hump a quarter as high, whose crest bends too little in any one part of it to clear the noise
// alone; a small peak on that gentle crest, 50 times the noise, stays.
TEST(Detection, TheCrestOfABroadHumpIsNoPeak) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, int>> found;  // bounds after detection
    std::vector<int> kept;                   // the starts left
    float small = 0.0f;                      // a peak on the crest at 1800 (deviation 40)
  };
  const Row rows[] = {
      {"crest sharing its fall with the next peak", {{1532, 1926}, {1926, 2300}}, {1926}},
      {"peak with its start far out on the crest, sharing its end",
       {{1700, 2300}, {2300, 2700}},
       {1700, 2300}},
      {"peak before the hump, free on both sides", {{560, 880}}, {560}},
      {"small peak on the crest, free on both sides", {{1640, 1960}}, {1640}, 1.0f},
  };
  for (const float hump : {40.0f, 10.0f}) {
    for (const float sign : {1.0f, -1.0f}) {
      for (const Row& row : rows) {
        // 100 ms samples, 20 uV of noise: a hump (deviation 480 samples) at 1800, 15 mV peaks
        // (deviation 40) at 720 and 2040.
        std::vector<float> v = Chromatogram(5400, 1.0f)
                                   .gauss(1800, 480, hump)
                                   .gauss(1800, 40, row.small)
                                   .gauss(720, 40, 15)
                                   .gauss(2040, 40, 15)
                                   .noise(0.02, 11)
                                   .v;
        for (float& x : v) x *= sign;
        SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(static_cast<int>(hump)) +
                     " mV hump" + (sign > 0 ? "" : ", negative"));
        Engine t(v, 100, Engine::AsOpened{});
        for (const auto& [a, b] : row.found) {
          PeakResult p;
          p.lStart = a;
          p.lEnd = b;
          p.fStartValue = v[a];
          p.fEndValue = v[b];
          p.lPositive = sign > 0 ? 1 : 0;
          const auto top = std::max_element(v.begin() + a, v.begin() + b + 1,
                                            [&](float x, float y) { return sign * x < sign * y; }) -
                           v.begin();
          p.fRetTime = static_cast<float>(top) * t.e.minutesPerSample();
          p.fHeight = v[top];
          t.e.m_vPeaks.push_back(p);
        }
        t.e.dropBaselineCrests();
        std::vector<int> starts;
        for (const PeakResult& p : t.e.m_vPeaks) starts.push_back(p.lStart);
        EXPECT_EQ(starts, row.kept);
      }
    }
  }
}

TEST(Detection, BlockScanFindsWhatTheSampleScanFinds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* name;
    int n;
    std::vector<std::pair<int, float>> set;  // samples overwritten after the noise
    bool negativeRange;
    double lastApex;
    bool quantized = false;  // whole microvolts: many equal values
  };
  const Row rows[] = {
      {"noise", 400000, {}, false, 4000},
      {"damaged", 9000, {{2047, nan}, {2048, nan}, {3000, 1500.0f}, {3001, 1e30f}}, false, 6000},
      {"over range", 7000, {{4096, 2000.0f}, {4097, 2100.0f}, {4098, 2000.0f}}, false, 4096},
      {"negative range", 9000, {}, true, 6100},
      {"open at the end", 5000, {}, false, 4990},
      {"short", 150, {}, false, 75},
      {"whole microvolts", 100000, {}, false, 50000, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Chromatogram c(row.n);
    // The first peak falls across the edge of the first block (sample 2049).
    c.gauss(row.n > 3000 ? 2030.0 : row.n / 5.0, 30, 2)
        .gauss(row.n / 2.0, 60, -0.5)
        .gauss(row.lastApex, 25, 1);
    c.noise(0.005, static_cast<unsigned>(row.n));
    for (const auto& [i, x] : row.set) c.v[static_cast<std::size_t>(i)] = x;
    if (row.quantized)
      for (float& x : c.v) x = std::round(x * 1000.0f) / 1000.0f;
    const auto integrate = [&](bool sampleBySample) {
      Engine t(c.v, 20);
      if (row.negativeRange) t.event(17, 1.3f, 1.7f);
      if (sampleBySample) t.event(1, 0.0f, 1000.0f, 1.0f, 0);
      // The peaks as detected, before the rejection passes thin them out: a wrong flank point
      // or bound anywhere shows.
      t.e.DetectPeaks(0, 0, 0);
      return t.e.m_vPeaks;
    };
    const std::vector<PeakResult> blocks = integrate(false), samples = integrate(true);
    ASSERT_GT(blocks.size(), 0u);
    ASSERT_EQ(blocks.size(), samples.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(blocks[k].lStart, samples[k].lStart);
      EXPECT_EQ(blocks[k].lEnd, samples[k].lEnd);
      EXPECT_EQ(blocks[k].lPositive, samples[k].lPositive);
      EXPECT_EQ(std::memcmp(&blocks[k].fArea, &samples[k].fArea, sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(&blocks[k].fHeight, &samples[k].fHeight, sizeof(float)), 0);
    }
  }
}

TEST(Detection, ScanDetector) {
  // Wavelength scan: any rise above MinHeight (used as it stands) over the first sample.
  std::vector<float> v{0, 1, 3, 30, 12, 5, 4, 4, 6, 50, 20, 1};
  Engine t(v, Engine::Scan{});
  t.method.MinHeight = 10.0f;
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].lStart, 0);
  EXPECT_EQ(peaks[0].lEnd, 7);  // falls until sample 7, whose successor is not higher
  EXPECT_EQ(peaks[1].lStart, 7);
  EXPECT_EQ(peaks[1].lEnd, 11);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Worked by hand at 1 s per sample: width 1 sample, slope threshold 0.1 mV/min, five-sample
// flat span. A triangle: the start is the last zero before the rise, the end the first zero
// after the fall (the flat test closes the peak at sample 13).
TEST(DetectionByHand, Triangle) {
  test::Engine t({0, 0, 0, 1, 2, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000);
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 1u);
  const PeakResult& p = peaks[0];
  EXPECT_EQ(p.lStart, 2);
  EXPECT_EQ(t.e.apexIndexOf(p), 5);
  EXPECT_EQ(p.lEnd, 8);
  EXPECT_FLOAT_EQ(p.fHeight, 3.0f);
  EXPECT_NEAR(p.fArea * 60000.0f, 9000.0f, 0.01f);  // 9 mV x 1 s
  EXPECT_NEAR(p.fHalfWidth * 60.0f, 3.0f, 1e-4f);   // level 1.5 crossed at 4 and 7
  EXPECT_STREQ(p.szType, "BB");
  EXPECT_TRUE(t.e.m_mapVBaseLine.empty());
}

// Two triangles meeting in a valley at sample 7 (value 1): one baseline at zero, a drop line
// from 1 down to 0 at the valley, codes BV and VB.
TEST(DetectionByHand, TwoTrianglesInAValley) {
  test::Engine t({0, 0, 0, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000);
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].lStart, 2);
  EXPECT_EQ(t.e.apexIndexOf(peaks[0]), 5);
  EXPECT_EQ(peaks[0].lEnd, 7);
  EXPECT_EQ(peaks[1].lStart, 7);
  EXPECT_EQ(t.e.apexIndexOf(peaks[1]), 10);
  EXPECT_EQ(peaks[1].lEnd, 14);
  EXPECT_STREQ(peaks[0].szType, "BV");
  EXPECT_STREQ(peaks[1].szType, "VB");
  EXPECT_FLOAT_EQ(peaks[0].fHeight, 3.0f);
  EXPECT_FLOAT_EQ(peaks[1].fHeight, 4.0f);
  EXPECT_NEAR(peaks[0].fArea * 60000.0f, 8500.0f, 0.01f);
  EXPECT_NEAR(peaks[1].fArea * 60000.0f, 15500.0f, 0.01f);
  ASSERT_EQ(t.e.m_mapVBaseLine.size(), 1u);
  EXPECT_EQ(t.e.m_mapVBaseLine.at(7), (BaseLine{7, 7, 1.0f, 0.0f}));
  EXPECT_EQ(t.e.m_mapBaseLine.at({2, 7}), (BaseLine{2, 7, 0.0f, 0.0f}));
  EXPECT_EQ(t.e.m_mapBaseLine.at({7, 14}), (BaseLine{7, 14, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The small services of the on-line detector and the manual events.
struct ServiceFixture : ::testing::Test {
  test::Engine t{std::vector<float>(200, 0.0f), 1000};
  PeakResult peak(int s, int e, float sv, float ev, float h) {
    PeakResult p;
    p.lStart = s;
    p.lEnd = e;
    p.fStartValue = sv;
    p.fEndValue = ev;
    p.fHeight = h;
    p.lPositive = 1;
    return p;
  }
};

TEST_F(ServiceFixture, JoinedToLastPeak) {
  EXPECT_EQ(t.e.IsJoinedToLastPeak(peak(10, 20, 1, 0, 1)), 0);  // no peaks yet
  t.e.m_vPeaks.push_back(peak(0, 10, 0, 1.0f, 2));
  // Ratio 0.9 > 0.8, same value at the join, gap 0 (under 2 s): joined, falling side -1.
  EXPECT_EQ(t.e.IsJoinedToLastPeak(peak(10, 20, 1.0f, 0.1f, 1)), -1);
  EXPECT_EQ(t.e.IsJoinedToLastPeak(peak(10, 20, 1.0f, 1.9f, 1)), 1);
  EXPECT_EQ(t.e.IsJoinedToLastPeak(peak(10, 20, 1.0f, 0.5f, 1)), 0);    // ratio 0.5
  EXPECT_EQ(t.e.IsJoinedToLastPeak(peak(12, 20, 1.0f, 0.1f, 1)), 0);    // 2 samples = 2 s
  EXPECT_EQ(t.e.IsJoinedToLastPeak(peak(10, 20, 1.003f, 0.1f, 1)), 0);  // values apart
  t.e.ExtendLastPeak(peak(10, 30, 0, 0.5f, 1));
  EXPECT_EQ(t.e.m_vPeaks.back().lEnd, 30);
  EXPECT_FLOAT_EQ(t.e.m_vPeaks.back().fEndValue, 0.5f);
}

TEST_F(ServiceFixture, RangeDirection) {
  for (int i = 50; i <= 60; ++i) t.e.m_vSamples[i] = -static_cast<float>(5 - std::abs(i - 55));
  EXPECT_FALSE(t.e.rangeIsPositive(40, 70));
  for (int i = 100; i <= 110; ++i) t.e.m_vSamples[i] = static_cast<float>(5 - std::abs(i - 105));
  EXPECT_TRUE(t.e.rangeIsPositive(95, 115));
}

TEST_F(ServiceFixture, FreeRangeClip) {
  t.e.m_vPeaks = {peak(10, 20, 0, 0, 1), peak(30, 40, 0, 0, 1), peak(60, 70, 0, 0, 1)};
  int a = 35, b = 65;  // reversed ends are ordered first
  EXPECT_FALSE(t.e.clipToFreeRange(b, a));
  EXPECT_EQ(b, 40);
  EXPECT_EQ(a, 60);
  a = 32;
  b = 38;
  EXPECT_FALSE(t.e.clipToFreeRange(a, b));  // inside a peak but not reaching its end
  a = 32;
  b = 40;
  EXPECT_TRUE(t.e.clipToFreeRange(a, b));  // the peak covers the range up to its end
}

TEST_F(ServiceFixture, FusedDirection) {
  t.e.m_vPeaks = {peak(10, 20, 0, 0.5f, 2), peak(20, 30, 0.5f, 0, 1), peak(60, 70, 0, 0, 1)};
  for (const PeakResult& p : t.e.m_vPeaks)
    t.e.m_mapBaseLine[{p.lStart, p.lEnd}] = BaseLine{p.lStart, p.lEnd, 0, 0};
  EXPECT_EQ(t.e.FusedDirection(1), -1);  // ratio 0.5, joined to its left neighbour
  EXPECT_EQ(t.e.FusedDirection(0), 1);   // ratio 0.25, joined to its right neighbour
  EXPECT_EQ(t.e.FusedDirection(2), 0);   // ratio 0
  t.e.m_mapBaseLine[{20, 30}] = BaseLine{20, 30, 0, 0.1f};  // baseline pieces of other slopes
  EXPECT_EQ(t.e.FusedDirection(1), 0);
}

TEST_F(ServiceFixture, DropLineHelpers) {
  t.e.m_vPeaks = {peak(10, 20, 0, 1, 2), peak(20, 30, 1, 0, 2)};
  t.e.m_mapBaseLine[{10, 20}] = BaseLine{10, 20, 0, 0};
  t.e.m_mapBaseLine[{20, 30}] = BaseLine{20, 30, 0, 0};
  t.e.m_mapVBaseLine[20] = BaseLine{20, 20, 1, 0};
  int flags = 0, first = 0, last = 0;
  t.e.GetRunExtent(1, flags, first, last);
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  EXPECT_TRUE(t.e.EndIsValley(0, true));
  EXPECT_FALSE(t.e.EndIsValley(0, false));
  EXPECT_EQ(t.e.RemoveNearestVBaseLine(1, 29), 20);  // the end has none: the start loses it
  EXPECT_EQ(t.e.RemoveNearestVBaseLine(1, 29), 0);
  EXPECT_EQ(t.e.RemoveNearestVBaseLine(5, 29), 0);
}

TEST_F(ServiceFixture, DriftLine) {
  t.method.Drift = 600.0f;  // uV/min: 0.01 mV per 1 s sample
  PeakResult p = peak(0, 10, 0, 0.09f, 1);
  EXPECT_TRUE(t.e.IsUnderDrift(0, 0.0f, p));  // the line reaches 0.1 at sample 10
  p.fEndValue = 0.11f;
  EXPECT_FALSE(t.e.IsUnderDrift(0, 0.0f, p));
}

}  // namespace
}  // namespace kv
