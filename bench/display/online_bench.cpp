// On-line peak detection during acquisition: the cost of one sample, which must not grow with
// the length of the run (settled peaks are never visited again).
//   BM_OnlineRun/<minutes>/<noise x 1000 mV>: a run at 100 samples per second with a peak
//   every 40 s and a tailing peak with riders every 10 minutes, fed sample by sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "display/chrom_display.h"

namespace {

std::vector<float> signal(std::size_t n, double noise) {
  std::vector<float> v(n);
  std::mt19937 gen(3);
  std::normal_distribution<double> dist(0.0, noise > 0 ? noise : 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    const double x = std::fmod(t, 4000.0) - 2000.0;  // a peak every 40 s, sigma 3 s
    double y = 1.0 + 1e-6 * t + 80.0 * std::exp(-x * x / (2 * 300.0 * 300.0));
    const double u = std::fmod(t, 60000.0) - 30000.0;  // a steep tailing peak every 10 min
    if (u > 0) y += 900.0 * std::exp(-u / 300.0) + 20.0 * std::exp(-std::pow(u - 1500, 2) / 2e4);
    if (noise > 0) y += dist(gen);
    v[i] = static_cast<float>(y);
  }
  return v;
}

void BM_OnlineRun(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0)) * 60 * 100;
  const std::vector<float> v = signal(n, static_cast<double>(state.range(1)) / 1000.0);
  std::size_t peaks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<kv::ChromDisplay>();
    d->SetAnalysisRecord(kv::AnalysisRecord());
    d->m_pParam = &d->m_Record.Param;
    d->SetSamplingValue(10);
    d->SetRealTimeIntegration(1);
    d->ClearData(1);
    d->m_vSamples.reserve(n);
    d->BeginRun();
    state.ResumeTiming();
    for (float x : v) d->AddSample(x, 0);
    d->EndRun(0);
    d->FinishOnlineDetection();
    peaks = static_cast<std::size_t>(d->peakCount());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.counters["peaks"] = static_cast<double>(peaks);
}
BENCHMARK(BM_OnlineRun)
    ->Args({10, 0})
    ->Args({60, 0})
    ->Args({240, 0})
    ->Args({10, 100})
    ->Args({60, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
