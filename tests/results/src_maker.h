#pragma once
// Chromatogram files for the result tests: Gaussian peaks on a flat baseline, written with or
// without results.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/records.h"
#include "data/src_file.h"

namespace kvtest {

// n samples with Gaussian peaks (centre, standard deviation in samples, height in mV).
inline std::vector<float> gaussians(int n, std::initializer_list<std::array<double, 3>> peaks) {
  std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
  for (const auto& [c, sd, h] : peaks) {
    for (int i = 0; i < n; ++i) {
      const double x = (i - c) / sd;
      if (std::fabs(x) < 12)
        v[static_cast<std::size_t>(i)] += static_cast<float>(h * std::exp(-0.5 * x * x));
    }
  }
  return v;
}

// Three well separated peaks in five minutes at 50 ms.
inline std::vector<float> threePeaks() {
  return gaussians(6000, {{{1000, 40, 50}}, {{2500, 60, 120}}, {{4200, 50, 20}}});
}

inline kv::AnalysisRecord newRecord() {
  kv::AnalysisRecord r;
  r.setProjectName("P1");
  return r;
}

inline void writeSrc(const std::string& path, const std::vector<float>& samples, int periodMs = 50,
                     const kv::AnalysisRecord& record = newRecord(),
                     const kv::ResultSections* results = nullptr) {
  const kv::SrcFileHeader h =
      kv::SrcFileHeader::chromatogram(static_cast<std::int32_t>(samples.size()), periodMs);
  ASSERT_EQ(kv::writeSrcFile(path, h, samples, record, results), kv::SrcStatus::Ok);
}

}  // namespace kvtest
