// The generated sweep of shapes on moving baselines (tests/engine/shape_sweep.h): every case must
// pass; the tally by kind is printed for the record (KV_SWEEP_VERBOSE prints every peak).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/run_shapes.h"
#include "tests/engine/shape_sweep.h"

namespace kv {
namespace {

using test::shapes::SweepCase;
using test::shapes::Tally;

TEST(ShapeSweep, ClearPeaksOnMovingBaselinesAreFoundAndMeasured) {
  const bool verbose = std::getenv("KV_SWEEP_VERBOSE") != nullptr;
  std::map<std::string, Tally> tallies;
  int failed = 0, cases = 0;
  for (const SweepCase& c : test::shapes::sweep()) {
    SCOPED_TRACE(c.kind + " " + c.name);
    ++cases;
    if (!check(c, tallies[c.kind], verbose)) ++failed;
  }
  for (const auto& [kind, t] : tallies)
    std::printf("[sweep] %-8s %4d true peaks: %4d found, %4d within tolerance, %d false peaks\n",
                kind.c_str(), t.peaks, t.found, t.within, t.falsePeaks);
  std::printf("[sweep] %d of %d cases pass\n", cases - failed, cases);
  EXPECT_EQ(failed, 0);
}

// Every shape of real runs that `picked` chooses, each held to its bounds (every peak listed);
// how many there were.
template <class Pick>
int checkShapes(Pick picked) {
  Tally tally;
  int cases = 0;
  for (const SweepCase& c : test::shapes::runShapes()) {
    if (!picked(c)) continue;
    SCOPED_TRACE(c.kind + " " + c.name);
    ++cases;
    EXPECT_TRUE(check(c, tally, true));
  }
  return cases;
}

// Every case of the sweep and shape of real runs that `picked` chooses, over the draws of its
// noise that `drawsOf` lists for it (see test::shapes::drawn), each held to its bounds as
// `bounds` changes them; how many cases there were, and the tally over all their draws.
struct Draws {
  int cases = 0;
  Tally tally;
};
Draws checkDrawsOf(const std::function<bool(const SweepCase&)>& picked,
                   const std::function<std::vector<unsigned>(const SweepCase&)>& drawsOf,
                   const std::function<void(SweepCase&)>& bounds = {}) {
  Draws out;
  std::vector<SweepCase> cases = test::shapes::sweep();
  for (SweepCase& c : test::shapes::runShapes()) cases.push_back(std::move(c));
  for (const SweepCase& c : cases) {
    if (!picked(c)) continue;
    ++out.cases;
    for (unsigned d : drawsOf(c)) {
      SweepCase other = test::shapes::drawn(c, d);
      if (bounds) bounds(other);
      SCOPED_TRACE(c.name + ", draw " + std::to_string(d));
      EXPECT_TRUE(check(other, out.tally, false));
    }
  }
  return out;
}

// Draws first..last.
std::function<std::vector<unsigned>(const SweepCase&)> drawRange(unsigned first, unsigned last) {
  return [first, last](const SweepCase&) {
    std::vector<unsigned> d;
    for (unsigned i = first; i <= last; ++i) d.push_back(i);
    return d;
  };
}

// The draws listed for each case of `kind` by name; only those cases.
struct ListedDraws {
  std::string kind;
  std::map<std::string, std::vector<unsigned>> byName;
  bool picks(const SweepCase& c) const { return c.kind == kind && byName.count(c.name) > 0; }
  std::vector<unsigned> of(const SweepCase& c) const { return byName.at(c.name); }
};
int checkListedDraws(const ListedDraws& l) {
  return checkDrawsOf([&](const SweepCase& c) { return l.picks(c); },
                      [&](const SweepCase& c) { return l.of(c); })
      .cases;
}

// The run `r` drawn with each noise seed of first..last, held to its bounds as a case of `kind`;
// where `second` is given, the second true peak must be held to that tolerance (it stands apart).
void checkOverSeeds(test::KnownRun r, const std::string& kind, const std::string& name,
                    unsigned first, unsigned last, std::optional<double> second = {}) {
  for (unsigned seed = first; seed <= last; ++seed) {
    r.seed = seed;
    const SweepCase c{kind, name, r, test::shapes::wantsOf(r, r.noise), {}};
    SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
    if (second) {
      EXPECT_EQ(c.want[1].tolerance, *second);
    }
    Tally tally;
    EXPECT_TRUE(check(c, tally, false));
  }
}

// Bumps of the noise beside a step of the baseline are no peaks: one just before a fall keeps its
// own end rather than being measured down to the foot of the fall, and one after a rise does not
// share the line of a tail range before it. Over the draws of the noise where they were.
TEST(ShapeSweep, BumpsOfTheNoiseBesideABaselineStepAreNoPeaks) {
  EXPECT_EQ(checkListedDraws({"step",
                              {{"20ms -20 mV over 20 s", {7, 15}},
                               {"20ms -20 mV over 0 s", {25}},
                               {"20ms -5 mV over 3 s", {18}},
                               {"20ms +5 mV over 0 s", {22}}}}),
            4);
}

// A tailing peak sampled coarsely at moderate noise ends on a foot where a handful of samples
// lie in a dip of the noise: the line there takes the level of the samples out from the foot, not
// of that dip. Over the draws of the noise where the end's level sank with the dip.
TEST(ShapeSweep, ACoarselySampledTailEndsAboveTheNoisesDipOverDraws) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 0.5 S/N 30", {26}},
                               {"1000ms tailing tau/sd 0.5 S/N 30 drift -0.5", {1, 25}},
                               {"1000ms tailing tau/sd 0.5 S/N 30 drift 1.0", {9, 19, 22}},
                               {"1000ms tailing tau/sd 1.0 S/N 30", {18, 27}},
                               {"1000ms tailing tau/sd 1.0 S/N 30 drift -0.5", {29, 30}},
                               {"1000ms tailing tau/sd 2.0 S/N 30 drift 1.0", {19}}}}),
            6);
}

// A heavy tail at S/N 30 is no hump under its peak: read over a few samples, the noise bent its
// decay down between four and eight standard deviations out, and the peak was skimmed off the
// tail at four of them, keeping a third of its area. Over the draws of the noise where it was, at
// the tolerance the sweep sets from the generated truth.
TEST(ShapeSweep, AHeavyTailIsNoHumpUnderItsPeakOverDraws) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 5.0 S/N 30", {1, 2, 9}},
                               {"1000ms tailing tau/sd 5.0 S/N 30 drift -0.5", {4}},
                               {"1000ms tailing tau/sd 6.0 S/N 30 drift 1.0", {7, 10}}}}),
            3);
}

// A slow tail whose steep part alone was found still comes down, as a decay does, two widths past
// that end, where the walk out to the baseline was bounded: the end stopped there, 5 to 20 % of
// the area short. Such a tail is walked on two widths at a time while it still decays. Over the
// draws of the noise where the end stopped at the bound.
TEST(ShapeSweep, ASlowTailIsWalkedOnWhileItStillDecaysOverDraws) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"100ms tailing tau/sd 4.0 S/N 100", {4}},
                               {"250ms tailing tau/sd 4.0 S/N 30 drift 1.0", {2}},
                               {"250ms tailing tau/sd 6.0 S/N 30", {3}},
                               {"1000ms tailing tau/sd 6.0 S/N 30 drift 1.0", {3}},
                               {"100ms tailing tau/sd 6.0 S/N 100 drift 1.0", {4, 8}},
                               {"250ms tailing tau/sd 6.0 S/N 100 drift 1.0", {3, 10}}}}),
            6);
  // A rider on a slow tail is not walked on down its parent's tail, which still decays beyond it
  // (walked on, it took twice its own area).
  EXPECT_EQ(checkListedDraws({"rider", {{"50ms 3 mV 80 s down the tail", {29}}}}), 1);
}

// A tail whose walk out levels off on the baseline a width or more past its end came down to it
// from that end, by the wide means there: the narrow mean at the end, over a few samples, sat low
// by its noise as often as not, and the end stayed up the tail, 6 to 12 % short. Over the draws
// of the noise where it stayed.
TEST(ShapeSweep, ATailThatCameDownIsJudgedOnWideMeansOverDraws) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"250ms tailing tau/sd 4.0 S/N 30 drift -0.5", {1}},
                               {"1000ms tailing tau/sd 5.0 S/N 30 drift -0.5", {7}},
                               {"1000ms tailing tau/sd 5.0 S/N 100 drift 1.0", {6}},
                               {"100ms tailing tau/sd 6.0 S/N 30", {5}},
                               {"1000ms tailing tau/sd 6.0 S/N 30", {7}},
                               {"1000ms tailing tau/sd 6.0 S/N 100", {2}}}}),
            6);
}

// A tail at S/N 30 whose walk out to the baseline passes a bump of the noise on its last part:
// the narrow means rose from a dip of their noise by their own reach, the rise was taken for a
// valley before another rise, and the end stayed up the tail, cutting 10 to 60 % off the area.
// Such a bump counts only where the wide means rise with it, or have stopped coming down. Over
// the draws of the noise where the end stayed up the tail (a front's start alike), at the
// tolerance the sweep sets from the generated truth.
TEST(ShapeSweep, ATailsEndWalksPastABumpOfTheNoiseOverDraws) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"250ms tailing tau/sd 3.0 S/N 30", {27}},
                               {"250ms tailing tau/sd 3.0 S/N 30 drift -0.5", {13, 21}},
                               {"20ms tailing tau/sd 4.0 S/N 30 drift -0.5", {11}},
                               {"250ms tailing tau/sd 4.0 S/N 30 drift 1.0", {18}},
                               {"250ms tailing tau/sd 5.0 S/N 30", {19, 24}},
                               {"100ms tailing tau/sd 6.0 S/N 30", {8, 30}},
                               {"250ms tailing tau/sd 6.0 S/N 30", {0, 7}},
                               {"250ms tailing tau/sd 6.0 S/N 30 drift 1.0", {20, 25}}}}),
            8);
  EXPECT_EQ(checkListedDraws({"front", {{"250ms fronting tau/sd 3.0 S/N 30 drift 1.0", {27}}}}), 1);
  // A bump of the noise on a level the model does not know (the top of a step down, which its
  // line crosses) still stops the walk: the wide means hold level there.
  EXPECT_EQ(checkListedDraws({"step", {{"100ms -1 mV over 20 s", {15}}}}), 1);
}

// The shapes of real runs (tests/engine/run_shapes.h): the tally by kind, for the record.
TEST(RunShapes, TallyByKind) {
  const bool verbose = std::getenv("KV_SWEEP_VERBOSE") != nullptr;
  std::map<std::string, Tally> tallies;
  int failed = 0, cases = 0;
  for (const SweepCase& c : test::shapes::runShapes()) {
    ++cases;
    if (!check(c, tallies[c.kind], verbose)) ++failed;
  }
  for (const auto& [kind, t] : tallies)
    std::printf("[shapes] %-8s %4d true peaks: %4d found, %4d within tolerance, %d false peaks\n",
                kind.c_str(), t.peaks, t.found, t.within, t.falsePeaks);
  std::printf("[shapes] %d of %d cases pass\n", cases - failed, cases);
}

// A positive peak beside a negative one the detection does not report is measured against the
// baseline resting on both sides, not from the negative peak's bottom.
TEST(RunShapes, APeakBesideANegativeOneStandsOnTheRestingBaseline) {
  EXPECT_GT(checkShapes([](const SweepCase& c) { return c.kind == "negative"; }), 0);
}

// So too where the noise put the start at the negative peak's bottom (its width, half way up from
// there, ran to its end, and the signal was found to rest nowhere beside it: +270 to +312 %), and
// where the end after the resting stretch was walked on down the negative peak's front as if down
// a tail (+276 %). Over the draws of the noise where they were.
TEST(RunShapes, APeakBesideANegativeOneStandsOnTheRestingBaselineOverDraws) {
  EXPECT_EQ(checkListedDraws({"negative",
                              {{"negative 2.0x before, Rs 1.5", {34, 57, 71}},
                               {"negative 2.0x after, Rs 3.0", {88}}}}),
            2);
}

