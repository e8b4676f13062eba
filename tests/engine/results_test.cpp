// Identification, quantitation with worked numbers, unit conversion, system evaluation on peaks
// known in closed form, and the accuracy of retention times and areas of isolated Gaussians.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include "data/src_file.h"
#include "tests/engine/engine_fixture.h"

namespace kv::test {
namespace {

ComponentRow row(const char* name, float rt, float f1 = 1.0f, float f2 = 0.0f, float istd = 0.0f,
                 float amount = 0.0f) {
  ComponentRow r(name);
  r.RetTime = rt;
  r.Window = 5.0f;
  r.Factor1 = f1;
  r.Factor2 = f2;
  r.IsIstd = istd;
  r.IstdAmount = amount;
  return r;
}

// Peaks made by hand: a name (empty: unidentified), a response in uV s (area basis) and in uV
// (height basis), and the factors identification would have copied.
struct Quant {
  AnalysisParam method = defaultMethod();
  CPeakProcess e;
  FakeHost host;
  explicit Quant(int periodMs = 50) {
    setUpEngine(e, EngineSetup().method(method).periodMs(periodMs).host(host));
  }
  void peak(const char* name, double areaResponse, float f1 = 1.0f, float f2 = 0.0f,
            double heightResponse = 0.0) {
    PeakResult p;
    p.setName(name);
    p.fArea = static_cast<float>(areaResponse / 60000.0);
    p.fHeight = static_cast<float>(heightResponse / 1000.0);
    p.fFactor1 = f1;
    p.fFactor2 = f2;
    p.lPositive = 1;
    e.m_vPeaks.push_back(p);
  }
  float content(int k) const { return e.m_vPeaks.at(static_cast<std::size_t>(k)).fContent; }
  float pct(int k) const { return e.m_vPeaks.at(static_cast<std::size_t>(k)).fAreaPct; }
  void compute(int quantMethod, int direction = 0) {
    method.QuantMethod = static_cast<std::uint8_t>(quantMethod);
    method.AdjustBasis = static_cast<std::uint8_t>(direction);
    e.ComputeResults();
  }
};

constexpr float kTol = 1e-3f;

// ---- Identification --------------------------------------------------------------------------

TEST(Identification, PercentWindowsAreTakenOfAtMostTwentyMinutes) {
  Quant q;
  struct Case {
    float rt, inside, outside;
  };
  // 5 %: at 15 min of 10 min (14.5 .. 15.5), at 25 min of 20 min (24 .. 26), at 8 min of 8 min.
  const Case cases[] = {{15.0f, 14.5f, 14.49f}, {15.0f, 15.5f, 15.51f}, {25.0f, 24.0f, 23.99f},
                        {25.0f, 26.0f, 26.01f}, {8.0f, 7.61f, 7.59f},   {8.0f, 8.39f, 8.41f}};
  for (const Case& c : cases) {
    const ComponentRow r = row("A", c.rt);
    bool before = false;
    EXPECT_TRUE(q.e.InWindow(c.inside, r, before)) << c.rt << " " << c.inside;
    EXPECT_FALSE(q.e.InWindow(c.outside, r, before)) << c.rt << " " << c.outside;
    EXPECT_EQ(before, c.outside < c.rt);
  }
  ComponentRow band = row("B", 5.0f);
  band.WindowKind = 1.0f;
  band.Window = 0.25f;  // minutes
  bool before = false;
  EXPECT_TRUE(q.e.InWindow(5.25f, band, before));
  EXPECT_FALSE(q.e.InWindow(5.26f, band, before));
}

TEST(Identification, NearestRowWinsAndDuplicatesFollowTheMethod) {
  // Gaussians at 1.0 and 1.05 min (1200 and 1260 samples at 50 ms) and one at 2.5 min.
  const std::vector<float> v =
      Chromatogram(4000).gauss(1200, 12, 10).gauss(1260, 12, 6).gauss(3000, 20, 5).v;
  Engine t(v);
  t.method.QuantMethod = 3;
  t.method.Components = {row("near", 1.0f, 2.0f, 0.5f), row("far", 1.08f, 3.0f), row("C", 2.5f)};
  t.method.Components[0].WindowKind = t.method.Components[1].WindowKind = 1.0f;
  t.method.Components[0].Window = t.method.Components[1].Window = 0.1f;
  t.run();
  ASSERT_EQ(t.e.peakCount(), 3);
  // The peak at 1.0 lies in both windows: the row whose time is closer names it.
  EXPECT_EQ(t.e.m_vPeaks[0].name(), "near");
  EXPECT_EQ(t.e.m_vPeaks[0].fFactor1, 2.0f);
  EXPECT_EQ(t.e.m_vPeaks[0].fFactor2, 0.5f);
  EXPECT_EQ(t.e.m_vPeaks[1].name(), "far");
  EXPECT_EQ(t.e.m_vPeaks[2].name(), "C");

  // One row over both peaks: only the nearer keeps the name, unless the method allows more.
  Engine one(v);
  one.method.Components = {row("X", 1.04f)};
  one.method.Components[0].WindowKind = 1.0f;
  one.method.Components[0].Window = 0.1f;
  one.run();
  EXPECT_EQ(one.e.m_vPeaks[0].name(), "");
  EXPECT_EQ(one.e.m_vPeaks[0].fFactor1, 1.0f);
  EXPECT_EQ(one.e.m_vPeaks[1].name(), "X");
  one.method.AllowSameComponent = 1;
  one.run();
  EXPECT_EQ(one.e.m_vPeaks[0].name(), "X");
  EXPECT_EQ(one.e.m_vPeaks[1].name(), "X");
}

TEST(Identification, FactorsByNameTakesTheLastRowOfThatName) {
  Quant q;
  q.method.Components = {row("A", 1.0f, 2.0f, 1.0f), row("B", 2.0f, 5.0f),
                         row("A", 3.0f, 4.0f, 3.0f)};
  PeakResult p;
  p.setName("A");
  EXPECT_TRUE(q.e.FactorsByName(p));
  EXPECT_EQ(p.fFactor1, 4.0f);
  EXPECT_EQ(p.fFactor2, 3.0f);
  p.setName("Z");
  EXPECT_FALSE(q.e.FactorsByName(p));
  EXPECT_EQ(p.fFactor1, 1.0f);
  EXPECT_EQ(p.fFactor2, 0.0f);
}

// The naming rule written out plainly, as a check on the indexed naming of a whole run: every row
// in table order for each peak, then every other peak for the duplicates.
void identifyByWalking(const CPeakProcess& e, std::vector<PeakResult>& peaks) {
  const AnalysisParam& m = *e.m_pParam;
  const std::vector<ComponentRow>& rows = m.Components;
  bool sorted = true;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].RetTime < rows[i - 1].RetTime) sorted = false;
  const auto unname = [](PeakResult& p) {
    p.setName("");
    p.fFactor1 = 1.0f;
    p.fFactor2 = 0.0f;
  };
  for (PeakResult& p : peaks) {
    unname(p);
    const ComponentRow* best = nullptr;
    for (const ComponentRow& r : rows) {
      bool before = false;
      if (e.InWindow(p.fRetTime, r, before) &&
          (!best || std::fabs(r.RetTime - p.fRetTime) < std::fabs(best->RetTime - p.fRetTime)))
        best = &r;
      if (sorted && before) break;
    }
    if (!best) continue;
    p.setName(std::string_view(best->CompName, strnlen(best->CompName, sizeof best->CompName)));
    p.fFactor1 = best->Factor1;
    p.fFactor2 = best->Factor2;
    if (m.AllowSameComponent) continue;
    const float mine = std::fabs(p.fRetTime - best->RetTime);
    for (PeakResult& q : peaks) {
      bool before = false;
      if (&q == &p || q.fRetTime == p.fRetTime || !e.InWindow(q.fRetTime, *best, before) ||
          q.name() != p.name())
        continue;
      if (mine < std::fabs(q.fRetTime - best->RetTime)) {
        unname(q);
      } else {
        unname(p);
        break;
      }
    }
  }
}

