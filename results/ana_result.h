#pragma once
// CAnaResult: the analysis result of one open chromatogram. It is the integration engine of the
// chromatogram together with its analysis record and the members of the method pages; it
// decides when the chromatogram is integrated, writes results back into the ".src" file and
// hands its data to reports and exports. Windows attach through result_host.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine/engine_host.h"
#include "data/engine/peak_process.h"
#include "data/record_io.h"
#include "data/records.h"
#include "data/engine/hand_event_undo.h"
#include "results/report_data.h"
#include "results/result_host.h"
#include "results/result_titles.h"
#include "data/src_file.h"
#include "methods/method_model.h"

namespace kv {

class CAnaResult : public CPeakProcess {
 public:
  CAnaResult();
  ~CAnaResult() override;
  // The result refers to itself (the engine's method pointer, the log host): not copied.
  CAnaResult(const CAnaResult&) = delete;
  CAnaResult& operator=(const CAnaResult&) = delete;

  // The panel's windows (both may stay unset; neither is owned).
  void attachPages(MethodPages* pages) { pages_ = pages; }
  void attachHost(ResultHost* host) { host_ = host; }

  // ---- Opening and storing -----------------------------------------------------------------
  // Reads a chromatogram file. Stored results are restored as they are; without them the
  // chromatogram is integrated and, when peaks were found, the results are written back, unless
  // the run lasted two hours or more. 1 when the file was read, 0 when it does not open or is
  // no chromatogram (nothing has changed then).
  int LoadAndCompute(const std::string& path);
  // The same for a file already read (`samples` are its samples, shared from now on).
  int LoadAndCompute(const std::string& path, const SrcFile& file, const SampleBuffer& samples);
  // Writes method and results into `path`: without save-as into the opened file (samples kept,
  // the file then ends after the group results), with save-as a new file. 0 for an empty path
  // or a failed write (the earlier file is then unchanged and the results stay marked changed).
  int WriteAnalysisResult(const std::string& path, int saveAs);
  // Whether opening a file without stored results writes the results found into it, as the
  // chromatogram window does (on by default); a reader that only looks turns it off.
  void setWriteOnOpening(bool on) { writeOnOpening_ = on; }
  // Outcome of the last write: Ok, or what went wrong (for the caller's message).
  SrcStatus lastWriteStatus() const { return lastWrite_; }
  // Whether the results shown are the chromatogram's: restored from its file or integrated.
  // False for a run of two hours or more that was opened without stored results.
  bool hasResults() const { return hasResults_; }
  // Reads a tail-range section and appends its ranges. Null: 1; 1 when whole, 0 when short.
  int ReadSplitSection(ByteSource* in);

  // ---- Method pages ------------------------------------------------------------------------
  int ParamsFromPages() override;
  int ComponentsFromPage() override;
  void ParamToPages(const AnalysisParam& param);
  void LoadMethod(const AnalysisParam* param);
  void SetInstCond(const InstCondRecord& conditions);
  int PagesDiffer() const;
  int ComponentsDiffer() const;
  // The members of the four method pages.
  MethodModel& pages() { return model_; }
  const MethodModel& pages() const { return model_; }

  // ---- Engine slots ------------------------------------------------------------------------
  void ApplyHandEvents() override;
  void OnHandEventAdded(float startMin, float endMin, float value, int type) override;
  void OnHandEventAddedAt(int startIndex, int endIndex, float value, int type) override;
  void OnPeakEventAdded(int peak, int type) override;
  void OnSamplesChanged(int first, int last) override;
  void ShowResults() override;
  void ShowGroupResults() override;
  void AddComponentGroup(int firstPeak, int lastPeak, int group) override;
  void LabelGroupPeaks(int first, int last, int group) override;

  // ---- Panel operations on the results -----------------------------------------------------
  // The recalculation command: the pages are taken into the method and the chromatogram is
  // integrated again; the next save asks before writing.
  void Recalculate();
  // A label edited in the result list: row `row` (a peak, then the groups) takes `name`, cut to
  // 31 bytes; both change flags are set. False for a row that is neither.
  bool RenameResultRow(int row, std::string_view name);
  // A component marker moved to `time` (minutes): the peaks are identified and quantified again.
  void SetComponentTime(int row, float time);
  // The component table becomes the peaks (named, or "组份" and their number) and the groups.
  void TakePeaks();
  // Whether the system-evaluation list is shown.
  void ShowPerformTab(bool show) { showEvaluation_ = show ? 1 : 0; }

