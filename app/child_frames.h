#pragma once
// The child frames of the tab area other than the acquisition window and the chromatogram
// window: trend and audit windows, calibration, reports, overlays and arithmetic. The two-row
// frames build their own panes; a pane whose view is not plugged in shows an empty placeholder.
#include <functional>

#include "app/acquisition_frame.h"
#include "app/pane_layout.h"
#include "plat/ui/child_frame.h"

namespace plat::ui {
class CMySplitterWnd;
class View;
}  // namespace plat::ui

// The pane views the two-row frames are made of.
enum class PaneView {
  CalibrationTable,  // CAdjustView
  CalibrationCurve,  // CAdjustCurveView
  OverlayChart,      // CDrawMultiPicView above an overlay
  OverlayList,       // COpenMultiZeloView
  ArithmeticChart,   // CDrawMultiPicView above the arithmetic form
  ArithmeticForm,    // CZeloOperView
};
// Where each pane's view is plugged in; without one the pane is a placeholder. A factory that
// returns null fails the frame, and its window does not open.
std::function<plat::ui::View*()>& paneViewFactory(PaneView pane);

// A trend window of module values (the chart alone) or the audit trail window.
class CChildFrame : public CDblChlChildFrame {
 public:
  CChildFrame(plat::ui::Document* doc, plat::ui::View* view);
  ~CChildFrame() override;

  bool canClose() override;
  void onMdiActivate(bool active) override;

 private:
  bool isChart() const;
  bool m_bUnregistered = false;
  bool m_bActive = false;
};

// A frame of two rows with a splitter; the subclasses give the panes and their heights.
class SplitFrame : public plat::ui::ChildFrame {
 public:
  bool ok() const { return m_bSplitterReady; }
  plat::ui::View* pane(int row) const { return row == 0 ? m_pTop : m_pBottom; }
  plat::ui::CMySplitterWnd* splitter() const { return m_wndSplitter; }

 protected:
  SplitFrame(plat::ui::Document* doc, PaneView top, PaneView bottom,
             RowHeights (*rows)(int height));
  void resizeEvent(QResizeEvent* e) override;
  // Commands that go to one pane whichever view is active.
  void forwardToPane(int row, std::initializer_list<plat::ui::Cmd> ids);
  // The path pane of the main frame's status bar.
  void showPath(const QString& text);

  plat::ui::CMySplitterWnd* m_wndSplitter = nullptr;
  bool m_bSplitterReady = false;

 private:
  plat::ui::View* m_pTop = nullptr;
  plat::ui::View* m_pBottom = nullptr;
  RowHeights (*m_rows)(int) = nullptr;
};

// The calibration window: the table above the curve.
class CChildFrame2 : public SplitFrame {
 public:
  explicit CChildFrame2(plat::ui::Document* doc);
  plat::ui::View* GetAdjustView() const { return pane(0); }
  plat::ui::View* GetAdjustCurveView() const { return pane(1); }
  void onMdiActivate(bool active) override;
  // Closing saves the calibrations and tells the main frame, as leaving the window does.
  bool canClose() override;
};

// Reports and report templates: the report view alone; the report-drawing toolbar takes the
// chromatogram toolbar's place while the window is active.
class CChildFrame3 : public plat::ui::ChildFrame {
 public:
  CChildFrame3(plat::ui::Document* doc, plat::ui::View* view);
  ~CChildFrame3() override;
  void onMdiActivate(bool active) override;

 private:
  bool m_bActive = false;
};

// The multi-chromatogram overlay: the chart above the list of overlaid chromatograms.
class CChildFrame4 : public SplitFrame {
 public:
  explicit CChildFrame4(plat::ui::Document* doc);
  plat::ui::View* GetMultiPicView() const { return pane(0); }
  plat::ui::View* GetOpenMultiView() const { return pane(1); }
  void onMdiActivate(bool active) override;
};

// Chromatogram arithmetic: the chart above the arithmetic form.
class CChildFrame5 : public SplitFrame {
 public:
  explicit CChildFrame5(plat::ui::Document* doc);
  plat::ui::View* GetMultiPicView() const { return pane(0); }
  plat::ui::View* GetOperView() const { return pane(1); }
  void onMdiActivate(bool active) override;
};

// The frames of the templates (null when a frame cannot build its panes).
plat::ui::ChildFrame* makeCalibrationFrame(plat::ui::Document& doc);
plat::ui::ChildFrame* makeOverlayFrame(plat::ui::Document& doc);
plat::ui::ChildFrame* makeArithmeticFrame(plat::ui::Document& doc);
plat::ui::ChildFrame* makeReportWindowFrame(plat::ui::Document& doc);
plat::ui::ChildFrame* makeAuditWindowFrame(plat::ui::Document& doc);
// Template 130: a trend window of module values.
plat::ui::ChildFrame* makeTrendFrame(plat::ui::Document& doc);