// A wide peak in pink noise starts where it leaves the baseline, not at the end of a stretch the
// model found resting on its own foot, shorter than the peak's half width (its level climbing with
// the foot): over the draws of the noise where it started there, 3 to 4 % short.
TEST(RunShapes, AWidePeakInPinkNoiseStartsBelowAShortStretchOnItsFootOverDraws) {
  EXPECT_EQ(checkListedDraws({"pink", {{"sd 60s, 0.5 mV interference, S/N 150", {4, 45}}}}), 1);
}

// A peak just after a rise of the baseline that levels off, sampled at 100 Hz (the peak 500
// samples to a deviation, so that only a coarser scale finds it): its coarse start lay where the
// rise still cleared that scale's threshold, 14 deviations before the apex, and the line from there
// passed under the bend, 9 to 12 % too much area. It starts where the rise climbs slowest. Over
// draws of the noise, every peak held to the bounds the sweep sets at slower sampling.
TEST(ShapeSweep, APeakAfterARiseThatLevelsOffStartsPastTheBendAtAHundredHertz) {
  const SweepCase c = test::shapes::riseCase(10, 20.0, 10.0, false);
  Tally tally;
  for (unsigned d = 1; d <= 5; ++d) {
    SCOPED_TRACE(c.name + ", draw " + std::to_string(d));
    EXPECT_TRUE(check(test::shapes::drawn(c, d), tally, false));
  }
}

// Peaks resolved on a gradient's baseline that bends as it approaches its end level each stand on
// the baseline between them: the signal between two of them is the baseline there, not a part of a
// run whose line reaches back to where the rise began.
TEST(RunShapes, PeaksApartOnACurvedRiseStandOnTheBaselineBetweenThem) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              return c.kind == "curve" &&
                     (c.name.find("approached over 3 min") != std::string::npos ||
                      c.name == "50ms 20 mV approached over 1 min");
            }),
            5);
}

// Where the rise is steepest, the line of a run of peaks from where the rise began cuts through
// the first peak and passes far under the valleys after it: the first peak ends on its own piece
// in its valley, and the peaks after it stand on the baseline from that valley on, not on drop
// lines down to the run's line.
TEST(RunShapes, PeaksOnTheSteepestPartOfACurvedRiseStartFromTheValleyBeforeThem) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              return c.kind == "curve" && (c.name == "50ms 60 mV approached over 1 min" ||
                                           c.name == "200ms 20 mV approached over 1 min");
            }),
            2);
}

// On the steep part of a curved rise a run's line from one valley to the end of the peak after
// the next passes under the valley between the two whether or not it cuts the first peak: each
// ends in that valley on a piece of its own. Over the draws of the noise where the line missed
// the first peak.
TEST(RunShapes, PeaksOnACurvedRiseEndInTheValleyTheLineFromTheValleyBeforePassesUnder) {
  EXPECT_EQ(checkListedDraws({"curve",
                              {{"50ms 60 mV approached over 1 min", {2, 4, 5, 7, 8, 9}},
                               {"50ms 20 mV approached over 1 min", {2}}}}),
            2);
}

// A low peak close behind a bigger one on the bend of a gradient that approaches its end level
// spans its own width: the straight piece between its feet passes below the bent baseline, and
// what lies between the two is not the peak's.
TEST(RunShapes, APeakOnTheBendOfAGradientHoldsWhatStandsAboveTheBend) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              return c.kind == "curve" && c.name == "200ms 60 mV approached over 1 min";
            }),
            1);
}

// A peak in the middle of an S-shaped rise, with a neighbour as close before it, holds the whole
// of its width: the rise turns the other way before the peak, and a piece from foot to foot sags
// below it on one side as much as it stands above it on the other. Over several draws of the
// noise.
TEST(RunShapes, APeakInTheMiddleOfAnSShapedRiseHoldsItsWholeWidth) {
  test::KnownRun r;
  r.period = 100;
  r.noise = 0.02;
  r.level = 2;
  // 60 mV at 80 mV/min at its middle (a logistic scale of 112 samples); peaks of sd 5 s, 7.5 sd
  // apart.
  r.rises = {{1400, 60, 80}};
  r.peaks = {{1025, 50, 0, 15}, {1400, 50, 0, 15}};
  r.count = 2800;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    r.seed = seed;
    // The first, on the foot of the rise, found only.
    const SweepCase c{"rise", "15 mV in the middle of the S, 7.5 sd after another", r,
                      {{0, true}, {0.10, true}}, {}};
    SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
    Tally tally;
    EXPECT_TRUE(check(c, tally, false));
  }
}

// Peaks in a run whose widths grow with the retention time, each after a bigger neighbour, with
// the signal between them never resting long enough at the late peak's scale to show the
// baseline there: a wide, low peak whose foot the slope tests cut some three deviations out
// reaches down to the baseline between the stretches where the signal rests on either side; a
// peak whose flank comes back to the line within the noise is no rider on its neighbour's tail.
// Over several draws of the noise.
TEST(RunShapes, APeakAfterABiggerNeighbourReachesTheBaselineBetweenThem) {
  struct Pair {
    const char* name;
    int period;
    test::TruePeak big, late;
  };
  const Pair pairs[] = {
      {"1.3 mV sd 135 samples 7.8 sd after a 33 mV one", 50, {0, 119, 0, 33.2},
       {1052, 135, 0, 1.29}},
      {"6.2 mV sd 22 samples 5.7 sd after a 36 mV one", 100, {0, 21, 0, 36.2},
       {126, 22, 0, 6.2}},
  };
  for (const Pair& pair : pairs) {
    test::KnownRun r;
    r.period = pair.period;
    r.noise = 0.01;
    r.level = 1;
    const double margin = 12 * pair.late.sigma;
    r.peaks = {pair.big, pair.late};
    for (test::TruePeak& p : r.peaks) p.centre += margin;
    r.count = static_cast<int>(r.peaks[1].centre + margin);
    // Both alone on the baseline, by their own curves' overlap.
    checkOverSeeds(r, "growing", pair.name, 1, 8, 0.03);
  }
}

// A wide peak late on a tailing parent's tail, where the noise of the valley between them stands
// as several small peaks in a row: the two meet at the valley's lowest point; the late peak does
// not start part way up its own front where the last of those small peaks ends. Over several
// draws of the noise.
TEST(RunShapes, APeakLateOnATailMeetsItAcrossTheNoiseOfTheValley) {
  test::KnownRun r;
  r.period = 100;
  r.noise = 0.022;
  r.level = 1;
  // 100 ms samples: the parent at 60 s (sd 4 s, tau 8 s), the late peak 90 s after it (sd 11 s).
  r.peaks = {{600, 40, 80, 88}, {1500, 110, 0, 6.1}};
  r.count = 2700;
  checkOverSeeds(r, "late", "6.1 mV 90 s after an 88 mV parent, tau 8 s", 401, 430);
}

// A low peak in the valley between two much higher ones, on the first one's tail and touching the
// second one's front: its end is the valley before the second one, where their flanks overlap, not
// a point on a tail that goes on past it; a skim line from its start to there would cut away most
// of it. Over several draws of the noise.
TEST(RunShapes, ALowPeakBetweenTwoHigherOnesIsNoRiderOnTheFirstOnesTail) {
  test::KnownRun r;
  r.period = 100;
  r.noise = 0.002;
  r.level = 1;
  r.driftPerMin = 0.05;
  r.peaks = {{560, 19, 19, 55.3}, {714, 20, 0, 0.53}, {827, 21, 0, 36.2}};
  r.count = 1300;
  checkOverSeeds(r, "growing", "0.53 mV between a 55 mV one and a 36 mV one", 1, 16, 0.5);
}

// A low peak that touches a much higher one where the signal rests between them is measured from
// the middle of the noise there: the valley's one sample lies in a dip of the noise as often as
// not, and a line through it moves the low peak's area by several percent.
TEST(RunShapes, AValleyOnTheRestingBaselineIsLeveledFromTheMiddleOfTheNoise) {
  test::KnownRun r;
  r.period = 100;
  r.noise = 0.01;
  r.level = 1;
  r.driftPerMin = 0.05;
  r.peaks = {{600, 25, 37.6, 3.27}, {1000, 27, 0, 1.18}, {1275, 29, 0, 61.5}};
  r.count = 1700;
  checkOverSeeds(r, "growing", "1.2 mV sd 27 samples touching a 61 mV one", 1, 16, 0.03);
}

// A tailing peak alone at a moderate signal-to-noise ratio (40 mV over noise of 0.4 mV), on a
// drifting baseline: its tail comes down into the noise a width or so short of where the signal
// rests again. The line's end there takes the resting baseline's level, not the median of the
// samples about it, which stands on the last of the tail; and the end goes on to where the tail
// levels off against the baseline's line, not against the drift. Over draws of the noise where
// the line ended up the tail (3 to 6 % short) and the draws around them.
TEST(RunShapes, ATailingPeakAtModerateNoiseEndsOnTheRestingBaselineOverDraws) {
  struct Shape {
    int period;       // ms
    double tauPerSd;  // the exponential's time constant over the Gaussian's deviation
    double driftPerMin;
    unsigned seed;
  };
  for (const Shape& s : {Shape{100, 2.0, -0.5, 1402}, Shape{250, 2.0, 0.2, 1550},
                         Shape{250, 2.0, 1.0, 1567}, Shape{1000, 3.0, 0.2, 2400}}) {
    test::KnownRun r;
    r.period = s.period;
    const double sd = test::shapes::samplesOf(s.period, 4);
    r.peaks = {{sd * 14, sd, s.tauPerSd * sd, 40}};
    r.count = static_cast<int>(sd * 28 + 8 * s.tauPerSd * sd);
    r.noise = 0.4;
    r.level = 2;
    r.driftPerMin = s.driftPerMin;
    char name[64];
    std::snprintf(name, sizeof name, "%d ms, tau/sd %.0f, drift %.1f mV/min", s.period,
                  s.tauPerSd, s.driftPerMin);
    for (unsigned draw = 0; draw <= 10; ++draw) {
      r.seed = s.seed + 104729u * draw;
      const SweepCase c{"tail", name, r, test::shapes::wantsOf(r, r.noise), {}};
      SCOPED_TRACE(c.name + ", draw " + std::to_string(draw));
      Tally tally;
      EXPECT_TRUE(check(c, tally, false));
    }
  }
}

// The sweep case (or shape of real runs) `kind` `name` over draws 1..10 of its noise (the seeds
// engine_shapes -n takes), each held to the case's own bounds as `bounds` changes them.
void checkDraws(const std::string& kind, const std::string& name,
                const std::function<void(SweepCase&)>& bounds) {
  EXPECT_EQ(checkDrawsOf([&](const SweepCase& c) { return c.kind == kind && c.name == name; },
                         drawRange(1, 10), bounds)
                .cases,
            1);
}

// ... or those of `loose` peaks loosened to `shortfall`.
void checkDraws(const std::string& kind, const std::string& name,
                const std::vector<std::size_t>& loose = {}, double shortfall = 0) {
  checkDraws(kind, name, [&](SweepCase& c) {
    for (std::size_t k : loose) c.want[k].shortfall = shortfall;
  });
}

// A clear peak whose top the noise cuts off its rise: the top alone passes as a small peak, and
// the rise held back to be joined to it was refused again and lost, and the peak with it (on a
// steep rise of the baseline, where the fall goes on past the top's end; and a low shoulder before
// a big peak, where the top falls into the valley). The rise takes its top along. Over draws of the
// noise where it was lost and the draws around them.
TEST(ShapeSweep, APeakWhoseTopTheNoiseCutsOffItsRiseIsFoundOverDraws) {
  EXPECT_EQ(checkDrawsOf(
                [](const SweepCase& c) {
                  return c.kind == "rise" && (c.name == "20ms 100 mV at 80 mV/min" ||
                                              c.name == "50ms 60 mV at 80 mV/min");
                },
                drawRange(1, 30))
                .cases,
            2);
  EXPECT_EQ(checkListedDraws({"crowd", {{"120 peaks at 40ms", {24}}}}), 1);
}

// A broad low peak whose front the noise cuts in two: the upper part of the rise, refused on its
// own, carries the lower part with it, so the peak starts at its foot and not high on its flank.
// Over the draws of the noise of the case where the peak was measured as a sliver at its apex.
TEST(ShapeSweep, ABroadPeakWhoseFrontTheNoiseCutsStartsAtItsFoot) {
  EXPECT_EQ(checkDrawsOf(
                [](const SweepCase& c) {
                  return c.kind == "isolated" && c.name == "20ms sd2s S/N 20";
                },
                drawRange(1, 30))
                .cases,
            1);
}

