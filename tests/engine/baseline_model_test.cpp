// The baseline model of a run on generated traces whose baseline is known: where it finds the
// signal resting, and the level it gives under the peaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/engine/baseline_model.h"
#include "tests/engine/chromatogram.h"
#include "tests/engine/run_shapes.h"

namespace kv {
namespace {

using engine::BaselineModel;
using engine::ModelPeak;
using engine::RestingStretch;

struct TruePeak {
  double apex, sd, height;  // samples, samples, mV (negative: a dip)
};

struct ModelCase {
  std::string name;
  int n;
  std::function<double(int)> baseline;  // the true baseline at sample i
  std::vector<TruePeak> peaks;
  double noise;    // deviation of single samples
  double quantum;  // the signal's counts (0: not rounded)
  // Whether the signal rests between the peaks; on a steep gradient it never does, and the model
  // must then claim no level rather than a wrong one.
  bool rests = true;
};

std::vector<float> traceOf(const ModelCase& c) {
  test::Chromatogram t(c.n);
  for (int i = 0; i < c.n; ++i)
    t.v[static_cast<std::size_t>(i)] = static_cast<float>(c.baseline(i));
  for (const TruePeak& p : c.peaks) t.gauss(p.apex, p.sd, p.height);
  t.noise(c.noise, 7);
  if (c.quantum > 0)
    for (float& x : t.v) x = static_cast<float>(std::round(x / c.quantum) * c.quantum);
  return t.v;
}

BaselineModel modelOf(const ModelCase& c, const std::vector<float>& v) {
  std::vector<ModelPeak> peaks;
  for (const TruePeak& p : c.peaks)
    peaks.push_back({static_cast<std::int32_t>(p.apex), static_cast<std::int32_t>(2.355 * p.sd)});
  const float noise = static_cast<float>(std::max(c.noise, c.quantum / 2));
  return BaselineModel(v, noise, peaks, 10);
}

// A baseline that wanders at random about 0, with deviation sd, smooth over about `span` samples.
std::function<double(int)> wander(int n, double sd, int span) {
  std::mt19937 gen(11);
  std::normal_distribution<double> dist(0.0, sd * std::sqrt(static_cast<double>(span)));
  std::vector<double> raw(static_cast<std::size_t>(n + span)), smooth(static_cast<std::size_t>(n));
  for (double& x : raw) x = dist(gen);
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int k = 0; k < span; ++k) sum += raw[static_cast<std::size_t>(i + k)];
    smooth[static_cast<std::size_t>(i)] = sum / span;
  }
  return [smooth](int i) { return smooth[static_cast<std::size_t>(i)]; };
}

std::vector<ModelCase> cases() {
  return {
      {"flat",
       6000,
       [](int) { return 1.0; },
       {{1000, 30, 50}, {3000, 40, 5}, {5000, 50, 200}},
       0.01,
       0},
      {"linear drift",
       6000,
       [](int i) { return 0.5 + 2e-4 * i; },
       {{1200, 30, 20}, {2500, 30, 80}, {4700, 60, 10}},
       0.01,
       0},
      // Wide peaks on a slow steady drift: over one of their widths the drift moves the signal by
      // far more than the noise of their wide bunches, and the gaps still rest.
      {"slow drift under wide peaks",
       20000,
       [](int i) { return 1.0 + 7e-5 * i; },
       {{3000, 150, 5}, {8000, 150, 30}, {13000, 160, 3}, {18000, 170, 20}},
       0.01,
       0},
      // Gradient runs: the baseline rises at first and levels off, gently or steeply.
      {"curved gradient",
       8000,
       [](int i) { return 1.5 * (1.0 - std::exp(-i / 2500.0)); },
       {{900, 30, 30}, {2600, 40, 15}, {4400, 50, 40}, {6500, 60, 25}},
       0.01,
       0},
      {"steep gradient",
       8000,
       [](int i) { return 8.0 * (1.0 - std::exp(-i / 2500.0)); },
       {{900, 30, 30}, {2600, 40, 15}, {4400, 50, 40}, {6500, 60, 25}},
       0.01,
       0,
       false},
      // A baseline that wanders far more than its noise (one-count steps, like a real detector):
      // flatness is judged by the wander between peaks, not by the noise.
      {"wander above the noise",
       8000,
       wander(8000, 0.005, 20),
       {{1000, 25, 5}, {2400, 25, 2}, {3900, 30, 8}, {5500, 35, 3}, {7000, 40, 6}},
       0.0003,
       0.001},
      // A negative peak right before a positive one: the positive one stands on the resting level,
      // not on the dip's bottom.
      {"dip before a peak",
       6000,
       [](int) { return 0.0; },
       {{2000, 40, -10}, {2200, 40, 20}, {4500, 40, 20}},
       0.01,
       0},
  };
}

