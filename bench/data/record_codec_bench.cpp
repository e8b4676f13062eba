// The record codecs alone, from and to memory: a result section of 100,000 peaks (the largest
// list a file holds) and a method with 500 component rows inside an analysis record.
#include <benchmark/benchmark.h>

#include <string>

#include "data/src_file.h"

namespace {

// Inputs are built in memory, so no disk time enters the figures. The peak list is encoded once by
// the writer and kept; the read benchmark decodes those bytes, and the write benchmark first
// decodes them to get its peaks. The analysis record is written and read back within one
// iteration.
constexpr int kPeaks = 100'000;

// The static is filled on the first call and shared by both peak benchmarks, so the 100,000 peaks
// are built and encoded once.
const std::string& peakSection() {
  static const std::string bytes = [] {
    std::vector<kv::PeakResult> peaks(kPeaks);
    for (int i = 0; i < kPeaks; ++i) {
      kv::PeakResult& p = peaks[static_cast<std::size_t>(i)];
      p.setName("Component");
      p.setType("BV");
      // Peaks start 40 apart and span 30, so they never overlap: peak 2 runs from 80 to 110.
      p.lStart = i * 40;
      p.lEnd = i * 40 + 30;
      p.fArea = static_cast<float>(i);
    }
    std::string s;
    kv::StringSink out(s);
    kv::WritePeakList(out, peaks);
    return s;
  }();
  return bytes;
}

void BM_ReadPeakList(benchmark::State& state) {
  const std::string& bytes = peakSection();  // made before the clock starts
  std::vector<kv::PeakResult> peaks;
  for (auto _ : state) {
    kv::MemorySource in(bytes);
    // The vector is reused between passes, so the size check also requires the reader to replace
    // the list: appending would give 200,000 on the second pass.
    if (kv::ReadPeakList(in, peaks) != 1 || peaks.size() != kPeaks) state.SkipWithError("read");
    benchmark::DoNotOptimize(peaks.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_WritePeakList(benchmark::State& state) {
  std::vector<kv::PeakResult> peaks;
  kv::MemorySource in(peakSection());
  kv::ReadPeakList(in, peaks);
  std::string s;
  for (auto _ : state) {
    s.clear();
    kv::StringSink out(s);
    kv::WritePeakList(out, peaks);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(peakSection().size()));
}

kv::AnalysisRecord bigRecord() {
  kv::AnalysisRecord r;
  for (int i = 0; i < 500; ++i) r.Param.Components.push_back(kv::ComponentRow("Row"));
  r.Param.HandEvents.resize(50);
  r.InstCond.GradSteps.resize(20);
  return r;
}

void BM_AnalysisRecordRoundTrip(benchmark::State& state) {
  const kv::AnalysisRecord r = bigRecord();
  std::string bytes;
  for (auto _ : state) {
    bytes.clear();
    kv::StringSink out(bytes);
    kv::WriteAnalysisRecord(out, r);
    kv::MemorySource in(bytes);
    kv::AnalysisRecord back;
    if (kv::ReadAnalysisRecord(in, back) != 1) state.SkipWithError("read");
    benchmark::DoNotOptimize(back.Param.Components.data());
  }
  // One record's size is counted per iteration, though it is both written and read.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_ReadPeakList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePeakList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisRecordRoundTrip)->Unit(benchmark::kMicrosecond);
