/*
 * Turns imported samples into a new chromatogram file. WriteImportedSrc turns away oversized input
 * and taken paths, then sends header, sample block and run record through one sink, in that order,
 * and finishes with a commit. importedHeader works from the data alone and touches no file.
 */
#include "project/data_import.h"

#include <cmath>
#include <limits>

#include "data/float_math.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "project/project_store.h"

namespace kv {

SrcFileHeader importedHeader(const ImportedData& data) {
  SrcFileHeader h;
  h.setMagic();
  h.Kind = data.scan ? SrcFileHeader::kKindScan : SrcFileHeader::kKindChromatogram;
  const std::size_t n = data.samples.size();
  h.SampleCount =
      static_cast<std::int32_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
  h.YMax = 15.0f;
  h.YMin = 5.0f;
  // The range of the values that are numbers at all.
  bool any = false;
  float hi = 0, lo = 0;
  for (const float v : data.samples) {
    // A NaN taken as the first value would stay in hi and lo, since every later comparison with it
    // is false.
    if (!std::isfinite(v)) continue;
    if (!any || v > hi) hi = v;
    if (!any || v < lo) lo = v;
    any = true;
  }
  if (any) {
    WidenRangeToIntegers(hi, lo);
    h.YMax = hi;
    h.YMin = lo;
  }
  if (data.scan) {
    h.XMax = data.highWavelength;
    h.XMin = data.lowWavelength;
  } else {
    // Adding 1 before truncation keeps the axis at one minute or more: 4500 samples at 20 ms are
    // 1.5 minutes, 2.5 after the addition, so 2.
    h.XMax = static_cast<float>(
        std::trunc(static_cast<double>(data.interval) * static_cast<double>(n) / 60000.0 + 1.0));
    h.XMin = 0;
  }
  h.BkColor = 0xFFFFFF;
  h.CurveColor = 0x0000FF;
  h.BaselineColor = 0xFF0000;
  h.SampleValue = data.interval;
  plat::setField(h.SignalUnit, data.unit);
  h.FormatNumber = 2;
  return h;
}

SrcStatus WriteImportedSrc(const std::string& path, const ImportedData& data,
                           const ProjectStore& store, std::string_view project) {
  if (data.samples.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return SrcStatus::Refused;
  // Spares the writing when the name is taken; Replace::No at the commit covers a file that
  // appears in the meantime.
  if (plat::fs::exists(path)) return SrcStatus::OpenFailed;
  plat::fs::AtomicFile file(path);
  if (!file.isOpen()) return SrcStatus::OpenFailed;
  AtomicSink out(file);
  if (!WriteSrcHeader(out, importedHeader(data)) || !WriteSampleBlock(data.samples, out))
    return SrcStatus::WriteFailed;
  if (const auto record = store.runRecord(project, 0, 0)) {
    if (!WriteAnalysisRecord(out, *record)) return SrcStatus::WriteFailed;
  } else {
    store.audit("Imported data written without a project record: " + path);
  }
  return file.commit(plat::fs::AtomicFile::Replace::No) ? SrcStatus::Ok : SrcStatus::WriteFailed;
}

}  // namespace kv