  // ---- Manual integration with the mouse ------------------------------------------------------
  // A double click of the chromatogram view at a sample index, with the view's click number (0
  // or 1 for the two-point tools; 1 for a one-point tool when Ctrl was the last key). The tool
  // is the program's ManualToolIndex; the first click of an edit saves the undo state. Without
  // a tool, and with the component page shown, the peak under the index becomes a new row.
  void OnPicDblClk(int index, int clickNumber);
  // The tools; the two-point ones keep the first click and act on the second with the two
  // indices in ascending order, so that a range picked from right to left is the same range.
  void ToolAddPeak(int index, int clickNumber);
  void ToolDeletePeaks(int index, int clickNumber);
  void ToolValley(int index, int clickNumber);
  void ToolDrop(int index, int clickNumber);
  void ToolTailing(int index, int clickNumber);
  void ToolAdjustEnd(int index, int clickNumber);
  void ToolNegative(int index, int clickNumber);
  void ToolInvert(int index, int clickNumber);
  void ToolHorizontal(int index, int clickNumber);
  void ToolGroup(int index, int clickNumber);
  // The one-step undo: the peaks, baselines, tail ranges and groups, and the number of event
  // rows, so that undo switches off only a row the edit itself appended.
  void SaveUndoState();
  // The samples [a, b) an inversion is about to mirror.
  void SaveSampleRange(int a, int b);
  // Puts the saved state back; 1 when samples were restored too.
  int UndoHandEvent();
  int CanUndo() const { return undo_.canUndo() ? 1 : 0; }
  // A negative-peak inversion switched on or off on the event page: the range is mirrored (or
  // mirrored back) at once and its peak taken again. Other event types wait for recalculation.
  void OnHandEventToggled(const HandEvent* ev);
  // A click on the chromatogram: the result list selects the peak under the index (only while
  // no mouse tool is active).
  void SelectPeakAt(int index);

  // ---- Titles ------------------------------------------------------------------------------
  const ResultTitles& titles() const { return titles_; }
  void SetUnitLabels(std::string_view signalUnit) { titles_.setUnitLabels(signalUnit); }
  void SetContentHeader(int unitIndex);
  // The content title from the method's concentration unit.
  void UpdateContentHeader();
  // The result list's titles in display order, tab-terminated: the exports' first line.
  plat::gbk resultHeaderLine() const { return titles_.headerLine(); }

  // ---- Reports and exports -----------------------------------------------------------------
  // The method pages are gathered into the record first.
  AnalysisRecord* GetAnalysisRecord();
  const AnalysisRecord& record() const { return record_; }
  int GetReportData(ReportData& out);
  int GetAdjustCurveData(AdjustCurveData& out) const;
  // 0: use the template named in `path`. Otherwise `path` is empty and the default layout is
  // used: AutoReport when it is set, else 1 (no such template file).
  int GetTemplatePath(std::string& path) const;
  // The text export. Automatic: written to folder/name.txt without asking; otherwise the host
  // asks for the path. Returns 1 when written, 0 on Cancel or failure (an automatic failure is
  // logged).
  int ExportResultText(std::string_view name, std::string_view folder, bool automatic);
  // The workbook export, after the host asked for the path.
  int SaveResultXls(std::string_view name, std::string_view folder);
  // Path of the last export written (empty when none).
  const std::string& lastExportPath() const { return lastExport_; }

  // ---- State -------------------------------------------------------------------------------
  void SetUserChanged(int changed) { userChanged_ = changed; }
  int userChanged() const { return userChanged_; }
  const std::string& filePath() const { return filePath_; }
  const SrcFileHeader& fileHeader() const { return fileHeader_; }
  float scanStartWavelength() const { return scanStart_; }
  float scanStep() const { return scanStep_; }
  int showEvaluation() const { return showEvaluation_; }

 private:
  // Engine trace lines go to the audit trail.
  class AuditHost final : public EngineHost {
   public:
    void logText(const std::string& line) override;
  };

  void appendTailRanges(const TailRangeSection& tails);
  // Writes a new file of the samples as the file holds them: those held, or, when some were
  // inverted since loading, those read again from the file (Refused when the file holds another
  // number of samples than the ones shown).
  SrcStatus writeFileSamplesTo(const std::string& path, const ResultSections& sections) const;
  int internalStandardPeak() const;

  // Runs a two-point tool: the first click is kept, the second acts on both (ascending).
  template <typename Act>
  void twoPoint(int index, int clickNumber, Act act);
  int clampIndex(int index) const;

  AuditHost auditHost_;
  HandEventUndo undo_;
  int toolClick_[2] = {0, 0};
  MethodPages* pages_ = nullptr;
  ResultHost* host_ = nullptr;
  MethodModel model_;
  AnalysisRecord record_;
  ResultTitles titles_;
  std::string filePath_;
  float scanStart_ = 0;
  float scanStep_ = 0;
  int showEvaluation_ = 0;
  SrcFileHeader fileHeader_;
  int userChanged_ = 0;
  bool samplesAltered_ = false;
  bool hasResults_ = false;
  bool writeOnOpening_ = true;
  SrcStatus lastWrite_ = SrcStatus::Ok;
  std::string lastExport_;
};

}  // namespace kv
