#pragma once
// An engine over a synthetic chromatogram with a method the test may change first.
#include <string>
#include <vector>

#include "tests/engine/chromatogram.h"
#include "tests/support/engine_setup.h"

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
    setUpEngine(
        e, EngineSetup().method(method).periodMs(period).samples(std::move(samples)).host(host));
  }
  // A wavelength scan in place of a chromatogram.
  struct Scan {};
  Engine(std::vector<float> samples, Scan) {
    setUpEngine(e, EngineSetup().method(method).samples(std::move(samples)).host(host).scan());
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // The engine as the program sets it up when it opens a chromatogram file of a new method: the
  // method's defaults, and the nominal peak width taken from its separation.
  struct AsOpened {};
  Engine(std::vector<float> samples, int period, AsOpened) : method(AnalysisRecord().Param) {
    setUpEngine(e, EngineSetup()
                       .method(method)
                       .periodMs(period)
                       .samples(std::move(samples))
                       .host(host)
                       .peakWidthSamples(openedPeakWidth(method, period)));
  }
  // The nominal peak width from the method's separation, after a test changed it.
  void peakWidthFromMethod() {
    setUpEngine(e, EngineSetup()
                       .method(method)
                       .periodMs(e.m_lSamplePeriod)
                       .samples(std::move(e.m_vSamples))
                       .host(host)
                       .peakWidthSamples(method.Separation != 0 ? method.Separation : 50)
                       .scan(e.m_bScanData != 0));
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
