/*
 * Builds the windows of the tab area for the document templates and keeps the main frame's path
 * pane and toolbars in step with the active window. A two-row frame takes its panes from makePane,
 * which asks the paneViewFactory table first; when a pane cannot be made, ok() stays false and
 * makeSplit hands back null instead of the frame. The subclass constructors connect the panes and
 * forward commands to them, so they test ok() first. What onMdiActivate records in m_bActive is
 * read again by the destructors, which take back the bar or toolbar of a window destroyed while
 * active.
 */
#include "app/child_frames.h"

#include "app/draw_multi_pic_view.h"
#include "app/open_multi_zelo_view.h"
#include "app/zelo_oper_view.h"

#include <QLayout>
#include <QPalette>
#include <QResizeEvent>
#include <array>
#include <memory>

#include "app/audit_view.h"
#include "app/calibration_window.h"
#include "app/main_frame.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/view.h"
#include "plat/ui/window_classes.h"
#include "report/ui/draw_rpt_view.h"

using namespace plat::ui;

namespace {

void setPathPane(const QString& text) {
  if (CMainFrame* main = theMainFrame()) main->SetStatusPaneText(2, text);
}

// An empty pane where a view is not plugged in yet.
class PlaceholderPane : public View {
 public:
  PlaceholderPane() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }
};

// A plugged-in factory has the last word: if it returns null, that null goes on to SplitFrame and
// fails the frame. The calibration panes have no default entry in the table, so they are made here
// unless a factory was set for them. A pane left without either gets the white placeholder.
View* makePane(PaneView pane) {
  if (const auto& make = paneViewFactory(pane)) return make();
  if (pane == PaneView::CalibrationTable) return makeCalibrationTable();
  if (pane == PaneView::CalibrationCurve) return makeCalibrationCurve();
  return new PlaceholderPane;
}

// A constructor cannot return failure, so the frame stays in a unique_ptr until ok() is known: a
// half-built one is destroyed here, a good one is released to the caller.
template <typename Frame>
ChildFrame* makeSplit(Document& doc) {
  auto frame = std::make_unique<Frame>(&doc);
  return frame->ok() ? frame.release() : nullptr;
}

}  // namespace

std::function<View*()>& paneViewFactory(PaneView pane) {
  // Filled on the first call and then kept, so assigning to the returned reference replaces a
  // pane's factory for later windows. The enum value is the index: OverlayChart is 2, while 0 and
  // 1, the calibration panes, stay empty. A new PaneView value needs a larger array.
  static std::array<std::function<View*()>, 6> factories = [] {
    std::array<std::function<View*()>, 6> f;
    f[std::size_t(PaneView::OverlayChart)] = [] { return new kv::CDrawMultiPicView; };
    f[std::size_t(PaneView::OverlayList)] = [] { return new kv::COpenMultiZeloView; };
    f[std::size_t(PaneView::ArithmeticChart)] = [] { return new kv::CDrawMultiPicView; };
    f[std::size_t(PaneView::ArithmeticForm)] = [] { return new kv::CZeloOperView; };
    return f;
  }();
  return factories[std::size_t(pane)];
}

// ---- trend and audit windows ----

CChildFrame::CChildFrame(Document* doc, View* view) : CDblChlChildFrame(doc) {
  setView(view);
  // Print preview of a recording chart shows the run so far; it never reaches the view.
  firstCommands().commands().add(
      Cmd::FilePrintPreview,
      [this] {
        if (isChart()) sink()->previewRun();
      },
      [this](CmdUi& ui) { ui.enable(isChart() && !IsIndependent() && sink()->isRunning()); });
}

CChildFrame::~CChildFrame() {
  if (m_bActive)
    if (CMainFrame* main = theMainFrame()) main->ShowAttenuationBar(false);
  // canClose normally gives the channel up and sets m_bUnregistered; this covers a chart frame
  // destroyed without that step, and the flag prevents a second unregistering.
  if (!m_bUnregistered && isChart()) unregisterChannel();
}

