#pragma once
// Hand-made calibration standards: ".src" files whose stored results hold named peaks with given
// areas (the response is area x 60000) or heights (x 1000), and whose method lists components.
#include <string>
#include <vector>

#include "data/peak_records.h"
#include "data/records.h"
#include "data/src_file.h"

namespace kvtest {

struct StandardPeak {
  const char* name;
  float response;  // as the calibration shows it: area x 60000, or height x 1000
  float retTime = 1.0f;
};

struct StandardFile {
  std::vector<StandardPeak> peaks;
  std::vector<StandardPeak> groups = {};
  std::vector<const char*> components = {};  // the method's component rows (none: the peaks')
  std::vector<const char*> internalStandards = {};
  int basis = 0;  // 0 area, 1 height
  float sampleAmount = 100.0f;
};

inline kv::PeakResult standardPeak(const StandardPeak& p, int basis) {
  kv::PeakResult r;
  r.setName(p.name);
  r.fRetTime = p.retTime;
  r.fArea = basis == 0 ? p.response / 60000.0f : 1.0f;
  r.fHeight = basis == 0 ? 1.0f : p.response / 1000.0f;
  return r;
}

// Writes the standard; true when written.
inline bool writeStandard(const std::string& path, const StandardFile& f) {
  kv::AnalysisRecord record;
  record.Param.QuantBasis = static_cast<std::uint8_t>(f.basis);
  record.Param.SampleAmount = f.sampleAmount;
  std::vector<const char*> names = f.components;
  if (names.empty())
    for (const auto& p : f.peaks) names.push_back(p.name);
  for (const char* n : names) {
    kv::ComponentRow row(n);
    for (const char* istd : f.internalStandards)
      if (std::string(istd) == n) row.IsIstd = 1;
    record.Param.Components.push_back(row);
  }
  kv::ResultSections results;
  for (const auto& p : f.peaks) results.peaks.push_back(standardPeak(p, f.basis));
  for (const auto& p : f.groups) results.groups.push_back(standardPeak(p, f.basis));
  return kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(100, 100),
                          std::vector<float>(100, 0.0f), record, &results) == kv::SrcStatus::Ok;
}

}  // namespace kvtest
