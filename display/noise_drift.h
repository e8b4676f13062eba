#pragma once
// The baseline noise and drift test on a recorded baseline: the noise by one of three methods
// and the drift of the fitted line per hour, measured by the display on its samples; the
// method and the ASTM interval kept in the settings; one result row per calculation.
#include <array>
#include <string>

#include "display/chrom_display.h"

namespace kv {

enum class NoiseMethod : int {
  PeakToPeak = 0,  // "标准"
  Rms6 = 1,        // "6-Signal"
  Astm = 2,        // mean peak to peak over windows of the ASTM interval
};

struct NoiseDriftSettings {
  int method = 0;
  float interval = 0.5f;  // minutes
};
// The stored method and interval; what is missing or unusable keeps its default.
NoiseDriftSettings loadNoiseDriftSettings();
// False when the settings could not be written.
bool saveNoiseDriftSettings(const NoiseDriftSettings& s);

struct NoiseDrift {
  double noise = 0.0;
  double driftPerHour = 0.0;
};
// Why a range cannot be measured: fewer than two samples of the run lie in it (it lies beyond
// the run's end, before its start, or ends before it starts), or, for the ASTM method, it holds
// no whole interval. Measured there, the figures would be the empty range's zeros with the
// drift of the previous fit.
enum class NoiseRange { Measurable, OutsideRun, ShorterThanInterval };
NoiseRange checkNoiseRange(const ChromDisplay& d, float start, float end, int method,
                           float interval);
// The run's length in minutes, as the refusal names it.
double runMinutes(const ChromDisplay& d);

// Fits the line over [start, end] (the drift), then measures the noise by the method.
NoiseDrift measureNoiseDrift(ChromDisplay& d, float start, float end, int method, float interval);

// The cells of result row r (1-based): number, start, end, method (the ASTM one with its
// interval), noise, drift.
std::array<std::string, 6> noiseDriftRow(int r, float start, float end,
                                         const std::string& methodName, int method, float interval,
                                         const NoiseDrift& m);

}  // namespace kv