// The test for sink() comes last but matters most to callers: once this is true they use sink()
// without checking it.
bool CChildFrame::isChart() const {
  return activeView() && activeView() == GetChartView() && sink();
}

bool CChildFrame::canClose() {
  // Only this window's own run counts here, and only a chart records one: the audit window
  // would otherwise offer to cancel an injection it cannot cancel.
  if (isChart() && IsAcquiring() &&
      msgBox(inst::AcquisitionControl::kAskCancel, MB_YESNO | MB_ICONQUESTION, {}, IDYES) != IDYES)
    return false;
  // The base class may still refuse, so the channel is given up only after it agrees. Done
  // earlier, a refused close would leave an open chart without its channel.
  if (!CDblChlChildFrame::canClose()) return false;
  if (isChart()) {
    unregisterChannel();
    m_bUnregistered = true;
  }
  return true;
}

void CChildFrame::onMdiActivate(bool active) {
  // Recorded before the main frame is looked up, so the flag is right even when there is none.
  m_bActive = active;
  CMainFrame* main = theMainFrame();
  if (!main) return;
  if (!active) {
    main->ShowAttenuationBar(false);
    return;
  }
  if (isChart()) {
    main->SetStatusPaneText(2, QString::fromStdString(sink()->runFileName()));
    main->ShowAttenuationBar(true);
  } else if (auto* audit = dynamic_cast<CAudit_TrailView*>(activeView())) {
    // The live audit window has an empty path, so activating it replaces the path of the window
    // shown before with empty text.
    main->SetStatusPaneText(2, audit->GetDocPath());
  }
}

// ---- two-row frames ----

SplitFrame::SplitFrame(Document* doc, PaneView top, PaneView bottom, RowHeights (*rows)(int))
    : ChildFrame(doc), m_rows(rows) {
  m_wndSplitter = new CMySplitterWnd(Qt::Vertical, this);
  layout()->addWidget(m_wndSplitter);
  m_pTop = makePane(top);
  m_pBottom = m_pTop ? makePane(bottom) : nullptr;
  // Neither pane has been given to the splitter yet, so a top pane whose partner failed must be
  // deleted by hand. The pointers are cleared as well, so pane() and splitter() answer null for a
  // failed frame.
  if (!m_pTop || !m_pBottom) {
    delete m_pTop;
    m_pTop = nullptr;
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    return;
  }
  m_wndSplitter->addWidget(m_pTop);
  m_wndSplitter->addWidget(m_pBottom);
  addView(m_pTop);
  addView(m_pBottom);
  // Set only when both panes are in place, because resizeEvent relies on it before it sets the row
  // heights, and ok() reports it.
  m_bSplitterReady = true;
  // The rows are laid out again on every size change; a drag lasts until the next one.
  messages().on<Msg::SPLITTERMOVED>([] { return 1; });
}

void SplitFrame::resizeEvent(QResizeEvent* e) {
  ChildFrame::resizeEvent(e);
  const int h = e->size().height();
  if (!m_bSplitterReady || h <= 0) return;
  const RowHeights r = m_rows(h);
  m_wndSplitter->setRowHeights(r.row0, r.row1);
}

// Both the action and the menu state of each command come from the chosen pane, looked up when the
// command runs. Row 0 is the top pane and any other number the bottom one.
void SplitFrame::forwardToPane(int row, std::initializer_list<Cmd> ids) {
  for (const Cmd id : ids)
    firstCommands().commands().add(
        id, [this, row, id] { sendCommand(pane(row), id); },
        [this, row, id](CmdUi& ui) { ui = routeUpdate({pane(row)}, id); });
}

void SplitFrame::showPath(const QString& text) { setPathPane(text); }

CChildFrame2::CChildFrame2(Document* doc)
    : SplitFrame(doc, PaneView::CalibrationTable, PaneView::CalibrationCurve, &calibrationRows) {
  // Printing belongs to the curve, so the commands go to row 1 even while the table is active.
  if (ok()) forwardToPane(1, {Cmd::FilePrint, Cmd::FilePrintPreview});
}

