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
  // The analyst's method where it is not the default one: minimum width (s) and height (uV).
  double minWidthSec = 0, minHeightUv = 0;
};

// The method a case is integrated with.
inline void applyMethod(const SweepCase& c, AnalysisParam& m) {
  if (c.minWidthSec > 0) m.MinWidth = static_cast<float>(c.minWidthSec);
  if (c.minHeightUv > 0) m.MinHeight = static_cast<float>(c.minHeightUv);
}

inline int samplesOf(int period, double seconds) {
  return static_cast<int>(std::lround(seconds * 1000.0 / period));
}

// The whole noise of a run: white, pink and the interference's deviation.
inline double noiseOf(const KnownRun& r) {
  double square = r.noise * r.noise + r.pinkNoise * r.pinkNoise;
  for (const Hum& h : r.hums) square += h.amplitude * h.amplitude / 2;
  return std::sqrt(square);
}

// A clear peak: height at least 20 times the noise and 10 times the method's minimum height.
inline double clearHeight(const KnownRun& r) {
  return std::max(20.0 * noiseOf(r), 10.0 * AnalysisRecord().Param.MinHeight * 0.001);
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

// Peaks before, on and after a rise of the baseline of `height` mV climbing at most `slope` mV/min,
// sampled every `period` ms; with `plateau`, a peak alone on the plateau well after it instead.
inline SweepCase riseCase(int period, double height, double slope, bool plateau) {
  const double perMin = 60000.0 / period;
  // The rise is practically over 5 logistic scales from its centre. The peak on it is no wider
  // than the rise: under a wider one the rise would be a step, not a curved baseline.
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
  char name[96];
  if (plateau) {
    // Three and a half minutes after the rise.
    r.peaks = {{centre + reach + 3.5 * perMin, sd, 0, 15}};
    r.count = static_cast<int>(r.peaks[0].centre + margin);
    std::snprintf(name, sizeof name, "%dms %.0f mV at %.0f mV/min, plateau", period, height,
                  slope);
    return {"rise", name, r, {{0.03, true}}, {}};
  }
  r.peaks = {{centre - apart, sd, 0, 15}, {centre, onSd, 0, 15}, {centre + apart, sd, 0, 15}};
  std::snprintf(name, sizeof name, "%dms %.0f mV at %.0f mV/min", period, height, slope);
  return {"rise", name, r, {{0.03, true}, {0.25, true}, {0.03, true}}, {}};
}

inline void rises(std::vector<SweepCase>& out) {
  for (int period : {20, 50, 100})
    for (double height : {5.0, 20.0, 60.0, 100.0})
      for (double slope : {10.0, 40.0, 80.0}) {
        out.push_back(riseCase(period, height, slope, false));
        out.push_back(riseCase(period, height, slope, true));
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
        // A 10 mV wave every minute under 20 mV peaks: the two peaks in its troughs lie on a
        // baseline that bends by a sixth of their height within their own width, which no
        // straight piece follows. Measured between their feet (where the wave's fall and their
        // rise meet in a flat spot) they read some 28 % low; through the troughs far off they read
        // 9 and 24 % high.
        if (amplitude == 10.0 && periodMin == 1.0) c.want[1].shortfall = c.want[3].shortfall = 0.3;
        out.push_back(c);
      }
}

// Peaks on the flanks and crests of a wave of the baseline, whose crests the detector takes for
// broad peaks: a peak taken with a crest, or sharing a valley on its flank with it, is skimmed
// off it. One peak in each wave, at a different place on it: rising through the middle, half
// way up, on the crest, half way down, falling through the middle.
inline void humps(std::vector<SweepCase>& out) {
  const auto add = [&](double amplitude, double periodMin, double sigmaSec) {
    // A wave shorter than twenty of the peak's standard deviations bends within its width
    // more than any straight line under it can follow.
    if (periodMin * 60 < 20 * sigmaSec) return;
    const int period = 50;
    const double perMin = 60000.0 / period, wave = periodMin * perMin;
    const double sd = samplesOf(period, sigmaSec);
    KnownRun r;
    r.period = period;
    r.noise = 0.02;
    r.level = 15;
    r.seed = static_cast<unsigned>(amplitude * 17 + periodMin * 5 + sigmaSec);
    r.wander = {{amplitude, wave, 0}};
    const double places[] = {0.0, 0.25, 0.5, 0.75, 1.0};  // times pi
    for (int j = 0; j < 5; ++j) r.peaks.push_back({(j + 1 + places[j] / 2) * wave, sd, 0, 20});
    r.count = static_cast<int>(7 * wave);
    char name[96];
    std::snprintf(name, sizeof name, "%dms %.3g mV every %.3g min, sd%.3gs", period, amplitude,
                  periodMin, sigmaSec);
    SweepCase c{"hump", name, r, std::vector<Want>(r.peaks.size(), {0.25, true}), {}};
    c.humpsAllowed = true;
    out.push_back(c);
  };
  for (double amplitude : {2.0, 5.0, 10.0})
    for (double periodMin : {1.0, 2.0, 4.0})
      for (double sigmaSec : {2.0, 4.0}) add(amplitude, periodMin, sigmaSec);
  // Their neighbours, so that what holds for the grid holds between its points.
  for (double amplitude : {3.5, 7.5})
    for (double periodMin : {1.5, 3.0})
      for (double sigmaSec : {3.0}) add(amplitude, periodMin, sigmaSec);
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
        // At a second per sample one sample may be a real peak: it may stay one, but it is never
        // part of its neighbour nor anchors it.
        if (period < 1000) c.nothingIn = {{g - 1, g + 1}};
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
      }
      char name[96];
      std::snprintf(name, sizeof name, "%d peaks at %dms", count, period);
      out.push_back({"crowd", name, r, want, {}});
    }
}

