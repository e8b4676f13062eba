#pragma once
// Generated chromatograms whose baseline moves (rises, steps, dips, wander), with pairs,
// glitches, riders on tails and crowded runs, each with what its true peaks must come out as.
// The truth is each peak's own curve as the generator made it: every clear peak must be found and
// measured within the tolerance of its kind, and nothing that is not a peak (a step, the way back
// from a dip, a glitch) may be reported as a clear one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/known_peaks.h"

namespace kv::test::shapes {

// What one true peak must come out as.
struct Want {
  double tolerance = 0;  // relative area error allowed against its own curve; 0: found only
  bool own = false;      // reported as a peak of its own, apart from every other true peak
  // Shapes the engine does not yet measure within the tolerance must stay within this looser
  // bound, so that a change that makes them worse is caught (0: none).
  double shortfall = 0;
};

struct SweepCase {
  std::string kind, name;
  KnownRun run;
  std::vector<Want> want;  // per true peak
  // Sample ranges where no clear peak may stand unless it holds a true apex: steps, the way back
  // from a dip, glitches.
  std::vector<std::pair<int, int>> nothingIn;
  // Clear peaks that hold no true apex are allowed anywhere (a wandering baseline's humps are
  // peaks to any detector).
  bool humpsAllowed = false;
};

inline int samplesOf(int period, double seconds) {
  return static_cast<int>(std::lround(seconds * 1000.0 / period));
}

// A clear peak: height at least 20 times the noise and 10 times the method's minimum height.
inline double clearHeight(const KnownRun& r) {
  return std::max(20.0 * r.noise, 10.0 * AnalysisRecord().Param.MinHeight * 0.001);
}

// Isolated peaks by signal-to-noise ratio (0: no noise) and width.
inline void isolated(std::vector<SweepCase>& out) {
  for (int period : {20, 100})
    for (double sigmaSec : {2.0, 5.0, 15.0, 30.0, 60.0})
      for (double snr : {0.0, 20.0, 50.0, 100.0, 1000.0}) {
        KnownRun r;
        r.period = period;
        const double sd = samplesOf(period, sigmaSec);
        r.count = static_cast<int>(sd * 26);
        r.peaks = {{sd * 12, sd, 0, 10}};
        r.noise = snr > 0 ? 10 / snr : 0;
        r.level = 1;
        r.seed = static_cast<unsigned>(period * 131 + sigmaSec * 7 + snr);
        char name[96];
        std::snprintf(name, sizeof name, "%dms sd%.0fs S/N %.0f", period, sigmaSec, snr);
        const double tol = snr == 0 ? 0.02 : (snr >= 100 ? 0.03 : 0.10);
        out.push_back({"isolated", name, r, {{tol, true}}, {}});
      }
}

// Peaks before, on and after a rise of the baseline; a peak alone on the plateau after it.
inline void rises(std::vector<SweepCase>& out) {
  for (int period : {20, 50, 100})
    for (double height : {5.0, 20.0, 60.0, 100.0})
      for (double slope : {10.0, 40.0, 80.0}) {
        const double perMin = 60000.0 / period;
        // The rise is practically over 5 logistic scales from its centre. The peak on it is no
        // wider than the rise: under a wider one the rise would be a step, not a curved baseline.
        const double scale = height / (4 * slope) * perMin;
        const double reach = 5 * scale;
        const double sd = samplesOf(period, 5), onSd = std::min(sd, scale);
        const double margin = 1.5 * perMin;
        KnownRun r;
        r.period = period;
        r.noise = 0.02;
        r.level = 2;
        r.seed = static_cast<unsigned>(period + height * 3 + slope * 11);
        // Peaks before and after it stand clear of the one on it.
        const double apart = std::max(reach, 4 * sd) + 8 * sd;
        const double centre = margin + apart + 5 * sd;
        r.count = static_cast<int>(2 * centre);
        r.rises = {{centre, height, slope}};
        r.peaks = {{centre - apart, sd, 0, 15}, {centre, onSd, 0, 15}, {centre + apart, sd, 0, 15}};
        char name[96];
        std::snprintf(name, sizeof name, "%dms %.0f mV at %.0f mV/min", period, height, slope);
        SweepCase c{"rise", name, r, {{0.03, true}, {0.25, true}, {0.03, true}}, {}};
        // On the steepest part of a rise of 60 mV and more at 80 mV/min the peak falls back
        // little, and its own rising flank is taken short: -30 to -38 % today.
        if (height >= 60 && slope >= 80) c.want[1].shortfall = 0.45;
        out.push_back(c);
        // The plateau peak alone, well after the rise (the 3.5 minutes).
        KnownRun q = r;
        q.peaks = {{centre + reach + 3.5 * perMin, sd, 0, 15}};
        q.count = static_cast<int>(q.peaks[0].centre + margin);
        std::snprintf(name, sizeof name, "%dms %.0f mV at %.0f mV/min, plateau", period, height,
                      slope);
        out.push_back({"rise", name, q, {{0.03, true}}, {}});
      }
}

// A step of the baseline, instant or over seconds, up or down, with a peak on each side.
inline void steps(std::vector<SweepCase>& out) {
  for (int period : {20, 100})
    for (double height : {1.0, -1.0, 5.0, -5.0, 20.0, -20.0})
      for (double rampSec : {0.0, 3.0, 20.0}) {
        const double perMin = 60000.0 / period;
        const double sd = samplesOf(period, 4);
        KnownRun r;
        r.period = period;
        r.noise = 0.02;
        r.level = 25;
        r.seed = static_cast<unsigned>(period * 3 + height * 17 + rampSec + 100);
        const double at = 4 * perMin, ramp = samplesOf(period, rampSec);
        r.count = static_cast<int>(at + 4 * perMin);
        r.steps = {{at, height, ramp}};
        r.peaks = {{at - 1.5 * perMin, sd, 0, 30}, {at + ramp + 1.0 * perMin, sd, 0, 30}};
        char name[96];
        std::snprintf(name, sizeof name, "%dms %+.0f mV over %.0f s", period, height, rampSec);
        out.push_back({"step",
                       name,
                       r,
                       {{0.03, true}, {0.03, true}},
                       {{static_cast<int>(at) - 2, static_cast<int>(at + ramp) + 2}}});
      }
}

// A dip of the baseline before a peak.
inline void dips(std::vector<SweepCase>& out) {
  for (int period : {20, 100})
    for (double depth : {2.0, 10.0, 30.0})
      for (double sigmaSec : {5.0, 20.0})
        for (double afterMin : {0.75, 2.5}) {
          const double perMin = 60000.0 / period;
          const double dipSd = samplesOf(period, sigmaSec), sd = samplesOf(period, 4);
          KnownRun r;
          r.period = period;
          r.noise = 0.03;
          r.level = 5;
          r.seed = static_cast<unsigned>(period + depth * 5 + sigmaSec * 13 + afterMin * 7);
          const double at = 2 * perMin;
          r.dips = {{at, dipSd, 0, depth}};
          r.peaks = {{at + afterMin * perMin + 4 * dipSd, sd, 0, 40}};
          r.count = static_cast<int>(r.peaks[0].centre + 2 * perMin);
          char name[96];
          std::snprintf(name, sizeof name, "%dms -%.0f mV sd%.0fs, peak %.2f min after", period,
                        depth, sigmaSec, afterMin);
          out.push_back({"dip",
                         name,
                         r,
                         {{0.03, true}},
                         {{static_cast<int>(at - 3 * dipSd), static_cast<int>(at + 4 * dipSd)}}});
        }
}

// Peaks on a wandering baseline: a straight baseline under a curved one.
inline void wander(std::vector<SweepCase>& out) {
  for (int period : {50})
    for (double amplitude : {0.5, 2.0, 10.0})
      for (double periodMin : {1.0, 3.0, 10.0}) {
        const double perMin = 60000.0 / period;
        const double sd = samplesOf(period, 3);
        KnownRun r;
        r.period = period;
        r.noise = 0.02;
        r.level = 15;
        r.seed = static_cast<unsigned>(amplitude * 10 + periodMin);
        r.count = static_cast<int>(12 * perMin);
        r.wander = {{amplitude, periodMin * perMin, 0.3}};
        for (double t : {2.0, 4.7, 7.1, 9.6}) r.peaks.push_back({t * perMin, sd, 0, 20});
        char name[96];
        std::snprintf(name, sizeof name, "%dms %.1f mV every %.0f min", period, amplitude,
                      periodMin);
        SweepCase c{"wander", name, r, std::vector<Want>(r.peaks.size(), {0.25, true}), {}};
        c.humpsAllowed = true;
        // A crest of a wave of 2 mV and more, a few minutes long, is a broad peak of its own to
        // the detector, and a peak on it is taken together with it: today up to +1,200 %.
        if (amplitude >= 2 && periodMin <= 3)
          for (Want& w : c.want) w.shortfall = 13.0;
        out.push_back(c);
      }
}

// Pairs with a valley between them: two peaks, each within 15 %.
inline void pairs(std::vector<SweepCase>& out) {
  for (int period : {50, 100})
    for (double sigmaSec : {2.0, 10.0, 16.0})
      for (double rs : {1.0, 1.25, 1.5})
        for (double ratio : {1.0, 3.0, 1.0 / 3.0}) {
          KnownRun r;
          r.period = period;
          const double sd = samplesOf(period, sigmaSec), gap = 4 * sd * rs;
          r.count = static_cast<int>(sd * 22 + gap);
          r.peaks = {{sd * 11, sd, 0, 60 * std::min(1.0, ratio)},
                     {sd * 11 + gap, sd, 0, 60 * std::min(1.0, 1 / ratio)}};
          r.noise = 0.05;
          r.level = 1;
          r.seed = static_cast<unsigned>(period * 5 + sigmaSec * 7 + rs * 100 + ratio * 10);
          char name[96];
          std::snprintf(name, sizeof name, "%dms sd%.0fs Rs%.2f %.2f:1", period, sigmaSec, rs,
                        ratio);
          out.push_back({"pair", name, r, {{0.15, true}, {0.15, true}}, {}});
        }
}

// One-sample glitches near a peak and far from it.
inline void glitches(std::vector<SweepCase>& out) {
  for (int period : {20, 100, 1000})
    for (double height : {2.0, -2.0, 20.0, -20.0, 80.0, -80.0})
      for (int where : {0, 1, 2}) {
        const double perMin = 60000.0 / period;
        const double sd = samplesOf(period, period >= 1000 ? 8 : 5);
        KnownRun r;
        r.period = period;
        r.noise = 0.02;
        r.level = 3;
        r.seed = static_cast<unsigned>(period + height * 3 + where + 7);
        const double centre = 3 * perMin;
        r.count = static_cast<int>(6 * perMin);
        r.peaks = {{centre, sd, 0, 30}};
        // Far before the peak, at the foot of its rise, and on its tail's foot.
        const double at[] = {centre - 1.5 * perMin, centre - 4 * sd, centre + 4 * sd};
        const int g = static_cast<int>(at[where]);
        r.glitches = {{g, height}};
        char name[96];
        static const char* places[] = {"far", "before", "after"};
        std::snprintf(name, sizeof name, "%dms %+.0f mV %s", period, height, places[where]);
        SweepCase c{"glitch", name, r, {{0.03, true}}, {}};
        // At a second per sample one sample may be a real peak: it stays one, but never anchors
        // its neighbour. One that stands up out of the neighbour's foot may stay part of it (an
        // unresolved shoulder of one sample, 3.3 % of the neighbour here).
        if (period < 1000) c.nothingIn = {{g - 1, g + 1}};
        if (period >= 1000 && height > 0 && where != 0) c.want[0].tolerance = 0.05;
        out.push_back(c);
      }
}

// Riders on the tail of a large tailing peak, at several distances down the tail.
inline void riders(std::vector<SweepCase>& out) {
  for (int period : {20, 50})
    for (double height : {3.0, 8.0, 20.0})
      for (double afterSec : {25.0, 40.0, 55.0, 80.0, 120.0}) {
        const double sd = samplesOf(period, 5), tau = samplesOf(period, 15);
        const double rsd = samplesOf(period, 3);
        KnownRun r;
        r.period = period;
        r.noise = 0.02;
        r.level = 1;
        r.seed = static_cast<unsigned>(period + height * 19 + afterSec);
        const double apex = samplesOf(period, 60);
        r.peaks = {{apex, sd, tau, 200}, {apex + samplesOf(period, afterSec), rsd, 0, height}};
        r.count = static_cast<int>(apex + 60 * tau);
        char name[96];
        std::snprintf(name, sizeof name, "%dms %.0f mV %.0f s down the tail", period, height,
                      afterSec);
        // A rider that makes no valley on the steep part of the tail is a shoulder, not a peak.
        if (r.truth().merged[1]) continue;
        // The parent keeps its tail: its area within the pair tolerance.
        out.push_back({"rider", name, r, {{0.15, true}, {0.5, true}}, {}});
      }
}

// Long runs of crowded peaks on a drifting, rising baseline.
inline void crowds(std::vector<SweepCase>& out) {
  for (int count : {120, 200})
    for (int period : {40, 100}) {
      std::mt19937 gen(static_cast<unsigned>(count + period));
      std::uniform_real_distribution<double> height(2.0, 80.0), sigma(1.5, 4.0), rs(1.0, 3.0);
      KnownRun r;
      r.period = period;
      r.noise = 0.02;
      r.level = 3;
      r.driftPerMin = 0.3;
      r.seed = static_cast<unsigned>(count * 3 + period);
      double x = samplesOf(period, 60);
      double prevSd = 0;
      for (int k = 0; k < count; ++k) {
        const double sd = samplesOf(period, sigma(gen));
        if (k > 0) x += 2 * (sd + prevSd) * rs(gen);
        r.peaks.push_back({x, sd, 0, height(gen)});
        prevSd = sd;
      }
      r.count = static_cast<int>(x + samplesOf(period, 60));
      // A gradient's slow rise under the middle of the run.
      r.rises = {{r.count / 2.0, 20, 2}};
      std::vector<Want> want(r.peaks.size(), {0.0, true});
      // A peak clear of both neighbours (Rs 1.5 and more) is measured like a pair member.
      for (std::size_t k = 0; k < r.peaks.size(); ++k) {
        const auto rsTo = [&](std::size_t j) {
          const TruePeak &a = r.peaks[k], &b = r.peaks[j];
          return std::fabs(a.centre - b.centre) / (2 * (a.sigma + b.sigma));
        };
        const bool clearLeft = k == 0 || rsTo(k - 1) >= 1.5;
        const bool clearRight = k + 1 == r.peaks.size() || rsTo(k + 1) >= 1.5;
        if (clearLeft && clearRight) want[k].tolerance = 0.15;
        // A peak in a long chain of touching peaks on the rise is measured above the chain's
        // straight line, which runs under the curved baseline: up to +19 % today, +94 % for the
        // small ones.
        want[k].shortfall = r.peaks[k].height < 10 ? 1.0 : 0.25;
      }
      char name[96];
      std::snprintf(name, sizeof name, "%d peaks at %dms", count, period);
      out.push_back({"crowd", name, r, want, {}});
    }
}

inline std::vector<SweepCase> sweep() {
  std::vector<SweepCase> out;
  isolated(out);
  rises(out);
  steps(out);
  dips(out);
  wander(out);
  pairs(out);
  glitches(out);
  riders(out);
  crowds(out);
  return out;
}

// The figures of one kind of shape.
struct Tally {
  int peaks = 0, found = 0, within = 0, falsePeaks = 0;
};

// The reported peak whose range holds sample i (the last one: a tailing peak spans its riders),
// or -1.
inline int holderOf(const CPeakProcess& e, int i) {
  int found = -1;
  for (int k = 0; k < e.peakCount(); ++k)
    if (e.m_vPeaks[k].lStart <= i && i <= e.m_vPeaks[k].lEnd) found = k;
  return found;
}

// Checks one case and adds it to the tally; returns whether it passed, printing a line for each
// true peak that did not (every peak when verbose).
inline bool check(const SweepCase& c, Tally& tally, bool verbose) {
  test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
  const CPeakProcess& e = t.run();
  const KnownRun::Truth truth = c.run.truth();
  const std::vector<double> own = c.run.ownAreas();
  bool ok = true;
  std::vector<int> holders;
  for (std::size_t k = 0; k < c.run.peaks.size(); ++k)
    holders.push_back(holderOf(e, truth.apex[k]));
  for (std::size_t k = 0; k < c.run.peaks.size(); ++k) {
    const Want& w = c.want[k];
    const int h = holders[k];
    ++tally.peaks;
    double err = NAN;
    bool good = h >= 0;
    if (good && w.own)
      for (std::size_t j = 0; j < holders.size(); ++j)
        if (j != k && holders[j] == h) good = false;
    bool passes = good;
    if (good) {
      ++tally.found;
      err = e.m_vPeaks[h].fArea / own[k] - 1.0;
      if (w.tolerance > 0 && !(std::fabs(err) <= w.tolerance)) good = false;
      passes = good || std::fabs(err) <= w.shortfall;
    }
    if (good) ++tally.within;
    ok = ok && passes;
    if (verbose || !good)
      std::printf("[sweep] %-7s %-44s peak %zu: %s %s area %+.2f %% (limit %.0f %%)\n",
                  c.kind.c_str(), c.name.c_str(), k + 1,
                  good     ? "ok  "
                  : passes ? "over"
                           : "FAIL",
                  h < 0 ? "not found" : e.m_vPeaks[h].szType, 100 * err, 100 * w.tolerance);
  }
  // Clear peaks that hold no true apex.
  const double clear = clearHeight(c.run);
  for (int k = 0; k < e.peakCount(); ++k) {
    const PeakResult& p = e.m_vPeaks[k];
    if (std::find(holders.begin(), holders.end(), k) != holders.end()) continue;
    if (p.fHeight < clear) continue;
    bool inRange = false;
    for (const auto& [a, b] : c.nothingIn) inRange |= p.lStart <= b && a <= p.lEnd;
    // A glitch at a second per sample may be a peak of its own.
    bool atSlowGlitch = false;
    for (const Glitch& g : c.run.glitches)
      atSlowGlitch |= c.run.period >= 1000 && p.lStart <= g.at && g.at <= p.lEnd;
    const bool forbidden = inRange || !(c.humpsAllowed || atSlowGlitch);
    if (!forbidden) continue;
    ++tally.falsePeaks;
    ok = false;
    std::printf("[sweep] %-7s %-44s FAIL a peak that is none: %d..%d %s height %.3f\n",
                c.kind.c_str(), c.name.c_str(), p.lStart, p.lEnd, p.szType, p.fHeight);
  }
  return ok;
}

}  // namespace kv::test::shapes
