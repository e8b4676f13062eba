#pragma once
// What the chromatogram display asks of the window and instrument around it. Every hook has
// a silent default, so a display without a host (previews, tests, the overlay) just draws.
#include <optional>
#include <string>
#include <string_view>

#include "data/records.h"

namespace kv {

class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  // The display sits in an acquisition window (full view leaves room for the run to grow,
  // the first page keeps its right end, the baseline position follows the last sample).
  virtual bool inAcquisitionFrame() const { return false; }
  // The attenuation factor of the main frame's toolbar (0 when attenuation is not used).
  virtual int attenuation() const { return 0; }
  virtual bool isCmcPumpInstalled() const { return false; }
  virtual void startCmcProgram() {}
  virtual void setCmcValves(int /*position*/) {}
  virtual void sendDetectorZero() {}
  // The run reached its stop time.
  virtual void stopAcquisition() {}
  // Text of a pane of the main frame's status bar (UTF-8).
  virtual void setStatusPaneText(int /*pane*/, const std::string& /*text*/) {}
  // An English trace line for the audit trail.
  virtual void audit(const std::string& /*line*/) {}
  // The analysis record that a new run file of the named project carries (with the current
  // time); none when the project store does not know the project.
  virtual std::optional<AnalysisRecord> runRecord(std::string_view /*projectName*/,
                                                  int /*station*/) {
    return std::nullopt;
  }
  // The current project of a station (the moving-average file carries its record).
  virtual std::string currentProjectName(int /*station*/) { return {}; }
  // The display's picture changed and wants a repaint (erase: with axes and margins).
  virtual void repaint(bool /*erase*/) {}
};

}  // namespace kv
