// The default report of a 24-hour chromatogram (4.32 million samples at 20 ms) with 300 peaks:
// every block on, built into a report document, and built and saved as a report file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/core/files.h"
#include "report/default_report.h"

namespace {

constexpr int kDaySamples = 4'320'000;
constexpr int kPeaks = 300;

const kv::ReportData& dayReport() {
  static const kv::ReportData data = [] {
    kv::ReportData d;
    d.samplePeriod = 20;
    d.samples.resize(kDaySamples);
    const double spacing = double(kDaySamples) / (kPeaks + 1);
    for (int i = 0; i < kDaySamples; ++i) {
      const double x = std::fmod(i, spacing) - spacing / 2;
      d.samples[std::size_t(i)] = float(0.1 + 40.0 * std::exp(-x * x / (2 * 200.0 * 200.0)));
    }
    d.peaks.resize(kPeaks);
    for (int k = 0; k < kPeaks; ++k) {
      kv::PeakResult& p = d.peaks[std::size_t(k)];
      const int apex = int(spacing * (k + 0.5));
      p.lStart = apex - 1000;
      p.lEnd = apex + 1000;
      p.fRetTime = float(apex) * 20 / 60000.0f;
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
  }();
  return data;
}

kv::ReportSettings allBlocks() {
  kv::ReportSettings s;
  s.show = 0x3FFF;
  return s;
}

kv::ReportOptions dayOptions() {
  kv::ReportOptions o;
  o.xMax = 1440;
  o.yMax = 50;
  o.unit = "mV";
  return o;
}

void BM_BuildDefaultReport(benchmark::State& state) {
  const kv::ReportData& data = dayReport();
  for (auto _ : state) {
    kv::CDrawRptDoc doc;
    const kv::DefaultLayout l =
        kv::createDefaultReport(doc, data, dayOptions(), allBlocks(), [&doc] { doc.AddPage(); });
    benchmark::DoNotOptimize(l.pageCount);
  }
}
BENCHMARK(BM_BuildDefaultReport)->Unit(benchmark::kMillisecond);

void BM_BuildAndSaveDefaultReport(benchmark::State& state) {
  const kv::ReportData& data = dayReport();
  const std::string path =
      (std::filesystem::temp_directory_path() / "kv_report_bench_day.rpt").string();
  for (auto _ : state) {
    kv::CDrawRptDoc doc;
    kv::createDefaultReport(doc, data, dayOptions(), allBlocks(), [&doc] { doc.AddPage(); });
    if (!plat::fs::writeFileAtomic(path, doc.saveBytes())) std::abort();
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_BuildAndSaveDefaultReport)->Unit(benchmark::kMillisecond);

}  // namespace