// Between the peaks the signal rests and the model says so; at each apex it does not, and the
// level it gives there is the true baseline within a small part of the peak.
TEST(BaselineModel, RestsBetweenPeaksAndGivesTheTrueLevelUnderThem) {
  for (const ModelCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<float> v = traceOf(c);
    const BaselineModel m = modelOf(c, v);
    if (c.rests) {
      ASSERT_FALSE(m.stretches().empty());
    }
    for (const RestingStretch& s : m.stretches()) {
      EXPECT_LE(s.first, s.last);
      for (const TruePeak& p : c.peaks) {
        // No stretch reaches into a peak.
        const bool clear = s.last < p.apex - 2.5 * p.sd || s.first > p.apex + 2.5 * p.sd;
        EXPECT_TRUE(clear) << "stretch " << s.first << ".." << s.last << " over the peak at "
                           << p.apex;
      }
    }
    for (std::size_t k = 1; k < m.stretches().size(); ++k)
      EXPECT_LT(m.stretches()[k - 1].last, m.stretches()[k].first);
    // Each wide gap between neighbouring peaks holds a resting stretch.
    for (std::size_t k = 1; k < c.peaks.size(); ++k) {
      const TruePeak& a = c.peaks[k - 1];
      const TruePeak& b = c.peaks[k];
      const int from = static_cast<int>(a.apex + 4 * a.sd),
                to = static_cast<int>(b.apex - 4 * b.sd);
      if (!c.rests || to - from < 8 * std::max(a.sd, b.sd)) continue;
      EXPECT_TRUE(m.restsWithin(from, to))
          << "nothing rests between " << a.apex << " and " << b.apex;
    }
    for (const TruePeak& p : c.peaks) {
      const int apex = static_cast<int>(p.apex);
      EXPECT_FALSE(m.restsAt(apex)) << "apex " << apex;
      // Under a dip the model's level is the signal's own (the lower envelope).
      if (p.height < 0) continue;
      if (!m.restsWithin(apex - 20 * static_cast<int>(p.sd), apex + 20 * static_cast<int>(p.sd)))
        continue;
      const double error = m.levelAt(apex) - c.baseline(apex);
      EXPECT_LE(std::fabs(error), 0.02 * std::fabs(p.height) + 4 * c.noise + c.quantum)
          << "level under the peak at " << apex;
    }
  }
}

// Where the signal rests, the level is the middle of its noise; nowhere does the model's level
// stand above both the signal's own level and the true baseline by more than its noise and wander
// (it is a lower envelope, which keeps to the baseline over a dip).
TEST(BaselineModel, LevelFollowsTheMiddleOfTheNoiseAndStaysUnderTheSignal) {
  for (const ModelCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<float> v = traceOf(c);
    const BaselineModel m = modelOf(c, v);
    for (const RestingStretch& s : m.stretches())
      for (int i : {s.first, (s.first + s.last) / 2, s.last})
        EXPECT_NEAR(m.levelAt(i), c.baseline(i), 2 * m.wanderAt(i) + 3 * c.noise + c.quantum)
            << "sample " << i;
    for (int i = 0; i < c.n; i += 7)
      EXPECT_LE(m.levelAt(i), std::max<double>(m.signalAt(i), c.baseline(i)) + m.wanderAt(i) +
                                  3 * c.noise + c.quantum)
          << "sample " << i;
  }
}