// A broad peak in noise as high as twenty times the noise reads whole over the draws of its noise:
// where a dip of the noise near its top split it into a front piece and a top piece, the split
// does not last (the front piece was later cut to a sliver and the peak read as its top alone), and
// where the rise before its top was dropped as no peak of its own, the peak starts at its foot.
// The whole of it was read as 1 % to 3 % of its area in a draw of each case.
TEST(ShapeSweep, ABroadPeakSplitNearItsTopOrMissingItsFrontReadsWholeOverDraws) {
  EXPECT_EQ(checkDrawsOf(
                [](const SweepCase& c) {
                  return c.kind == "isolated" &&
                         (c.name == "20ms sd5s S/N 20" || c.name == "100ms sd5s S/N 20");
                },
                drawRange(1, 30))
                .cases,
            2);
}

// A low peak a little ahead of a big one on the steep bend of a rise that approaches its end
// level, the two apart, stands on the baseline in the gap between them: the line from the low
// one's start to the big one's end sags under the gap by half the low peak's height, as far as
// the rise bends seen at the feet of the peaks beside them, and a drop down to it read the low
// peak half as large again on some draws, however short the gap.
TEST(ShapeSweep, PeaksApartOnTheBendOfARiseStandOnTheGapBetweenThemOverDraws) {
  checkDraws("curve", "200ms 60 mV approached over 1 min");
}

// On the steep part of a curved rise a peak ends some twenty samples short of the start of the
// bigger one after it, in the valley between the two: the median about its end took its level
// from up both sides, 0.4 mV above the signal there, and the line under the peak cut 16 to 25 %
// off it on these draws of the noise. The end takes the valley's bottom; the peak is held to 15 %.
TEST(ShapeSweep, AnEndBesideItsNeighbourTakesTheValleysBottomOverDraws) {
  const auto picked = [](const SweepCase& c) {
    return c.kind == "curve" && c.name == "200ms 60 mV approached over 3 min";
  };
  const auto draws = [](const SweepCase&) { return std::vector<unsigned>{3, 6, 9, 17, 21}; };
  const auto tight = [](SweepCase& c) { c.want[2].tolerance = 0.15; };
  EXPECT_EQ(checkDrawsOf(picked, draws, tight).cases, 1);
}

// Wide, low peaks that share a valley with a neighbour, where the signal has come down to the
// baseline between them, start or end there: the deepest dip of the noise a little way up their
// own foot is no tangent point, and a line from the middle of the noise there, up the foot, cut
// 3 % off such a peak (a 1.15 mV one after a 120 mV one in the second run's own draw; others in
// some draws of the third run).
TEST(ShapeSweep, AWidePeakKeepsTheRestingValleyItSharesOverDraws) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              return c.kind == "growing" && c.name == "30 peaks at 100ms, run 2";
            }),
            1);
  checkDraws("growing", "30 peaks at 100ms, run 3");
}

// Two wide peaks of a run whose widths grow, where the slow tail of the one meets the front of the
// next a little above the baseline (one to two percent of the lower one's height): the valley does
// not rest, and a line through it under the lower peak took some three percent off its area in
// some draws of the noise. A drop line parts them.
TEST(ShapeSweep, AValleyALittleAboveTheBaselineIsPartedByADropLineOverDraws) {
  checkDraws("growing", "30 peaks at 100ms, run 1");
}

// A peak whose start detection moved on to the end of the peak before it, where the two
// overlapped, is measured over the samples it keeps: its area, summed over its span before the
// move, counted the samples it gave up (a 1.1 mV peak beside a 3.4 mV one read 18 and 23 % high,
// a 0.7 mV one beside a 7.7 mV one 28 %). Over the draws of the noise where it did.
TEST(ShapeSweep, APeakCutToFitAfterItsNeighbourIsMeasuredOverWhatItKeeps) {
  EXPECT_EQ(
      checkListedDraws(
          {"growing", {{"30 peaks at 100ms, run 1", {12, 27}}, {"30 peaks at 50ms, run 1", {21}}}}),
      2);
}

// Two peaks that meet in a valley resting on the baseline, where a tangent takes one of their
// ends a few samples along the valley's bottom: the other end, alone there now, takes the
// baseline's level as the valley did, not the middle of the samples about it, which lies up both
// flanks (half a millivolt above the bottom under a 4.4 and a 4.8 mV peak, which read 16 and 19 %
// low). Over the draws of the noise where it did.
TEST(ShapeSweep, AnEndATangentLeftAloneInARestingValleyKeepsTheValleysLevel) {
  EXPECT_EQ(checkListedDraws({"crowd", {{"200 peaks at 100ms", {10, 28}}}}), 1);
}

// A 0.53 mV peak between a 55 mV one tailing onto it and a 36 mV one, measured high on the tail
// and so a quarter of its own width: the short valleys beside it are flat at that width, and in
// some draws of the noise they were taken for the baseline (0.6 and 0.2 mV up), which cut some
// 80 % off it. Over draws of the noise of the whole run.
TEST(ShapeSweep, ASmallPeakBetweenBigOnesKeepsItsBaselineOverDraws) {
  checkDraws("growing", "30 peaks at 100ms, run 2");
}

// A clear low peak beside a much bigger one whose flank fills the valley between them to a few
// times the noise of one sample: it is reported on its own, between its neighbours' apexes and
// about its own, over every draw of the noise. Its valley's one-sample rise was taken for the top
// of a level change in some draws: a 0.57 mV peak before a 112 mV one was lost (draws 4, 9 and 17
// of 30), a 0.53 mV one on a 55 mV one's tail merged into it (draws 13 and 22). The first one's
// area is not held here: no drop line parts it from the flank that fills its valley.
TEST(ShapeSweep, ALowPeakInAShallowValleyBesideABigOneIsFoundOverDraws) {
  const auto cases = test::shapes::runShapes();
  const auto low = std::find_if(cases.begin(), cases.end(), [](const SweepCase& c) {
    return c.kind == "growing" && c.name == "30 peaks at 50ms, run 3";
  });
  ASSERT_NE(low, cases.end());
  const std::size_t k = 3;  // 0.57 mV, after a 31 mV peak and before a 112 mV one
  ASSERT_LT(low->run.peaks[k].height, 0.01 * low->run.peaks[k + 1].height);
  for (unsigned d = 1; d <= 30; ++d) {
    SCOPED_TRACE("draw " + std::to_string(d));
    const SweepCase c = test::shapes::drawn(*low, d);
    test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
    test::shapes::applyMethod(c, t.method);
    const CPeakProcess& e = t.run();
    const std::vector<int> apex = c.run.truth().apex;
    const int h = test::shapes::holderOf(e, apex[k]);
    EXPECT_GE(h, 0);
    if (h < 0) continue;
    const PeakResult& p = e.m_vPeaks[h];
    EXPECT_GT(p.lStart, apex[k - 1]);
    EXPECT_LT(p.lEnd, apex[k + 1]);
    EXPECT_LE(std::abs(e.apexIndexOf(p) - apex[k]), c.run.peaks[k].sigma / 2);
  }
  EXPECT_EQ(checkListedDraws({"growing", {{"30 peaks at 100ms, run 2", {13, 22}}}}), 1);
}

// A peak on the crest of a wave of the baseline, taken with the whole wave from trough to trough,
// is skimmed off the crest over every draw of the noise, not only where the noise happens to
// widen it enough: on a gentle wave (2 mV every minute) its foot test three half widths out
// lies near the troughs, but half as far out the crest still stands high on both sides; on a
// steep one (10 mV) its half height lies on the crest, far wider than its own flanks.
TEST(ShapeSweep, APeakOnAWavesCrestIsSkimmedOffItOverDraws) {
  checkDraws("wander", "50ms 2.0 mV every 1 min");
  checkDraws("hump", "50ms 10 mV every 1 min, sd2s");
  checkDraws("wander", "50ms 10.0 mV every 1 min");
}

// A narrow peak down in a trough of a steep wave (10 mV every minute under 20 mV peaks): its
// feet, where the wave's fall meets its rise, are as flat at its scale as the wave's empty
// troughs, but stand a sixth of its height above them, and the wave goes on down under it. Taken
// for the baseline, they cut some 30 % off it; over the draws of the noise where they did, it is
// measured down towards the troughs' level and holds to 25 %.
TEST(ShapeSweep, ANarrowPeaksFeetInAWavesTroughAreNoBaselineOverDraws) {
  EXPECT_EQ(checkDrawsOf(
                [](const SweepCase& c) {
                  return c.kind == "wander" && c.name == "50ms 10.0 mV every 1 min";
                },
                [](const SweepCase&) { return std::vector<unsigned>{1, 21}; },
                [](SweepCase& c) { c.want[1].shortfall = 0; })
                .cases,
            1);
}

// A peak on a wave's flank or crest, whose feet lie far out on the wave (on the trough beyond,
// where a noise blip on the way down took the end with it), measures its area above the bent
// baseline: the straight piece from foot to foot sagged below the wave by a quarter to a third of
// the peak's area on some draws. Every peak of these waves is held to 18 % over every draw.
TEST(ShapeSweep, APeakOnAWavesFlankKeepsItsAreaOverDraws) {
  const auto tight = [](SweepCase& c) {
    for (test::shapes::Want& w : c.want) w.tolerance = std::min(w.tolerance, 0.18);
  };
  for (const char* name :
       {"50ms 5 mV every 2 min, sd4s", "50ms 2 mV every 2 min, sd2s", "50ms 2 mV every 4 min, sd4s",
        "50ms 2 mV every 4 min, sd2s", "50ms 3.5 mV every 1.5 min, sd3s"})
    checkDraws("hump", name, tight);
}

// A narrow spike of the noise before a big tailing or fronting peak carries no riders: the big
// peak is no rider on the spike's tail, left under a line through the raw samples at its ends
// once the noise's peaks on its tail are refused. Over draws of the noise.
TEST(RunShapes, ABigPeakIsNoRiderOnASpikeOfTheNoiseBeforeIt) {
  checkDraws("tail", "20ms tailing tau/sd 2.0 S/N 30");
  checkDraws("front", "20ms fronting tau/sd 2.0 S/N 30");
}

// A long front sampled coarsely (four to sixteen samples to a deviation) climbs so gently at its
// foot that windows of the peak's width rest there as flat as on the baseline: the level under
// the peak does not climb with the front, and the start goes out to its foot, not high on it.
// Over draws of the noise where the start stood high on the front.
TEST(ShapeSweep, ACoarselySampledLongFrontStartsAtItsFoot) {
  EXPECT_EQ(
      checkListedDraws({"front",
                        {{"1000ms fronting tau/sd 3.0 S/N 30 drift -0.5", {1, 2, 3, 4, 7, 9, 10}},
                         {"250ms fronting tau/sd 3.0 S/N 30 drift -0.5", {4, 8, 9}},
                         {"1000ms fronting tau/sd 2.0 S/N 200 drift -0.5", {4, 7, 8, 9}},
                         {"250ms fronting tau/sd 3.0 S/N 30 drift 1.0", {7, 8, 10}},
                         {"1000ms fronting tau/sd 3.0 S/N 100 drift -0.5", {2, 6, 7, 10}}}}),
      5);
}

// A long front's foot in the part of a region clear of peaks lifts the drift the region takes
// away; less that drift, the foot climbs no faster than the baseline and the run before the peak
// carried its level on up the front. Coarsely sampled fronts, with and without a drift, at their
// own noise (draw 0) and over draws where the start stood high on the front.
TEST(ShapeSweep, ALongFrontIsSeenWithTheRegionsDriftPutBack) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"1000ms fronting tau/sd 2.0 S/N 30", {0, 6, 7, 8}},
                               {"1000ms fronting tau/sd 2.0 S/N 30 drift 1.0", {0, 3, 4, 7, 8}},
                               {"1000ms fronting tau/sd 3.0 S/N 100", {0, 2, 3, 4, 6, 8}},
                               {"1000ms fronting tau/sd 3.0 S/N 200 drift 1.0", {0, 1, 3, 4, 9}},
                               {"250ms fronting tau/sd 3.0 S/N 100 drift 1.0", {2, 4, 5, 8, 9}},
                               {"100ms fronting tau/sd 3.0 S/N 100 drift 1.0", {0, 1, 3}}}}),
            6);
}