// Random component tables (sorted or not, equal times, rows equally far from a peak, overlapping,
// zero, reversed and not-a-number windows, both window kinds) against random peak lists ordered
// by start (touching peaks, equal and not-a-number retention times, names left from before).
TEST(Identification, NamingARunChoosesAsTheRowWalkDoes) {
  constexpr float kGrid = 1.0f / 64.0f;  // exact in floats, so that distances tie exactly
  const char* const names[] = {"A", "B", "C", "D", "E", ""};
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  std::mt19937 gen(2024);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  const auto chance = [&](int percent) { return pick(0, 99) < percent; };
  int named = 0;
  for (int run = 0; run < 600; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Quant q(20);
    const float dt = q.e.minutesPerSample();
    q.method.AllowSameComponent = static_cast<std::uint8_t>(pick(0, 1));

    // Peaks: non-decreasing times on the grid (now and then off it), bounds meeting between
    // neighbours so that touching peaks share a sample.
    const int peakCount = pick(0, run % 10 == 0 ? 400 : 40);
    std::vector<float> times;
    float t = static_cast<float>(pick(0, 200)) * kGrid;
    for (int k = 0; k < peakCount; ++k) {
      t += chance(15) ? 0.0f : static_cast<float>(pick(1, 120)) * kGrid;
      times.push_back(chance(5) ? t + static_cast<float>(pick(1, 99)) * 1e-6f : t);
    }
    for (int k = 0; k < peakCount; ++k) {
      PeakResult p;
      const auto at = [&](float x) { return static_cast<int>(x / dt); };
      p.lStart = k == 0 ? std::max(0, at(times[0]) - pick(0, 50)) : q.e.m_vPeaks.back().lEnd;
      p.lEnd = k + 1 < peakCount ? pick(at(times[k]), std::max(at(times[k]), at(times[k + 1])))
                                 : at(times[k]) + pick(1, 50);
      p.fRetTime = chance(3) ? nan : times[static_cast<std::size_t>(k)];
      p.setName(names[pick(0, 5)]);
      p.fFactor1 = 7.0f;
      q.e.m_vPeaks.push_back(p);
    }

    // Rows: times near the peaks (so that windows overlap and distances tie) or anywhere; half
    // the tables in time order.
    const int rowCount = pick(0, run % 10 == 5 ? 300 : 30);
    std::vector<ComponentRow>& rows = q.method.Components;
    for (int i = 0; i < rowCount; ++i) {
      ComponentRow r(names[pick(0, chance(5) ? 5 : 4)]);
      if (!times.empty() && chance(70))
        r.RetTime = times[static_cast<std::size_t>(pick(0, peakCount - 1))] +
                    static_cast<float>(pick(-20, 20)) * kGrid;
      else
        r.RetTime = static_cast<float>(pick(-50, 4000)) * kGrid;
      const int kind = pick(0, 9);
      r.WindowKind = kind < 4 ? 0.0f : kind < 8 ? 1.0f : kind == 8 ? 1.7f : 2.0f;
      const int w = pick(0, 19);
      r.Window = w == 0   ? 0.0f
                 : w == 1 ? -static_cast<float>(pick(1, 10)) * kGrid
                 : w == 2 ? nan
                 : w == 3 ? inf
                          : static_cast<float>(pick(1, 40)) * (r.WindowKind == 0.0f ? 0.5f : kGrid);
      r.Factor1 = static_cast<float>(i) + 0.5f;
      r.Factor2 = static_cast<float>(-i);
      rows.push_back(r);
    }
    if (chance(50)) {
      std::stable_sort(rows.begin(), rows.end(), [](const ComponentRow& a, const ComponentRow& b) {
        return (a.RetTime == a.RetTime ? a.RetTime : 0.0f) <
               (b.RetTime == b.RetTime ? b.RetTime : 0.0f);
      });
      // Rows whose time is not a number leave the table sorted wherever they stand.
      for (ComponentRow& r : rows)
        if (chance(3)) r.RetTime = nan;
    } else if (!rows.empty() && chance(20)) {
      rows[static_cast<std::size_t>(pick(0, rowCount - 1))].RetTime = chance(50) ? inf : nan;
    }

    std::vector<PeakResult> expected = q.e.m_vPeaks;
    identifyByWalking(q.e, expected);
    q.e.IdentifyAll();
    ASSERT_EQ(q.e.m_vPeaks.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const PeakResult &got = q.e.m_vPeaks[k], &want = expected[k];
      EXPECT_EQ(got.name(), want.name()) << "peak " << k << " at " << want.fRetTime;
      EXPECT_EQ(got.fFactor1, want.fFactor1) << "peak " << k;
      EXPECT_EQ(got.fFactor2, want.fFactor2) << "peak " << k;
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "peak " << k;
      if (!want.name().empty()) ++named;
    }
  }
  // The cases must reach the choices that matter, not pass by naming nothing.
  EXPECT_GT(named, 1000);
}