// A run like a temperature-programmed GC-FID: 66,255 points at 40 ms; a solvent peak, then 83
// peaks of widely varying size (0.05 to 300 mV), most of them apart, some in close groups, a few
// tailing; the baseline holds while the oven does and rises with the column's bleed as it heats;
// a microvolt of detector noise, low-passed and rounded to whole microvolts (a smooth trace).
// How a true peak of a run stands among its neighbours, from how much of their curves lies under
// it: a rider (under its apex more than a tenth of its height), a pair member (more than 2 % of
// its own area under its extent, its apex 3 sigma each way with 3 times its tail or front), or a
// peak alone.
enum class Company { Rider, Pair, Alone };
inline Company companyOf(const KnownRun& r, const KnownRun::Truth& truth, std::size_t k) {
  const TruePeak& p = r.peaks[k];
  const double lo = p.centre - 3 * p.sigma - 3 * KnownRun::front(p);
  const double hi = p.centre + 3 * p.sigma + 3 * KnownRun::tail(p);
  const double self = p.height / KnownRun::shapeMax(p);
  double underApex = 0, underAll = 0, own = 0;
  for (double i = lo; i <= hi; i += 1) own += self * KnownRun::shape(p, i);
  for (std::size_t j = 0; j < r.peaks.size(); ++j) {
    if (j == k) continue;
    const TruePeak& q = r.peaks[j];
    const double scale = q.height / KnownRun::shapeMax(q);
    underApex += scale * KnownRun::shape(q, truth.apex[k]);
    for (double i = lo; i <= hi; i += 1) underAll += scale * KnownRun::shape(q, i);
  }
  if (underApex > 0.1 * p.height) return Company::Rider;
  if (underAll > 0.02 * own) return Company::Pair;
  return Company::Alone;
}

// The tolerance a true peak is held to by how it stands: a rider within 50 %, a pair member (or
// a peak on a neighbour's tail) within 15 %, a peak alone within `alone`.
inline Want wantAmong(Company company, double alone) {
  if (company == Company::Rider) return {0.5, true};
  if (company == Company::Pair) return {0.15, true};
  return {alone, true};
}

