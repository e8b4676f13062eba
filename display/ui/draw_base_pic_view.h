#pragma once
// CDrawBasePicView: the view that hosts a chromatogram display control and turns the mouse and
// the keyboard into zoom, pan, peak selection, component-marker drags and manual-integration
// clicks. The derived views make the chart and hand it over with SetChart; the result panel of
// a chromatogram window (when there is one) receives the clicks through ResultPane.
#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

#include "display/ui/draw_pic.h"
#include "display/ui/result_pane.h"
#include "display/view_options.h"
#include "plat/ui/view.h"

class QRubberBand;

namespace kv {

// The mouse tools of ChartToolMode beyond those of the display.
namespace tool {
constexpr int Select = 0, Pan = 1, ZoomIn = 2, ZoomOut = 3, ScanPoint = 4, ScanPeak = 5,
              DragMarker = 6;
}

class CDrawBasePicView : public plat::ui::View {
 public:
  // The manual-integration commands run from AddPeak to GroupComponents.
  static constexpr int kFirstManualTool = static_cast<int>(plat::ui::Cmd::AddPeak),
                       kLastManualTool = static_cast<int>(plat::ui::Cmd::GroupComponents);
  // Timers: the time markers fade after a two-point command; a held right button pans.
  static constexpr int kMarkerTimer = 8, kRightHoldTimer = 2;
  static constexpr int kRightHoldMs = 500, kMarkerMs = 1000;
  // A rubber band smaller than this neither zooms nor keeps its tool.
  static constexpr int kMinZoomBand = 20;

  CDrawBasePicView();
  ~CDrawBasePicView() override;

  void SetChart(CDrawPic* chart);
  CDrawPic* chart() const { return m_pChart; }
  // The result panel of the window; null in acquisition, trend and overlay windows.
  void setResultPane(ResultPane* pane) { m_pResult = pane; }
  virtual ResultPane* GetAnaResultView() const { return m_pResult; }

  // ---- forwarding to the chart ----
  void SetBaselines(const BaseLineMap& b, const DropLineMap& v);
  void SetSampleRange(const float* values, int first, int last);
  void SetPeakAt(const PeakResult& p, int index);
  void SetPeakList(const std::vector<PeakResult>& peaks);
  void SetAnalysisRecord(const AnalysisRecord& r);
  void SelectPeak(int index);
  int StoreRangesInHeader(SrcFileHeader& h) const;
  void ExportText();
  void SetSamplingValue(int ms);
  void SetRealTimeIntegration(int on);
  void SetSignalFilter(int on, int plan, int ms);
  // The second readout line; an empty text leaves it as it was.
  void SetCaption(const std::string& gbk);
  void SetUnit(const std::string& gbk);
  void SetDetectorCode(const std::string& code);
  std::string GetUnit() const;
  std::string GetDetectorCode() const;
  void SetScanData();
  void SetScanRange(float start, float end, float step);
  void SetYRange(float min, float max);
  void SetYDivisions(int n);
  void GetScanInfo(int* scan, float* start, float* end, float* step) const;
  void GetRanges(float* xMin, float* xMax, float* yMin, float* yMax, int* zeroFlag,
                 float* zeroOffset) const;

  // ---- mouse and keyboard (view coordinates) ----
  void OnLButtonDown(Qt::KeyboardModifiers mods, QPoint p);
  void OnMouseMove(QPoint p);
  void OnLButtonUp(Qt::KeyboardModifiers mods, QPoint p);
  void OnLButtonDblClk(QPoint p);
  void OnRButtonDown(QPoint p);
  void OnRButtonUp(QPoint p);
  void OnKeyDown(int key);
  void OnKeyUp(int key);
  void OnContextMenu(QPoint p);
  void onTimer(int id) override;

  // ---- commands ----
  void OnMoveTool();
  void OnManualTool(int id);
  void OnUndoHandEvent();
  void OnEditCopy();
  // The user's stored ranges (set by the user-axis dialog in defaults mode) become the view.
  void OnUseUserAxes();
  // The ranges shown now (1042), or the user's default ranges (41099), typed in page 169.
  void OnUserRange(bool defaults);
  // The display's colours (32784); the chart reads them again after OK.
  void OnColourSettings();
  // Closes the window the chart sits in, as its frame's own close does.
  void OnCloseWindow();

  // State the tests and derived views read.
  int clickCount() const { return m_nClickCount; }
  bool moveLock() const { return m_bMoveLock != 0; }
  bool rightHold() const { return m_bRightHold != 0; }
  bool buttonDown() const { return m_bButtonDown != 0; }
  QRect chartRect() const { return m_rcChart; }
  // Builds the context menu as it would be shown (the caller owns it).
  QMenu* buildContextMenu();
  // The cursor of the current tool.
  Qt::CursorShape toolCursor() const;

 protected:
  // A derived view that is an acquisition or chromatogram view answers true (the context
  // menu then leaves out the page header and footer item).
  virtual bool isPicView() const { return false; }
  // A point in the chart's plot coordinates.
  Point toChart(QPoint viewPoint) const;
  // The sample under a view point, within the samples.
  int sampleAt(QPoint viewPoint) const;
  void refreshCursor();

  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

  CDrawPic* m_pChart = nullptr;
  ResultPane* m_pResult = nullptr;
  int m_nLastKey = 0;
  int m_bButtonDown = 0;
  QPoint m_ptCurrent;
  QPoint m_ptPress;
  QRect m_rcChart;
  int m_bMoveLock = 0;
  int m_nClickCount = 0;
  int m_bRightHold = 0;

 private:
  void bindCommands();
  // The chart shows one chromatogram's samples (what noise and drift measure).
  bool holdsOneChromatogram() const;
  void showBand(const QRect& r);
  void hideBand();
  QRubberBand* band_ = nullptr;
};

}  // namespace kv
