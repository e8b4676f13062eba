// Thresholds in force at a time and the small tests built on them.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/engine_fixture.h"

namespace kv {
namespace {

using test::Chromatogram;
using test::Engine;

// A Gaussian's width at half height, in standard deviations: 2 sqrt(2 ln 2).
constexpr double kHalfWidthPerSd = 2.3548200450309493;

TEST(Thresholds, VariableParameterTimeHalvesSlopeAndDoublesWidth) {
  Engine t(std::vector<float>(100, 0.0f));
  t.method.VarParamTime = 2.0f;
  struct Case {
    float t, slope, width;
  };
  for (const Case c :
       {Case{1.9f, 0.1f, 1.0f}, Case{2.0f, 0.05f, 2.0f}, Case{3.9f, 0.05f, 2.0f},
        Case{4.0f, 0.025f, 4.0f}, Case{7.9f, 0.025f, 4.0f}, Case{8.0f, 0.0125f, 8.0f}}) {
    EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(c.t), c.slope) << c.t;
    EXPECT_FLOAT_EQ(t.e.GetWidthThreshold(c.t) * 60.0f, c.width) << c.t;
  }
  EXPECT_TRUE(t.e.HasVariableParamTime());
  t.method.VarParamTime = 0.0f;  // off for the thresholds, yet "set" for the detector
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(5.0f), 0.1f);
  EXPECT_TRUE(t.e.HasVariableParamTime());
}

TEST(Thresholds, SlopeZeroAndTailThresholds) {
  Engine t(std::vector<float>(100, 0.0f));
  t.method.Slope = 0.0f;
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(0.0f), 0.1f);
  EXPECT_FLOAT_EQ(t.e.GetTailThreshold(0.5f), 0.0f);
  EXPECT_FLOAT_EQ(t.e.GetTailThreshold(0.64f), 5.0f);
  t.method.Slope = 100.0f;
  struct Case {
    int mode;
    float w, expected;
  };
  for (const Case c : {Case{0, 0.03f, 320}, Case{0, 0.1f, 80}, Case{0, 0.5f, 20}, Case{0, 0.7f, 5},
                       Case{2, 0.03f, 1280}, Case{2, 0.1f, 320}, Case{2, 0.5f, 80},
                       Case{2, 0.7f, 5}, Case{1, 0.03f, 160}}) {
    t.method.TailMode = c.mode;
    EXPECT_FLOAT_EQ(t.e.GetTailThreshold(c.w), c.expected) << c.mode << " " << c.w;
  }
}

TEST(Thresholds, TimedEvents) {
  Engine t(std::vector<float>(100, 0.0f));
  t.event(2, 1.0f, 2.0f, 0.0f);      // value 0 gives 0.1
  t.event(2, 3.0f, 4.0f, 0.5f);      // used as it stands, not scaled
  t.event(2, 3.5f, 5.0f, 0.7f);      // overlaps: the earlier row wins
  t.event(4, 0.0f, 9.0f, 99.0f, 0);  // disabled
  t.event(5, 1.0f, 5.0f, 3.0f);      // does not cover time 0: no effect
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(1.5f), 0.1f);
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(3.7f), 0.5f);
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(4.5f), 0.7f);
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(2.5f), 0.1f);  // the method's 100 uV/min
  EXPECT_FLOAT_EQ(t.e.GetMinAreaThreshold(1.0f), 10.0f);
  EXPECT_EQ(t.e.GetEventsOfType(4), std::vector<int>{3});  // listed although disabled
  EXPECT_FLOAT_EQ(t.e.GetLockTime(), 0.0f);
  t.event(5, 0.0f, 5.0f, 2.0f);
  EXPECT_FLOAT_EQ(t.e.GetLockTime(), 2.0f);
  EXPECT_TRUE(t.e.IsBeforeLockTime(1.9f));
  t.method.UseHandEvents = 0;
  EXPECT_FLOAT_EQ(t.e.GetSlopeThreshold(3.7f), 0.1f);
}

TEST(Thresholds, DropEventIsStrictInsideItsSamples) {
  Engine t(std::vector<float>(1000, 0.0f), 60);  // 0.001 min per sample
  t.event(7, 0.1f, 0.2f);                        // samples 100..200
  EXPECT_FALSE(t.e.IsInDropEvent(0.1f));
  EXPECT_TRUE(t.e.IsInDropEvent(0.101f));
  EXPECT_TRUE(t.e.IsInDropEvent(0.199f));
  EXPECT_FALSE(t.e.IsInDropEvent(0.2f));
}

TEST(Thresholds, WidthInSamples) {
  Engine t(std::vector<float>(10, 0.0f), 50);
  EXPECT_EQ(t.e.GetWidthInSamples(0), 20);
  t.method.MinWidth = 0.0f;
  EXPECT_EQ(t.e.GetWidthInSamples(0), 20);
  t.method.MinWidth = 2.0f;
  t.method.Resolution = 0.0f;  // counts as 1
  EXPECT_EQ(t.e.GetWidthInSamples(0), 40);
  CPeakProcess bare;
  EXPECT_EQ(bare.GetWidthInSamples(0), 50);
}

