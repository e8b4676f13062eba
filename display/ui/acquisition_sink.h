#pragma once
// What the chart view of an acquisition or trend window implements. Samples and settings come
// through these calls; the run comes as messages to the view: ACQSTART (the start argument:
// 0, or the autosampler's sample number), ACQSTOP (true when cancelled: the run is discarded)
// and CLEARFILENAME (the project's detector mode does not fit this window: forget the file
// name and record nothing). A stop always ends the run; without a file name the view takes the
// automatic name (style 0) in its channel's folder and tells the analyst.
#include <string>

#include "data/window_setup.h"

namespace kv {

struct AnalysisRecord;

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
  // The run's file (UTF-8 path); empty until the run has one.
  virtual std::string runFileName() const { return {}; }
  // The file the last run that ended was written to (UTF-8 path); empty when it was not.
  virtual std::string savedRunFile() const { return {}; }
  // Recording now; the print preview of the run so far is offered only then.
  virtual bool isRunning() const { return false; }
  virtual void previewRun() {}
  // The zero command: the signal from here on is measured from the present level.
  virtual void zeroBaseline(bool) {}
  // The blank values collected for the single-value window are forgotten.
  virtual void clearBlank() {}
  virtual std::string unit() const { return {}; }
  // The wavelength-scan window is set up for a start.
  virtual void prepareScan(const ScanWindowSetup&) {}
  // The current project changed: its record (and the response time of its conditions), and
  // whether its detector mode zeroes at the start (single wavelength) or follows a wavelength
  // programme.
  virtual void applyProject(const AnalysisRecord&, bool /*autoZero*/, bool /*programMode*/) {}
};

}  // namespace kv