// Below the wander, a long front's exponential foot climbs on for a window or more of the peak's
// width; left in the run before the peak, it lifted the level's line at its end, and the start
// stopped where the signal met that line, a fiftieth of the height up the foot (the peak 3 to 5 %
// short at S/N 100 to 200). Coarsely sampled fronts, with and without a drift, over draws where
// the start stood high on the foot; and at S/N 30 draws where the start walked out to its bound
// still on the front, or to where the wide means came down to the baseline.
TEST(ShapeSweep, ALongFrontsFootBelowTheWanderLiftsNoLevel) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"1000ms fronting tau/sd 2.0 S/N 100", {3, 4, 11}},
                               {"1000ms fronting tau/sd 2.0 S/N 100 drift -0.5", {7, 13, 18, 26}},
                               {"1000ms fronting tau/sd 3.0 S/N 100 drift -0.5", {5, 17, 18, 29}},
                               {"1000ms fronting tau/sd 3.0 S/N 200", {4, 26}},
                               {"250ms fronting tau/sd 3.0 S/N 100 drift -0.5", {1, 11, 19}},
                               {"1000ms fronting tau/sd 3.0 S/N 30", {2, 25, 27}},
                               {"250ms fronting tau/sd 3.0 S/N 30 drift -0.5", {15, 24}}}}),
            7);
}

// On a falling drift the windows before a front's foot descend while the foot's first windows
// climb, and the run's level, taken from its first window to the last one below the foot, came out
// flat: the start stood high on the foot (draw 16: 1.84 mV where the baseline lies at 1.40, a
// hundredth of the height). Its level runs from the middle of those windows toward the level
// after the peak.
TEST(ShapeSweep, AFrontsFootOnAFallingDriftLiftsNoStart) {
  EXPECT_EQ(
      checkListedDraws({"front", {{"250ms fronting tau/sd 3.0 S/N 100 drift -0.5", {16}}}}), 1);
}

// The few windows before a long front's foot, the last of them already lifted by it, fix the
// baseline's level at their middle but hardly its drift: the slope they took, carried on to the
// peak's start, stood it a hundredth of the height and more off the baseline on a drift or none
// (the peak 3 to 10 % short). Over the draws where it did.
TEST(ShapeSweep, AFrontsLevelRunsOnTowardTheLevelAfterThePeak) {
  EXPECT_EQ(
      checkListedDraws({"front",
                        {{"1000ms fronting tau/sd 2.0 S/N 100", {19, 21}},
                         {"1000ms fronting tau/sd 2.0 S/N 100 drift -0.5", {11, 12, 19}},
                         {"1000ms fronting tau/sd 2.0 S/N 100 drift 1.0", {4}},
                         {"1000ms fronting tau/sd 2.0 S/N 30 drift -0.5", {6}},
                         {"1000ms fronting tau/sd 3.0 S/N 100", {1, 5, 20}},
                         {"1000ms fronting tau/sd 3.0 S/N 100 drift -0.5", {21, 26}},
                         {"1000ms fronting tau/sd 3.0 S/N 100 drift 1.0", {7, 12, 17, 23, 26}},
                         {"1000ms fronting tau/sd 3.0 S/N 200", {28}},
                         {"1000ms fronting tau/sd 3.0 S/N 30 drift -0.5", {19, 25}},
                         {"100ms fronting tau/sd 3.0 S/N 100 drift -0.5", {21}},
                         {"250ms fronting tau/sd 3.0 S/N 100 drift -0.5", {12}},
                         {"250ms fronting tau/sd 3.0 S/N 30", {29}}}}),
      12);
}

// A front whose foot climbs clear of the wander over one window only, then below it over the
// windows before (a coarsely sampled or noisy front, often on a drift), is a front all the same:
// its foot left in the run before the peak tilted the level's line up at its end, and the start
// stood on a baseline a hundredth of the height or more above the true one (the peak 3 to 9 %
// short at S/N 100 to 200). Over the draws where it did.
TEST(ShapeSweep, AFrontClearOfTheWanderInOneWindowLiftsNoLevel) {
  EXPECT_EQ(
      checkListedDraws({"front",
                        {{"250ms fronting tau/sd 3.0 S/N 100 drift 1.0", {0, 6, 11, 13}},
                         {"1000ms fronting tau/sd 2.0 S/N 200 drift -0.5", {5, 10, 14, 22, 29}},
                         {"1000ms fronting tau/sd 3.0 S/N 200 drift -0.5", {1, 3, 4, 8, 9}},
                         {"250ms fronting tau/sd 2.0 S/N 100 drift -0.5", {2, 6, 9, 12}},
                         {"1000ms fronting tau/sd 2.0 S/N 100 drift 1.0", {12, 16, 22, 24}},
                         {"1000ms fronting tau/sd 1.0 S/N 100 drift -0.5", {18, 29, 30}},
                         {"100ms fronting tau/sd 3.0 S/N 100 drift -0.5", {11, 14, 17}}}}),
      7);
}

// With one peak in the run there are two regions to read the drift from, and a long front's foot
// (or a long tail) in one of them steepens its drift: their median took that one, too steep for a
// slow drift, and the run was left with no drift at all. Windows a peak wide then climbed by more
// than the wander, the run before the front had no resting stretch, and the start was cut high on
// the front's foot (the peak 3 to 13 % short). At its own noise (draw 0) and over the draws where
// it did.
TEST(ShapeSweep, ALongFlankLeavesTheSlowerDriftOfTheRun) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"20ms fronting tau/sd 3.0 S/N 100 drift 1.0",
                                {0, 1, 4, 14, 20, 23, 25, 26, 29, 30}},
                               {"100ms fronting tau/sd 3.0 S/N 200 drift 1.0", {6, 8, 22}},
                               {"1000ms fronting tau/sd 2.0 S/N 2000 drift 1.0", {1, 9, 11, 17}}}}),
            3);
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"100ms tailing tau/sd 4.0 S/N 200 drift 1.0", {3, 14, 20, 21}},
                               {"100ms tailing tau/sd 6.0 S/N 200 drift 1.0", {9}}}}),
            2);
}

// A front whose foot climbs in a few windows, each by a little less than the wander (none clear of
// it), stands above the line of the windows before it all the same: left in the run before the
// peak, it tilted the level's line up at its end and the start stood high on the foot (the peak 3
// to 4 % short at S/N 100 to 200, over 10 % at S/N 30). At its own noise (draw 0) and over the
// draws where it did.
TEST(ShapeSweep, AFrontBelowTheWanderInEveryWindowLiftsNoLevel) {
  EXPECT_EQ(
      checkListedDraws({"front",
                        {{"1000ms fronting tau/sd 2.0 S/N 200 drift -0.5", {0, 15, 18}},
                         {"1000ms fronting tau/sd 3.0 S/N 100 drift 1.0", {20, 24}},
                         {"250ms fronting tau/sd 3.0 S/N 100 drift -0.5", {7, 14}},
                         {"1000ms fronting tau/sd 2.0 S/N 100 drift -0.5", {1}},
                         {"250ms fronting tau/sd 2.0 S/N 100 drift -0.5", {5}},
                         {"1000ms fronting tau/sd 3.0 S/N 200 drift -0.5", {10}},
                         {"1000ms fronting tau/sd 0.5 S/N 30 drift 1.0", {14}},
                         {"250ms fronting tau/sd 3.0 S/N 30 drift 1.0", {17}}}}),
      8);
}

// A long front's foot and the resting windows before it, broken by the noise into short runs that
// join into one stretch, are judged over all those runs: the last run alone was too short to tell
// the foot from a rest, the stretch carried its level up the foot, and the start stood on that
// level (the peak 3 to 8 % short at S/N 100 to 200, 10 to 20 % at S/N 30). Over the draws where
// it did.
TEST(ShapeSweep, AFrontsFootBrokenIntoShortRunsLiftsNoLevel) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"1000ms fronting tau/sd 2.0 S/N 100", {14, 30}},
                               {"1000ms fronting tau/sd 2.0 S/N 100 drift 1.0", {17, 28}},
                               {"1000ms fronting tau/sd 3.0 S/N 100", {7, 16}},
                               {"1000ms fronting tau/sd 3.0 S/N 30", {21}},
                               {"100ms fronting tau/sd 3.0 S/N 100 drift -0.5", {13}},
                               {"250ms fronting tau/sd 3.0 S/N 100 drift 1.0", {7}},
                               {"1000ms fronting tau/sd 3.0 S/N 200 drift -0.5", {28}}}}),
            7);
}

// A slow front still coming down two widths before the detected start reaches further: the start
// goes on out while the front keeps falling, over the noise peaks on it, rather than stopping two
// widths out some 10 to 20 % of the height up the front (the peak 10 to 30 % short at S/N 30).
// Over the draws where it stopped.
TEST(ShapeSweep, ASlowFrontsStartGoesOnPastTwoWidths) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"1000ms fronting tau/sd 3.0 S/N 30", {19, 26}},
                               {"1000ms fronting tau/sd 3.0 S/N 30 drift -0.5", {23}},
                               {"100ms fronting tau/sd 3.0 S/N 30 drift -0.5", {24}},
                               {"100ms fronting tau/sd 3.0 S/N 30 drift 1.0", {10, 25}},
                               {"250ms fronting tau/sd 3.0 S/N 30", {1}}}}),
            5);
}

// A long tail seen through windows of the peak's own width falls so slowly that its last windows
// rest as flat as the baseline, and noise breaks them into short runs that join into one stretch:
// its first run, too short to settle alone, began the stretch high on the tail and the end walk
// judged against that level (the peak 13 to 27 % short). Coarsely sampled tails, with and without
// a drift, at their own noise (draw 0) and over draws where the stretch began on the tail.
TEST(ShapeSweep, ALongTailBrokenIntoShortRunsIsNoResting) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 5.0 S/N 30 drift -0.5", {0, 28}},
                               {"1000ms tailing tau/sd 3.0 S/N 30", {4, 21}},
                               {"1000ms tailing tau/sd 6.0 S/N 30", {16, 21, 29}},
                               {"1000ms tailing tau/sd 2.0 S/N 100 drift 1.0", {9, 28}},
                               {"250ms tailing tau/sd 6.0 S/N 30 drift -0.5", {11, 14, 27}},
                               {"1000ms tailing tau/sd 5.0 S/N 200", {3}}}}),
            6);
}

// A start that stopped high up a long front has half the samples about it on the front: their
// middle stands above the resting level by more than a resting foot may, while the samples just
// before the start rest on it. The start takes the resting level, not the middle about it. Over
// draws where a bump of the noise on the front held the start up there.
TEST(ShapeSweep, AStartHighOnALongFrontTakesTheRestingLevel) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"100ms fronting tau/sd 2.0 S/N 30", {12}},
                               {"100ms fronting tau/sd 3.0 S/N 30 drift -0.5", {12}},
                               {"250ms fronting tau/sd 3.0 S/N 30 drift 1.0", {19}}}}),
            3);
}

// A rider down a big peak's tail whose detected start lies a few samples after the big peak's end,
// the signal between them still high on the tail, is skimmed off the tail as a touching one is:
// not dropped to the baseline with the tail under it counted in. Over draws of the noise.
TEST(ShapeSweep, ARiderApartFromItsParentByAFewSamplesIsSkimmedOffTheTail) {
  checkDraws("rider", "50ms 20 mV 40 s down the tail");
}

// The GC-FID-like run over a Gaussian hump of the baseline `height` mV high, `minutes` wide (its
// deviation) at 4.5 min: each listed true peak (by its index) within its tolerance of its own
// area from the generator.
void holdPeaksOnHump(double height, double minutes,
                     const std::vector<std::pair<std::size_t, double>>& held) {
  SweepCase c = test::shapes::fidLike();
  const double perMinute = 60000.0 / c.run.period;
  c.run.dips = {{4.5 * perMinute, minutes * perMinute, 0, -height}};
  test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
  test::shapes::applyMethod(c, t.method);
  const CPeakProcess& e = t.run();
  const std::vector<double> own = c.run.ownAreas();
  const test::KnownRun::Truth truth = c.run.truth();
  for (const auto& [k, tolerance] : held) {
    SCOPED_TRACE("hump " + std::to_string(height) + " mV, true peak " + std::to_string(k));
    const int h = test::shapes::holderOf(e, truth.apex[k]);
    ASSERT_GE(h, 0);
    EXPECT_NEAR(e.m_vPeaks[static_cast<std::size_t>(h)].fArea / own[k], 1.0, tolerance);
  }
}