TEST(Thresholds, PassesMinimums) {
  Engine t(std::vector<float>(10, 0.0f), 60);
  PeakResult p;
  p.lStart = 0;
  p.lEnd = 10;
  p.fHalfWidth = 1.0f;
  p.fArea = 10.0f / 60000.0f;  // exactly the minimum area
  p.fHeight = 0.010f;          // exactly the minimum height
  EXPECT_TRUE(t.e.PassesMinimums(p, false, true));
  p.fHeight = 0.0099f;
  EXPECT_FALSE(t.e.PassesMinimums(p, false, true));
  p.fHeight = 0.02f;
  p.fHalfWidth = 0.5f / 60.0f;  // narrower than 1 s
  EXPECT_FALSE(t.e.PassesMinimums(p, false, true));
  EXPECT_TRUE(t.e.PassesMinimums(p, false, false));
  // Chord subtraction: ends at 0.01 take the height down to 0.01.
  p.fStartValue = p.fEndValue = 0.01f;
  p.fArea = 1.0f;
  EXPECT_TRUE(t.e.PassesMinimums(p, true, false));
  p.fStartValue = p.fEndValue = 0.015f;
  EXPECT_FALSE(t.e.PassesMinimums(p, true, false));
}

TEST(Thresholds, FitLineRange) {
  std::vector<float> v;
  for (int i = 0; i < 100; ++i) v.push_back(2.0f + 3.0f * static_cast<float>(i) * 0.001f);
  Engine t(v, 60);  // y = 2 + 3 x, x in minutes
  double a = 0, b = 0, r2 = 0;
  t.e.FitLineRange(0.01f, 0.05f, a, b, r2);
  EXPECT_NEAR(b, 3.0, 1e-3);
  EXPECT_NEAR(a, 2.0, 1e-4);
  EXPECT_NEAR(r2, 1.0, 1e-6);
  double a2 = 0, b2 = 0, r22 = 0;
  t.e.FitLineRange(0.05f, 0.01f, a2, b2, r22);  // reversed: the same range
  EXPECT_DOUBLE_EQ(a2, a);
  EXPECT_DOUBLE_EQ(b2, b);
  t.e.FitLineRange(0.02f, 0.02f, a, b, r2);  // one sample
  EXPECT_EQ(b, 1.0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(r2, 1.0);
  a = b = r2 = -7;
  t.e.FitLineRange(5.0f, 6.0f, a, b, r2);  // beyond the last sample: unchanged
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(r2, -7);
}

TEST(Thresholds, PeakIndexAt) {
  Engine t(std::vector<float>(100, 0.0f), 60);
  auto add = [&](int s, int apex, int e) {
    PeakResult p;
    p.lStart = s;
    p.lEnd = e;
    p.fRetTime = static_cast<float>(apex) * t.e.minutesPerSample();
    t.e.m_vPeaks.push_back(p);
  };
  EXPECT_EQ(t.e.PeakIndexAt(5, true), -1);
  add(10, 20, 30);
  add(40, 50, 60);
  EXPECT_EQ(t.e.PeakIndexAt(15, true), 0);  // rising half: that peak
  EXPECT_EQ(t.e.PeakIndexAt(25, true), 1);  // falling half: the next one
  EXPECT_EQ(t.e.PeakIndexAt(25, false), 0);
  EXPECT_EQ(t.e.PeakIndexAt(45, false), 0);  // rising half of peak 1: the previous one
  EXPECT_EQ(t.e.PeakIndexAt(35, true), 1);
  EXPECT_EQ(t.e.PeakIndexAt(35, false), 0);
  EXPECT_EQ(t.e.PeakIndexAt(70, true), 2);  // past the last peak
  EXPECT_EQ(t.e.PeakIndexAt(70, false), 1);
}

// The width at half height above the chord: on a baseline rising 80 mV/min the raw signal never
// falls back to half the height after the apex, and the noise at the top does not narrow it.
TEST(Thresholds, HalfWidthAboveTheBase) {
  struct Case {
    double risePerMin, noise;
    unsigned seed;
  };
  const int apex = 3000, sd = 250;
  for (const Case c : {Case{0, 0, 1}, Case{80, 0, 1}, Case{80, 0.02, 1}, Case{80, 0.02, 2},
                       Case{80, 0.02, 3}, Case{10, 0.02, 4}}) {
    Engine t(Chromatogram(6000, 1.0f)
                 .gauss(apex, sd, 15)
                 .drift(c.risePerMin / 3000.0)  // 20 ms samples
                 .noise(c.noise, c.seed)
                 .v,
             20);
    PeakResult p;
    p.lPositive = 1;
    p.lStart = apex - 4 * sd;
    p.lEnd = apex + 4 * sd;
    p.fStartValue = t.e.m_vSamples[p.lStart];
    p.fEndValue = t.e.m_vSamples[p.lEnd];
    const double samples = t.e.halfWidthAboveBase(p) / t.e.minutesPerSample();
    EXPECT_NEAR(samples, kHalfWidthPerSd * sd, 1.0) << c.risePerMin << " " << c.seed;
  }
}

// A clear peak half a sample wider at half height than the method's minimum width (sd 30 s is
// 70.645 s) is kept in every draw of the noise, one four samples narrower than it never.
TEST(Thresholds, ClearPeakAtTheMinimumWidth) {
  for (unsigned seed = 1; seed <= 12; ++seed)
    for (const float minWidth : {70.6f, 71.0f}) {
      Engine t(Chromatogram(4800, 1.0f).gauss(2400, 300, 100).noise(0.05, seed).v, 100);
      t.method.MinWidth = minWidth;
      t.method.MinHeight = 5000.0f;
      const auto& peaks = t.run().m_vPeaks;
      if (minWidth > kHalfWidthPerSd * 30.0) {
        EXPECT_TRUE(peaks.empty()) << seed;
        continue;
      }
      ASSERT_EQ(peaks.size(), 1u) << seed;
      EXPECT_NEAR(t.e.apexIndexOf(peaks[0]), 2400, 30) << seed;
    }
}

}  // namespace
}  // namespace kv