// A whole run's peaks drawn anew (`layout` other than 0): the run runs on until its last peak,
// ending at x with deviation sd and tail tau (samples), is over, and its name says the layout.
inline int lengthOfLayout(unsigned layout, int count, double x, double sd, double tau,
                          double perMin) {
  return layout == 0 ? count : std::max(count, static_cast<int>(x + 8 * (sd + tau) + perMin));
}
inline std::string layoutNamed(std::string name, unsigned layout) {
  return layout == 0 ? name : name + ", layout " + std::to_string(layout);
}

// `layout` other than 0 draws the peaks' places, widths and heights anew (see lengthOfLayout):
// the same kind of run with a layout the engine was never tuned on.
inline SweepCase fidLike(unsigned layout = 0) {
  KnownRun r;
  r.period = 40;
  r.count = 66255;
  r.level = 1.5;
  r.noise = 0.001;
  r.noiseSmoothing = 5;
  r.quantum = 0.001;
  r.seed = 83;
  const double perMin = 60000.0 / r.period;
  // The bleed: 4 mV, steepest (0.5 mV/min) at 33 min, and a slight drift all through.
  r.rises = {{33 * perMin, 4.0, 0.5}};
  r.driftPerMin = 0.02;
  std::mt19937 gen(83 + layout);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The solvent.
  r.peaks.push_back({1.0 * perMin, 1.5 * perMin / 60, 8 * perMin / 60, 400});
  // Gaps by resolution to the peak before: a fifth in close groups, the rest apart; from 3 min on.
  double x = 3 * perMin, prevSd = 0, prevTau = 0;
  for (int k = 0; k < 83; ++k) {
    const double t = static_cast<double>(k) / 83;
    const double sd = (1.2 + 1.3 * t + 0.3 * unit(gen)) * perMin / 60;
    const double tau = unit(gen) < 0.2 ? sd * (0.5 + unit(gen)) : 0.0;
    const double height = 0.05 * std::pow(6000.0, unit(gen));
    if (k > 0) {
      const double u = unit(gen);
      const double rs = u < 0.2 ? 1.0 + 0.6 * unit(gen)
                                : (u < 0.5 ? 1.6 + 1.9 * unit(gen) : 3.5 + 3.5 * unit(gen));
      x += 2 * (sd + prevSd) * rs + 2 * prevTau;
    }
    r.peaks.push_back({x, sd, tau, height});
    prevSd = sd;
    prevTau = tau;
  }
  r.count = lengthOfLayout(layout, r.count, x, prevSd, prevTau, perMin);

  const KnownRun::Truth truth = r.truth();
  std::vector<Want> want(r.peaks.size());
  for (std::size_t k = 1; k < r.peaks.size(); ++k) {
    if (truth.merged[k]) continue;  // one hump: found only
    const TruePeak& p = r.peaks[k];
    // The noise, low-passed over 5 samples, lies under a peak some 3 times as strongly as white
    // noise of the same deviation: below a millivolt (1,000 times the deviation) the run's S/N
    // counts as under 100.
    want[k] = wantAmong(companyOf(r, truth, k), p.height >= 1000 * r.noise ? 0.03 : 0.10);
  }
  // A 0.11 mV peak in the quiet stretch after a 285 mV one and a 0.34 mV one on its tail shares
  // their line, which the big peak's start sets a few microvolts low: +11.5 % today.
  want[19].shortfall = 0.15;
  return {"fid", layoutNamed("GC-FID-like run, 83 peaks at 40ms", layout), r, want, {}};
}

