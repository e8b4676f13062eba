#pragma once
// Chromatograms made from known peaks, with their truth: Gaussian and exponentially modified
// Gaussian peaks (tailing, or fronting: the mirror image) on a flat or drifting baseline, with or
// without Gaussian or pink (1/f) noise and a periodic interference, optionally cut flat at a
// detector limit. The baseline may also rise (a gradient, logistic or exponentially approaching),
// step, dip, wander, and the detector may glitch for one sample. Times are in samples here; the
// truth gives areas in signal x minutes.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/src_file.h"

namespace kv::test {

struct TruePeak {
  double centre = 0;  // apex of the Gaussian part, samples
  double sigma = 1;   // samples
  double tau = 0;     // exponential tail, samples (0: a plain Gaussian; < 0: a front, mirrored)
  double height = 1;  // largest value of the peak's own curve, mV
};

// A change of the baseline's level: a logistic rise (or fall, height < 0) centred on `centre`,
// whose steepest slope has the size `slopePerMin`.
struct Rise {
  double centre = 0;       // samples
  double height = 0;       // mV
  double slopePerMin = 1;  // mV per minute at its centre, > 0
};
// A step of the baseline, straight over `ramp` samples (0: from one sample to the next).
struct Step {
  double at = 0;  // samples, where it starts
  double height = 0;
  double ramp = 0;
};
// A slow wave of the baseline.
struct Wander {
  double amplitude = 0;  // mV
  double period = 1;     // samples
  double phase = 0;      // radians
};
// A gradient's baseline that approaches its end level exponentially: 0 before `start`, then
// height (1 - exp(-(i - start) / scale)).
struct Approach {
  double start = 0;   // samples
  double height = 0;  // mV
  double scale = 1;   // samples
};
// A periodic interference (a pump's pulsation, mains): a sine.
struct Hum {
  double amplitude = 0;  // mV
  double period = 1;     // samples
};
// One sample off by `height` (a detector glitch).
struct Glitch {
  int at = 0;
  double height = 0;
};

struct KnownRun {
  int period = 50;  // ms
  int count = 0;
  std::vector<TruePeak> peaks;
  double level = 0;        // baseline at the first sample, mV
  double driftPerMin = 0;  // mV per minute
  double noise = 0;        // standard deviation, mV
  // A smooth trace: the noise low-passed over this many samples (one pole; `noise` stays its
  // standard deviation after the filter), and every sample rounded to a multiple of `quantum`
  // (mV; 0: not rounded), as a detector that reports whole microvolts does.
  double noiseSmoothing = 0;
  double quantum = 0;
  double clip = HUGE_VAL;  // the detector's ceiling (signal above the baseline), mV
  double pinkNoise = 0;    // standard deviation of 1/f noise added besides, mV
  unsigned seed = 1;
  // The moving baseline and the glitches: none of them is a peak.
  std::vector<Rise> rises;
  std::vector<Step> steps;
  std::vector<TruePeak> dips;  // Gaussian dips of the baseline (height: their depth, > 0)
  std::vector<Wander> wander;
  std::vector<Approach> approaches;
  std::vector<Hum> hums;  // not part of the baseline: noise whose mean is 0
  std::vector<Glitch> glitches;

  double minutesPerSample() const { return period / 60000.0; }

