#pragma once
// Runs the report benchmarks share: a 24-hour chromatogram (4.32 million samples at 20 ms)
// with 300 peaks and one of 30 minutes (36000 samples at 50 ms) with 100 peaks, each with its
// component table, summary and one calibrated component; and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "plat/core/gbk.h"
#include "results/report_data.h"

namespace kvbench {

inline kv::ReportData makeRun(int samples, int period, int peaks, double width) {
  kv::ReportData d;
  d.samplePeriod = period;
  d.samples.resize(std::size_t(samples));
  const double spacing = double(samples) / (peaks + 1);
  for (int i = 0; i < samples; ++i) {
    const double x = std::fmod(i, spacing) - spacing / 2;
    d.samples[std::size_t(i)] = float(0.1 + 40.0 * std::exp(-x * x / (2 * width * width)));
  }
  d.peaks.resize(std::size_t(peaks));
  for (int k = 0; k < peaks; ++k) {
    kv::PeakResult& p = d.peaks[std::size_t(k)];
    const int apex = int(spacing * (k + 0.5));
    p.lStart = apex - int(5 * width);
    p.lEnd = apex + int(5 * width);
    p.fRetTime = float(apex) * float(period) / 60000.0f;
    p.fHeight = 40;
    p.fArea = 12;
    p.setName(k % 3 == 0 ? "C" : "");
    d.baseLines[{p.lStart, p.lEnd}] = kv::BaseLine{p.lStart, p.lEnd, 0.1f, 0.1f};
  }
  d.components.resize(20);
  plat::setField(d.experiment.text, "24-hour stability run");
  d.curves.names = {"C"};
  d.curves.curves["C"].points.resize(5);
  return d;
}

inline const kv::ReportData& dayReport() {
  static const kv::ReportData data = makeRun(4'320'000, 20, 300, 200);
  return data;
}

inline const kv::ReportData& hundredPeakRun() {
  static const kv::ReportData data = makeRun(36'000, 50, 100, 40);
  return data;
}

// The largest resident size the process had so far, in MB.
inline void reportPeakMemory(benchmark::State& state) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

}  // namespace kvbench