// Three peaks apart on a broad hump's crest, down past where it turns from bending over to bending
// up again: the chord from the first one's start to the last one's end sags far under the crest,
// and the feet beside the run bend the other way, past the turn. The two small peaks stand on the
// hump between them, each within its tolerance of its own area (17 % and 9 % over, measured down
// to the chord).
TEST(ShapeSweep, PeaksApartOnAHumpsCrestPastItsTurnStandOnTheHumpBetweenThem) {
  // The peaks at 7243, 7537 and 7772 samples; the hump's crest is at 6750, its turn at 7800.
  holdPeaksOnHump(10.0, 0.7, {{7, 0.03}, {8, 0.03}, {9, 0.03}});
}

// A peak on a hump's rising flank whose start lies within its own five deviations and whose end is
// the valley with the hump's crest is skimmed from its foot to the valley: not measured down to
// the line under the whole hump. Over draws of the noise.
TEST(ShapeSweep, APeakInAValleyWithAHumpAndOnItsOwnFootIsSkimmedOffTheHump) {
  checkDraws("hump", "50ms 7.5 mV every 1.5 min, sd3s");
}

// An isolated peak in white noise keeps its start where a dip of the noise on its front lets a
// tangent from its end touch the signal: the line would rise to the level there, above the
// baseline. Over draws of the noise.
TEST(ShapeSweep, AnIsolatedPeaksStartIsNotTakenUpItsFrontByADipOfTheNoise) {
  checkDraws("isolated", "100ms sd2s S/N 50");
}

// A wide isolated peak at S/N 20 starts from the level the signal rests at before its front: the
// last resting stretch before it may run onto the first of the front, and a level taken from the
// whole stretch stood above the baseline and cut a tenth off the peak in some draws.
TEST(ShapeSweep, AWidePeaksLevelBeforeItIsTakenFromBeforeItsFrontOverDraws) {
  checkDraws("isolated", "100ms sd2s S/N 20");
}

// A wide peak in pink noise and an interference whose ends rest on the baseline keeps them: the
// tangent between them would only find the interference's deepest troughs, and the line through
// the middle of the noise there lies well under the baseline.
TEST(RunShapes, AWidePeakWhoseEndsRestKeepsThemOutOfTheInterferencesTroughs) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              return c.kind == "pink" && c.name == "sd 60s, 0.5 mV interference, S/N 30";
            }),
            1);
}

// A wide peak in pink noise and an interference keeps its area over every draw of the noise. Its
// tail runs on under the crests up to a narrow one within two of its widths, where every short
// stretch of it looks flat at the crest's scale: the signal rests only where the tail has come
// down (on one draw it ended two deviations out, 13 % low). Walking out to the baseline, an end
// passes the ripple the interference leaves in its means (on another it stopped at the first,
// 10 % low). And an end in a valley with a crest of the interference lies on the resting level,
// not on the trough's bottom 4 to 5 mV deeper (3 to 4 % high at 2 mV).
TEST(RunShapes, AWidePeakInPinkNoiseAndAnInterferenceKeepsItsAreaOverDraws) {
  EXPECT_EQ(checkDrawsOf(
                [](const SweepCase& c) {
                  return c.kind == "pink" && (c.name == "sd 60s, 0.5 mV interference, S/N 30" ||
                                              c.name == "sd 60s, 2.0 mV interference, S/N 150");
                },
                drawRange(0, 10))
                .cases,
            2);
}

// A wide peak in pink noise and an interference whose period is a tenth of its width or less: its
// feet lie in the interference's troughs (tangents and valleys find them there), and the median of
// a few dozen samples about them reads the trough, 1 to 3 mV under the resting middle, all along
// the peak (10 to 26 % high at S/N 30). Draws where the feet lie deepest, free or beside a crest.
TEST(RunShapes, AWidePeakInPinkNoiseAndAnInterferenceRestsOnTheMiddleOfTheRipple) {
  EXPECT_EQ(checkListedDraws({"pink",
                              {{"sd 60s, 2.0 mV interference, S/N 30", {20, 27}},
                               {"sd 30s, 2.0 mV interference, S/N 30", {25}},
                               {"sd 30s, 0.5 mV interference, S/N 30", {14}},
                               {"sd 10s, 2.0 mV interference, S/N 30", {2}}}}),
            4);
}

// A wide peak in pink noise whose flanks carry bumps of the noise within two of its widths, taken
// for narrow peaks: between a bump and the apex the flank looks flat at the bump's scale, and the
// baseline was taken up it (the peak 11 to 16 % low). Draws where such bumps stand out.
TEST(RunShapes, AWidePeakInPinkNoiseKeepsItsFlanksPastNoiseBumpsOnThem) {
  EXPECT_EQ(checkListedDraws({"pink",
                              {{"sd 60s, 0.5 mV interference, S/N 150", {10}},
                               {"sd 60s, 2.0 mV interference, S/N 150", {16, 26}}}}),
            2);
}

// A wide peak in pink noise and an interference is measured down to the feet of both flanks.
// Where the noise hid the feet from a finer scale, the peak found there ended high on both flanks
// (35 % low), or on one at half height, at a valley with a fragment of it (15 % low), and barred
// the whole one a coarser scale found. Where a crest of the interference stood out as a narrow
// peak some three widths before it, the front looked flat in steps at the crest's scale and the
// resting level was taken up it (27 % low).
TEST(RunShapes, AWidePeakInPinkNoiseIsMeasuredDownToTheFeetOfItsFlanks) {
  EXPECT_EQ(checkListedDraws({"pink",
                              {{"sd 30s, 2.0 mV interference, S/N 30", {15, 30}},
                               {"sd 30s, 0.5 mV interference, S/N 30", {22}}}}),
            2);
}

// A small peak after one ten times higher, at a resolution of 1.0 or 1.5 and with the noise at a
// fiftieth of its height, ends where its tail comes down to the resting baseline: a dip of the
// noise of the means on the last of its tail does not end it there, nor does a dip of a single
// sample below the line between its ends take the end back up the tail. Over several draws of the
// noise.
TEST(RunShapes, ASmallPeakAfterABigOneEndsOnTheRestingBaseline) {
  const struct {
    double rs;
    const char* name;
  } pairs[] = {{1.0, "10:1 Rs 1.0, small after"}, {1.5, "10:1 Rs 1.5, small after"}};
  for (const auto& pair : pairs) {
    test::KnownRun r;
    r.period = 50;
    const double sd = test::shapes::samplesOf(50, 4), gap = 4 * sd * pair.rs;
    r.noise = 50.0 / 50;
    r.level = 1;
    r.peaks = {{sd * 14, sd, 0, 500}, {sd * 14 + gap, sd, 0, 50}};
    r.count = static_cast<int>(sd * 28 + gap);
    checkOverSeeds(r, "ratio", pair.name, 7, 40);
  }
}

// Narrow peaks on a broad hump of the baseline, up to nearly three times their height, are each
// reported and measured: the hump is not a wide peak that the noise cut into pieces.
TEST(RunShapes, PeaksOnABroadHumpOfTheBaselineAreEachReported) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              return c.kind == "curve" && c.name.find("hump") != std::string::npos;
            }),
            2);
}

// ... over the draws of the noise: where the noise joins the hump's rise and its short fall into
// the valley before the next peak into one candidate, the crest is still no peak.
TEST(RunShapes, TheCrestOfABroadHumpIsNoPeakOverDraws) {
  const Draws d = checkDrawsOf(
      [](const SweepCase& c) {
        return c.kind == "curve" && c.name.find("hump") != std::string::npos;
      },
      drawRange(1, 10));
  EXPECT_EQ(d.cases, 2);
  EXPECT_EQ(d.tally.falsePeaks, 0);
}

// A tailing peak ends where its tail comes down to the resting baseline at the scale of its
// width, sampled at 50 or at 10 Hz alike: a rise of the means within their noise, or a dip of the
// noise below the line between its ends, does not stop it up the tail.
TEST(RunShapes, ATailingPeakEndsOnTheRestingBaselineAtEverySamplingRate) {
  EXPECT_EQ(checkShapes([](const SweepCase& c) {
              for (const char* period : {"20ms", "100ms"})
                for (const char* snr : {"30", "200", "2000"})
                  if (c.kind == "tail" &&
                      c.name == std::string(period) + " tailing tau/sd 1.0 S/N " + snr)
                    return true;
              return false;
            }),
            6);
}

// A slowly tailing peak (the tail two or three deviations long) at a noise of a two-hundredth of
// its height ends where its tail levels off within a small part of its height of the resting
// baseline, though its last fall over a width is less than the band an end must reach: not where
// the slope tests left it, up the tail. Nor does its baseline follow a tangent up its front from
// an end whose median level happens to equal its sample there. Over the sweep's own draws of the
// noise (engine_shapes -n) and several more.
TEST(RunShapes, ASlowTailEndsWhereItLevelsOffOnTheBaseline) {
  int tails = 0;
  for (const SweepCase& c : test::shapes::runShapes()) {
    if (c.kind != "tail" || (c.name != "100ms tailing tau/sd 2.0 S/N 200" &&
                             c.name != "100ms tailing tau/sd 3.0 S/N 200"))
      continue;
    ++tails;
    EXPECT_EQ(checkDrawsOf([&](const SweepCase& x) { return x.kind == c.kind && x.name == c.name; },
                           drawRange(0, 10))
                  .cases,
              1);
    checkOverSeeds(c.run, c.kind, c.name, 1, 30);
  }
  EXPECT_EQ(tails, 2);
}

// A long tail (four to six deviations of its peak's Gaussian) at a noise of a thirtieth to a
// hundredth of its height, on a falling or climbing baseline, still falls at the scale of its width
// all the way out to the bound of its end's reach: the end goes out along it to where it came
// lowest, not back to where detection left it, a fifth of the height up the tail. Over the
// sweep's own draws of the noise where it stayed there.
TEST(RunShapes, AnEndGoesOutAlongALongTailThatStillFallsAtTheBoundOfItsReach) {
  const std::vector<std::string> names = {"100ms tailing tau/sd 4.0 S/N 30 drift -0.5",
                                          "100ms tailing tau/sd 4.0 S/N 100 drift -0.5",
                                          "20ms tailing tau/sd 5.0 S/N 30 drift 1.0",
                                          "100ms tailing tau/sd 6.0 S/N 100 drift -0.5"};
  const auto listed = [&](const SweepCase& c) {
    return c.kind == "tail" && std::find(names.begin(), names.end(), c.name) != names.end();
  };
  EXPECT_EQ(checkDrawsOf(listed, drawRange(0, 10)).cases, 4);
}

// With a few samples to a width (one a second) or a noise of a thirtieth to a hundredth of the
// height, the means over a sixteenth of the width scatter by more than the band an end comes down
// to: an end walked out along a front or a tail that levels off onto the baseline stayed up on
// it, a tenth of the height up, unless the noise sat low just where it levelled. Over the sweep's
// own draw and the draws of the noise where the end stayed up.
TEST(RunShapes, AnEndGoesOutToWhereAFlankLevelsOffWithinTheNoiseOfItsMeans) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 3.0 S/N 30", {0}},
                               {"250ms tailing tau/sd 3.0 S/N 30", {15, 17}},
                               {"250ms tailing tau/sd 3.0 S/N 30 drift -0.5", {1, 12}},
                               {"250ms tailing tau/sd 3.0 S/N 100", {2, 8}},
                               {"250ms tailing tau/sd 4.0 S/N 30", {4, 14, 30}},
                               {"1000ms tailing tau/sd 4.0 S/N 100", {12}}}}),
            6);
}

