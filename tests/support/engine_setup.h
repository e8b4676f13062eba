#pragma once
// One call that sets an integration engine up for a run as the program does before it
// integrates: the method, the sample period, the samples, and where wanted the host that hears
// its log, the nominal peak width and whether the run is a wavelength scan. Tests set engines
// up through it instead of assigning the engine's members one by one.
#include <optional>
#include <utility>
#include <vector>

#include "data/engine/peak_process.h"

namespace kv::test {

// setUpEngine(e, EngineSetup().method(m).samples(fixture()).host(host));
class EngineSetup {
 public:
  // Not owned: the method and the host must outlive the engine's runs.
  EngineSetup& method(AnalysisParam& m) {
    method_ = &m;
    return *this;
  }
  EngineSetup& periodMs(int ms) {
    periodMs_ = ms;
    return *this;
  }
  EngineSetup& samples(SampleBuffer s) {
    samples_ = std::move(s);
    return *this;
  }
  EngineSetup& host(EngineHost& h) {
    host_ = &h;
    return *this;
  }
  // The engine's default when not given.
  EngineSetup& peakWidthSamples(std::optional<int> n) {
    peakWidth_ = n;
    return *this;
  }
  // A wavelength scan in place of a chromatogram.
  EngineSetup& scan(bool on = true) {
    scan_ = on;
    return *this;
  }

 private:
  friend void setUpEngine(CPeakProcess& engine, EngineSetup setup);
  AnalysisParam* method_ = nullptr;
  int periodMs_ = 50;
  SampleBuffer samples_;
  EngineHost* host_ = nullptr;
  std::optional<int> peakWidth_;
  bool scan_ = false;
};

inline void setUpEngine(CPeakProcess& engine, EngineSetup setup) {
  engine.m_pParam = setup.method_;
  engine.m_lSamplePeriod = setup.periodMs_;
  engine.m_vSamples = std::move(setup.samples_);
  if (setup.host_) engine.setHost(setup.host_);
  if (setup.peakWidth_) engine.m_lPeakWidthSamples = *setup.peakWidth_;
  engine.m_bScanData = setup.scan_ ? 1 : 0;
}

// The nominal peak width the program gives a chromatogram it opens with a method: the method's
// separation when set, else 10 samples at 100 ms, 30 at 50 ms, the engine's default otherwise.
inline std::optional<int> openedPeakWidth(const AnalysisParam& method, int periodMs) {
  if (method.Separation != 0) return method.Separation;
  if (periodMs == 100) return 10;
  if (periodMs == 50) return 30;
  return std::nullopt;
}

}  // namespace kv::test