// A negative peak the detection did not report (only the positive peaks shape the model): the
// level across it stays at the baseline that rests on both sides, not at the dip's bottom.
TEST(BaselineModel, LevelKeepsToTheRestingBaselineAcrossAnUnreportedDip) {
  struct Row {
    const char* name;
    double dipAt, peakAt, depth;
    std::int32_t width = 94;
  };
  // (A peak as wide as the whole stretch before the dip leaves no rest there: the level is the
  // one after it, the run's start standing there too.)
  for (const Row& row : {Row{"dip before", 2000, 2250, 10}, Row{"dip after", 2250, 2000, 40},
                         Row{"dip far from the peak", 1000, 4000, 20},
                         Row{"no rest before the dip", 700, 1000, 40, 380}}) {
    SCOPED_TRACE(row.name);
    test::Chromatogram t(6000, 3.0f);
    t.gauss(row.dipAt, 40, -row.depth).gauss(row.peakAt, 40, 20).noise(0.01, 5);
    const BaselineModel m(t.v, 0.01f, {{static_cast<std::int32_t>(row.peakAt), row.width}}, 10);
    for (double off : {-80.0, -40.0, 0.0, 40.0, 80.0}) {
      const int i = static_cast<int>(row.dipAt + off);
      EXPECT_NEAR(m.levelAt(i), 3.0, m.wanderAt(i) + 0.05) << "sample " << i;
    }
  }
}

// A crowd of peaks over a fall of the baseline, from 1 mV where the signal rests before it to
// 0.5 mV half way across and on at that level to where it rests again; the signal comes down to
// the baseline only between the two peaks at the bend. The valleys between the others stand
// 0.09 mV above the baseline, several of them below the line that joins the resting stretches.
// The level there is the baseline's (the lower envelope at the scale of the peaks), not the
// line nor the valleys' own; none of them rests.
TEST(BaselineModel, LevelUnderACrowdFollowsTheBendOfAFall) {
  const auto fall = [](int i) { return 0.5 + 0.5 * std::clamp((2000 - i) / 1000.0, 0.0, 1.0); };
  ModelCase c{"fall", 4000, fall, {}, 0.005, 0};
  for (double apex : {1150.0, 1300.0, 1450.0, 1600.0, 1750.0, 1900.0, 2100.0, 2250.0, 2400.0,
                      2550.0, 2700.0, 2850.0})
    c.peaks.push_back({apex, 30, 1.0});
  const std::vector<float> v = traceOf(c);
  const BaselineModel m = modelOf(c, v);
  ASSERT_TRUE(m.restsWithin(0, 999));
  ASSERT_TRUE(m.restsWithin(3001, 3999));
  for (std::size_t k = 1; k < c.peaks.size(); ++k) {
    const int valley = static_cast<int>(0.5 * (c.peaks[k - 1].apex + c.peaks[k].apex));
    if (valley == 2000) continue;  // at the bend, where the signal comes down to the baseline
    EXPECT_FALSE(m.restsAt(valley)) << "valley " << valley;
    EXPECT_NEAR(m.levelAt(valley), fall(valley), 0.03) << "valley " << valley;
  }
}

// A peak far wider than the crests of an interference about it: judged at the crests' scale its
// top is as flat as a resting signal, yet it stands far above the baseline at its feet.
TEST(BaselineModel, AWidePeakAmongTheCrestsOfAnInterferenceStandsOut) {
  const int n = 12000, period = 100;
  test::Chromatogram t(n, 3.0f);
  for (int i = 0; i < n; ++i)
    t.v[static_cast<std::size_t>(i)] += static_cast<float>(0.5 * std::sin(2 * M_PI * i / period));
  t.gauss(6000, 600, 65).noise(0.05, 9);
  // The crests the detection reports (half as wide as a period), all but those on the peak.
  std::vector<ModelPeak> peaks;
  for (int apex = period / 4; apex < n; apex += period) {
    if (std::abs(apex - 6000) < 1800) continue;
    peaks.push_back({apex, period / 3});
  }
  const ModelPeak wide{6000, 1413};
  peaks.insert(std::upper_bound(peaks.begin(), peaks.end(), wide,
                                [](const ModelPeak& a, const ModelPeak& b) { return a.apex < b.apex; }),
               wide);
  const BaselineModel m(t.v, 0.05f, peaks, 10);
  EXPECT_TRUE(m.standsOut(wide));
}