inline std::vector<SweepCase> sweep(unsigned layout = 0) {
  std::vector<SweepCase> out;
  isolated(out);
  rises(out);
  steps(out);
  dips(out);
  wander(out);
  humps(out);
  pairs(out);
  glitches(out);
  riders(out);
  crowds(out);
  out.push_back(fidLike(layout));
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

// The case with its noise drawn again, the `draw`th time (0 is its own draw): the draws
// engine_shapes -n and -D take, and the tests over draws.
inline SweepCase drawn(SweepCase c, unsigned draw) {
  c.run.seed += 104729u * draw;
  return c;
}

// Checks one case and adds it to the tally; returns whether it passed, printing a line for each
// true peak that did not (every peak when verbose).
inline bool check(const SweepCase& c, Tally& tally, bool verbose) {
  test::Engine t(c.run.samples(), c.run.period, test::Engine::AsOpened{});
  applyMethod(c, t.method);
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

// How a run of many peaks reads as a whole.
struct Reading {
  int measured = 0;            // true peaks that the truth separates, reported on their own
  double median = 0, p90 = 0;  // of their absolute area errors
  int within5 = 0;
  // True peaks whose signal comes back to the baseline on both sides (a clean stretch between
  // them and each neighbour), and how many of them have a baseline of their own (BB).
  int apart = 0, apartOwn = 0;
  // Peaks whose baseline piece lies off the true baseline at an end by more than 2 % of their
  // height and 5 times the noise: a line that starts far back, or rests on a neighbour.
  int strayed = 0;
};

inline Reading readingOf(const SweepCase& c, const CPeakProcess& e, bool verbose) {
  const KnownRun& r = c.run;
  const KnownRun::Truth truth = r.truth();
  const std::vector<double> own = r.ownAreas(), clean = r.clean(), base = r.baseline();
  Reading out;
  std::vector<double> errors;
  const auto cleanBetween = [&](int a, int b, double level) {
    for (int i = std::max(0, a); i <= std::min(b, r.count - 1); ++i)
      if (clean[static_cast<std::size_t>(i)] < level) return true;
    return false;
  };
  for (std::size_t k = 0; k < r.peaks.size(); ++k) {
    if (truth.merged[k]) continue;
    const int h = holderOf(e, truth.apex[k]);
    if (h < 0) continue;
    bool alone = true;
    for (std::size_t j = 0; j < r.peaks.size(); ++j)
      if (j != k && holderOf(e, truth.apex[j]) == h) alone = false;
    if (!alone) continue;
    const PeakResult& p = e.m_vPeaks[h];
    const double err = std::fabs(p.fArea / own[k] - 1.0);
    errors.push_back(err);
    out.within5 += err <= 0.05;
    // Back on the baseline between it and each neighbour.
    const double height = r.peaks[k].height;
    const bool left = k == 0 || cleanBetween(truth.apex[k - 1], truth.apex[k],
                                             0.005 * std::min(height, r.peaks[k - 1].height));
    const bool right =
        k + 1 == r.peaks.size() || cleanBetween(truth.apex[k], truth.apex[k + 1],
                                                0.005 * std::min(height, r.peaks[k + 1].height));
    if (left && right) {
      ++out.apart;
      const bool bb = std::string(p.szType).find("BB") != std::string::npos;
      out.apartOwn += bb;
      if (verbose && !bb)
        std::printf("[fid] true peak %zu is apart but reported %s\n", k + 1, p.szType);
    }
    bool found = false;
    const BaseLine piece = e.FindBaseLine(p, found);
    // A rider is skimmed off its neighbour: its piece stands on the neighbour by design.
    if (found && c.want[k].tolerance < 0.5) {
      const double limit = std::max(0.02 * height, 5 * r.noise);
      const double off =
          std::max(std::fabs(piece.fStartValue - base[static_cast<std::size_t>(p.lStart)]),
                   std::fabs(piece.fEndValue - base[static_cast<std::size_t>(p.lEnd)]));
      if (off > limit) {
        ++out.strayed;
        if (verbose)
          std::printf("[fid] true peak %zu: piece %.4f..%.4f off the baseline by %.4f\n", k + 1,
                      piece.fStartValue, piece.fEndValue, off);
      }
    }
  }
  out.measured = static_cast<int>(errors.size());
  std::sort(errors.begin(), errors.end());
  if (!errors.empty()) {
    out.median = errors[errors.size() / 2];
    out.p90 = errors[errors.size() * 9 / 10];
  }
  return out;
}

}  // namespace kv::test::shapes