// A slow tail at a noise of a thirtieth to a hundredth of the height, at four samples to a
// deviation or more: its end's walk reaches the bound of its reach with the wide means down at
// the band, though the narrow ones never dipped their noise's depth below it and the tail still
// falls over the last width by more than a level's allowance. The end goes out to the bound, not
// back to where detection left it, a tenth of the height up the tail. Over the sweep's own draws
// and the draws of the noise where it stayed there.
TEST(RunShapes, AnEndGoesOutToItsBoundWhereASlowTailCameDownByThen) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"250ms tailing tau/sd 3.0 S/N 30 drift 1.0", {0, 11, 21, 28}},
                               {"250ms tailing tau/sd 5.0 S/N 30 drift 1.0", {0}},
                               {"250ms tailing tau/sd 3.0 S/N 30", {8, 21}},
                               {"250ms tailing tau/sd 4.0 S/N 30 drift 1.0", {3, 5, 14, 26}},
                               {"1000ms tailing tau/sd 3.0 S/N 30", {11, 19}},
                               {"1000ms tailing tau/sd 4.0 S/N 30", {3, 11}},
                               {"1000ms tailing tau/sd 3.0 S/N 100", {12}}}}),
            7);
}

// A clear tailing peak (40 mV at a thirtieth of that in noise) in a short run sampled coarsely,
// four minutes at one or four samples a second and three or four samples to a deviation, is cut
// by the noise into pieces none of which holds it: it is taken whole from the bunched samples,
// not lost. Over the sweep's own draw and the draws of the noise where it was not found.
TEST(RunShapes, AClearPeakOfAShortCoarselySampledRunIsFound) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 4.0 S/N 30", {0, 5, 12, 15, 21}},
                               {"1000ms tailing tau/sd 3.0 S/N 30", {2, 20, 24}},
                               {"1000ms tailing tau/sd 4.0 S/N 30 drift -0.5", {4, 8, 17}},
                               {"1000ms tailing tau/sd 4.0 S/N 30 drift 1.0", {7, 15, 23}},
                               {"250ms tailing tau/sd 4.0 S/N 30 drift 1.0", {11, 13, 25}}}}),
            5);
}

// A clear peak with a slow tail (five or six deviations long) at a sample a second: at the scale
// of 4 its tail falls from one point to the next by less than the margin, so that it shows no
// apex there, and the run is too short for the scale of 16. It is found over two points, not
// lost. Over the sweep's own draw and the draws of the noise where it was not found.
TEST(RunShapes, AClearPeakWithASlowTailAtASampleASecondIsFound) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 6.0 S/N 30 drift -0.5", {0, 3, 15, 17}},
                               {"1000ms tailing tau/sd 6.0 S/N 30", {5, 12, 13}},
                               {"1000ms tailing tau/sd 6.0 S/N 30 drift 1.0", {1, 11, 19}},
                               {"1000ms tailing tau/sd 5.0 S/N 30 drift 1.0", {17, 23}}}}),
            4);
}

// A long tail (four to six deviations) on a quiet baseline drifting down or up: where the drift
// climbs about as fast as the last of the tail falls, their sum lies as flat as a resting signal
// (the model took it for a resting stretch, or found none at all), and the end stayed where the
// tail still stood a percent or two of the height above the baseline, the line to it cutting
// 3 to 8 % off the area. The end goes out along the tail's own decay. Over the sweep's own draws
// and ten more, at 20 ms to a second a sample.
TEST(RunShapes, ALongTailOnADriftEndsWhereItsDecayHasComeDownOverDraws) {
  const auto picked = [](const SweepCase& c) {
    if (c.kind != "tail" || c.name.find("S/N 2000 drift") == std::string::npos) return false;
    for (const char* ratio : {"tau/sd 4.0", "tau/sd 5.0", "tau/sd 6.0"})
      if (c.name.find(ratio) != std::string::npos) return true;
    return false;
  };
  EXPECT_EQ(checkDrawsOf(picked, drawRange(0, 10)).cases, 24);
}

// A tail (two or three deviations long) on a baseline that climbs: where the climb matches the
// tail's fall the sum lies flat, and the end stopped there with the tail still a two-hundredth of
// the height up, the line to it cutting 1 to 2 % off the area without any noise. Far enough past
// the apex the tail's pace is read over shorter steps, and the end goes out along the decay to a
// small part of that. Noise-free, over the sweep's own draw and ten more, within 1 %; and at a
// two-hundredth of the height in noise, over the draws where the end stayed up the tail and cut
// 3 to 4 % off.
TEST(RunShapes, ATailOnAClimbingBaselineEndsWhereItsDecayHasComeDownOverDraws) {
  const auto noiseFree = [](const SweepCase& c) {
    if (c.kind != "tail" || c.name.find("S/N 2000 drift 1.0") == std::string::npos) return false;
    for (const char* period : {"20ms ", "100ms ", "250ms "})
      for (const char* ratio : {"tau/sd 2.0", "tau/sd 3.0"})
        if (c.name.rfind(period, 0) == 0 && c.name.find(ratio) != std::string::npos) return true;
    return false;
  };
  const auto withinOnePercent = [](SweepCase& c) {
    for (auto& w : c.want) w.tolerance = 0.01;
  };
  EXPECT_EQ(checkDrawsOf(noiseFree, drawRange(0, 10), withinOnePercent).cases, 6);
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"20ms tailing tau/sd 3.0 S/N 200 drift 1.0", {6, 7, 10, 27}},
                               {"20ms tailing tau/sd 2.0 S/N 200 drift 1.0", {17}},
                               {"20ms tailing tau/sd 3.0 S/N 2000 drift -0.5", {23}}}}),
            3);
}

// The GC-FID-like run drawn anew (layout 4): a 0.07 and a 0.15 mV peak where the column's bleed
// levels off (the baseline bends down under them), then a 44 mV one whose end a 4.5 mV peak meets.
// The three shared one straight line, 0.01 mV under the bent baseline at the small ones' valleys
// (+18 and +23 %): the bend went unread, for beside the run's end there was no foot of the
// baseline, only the point where the next peak began. That peak's far end gives the foot, and the
// small peaks stand on the baseline at their valley. Every peak of the run within its bounds.
TEST(ShapeSweep, PeaksWhereTheBleedLevelsOffReadTheBendPastANeighbourMeetingTheRun) {
  Tally tally;
  EXPECT_TRUE(check(test::shapes::fidLike(4), tally, false));
}

// The GC-FID-like run drawn anew (layout 12): a 0.67 and a 0.28 mV peak meet in a valley their
// flanks hold 0.07 mV up, and the run's line sags under the valley after the smaller one, before a
// 4.2 mV peak, as a chord under a bending rise. The smaller one then took a piece of its own from
// valley to valley, its start up on the two flanks (-25 %). The run ends at that valley with its
// members on the line cut there, the smaller one with them. Every peak of the run within bounds.
TEST(ShapeSweep, AMemberWhoseValleyEndsTheRunStaysOnTheLineWithTheOthers) {
  Tally tally;
  EXPECT_TRUE(check(test::shapes::fidLike(12), tally, false));
}

// The growing runs drawn as each layout whose names hold the text beside it, each checked whole
// (every peak within its bounds); how many there were.
int checkDrawnRuns(std::initializer_list<std::pair<unsigned, const char*>> drawn) {
  int cases = 0;
  Tally tally;
  for (const auto& [layout, name] : drawn) {
    std::vector<SweepCase> runs;
    test::shapes::growingRuns(runs, layout);
    for (const SweepCase& c : runs) {
      if (c.name.find(name) == std::string::npos) continue;
      SCOPED_TRACE(c.name);
      ++cases;
      EXPECT_TRUE(check(c, tally, true));
    }
  }
  return cases;
}

// Small peaks with long tails (1.3 and 1.6 mV, their exponentials 1.8 times their deviations) in
// runs of 30 whose widths grow, drawn anew: past each, the tail falls about as fast as the baseline
// climbs, the signal lies flat, and the stretch after the peak took its level from the tail's
// last (the peaks 4.2 and 3.5 % short). Each run's every peak within its bounds.
TEST(RunShapes, APeakWhoseTailFallsAsTheBaselineClimbsKeepsItsTail) {
  EXPECT_EQ(checkDrawnRuns({{11, "100ms, run 1,"}, {12, "100ms, run 3,"}}), 2);
}

// Runs of 30 whose widths grow on a baseline that climbs all through, drawn anew: a 7.5 mV peak
// with a long tail (its exponential as long as its deviation, 357 samples) and a 1.1 mV one (485
// samples to 312) late in them. The parts after the tall tailing peaks about them fall, as their
// tails do, and outvoted by those the climb went unread there: no part between the late peaks
// rested, and the peaks ended up on their own flanks (-3.0 and -4.0 %). Each run's every peak
// within its bounds.
TEST(RunShapes, TailsAboutAPeakDoNotHideTheClimbOfTheBaselineUnderIt) {
  EXPECT_EQ(checkDrawnRuns({{1, "50ms, run 3,"}, {10, "50ms, run 1,"}}), 2);
}

// A 1.36 mV peak with a long tail (its exponential 1.7 times its deviation of 52 samples) in a run
// of 30 whose widths grow, drawn anew, at some 130 times the noise: it started where its front
// already stood 2 % of its height up, within the band an end of a Gaussian may rest in, and the
// line it shares with a 0.7 mV neighbour a thousand samples on took 5.5 % off it. Its start goes
// out to where the lift takes no more than half a percent of its area. The run's every peak
// within its bounds.
TEST(RunShapes, ASmallTailingPeakFarOutOfTheNoiseStartsOffItsFront) {
  EXPECT_EQ(checkDrawnRuns({{10, "100ms, run 1,"}}), 1);
}

// A run of 30 whose widths grow, drawn anew: a 40 mV peak with a long tail (its exponential 144
// samples), a 2.8 mV rider on that tail and a 9.5 mV peak after it. The valley before the rider,
// 1 mV up the tail, was taken for one on a relaxed tail and parted the run there; the line from it
// then passed above the signal at the rider's far valley, still 0.45 mV up the falling tail, and
// the run was parted again there: the 40 mV peak lost 4.3 %, the rider 33 %, the peak after it
// 5.8 %. A tail that still falls faster than that line is not relaxed: the three share the run's
// line with drop lines between them. The run's every peak within its bounds.
TEST(RunShapes, ATailThatStillFallsSteeplyPastARiderIsNoRelaxedTail) {
  EXPECT_EQ(checkDrawnRuns({{16, "50ms, run 3,"}}), 1);
}

// How a pair's smaller member is measured: against its own area, or against what a drop line at
// the true valley of the noise-free sum leaves it.
enum class SmallArea { Own, DropLine };

// Over draws 0..draws-1 of run r: true peaks `big` and `small` found apart, the big one within its
// bound, the small one within `tolerance` of its area measured as `measure` says.
void checkPairOverDraws(const SweepCase& r, std::size_t big, std::size_t small, unsigned draws,
                        SmallArea measure, double tolerance) {
  for (unsigned d = 0; d < draws; ++d) {
    SCOPED_TRACE(r.name + ", draw " + std::to_string(d));
    const SweepCase c = test::shapes::drawn(r, d);
    test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
    test::shapes::applyMethod(c, t.method);
    const CPeakProcess& e = t.run();
    const test::KnownRun::Truth truth = c.run.truth();
    const std::vector<double> own = c.run.ownAreas();
    const int hb = test::shapes::holderOf(e, truth.apex[big]);
    const int hs = test::shapes::holderOf(e, truth.apex[small]);
    EXPECT_GE(hb, 0);
    EXPECT_GE(hs, 0);
    if (hb < 0 || hs < 0) continue;
    EXPECT_NE(hb, hs);
    EXPECT_NEAR(e.m_vPeaks[hb].fArea / own[big], 1.0, c.want[big].tolerance);
    const double expected = measure == SmallArea::Own ? own[small] : truth.area[small];
    EXPECT_NEAR(e.m_vPeaks[hs].fArea / expected, 1.0, tolerance);
  }
}