// A wide peak whose only narrow neighbours lie far off, under an interference whose falls cancel
// the rise of its flanks: at the neighbours' scale its flanks and top hold flat spots, yet the
// signal rests nowhere on it, and the level under it is the baseline's (3 mV), not its flank's.
TEST(BaselineModel, AWidePeakFarFromNarrowNeighboursRestsNowhereOnItsFlanks) {
  const int n = 6000, period = 70, apex = 3000, sd = 300;
  test::Chromatogram t(n, 3.0f);
  for (int i = 0; i < n; ++i)
    t.v[static_cast<std::size_t>(i)] += static_cast<float>(2.0 * std::sin(2 * M_PI * i / period));
  t.gauss(apex, sd, 260).noise(0.05, 5);
  const std::vector<ModelPeak> peaks{{150, 23}, {apex, 706}, {5850, 23}};
  const BaselineModel m(t.v, 0.05f, peaks, 10);
  // Beyond three deviations the peak stands less than 3 mV above the baseline.
  for (const RestingStretch& s : m.stretches())
    EXPECT_TRUE(s.last < apex - 3 * sd || s.first > apex + 3 * sd)
        << "rests at " << s.first << ".." << s.last << " (" << s.firstLevel << " mV)";
  for (const int at : {apex - 3 * sd, apex, apex + 3 * sd})
    EXPECT_NEAR(m.levelAt(at), 3.0, 2.0 + m.wanderAt(at)) << "sample " << at;
}

// A wide peak with narrow ones riding its flanks (and others far off on the baseline): beyond
// the riders the flank still falls for well over a width, slowly enough to look flat at the
// riders' scale, and stands above the baseline (3 mV) by some 0.7 mV three deviations out. The
// signal rests nowhere within three deviations of the wide apex, whatever the narrow peaks beside.
TEST(BaselineModel, AWidePeaksFlankRestsNowhereBeyondTheNarrowPeaksRidingIt) {
  const int n = 12000, apex = 6000, sd = 600;
  const std::vector<ModelPeak> peaks{
      {300, 30}, {1200, 30}, {4540, 36}, {apex, 1413}, {7510, 18}, {10800, 30}, {11700, 30}};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::Chromatogram t(n, 3.0f);
    t.gauss(apex, sd, 65);
    for (const ModelPeak& p : peaks)
      if (p.apex != apex) t.gauss(p.apex, p.width / 2.355, 2.0);
    t.noise(0.05, seed);
    const BaselineModel m(t.v, 0.05f, peaks, 10);
    for (const RestingStretch& s : m.stretches())
      EXPECT_TRUE(s.last < apex - 3 * sd || s.first > apex + 3 * sd)
          << "rests at " << s.first << ".." << s.last << " (" << s.firstLevel << " mV)";
  }
}

// A trace too short for the model's scales, and one with no peaks at all: no crash, and the level
// is still the signal's own.
TEST(BaselineModel, ShortAndPeaklessTracesGiveTheSignalsLevel) {
  const std::vector<float> tiny{1.0f, 1.0f, 1.0f};
  const BaselineModel small(tiny, 0.01f, {}, 5);
  EXPECT_TRUE(small.stretches().empty());
  EXPECT_FALSE(small.restsAt(1));

  const std::vector<float> flat = test::Chromatogram(4000, 2.0f).noise(0.01, 3).v;
  const BaselineModel m(flat, 0.01f, {}, 10);
  ASSERT_FALSE(m.stretches().empty());
  for (int i : {0, 1999, 3999}) EXPECT_NEAR(m.levelAt(i), 2.0f, 0.03f);
}

