// Pinned results of a fixed set of generated chromatograms whose peaks are found and measured
// right: bounds, types and areas must not move unnoticed when detection or speed work changes
// the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/known_peaks.h"

namespace kv {
namespace {

using test::KnownRun;

// One expected peak, as ResultsStayPinned compares it with the engine's report: the bounds are
// sample indices and must match exactly, the type is compared by its characters, and the area, in
// mV x min, may differ by one part in 100,000.
struct Pinned {
  int start, end;
  const char* type;
  double area;
};

// A run with the peaks expected in it. The name must be the very call that builds the run, since
// PrintTable writes it twice, once as the quoted label and once as code.
struct GoldenCase {
  std::string name;
  KnownRun run;
  // Left empty in candidates(), where the engine's present results are printed instead of
  // compared.
  std::vector<Pinned> peaks;
};

// One 100 mV peak whose width is given in seconds, so that the same peak can be sampled at several
// periods. The tail is given as a multiple of the deviation; 0 makes a plain Gaussian.
KnownRun single(int period, double sigmaSec, double tauRatio, double drift, double noise) {
  KnownRun r;
  r.period = period;
  // Deviation in samples: 1 s at 20 ms is 50 samples.
  const double sd = sigmaSec * 1000 / period;
  // The centre lies 10 deviations in, which leaves 14 after it, and a tail adds 12 of its own
  // lengths. With sd = 50 that is 1200 samples without a tail and 1800 with tauRatio 1.
  r.count = static_cast<int>(sd * 24 + tauRatio * sd * 12);
  r.peaks = {{sd * 10, sd, tauRatio * sd, 100}};
  r.driftPerMin = drift;
  r.noise = noise;
  r.level = 1;
  // The fixed seed repeats the same noise at every call. Another seed would move the results of
  // the noisy rows but not of the clean ones, which draw no noise.
  r.seed = 5;
  return r;
}

KnownRun pair(int period, double sigmaSec, double rs, double ratio, double noise) {
  KnownRun r;
  r.period = period;
  // Resolution is the distance over four deviations, so rs = 2 at sd = 50 puts the centres 400
  // samples apart, at 500 and 900.
  const double sd = sigmaSec * 1000 / period, gap = 4 * sd * rs;
  r.count = static_cast<int>(sd * 20 + gap);
  // The ratio divides the second height: 3 gives 33.3 mV after 100 mV.
  r.peaks = {{sd * 10, sd, 0, 100}, {sd * 10 + gap, sd, 0, 100 / ratio}};
  r.noise = noise;
  r.level = 1;
  r.seed = 9;
  return r;
}

// Several peaks of different widths and heights on one drifting run.
KnownRun several() {
  KnownRun r;
  r.period = 50;
  r.count = 12000;
  // Keep the peaks in order of their centres: truth() looks for a valley from each one forward to
  // the next, and would take a pair listed backwards for merged.
  r.peaks = {{1000, 20, 0, 40}, {2500, 30, 20, 80}, {4000, 15, 0, 5},
             {4200, 15, 0, 12}, {7000, 40, 60, 60}, {9500, 25, 0, 2}};
  // The run lasts 12000 x 50 ms = 10 min, so the baseline climbs by 5 mV, more than the whole
  // height of the last peak.
  r.driftPerMin = 0.5;
  r.noise = 0.002;
  r.level = 0.5;
  r.seed = 3;
  return r;
}

// The pinned rows, a subset of candidates(). The areas can be checked by hand: a 100 mV Gaussian
// of 1 s has 100 x 2.5066 / 60 = 4.1777 mV x min at any period. The clean, driftless bounds scale
// with the period: 230, 92 and 46 samples at 20, 50 and 100 ms are all 4.6 s.
std::vector<GoldenCase> cases() {
  return {
      {"single(20, 1, 0, 0, 0.00)", single(20, 1, 0, 0, 0.00), {{230, 770, "BB", 4.17770386}}},
      {"single(20, 1, 0, 1, 0.00)", single(20, 1, 0, 1, 0.00), {{234, 726, "BB", 4.17739582}}},
      {"single(20, 1, 0, 1, 0.01)", single(20, 1, 0, 1, 0.01), {{218, 739, "BB", 4.17799044}}},
      {"single(20, 1, 1, 0, 0.00)", single(20, 1, 1, 0, 0.00), {{245, 1309, "BB", 5.32770634}}},
      {"single(20, 1, 1, 1, 0.00)", single(20, 1, 1, 1, 0.00), {{258, 1028, "BB", 5.32573271}}},
      {"single(20, 1, 1, 1, 0.01)", single(20, 1, 1, 1, 0.01), {{139, 1040, "BB", 5.32731771}}},
      {"single(20, 2, 0, 0, 0.00)", single(20, 2, 0, 0, 0.00), {{482, 1539, "BB", 8.3554039}}},
      {"single(20, 2, 0, 1, 0.00)", single(20, 2, 0, 1, 0.00), {{483, 1435, "BB", 8.35411453}}},
      {"single(20, 2, 0, 1, 0.01)", single(20, 2, 0, 1, 0.01), {{449, 1440, "BB", 8.35558605}}},
      {"single(20, 2, 1, 0, 0.00)", single(20, 2, 1, 0, 0.00), {{523, 2457, "BB", 10.6553316}}},
      {"single(20, 2, 1, 1, 0.00)", single(20, 2, 1, 1, 0.00), {{477, 2238, "BB", 10.654726}}},
      {"single(20, 2, 1, 1, 0.01)", single(20, 2, 1, 1, 0.01), {{449, 2032, "BB", 10.6553669}}},
      {"single(50, 1, 0, 0, 0.00)", single(50, 1, 0, 0, 0.00), {{92, 308, "BB", 4.17770624}}},
      {"single(50, 1, 0, 0, 0.01)", single(50, 1, 0, 0, 0.01), {{99, 431, "BB", 4.17800808}}},
      {"single(50, 1, 0, 1, 0.00)", single(50, 1, 0, 1, 0.00), {{94, 290, "BB", 4.17736626}}},
      {"single(50, 1, 0, 1, 0.01)", single(50, 1, 0, 1, 0.01), {{70, 285, "BB", 4.17775631}}},
      {"single(50, 1, 1, 0, 0.00)", single(50, 1, 1, 0, 0.00), {{98, 512, "BB", 5.32771015}}},
      {"single(50, 1, 1, 1, 0.00)", single(50, 1, 1, 1, 0.00), {{81, 522, "BB", 5.32772493}}},
      {"single(50, 1, 1, 1, 0.01)", single(50, 1, 1, 1, 0.01), {{70, 412, "BB", 5.32771683}}},
      {"single(50, 2, 0, 0, 0.00)", single(50, 2, 0, 0, 0.00), {{196, 616, "BB", 8.35538101}}},
      {"single(50, 2, 0, 1, 0.00)", single(50, 2, 0, 1, 0.00), {{193, 574, "BB", 8.35411549}}},
      {"single(50, 2, 0, 1, 0.01)", single(50, 2, 0, 1, 0.01), {{218, 567, "BB", 8.35514641}}},
      {"single(50, 2, 1, 0, 0.00)", single(50, 2, 1, 0, 0.00), {{209, 984, "BB", 10.6552963}}},
      {"single(50, 2, 1, 1, 0.00)", single(50, 2, 1, 1, 0.00), {{186, 921, "BB", 10.6550598}}},
      {"single(50, 2, 1, 1, 0.01)", single(50, 2, 1, 1, 0.01), {{165, 844, "BB", 10.6550446}}},
      {"single(100, 1, 0, 0, 0.00)", single(100, 1, 0, 0, 0.00), {{46, 154, "BB", 4.17770529}}},
      {"single(100, 1, 0, 1, 0.00)", single(100, 1, 0, 1, 0.00), {{47, 145, "BB", 4.1773653}}},
      {"single(100, 1, 0, 1, 0.01)", single(100, 1, 0, 1, 0.01), {{49, 146, "BB", 4.17782831}}},
      {"single(100, 1, 1, 0, 0.00)", single(100, 1, 1, 0, 0.00), {{49, 255, "BB", 5.32771111}}},
      {"single(100, 1, 1, 1, 0.00)", single(100, 1, 1, 1, 0.00), {{42, 255, "BB", 5.32771444}}},
      {"single(100, 1, 1, 1, 0.01)", single(100, 1, 1, 1, 0.01), {{49, 202, "BB", 5.32759619}}},
      {"single(100, 2, 0, 0, 0.00)", single(100, 2, 0, 0, 0.00), {{96, 308, "BB", 8.35539722}}},
      {"single(100, 2, 0, 1, 0.00)", single(100, 2, 0, 1, 0.00), {{97, 287, "BB", 8.35410881}}},
      {"single(100, 2, 0, 1, 0.01)", single(100, 2, 0, 1, 0.01), {{70, 285, "BB", 8.35551643}}},
      {"single(100, 2, 1, 0, 0.00)", single(100, 2, 1, 0, 0.00), {{104, 513, "BB", 10.655365}}},
      {"single(100, 2, 1, 1, 0.00)", single(100, 2, 1, 1, 0.00), {{95, 451, "BB", 10.6548481}}},
      {"single(100, 2, 1, 1, 0.01)", single(100, 2, 1, 1, 0.01), {{70, 412, "BB", 10.6554289}}},
      {"pair(20, 1, 2.0, 1, 0.01)",
       pair(20, 1, 2.0, 1, 0.01),
       // Apart at resolution 2: each peak on its own baseline, B at the valley.
       {{263, 706, "BB", 4.17778826}, {706, 1159, "BB", 4.17750835}}},
      {"pair(20, 1, 2.0, 3, 0.01)",
       pair(20, 1, 2.0, 3, 0.01),
       // Apart: each on its own baseline, B at the valley (+0.04 % and -0.01 %; one line under
       // both through the middle of the noise gave -0.00 % and -0.00 %).
       {{263, 706, "BB", 4.17919064}, {706, 1195, "BB", 1.39244378}}},
      {"several()",
       several(),
       {{811, 1087, "BB", 1.67151451},
        {2215, 2741, "BB", 5.77433777},
        {3932, 4064, "BB", 0.156649843},
        {4072, 4268, "BB", 0.37590313},
        {6784, 7653, "BB", 7.3923645},
        {9397, 9593, "BB", 0.104396462}}},
  };
}

std::vector<GoldenCase> candidates() {
  std::vector<GoldenCase> out;
  char name[80];
  for (int period : {20, 50, 100})
    for (double sd : {1.0, 2.0})
      for (double tau : {0.0, 1.0})
        for (double drift : {0.0, 1.0})
          for (double noise : {0.0, 0.01}) {
            // The precision must be enough to show each swept value in full. A deviation of 1.5
            // would print as 2 under %.0f, and the printed row would then build another run than
            // the one measured.
            std::snprintf(name, sizeof name, "single(%d, %.0f, %.0f, %.0f, %.2f)", period, sd, tau,
                          drift, noise);
            out.push_back({name, single(period, sd, tau, drift, noise), {}});
          }
  for (int period : {20, 50, 100})
    for (double rs : {1.5, 2.0})
      for (double ratio : {1.0, 3.0}) {
        // The 1 and the 0.01 are literals in this text and again in the call below, so change both
        // together.
        std::snprintf(name, sizeof name, "pair(%d, 1, %.1f, %.0f, 0.01)", period, rs, ratio);
        out.push_back({name, pair(period, 1, rs, ratio, 0.01), {}});
      }
  out.push_back({"several()", several(), {}});
  return out;
}

// Prints the table of the candidates as the engine integrates them now.
TEST(Golden, PrintTable) {
  // Any value turns the printing on, even an empty one, because getenv gives null just for an
  // unset variable.
  if (!std::getenv("KV_GOLDEN_PRINT")) GTEST_SKIP() << "set KV_GOLDEN_PRINT to print the table";
  for (const GoldenCase& c : candidates()) {
    test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
    const CPeakProcess& e = t.run();
    const KnownRun::Truth truth = c.run.truth();
    std::printf("      {\"%s\", %s, {", c.name.c_str(), c.name.c_str());
    // Nine significant digits are far finer than the tolerance of the pins. The comma after the
    // last peak is allowed in a braced list, so the output can stand as a row of cases().
    for (const PeakResult& p : e.m_vPeaks)
      std::printf("{%d, %d, \"%s\", %.9g}, ", p.lStart, p.lEnd, p.szType, p.fArea);
    std::printf("}},  //");
    for (std::size_t k = 0; k < truth.area.size(); ++k) {
      // Stays NAN, and prints as such, when no reported peak holds the true apex.
      double a = NAN;
      for (const PeakResult& p : e.m_vPeaks)
        if (p.lStart <= truth.apex[k] && truth.apex[k] <= p.lEnd) a = p.fArea;
      std::printf(" %+.4f%%", 100 * (a / truth.area[k] - 1));
    }
    std::printf("\n");
  }
}

// Every pinned peak is reported exactly as pinned. Small peaks of the noise that hold no true apex
// are not pinned: they are not results anyone could call right, and the noise-aware parts of
// detection may add or drop them.
TEST(Golden, ResultsStayPinned) {
  for (const GoldenCase& c : cases()) {
    SCOPED_TRACE(c.name);
    test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
    const CPeakProcess& e = t.run();
    const KnownRun::Truth truth = c.run.truth();
    for (const Pinned& want : c.peaks) {
      const PeakResult* got = nullptr;
      // The start is the key, so a peak whose start moves by one sample counts as missing, not as
      // changed.
      for (const PeakResult& p : e.m_vPeaks)
        if (p.lStart == want.start) got = &p;
      // Must be an ASSERT, as got is dereferenced next; a failure ends the test and leaves the
      // later cases unchecked.
      ASSERT_NE(got, nullptr) << "no peak starts at " << want.start;
      EXPECT_EQ(got->lEnd, want.end) << want.start;
      EXPECT_STREQ(got->szType, want.type) << want.start;
      // For an area of 4.1777 this allows about 0.00004 either way.
      EXPECT_NEAR(got->fArea, want.area, 1e-5 * std::fabs(want.area)) << want.start;
    }
    int holding = 0;
    for (const PeakResult& p : e.m_vPeaks)
      for (int apex : truth.apex) holding += p.lStart <= apex && apex <= p.lEnd;
    // An apex that no peak holds lowers the count, and one inside two reported ranges raises it.
    // Extra peaks that hold no apex add nothing. For several() it must be 6.
    EXPECT_EQ(holding, static_cast<int>(truth.apex.size()));
    // The pins are the engine's own figures; what makes them right is the generator's truth: each
    // true peak's area within a fifth of a per cent (the pinned ones lie within a tenth).
    for (std::size_t k = 0; k < truth.area.size(); ++k)
      for (const PeakResult& p : e.m_vPeaks)
        if (p.lStart <= truth.apex[k] && truth.apex[k] <= p.lEnd) {
          // An apex without a peak never gets here; the count above reports it.
          EXPECT_NEAR(p.fArea / truth.area[k], 1.0, 0.002) << "true peak " << k;
        }
  }
}

}  // namespace
}  // namespace kv
