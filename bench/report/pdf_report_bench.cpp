// The PDF report: every block painted at ten times the page resolution and deflated into the
// file, on all the machine's cores, for a 30-minute run with 100 peaks and a 24-hour run with
// 300 peaks. peak_MB is the process's largest resident size (run one benchmark a process for
// its own figure); cpu_s the processor time of all its threads for one report, which depends
// far less than the time taken on how busy the machine is with other work.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/report/report_runs.h"
#include "report/ui/pdf_export.h"

namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "report_pdf_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

// User and system time of the whole process so far.
double processorSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The default settings' blocks (sample and instrument information, chromatogram, results,
// header, footer) with the component and performance tables, parameters and curves added.
kv::ReportSettings everyBlock() {
  kv::ReportSettings s;
  s.show = 0x2FFF;
  s.head = "Stability";
  s.tail = "Laboratory";
  return s;
}

void writePdf(benchmark::State& state, const kv::ReportData& data, float minutes) {
  app();
  const std::string path =
      (std::filesystem::temp_directory_path() / "kv_report_bench.pdf").string();
  kv::ReportOptions o;
  o.xMax = minutes;
  o.yMax = 50;
  o.unit = "mV";
  const kv::PdfRenderer render = kv::pdfRenderer();
  int pages = 0;
  const double cpuBefore = processorSeconds();
  for (auto _ : state) {
    const kv::PdfReportResult r = kv::writePdfReport(path, data, o, everyBlock(), render);
    if (!r.ok) std::abort();
    pages = r.pages;
  }
  state.counters["cpu_s"] = (processorSeconds() - cpuBefore) / double(state.iterations());
  state.counters["pages"] = pages;
  state.counters["file_kB"] = double(std::filesystem::file_size(path)) / 1024.0;
  std::filesystem::remove(path);
  kvbench::reportPeakMemory(state);
}

void BM_PdfHundredPeaks(benchmark::State& state) { writePdf(state, kvbench::hundredPeakRun(), 30); }
BENCHMARK(BM_PdfHundredPeaks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdfDayRun(benchmark::State& state) { writePdf(state, kvbench::dayReport(), 1440); }
BENCHMARK(BM_PdfDayRun)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
