/*
 * Reads a file's results in up to two passes: first without samples, then, only when a record of
 * status 1 brought no results, in full so that a windowless engine can integrate the samples.
 */
#include "results/file_results.h"

#include "results/ana_result.h"

namespace kv {

SrcStatus readWithResults(const std::string& path, SrcFile& out) {
  // Most files carry their results: their samples are not needed.
  if (const SrcStatus s = readSrcFile(path, out, SrcReadDepth::Results, false); s != SrcStatus::Ok)
    return s;
  if (out.recordStatus != 1 || out.hasStoredResults() || !out.results.peaks.empty())
    return SrcStatus::Ok;
  // A second object, so that `out` keeps the first pass if this read fails.
  SrcFile whole;
  if (const SrcStatus s = readSrcFile(path, whole, SrcReadDepth::Results); s != SrcStatus::Ok)
    return s;
  const SampleBuffer samples(std::move(whole.samples));
  whole.samples.clear();
  CAnaResult result;
  result.setWriteOnOpening(false);
  result.LoadAndCompute(path, whole, samples);
  whole.results = result.resultSections();
  out = std::move(whole);
  return SrcStatus::Ok;
}

}  // namespace kv