// ---- Quantitation ----------------------------------------------------------------------------

TEST(Quantitation, NormalisationCountsEveryPeak) {
  Quant q;
  q.peak("A", 100);
  q.peak("", 300);
  q.peak("", 600);
  q.compute(0);
  const float expected[] = {10, 30, 60};
  float sum = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(q.pct(k), expected[k], kTol);
    EXPECT_NEAR(q.content(k), expected[k], kTol);
    sum += q.pct(k);
  }
  EXPECT_NEAR(sum, 100.0f, kTol);
  // On the height basis the content follows the heights, the percent stays on the areas.
  q.e.m_vPeaks.clear();
  q.peak("A", 100, 1, 0, 50);
  q.peak("B", 300, 1, 0, 150);
  q.method.QuantBasis = 1;
  q.compute(0);
  EXPECT_NEAR(q.content(0), 25.0f, kTol);
  EXPECT_NEAR(q.pct(0), 25.0f, kTol);
}

TEST(Quantitation, CorrectedNormalisation) {
  // A: F1 2, F2 0; B: F1 1, F2 10; an unnamed peak takes no part in the content.
  Quant q;
  q.peak("A", 100, 2.0f, 0.0f);
  q.peak("B", 300, 1.0f, 10.0f);
  q.peak("", 600);
  q.compute(1);
  // total = (0 + 2 x 100) + (10 + 1 x 300) = 510; content = sample amount 100 x amount / total.
  EXPECT_NEAR(q.content(0), 100.0f * 200.0f / 510.0f, kTol);
  EXPECT_NEAR(q.content(1), 100.0f * 310.0f / 510.0f, kTol);
  EXPECT_EQ(q.content(2), 0.0f);
  // The percentages are of all peaks' areas (1000).
  EXPECT_NEAR(q.pct(0), 10.0f, kTol);
  EXPECT_NEAR(q.pct(1), 30.0f, kTol);
  EXPECT_EQ(q.pct(2), 0.0f);
  // Factors that give the response from the amount: A = 100 / 2 = 50, B = 300 - 10 = 290.
  q.compute(1, 1);
  EXPECT_NEAR(q.content(0), 100.0f * 50.0f / 340.0f, kTol);
  EXPECT_NEAR(q.content(1), 100.0f * 290.0f / 340.0f, kTol);
}

