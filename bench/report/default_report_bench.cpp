// The default report of a 24-hour chromatogram (4.32 million samples at 20 ms) with 300 peaks:
// every block on, built into a report document, and built and saved as a report file; and the
// report of the same run from a template holding every block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/core/files.h"
#include "bench/report/report_runs.h"
#include "report/default_report.h"
#include "report/draw_ar.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_rpt_pic.h"
#include "report/draw_zf_info.h"
#include "report/draw_shapes.h"
#include "report/template_layout.h"

namespace {

// Sets the fourteen lowest bits of the mask; the other settings keep their defaults.
kv::ReportSettings allBlocks() {
  kv::ReportSettings s;
  s.show = 0x3FFF;
  return s;
}

// The scales have to suit kvbench::dayReport(): 4,320,000 samples of 20 ms are 86,400 s, or 1440
// minutes, and its peaks of 40 on a baseline of 0.1 stay below 50.
kv::ReportOptions dayOptions() {
  kv::ReportOptions o;
  o.xMax = 1440;
  o.yMax = 50;
  o.unit = "mV";
  return o;
}

// The run's data is fetched before the loop, so generating its samples is not timed. Each pass
// needs its own document, or pages would pile up from one pass to the next; its destruction is
// part of the time.
void BM_BuildDefaultReport(benchmark::State& state) {
  const kv::ReportData& data = kvbench::dayReport();
  for (auto _ : state) {
    kv::CDrawRptDoc doc;
    const kv::DefaultLayout l =
        kv::createDefaultReport(doc, data, dayOptions(), allBlocks(), [&doc] { doc.AddPage(); });
    benchmark::DoNotOptimize(l.pageCount);
  }
}
BENCHMARK(BM_BuildDefaultReport)->Unit(benchmark::kMillisecond);

// Every pass replaces the same file in the temporary directory, which is removed after the loop. A
// failed write aborts the whole process, so no time is reported for a save that did not happen.
void BM_BuildAndSaveDefaultReport(benchmark::State& state) {
  const kv::ReportData& data = kvbench::dayReport();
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

// A template of every data block, a text and a line, each drawn downwards below the other.
kv::TemplateLayoutMaps everyBlockTemplate() {
  kv::CDrawRptDoc tpl;
  int y = 60;
  auto add = [&](std::unique_ptr<kv::CDrawObj> o) { tpl.AddObject(std::move(o)); };
  // Hands out the next rectangle and moves y below it with a gap of 20, so the order of the calls
  // is the order on the page. The first call, with height 30, covers 60 to 90 and the next starts
  // at 110; the last one covers 1680 to 1690.
  auto at = [&](int h) {
    const kv::RptRect r{770, y + h, 20, y};
    y += h + 20;
    return r;
  };
  auto text = std::make_unique<kv::CDrawEdit>(at(30));
  text->SetContent("24-hour run");
  add(std::move(text));
  add(std::make_unique<kv::CDrawInfo>(at(170), 1));
  add(std::make_unique<kv::CDrawInstInfo>(at(110), 1));
  add(std::make_unique<kv::CDrawRptPic>(at(400), 1));
  add(std::make_unique<kv::CDrawAR>(at(150), 1));
  add(std::make_unique<kv::CDrawExpIntr>(at(40), 1));
  add(std::make_unique<kv::CDrawZFInfo>(at(150), 1));
  add(std::make_unique<kv::CDrawJFInfo>(at(140), 1));
  add(std::make_unique<kv::CDrawDLInfo>(at(80), 1));
  add(std::make_unique<kv::CDrawPerform>(at(150), 1));
  add(std::make_unique<kv::CDrawRect>(at(10)));
  return kv::ReadTemplateLayout(tpl);
}

// The template is built and read once before the loop, so only laying out the report from its maps
// is timed.
void BM_BuildTemplateReport(benchmark::State& state) {
  const kv::ReportData& data = kvbench::dayReport();
  const kv::TemplateLayoutMaps maps = everyBlockTemplate();
  for (auto _ : state) {
    kv::CDrawRptDoc doc;
    const kv::TemplateLayout l = kv::createTemplateReport(doc, maps, data, dayOptions(),
                                                          allBlocks(), [&doc] { doc.AddPage(); });
    benchmark::DoNotOptimize(l.pageCount);
  }
  // The peak belongs to the whole process: it includes the run's samples and whatever benchmarks
  // ran earlier in the same process.
  kvbench::reportPeakMemory(state);
}
BENCHMARK(BM_BuildTemplateReport)->Unit(benchmark::kMillisecond);

}  // namespace