// A run of 30 whose widths grow on a climbing baseline, drawn anew: a 0.73 mV peak with a long
// tail (deviation 27.5 s) 5.8 deviations after a 4.4 mV one (24.6 s), at 100 ms. The scale that
// first saw the big peak whole did not see the small one, and the big one's end went out to where
// the line from its start runs least steeply: on the climb that lay past the small peak, 0.1 mV
// under the valley between them, and the big peak held both (or the small one was lost). An end
// goes out only while the signal stays about that line, not up the next peak's front. Over the
// run's own draw and eleven more, both peaks apart, each within its bounds.
TEST(RunShapes, AWidePeaksEndDoesNotReachPastTheValleyToTheNextPeak) {
  const auto run = test::shapes::growingRun(3, "100ms, run 2,");
  ASSERT_TRUE(run);
  const std::size_t big = 28, small = 29;
  ASSERT_NEAR(run->run.peaks[big].height, 4.42, 0.01);
  ASSERT_NEAR(run->run.peaks[small].height, 0.73, 0.01);
  checkPairOverDraws(*run, big, small, 12, SmallArea::Own, run->want[small].tolerance);
}

// The run above turned end to end, on a baseline that falls as much: the 0.73 mV peak, a long
// front now, 5.8 deviations before the 4.4 mV one. The big peak's start went back along the line
// to its end as far as that ran least steeply, past the small peak, which was lost in 7 of these
// 30 draws of the noise. A start goes back only while the signal stays about that line. Both
// peaks apart over every draw, each within its bounds.
TEST(RunShapes, AWidePeaksStartDoesNotReachBackPastTheValleyToThePeakBefore) {
  const auto run = test::shapes::growingRun(3, "100ms, run 2,");
  ASSERT_TRUE(run);
  // Sample i of the turned run is sample count - 1 - i of the run.
  SweepCase turned = *run;
  const double last = run->run.count - 1;
  turned.run.level = run->run.level + run->run.driftPerMin * last * run->run.minutesPerSample();
  turned.run.driftPerMin = -run->run.driftPerMin;
  std::reverse(turned.run.peaks.begin(), turned.run.peaks.end());
  for (test::TruePeak& p : turned.run.peaks) {
    p.centre = last - p.centre;
    p.tau = -p.tau;
  }
  std::reverse(turned.want.begin(), turned.want.end());
  const std::size_t big = 1, small = 0;
  ASSERT_NEAR(turned.run.peaks[small].height, 0.73, 0.01);
  checkPairOverDraws(turned, big, small, 30, SmallArea::Own, turned.want[small].tolerance);
}

// Runs of 30 whose widths grow, drawn anew: a 2.6 mV peak 4.4 deviations after a 148 mV one and
// a 1.8 mV one 4.1 deviations before a 111 mV one (at 100 ms, deviations of 15 to 17 s). The small
// one's valley with its big neighbour stands some 80 % of its height up the big one's flank: no
// scale saw its own front or tail, and the coarse one that found it took it for a change of the
// baseline's level (it rises from that valley by a sixth of what it falls to the baseline on its
// other side) and dropped it; the big peak's end then went over it. A side that is the valley
// shared with a taller neighbour as wide as itself is no change of level. Over the runs' own draws
// and eleven more: each pair found apart, the big peak within its bounds, the small one's area
// within 6 % of what a drop line at the true valley of the noise-free sum leaves it (the noise
// moves the lowest point of a valley this flat by a good part of its width).
TEST(RunShapes, APeakHighInTheValleyBesideATallerOneIsFound) {
  const auto after = test::shapes::growingRun(15, "100ms, run 3,");
  ASSERT_TRUE(after);
  ASSERT_GT(after->run.peaks[27].height, 10 * after->run.peaks[28].height);
  checkPairOverDraws(*after, 27, 28, 12, SmallArea::DropLine, 0.06);
  const auto before = test::shapes::growingRun(6, "100ms, run 2,");
  ASSERT_TRUE(before);
  ASSERT_GT(before->run.peaks[26].height, 10 * before->run.peaks[25].height);
  checkPairOverDraws(*before, 26, 25, 12, SmallArea::DropLine, 0.06);
}

// A clear peak sampled coarsely (four samples to a deviation, a sample a second) whose top the
// noise cuts twice a couple of samples apart: the rise ends before the fall starts, each half is
// refused on its own (its ends differ by most of its height), and the two were not joined across
// the samples between, the top itself, so the peak was lost. The run is too short to be bunched.
// Over the sweep's own draw and the draw of the noise where it was lost.
TEST(ShapeSweep, APeakWhoseTopTheNoiseCutsWithAGapBetweenTheHalvesIsFound) {
  EXPECT_EQ(checkListedDraws({"tail", {{"1000ms tailing tau/sd 2.0 S/N 30", {0, 1}}}}), 1);
}

// A peak on the steepest part of a rise, which spans its own width, keeps it when its piece is
// built again (as an analyst's operation nearby does) and when the range is integrated again.
TEST(ShapeSweep, APeakOnASteepRiseKeepsItsWidthWhenItsPieceIsBuiltAgain) {
  for (const test::shapes::SweepCase& c : test::shapes::sweep()) {
    if (c.kind != "rise" || c.name != "50ms 100 mV at 80 mV/min") continue;
    SCOPED_TRACE(c.name);
    const int apex = c.run.truth().apex[1];
    const double own = c.run.ownAreas()[1];
    const auto check = [&](const CPeakProcess& e, const char* step) {
      const int k = test::shapes::holderOf(e, apex);
      ASSERT_GE(k, 0) << step;
      const PeakResult& p = e.m_vPeaks[k];
      EXPECT_LE(p.lStart, e.apexIndexOf(p)) << step;
      EXPECT_LE(e.apexIndexOf(p), p.lEnd) << step;
      EXPECT_NEAR(p.fArea / own, 1.0, 0.25) << step;
    };
    test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
    CPeakProcess& e = t.run();
    check(e, "run");
    const int k = test::shapes::holderOf(e, apex);
    ASSERT_GE(k, 0);
    // As the rejection pass builds a run's pieces again.
    e.RemovePeakBaseLines(k, k);
    e.RebuildBaseLines(k, k);
    e.RecomputePeak(k, std::nullopt, false, false);
    check(e, "piece built again");
    test::Engine u(c.run.samples(), c.run.period, test::Engine::AsOpened{});
    u.run();
    const PeakResult& p = u.e.m_vPeaks[test::shapes::holderOf(u.e, apex)];
    u.e.ValleyBaseline(p.lStart - 1, p.lEnd + 1);
    check(u.e, "valley baseline");
    return;
  }
  FAIL() << "the case is gone from the sweep";
}

// A wide peak alone on the plateau long after a slow rise of the baseline is found and measured
// over the draws of the noise: where the noise about its flat top cuts it into pieces at the
// detector's own width, the coarser scales, which see the rise and the peak as one hump, find the
// peak's own front where the rise has levelled off.
TEST(ShapeSweep, AWidePeakOnThePlateauAfterASlowRiseIsFoundOverTheDraws) {
  EXPECT_EQ(checkDrawsOf(
                [](const SweepCase& c) {
                  return c.kind == "rise" &&
                         c.name.find("at 10 mV/min, plateau") != std::string::npos;
                },
                drawRange(1, 10))
                .cases,
            12);
}

// A long run of peaks of every size on a slowly rising baseline reads as separate peaks: those the
// signal leaves back on the baseline have baselines of their own, and the run's figures stay near
// the truth (a chain of valleys whose line starts far back reads small peaks several times high).
TEST(ShapeSweep, AGcFidLikeRunKeepsItsPeaksApart) {
  const test::shapes::SweepCase c = test::shapes::fidLike();
  test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
  const test::shapes::Reading r = test::shapes::readingOf(c, t.run(), false);
  std::printf(
      "[fid] %d measured: median %.2f %%, p90 %.2f %%, %d within 5 %%; %d of %d apart are "
      "BB; %d pieces stray\n",
      r.measured, 100 * r.median, 100 * r.p90, r.within5, r.apartOwn, r.apart, r.strayed);
  EXPECT_GE(r.measured, 80);
  EXPECT_LE(r.median, 0.02);
  EXPECT_GE(r.within5, r.measured * 85 / 100);
  // Nine in ten: a valley where both peaks' feet are down to a half percent of the lower one's
  // height lies on the baseline, even where the model's level between two resting stretches of
  // the drifting baseline stands a little off it.
  EXPECT_GE(r.apartOwn * 10, r.apart * 9);
  EXPECT_LE(r.strayed, 2);
}

// Small peaks on a broad hump of the baseline (2 mV, a deviation of 0.7 min, under the GC-FID-like
// run's crowd from 3 to 6 min), each far apart from its neighbours: their valleys rest on the
// hump, yet one line ran under the hump from the foot of a peak before it to one after, and gave
// each peak on it the hump's area there (+4,400 % for a 0.19 mV peak, +210 % for a 1.7 mV one).
TEST(ShapeSweep, SmallPeaksOnABroadHumpAreNotMeasuredDownToALineUnderIt) {
  // The true peaks of 0.19, 1.75 and 32.5 mV on the hump's crest and falling side, within the
  // run's tolerances for their heights (they read +4,400 %, +210 % and +9.9 %).
  holdPeaksOnHump(2.0, 0.7, {{5, 0.10}, {7, 0.03}, {8, 0.03}});
}

// Small peaks on the flanks of a taller broad hump (10 and 40 mV, a deviation of 1.5 min): the
// hump's own slope clears the detection threshold, so a peak started at the end of the one before,
// far down the flank, or ended at the start of the next, and a line from there ran under the hump
// (+920 % for a 0.32 mV peak on the rising flank, +5,900 % and +100 % for a 1.8 mV and a 32 mV
// peak on the falling one). Past its own foot the signal runs on along the hump's slope: the
// peak ends there. On the taller hump a 0.31 mV peak near its crest is measured on its own (it
// and a 0.19 mV one were taken with the crest for one 1.8 mV peak, whose start went back past
// them). The 1.8 mV peak on the falling flank, parted from the 32 mV one before it by a drop line,
// shares that one's line, which passes some 0.2 mV under the hump's bend at their valley: it is
// held to the bound of a peak on a curved baseline.
TEST(ShapeSweep, PeaksOnAHumpsFlankEndWhereTheyLeaveIt) {
  holdPeaksOnHump(10.0, 1.5, {{2, 0.10}});
  holdPeaksOnHump(40.0, 1.5, {{6, 0.10}, {8, 0.03}, {9, 0.25}});
}

// A peak on a wave's flank whose side runs on down into the wave's trough: the wave's slope slows
// there as a tail's does, and the side keeps its bound (ended at the peak's foot half way up the
// flank, the peak shared a line from there to the far side of the wave's crest, taken as a peak
// beside it: +58 % and +60 %). Over the draws where it did.
TEST(ShapeSweep, ASideRunningIntoATroughKeepsItsBound) {
  EXPECT_EQ(checkListedDraws({"hump",
                              {{"50ms 10 mV every 2 min, sd2s", {16}},
                               {"50ms 10 mV every 4 min, sd4s", {28}}}}),
            2);
}

// Two wide peaks (a deviation of 3 s at 100 Hz) meet in a valley their own flanks hold 0.3 mV up,
// on a flat baseline: the levels' noise beside the pair bends the baseline a little, and the
// chord under a bend that small sags as far under a valley this wide. The pair keeps its line
// (parted at the valley, the smaller peak lost 3 %). Over the draws where it did.
TEST(ShapeSweep, AValleyHeldUpByItsPeaksFlanksKeepsTheirLine) {
  EXPECT_EQ(checkListedDraws({"rate", {{"100 Hz sd 3s", {8, 13, 28, 29}}}}), 1);
}

// A coarsely sampled long tail at a low signal-to-noise ratio whose end walked two widths out and
// came down on the way by far more than the noise, though by the bound neither into the band nor
// still clearly falling over the last width (the noise of the means hides so small a fall): the end
// stayed where it was, high up the tail (the peak 33 to 37 % short). It goes to the lowest point
// the tail came down to. Over the draws where it stayed.
TEST(ShapeSweep, ATailThatCameDownToTheBoundEndsAtItsLowestPoint) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 5.0 S/N 30 drift 1.0", {21}},
                               {"1000ms tailing tau/sd 5.0 S/N 30 drift -0.5", {39}}}}),
            2);
}

