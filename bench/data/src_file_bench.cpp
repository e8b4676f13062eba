// Writing and reading a 24-hour chromatogram sampled every 20 ms (4.32 million samples) with a
// 300-peak result section. Bytes processed per second are the file's size over the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "data/src_file.h"

namespace {

constexpr int kSamples = 24 * 3600 * 1000 / 20;

struct Fixture {
  kv::SrcFileHeader header = kv::SrcFileHeader::chromatogram(kSamples, 20);
  std::vector<float> samples;
  kv::AnalysisRecord record;
  kv::ResultSections results;
  std::string path;

  Fixture() {
    samples.resize(kSamples);
    for (int i = 0; i < kSamples; ++i)
      samples[static_cast<std::size_t>(i)] = std::sin(i * 1e-3f) * 10.0f;
    for (int i = 0; i < 300; ++i) {
      kv::PeakResult p;
      p.setType("BB");
      p.lStart = i * 14000;
      p.lEnd = i * 14000 + 500;
      p.fArea = 1.0f + static_cast<float>(i);
      results.peaks.push_back(p);
      results.baseLines[{p.lStart, p.lEnd}] = {p.lStart, p.lEnd, 0.0f, 0.0f};
    }
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp ? tmp : "/tmp") + "/kv_bench_" + std::to_string(::getpid()) + ".src";
  }
  ~Fixture() { std::remove(path.c_str()); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::int64_t fileBytes() {
  std::string s;
  kv::StringSink out(s);
  kv::WriteAnalysisRecord(out, fixture().record);
  kv::WriteResultSections(out, fixture().results);
  return 72 + static_cast<std::int64_t>(kSamples) * 4 + static_cast<std::int64_t>(s.size());
}

// The whole file through an atomic write: temporary file, fsync, rename (the fsync dominates).
void BM_WriteSrcFile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (kv::writeSrcFile(f.path, f.header, f.samples, f.record, &f.results) != kv::SrcStatus::Ok)
      state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

// Reading back from the page cache: header, samples, trailer and all result sections.
void BM_ReadSrcFile(benchmark::State& state) {
  Fixture& f = fixture();
  if (kv::writeSrcFile(f.path, f.header, f.samples, f.record, &f.results) != kv::SrcStatus::Ok) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    kv::SrcFile file;
    if (kv::readSrcFile(f.path, file) != kv::SrcStatus::Ok || file.results.peaks.size() != 300)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file.samples.data());
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

// Rewriting the results of the existing file (the write-back after an integration).
void BM_RewriteResults(benchmark::State& state) {
  Fixture& f = fixture();
  kv::writeSrcFile(f.path, f.header, f.samples, f.record, &f.results);
  for (auto _ : state) {
    if (kv::rewriteSrcResults(f.path, f.record, f.results) != kv::SrcStatus::Ok)
      state.SkipWithError("rewrite failed");
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

// The writer's own work, into memory: what writing costs before the disk is involved.
void BM_EncodeSrcFile(benchmark::State& state) {
  Fixture& f = fixture();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(fileBytes()));
  for (auto _ : state) {
    bytes.clear();
    kv::StringSink out(bytes);
    kv::WriteSrcHeader(out, f.header);
    kv::WriteSampleBlock(f.samples, out);
    kv::WriteAnalysisRecord(out, f.record);
    kv::WriteResultSections(out, f.results);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

}  // namespace

BENCHMARK(BM_EncodeSrcFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSrcFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSrcFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RewriteResults)->Unit(benchmark::kMillisecond)->UseRealTime();
