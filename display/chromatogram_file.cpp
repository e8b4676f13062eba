/*
 * Loads a chromatogram file in one pass, building the min/max pyramid inside the reader's sample
 * callback, and hands the parts to the caller only after the read succeeds.
 */
#include "display/chromatogram_file.h"

#include <utility>

namespace kv {

SrcStatus readChromatogramFile(const std::string& path, ChromatogramFile& out,
                               const ReadProgress& progress) {
  MinMaxPyramid pyramid;
  SrcFile file;
  const SrcStatus status = readSrcFile(
      path, file, SrcReadDepth::Results, true,
      [&](const std::vector<float>& samples, std::size_t expected) {
        if (pyramid.size() == 0) pyramid.reserve(expected);
        pyramid.extend(samples);
        // An expected count of 0 reports 1.0 instead of dividing by zero.
        return !progress || progress(expected ? double(samples.size()) / double(expected) : 1.0);
      });
  if (status != SrcStatus::Ok) return status;
  out.samples = SampleBuffer(std::move(file.samples));
  out.file = std::move(file);
  // A moved-from vector need not be empty, so clear() guarantees it.
  out.file.samples.clear();
  out.pyramid = std::move(pyramid);
  out.pyramidRevision = out.samples.revision();
  return SrcStatus::Ok;
}

}  // namespace kv