// After a coarsely sampled long tail the first resting stretch begins on the tail's foot, which
// still falls for a few windows by less than the wander: the line fitted through them tilted, and
// the level at the stretch's start, where the peak ends, stood on the tail (the peak 3 to 20 %
// short). The level is fitted from past the foot. Over the draws where the tilted level cut the
// peak short, and one where the lower level leaves the tail unrested at the bound of its walk.
TEST(ShapeSweep, TheLevelAfterATailLeavesTheTailsFootOut) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 4.0 S/N 100 drift -0.5", {34}},
                               {"1000ms tailing tau/sd 6.0 S/N 30", {73}},
                               {"1000ms tailing tau/sd 6.0 S/N 30 drift -0.5", {31}},
                               {"1000ms tailing tau/sd 5.0 S/N 30 drift -0.5", {12}}}}),
            4);
}

// A coarsely sampled peak's resting stretches each took their level from the mean of their first
// and last window alone: one window's noise, and the foot of the peak it holds, tilted the line
// by a few hundredths of the height at the peak's ends (the peak 3 to 6 % short at S/N 100, 10 to
// 13 % at S/N 30). A stretch whose windows lie on one line takes the line through all of them.
// Over the draws where the ends' windows tilted it.
TEST(ShapeSweep, ARestingStretchTakesTheLineThroughAllItsWindows) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 0.5 S/N 100", {3, 4}},
                               {"1000ms tailing tau/sd 4.0 S/N 100", {15}},
                               {"1000ms tailing tau/sd 5.0 S/N 100 drift 1.0", {27, 28}},
                               {"1000ms tailing tau/sd 6.0 S/N 100 drift 1.0", {29, 30}},
                               {"1000ms tailing tau/sd 6.0 S/N 30", {17}},
                               {"250ms tailing tau/sd 3.0 S/N 100", {5, 26}}}}),
            6);
  EXPECT_EQ(checkListedDraws({"front",
                              {{"1000ms fronting tau/sd 1.0 S/N 100", {3, 8}},
                               {"1000ms fronting tau/sd 2.0 S/N 100 drift 1.0", {20, 23}},
                               {"1000ms fronting tau/sd 3.0 S/N 100 drift 1.0", {2, 4, 11}},
                               {"250ms fronting tau/sd 3.0 S/N 100", {1}}}}),
            4);
}

// A peak at a signal-to-noise ratio of 30, many samples wide, under a method whose width is a few
// samples: over a slope of a sample or two the noise's steps are steeper than its flanks, and the
// flanks read there put it a third as wide as it is. Taken for a narrow peak on a hump of its own,
// it was cut down to its top (-91 %, -94 %, -69 %). Over the draws where it was.
TEST(ShapeSweep, FlanksHiddenInTheNoiseOfShortSlopesAreReadOnLongerOnes) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"250ms fronting tau/sd 0.5 S/N 30 drift -0.5", {17}},
                               {"250ms fronting tau/sd 1.0 S/N 30 drift 1.0", {20}}}}),
            2);
  EXPECT_EQ(checkListedDraws({"tail", {{"1000ms tailing tau/sd 6.0 S/N 30 drift -0.5", {29}}}}), 1);
}

// A coarsely sampled tailing peak at a signal-to-noise ratio of 30 whose steep front the noise
// notched three quarters of the way up: detection started it there, and with its start so high the
// chord under it stood higher than half its height, as under a bump on a tail, so its ends stayed
// where they were (-75 %). Back from that start the signal falls at once down to the baseline:
// the front is its own, and it starts at the foot. Over the draw where it did not.
TEST(ShapeSweep, AFrontNotchedByTheNoiseHighUpStartsAtItsFoot) {
  EXPECT_EQ(checkListedDraws({"tail", {{"1000ms tailing tau/sd 5.0 S/N 30 drift 1.0", {19}}}}), 1);
}

// A long front (a deviation of 200 samples, fronting three times as far) whose foot the resting
// baseline's last stretch ends short of, by more than the two widths a start walks out: the start
// stayed high on the front (-24 %), or on a front in a pink noise (-6.7 %). It goes out as far as
// the front's pace leads, where the signal comes down there. Over the draws where it stayed.
TEST(ShapeSweep, AStartTheRestingBaselineEndsShortOfGoesDownItsFront) {
  EXPECT_EQ(checkListedDraws({"front", {{"20ms fronting tau/sd 3.0 S/N 200 drift -0.5", {7}}}}), 1);
  EXPECT_EQ(checkListedDraws({"pink", {{"sd 60s, 0.5 mV interference, S/N 150", {13}}}}), 1);
}

// A fronting peak on a steady drift (no resting stretch anywhere), whose front comes down so slowly
// (three times its deviation of 200 samples) that over the width before its start the bend of the
// front stays within the noise of its medians: it started where the slope first cleared the
// threshold (-5.0 %, and -3.0 to -4.0 % sampled once a second). Over two widths the bend is clear
// and the start goes down the front. Over the draws where it stayed.
TEST(ShapeSweep, ASlowFrontIsReadOverTwoWidthsWhereOneHidesItsBend) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"20ms fronting tau/sd 3.0 S/N 200 drift 1.0", {6}},
                               {"1000ms fronting tau/sd 2.0 S/N 2000 drift 1.0", {3, 12, 28}}}}),
            2);
}

// A short run of resting windows on a long tail's foot, broken off the long run after it by the
// noise, took its level from its own few windows, all on the foot: the level at the peak's end
// stood a millivolt above the baseline (the peak 6.1 % short). The foot is judged against the
// windows of the whole stretch the runs join into, and the level fitted from past it.
TEST(ShapeSweep, AShortRunOnATailsFootTakesTheLevelOfTheStretchItJoins) {
  EXPECT_EQ(checkListedDraws({"tail", {{"1000ms tailing tau/sd 6.0 S/N 100", {30}}}}), 1);
}

// Coarsely sampled at a low signal-to-noise ratio, each resting stretch beside a peak carried its
// own level out to the peak's foot from a few windows, and that level scattered by a good part of
// the noise: the line under the peak tilted (the peak 3 to 20 % short). Where the two stretches
// lie on one line within their wander, the line through both gives the level at both feet. Over
// draws where one stretch's own level stood off.
TEST(ShapeSweep, TwoStretchesOnOneLineGiveTheLevelAtBothFeet) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 1.0 S/N 30 drift 1.0", {19}},
                               {"1000ms tailing tau/sd 2.0 S/N 30 drift -0.5", {30}},
                               {"1000ms tailing tau/sd 4.0 S/N 100", {1}},
                               {"1000ms tailing tau/sd 6.0 S/N 100", {6}},
                               {"250ms tailing tau/sd 0.5 S/N 30 drift -0.5", {5}}}}),
            5);
}

// A tail's end walked out to where the means levelled off within the band of the baseline, but
// rested there only where its fall stood three deviations of the means' noise clear: at a low
// signal-to-noise ratio it often did not, and the end went back up the tail, to where the walk
// began (the peak 5 to 7 % short). A tail that levels off within the band lower than where the
// walk began rests where it levels. Over draws where the end went back.
TEST(ShapeSweep, ATailLevelledWithinTheBandBelowItsStartRestsThere) {
  EXPECT_EQ(checkListedDraws({"tail",
                              {{"1000ms tailing tau/sd 3.0 S/N 100 drift 1.0", {30}},
                               {"1000ms tailing tau/sd 5.0 S/N 100", {23}},
                               {"1000ms tailing tau/sd 6.0 S/N 100", {8}},
                               {"250ms tailing tau/sd 2.0 S/N 100 drift -0.5", {25}}}}),
            4);
}

// A slow tail (its decay four widths of its Gaussian long) at a signal-to-noise ratio of 100:
// over a width its means fell by less than half the band while still above it, and the end's
// walk took that for a level and went back up the tail (the peak 7.3 % short). It fell by more
// than the noise, and by less than over the width before: still decaying, the walk goes on.
TEST(ShapeSweep, ASlowTailStillDecayingWhereItSeemsLevelWalksOn) {
  EXPECT_EQ(checkListedDraws({"tail", {{"250ms tailing tau/sd 6.0 S/N 100", {17}}}}), 1);
}

// A fronting peak sampled at a second, its deviation four samples, at S/N 30: the noise notches
// the long front so that the slope tests cut it from the top. Held back as a rise before a top
// listed alone, or never a candidate at all before a top that starts high on the front, the front
// was lost and the peak read as its top (3 to 28 % of its area; in a run of 184 samples, too
// short then for a coarser scale, nothing found it whole). Over the draws of the noise where it
// was.
TEST(ShapeSweep, ACoarselySampledFrontCutFromItsTopByTheNoiseStaysThePeaksOverDraws) {
  EXPECT_EQ(checkListedDraws({"front",
                              {{"1000ms fronting tau/sd 3.0 S/N 30 drift -0.5", {6}},
                               {"1000ms fronting tau/sd 3.0 S/N 30", {55}},
                               {"1000ms fronting tau/sd 3.0 S/N 30 drift 1.0", {51, 52, 68}}}}),
            3);
}

// A peak on the plateau after a steep climb of the baseline, where the noise is far below the
// method's slope threshold: the finer scale cuts it into pieces of the noise, and a coarser scale
// saw the climb and the peak as one candidate that changes level, refused, and nothing found the
// peak (15 mV at S/N 750). There the peak is tried alone from its own flank. Over the draws of the
// noise where it was lost.
TEST(ShapeSweep, APeakOnThePlateauAfterAClimbIsFoundOverDraws) {
  EXPECT_EQ(checkListedDraws({"rise",
                              {{"20ms 100 mV at 40 mV/min, plateau", {47}},
                               {"20ms 100 mV at 80 mV/min, plateau", {282}}}}),
            2);
}

// The same runs from a detector whose zero lies 50 mV below or above where the generator put it.
// Before any baseline is drawn, the peaks steep enough to carry riders were judged by their raw
// extremes, measured from that zero: 50 mV up, every small bump of the noise stood steep enough,
// the glitch's run grew tail ranges of noise and lost its 30 mV peak, and the rider 40 s down a
// 20 mV tail was measured 78 % high. They are judged by their heights above the chord between
// their ends. And the widths read while detecting were measured from that zero: 50 mV away, tails
// and fronts read 3 to 16 % short and a positive peak beside a negative one 94 % over (47 of the
// sweep's peaks out of bounds 50 mV up, 53 down). They are read half way up from where the signal
// rests near the peak. Every case, either way: only the growing run's small peak in a shallow
// valley is out of bounds, as at the generator's own zero.
TEST(ShapeSweep, ARunReadsAlikeWhereverTheDetectorsZeroLies) {
  std::vector<SweepCase> all = test::shapes::sweep();
  for (SweepCase& c : test::shapes::runShapes()) all.push_back(std::move(c));
  Tally tally;
  std::vector<std::string> failed;
  for (const double zero : {-50.0, 50.0}) {
    for (const SweepCase& c : all) {
      SweepCase moved = c;
      moved.run.level += zero;
      SCOPED_TRACE(c.kind + " " + c.name + ", zero moved by " + std::to_string(zero) + " mV");
      if (!check(moved, tally, false)) failed.push_back(c.kind + " " + c.name);
    }
  }
  const std::string shallow = "growing 30 peaks at 50ms, run 3";
  EXPECT_EQ(failed, (std::vector<std::string>{shallow, shallow}));
  EXPECT_EQ(tally.found, tally.peaks);
}

// A heavy tail (its decay six deviations long) so wide that the model's windows fit nowhere
// before the peak: the model knows the baseline only from a stretch far out past the tail. The
// end, cut by the noise half way up the tail, stayed there (the peak 52 % short), since the model
// knew no level before it. The tail walks out toward the stretch where it comes to rest. Over the
// draw of the noise where it was, held to 5 % (the last of so slow a tail lies in the noise).
TEST(ShapeSweep, AHeavyTailEndsWhereItRestsBeforeTheModelsOnlyStretch) {
  const auto picked = [](const SweepCase& c) {
    return c.kind == "tail" && c.name == "20ms tailing tau/sd 6.0 S/N 200 drift 1.0";
  };
  const auto draws = [](const SweepCase&) { return std::vector<unsigned>{92}; };
  const auto loose = [](SweepCase& c) { c.want[0].tolerance = 0.05; };
  EXPECT_EQ(checkDrawsOf(picked, draws, loose).cases, 1);
}

}  // namespace
}  // namespace kv