// The signal at a sample is the median of the finite samples within an eighth of the scale
// about it, however the samples are asked for: walked forwards and back one by one (as the ends
// of peaks are walked), in jumps, across damaged samples, repeated counts and zeros of either
// sign, and after samples are written.
TEST(BaselineModel, SignalIsTheMedianOfItsWindowInAnyOrderOfAsking) {
  const int n = 600, width = 160, half = width / 8;
  std::vector<float> v = test::Chromatogram(n, 1.0f).gauss(300, 70, 4.0).noise(0.3, 5).v;
  for (float& x : v) x = std::round(x * 4.0f) / 4.0f;  // a coarse count: many equal values
  for (int i : {40, 41, 42, 330, 599}) v[static_cast<std::size_t>(i)] = NAN;
  for (int i = 100; i < 140; ++i) v[static_cast<std::size_t>(i)] = i % 3 == 0 ? -0.0f : 0.0f;
  for (int i = 0; i < 26; ++i) v[static_cast<std::size_t>(i)] = NAN;  // a run that starts damaged
  const BaselineModel m(v, 0.3f, {{300, width}}, 10);
  const auto median = [&](int i) {
    std::vector<float> w;
    for (int k = std::max(0, i - half); k <= std::min(n - 1, i + half); ++k)
      if (std::isfinite(v[static_cast<std::size_t>(k)]))
        w.push_back(v[static_cast<std::size_t>(k)]);
    if (w.empty()) return v[static_cast<std::size_t>(i)];
    std::sort(w.begin(), w.end());
    return w[w.size() / 2];
  };
  std::vector<int> asked;
  for (int i = 0; i < n; ++i) asked.push_back(i);
  for (int i = n - 1; i >= 0; --i) asked.push_back(i);
  for (int i : {5, 300, 303, 290, 120, 121, 119, 599, 0, 2, 1}) asked.push_back(i);
  const auto check = [&](int i) {
    const float expected = median(i);
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(m.signalAt(i))) << "sample " << i;
    else
      EXPECT_EQ(m.signalAt(i), expected) << "sample " << i;
  };
  for (int i : asked) check(i);
  // Samples written in place between two asks (a glitch put back) count at once.
  check(250);
  for (int i = 235; i < 265; ++i) v[static_cast<std::size_t>(i)] = 50.0f;
  for (int i : {250, 251, 252}) check(i);
}

// A tailing peak 40 mV high (its centre, deviation and decay in samples) on a baseline 2 mV up
// that climbs by `drift` a sample, in a noise of 0.2 mV: its apex and width at half height read
// off the noise-free peak, and the model of each of twelve draws of the noise.
struct TailOnClimb {
  int n;
  double centre, sd, tau, drift;
  static constexpr double height = 40, noise = 0.2;
  std::vector<float> clean = test::Chromatogram(n).tailing(centre, sd, tau, height).v;
  std::int32_t apex =
      static_cast<std::int32_t>(std::max_element(clean.begin(), clean.end()) - clean.begin());
  std::int32_t width = static_cast<std::int32_t>(
      std::count_if(clean.begin(), clean.end(), [](float x) { return x > height / 2; }));
  double baseline(std::int32_t i) const { return 2.0 + drift * i; }
  void overDraws(const std::function<void(const BaselineModel&)>& check) const {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      test::Chromatogram run(n, 2.0f);
      run.tailing(centre, sd, tau, height).drift(drift).noise(noise, seed);
      check(BaselineModel(run.v, static_cast<float>(noise), {{apex, width}}, 10));
    }
  }
};

// The stretch after a long tail: its level where it begins is the baseline's, not the last of the
// tail's, over several draws of the noise on a drifting baseline. The tail falls by a factor e
// over 120 samples (three times the Gaussian's deviation), the noise is a two-hundredth of the
// height; a level half a noise deviation high under the end of such a peak takes some 2 % off it.
TEST(BaselineModel, StretchAfterALongTailTakesTheBaselinesLevel) {
  const TailOnClimb t{2080, 560, 40, 120, 1.0 / 3000};
  t.overDraws([&](const BaselineModel& m) {
    const auto after = std::find_if(m.stretches().begin(), m.stretches().end(),
                                    [&](const RestingStretch& s) { return s.first > t.apex; });
    ASSERT_NE(after, m.stretches().end());
    const std::int32_t i = after->first;
    EXPECT_NEAR(m.levelAt(i), t.baseline(i), 0.5 * t.noise)
        << "stretch from " << i << ", where the tail stands "
        << t.clean[static_cast<std::size_t>(i)];
  });
}