TEST(Quantitation, ExternalStandard) {
  Quant q;
  q.peak("A", 100, 2.0f, 0.0f);
  q.peak("B", 300, 1.0f, 10.0f);
  q.peak("C", 300, 0.0f, 10.0f);
  q.compute(3);
  EXPECT_NEAR(q.content(0), 200.0f, kTol);
  EXPECT_NEAR(q.content(1), 310.0f, kTol);
  EXPECT_NEAR(q.content(2), 10.0f, kTol);
  q.compute(3, 1);
  EXPECT_NEAR(q.content(0), 50.0f, kTol);
  EXPECT_NEAR(q.content(1), 290.0f, kTol);
  EXPECT_EQ(q.content(2), 0.0f);  // a slope of 0 gives no amount
}

TEST(Quantitation, InternalStandard) {
  Quant q;
  q.method.Components = {row("IS", 1.0f, 1.0f, 0.0f, 1.0f), row("A", 2.0f, 2.0f, 0.5f)};
  q.method.IstdAmount = 10.0f;
  q.peak("IS", 200);
  q.peak("A", 100, 2.0f, 0.5f);
  q.compute(2);
  EXPECT_EQ(q.content(0), -1.0f);  // the standard itself gets no content
  // 10 x (0.5 + 100 x 2 / 200) = 15
  EXPECT_NEAR(q.content(1), 15.0f, kTol);
  q.e.m_vPeaks[1].fFactor2 = 0.1f;
  q.compute(2, 1);  // 10 x ((100 / 200 - 0.1) / 2) = 2
  EXPECT_NEAR(q.content(1), 2.0f, kTol);
  EXPECT_TRUE(q.host.lines.empty());
}

TEST(Quantitation, MissingInternalStandardGivesNoContentAgainstAnotherPeak) {
  Quant q;
  q.method.Components = {row("IS", 1.0f, 1.0f, 0.0f, 1.0f), row("A", 2.0f, 2.0f, 0.5f)};
  q.peak("A", 100, 2.0f, 0.5f);
  q.peak("B", 400, 1.0f, 0.0f);
  q.compute(2);
  EXPECT_EQ(q.content(0), 0.0f);
  EXPECT_EQ(q.content(1), 0.0f);
  ASSERT_EQ(q.host.lines.size(), 1u);
  EXPECT_NE(q.host.lines[0].find("IS"), std::string::npos);
}

