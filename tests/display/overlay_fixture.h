#pragma once
// Chromatogram files for the overlay tests, written through the ".src" writer, and a host that
// records what the overlay model tells the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/src_file.h"
#include "display/multi_chrom_display.h"
#include "tests/support/temp_home.h"

namespace kvtest {

// A peak as the tests need it: name, retention time (min), area, height, content.
inline kv::PeakResult peak(const char* name, float t, float area = 1.0f, float height = 1.0f,
                           float content = 0.0f) {
  kv::PeakResult p;
  p.setName(name);
  p.fRetTime = t;
  p.fArea = area;
  p.fHeight = height;
  p.fContent = content;
  return p;
}

// A cam recording: 80 samples low, a 40-sample rise, 80 high, a 40-sample fall, repeated;
// `shift` delays it. The low stretches are centred at 279 + 240 k + shift, the high ones at
// 159 + 240 k + shift (each edge passes the 5 % level with room to go on falling or rising).
inline std::vector<float> cam(float amplitude, int shift = 0, int n = 1440) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int p = ((i - shift) % 240 + 240) % 240;
    float x = 0;
    if (p >= 80 && p < 120) x = amplitude * static_cast<float>(p - 79) / 40.0f;
    if (p >= 120 && p < 200) x = amplitude;
    if (p >= 200) x = amplitude * static_cast<float>(239 - p) / 40.0f;
    v[static_cast<std::size_t>(i)] = x;
  }
  return v;
}

struct RecordingOverlayHost : kv::MultiChromHost {
  int changes = 0, refreshes = 0, overlayLoads = 0, arithmeticLoads = 0;
  kv::MultiPrintInfo loaded;
  void overlayChanged(bool refreshList) override {
    ++changes;
    if (refreshList) ++refreshes;
  }
  void overlayLoaded(const kv::MultiPrintInfo& info) override {
    ++overlayLoads;
    loaded = info;
  }
  void arithmeticLoaded() override { ++arithmeticLoads; }
};

class OverlayTest : public ::testing::Test {
 protected:
  // A chromatogram file with the samples and (optionally) stored results.
  std::string writeSrc(const std::string& name, const std::vector<float>& samples, int periodMs,
                       const std::vector<kv::PeakResult>& peaks = {},
                       const kv::BaseLineMap& baseLines = {}) {
    const std::string path = home_ / name;
    kv::ResultSections r;
    r.peaks = peaks;
    r.baseLines = baseLines;
    kv::AnalysisRecord rec;
    kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(0, periodMs);
    h.YMax = 100;
    h.XMax = 10;
    h.BkColor = 0xFFFFFF;
    h.CurveColor = 0x0000FF;
    h.BaselineColor = 0xFF0000;
    EXPECT_EQ(kv::writeSrcFile(path, h, samples, rec, &r), kv::SrcStatus::Ok);
    return path;
  }
  // n samples of value i (so every sample tells its index) plus `base`.
  static std::vector<float> ramp(int n, float base = 0.0f) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = base + static_cast<float>(i);
    return v;
  }

  kv::test::TempHome home_;
};

}  // namespace kvtest