// A lone tailing peak on a steady climb of 1 mV/min (a sample every 20 ms): the two parts of the
// run either side of it are all there is to read the drift from, and their drifts differ a little
// (the tail's last lies in the part after it). Both climb at a like pace: the climb is the run's,
// and the signal rests on it before the peak and after the tail. Taken for no drift at all, the
// model found no stretch before the peak and took the last of the tail, where its fall and the
// climb cancel, for a flat stretch 0.2 to 0.3 mV above the baseline. Over several draws of the
// noise, every stretch's level at both its ends lies within half a noise deviation of the true
// baseline.
TEST(BaselineModel, ALonePeakOnASteadyClimbLeavesTheClimbToTheBaseline) {
  const TailOnClimb t{8800, 2800, 200, 400, 1.0 / 3000};
  t.overDraws([&](const BaselineModel& m) {
    ASSERT_FALSE(m.stretches().empty());
    EXPECT_LT(m.stretches().front().last, t.apex - t.width) << "no stretch before the peak";
    for (const RestingStretch& s : m.stretches()) {
      EXPECT_NEAR(s.firstLevel, t.baseline(s.first), 0.5 * t.noise) << s.first << ".." << s.last;
      EXPECT_NEAR(s.lastLevel, t.baseline(s.last), 0.5 * t.noise) << s.first << ".." << s.last;
    }
  });
}

// A coarsely sampled peak (a deviation of 4 samples) between two short stretches of a straight,
// drifting baseline, at a signal-to-noise ratio of 100: each stretch alone carries its level out
// to the peak's foot from a few dozen samples, and scatters there by up to half the noise; the
// line through both gives both feet to within a quarter of the noise, over the draws. Where the
// baseline steps up under the peak by 3 mV (within the wander of a few windows), the foot after
// the step keeps its own stretch's level, and the feet stay more than half the step apart.
TEST(BaselineModel, StretchesOnOneLineGiveTheLevelAtBothFeet) {
  constexpr int n = 160;
  constexpr double centre = 64, sd = 4, height = 40, noise = 0.4, drift = 0.2 / 60;
  const ModelPeak peak{static_cast<std::int32_t>(centre), static_cast<std::int32_t>(2.355 * sd)};
  const auto feet = [&](const BaselineModel& m) {
    const auto after = std::find_if(m.stretches().begin(), m.stretches().end(),
                                    [&](const RestingStretch& s) { return s.first > centre; });
    EXPECT_TRUE(after != m.stretches().begin() && after != m.stretches().end());
    return std::pair{std::prev(after)->last, after->first};
  };
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::Chromatogram run(n, 2.0f);
    run.gauss(centre, sd, height).drift(drift).noise(noise, seed);
    const BaselineModel m(run.v, static_cast<float>(noise), {peak}, 4);
    const auto [a, b] = feet(m);
    EXPECT_NEAR(m.levelAt(a), 2.0 + drift * a, 0.25 * noise) << "foot before, at " << a;
    EXPECT_NEAR(m.levelAt(b), 2.0 + drift * b, 0.25 * noise) << "foot after, at " << b;

    test::Chromatogram stepped(n, 2.0f);
    stepped.gauss(centre, sd, height).step(centre, 3.0, 1).drift(drift).noise(noise, seed);
    const BaselineModel s(stepped.v, static_cast<float>(noise), {peak}, 4);
    const auto [c, d] = feet(s);
    EXPECT_NEAR(s.levelAt(d), 5.0 + drift * d, 0.5 * noise) << "foot after the step, at " << d;
    EXPECT_GT(s.levelAt(d) - s.levelAt(c), 1.5) << "feet at " << c << " and " << d;
  }
}

