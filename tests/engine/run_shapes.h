#pragma once
// Generated runs with the shapes real runs show, beside the sweep of shape_sweep.h: gradients
// that approach their end level exponentially, tailing and fronting peaks, neighbours up to a
// thousand times smaller before and after a big peak, positive peaks beside negative ones, wide
// peaks in pink noise with a periodic interference, sampling from 1 to 100 Hz, late peaks after
// a tailing parent, and whole runs of 30 peaks whose widths grow with the retention time. Each
// true peak is judged as its kind demands: alone within 3 % at S/N 100 and more (10 % from 20),
// a pair member within 15 %, on a curved rise within 25 %, a rider within 50 %.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/shape_sweep.h"

namespace kv::test::shapes {

// The tolerance of a peak alone on its baseline by its signal-to-noise ratio.
inline double aloneTolerance(double height, double noise) {
  return height >= 100 * noise ? 0.03 : 0.10;
}

// What each true peak of a run must come out as, by how it stands among its neighbours.
// `noise` is the run's whole noise deviation.
inline std::vector<Want> wantsOf(const KnownRun& r, double noise, double onCurve = 0) {
  const KnownRun::Truth truth = r.truth();
  std::vector<Want> want(r.peaks.size());
  for (std::size_t k = 0; k < r.peaks.size(); ++k) {
    if (truth.merged[k]) continue;  // one hump: found only
    const TruePeak& p = r.peaks[k];
    const double alone = std::max(onCurve, aloneTolerance(p.height, noise));
    want[k] = wantAmong(companyOf(r, truth, k), alone);
  }
  return want;
}

// Peaks on a gradient's baseline that approaches its end level exponentially: some on its steep
// start, some on its bend, some where it has nearly settled.
inline void curvedRises(std::vector<SweepCase>& out) {
  for (int period : {50, 200})
    for (double height : {20.0, 60.0})
      for (double scaleMin : {1.0, 3.0}) {
        const double perMin = 60000.0 / period;
        KnownRun r;
        r.period = period;
        r.noise = 0.02;
        r.level = 2;
        r.seed = static_cast<unsigned>(period + height * 3 + scaleMin * 11 + 500);
        const double start = 1.5 * perMin;
        r.approaches = {{start, height, scaleMin * perMin}};
        std::mt19937 gen(r.seed);
        std::uniform_real_distribution<double> h(3.0, 40.0);
        const double sd = samplesOf(period, 4);
        for (double at : {0.8, 1.7, 2.2, 2.8, 3.6, 4.5, 5.6, 7.0, 8.8, 11.0})
          r.peaks.push_back({at * perMin, sd, 0, h(gen)});
        r.count = static_cast<int>(12.5 * perMin);
        char name[96];
        std::snprintf(name, sizeof name, "%dms %.0f mV approached over %.0f min", period, height,
                      scaleMin);
        out.push_back({"curve", name, r, wantsOf(r, r.noise, 0.25), {}});
      }
  // Peaks on the decaying side of a broad hump of the baseline.
  for (double hump : {10.0, 40.0}) {
    KnownRun r;
    r.period = 100;
    r.noise = 0.02;
    r.level = 1;
    r.seed = static_cast<unsigned>(hump * 7 + 3);
    const double perMin = 600;
    r.dips = {{3 * perMin, 0.8 * perMin, 0, -hump}};
    const double sd = samplesOf(100, 4);
    for (double at : {1.2, 3.4, 4.0, 4.6, 5.3, 7.5}) r.peaks.push_back({at * perMin, sd, 0, 15});
    r.count = static_cast<int>(9 * perMin);
    char name[96];
    std::snprintf(name, sizeof name, "100ms peaks on a %.0f mV hump", hump);
    out.push_back({"curve", name, r, wantsOf(r, r.noise, 0.25), {}});
  }
}

// A tailing (ratio > 0) or fronting peak alone: `ratio` is its exponential's length over the
// Gaussian's deviation; on a baseline drifting by `drift` mV/min. The sweep's own drift, 0.2,
// leaves the name without it.
inline void tailOrFront(std::vector<SweepCase>& out, double ratio, double snr, int period,
                        double drift) {
  KnownRun r;
  r.period = period;
  const double sd = samplesOf(period, 4);
  const double tau = ratio * sd;
  r.peaks = {{sd * 14 + 6 * std::max(-tau, 0.0), sd, tau, 40}};
  r.count = static_cast<int>(r.peaks[0].centre + sd * 14 + 8 * std::max(tau, 0.0));
  r.noise = 40 / snr;
  r.level = 2;
  r.driftPerMin = drift;
  const bool ownDrift = drift == 0.2;
  r.seed = static_cast<unsigned>(ratio * 100 + snr + period + 1000 +
                                 (ownDrift ? 0 : drift * 10 + 7));
  char name[96];
  const int n = std::snprintf(name, sizeof name, "%dms %s tau/sd %.1f S/N %.0f", period,
                              ratio > 0 ? "tailing" : "fronting", std::fabs(ratio), snr);
  if (!ownDrift) std::snprintf(name + n, sizeof name - n, " drift %.1f", drift);
  out.push_back({ratio > 0 ? "tail" : "front", name, r, wantsOf(r, r.noise), {}});
}

// Tailing and fronting peaks alone, over the ratio of the exponential to the Gaussian's
// deviation and the signal-to-noise ratio.
inline void tailsAndFronts(std::vector<SweepCase>& out) {
  for (double ratio : {0.5, 1.0, 2.0, 3.0, -0.5, -1.0, -2.0})
    for (double snr : {30.0, 200.0, 2000.0})
      for (int period : {20, 100}) tailOrFront(out, ratio, snr, period, 0.2);
}

// ... and further out: longer tails and fronts, S/N 100, a baseline falling or rising faster,
// sampled down to once a second.
inline void moreTailsAndFronts(std::vector<SweepCase>& out) {
  const auto inFirstGrid = [](double ratio, double snr, int period, double drift) {
    return ratio >= -2.0 && ratio <= 3.0 && snr != 100.0 && period <= 100 && drift == 0.2;
  };
  for (double ratio : {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, -0.5, -1.0, -2.0, -3.0})
    for (double snr : {30.0, 100.0, 200.0, 2000.0})
      for (double drift : {0.2, -0.5, 1.0})
        for (int period : {20, 100, 250, 1000})
          if (!inFirstGrid(ratio, snr, period, drift)) tailOrFront(out, ratio, snr, period, drift);
}

// A small peak before or after a big one, up to a thousand times smaller.
inline void unequalNeighbours(std::vector<SweepCase>& out) {
  for (double ratio : {10.0, 100.0, 1000.0})
    for (double rs : {1.0, 1.5, 2.5})
      for (bool smallFirst : {true, false}) {
        KnownRun r;
        r.period = 50;
        const double sd = samplesOf(50, 4), gap = 4 * sd * rs;
        const double big = 500, small = big / ratio;
        r.noise = small / 50;
        r.level = 1;
        r.seed = static_cast<unsigned>(ratio + rs * 10 + (smallFirst ? 1 : 2));
        const double first = sd * 14;
        r.peaks = {{first, sd, 0, smallFirst ? small : big},
                   {first + gap, sd, 0, smallFirst ? big : small}};
        r.count = static_cast<int>(first + gap + sd * 14);
        char name[96];
        std::snprintf(name, sizeof name, "%.0f:1 Rs %.1f, small %s", ratio, rs,
                      smallFirst ? "first" : "after");
        out.push_back({"ratio", name, r, wantsOf(r, r.noise), {}});
      }
}

// A positive peak beside a negative one (a refractive-index detector's peaks), before or after it.
inline void negativeBeside(std::vector<SweepCase>& out) {
  for (double depth : {0.5, 2.0, 5.0})
    for (double rs : {1.5, 3.0})
      for (bool negativeFirst : {true, false}) {
        KnownRun r;
        r.period = 100;
        const double sd = samplesOf(100, 5), gap = 4 * sd * rs;
        r.noise = 0.02;
        r.level = 5;
        r.seed = static_cast<unsigned>(depth * 10 + rs * 3 + (negativeFirst ? 1 : 0) + 40);
        const double first = sd * 14, height = 20;
        const double positiveAt = negativeFirst ? first + gap : first;
        const double negativeAt = negativeFirst ? first : first + gap;
        r.peaks = {{positiveAt, sd, 0, height}};
        r.dips = {{negativeAt, sd, 0, depth * height}};
        r.count = static_cast<int>(first + gap + sd * 14);
        char name[96];
        std::snprintf(name, sizeof name, "negative %.1fx %s, Rs %.1f", depth,
                      negativeFirst ? "before" : "after", rs);
        out.push_back(
            {"negative",
             name,
             r,
             {{0.15, true}},
             {{static_cast<int>(negativeAt - 3 * sd), static_cast<int>(negativeAt + 3 * sd)}}});
      }
}

// Wide peaks in pink noise with a periodic interference.
inline void pinkNoise(std::vector<SweepCase>& out) {
  for (double sigmaSec : {10.0, 30.0, 60.0})
    for (double hum : {0.5, 2.0})
      for (double snr : {30.0, 150.0}) {
        KnownRun r;
        r.period = 100;
        const double sd = samplesOf(100, sigmaSec);
        r.pinkNoise = hum / 2;
        const double humPeriod = samplesOf(100, 4 + sigmaSec / 10);
        r.hums = {{hum, humPeriod}};
        r.peaks = {{sd * 10, sd, 0, snr * noiseOf(r)}};
        r.count = static_cast<int>(sd * 20);
        r.level = 3;
        r.seed = static_cast<unsigned>(sigmaSec * 3 + hum * 10 + snr + 7);
        char name[96];
        std::snprintf(name, sizeof name, "sd %.0fs, %.1f mV interference, S/N %.0f", sigmaSec, hum,
                      snr);
        out.push_back({"pink", name, r, wantsOf(r, noiseOf(r)), {}});
      }
}

// Isolated peaks and pairs sampled at 1 to 100 Hz.
inline void rates(std::vector<SweepCase>& out) {
  for (int period : {10, 40, 250, 1000})
    for (double sigmaSec : {3.0, 12.0}) {
      if (period >= 1000 && sigmaSec < 5) continue;  // a few samples per peak at 1 Hz
      KnownRun r;
      r.period = period;
      const double sd = samplesOf(period, sigmaSec);
      r.noise = 0.02;
      r.level = 1;
      r.seed = static_cast<unsigned>(period + sigmaSec * 13 + 77);
      r.peaks = {{sd * 12, sd, 0, 25}, {sd * 30, sd, 0, 10}, {sd * 30 + 6 * sd, sd, 0, 18}};
      r.count = static_cast<int>(sd * 48);
      char name[96];
      std::snprintf(name, sizeof name, "%d Hz sd %.0fs", 1000 / period, sigmaSec);
      out.push_back({"rate", name, r, wantsOf(r, r.noise), {}});
    }
}

// A clear peak some way down the tail of a tailing parent, and farther out where the tail has
// reached the baseline.
inline void afterTailing(std::vector<SweepCase>& out) {
  for (double afterSec : {54.0, 90.0, 150.0})
    for (double tauSec : {8.0, 20.0}) {
      KnownRun r;
      r.period = 100;
      r.noise = 0.022;
      r.level = 1;
      r.seed = static_cast<unsigned>(afterSec + tauSec * 5 + 300);
      const double apex = samplesOf(100, 60);
      const double sd = samplesOf(100, 4), tau = samplesOf(100, tauSec);
      const double after = samplesOf(100, afterSec), lateSd = samplesOf(100, 11);
      r.peaks = {{apex, sd, tau, 88}, {apex + after, lateSd, 0, 6.1}};
      r.count = static_cast<int>(r.peaks[1].centre + samplesOf(100, 120));
      char name[96];
      std::snprintf(name, sizeof name, "6.1 mV %.0f s after an 88 mV parent, tau %.0f s", afterSec,
                    tauSec);
      if (r.truth().merged[1]) continue;
      out.push_back({"late", name, r, wantsOf(r, r.noise), {}});
    }
}

// A wide peak under an analyst's method: minimum width 70.6 s, minimum height 5,000 uV.
inline void analystsMethod(std::vector<SweepCase>& out) {
  for (double sigmaSec : {30.0, 60.0}) {
    KnownRun r;
    r.period = 100;
    const double sd = samplesOf(100, sigmaSec);
    r.noise = 0.05;
    r.level = 1;
    r.seed = static_cast<unsigned>(sigmaSec + 901);
    r.peaks = {{sd * 8, sd, 0, 100}};
    r.count = static_cast<int>(sd * 16);
    char name[96];
    std::snprintf(name, sizeof name, "100 mV sd %.0fs, min width 70.6 s, min height 5000 uV",
                  sigmaSec);
    SweepCase c{"method", name, r, wantsOf(r, r.noise), {}};
    c.minWidthSec = 70.6;
    c.minHeightUv = 5000;
    out.push_back(c);
  }
}

// Whole runs of 30 peaks whose widths grow with the retention time (as on an isothermal GC
// column or an isocratic LC run), most apart, some in close groups, some tailing, on a slowly
// rising baseline. A `layout` other than 0 draws them anew (see lengthOfLayout).
inline void growingRuns(std::vector<SweepCase>& out, unsigned layout = 0) {
  for (int period : {50, 100})
    for (unsigned seed : {1u, 2u, 3u}) {
      KnownRun r;
      r.period = period;
      r.noise = 0.01;
      r.level = 1;
      r.driftPerMin = 0.05;
      r.seed = seed * 31 + static_cast<unsigned>(period) + 1000 * layout;
      std::mt19937 gen(r.seed);
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      const double perMin = 60000.0 / period;
      double x = 1.0 * perMin, prevSd = 0, prevTau = 0;
      for (int k = 0; k < 30; ++k) {
        const double t = x / perMin;
        const double sd = samplesOf(period, 1.0 + 0.5 * t);
        const double tau = unit(gen) < 0.25 ? sd * (0.5 + 1.5 * unit(gen)) : 0.0;
        const double height = 0.5 * std::pow(400.0, unit(gen));
        if (k > 0) {
          const double u = unit(gen);
          const double rs = u < 0.2 ? 1.0 + 0.5 * unit(gen) : 1.8 + 3.0 * unit(gen);
          x += 2 * (sd + prevSd) * rs + 3 * prevTau;
        }
        r.peaks.push_back({x, sd, tau, height});
        prevSd = sd;
        prevTau = tau;
      }
      r.count =
          lengthOfLayout(layout, static_cast<int>(x + 2 * perMin), x, prevSd, prevTau, perMin);
      char name[96];
      std::snprintf(name, sizeof name, "30 peaks at %dms, run %u", period, seed);
      out.push_back({"growing", layoutNamed(name, layout), r, wantsOf(r, r.noise), {}});
    }
}

// The growing run of `layout` whose name holds `name`; none when no run's does.
inline std::optional<SweepCase> growingRun(unsigned layout, const std::string& name) {
  std::vector<SweepCase> runs;
  growingRuns(runs, layout);
  for (SweepCase& c : runs)
    if (c.name.find(name) != std::string::npos) return std::move(c);
  return std::nullopt;
}

inline std::vector<SweepCase> runShapes(unsigned layout = 0) {
  std::vector<SweepCase> out;
  curvedRises(out);
  tailsAndFronts(out);
  moreTailsAndFronts(out);
  unequalNeighbours(out);
  negativeBeside(out);
  pinkNoise(out);
  rates(out);
  afterTailing(out);
  analystsMethod(out);
  growingRuns(out, layout);
  return out;
}

}  // namespace kv::test::shapes