TEST(Quantitation, SeveralInternalStandards) {
  // Each component is measured against the last standard row up to its own row.
  Quant q;
  q.method.IstdAmount = 10.0f;
  q.method.Components = {row("IS1", 1.0f, 1, 0, 1.0f, 10.0f), row("A", 2.0f),
                         row("IS2", 3.0f, 1, 0, 1.0f, 20.0f), row("B", 4.0f)};
  q.peak("IS1", 200);
  q.peak("A", 100);
  q.peak("IS2", 400);
  q.peak("B", 100);
  q.compute(2);
  EXPECT_EQ(q.content(0), -1.0f);
  EXPECT_NEAR(q.content(1), 10.0f * 100.0f / 200.0f, kTol);
  EXPECT_EQ(q.content(2), -1.0f);
  EXPECT_NEAR(q.content(3), 20.0f * 100.0f / 400.0f, kTol);
  q.method.Components[2].IstdAmount = 0.0f;  // the method's amount stands in
  q.compute(2);
  EXPECT_NEAR(q.content(3), 10.0f * 100.0f / 400.0f, kTol);
}

TEST(Quantitation, SeveralInternalStandardsAtTheEdgesOfTheTable) {
  Quant q;
  // A's first row stands before every standard, a second row of it after IS2 does not count.
  q.method.Components = {row("A", 0.5f), row("IS1", 1.0f, 1, 0, 1.0f, 10.0f),
                         row("B", 2.0f), row("IS2", 3.0f, 1, 0, 1.0f, 20.0f),
                         row("A", 3.5f), row("C", 4.0f)};
  q.peak("IS1", 200);
  q.peak("A", 100);
  q.peak("B", 100);
  q.peak("IS2", 400);
  q.peak("IS2", 800);  // only the first peak of a standard's name is the standard
  q.peak("C", 100);
  q.peak("Z", 100);  // a name the table lacks: the last standard
  q.compute(2);
  const float expected[] = {-1.0f,
                            10.0f * 100 / 200,
                            10.0f * 100 / 200,
                            -1.0f,
                            20.0f * 800 / 400,
                            20.0f * 100 / 400,
                            20.0f * 100 / 400};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(q.content(k), expected[k], kTol) << "peak " << k;
}

TEST(Quantitation, IndexMethod) {
  Quant q;
  q.peak("A", 100, 0.5f, 1.0f);
  q.peak("B", 0, 0.5f, 1.0f);
  q.compute(4);
  EXPECT_NEAR(q.content(0), std::exp(1.0f) * 10.0f, kTol);  // exp(1 + 0.5 ln 100)
  EXPECT_EQ(q.content(1), 0.0f);                            // no logarithm of 0
  q.e.m_vPeaks[0].fFactor1 = 2.0f;
  q.e.m_vPeaks[0].fFactor2 = 0.0f;
  q.compute(4, 1);
  EXPECT_NEAR(q.content(0), 10.0f, kTol);  // exp(ln 100 / 2)
  EXPECT_EQ(q.content(1), 0.0f);
  EXPECT_TRUE(std::isfinite(q.content(1)));
}

TEST(Quantitation, GroupEventCountsUnnamedPeaks) {
  Quant q;
  q.peak("", 100);
  q.e.m_vPeaks[0].fRetTime = 1.0f;
  q.peak("", 100);
  q.e.m_vPeaks[1].fRetTime = 3.0f;
  q.method.UseHandEvents = 1;
  q.method.HandEvents.push_back(HandEvent{21, 0.5f, 1.5f, 0, 1});
  q.compute(3);
  EXPECT_NEAR(q.content(0), 100.0f, kTol);
  EXPECT_EQ(q.content(1), 0.0f);
  EXPECT_NEAR(q.pct(0), 100.0f, kTol);  // of the counted peaks only
  // A group's content uses the factors of its name.
  q.method.Components = {row("grp", 1.0f, 3.0f, 1.0f)};
  EXPECT_NEAR(q.e.GroupContent(0, 3, "grp", 100.0f, 0.0f, -1, 0.0f), 301.0f, kTol);
}