// The peaks of a known run as the model takes them: each true apex, with its width at half
// height counted on its own curve.
std::vector<ModelPeak> modelPeaksOf(const test::KnownRun& r) {
  const test::KnownRun::Truth truth = r.truth();
  std::vector<ModelPeak> peaks;
  for (std::size_t k = 0; k < r.peaks.size(); ++k) {
    const test::TruePeak& p = r.peaks[k];
    const double scale = p.height / test::KnownRun::shapeMax(p);
    const int reach = 20 * static_cast<int>(p.sigma);
    int width = 0;
    for (int i = std::max(0, truth.apex[k] - reach); i < std::min(r.count, truth.apex[k] + reach);
         ++i)
      width += scale * test::KnownRun::shape(p, i) > p.height / 2;
    peaks.push_back({truth.apex[k], width});
  }
  return peaks;
}

// A 1.3 mV peak with a long tail (its exponential 1.8 times its deviation) in a run of 30 whose
// widths grow, on a baseline climbing 0.05 mV/min under white noise of 0.01 mV (the sweep's
// growing run 3 at 100 ms, drawn as layout 12). Past the peak the tail falls about as fast as the
// baseline climbs, and the signal lies flat within the wander the run's crowded gaps give: the
// stretch after the peak began where the tail still stood 0.027 mV up, its level there 0.023 mV
// above the baseline (the peak 4 % short). Its level at both its ends lies within the noise's
// deviation of the true baseline.
TEST(BaselineModel, AStretchWhereATailFallsAsTheBaselineClimbsTakesTheBaselinesLevel) {
  const auto c = test::shapes::growingRun(12, "100ms, run 3");
  ASSERT_TRUE(c);
  const test::KnownRun& r = c->run;
  const std::vector<double> clean = r.clean(), baseline = r.baseline();
  const BaselineModel m(r.samples(), static_cast<float>(r.noise), modelPeaksOf(r), 10);
  const std::int32_t apex = r.truth().apex[16];
  const auto after = std::find_if(m.stretches().begin(), m.stretches().end(),
                                  [&](const RestingStretch& s) { return s.first > apex; });
  ASSERT_NE(after, m.stretches().end());
  const std::size_t i = static_cast<std::size_t>(after->first);
  EXPECT_NEAR(m.levelAt(after->first), baseline[i], r.noise)
      << "stretch " << after->first << ".." << after->last << ", where the tail stands "
      << clean[i];
  const std::size_t j = static_cast<std::size_t>(after->last);
  EXPECT_NEAR(m.levelAt(after->last), baseline[j], r.noise);
}

// Late in a run of 30 whose widths grow (the sweep's growing run 3 at 50 ms, drawn as layout 1),
// on a baseline that climbs all through: the parts after the tall peaks with long tails fall with
// those tails, the others climb. A few of the falling ones among the parts about a late peak made
// the climb look unsteady, and the model read the windows there without it: none lay flat, and
// over the last third of the run the signal rested nowhere (the peaks ended on their own flanks).
// Before and after a 7.5 mV tailing peak at 2,242 s the signal rests, each stretch at the true
// baseline in its middle to within the noise's deviation.
TEST(BaselineModel, TailsAboutAPeakLeaveTheSteadyClimbUnderItToTheBaseline) {
  const auto c = test::shapes::growingRun(1, "50ms, run 3");
  ASSERT_TRUE(c);
  const test::KnownRun& r = c->run;
  const std::vector<double> baseline = r.baseline();
  const BaselineModel m(r.samples(), static_cast<float>(r.noise), modelPeaksOf(r), 10);
  const std::vector<std::int32_t>& apex = r.truth().apex;
  for (const std::size_t k : {std::size_t{24}, std::size_t{25}}) {
    SCOPED_TRACE("between true peaks " + std::to_string(k + 1) + " and " + std::to_string(k + 2));
    const auto s = std::find_if(m.stretches().begin(), m.stretches().end(),
                                [&](const RestingStretch& x) { return x.first > apex[k]; });
    ASSERT_NE(s, m.stretches().end());
    EXPECT_LT(s->last, apex[k + 1]);
    const std::int32_t middle = s->first + (s->last - s->first) / 2;
    EXPECT_NEAR(s->levelAt(middle), baseline[static_cast<std::size_t>(middle)], r.noise)
        << "stretch " << s->first << ".." << s->last;
  }
}

}  // namespace
}  // namespace kv
