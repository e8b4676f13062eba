// Importing a text export of a 24-hour run sampled every 20 ms (4.32 million lines of time in
// minutes and signal in mV, about 80 MB) and writing it as a chromatogram file. The aim is
// under two seconds for the whole import.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "project/data_import.h"
#include "project/importers.h"
#include "project/project_store.h"

namespace {

constexpr int kLines = 24 * 3600 * 1000 / 20;

std::string benchPath(const char* ext) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/kv_text_import_bench_" + std::to_string(::getpid()) +
         ext;
}

bool writeExport(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fputs("Time(min)\tSignal(mV)\r\n", f) >= 0;
  for (int i = 0; i < kLines && ok; ++i)
    ok = std::fprintf(f, "%.5f\t%.4f\r\n", i * 20.0 / 60000.0, 5.0 * std::sin(i * 1e-3)) > 0;
  return std::fclose(f) == 0 && ok;
}

void BM_ImportTextExportOfADay(benchmark::State& state) {
  const std::string text = benchPath(".txt");
  const std::string src = benchPath(".src");
  if (!writeExport(text)) {
    state.SkipWithError("cannot write the export");
    return;
  }
  kv::ProjectStore store;  // no project: the file is written without a record
  for (auto _ : state) {
    const kv::ImportedData data = kv::ImportTextFile(text);
    if (data.samples.size() != std::size_t(kLines)) {
      state.SkipWithError("lines lost");
      break;
    }
    if (kv::WriteImportedSrc(src, data, store, "") != kv::SrcStatus::Ok) {
      state.SkipWithError("not written");
      break;
    }
    state.PauseTiming();
    std::remove(src.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  std::remove(text.c_str());
}
BENCHMARK(BM_ImportTextExportOfADay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