TEST(Quantitation, UnitConversion) {
  Quant q;
  q.method.QuantMethod = 3;
  q.method.ResetUnit = 1;
  // mg/L into ug/L with every amount 1, mg and mL: x 1000.
  q.method.CurUnit = 4;
  q.method.RealUnit = 5;
  q.method.SampleAmount = q.method.Dilution = q.method.Volume = q.method.ConvFactor = 1.0f;
  q.method.SampleUnit = 0;
  q.method.VolumeUnit = 0;
  EXPECT_NEAR(q.e.ConvertContent(2.0f), 2000.0f, 0.01f);

  // Dilution 2, volume 5 L, sample 4 g, factor 1.5: D V L = 10, W S = 4.
  q.method.Dilution = 2.0f;
  q.method.Volume = 5.0f;
  q.method.SampleAmount = 4.0f;
  q.method.ConvFactor = 1.5f;
  q.method.SampleUnit = 1;
  q.method.VolumeUnit = 1;
  struct Case {
    int cur, real;
    double factor;
  };
  const Case cases[] = {
      {1, 4, 1.0 * 10 / 4 / 0.001},   // mg/mL -> mg/L: per volume to per volume
      {1, 0, 1.0 * 10 / 4 / 0.01},    // mg/mL -> %: per volume to fraction
      {1, 6, 1.0 * 10 / 0.001},       // mg/mL -> mg: per volume to mass
      {6, 7, 0.001 / 1e-6},           // mg -> ug: mass to mass
      {6, 0, 0.001 / 4 / 0.01},       // mg -> %: mass to fraction
      {7, 3, 1e-6 / 10 / 0.001},      // ug -> ug/mL: mass to per volume
      {0, 10, 0.01 * 10 / 4 / 1e-6},  // % -> ppm: fraction to fraction
      {8, 4, 1e-6 * 10 / 4 / 0.001},  // mg/kg -> mg/L: fraction to per volume
      {8, 7, 1e-6 * 10 / 1e-6},       // mg/kg -> ug: fraction to mass
  };
  for (const Case& c : cases) {
    q.method.CurUnit = static_cast<std::uint16_t>(c.cur);
    q.method.RealUnit = static_cast<std::uint8_t>(c.real);
    const double expected = 2.0 * c.factor * 1.5;
    EXPECT_NEAR(q.e.ConvertContent(2.0f), expected, std::fabs(expected) * 1e-5)
        << c.cur << " -> " << c.real;
  }
  // Zero amounts count as 1.
  q.method.CurUnit = 1;
  q.method.RealUnit = 4;
  q.method.Dilution = q.method.Volume = q.method.SampleAmount = q.method.ConvFactor = 0.0f;
  EXPECT_NEAR(q.e.ConvertContent(2.0f), 2.0f * 1.0 / 0.001, 0.01f);
  // Not converted: no positive content, normalisation, conversion off, a unit without factor.
  EXPECT_EQ(q.e.ConvertContent(-1.0f), -1.0f);
  EXPECT_EQ(q.e.ConvertContent(0.0f), 0.0f);
  q.method.RealUnit = 14;
  EXPECT_EQ(q.e.ConvertContent(2.0f), 2.0f);
  q.method.RealUnit = 4;
  q.method.ResetUnit = 0;
  EXPECT_EQ(q.e.ConvertContent(2.0f), 2.0f);
  q.method.ResetUnit = 1;
  q.method.QuantMethod = 0;
  EXPECT_EQ(q.e.ConvertContent(2.0f), 2.0f);
}

// ---- System evaluation -----------------------------------------------------------------------

// A peak of two half Gaussians: standard deviation a samples before the apex, b after it.
std::vector<float> halfGaussians(int n, int c, double a, double b, double h) {
  std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    const double x = (i - c) / (i < c ? a : b);
    v[static_cast<std::size_t>(i)] = static_cast<float>(h * std::exp(-0.5 * x * x));
  }
  return v;
}

TEST(SystemEvaluation, PlatesAndTailingOfKnownPeaks) {
  // Width at half height 1.17741 (a + b), at 5 % 2.44775 (a + b), front at 5 % 2.44775 a:
  // plates 5.54 (t / w)^2 and tailing (a + b) / 2a, with the crossings on whole samples.
  struct Case {
    double a, b;
  };
  for (const Case c : {Case{20, 20}, Case{20, 40}, Case{30, 15}}) {
    const int apex = 1200;
    Engine t(halfGaussians(3000, apex, c.a, c.b, 10.0));
    t.run();
    ASSERT_EQ(t.e.peakCount(), 1);
    const PeakResult& p = t.e.m_vPeaks[0];
    const double dt = 50.0 / 60000.0;
    const double half = 1.1774100 * (c.a + c.b) * dt;
    const double plates = 5.54 * std::pow(apex * dt / half, 2);
    const double tailing = (c.a + c.b) / (2 * c.a);
    std::printf(
        "a %.0f b %.0f: half width %.5f (true %.5f), plates %d (true %.0f), tailing %.4f "
        "(true %.4f)\n",
        c.a, c.b, p.fHalfWidth, half, p.lPlates, plates, p.fTailing, tailing);
    EXPECT_NEAR(p.fHalfWidth, half, 1.0 * dt);  // each crossing within a sample
    EXPECT_NEAR(p.lPlates, plates, plates * 2 * dt / half * 1.05);
    EXPECT_NEAR(p.fTailing, tailing, tailing * 2.0 / (2.44775 * c.a));
    EXPECT_EQ(p.fCapacity, 0.0f);  // no dead time given
  }
}

