#pragma once
// What an analysis result (CAnaResult) asks of the windows around it. The result is widget-free;
// the chromatogram window attaches these when it is built. Without them the result works
// headless: nothing is shown, no question is asked (it counts as Yes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

namespace kv {

class MethodModel;

// The four method pages and the instrument-condition page of the result panel. The pages edit
// the result's MethodModel: they take their controls into it and show it again.
class MethodPages {
 public:
  virtual ~MethodPages() = default;
  // Every page takes its controls into the model.
  virtual void saveControls(MethodModel& model) = 0;
  // Only the component page takes its grid into the model.
  virtual void saveComponentControls(MethodModel& model) = 0;
  // Every page shows the model.
  virtual void updateControls(const MethodModel& model) = 0;
  // The event list of the model changed (an event was recorded or switched off).
  virtual void showEvents(const MethodModel& model) = 0;
  // The component table of the model changed (peaks taken, a component time moved).
  virtual void showComponents(const MethodModel& model) = 0;
  // The chromatogram's signal unit for the integration page's labels.
  virtual void setSignalUnit(std::string_view unit) = 0;
  // The instrument-condition summary page shows these conditions (a deep copy).
  virtual void setInstCond(const InstCondRecord& conditions) = 0;
};

// The result panel's lists, the chromatogram view above it and the program's questions.
class ResultHost {
 public:
  virtual ~ResultHost() = default;
  // The result lists are refilled from the peaks; the chromatogram view gets peaks, record and
  // baselines.
  virtual void showResults() {}
  // The group results are shown after the peaks (all of them, or the one just added).
  virtual void showGroupResults() {}
  virtual void showGroupResult(int /*group*/) {}
  // Peak `peak` changed (renamed); the chromatogram view takes the new record.
  virtual void peakChanged(int /*peak*/) {}
  // Rows first..last carry the letter of group `group`.
  virtual void labelGroupPeaks(int /*first*/, int /*last*/, int /*group*/) {}
  // Samples first..last changed (the chromatogram view copies them from `samples`).
  virtual void samplesChanged(int /*first*/, int /*last*/, const std::vector<float>& /*samples*/) {}
  // The chromatogram view stores its current display ranges into the header; true when they
  // differ from those it held.
  virtual bool storeRangesInHeader(SrcFileHeader& /*header*/) { return false; }
  // The chromatogram view takes the record (what it draws with).
  virtual void setAnalysisRecord(const AnalysisRecord& /*record*/) {}
  // The program's save-on-close option: changed results are written back without asking.
  virtual bool isAutoSaveOnClose() { return true; }
  // Asks whether the changed results are to be written back (string 62368); true for Yes.
  virtual bool askRewrite() { return true; }
  // The result list selects row `row` (a peak), scrolls to it and takes the focus.
  virtual void selectResultRow(int /*row*/) {}
  // The component page is the panel's current tab (a double click then offers it a peak).
  virtual bool componentPageActive() { return false; }
  // A chromatogram saved under a new name is entered in the project tree.
  virtual void fileSavedAs(const std::string& /*path*/) {}
  // A Save dialog for an export: the chosen path, nullopt on Cancel. `extension` is ".txt" or
  // ".xls"; the dialog proposes `name` in `folder` (when not empty) and confirms overwriting.
  virtual std::optional<std::string> chooseExportPath(std::string_view /*extension*/,
                                                      std::string_view /*name*/,
                                                      std::string_view /*folder*/) {
    return std::nullopt;
  }
};

}  // namespace kv
