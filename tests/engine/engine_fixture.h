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
