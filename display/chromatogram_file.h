#pragma once
// A chromatogram file read once for its window: the file's header, record and results, its
// samples in the buffer that the window's chart and result panel share, and the chart's min/max
// pyramid of them, built while the samples come in (each stretch is still in the cache).
#include <cstdint>
#include <functional>
#include <string>

#include "data/engine/sample_buffer.h"
#include "data/src_file.h"
#include "display/min_max_pyramid.h"

namespace kv {

struct ChromatogramFile {
  SrcFile file;  // everything but the samples (its sample vector stays empty)
  SampleBuffer samples;
  MinMaxPyramid pyramid;
  std::uint64_t pyramidRevision = 0;  // the samples' revision the pyramid was built from
};

// How far the reading has come, 0 to 1; false stops it.
using ReadProgress = std::function<bool(double fraction)>;

// Reads the whole file: header, samples, trailer and, when the trailer was read, the result
// sections. Cancelled when `progress` said stop; `out` is filled only on Ok. Safe on a worker
// thread (it touches nothing but its arguments).
SrcStatus readChromatogramFile(const std::string& path, ChromatogramFile& out,
                               const ReadProgress& progress = {});

}  // namespace kv
