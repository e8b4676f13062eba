#pragma once
// CAnaResultView: the result panel below the chromatogram of a chromatogram window. Its whole
// area is a tab control with the result list, the optional system-evaluation list, the four
// method pages and the instrument conditions. It owns the chromatogram's CAnaResult, shows its
// results, hands peaks and baselines to the chart above and takes the chart's clicks.
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/chromatogram_file.h"
#include "display/ui/draw_pic.h"
#include "display/ui/result_pane.h"
#include "methods/ui/component_page.h"
#include "methods/ui/event_page.h"
#include "methods/ui/integration_page.h"
#include "methods/ui/quant_page.h"
#include "plat/ui/view.h"
#include "results/ana_result.h"

class CVuInstCond;

namespace plat::ui {
class CMyXTFlatTabCtrl;
class CMyXTListCtrl;
}  // namespace plat::ui

namespace kv {

class MethodLibrary;

class CAnaResultView : public plat::ui::View,
                       public ResultPane,
                       public ResultHost,
                       public MethodPages {
 public:
  static constexpr int kResultListId = 113, kEvaluationListId = 114, kTabId = 112;

  // What the program around the window provides (each may stay unset).
  struct Shell {
    std::function<bool()> autoSaveOnClose;      // write changed results without asking
    std::function<std::string()> resultFolder;  // the result-export folder (UTF-8), or empty
    std::function<void(const std::string&)> fileSavedAs;  // enter a new file in the project
    std::function<const MethodLibrary*()> methodLibrary;  // for the method choice
    // The calibrations the quantitation page offers, as the method library's sheets get them.
    std::function<std::vector<CalibrationEntry>()> calibrations;
  };

  CAnaResultView();
  ~CAnaResultView() override;

  CAnaResult& result() { return result_; }
  void setShell(Shell shell) { shell_ = std::move(shell); }
  // The chart of the chromatogram view above (the frame connects them); null detaches.
  void setChart(CDrawPic* chart) { chart_ = chart; }

  // The chromatogram the document has read: the initial update takes it (sharing its samples
  // with the chart) instead of reading the file again.
  void setChromatogram(std::shared_ptr<ChromatogramFile> file) { chromatogram_ = std::move(file); }
  void onInitialUpdate() override;

  // Writes the results into `path` (UTF-8; empty: the document's file); under another name it
  // writes a new file. A document opened without a window has had its results written while
  // loading and saves nothing under its own name. 0 when the write failed (the user has been
  // told).
  int SaveResult(const std::string& path);

  // ResultPane: the chart's clicks.
  void OnPicDblClk(int sampleIndex, int clickNumber) override;
  void SelectPeakAt(int sampleIndex) override;
  void SetComponentTime(int row, float time) override;
  int UndoHandEvent() override;
  int CanUndo() override;

  // The report frame's questions.
  int GetTemplatePath(std::string& path) const { return result_.GetTemplatePath(path); }
  int GetReportData(ReportData& out) { return result_.GetReportData(out); }
  AnalysisRecord* GetAnalysisRecord() { return result_.GetAnalysisRecord(); }
  void TakePeaks() { result_.TakePeaks(); }
  // The quantitation page's calibration list from the shell's calibrations of the moment (the
  // window came to the front: a calibration may have been made meanwhile).
  void refreshCalibrations();
  // The system-evaluation display option changed.
  void ShowPerformTab(bool show);
  // The result exports into the result folder (or the chromatogram's own), named after the
  // chromatogram; the automatic text export asks nothing.
  int ExportResultText(int automatic);
  int ExportResultXls();
  // The windows, for the frame and for tests.
  plat::ui::CMyXTFlatTabCtrl* tabs() const { return tabs_; }
  plat::ui::CMyXTListCtrl* resultList() const { return resultList_; }
  plat::ui::CMyXTListCtrl* evaluationList() const { return evalList_; }
  CAnalysisPage1& page1() { return page1_; }
  CAnalysisPage2& page2() { return page2_; }
  CAnalysisPage3& page3() { return page3_; }
  CAnalysisPage4& page4() { return page4_; }
  CVuInstCond* conditionPage() const { return condPage_; }

  // ResultHost
  void showResults() override;
  void showGroupResults() override;
  void showGroupResult(int group) override;
  void peakChanged(int peak) override;
  void labelGroupPeaks(int first, int last, int group) override;
  void samplesChanged(int first, int last, const std::vector<float>& samples) override;
  bool storeRangesInHeader(SrcFileHeader& header) override;
  void setAnalysisRecord(const AnalysisRecord& record) override;
  bool isAutoSaveOnClose() override;
  bool askRewrite() override;
  void fileSavedAs(const std::string& path) override;
  std::optional<std::string> chooseExportPath(std::string_view extension, std::string_view name,
                                              std::string_view folder) override;
  void selectResultRow(int row) override;
  bool componentPageActive() override;

  // MethodPages
  void saveControls(MethodModel& model) override;
  void saveComponentControls(MethodModel& model) override;
  void updateControls(const MethodModel& model) override;
  void showEvents(const MethodModel& model) override;
  void showComponents(const MethodModel& model) override;
  void setSignalUnit(std::string_view unit) override;
  void setInstCond(const InstCondRecord& conditions) override;

 private:
  void create();
  void createEvaluationList();
  void declareMessages();
  void bindCommands();
  std::string documentPath() const;
  std::string resultFolder() const;
  // The document's file into the result (initial update, or a document opened hidden whose
  // views had no initial update).
  void load();
  // Column titles from the result's titles, in display order.
  void applyTitles();

  void fillResultList();
  void fillEvaluationList();

  CAnaResult result_;
  CAnalysisPage1 page1_{result_.pages()};
  CAnalysisPage2 page2_{result_.pages()};
  CAnalysisPage3 page3_{result_.pages()};
  CAnalysisPage4 page4_{result_.pages()};
  plat::ui::CMyXTFlatTabCtrl* tabs_ = nullptr;
  plat::ui::CMyXTListCtrl* resultList_ = nullptr;
  plat::ui::CMyXTListCtrl* evalList_ = nullptr;
  CVuInstCond* condPage_ = nullptr;
  std::vector<QWidget*> pageTabs_;  // the tabs of the four method pages
  QPointer<CDrawPic> chart_;
  Shell shell_;
  std::vector<int> groupOf_;  // group letter of each peak row, -1 none
  bool openedHidden_ = false;
  bool loaded_ = false;  // the document's file was taken
  std::shared_ptr<ChromatogramFile> chromatogram_;
  std::string lastChosenExport_;
};

}  // namespace kv