  // Peak k's own curve at sample i, before scaling to its height.
  static double shape(const TruePeak& p, double i) {
    const double x = p.tau < 0 ? p.centre - i : i - p.centre;
    if (p.tau == 0) return std::exp(-0.5 * x * x / (p.sigma * p.sigma));
    const double s = p.sigma, t = std::fabs(p.tau);
    const double z = (s / t - x / s) / std::sqrt(2.0);
    // erfcx form keeps the product finite far out on the tail.
    if (z > 25) return std::exp(-0.5 * x * x / (s * s)) / (z * std::sqrt(M_PI)) / 2.0;
    return std::exp(0.5 * (s / t) * (s / t) - x / t) * std::erfc(z) / 2.0;
  }
  // The largest value of a peak's unscaled curve (found on a fine grid near its mode).
  static double shapeMax(const TruePeak& p) { return shape(p, shapeMode(p)); }
  // Where the curve is highest: its centre, or past it on the side of a tail or a front.
  static double shapeMode(const TruePeak& p) {
    double best = -1, at = p.centre;
    const double lo = p.centre - 2 * p.sigma - 2 * front(p),
                 hi = p.centre + 3 * p.sigma + 2 * tail(p);
    for (int k = 0; k <= 4000; ++k) {
      const double i = lo + (hi - lo) * k / 4000.0, y = shape(p, i);
      if (y > best) {
        best = y;
        at = i;
      }
    }
    return at;
  }
  // How far a peak reaches beyond its Gaussian part after and before its centre, in units of its
  // exponential.
  static double tail(const TruePeak& p) { return std::max(p.tau, 0.0); }
  static double front(const TruePeak& p) { return std::max(-p.tau, 0.0); }
  // The samples a peak's curve covers.
  static int firstOf(const TruePeak& p) {
    return static_cast<int>(p.centre - 12 * p.sigma - 40 * front(p));
  }
  static int lastOf(const TruePeak& p) {
    return static_cast<int>(p.centre + 12 * p.sigma + 40 * tail(p));
  }
  // The noise-free sum of the peaks above the baseline, with the ceiling applied.
  std::vector<double> clean() const {
    std::vector<double> y(static_cast<std::size_t>(count), 0.0);
    for (const TruePeak& p : peaks) {
      const double scale = p.height / shapeMax(p);
      const int from = std::max(0, firstOf(p));
      const int to = std::min(count, lastOf(p) + 1);
      for (int i = from; i < to; ++i) y[static_cast<std::size_t>(i)] += scale * shape(p, i);
    }
    for (double& v : y) v = std::min(v, clip);
    return y;
  }
  // The moving part of the baseline (the level and the drift aside), per sample.
  std::vector<double> moving() const {
    std::vector<double> b(static_cast<std::size_t>(count), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
      const double x = static_cast<double>(i);
      for (const Rise& r : rises) {
        const double scale = std::fabs(r.height) / (4 * r.slopePerMin * minutesPerSample());
        b[i] += r.height / (1 + std::exp(-(x - r.centre) / scale));
      }
      for (const Step& st : steps)
        b[i] += st.height *
                std::clamp(st.ramp > 0 ? (x - st.at) / st.ramp : (x > st.at ? 1.0 : 0.0), 0.0, 1.0);
      for (const Wander& w : wander)
        b[i] += w.amplitude * std::sin(2 * M_PI * x / w.period + w.phase);
      for (const Approach& a : approaches)
        if (x > a.start) b[i] += a.height * (1 - std::exp(-(x - a.start) / a.scale));
    }
    for (const TruePeak& d : dips) {
      const double scale = d.height / shapeMax(d);
      const int from = std::max(0, static_cast<int>(d.centre - 12 * d.sigma));
      const int to = std::min(count, static_cast<int>(d.centre + 12 * d.sigma + 40 * d.tau) + 1);
      for (int i = from; i < to; ++i) b[static_cast<std::size_t>(i)] -= scale * shape(d, i);
    }
    return b;
  }
  // The noise-free baseline at every sample: the level, the drift and the moving part.
  std::vector<double> baseline() const {
    std::vector<double> b = baselineMoves() ? moving() : std::vector<double>(count, 0.0);
    for (std::size_t i = 0; i < b.size(); ++i)
      b[i] += level + driftPerMin * minutesPerSample() * static_cast<double>(i);
    return b;
  }
  bool baselineMoves() const {
    return !rises.empty() || !steps.empty() || !dips.empty() || !wander.empty() ||
           !approaches.empty();
  }
  std::vector<float> samples() const {
    const std::vector<double> y = clean();
    std::vector<float> v(y.size());
    std::mt19937 gen(seed);
    // The filter keeps the noise's standard deviation when the white noise before it is this much
    // larger.
    const double pole = noiseSmoothing > 0 ? std::exp(-1.0 / noiseSmoothing) : 0.0;
    const double white = noise * std::sqrt((1 + pole) / (1 - pole));
    std::normal_distribution<double> dist(0.0, noise > 0 ? white : 1.0);
    const std::vector<double> base = baselineMoves() ? moving() : std::vector<double>();
    double filtered = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
      double s = y[i] + level + driftPerMin * minutesPerSample() * static_cast<double>(i);
      if (!base.empty()) s += base[i];
      if (noise > 0) {
        const double x = dist(gen);
        filtered =
            i == 0 ? x * std::sqrt((1 - pole) / (1 + pole)) : pole * filtered + (1 - pole) * x;
        s += filtered;
      }
      if (quantum > 0) s = std::round(s / quantum) * quantum;
      v[i] = static_cast<float>(s);
    }
    if (pinkNoise > 0) {
      const std::vector<double> pink = pinkSeries();
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(v[i] + pink[i]);
    }
    for (const Hum& h : hums)
      for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(
            v[i] + h.amplitude * std::sin(2 * M_PI * static_cast<double>(i) / h.period));
    for (const Glitch& g : glitches)
      if (g.at >= 0 && g.at < count)
        v[static_cast<std::size_t>(g.at)] += static_cast<float>(g.height);
    return v;
  }
  // Pink (1/f) noise of standard deviation pinkNoise: white noise through a bank of one-pole
  // filters whose corners lie an octave or two apart (flat in power per octave from some
  // thousand samples down to one), scaled to the deviation it shows over the run.
  std::vector<double> pinkSeries() const {
    std::vector<double> out(static_cast<std::size_t>(count));
    std::mt19937 gen(seed * 7919u + 17u);
    std::normal_distribution<double> white(0.0, 1.0);
    double b[7] = {};
    for (double& x : out) {
      const double w = white(gen);
      b[0] = 0.99886 * b[0] + w * 0.0555179;
      b[1] = 0.99332 * b[1] + w * 0.0750759;
      b[2] = 0.96900 * b[2] + w * 0.1538520;
      b[3] = 0.86650 * b[3] + w * 0.3104856;
      b[4] = 0.55000 * b[4] + w * 0.5329522;
      b[5] = -0.7616 * b[5] - w * 0.0168980;
      x = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
      b[6] = w * 0.115926;
    }
    double mean = 0, square = 0;
    for (double x : out) mean += x;
    mean /= static_cast<double>(out.size());
    for (double x : out) square += (x - mean) * (x - mean);
    const double scale = pinkNoise / std::sqrt(square / static_cast<double>(out.size()));
    for (double& x : out) x = (x - mean) * scale;
    return out;
  }
  // Each peak's own curve's area (as if it stood alone on the baseline), mV x min.
  std::vector<double> ownAreas() const {
    std::vector<double> out;
    for (const TruePeak& p : peaks) {
      const double scale = p.height / shapeMax(p);
      double s = 0;
      const int from = firstOf(p) - 1;
      const int to = lastOf(p) + 1;
      for (int i = from; i <= to; ++i) s += std::min(scale * shape(p, i), clip);
      out.push_back(s * minutesPerSample());
    }
    return out;
  }
  // The area of the noise-free curve between two samples (trapezoids), mV x min.
  double areaOf(const std::vector<double>& y, int a, int b) const {
    double s = 0;
    for (int i = std::max(a, 0) + 1; i <= std::min(b, count - 1); ++i)
      s += (y[static_cast<std::size_t>(i - 1)] + y[static_cast<std::size_t>(i)]) / 2;
    return s * minutesPerSample();
  }
  // Drop-line areas of the true noise-free sum: the sum is split at its lowest point between
  // neighbouring apexes. Peaks whose sum shows no valley between them share one entry, given
  // to each of them, and `merged` marks them.
  struct Truth {
    std::vector<double> area;  // per true peak
    std::vector<int> apex;     // index of the largest value of each peak's share
    std::vector<bool> merged;  // no valley separates it from a neighbour
  };
  Truth truth() const {
    const std::vector<double> y = clean();
    const int n = static_cast<int>(peaks.size());
    Truth t{std::vector<double>(n), std::vector<int>(n), std::vector<bool>(n, false)};
    std::vector<int> mode(n);
    for (int k = 0; k < n; ++k) {
      // Climb to the local maximum of the sum nearest the peak's own highest point: a tailing
      // peak's centre may lie where a much taller neighbour's flank still falls, though its own
      // top stands clear past a valley.
      int m = static_cast<int>(std::lround(shapeMode(peaks[k])));
      while (m + 1 < count && y[m + 1] > y[m]) ++m;
      while (m > 0 && y[m - 1] > y[m]) --m;
      mode[k] = m;
    }
    std::vector<int> cut{0};
    std::vector<std::vector<int>> groups{{0}};
    for (int k = 1; k < n; ++k) {
      const int a = mode[k - 1], b = mode[k];
      int low = a;
      for (int i = a; i <= b; ++i)
        if (y[i] < y[low]) low = i;
      const bool valley = a != b && y[low] < std::min(y[a], y[b]) - 1e-9;
      if (valley) {
        cut.push_back(low);
        groups.push_back({k});
      } else {
        groups.back().push_back(k);
      }
    }
    cut.push_back(count - 1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const double area = areaOf(y, cut[g], cut[g + 1]);
      for (int k : groups[g]) {
        t.area[k] = area;
        t.apex[k] = mode[k];
        t.merged[k] = groups[g].size() > 1;
      }
    }
    return t;
  }
  // Writes the run as a chromatogram file with a new method and no results.
  SrcStatus write(const std::string& path) const {
    AnalysisRecord record;
    const std::vector<float> v = samples();
    SrcFileHeader h = SrcFileHeader::chromatogram(static_cast<std::int32_t>(v.size()), period);
    // The colours an acquisition window writes: white ground, red curve, blue baseline.
    h.BkColor = 0xFFFFFF;
    h.CurveColor = 0x0000FF;
    h.BaselineColor = 0xFF0000;
    return writeSrcFile(path, h, v, record);
  }
};

}  // namespace kv::test
