#pragma once
// Synthetic chromatograms for the engine tests: Gaussian and tailing peaks on a flat, drifting
// or noisy baseline.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "data/engine/peak_process.h"

namespace kv::test {

struct Chromatogram {
  std::vector<float> v;
  explicit Chromatogram(int n, float level = 0.0f) : v(static_cast<std::size_t>(n), level) {}
  // A Gaussian of height h (mV) centred on sample c with standard deviation sd samples.
  Chromatogram& gauss(double c, double sd, double h) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double x = (static_cast<double>(i) - c) / sd;
      if (std::fabs(x) < 12) v[i] += static_cast<float>(h * std::exp(-0.5 * x * x));
    }
    return *this;
  }
  // An exponentially modified Gaussian: a Gaussian convolved with an exponential tail of tau
  // samples, scaled so that its largest value is h.
  Chromatogram& tailing(double c, double sd, double tau, double h) {
    std::vector<double> g(v.size(), 0.0);
    double peak = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double x = static_cast<double>(i) - c;
      const double z = (sd / tau - x / sd) / std::sqrt(2.0);
      g[i] = std::exp(0.5 * (sd / tau) * (sd / tau) - x / tau) * std::erfc(z) / 2.0;
      peak = std::max(peak, g[i]);
    }
    for (std::size_t i = 0; i < v.size(); ++i) v[i] += static_cast<float>(h * g[i] / peak);
    return *this;
  }
  Chromatogram& drift(double perSample) {
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] += static_cast<float>(perSample * static_cast<double>(i));
    return *this;
  }
  // A level change of h (mV) that begins at sample at and is complete over samples later.
  Chromatogram& step(double at, double h, double over) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double x = static_cast<double>(i) - at;
      if (x > 0) v[i] += static_cast<float>(over > 0 ? h * std::min(x / over, 1.0) : h);
    }
    return *this;
  }
  Chromatogram& noise(double sd, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, sd);
    for (float& x : v) x += static_cast<float>(dist(gen));
    return *this;
  }
};

// The integration fields of a new method: slope 100 uV/min, min width 1 s, min area 10 uV s,
// min height 10 uV, width factor 1, no lock time, no stop time, no variable-parameter time.
inline AnalysisParam defaultMethod() {
  AnalysisParam p;
  p.Slope = 100.0f;
  p.Drift = 0.0f;
  p.MinWidth = 1.0f;
  p.MinArea = 10.0f;
  p.MinHeight = 10.0f;
  p.HeightRatio = 100;
  p.Separation = 50;
  p.Resolution = 1.0f;
  p.LockTime = 0.0f;
  p.StopTime = kNoTime;
  p.VarParamTime = kNoTime;
  p.MinNegHeight = 1000.0f;
  p.SampleAmount = 100.0f;
  p.IstdAmount = 10.0f;
  p.Dilution = 1.0f;
  p.ConvFactor = 1.0f;
  p.Volume = 1.0f;
  return p;
}

}  // namespace kv::test