TEST(SystemEvaluation, ResolutionAndCapacity) {
  Engine t(Chromatogram(3000).gauss(1000, 20, 10).gauss(1200, 20, 10).v);
  t.e.m_fCarried1 = 2.0f;
  t.e.m_fCarried2 = 0.5f;  // dead time 0.5 x 2 x 0.25 = 0.25 min
  t.run();
  ASSERT_EQ(t.e.peakCount(), 2);
  const auto& p = t.e.m_vPeaks;
  EXPECT_EQ(p[0].fResolution, 0.0f);
  const double dt = 50.0 / 60000.0, w = 2.35482 * 20 * dt;
  const double rs = 2 * 200 * dt / (1.69864 * 2 * w);
  EXPECT_NEAR(p[1].fResolution, rs, rs * 0.02);
  EXPECT_NEAR(p[0].fCapacity, (1000 * dt - 0.25) / 0.25, 1e-4);
  EXPECT_NEAR(p[1].fCapacity, (1200 * dt - 0.25) / 0.25, 1e-4);
}

// A positive peak over samples start..end listed by hand, measured and its height and half width
// taken above `base`.
const PeakResult& measuredAbove(Engine& t, int start, int end, const BaseLine& base) {
  PeakResult p;
  p.lStart = start;
  p.lEnd = end;
  p.lPositive = 1;
  t.e.m_vPeaks.push_back(p);
  t.e.ComputePeakAt(0);
  return t.e.ComputePeakHeight(0, base);
}