void CChildFrame2::onMdiActivate(bool active) {
  if (active) showPath({});
  // Another window takes the tab area: the table saves the calibrations and says so.
  if (!active && GetAdjustView()) GetAdjustView()->onActivateView(false);
}

bool CChildFrame2::canClose() {
  // The base class is asked first, so a refused close does not trigger the deactivation call.
  if (!SplitFrame::canClose()) return false;
  if (GetAdjustView()) GetAdjustView()->onActivateView(false);
  return true;
}

CChildFrame4::CChildFrame4(Document* doc)
    : SplitFrame(doc, PaneView::OverlayChart, PaneView::OverlayList, &overlayRows) {
  // A failed frame has null panes, so nothing may be forwarded or attached.
  if (!ok()) return;
  forwardToPane(0, {Cmd::FilePrint, Cmd::FilePrintPreview, Cmd::CamTest, Cmd::CamTestList});
  forwardToPane(1, {Cmd::ExportRepeatResults});
  // The list tabs are made over the chart's overlay control.
  auto* chart = dynamic_cast<kv::CDrawMultiPicView*>(pane(0));
  // The casts give null when a factory supplied some other view; the panes then stay unconnected
  // but the window still opens.
  auto* list = dynamic_cast<kv::COpenMultiZeloView*>(pane(1));
  if (chart && list) list->attachChart(*chart);
}

void CChildFrame4::onMdiActivate(bool active) {
  if (active && document()) showPath(document()->pathName());
}

CChildFrame5::CChildFrame5(Document* doc)
    : SplitFrame(doc, PaneView::ArithmeticChart, PaneView::ArithmeticForm, &arithmeticRows) {
  if (!ok()) return;
  forwardToPane(0, {Cmd::FilePrint, Cmd::FilePrintPreview});
  // The form computes on the chart's overlay control.
  auto* chart = dynamic_cast<kv::CDrawMultiPicView*>(pane(0));
  // As in the overlay frame, another kind of view in either row leaves the two unconnected.
  auto* form = dynamic_cast<kv::CZeloOperView*>(pane(1));
  if (chart && form) form->attachChart(*chart);
}

void CChildFrame5::onMdiActivate(bool active) {
  if (active) showPath({});
}

// ---- reports ----

CChildFrame3::CChildFrame3(Document* doc, View* view) : ChildFrame(doc) { setView(view); }

CChildFrame3::~CChildFrame3() {
  // The last report window going gives the chromatogram toolbar back.
  if (m_bActive)
    if (CMainFrame* main = theMainFrame()) main->ShowReportToolbar(false);
}

void CChildFrame3::onMdiActivate(bool active) {
  m_bActive = active;
  CMainFrame* main = theMainFrame();
  if (!main) return;
  // The path is written only on activation, while the toolbar call below runs both ways, so that
  // leaving the window takes the report toolbar away.
  if (active && activeView() && activeView()->document())
    main->SetStatusPaneText(2, activeView()->document()->pathName());
  main->ShowReportToolbar(active);
}

// ---- the templates' frames ----

ChildFrame* makeCalibrationFrame(Document& doc) { return makeSplit<CChildFrame2>(doc); }
ChildFrame* makeOverlayFrame(Document& doc) { return makeSplit<CChildFrame4>(doc); }
ChildFrame* makeArithmeticFrame(Document& doc) { return makeSplit<CChildFrame5>(doc); }

ChildFrame* makeReportWindowFrame(Document& doc) {
  return new CChildFrame3(&doc, new kv::CDrawRptView);
}

ChildFrame* makeAuditWindowFrame(Document& doc) {
  return new CChildFrame(&doc, new CAudit_TrailView);
}

// Without a chart view no frame is made, and the caller gets null.
ChildFrame* makeTrendFrame(Document& doc) {
  View* chart = makeChartView();
  return chart ? new CChildFrame(&doc, chart) : nullptr;
}
