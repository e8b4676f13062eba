#pragma once
// How the chart of an acquisition, trend or wavelength-scan window is set up: made by the
// routing of received payloads and by acquisition control, taken as it stands by the chart view.
#include <optional>
#include <string>
#include <utility>

namespace kv {

// How a new acquisition window is set up (from the detector payload and the project).
struct AcquisitionWindowSetup {
  int key = 0;        // device id: packet address kind x 1000 + module
  std::string title;  // UTF-8 window title, e.g. "UVD1"
  std::string unit;   // signal unit
  int samplingMs = 20;
  bool single = false;  // single-value (scan) window: it starts acquiring at once
  bool raw = false;     // energy display
  bool programMode = false;
  bool autoZero = false;
  float timeConstant = 1.0f;  // seconds of first-order smoothing: the response time
  bool operator==(const AcquisitionWindowSetup&) const = default;
};

// How a new trend window of module values is set up.
struct TrendWindowSetup {
  int key = 0;
  int samplingMs = 1000;
  std::string title, unit, caption;  // GBK
  bool operator==(const TrendWindowSetup&) const = default;
};

// How the wavelength-scan window is set up when a run starts: the project's scan range and raw
// flag always, and, when the raw flag and the window's unit disagree, the unit and Y scale that
// fit the raw counts or the absorbance.
struct ScanWindowSetup {
  float start = 0, end = 0, step = 0;
  bool raw = false;
  std::optional<std::string> unit;
  std::optional<std::pair<float, float>> yRange;
  std::optional<int> yDivisions;
  bool operator==(const ScanWindowSetup&) const = default;
};

}  // namespace kv
