#pragma once
// An engine over a synthetic chromatogram with a method the test may change first.
#include <string>
#include <vector>

#include "tests/engine/chromatogram.h"

namespace kv::test {

class FakeHost : public EngineHost {
 public:
  void logText(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

struct Engine {
  AnalysisParam method = defaultMethod();
  CPeakProcess e;
  FakeHost host;
  explicit Engine(std::vector<float> samples, int period = 50) {
    e.m_pParam = &method;
    e.m_lSamplePeriod = period;
    e.m_vSamples = std::move(samples);
    e.setHost(&host);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // The engine as the program sets it up when it opens a chromatogram file of a new method: the
  // method's defaults, and the nominal peak width taken from its separation.
  struct AsOpened {};
  Engine(std::vector<float> samples, int period, AsOpened) : Engine(std::move(samples), period) {
    method = AnalysisRecord().Param;
    if (period == 100) e.m_lPeakWidthSamples = 10;
    if (period == 50) e.m_lPeakWidthSamples = 30;
    if (method.Separation != 0) e.m_lPeakWidthSamples = method.Separation;
  }
  CPeakProcess& run() {
    e.Integrate(1);
    return e;
  }
  void event(int type, float start, float end, float value = 0.0f, int enabled = 1) {
    method.UseHandEvents = 1;
    method.HandEvents.push_back(HandEvent{type, start, end, value, enabled});
  }
};

}  // namespace kv::test
