// Cost of filing one audit entry (open, lock, append, close) and of cutting a received
// stream into records.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audit/audit_file.h"
#include "audit/audit_stream.h"
#include "plat/core/files.h"

namespace {

// Each benchmark makes its own input and measures one half of the audit path. The first appends
// one record over and over to a file in a fresh temporary folder, and the second pushes a
// ready-made byte stream through a reader in fixed-size pieces.
void BM_AppendAuditRecord(benchmark::State& state) {
  std::string dir = "/tmp/kvauditbench.XXXXXX";
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  // Built only after mkdtemp has replaced the X's inside dir; an earlier copy would name another
  // folder. All iterations append to this one file, so it grows during the run.
  const std::string path = dir + "/day.aud";
  kv::AuditRecord r;
  r.setEntryText("Write Analysis Result to File[sample-001.src]");
  for (auto _ : state) benchmark::DoNotOptimize(kv::AppendAuditRecord(path, r));
  state.SetItemsProcessed(state.iterations());
  plat::fs::removeRecursive(dir);
}
BENCHMARK(BM_AppendAuditRecord);

void BM_StreamReader(benchmark::State& state) {
  const auto one = kv::AuditRecord{}.toBytes();
  std::string stream;
  for (int i = 0; i < 300; ++i) stream.append(one.begin(), one.end());
  const std::size_t chunk = std::size_t(state.range(0));
  std::vector<kv::AuditRecord> out;
  for (auto _ : state) {
    // A new reader for each pass, so no partial record carries over.
    kv::AuditStreamReader reader;
    out.clear();
    for (std::size_t at = 0; at < stream.size(); at += chunk)
      reader.feed(stream.data() + at, std::min(chunk, stream.size() - at), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}
BENCHMARK(BM_StreamReader)->Arg(512)->Arg(4096);

}  // namespace
