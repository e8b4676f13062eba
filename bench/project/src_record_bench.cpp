// Replacing the analysis record of a 24-hour chromatogram sampled every 20 ms (4.32 million
// samples, about 17 MB) that holds a 300-peak result section: the whole file is rebuilt beside
// the old one. Bytes processed per second are the file's size over the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/src_file.h"
#include "project/src_record.h"

namespace {

constexpr int kSamples = 24 * 3600 * 1000 / 20;

std::string benchPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/kv_project_bench_" + std::to_string(::getpid()) +
         ".src";
}

void BM_RewriteRecordKeepingResults(benchmark::State& state) {
  std::vector<float> samples(kSamples);
  for (int i = 0; i < kSamples; ++i)
    samples[static_cast<std::size_t>(i)] = std::sin(static_cast<float>(i) * 1e-3f);
  kv::ResultSections results;
  for (int i = 0; i < 300; ++i) {
    kv::PeakResult p;
    p.lStart = i * 14000;
    p.lEnd = i * 14000 + 500;
    results.peaks.push_back(p);
  }
  const std::string path = benchPath();
  kv::AnalysisRecord record;
  if (kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(kSamples, 20), samples, record,
                       &results) != kv::SrcStatus::Ok) {
    state.SkipWithError("cannot write the file");
    return;
  }
  int rows = 0;
  for (auto _ : state) {
    // A record that grows by one component row each time.
    record.Param.Components.push_back(
        kv::ComponentRow::newRow("c" + std::to_string(rows++ % 1000), 5));
    if (kv::WriteSrcTrailer(path, record) != kv::SrcStatus::Ok) {
      state.SkipWithError("rewrite failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSamples) * 4);
  std::remove(path.c_str());
}
BENCHMARK(BM_RewriteRecordKeepingResults)->Unit(benchmark::kMillisecond);

}  // namespace
