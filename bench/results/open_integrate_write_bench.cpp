// A 24-hour chromatogram (4.32 million samples at 20 ms) without stored results: opened, integrated
// and its results written back into the file. Runs of two hours or more are not integrated on
// opening, so the integration is the recalculation an analyst asks for, followed by the save.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audit/audit_log.h"
#include "results/ana_result.h"
#include "data/src_file.h"

namespace {

constexpr int kDaySamples = 4'320'000;

// Gaussian and tailing peaks on a drifting, noisy baseline.
std::vector<float> makeDay(int n, int peaks) {
  std::vector<float> v(static_cast<std::size_t>(n));
  std::mt19937 gen(11);
  std::normal_distribution<double> noise(0.0, 0.005);
  std::uniform_real_distribution<double> height(0.5, 80.0), width(60.0, 400.0);
  for (int i = 0; i < n; ++i) v[i] = static_cast<float>(0.2 * i / n + noise(gen));
  const double spacing = static_cast<double>(n) / (peaks + 1);
  for (int k = 1; k <= peaks; ++k) {
    const double c = spacing * k, sd = width(gen), h = height(gen);
    const int from = std::max(0, static_cast<int>(c - 8 * sd)),
              to = std::min(n, static_cast<int>(c + 30 * sd));
    for (int i = from; i < to; ++i) {
      const double x = (i - c) / sd;
      double y = std::exp(-0.5 * x * x);
      if (k % 3 == 0 && x > 0) y = std::max(y, 0.6 * std::exp(-x / 3.0));
      v[i] += static_cast<float>(h * y);
    }
  }
  return v;
}

struct DayFile {
  std::string folder;
  std::string path;
  std::vector<float> samples = makeDay(kDaySamples, 1000);
  DayFile() {
    char tmpl[] = "/tmp/kv_results_bench_XXXXXX";
    folder = ::mkdtemp(tmpl);
    path = folder + "/day.src";
  }
  ~DayFile() { std::filesystem::remove_all(folder); }
  // A fresh file without results.
  void reset() const {
    kv::AnalysisRecord record;
    const auto h = kv::SrcFileHeader::chromatogram(kDaySamples, 20);
    if (kv::writeSrcFile(path, h, samples, record) != kv::SrcStatus::Ok) std::abort();
  }
};

// Trace lines stay in memory instead of the day file of the audit trail.
kv::AuditCapture& quietAudit() {
  static kv::AuditCapture capture;
  static kv::ScopedAuditSink sink(capture);
  return capture;
}

void BM_OpenIntegrateWriteDay(benchmark::State& state) {
  quietAudit();
  static const DayFile day;
  std::size_t peaks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    day.reset();
    state.ResumeTiming();
    kv::CAnaResult result;
    if (result.LoadAndCompute(day.path) != 1) state.SkipWithError("not opened");
    result.SetUserChanged(1);
    result.Integrate(1);
    if (result.WriteAnalysisResult(day.path, 0) != 1) state.SkipWithError("not written");
    peaks = result.m_vPeaks.size();
  }
  state.counters["peaks"] = static_cast<double>(peaks);
}

// The three steps on their own.
void BM_OpenDay(benchmark::State& state) {
  quietAudit();
  static const DayFile day;
  day.reset();
  for (auto _ : state) {
    kv::CAnaResult result;
    if (result.LoadAndCompute(day.path) != 1) state.SkipWithError("not opened");
    benchmark::DoNotOptimize(result.m_vSamples.data());
  }
}

// What opening is measured against: the whole file read into memory, nothing else.
void BM_PlainReadDay(benchmark::State& state) {
  static const DayFile day;
  day.reset();
  const std::size_t size = std::filesystem::file_size(day.path);
  for (auto _ : state) {
    std::unique_ptr<char[]> buf(new char[size]);
    std::FILE* f = std::fopen(day.path.c_str(), "rb");
    if (!f || std::fread(buf.get(), 1, size, f) != size) state.SkipWithError("not read");
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(buf.get());
  }
}

void BM_WriteBackDay(benchmark::State& state) {
  quietAudit();
  static const DayFile day;
  day.reset();
  kv::CAnaResult result;
  result.LoadAndCompute(day.path);
  result.Integrate(1);
  for (auto _ : state) {
    result.m_bResultChanged = 1;
    if (result.WriteAnalysisResult(day.path, 0) != 1) state.SkipWithError("not written");
  }
}

BENCHMARK(BM_OpenIntegrateWriteDay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenDay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainReadDay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteBackDay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
