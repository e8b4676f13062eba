#pragma once
// What the chart view of an acquisition or trend window implements. Samples and settings come
// through these calls; the run comes as messages to the view: ACQSTART (the start argument:
// 0, or the autosampler's sample number), ACQSTOP (true when cancelled: the run is discarded)
// and CLEARFILENAME (the project's detector mode does not fit this window: forget the file
// name and record nothing). A stop always ends the run; without a file name the view takes the
// automatic name (style 0) in its channel's folder and tells the analyst.
#include <string>

namespace kv {

// How a new acquisition window is set up (from the detector payload and the project).
struct AcquisitionWindowSetup {
  int key = 0;        // device id: packet address x 1000 + module
  std::string title;  // UTF-8 window title, e.g. "UVD1"
  std::string unit;   // signal unit
  int samplingMs = 20;
  bool single = false;  // single-value (scan) window: it starts acquiring at once
  bool raw = false;     // energy display
  bool programMode = false;
  bool autoZero = false;
};

// How a new trend window is set up.
struct TrendWindowSetup {
  int key = 0;
  int samplingMs = 1000;
  std::string title, unit, caption;  // GBK
};

class AcquisitionSink {
 public:
  virtual ~AcquisitionSink() = default;
  virtual void configure(const AcquisitionWindowSetup&) {}
  virtual void configureTrend(const TrendWindowSetup&) {}
  virtual void addSample(float value, bool chromatogram) = 0;
  virtual void setProgramCompensation(bool) {}
  virtual void setCaption(const std::string& /*gbk*/) {}
  virtual void addBlankPoint(float) {}
  virtual void setChannelText(const std::string& /*gbk*/) {}
  virtual void setStopTime(float /*minutes*/) {}
  virtual bool isScanData() const { return false; }
};

}  // namespace kv
