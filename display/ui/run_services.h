#pragma once
// What the chromatogram and acquisition views ask of the program around them: the main frame
// (file naming, injection options, status bar, audit trail), the project tree (records,
// folders, registration of new files) and the frame that holds a view (channel, injection type,
// detector mode). The program installs its implementation once at start-up; every hook has a
// quiet default, so a view without one (tests, previews) still records and draws.
#include <optional>
#include <string>
#include <utility>

#include "data/records.h"
#include "display/display_host.h"

namespace plat::ui {
class View;
}

namespace kv {

class RunServices {
 public:
  virtual ~RunServices() = default;

  // ---- the frame holding the view ----
  // Channel index of the view's acquisition frame; 0 without one.
  virtual int channelOf(const plat::ui::View&) { return 0; }
  // Injection type code of the frame: 1 standard, 2 sample, 3 baseline; 0 without a frame.
  virtual int injectTypeOf(const plat::ui::View&) { return 0; }
  // The frame is a trend (data-curve) window.
  virtual bool isDataCurveFrame(const plat::ui::View&) { return false; }
  // Detector mode the frame's status panel reports (0 single wavelength, 1 program, 2 scan);
  // -1 when the frame has no status panel.
  virtual int detectorModeOf(const plat::ui::View&) { return -1; }

  // ---- the main frame ----
  virtual bool hasMainFrame() { return false; }
  // The channel's next chromatogram file (UTF-8 path) by the channel's file-name style; empty
  // when none can be made (cancelled dialog, no folder). `ask`: a style that needs the user may
  // ask now.
  virtual std::string runFileName(const std::string& /*prefix*/, int /*channel*/, bool /*ask*/,
                                  int /*injectType*/, int /*queueKey*/) {
    return {};
  }
  // The automatic name of style 0 in the channel's folder (never asks).
  virtual std::string automaticFileName(const std::string& /*prefix*/, int /*channel*/,
                                        int /*injectType*/) {
    return {};
  }
  // The injection options ("JYAdvanceMask" bits).
  virtual int injectionOptions() { return 0; }
  // A dialog of the run is open (the link watchdog waits meanwhile).
  virtual void setChooseFileName(bool) {}
  virtual void setStatusPaneText(int /*pane*/, const std::string& /*utf8*/) {}
  virtual bool isActiveFrame(const plat::ui::View&) { return false; }
  // An English trace line for the audit trail.
  virtual void audit(const std::string& /*line*/) {}
  // The run of a channel began (the main frame keeps no state for it).
  virtual void acquisitionStarted(int /*channel*/, bool /*dataCurve*/) {}
  // Real-time integration of acquisition windows (a main-frame setting).
  virtual bool realTimeIntegration() { return false; }
  // Number of windows in the main frame's tab bar (for the audit trail).
  virtual int openWindowCount() { return 0; }
  // The pump parameter dialog behind the administrator password.
  virtual void showPumpParams() {}

  // ---- the project tree ----
  virtual std::string currentProjectName(int /*station*/) { return {}; }
  // The analysis record a new run file of the project carries (current time).
  virtual std::optional<AnalysisRecord> runRecord(const std::string& /*project*/, int /*station*/) {
    return std::nullopt;
  }
  // The current project's record of a station (its instrument conditions give the run's
  // program steps); none without a project tree.
  virtual std::optional<AnalysisRecord> currentRecord(int /*station*/) { return std::nullopt; }
  // The project and group whose folder holds the file; empty names when none does.
  virtual std::pair<std::string, std::string> projectOfFile(const std::string& /*path*/) {
    return {};
  }
  virtual void addFileToProject(const std::string& /*project*/, const std::string& /*group*/,
                                const std::string& /*path*/) {}
};

// The program's services; a default instance until the program installs its own.
RunServices& runServices();
void setRunServices(RunServices* services);

// A chart's host for what the program's services answer: run records, the current project, the
// status bar and the audit trail.
class RunServicesHost : public DisplayHost {
 public:
  std::optional<AnalysisRecord> runRecord(std::string_view project, int station) override {
    return runServices().runRecord(std::string(project), station);
  }
  std::string currentProjectName(int station) override {
    return runServices().currentProjectName(station);
  }
  void setStatusPaneText(int pane, const std::string& text) override {
    runServices().setStatusPaneText(pane, text);
  }
  void audit(const std::string& line) override { runServices().audit(line); }
};

}  // namespace kv