TEST(SystemEvaluation, NoHalfWidthNoPlatesNoTailing) {
  // A ramp whose samples never fall back: no crossing on the right side.
  std::vector<float> v(200, 0.0f);
  for (int i = 0; i < 100; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.1f;
  Engine t(v);
  EXPECT_EQ(measuredAbove(t, 0, 99, BaseLine{0, 99, 0.0f, 0.0f}).fHalfWidth, 0.0f);
  t.e.EvaluatePeak(0);
  EXPECT_EQ(t.e.m_vPeaks[0].lPlates, 0);
  EXPECT_EQ(t.e.m_vPeaks[0].fTailing, 0.0f);
}

// A peak whose half height lies at 0 V has its width read there like at any other level: a
// Gaussian of deviation 20 samples, 1 mV high on a baseline at -0.5 mV, its span starting 1.5
// deviations out on its front (where half way up from the start sample lies at 0.16 mV).
TEST(SystemEvaluation, HalfHeightAtZeroVoltsIsReadThere) {
  Engine t(Chromatogram(1000, -0.5f).gauss(500, 20, 1.0).v);
  const PeakResult& p = measuredAbove(t, 470, 600, BaseLine{0, 999, -0.5f, -0.5f});
  const double dt = 50.0 / 60000.0;
  EXPECT_NEAR(p.fHeight, 1.0, 1e-6);
  // The full width at half maximum, 2.3548 deviations, to within a sample.
  EXPECT_NEAR(p.fHalfWidth, 2.3548 * 20 * dt, dt);
}

// A signal recorded in whole counts has samples exactly at half height: a triangle of 8 counts
// (1 uV each) on a flat baseline crosses half height at its 4th sample on each side, 8 samples
// apart, however high the run lies. Rounding once left the level a hair off those samples, and a
// run one count higher, or lying at another level, read a sample wider or narrower.
TEST(SystemEvaluation, HalfHeightOnASampleReadsAlikeAtEveryLevel) {
  const double dt = 50.0 / 60000.0;
  for (int k = 0; k <= 60; ++k) {
    const float level = 0.001f * static_cast<float>(k) + 0.4737f * static_cast<float>(k % 7);
    std::vector<float> v(40, level);
    for (int i = 0; i <= 16; ++i)
      v[static_cast<std::size_t>(10 + i)] =
          level + 0.001f * static_cast<float>(8 - std::abs(i - 8));
    Engine t(v);
    const PeakResult& p = measuredAbove(t, 10, 26, BaseLine{0, 39, level, level});
    EXPECT_NEAR(p.fHalfWidth, 8 * dt, 1e-9) << "baseline at " << level << " mV";
  }
}

// ---- Accuracy on isolated Gaussians ----------------------------------------------------------

TEST(Accuracy, IsolatedGaussiansRetentionTimesAndAreas) {
  struct Case {
    double centre, sd, height;
  };
  const Case cases[] = {{1000.3, 10, 10}, {2500.7, 25, 5}, {4400.5, 40, 1}, {6500.2, 80, 20}};
  Chromatogram c(8000);
  for (const Case& k : cases) c.gauss(k.centre, k.sd, k.height);
  Engine t(c.v);
  t.run();
  ASSERT_EQ(t.e.peakCount(), 4);
  const double dt = 50.0 / 60000.0;
  for (int k = 0; k < 4; ++k) {
    const PeakResult& p = t.e.m_vPeaks[static_cast<std::size_t>(k)];
    const double rt = cases[k].centre * dt;
    const double area = cases[k].height * cases[k].sd * std::sqrt(2 * M_PI) * dt;
    const double err = (p.fArea - area) / area * 100.0;
    std::printf(
        "sd %3.0f samples: retention %.5f min (true %.5f, %+.2f samples), area %.6f "
        "(true %.6f, %+.3f %%)\n",
        cases[k].sd, p.fRetTime, rt, (p.fRetTime - rt) / dt, p.fArea, area, err);
    RecordProperty("area_error_pct_sd" + std::to_string(static_cast<int>(cases[k].sd)),
                   std::to_string(err));
    EXPECT_LE(std::fabs(p.fRetTime - rt), dt);
    EXPECT_GT(p.fArea, 0.0f);
  }
}

// ---- A chromatogram file integrated with its own method --------------------------------------

TEST(SrcFile, IntegratedWithItsMethodGivesTheResultTable) {
  const auto dir = std::filesystem::temp_directory_path() / "kv_engine_results_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "run.src").string();

  SrcFileHeader h;
  h.setMagic();
  h.Kind = SrcFileHeader::kKindChromatogram;
  h.SampleValue = 50;
  h.FormatNumber = 2;
  AnalysisRecord rec;
  rec.Param = defaultMethod();
  rec.Param.QuantMethod = 3;
  rec.Param.Components = {row("first", 0.5f, 0.001f), row("second", 2.0f, 0.002f, 1.0f)};
  const std::vector<float> samples =
      Chromatogram(3600).gauss(600, 20, 10).gauss(2400, 30, 5).noise(0.0005, 1).v;
  ASSERT_EQ(writeSrcFile(path, h, samples, rec), SrcStatus::Ok);

  SrcFile f;
  ASSERT_EQ(readSrcFile(path, f), SrcStatus::Ok);
  CPeakProcess e;
  setUpEngine(
      e, EngineSetup().method(f.record.Param).periodMs(f.header.SampleValue).samples(f.samples));
  e.Integrate(1);
  ASSERT_EQ(e.peakCount(), 2);
  const auto& p = e.m_vPeaks;
  EXPECT_EQ(p[0].name(), "first");
  EXPECT_EQ(p[1].name(), "second");
  const double dt = 50.0 / 60000.0;
  EXPECT_NEAR(p[0].fRetTime, 600 * dt, dt);
  EXPECT_NEAR(p[1].fRetTime, 2400 * dt, dt);
  // External standard: F2 + F1 x area (uV s).
  EXPECT_NEAR(p[0].fContent, 0.001 * p[0].fArea * 60000.0, 1e-3);
  EXPECT_NEAR(p[1].fContent, 1.0 + 0.002 * p[1].fArea * 60000.0, 1e-3);
  EXPECT_NEAR(p[0].fAreaPct + p[1].fAreaPct, 100.0f, 1e-3);
  EXPECT_GT(p[0].lPlates, 0);
  EXPECT_GT(p[0].fTailing, 0.0f);
  EXPECT_GT(p[1].fResolution, 0.0f);

  // The results go back into the file and come out again as they were.
  ASSERT_EQ(rewriteSrcResults(path, f.record, e.resultSections()), SrcStatus::Ok);
  SrcFile g;
  ASSERT_EQ(readSrcFile(path, g), SrcStatus::Ok);
  ASSERT_TRUE(g.hasStoredResults());
  ASSERT_EQ(g.results.peaks.size(), 2u);
  EXPECT_EQ(g.results.peaks[1].fContent, p[1].fContent);
  EXPECT_EQ(g.results.baseLines, e.m_mapBaseLine);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv::test
