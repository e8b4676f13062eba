// Random methods and chromatograms, every manual operation with random arguments: nothing may
// read outside the samples, peaks or ranges, and the peak table must stay well formed.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "tests/engine/engine_fixture.h"

namespace kv::test {
namespace {

// The draws go into named values one statement at a time: the order in which a call's arguments
// are evaluated is the compiler's choice, and a seed must give the same run everywhere.
struct Rng {
  std::mt19937 gen;
  explicit Rng(unsigned seed) : gen(seed) {}
  int i(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  float f(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
  bool chance(int percent) { return i(0, 99) < percent; }
  // A threshold: usually sensible, sometimes zero or negative.
  float threshold(float typical) {
    switch (i(0, 5)) {
      case 0:
        return 0.0f;
      case 1:
        return -typical;
      default:
        return f(0.0f, 2.0f * typical);
    }
  }
};

std::vector<float> randomRun(Rng& r) {
  const int n = r.chance(5) ? r.i(0, 5) : r.i(50, 2500);
  Chromatogram c(n, r.f(-5.0f, 5.0f));
  const int peaks = r.i(0, 12);
  for (int k = 0; k < peaks && n > 0; ++k) {
    const double centre = r.f(0.0f, static_cast<float>(n));
    const double h = r.chance(15) ? -r.f(1.0f, 200.0f) : r.f(1.0f, 500.0f);
    if (r.chance(30)) {
      const float tau = r.f(3.0f, 40.0f), sd = r.f(2.0f, 15.0f);
      c.tailing(centre, sd, tau, h);
    } else {
      c.gauss(centre, r.f(1.0f, 20.0f), h);
    }
  }
  if (r.chance(40)) c.drift(r.f(-0.01f, 0.01f));
  if (r.chance(60)) {
    const auto seed = static_cast<unsigned>(r.i(0, 1000000));
    c.noise(r.f(0.0f, 0.5f), seed);
  }
  // A damaged file: a few samples that are not numbers, infinite or absurdly large.
  if (n > 0 && r.chance(10)) {
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3.0e38f,
                         -3.0e38f,
                         1.0e20f};
    for (int k = r.i(1, 5); k > 0; --k)
      c.v[static_cast<std::size_t>(r.i(0, n - 1))] = odd[r.i(0, 5)];
  }
  return c.v;
}

void randomMethod(Rng& r, AnalysisParam& m, float runMin) {
  m.Slope = r.threshold(100.0f);
  m.Drift = r.chance(50) ? 0.0f : r.f(-5.0f, 5.0f);
  m.MinWidth = r.threshold(1.0f);
  m.MinArea = r.threshold(10.0f);
  m.MinHeight = r.threshold(10.0f);
  m.HeightRatio = r.i(-5, 200);
  m.Separation = r.i(-3, 80);
  m.Resolution = r.threshold(1.0f);
  // Now and then a field far outside anything sensible.
  if (r.chance(5)) m.Resolution = r.chance(50) ? 1.0e24f : -1.0e24f;
  if (r.chance(5)) m.MinWidth = r.chance(50) ? -1.7e38f : 1.7e38f;
  if (r.chance(5)) m.Separation = r.chance(50) ? (1 << 30) + r.i(0, 1 << 20) : -(1 << 30);
  if (r.chance(3)) m.Slope = r.chance(50) ? 1.0e30f : -1.0e30f;
  m.LockTime = r.chance(70) ? 0.0f : r.f(-1.0f, runMin);
  m.StopTime = r.chance(70) ? kNoTime : r.f(-1.0f, runMin * 1.5f);
  m.VarParamTime = r.chance(70) ? kNoTime : r.f(-1.0f, runMin);
  m.FindNegPeaks = r.i(0, 1);
  m.MinNegHeight = r.threshold(1000.0f);
  m.TailMode = r.i(0, 2);
  m.CurUnit = static_cast<std::uint16_t>(r.i(0, 15));
  m.RealUnit = static_cast<std::uint8_t>(r.i(0, 15));
  m.ResetUnit = static_cast<std::uint8_t>(r.i(0, 1));
  m.QuantBasis = static_cast<std::uint8_t>(r.i(0, 1));
  m.QuantMethod = static_cast<std::uint8_t>(r.i(0, 5));
  m.AdjustBasis = static_cast<std::uint8_t>(r.i(0, 1));
  m.SampleUnit = static_cast<std::uint8_t>(r.i(0, 3));
  m.VolumeUnit = static_cast<std::uint8_t>(r.i(0, 3));
  m.SampleAmount = r.threshold(100.0f);
  m.IstdAmount = r.threshold(10.0f);
  m.AllowSameComponent = r.i(0, 1);
  m.Components.clear();
  const int rows = r.chance(20) ? 0 : r.i(1, 6);
  for (int k = 0; k < rows; ++k) {
    ComponentRow row(("c" + std::to_string(r.i(0, 3))).c_str());
    row.RetTime = r.f(-0.5f, runMin * 1.2f);
    row.Window = r.threshold(5.0f);
    row.WindowKind = static_cast<float>(r.i(0, 1));
    row.IsIstd = r.chance(30) ? 1.0f : 0.0f;
    row.Factor1 = r.chance(10) ? 0.0f : r.f(-2.0f, 2.0f);
    row.Factor2 = r.f(-1.0f, 1.0f);
    row.IstdAmount = r.f(0.0f, 10.0f);
    m.Components.push_back(row);
  }
  m.HandEvents.clear();
  m.UseHandEvents = r.i(0, 1);
  const int events = r.i(0, 8);
  for (int k = 0; k < events; ++k) {
    HandEvent ev;
    ev.EventType = r.i(1, 22);
    ev.StartMin = r.f(-0.3f * runMin - 0.1f, runMin * 1.3f + 0.1f);
    ev.EndMin = r.chance(15) ? 0.0f : r.f(-0.1f, runMin * 1.3f + 0.1f);
    ev.Value = r.f(-2.0f, 60.0f);
    ev.Enabled = r.chance(85) ? 1 : 0;
    m.HandEvents.push_back(ev);
  }
}

// Every reference the engine keeps into its own vectors must point inside them, and the table
// stays in start order.
void expectWellFormed(const CPeakProcess& e, const std::string& where) {
  for (int k = 0; k < e.peakCount(); ++k) {
    const PeakResult& p = e.m_vPeaks[static_cast<std::size_t>(k)];
    ASSERT_LE(0, p.lStart) << where << " peak " << k;
    ASSERT_LE(p.lStart, p.lEnd) << where << " peak " << k;
    ASSERT_LT(p.lEnd, e.sampleCount()) << where << " peak " << k;
    const int apex = e.apexIndexOf(p);
    ASSERT_LE(p.lStart, apex) << where << " peak " << k << " " << p.szType;
    ASSERT_LE(apex, p.lEnd) << where << " peak " << k << " " << p.szType;
  }
  ASSERT_EQ(e.m_vTailStart.size(), e.m_vTailEnd.size()) << where;
  // (Only a tailing peak spans the peaks after it.)
  for (int k = 1; k < e.peakCount(); ++k) {
    ASSERT_LE(e.m_vPeaks[static_cast<std::size_t>(k - 1)].lStart,
              e.m_vPeaks[static_cast<std::size_t>(k)].lStart)
        << where << " peak " << k;
  }
}

// Runs one random operation and names it with its arguments.
std::string randomOperation(Rng& r, CPeakProcess& e) {
  const int n = e.sampleCount();
  auto idx = [&] { return r.i(-20, n + 20); };
  const int a = idx(), b = idx();
  const int op = r.i(0, 15);
  const std::string name =
      "operation " + std::to_string(op) + " (" + std::to_string(a) + ", " + std::to_string(b) + ")";
  switch (op) {
    case 0:
      e.AddPeakRange(a, b, r.i(0, 1));
      break;
    case 1:
      e.AddSinglePeak(a);
      break;
    case 2: {
      const int cut = r.i(0, 1), record = r.i(0, 1);
      e.DeletePeakRange(a, b, record, cut);
      break;
    }
    case 3:
      e.DeleteSinglePeak(a);
      break;
    case 4:
      e.ValleyBaseline(a, b);
      break;
    case 5:
      e.ForceDropLines(a, b);
      break;
    case 6:
      e.GroupPeaks(a, b);
      break;
    case 7:
      e.ForceTailing(a, b);
      break;
    case 8:
      e.FindNegativePeaks(a, b);
      break;
    case 9:
      e.InvertNegativePeak(a, b, r.i(0, 1));
      break;
    case 10: {
      const int record = r.i(0, 1), forward = r.i(0, 1);
      e.ExtendBaseLevel(a, b, forward, record);
      break;
    }
    case 11:
      e.AddSplitLine(a);
      break;
    case 12:
      e.DeleteSplitLine(a);
      break;
    case 13:
      e.MoveSplitLine(a);
      break;
    case 14: {
      const int record = r.i(0, 1), tailFlag = r.i(0, 1), startSide = r.i(0, 1);
      e.AdjustPeakEnd(a, startSide, tailFlag, record);
      break;
    }
    default:
      e.Integrate(1);
      break;
  }
  return name;
}

TEST(EngineRobustness, RandomMethodsAndManualOperationsStayInBounds) {
  Rng r(202612149);
  // A fixed number of runs keeps the test deterministic; fewer under the sanitizers keep it to a
  // few seconds there.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRuns = 200;
#else
  constexpr int kRuns = 1000;
#endif
  for (int runs = 1; runs <= kRuns; ++runs) {
    const int period = r.chance(80) ? 50 : (r.chance(50) ? 100 : r.i(1, 1000));
    Engine g(randomRun(r), period);
    const float runMin =
        static_cast<float>(g.e.sampleCount()) * static_cast<float>(period) / 60000.0f;
    randomMethod(r, g.method, runMin);
    const std::string where = "run " + std::to_string(runs);
    g.e.m_lPeakWidthSamples = g.method.Separation != 0 ? g.method.Separation : 50;
    g.run();
    expectWellFormed(g.e, where + " integrate");
    if (::testing::Test::HasFatalFailure()) return;
    // Stored tail ranges of a damaged file: any pairs, then derived again where the engine
    // needs them.
    if (r.chance(20)) {
      const int n = g.e.peakCount();
      g.e.m_vTailStart.clear();
      g.e.m_vTailEnd.clear();
      for (int k = r.i(0, 3); k > 0; --k) {
        g.e.m_vTailStart.push_back(r.chance(80) ? r.i(-2, n + 2) : r.i(-1 << 30, 1 << 30));
        g.e.m_vTailEnd.push_back(r.chance(80) ? r.i(-2, n + 2) : r.i(-1 << 30, 1 << 30));
      }
      g.e.m_bTailPeak = g.e.m_vTailStart.empty() ? 0 : 1;
    }
    const int ops = r.i(0, 12);
    for (int k = 0; k < ops; ++k) {
      const std::string op = randomOperation(r, g.e);
      expectWellFormed(g.e, where + " " + op);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A run of steep tailing peaks, each with a few riders on its tail, now and then overlapping the
// next group, on noise and sometimes a drift: tail-peak ranges are found all along it.
std::vector<float> tailGroupsRun(Rng& r) {
  const int n = r.i(500, 6000);
  Chromatogram c(n, r.f(-1.0f, 1.0f));
  for (int at = r.i(0, 300); at < n; at += r.i(150, 900)) {
    const float h = r.f(50.0f, 400.0f), tau = r.f(10.0f, 120.0f), sd = r.f(2.0f, 10.0f);
    c.tailing(at, sd, tau, h);
    for (int k = r.i(0, 3); k > 0; --k) {
      const float rh = r.f(1.0f, 30.0f), rsd = r.f(2.0f, 12.0f), after = r.f(20.0f, 400.0f);
      c.gauss(at + after, rsd, rh);
    }
  }
  if (r.chance(30)) c.drift(r.f(-0.01f, 0.01f));
  const auto seed = static_cast<unsigned>(r.i(0, 1000000));
  c.noise(r.f(0.0f, 0.3f), seed);
  return c.v;
}

// One run of negative-peak searches among the other manual operations, all made from one seed:
// a random chromatogram (mostly negative peaks) or a run of tail groups, a random method that
// looks for negative peaks and keeps negative-peak events, then up to 30 operations, a third of
// them negative-peak searches over a random range. Every peak stays whole after each step.
void negativeSearchRun(unsigned seed, bool tailGroups) {
  Rng r(seed);
  const int period = r.chance(80) ? 50 : (r.chance(50) ? 100 : r.i(1, 1000));
  std::vector<float> v = tailGroups ? tailGroupsRun(r) : randomRun(r);
  if (!tailGroups && r.chance(50))
    for (float& x : v) x = -x;
  Engine g(std::move(v), period);
  const float runMin =
      static_cast<float>(g.e.sampleCount()) * static_cast<float>(period) / 60000.0f;
  randomMethod(r, g.method, runMin);
  if (tailGroups) {
    g.method.TailMode = r.i(0, 2);
    if (r.chance(60)) {
      g.method.Slope = r.f(10.0f, 300.0f);
      g.method.MinWidth = r.f(0.1f, 3.0f);
      g.method.MinHeight = r.f(1.0f, 50.0f);
      g.method.MinArea = r.f(1.0f, 50.0f);
      g.method.Resolution = 1.0f;
      g.method.Separation = r.i(0, 60);
    }
  }
  if (r.chance(50)) g.method.FindNegPeaks = 1;
  for (int k = r.i(0, 3); k > 0; --k) {
    HandEvent ev;
    ev.EventType = 17;
    ev.StartMin = r.f(-0.1f, runMin * 1.1f);
    ev.EndMin = r.f(-0.1f, runMin * 1.1f);
    ev.Enabled = 1;
    g.method.HandEvents.push_back(ev);
    g.method.UseHandEvents = 1;
  }
  const std::string where = "seed " + std::to_string(seed);
  g.e.m_lPeakWidthSamples = g.method.Separation != 0 ? g.method.Separation : 50;
  g.run();
  expectWellFormed(g.e, where + " integrate");
  if (::testing::Test::HasFatalFailure()) return;
  for (int k = r.i(0, 30); k > 0; --k) {
    std::string op;
    if (r.chance(35)) {
      const int n = g.e.sampleCount();
      const int a = r.i(-20, n + 20), b = r.i(-20, n + 20);
      op = "FindNegativePeaks (" + std::to_string(a) + ", " + std::to_string(b) + ")";
      g.e.FindNegativePeaks(a, b);
    } else {
      op = randomOperation(r, g.e);
    }
    expectWellFormed(g.e, where + " " + op);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Inputs on which a peak once ended before it started or lost its apex, and what did it:
// - a tangent point found by walking towards a tailing peak's apex, which lies in a rider, was
//   taken as the tailing peak's start past its first rider's; parted from the group again, the
//   peak ended at that rider's start, before its own start. After negative-peak searches over
//   a range (4244868789: the run put a tailing peak's start at 132, after its rider's at 127, and
//   a search later left it from 142 to 127 of 1,046 samples, VB; 1498528073: start 1015, end
//   1011 of 1,701, VV) and after a stored negative-peak event (214223456: start 8, end 5, VB);
// - a split line before a tailing peak's apex but past its first rider made the peak begin
//   after its riders (2065792418: start 528, end 274, VB);
// - a delete without record left a tailing peak that lost its last riders with its apex in a
//   deleted rider (2531123883: apex 152, end 103, SBV);
// - a tangent end found by walking towards a peak's apex that detection had left outside the
//   peak was taken as its end, before its start (294378048: start 2259, end 1903, TBB).
TEST(EngineRobustness, NegativePeakSearchesKeepEveryPeakWhole) {
  for (unsigned seed :
       {4244868789u, 1498528073u, 214223456u, 2065792418u, 2531123883u, 294378048u}) {
    negativeSearchRun(seed, false);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // More of them, and among tail groups, from a fixed sequence of seeds.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRuns = 150;
#else
  constexpr int kRuns = 1500;
#endif
  std::mt19937 seeds(20261215);
  for (int run = 0; run < kRuns; ++run) {
    negativeSearchRun(static_cast<unsigned>(seeds()), run % 3 == 2);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The method's stored events replay to the same table every time it is integrated.
TEST(EngineRobustness, IntegratingTwiceGivesTheSameTable) {
  Rng r(4242);
  for (int run = 0; run < 300; ++run) {
    Engine g(randomRun(r));
    const float runMin = static_cast<float>(g.e.sampleCount()) * 50.0f / 60000.0f;
    randomMethod(r, g.method, runMin);
    // Inversions change the samples themselves; they are applied once on opening.
    std::erase_if(g.method.HandEvents, [](const HandEvent& ev) { return ev.EventType == 18; });
    g.run();
    const std::vector<PeakResult> first = g.e.m_vPeaks;
    const std::vector<PeakResult> groups = g.e.m_vGroupPeaks;
    const auto tailStart = g.e.m_vTailStart;
    g.run();
    ASSERT_EQ(first.size(), g.e.m_vPeaks.size()) << "run " << run;
    for (std::size_t k = 0; k < first.size(); ++k) {
      EXPECT_EQ(0, std::memcmp(&first[k], &g.e.m_vPeaks[k], sizeof(PeakResult)))
          << "run " << run << " peak " << k;
    }
    ASSERT_EQ(groups.size(), g.e.m_vGroupPeaks.size()) << "run " << run;
    EXPECT_EQ(tailStart, g.e.m_vTailStart) << "run " << run;
  }
}

}  // namespace
}  // namespace kv::test
