/*
 * Turns the mouse, keys, timers and menu commands of a chart view into calls on the chart and the
 * result panel. The chart widget lets mouse events through, so positions are converted to plot
 * coordinates here. What a drag does depends on the shared ChartToolMode and on m_bMoveLock, which
 * keeps a pan from becoming a zoom: OnLButtonDown() records the start, OnMouseMove() may change
 * the mode and OnLButtonUp() acts on it. ManualToolIndex separately decides what a double click
 * means. Both the chart and the result panel can be absent.
 */
#include "display/ui/draw_base_pic_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <optional>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>
#include <algorithm>

#include "display/ui/color_set_dlg.h"
#include "display/ui/user_axis_page.h"
#include "display/multi_chrom_display.h"
#include "display/view_options.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/command.h"
#include "plat/ui/menu.h"
#include "plat/ui/text.h"
#include "display/texts.h"

namespace kv {

using plat::ui::Cmd;
using plat::ui::CmdUi;

namespace {

// The manual commands that take two points (start and end).
bool isTwoPointTool(int index) {
  // The index counts from kFirstManualTool, as ManualToolIndex does; for a tool not listed here
  // one double click is the whole input.
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 13:
    case 14:
    case 15:
    case 16:
      return true;
    default:
      return false;
  }
}

}  // namespace

CDrawBasePicView::CDrawBasePicView() {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is down, and the cursor position shown by
  // the chart would stand still.
  setMouseTracking(true);
  bindCommands();
}

CDrawBasePicView::~CDrawBasePicView() = default;

void CDrawBasePicView::SetChart(CDrawPic* chart) {
  m_pChart = chart;
  if (!chart) return;
  // The view takes the mouse for the chart: the chart only paints.
  chart->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The area of the last resize; a chart set before the first one is placed by resizeEvent().
  chart->setGeometry(m_rcChart);
}

// Registers the commands with their actions and, where given, the update that greys or checks the
// menu item. Several ranges pass the command's number on to the chart, so the order of the Cmd
// values inside a range matters.
void CDrawBasePicView::bindCommands() {
  // Wraps an action so that it is skipped without a chart and followed by a repaint. The action is
  // copied into the handler, which outlives this call.
  auto onChart = [this](auto&& act) {
    return [this, act](Cmd id) {
      if (!m_pChart) return;
      act(int(id));
      m_pChart->update();
    };
  };
  auto hasChart = [this](Cmd, CmdUi& ui) { ui.enable(m_pChart != nullptr); };
  auto hasChart1 = [this](CmdUi& ui) { ui.enable(m_pChart != nullptr); };
  commands()
      .addRange(Cmd::ZoomInX, Cmd::FullViewSecondPeak,
                onChart([this](int id) { m_pChart->OnZoom(id); }), hasChart)
      .addRange(Cmd::FirstPage, Cmd::LastPage, onChart([this](int id) { m_pChart->OnPage(id); }),
                hasChart)
      .addRange(Cmd::TimeToZero, Cmd::TimeToZero, onChart([this](int id) { m_pChart->OnPage(id); }),
                hasChart)
      .addRange(Cmd::BaselineToZero, Cmd::BaselinePos0,
                onChart([this](int id) { m_pChart->OnBaselinePos(id); }), hasChart)
      .addRange(
          Cmd::ZoomPrevious, Cmd::ZoomClear,
          onChart([this](int id) { m_pChart->StepZoom(id - int(Cmd::ZoomPrevious)); }),
          [this](Cmd id, CmdUi& ui) {
            // The distance from ZoomPrevious picks the step, 0 for ZoomPrevious itself, as in the
            // action above. Without a chart the test stops before the call.
            ui.enable(m_pChart && m_pChart->CanStepZoom(int(id) - int(Cmd::ZoomPrevious)) != 0);
          })
      .add(Cmd::UseUserAxes, [this] { OnUseUserAxes(); })
      .add(
          Cmd::UserRange, [this] { OnUserRange(false); }, hasChart1)
      .add(
          Cmd::SetUserAxes, [this] { OnUserRange(true); }, hasChart1)
      .add(
          Cmd::ColourSettings, [this] { OnColourSettings(); }, hasChart1)
      .add(Cmd::EditCopy, [this] { OnEditCopy(); })
      .add(Cmd::CloseChartWindow, [this] { OnCloseWindow(); })
      .add(Cmd::ExportText, [this] { ExportText(); })
      .add(Cmd::MovingAverage,
           [this] {
             if (!m_pChart) return;
             m_pChart->OnMovingAverage();
             m_pChart->update();
           })
      .add(
          Cmd::NoiseDrift,
          [this] {
            // The same test as in the update below, so a command that arrives without a menu
            // update does nothing either.
            if (holdsOneChromatogram()) m_pChart->OnNoiseDrift();
          },
          [this](CmdUi& ui) { ui.enable(holdsOneChromatogram()); })
      .add(
          Cmd::MoveTool, [this] { OnMoveTool(); },
          [](CmdUi& ui) { ui.setCheck(ChartToolMode == tool::Pan); })
      .add(Cmd::SelectTool, {}, [](CmdUi& ui) { ui.setCheck(ChartToolMode != tool::Pan); })
      .addRange(
          Cmd::AddPeak, Cmd::GroupComponents, [this](Cmd id) { OnManualTool(int(id)); },
          [](Cmd id, CmdUi& ui) { ui.setCheck(ManualToolIndex == int(id) - kFirstManualTool); })
      .add(
          Cmd::UndoHandEvent, [this] { OnUndoHandEvent(); },
          [this](CmdUi& ui) {
            ResultPane* r = GetAnaResultView();
            ui.enable(r && r->CanUndo() != 0);
          });
}

// Noise and drift measure the samples of one chromatogram: an overlay's chart has none of its
// own, whatever curves it shows, and an empty chart none yet.
bool CDrawBasePicView::holdsOneChromatogram() const {
  return m_pChart && m_pChart->sampleCount() > 0 &&
         dynamic_cast<const MultiChromDisplay*>(m_pChart) == nullptr;
}

// ---- forwarding ----------------------------------------------------------------------------

void CDrawBasePicView::SetBaselines(const BaseLineMap& b, const DropLineMap& v) {
  if (m_pChart) m_pChart->SetBaselines(b, v);
}
void CDrawBasePicView::SetSampleRange(const float* values, int first, int last) {
  if (m_pChart) m_pChart->SetSampleRange(values, first, last);
}
void CDrawBasePicView::SetPeakAt(const PeakResult& p, int index) {
  if (m_pChart) m_pChart->SetPeakAt(p, index);
}
void CDrawBasePicView::SetPeakList(const std::vector<PeakResult>& peaks) {
  if (m_pChart) m_pChart->SetPeakList(peaks);
}
void CDrawBasePicView::SetAnalysisRecord(const AnalysisRecord& r) {
  if (m_pChart) m_pChart->SetAnalysisRecord(r);
}
void CDrawBasePicView::SelectPeak(int index) {
  if (m_pChart) m_pChart->SelectPeak(index);
}
int CDrawBasePicView::StoreRangesInHeader(SrcFileHeader& h) const {
  return m_pChart ? m_pChart->StoreRangesInHeader(h) : 0;
}
void CDrawBasePicView::ExportText() {
  if (m_pChart) m_pChart->OnExportText();
}
void CDrawBasePicView::SetSamplingValue(int ms) {
  if (m_pChart) m_pChart->SetSamplingValue(ms);
}
void CDrawBasePicView::SetRealTimeIntegration(int on) {
  if (m_pChart) m_pChart->SetRealTimeIntegration(on);
}
void CDrawBasePicView::SetSignalFilter(int on, int plan, int ms) {
  if (m_pChart) m_pChart->SetSignalFilter(on, plan, ms);
}
void CDrawBasePicView::SetCaption(const std::string& gbk) {
  // An empty caption leaves the present one in place.
  if (!m_pChart || gbk.empty()) return;
  m_pChart->m_strCaption = gbk;
  m_pChart->update();
}
void CDrawBasePicView::SetUnit(const std::string& gbk) {
  if (m_pChart) m_pChart->SetUnit(gbk);
}
void CDrawBasePicView::SetDetectorCode(const std::string& code) {
  if (m_pChart) m_pChart->SetDetectorCode(code);
}
std::string CDrawBasePicView::GetUnit() const { return m_pChart ? m_pChart->m_strUnit : ""; }
std::string CDrawBasePicView::GetDetectorCode() const {
  return m_pChart ? m_pChart->m_strXUnit : "";
}
void CDrawBasePicView::SetScanData() {
  if (m_pChart) m_pChart->SetScanData();
}
void CDrawBasePicView::SetScanRange(float start, float end, float step) {
  if (m_pChart) m_pChart->SetScanRange(start, end, step);
}
void CDrawBasePicView::SetYRange(float min, float max) {
  if (m_pChart) m_pChart->SetYRange(min, max);
}
void CDrawBasePicView::SetYDivisions(int n) {
  if (m_pChart) m_pChart->SetYDivisions(n);
}
void CDrawBasePicView::GetScanInfo(int* scan, float* start, float* end, float* step) const {
  // Without a chart nothing is written, here and in GetRanges(), so callers must give the outputs
  // values beforehand.
  if (m_pChart) m_pChart->GetScanInfo(scan, start, end, step);
}
void CDrawBasePicView::GetRanges(float* xMin, float* xMax, float* yMin, float* yMax, int* zeroFlag,
                                 float* zeroOffset) const {
  if (m_pChart) m_pChart->GetRanges(xMin, xMax, yMin, yMax, zeroFlag, zeroOffset);
}

// ---- mouse ---------------------------------------------------------------------------------

Point CDrawBasePicView::toChart(QPoint p) const {
  // First from the view's pixels to the chart widget's, then to plot coordinates. Without a chart
  // only the first step is done.
  const QPoint local = p - m_rcChart.topLeft();
  return m_pChart ? m_pChart->toPlot(local) : Point{local.x(), local.y()};
}

// The caller must have checked m_pChart, as the mouse handlers below do. With 100 samples the
// result lies in 0 to 99; an empty run gives 0.
int CDrawBasePicView::sampleAt(QPoint p) const {
  // A click beyond either end of the run stands for its first or last sample.
  const int last = std::max(0, m_pChart->GetSampleCount() - 1);
  return std::clamp(m_pChart->XToSample(toChart(p).x), 0, last);
}

Qt::CursorShape CDrawBasePicView::toolCursor() const {
  switch (ChartToolMode) {
    case tool::Pan:
      return Qt::OpenHandCursor;
    case tool::ZoomIn:
    case tool::ZoomOut:
      return Qt::CrossCursor;
    case tool::ScanPoint:
    case tool::ScanPeak:
      return Qt::CrossCursor;
    case tool::DragMarker:
      return Qt::SizeHorCursor;
    default:
      return Qt::ArrowCursor;
  }
}

void CDrawBasePicView::refreshCursor() { setCursor(toolCursor()); }

void CDrawBasePicView::showBand(const QRect& r) {
  // Created on first use as a child of this view, which deletes it; afterwards it is only moved,
  // shown and hidden.
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
  band_->setGeometry(r.normalized());
  band_->show();
  band_->raise();
}

void CDrawBasePicView::hideBand() {
  if (band_) band_->hide();
}

void CDrawBasePicView::OnLButtonDown(Qt::KeyboardModifiers, QPoint p) {
  // A left press ends a pending right hold, during which OnMouseMove() ignores moves.
  m_bRightHold = 0;
  m_bButtonDown = 1;
  m_ptPress = m_ptCurrent = p;
  // In Select mode a press on a component mark starts dragging that mark; the release puts the
  // mode back to Select.
  if (ChartToolMode == tool::Select && m_pChart && m_pChart->HitComponentMark(toChart(p)))
    ChartToolMode = tool::DragMarker;
  if (!((ChartToolMode == tool::Pan || ChartToolMode == tool::DragMarker) && m_bMoveLock))
    showBand(QRect(p, QSize(0, 0)));
}

void CDrawBasePicView::OnMouseMove(QPoint p) {
  // Until the hold timer fires, a right press may still be a click for the menu, so its moves are
  // ignored. The timer clears the flag, and from then on the drag is followed.
  if (m_bRightHold) return;
  // Read before the mode can change below, so only a drag that an earlier event made a zoom is
  // dropped at the edge.
  const bool zooming = ChartToolMode == tool::ZoomIn || ChartToolMode == tool::ZoomOut;
  if (m_bButtonDown && zooming && !rect().adjusted(2, 2, -2, -2).contains(p)) {
    // The drag left the view: it is dropped.
    m_bButtonDown = 0;
    ChartToolMode = tool::Select;
    hideBand();
  }
  if (m_pChart && m_rcChart.contains(p) && ChartToolMode != tool::ScanPoint &&
      ChartToolMode != tool::ScanPeak)
    m_pChart->ShowCursorPosition(toChart(p));
  if (m_bButtonDown && !(ChartToolMode == tool::Pan && m_bMoveLock)) {
    // Any other drag becomes a zoom whose direction is chosen afresh at each move: after a press
    // at x 100, a move to 140 means ZoomIn and one to 60 ZoomOut. An equal x counts as ZoomOut.
    if (ChartToolMode != tool::DragMarker)
      ChartToolMode = p.x() > m_ptPress.x() ? tool::ZoomIn : tool::ZoomOut;
    if (ChartToolMode == tool::ZoomIn || ChartToolMode == tool::ZoomOut)
      showBand(QRect(m_ptPress, p));
  }
  // Also kept for a locked pan, which draws no band but needs both points at its release.
  if (m_bButtonDown) m_ptCurrent = p;
}

// Finishes a left press according to the mode: Select picks a peak, DragMarker drops the component
// mark, and the others hand the dragged rectangle to the chart if it is big enough.
void CDrawBasePicView::OnLButtonUp(Qt::KeyboardModifiers mods, QPoint p) {
  // A drag dropped by OnMouseMove() has already cleared the flag, so its release does nothing.
  if (!m_bButtonDown) return;
  const QRect band = QRect(m_ptPress, m_ptCurrent).normalized();
  const bool zooming = ChartToolMode == tool::ZoomIn || ChartToolMode == tool::ZoomOut;
  // Only a zoom needs a minimum size, and in both directions, so that a shaky click does not zoom;
  // a pan may be as flat or narrow as it likes.
  const bool big = !zooming || (band.width() >= kMinZoomBand && band.height() >= kMinZoomBand);
  const bool ctrl = mods & Qt::ControlModifier;
  // Still Select only if no move came between press and release, since OnMouseMove() turns such a
  // drag into a zoom.
  if (ChartToolMode == tool::Select) {
    if (m_pChart) {
      // The chart gets the plot position and the panel the sample index, both taken from the
      // press, so that they refer to the same place.
      m_pChart->SelectPeakAtX(toChart(m_ptPress), ctrl ? 1 : 0);
      if (ResultPane* r = GetAnaResultView()) r->SelectPeakAt(sampleAt(m_ptPress));
    }
  } else if (ChartToolMode == tool::DragMarker) {
    float t = 0;
    // A negative row, as without a chart, leaves the panel's times unchanged.
    const int row = m_pChart ? m_pChart->DropComponentMark(toChart(p), &t) : -1;
    // Reset before the band test below, so that a band shown by the press is hidden as well.
    ChartToolMode = tool::Select;
    if (ResultPane* r = GetAnaResultView(); r && row >= 0) r->SetComponentTime(row, t);
  } else if (big && m_pChart) {
    const Point a = toChart(m_ptPress), b = toChart(m_ptCurrent);
    // Passed from press to end in the drag's own direction, unlike the normalized band of the size
    // test.
    m_pChart->SetZoomRect({a.x, a.y, b.x, b.y});
    m_pChart->update();
  }
  if (ChartToolMode != tool::Pan && ChartToolMode != tool::DragMarker) hideBand();
  // A zoom band is done once released; a locked pan stays until it is switched off.
  if (p == m_ptPress || !big || zooming) {
    // A click in place and a band that was too small come here too, so neither leaves a tool
    // active.
    ChartToolMode = tool::Select;
    refreshCursor();
  }
  m_bButtonDown = 0;
}

// Hands the clicked sample to the result panel. A two-point tool collects its start and end over
// two double clicks, counted in m_nClickCount; otherwise one double click is complete in itself.
void CDrawBasePicView::OnLButtonDblClk(QPoint p) {
  ResultPane* r = GetAnaResultView();
  if (!r || !m_pChart || !m_rcChart.contains(p)) return;
  const int s = sampleAt(p);
  bool restart = true;
  if (ManualToolIndex >= 0 && isTwoPointTool(ManualToolIndex)) {
    restart = false;
    m_pChart->SetTimeMarker(m_nClickCount, s);
    m_pChart->update();
    r->OnPicDblClk(s, m_nClickCount);
    // The first double click sends point 0 and leaves the count at 1; the second sends point 1,
    // brings the count to 2 and so back to 0, and starts the timer that updates the time markers.
    if (++m_nClickCount >= 2) {
      m_nClickCount = 0;
      restart = true;
      setTimer(kMarkerTimer, kMarkerMs);
    }
  } else {
    // Here the second argument is no point number: it is 1 if Control was the last key pressed,
    // with no key released since (see OnKeyUp()).
    r->OnPicDblClk(s, m_nLastKey == Qt::Key_Control ? 1 : 0);
  }
  // A one-point tool used after the first half of a pair discards that half, so the next two-point
  // tool starts with its first point.
  if (ManualToolIndex >= 0 && restart) m_nClickCount = 0;
  if (m_pChart) m_pChart->update();
}

void CDrawBasePicView::OnRButtonDown(QPoint p) {
  m_bButtonDown = 1;
  m_ptPress = m_ptCurrent = p;
  // The press is now undecided: a release before kRightHoldMs opens the menu, while the timer
  // turns it into a pan.
  m_bRightHold = 1;
  setTimer(kRightHoldTimer, kRightHoldMs);
}

void CDrawBasePicView::OnRButtonUp(QPoint) {
  // Stopped first, so that a quick click cannot become a pan after its release.
  killTimer(kRightHoldTimer);
  if (m_bButtonDown) {
    if (ChartToolMode == tool::Pan && m_pChart) {
      // The end point has followed the mouse only since the hold timer fired, as OnMouseMove()
      // ignores earlier moves.
      const Point a = toChart(m_ptPress), b = toChart(m_ptCurrent);
      m_pChart->SetZoomRect({a.x, a.y, b.x, b.y});
      m_pChart->update();
    }
    m_bButtonDown = 0;
  }
  // A right release ends pan mode however it began, by hold, Shift or the menu, and unlocks it.
  if (ChartToolMode == tool::Pan) {
    ChartToolMode = tool::Select;
    m_bMoveLock = 0;
    refreshCursor();
  }
}

void CDrawBasePicView::onTimer(int id) {
  if (id == kRightHoldTimer) {
    // Held long enough: the drag that follows pans the chart.
    m_bRightHold = 0;
    // With m_bRightHold cleared, moves are followed again and the coming release opens no menu.
    ChartToolMode = tool::Pan;
    m_bMoveLock = 1;
    refreshCursor();
    // Stopped on its first tick, as the marker timer is below, so that one start gives one action.
    killTimer(kRightHoldTimer);
  } else if (id == kMarkerTimer) {
    if (m_pChart) {
      m_pChart->ShowTimeMarkers(1);
      m_pChart->update();
    }
    killTimer(kMarkerTimer);
  }
}

void CDrawBasePicView::OnKeyDown(int key) { m_nLastKey = key; }

void CDrawBasePicView::OnKeyUp(int key) {
  if (key == Qt::Key_Shift) {
    // Shift works as a switch on its release: one press and release locks the chart in Pan, the
    // next returns it to Select.
    m_bMoveLock = !m_bMoveLock;
    ChartToolMode = m_bMoveLock ? tool::Pan : tool::Select;
    refreshCursor();
  } else if (key == Qt::Key_Escape) {
    // Escape abandons a half-finished pair, so the next double click gives the first point again.
    m_nClickCount = 0;
    if (m_pChart) {
      m_pChart->ShowTimeMarkers(1);
      m_pChart->update();
    }
  }
  m_nLastKey = 0;
}

// Builds the full list, removes or inserts what depends on the kind of view, and then tidies up.
// The separator pass must come after these changes, and the greying last, so that it covers
// inserted items too.
QMenu* CDrawBasePicView::buildContextMenu() {
  using plat::ui::MenuItem;
  // The text key is "cmd." plus the command's name unless the caller gives another text, as for
  // the copy item.
  auto item = [](Cmd id, std::optional<plat::TextId> text = std::nullopt) {
    std::string key = text ? text->key() : "cmd." + std::string(plat::commandName(id));
    return MenuItem{MenuItem::Kind::Command, id, std::move(key), {}};
  };
  const MenuItem sep{MenuItem::Kind::Separator, Cmd::None, {}, {}};
  const std::vector<MenuItem> items = {item(Cmd::ZoomInX),
                                       item(Cmd::ZoomOutX),
                                       item(Cmd::ZoomInY),
                                       item(Cmd::ZoomOutY),
                                       sep,
                                       item(Cmd::FirstPage),
                                       item(Cmd::PreviousPage),
                                       item(Cmd::NextPage),
                                       item(Cmd::LastPage),
                                       sep,
                                       item(Cmd::FullView),
                                       item(Cmd::FullViewSecondPeak),
                                       item(Cmd::UserRange),
                                       item(Cmd::SetUserAxes),
                                       item(Cmd::UseUserAxes),
                                       sep,
                                       item(Cmd::EditCopy, txt::display::copyChromatogram),
                                       sep,
                                       item(Cmd::HeaderFooter),
                                       sep,
                                       item(Cmd::PdfReport),
                                       sep,
                                       item(Cmd::CloseChartWindow)};
  // A child of this view, but the caller should delete it after use, as OnContextMenu() does;
  // otherwise one more menu would stay with the view at every right click.
  auto* menu = new QMenu(this);
  plat::ui::Menu::fill(menu, items);
  plat::ui::Menu m(menu);
  if (isPicView()) m.removeId(Cmd::HeaderFooter);  // page headers belong to reports
  if (!GetAnaResultView()) {
    // No result panel: no PDF report either (its separator goes with the pass below).
    m.removeId(Cmd::PdfReport);
    if (GetUnit() == "mV") {
      // The last item is the one that closes the window; inserting before it keeps it at the end,
      // set apart by its own separator.
      QAction* last = menu->actions().back();
      QAction* pump = new QAction(plat::ui::qtext(txt::display::pumpAdvanced), menu);
      plat::ui::setCommandId(pump, Cmd::PumpParams);
      menu->insertAction(last, pump);
      menu->insertSeparator(last);
    }
  }
  // Removed items may leave two separators side by side: one is enough.
  const QList<QAction*> acts = menu->actions();
  for (qsizetype i = 1; i < acts.size(); ++i)
    if (acts[i]->isSeparator() && acts[i - 1]->isSeparator()) menu->removeAction(acts[i]);
  // The menu's commands go to the view: what it does not handle, or not now, is greyed.
  for (QAction* a : menu->actions())
    if (const Cmd id = plat::ui::commandIdOf(a); id != Cmd::None)
      a->setEnabled(plat::ui::routeUpdate({this}, id).enabled);
  return menu;
}

void CDrawBasePicView::OnContextMenu(QPoint p) {
  // Still set only if neither the hold timer nor a left press came in between.
  if (!m_bRightHold) return;
  QMenu* menu = buildContextMenu();
  plat::ui::trackPopup(menu, mapToGlobal(p), this);
  // Deletion waits for the event loop, so that the menu is not destroyed while its events are
  // still being handled.
  menu->deleteLater();
}

// ---- commands ------------------------------------------------------------------------------

void CDrawBasePicView::OnMoveTool() {
  if (ChartToolMode == tool::Pan) {
    ChartToolMode = tool::Select;
  } else {
    ChartToolMode = tool::Pan;
    // The lock makes the next drag pan; without it OnMouseMove() would turn the drag into a zoom.
    m_bMoveLock = 1;
  }
  refreshCursor();
}

void CDrawBasePicView::OnManualTool(int id) {
  const int index = id - kFirstManualTool;
  // Choosing the active tool again switches it off; -1 stands for no tool.
  ManualToolIndex = ManualToolIndex == index ? -1 : index;
}

void CDrawBasePicView::OnUndoHandEvent() {
  // Undo also leaves the manual tool, whether or not there is a result panel to undo in.
  ManualToolIndex = -1;
  if (ResultPane* r = GetAnaResultView()) r->UndoHandEvent();
  if (m_pChart) m_pChart->update();
}

// The frame is also the timer's context object, so Qt drops the call if the frame is deleted
// first.
void CDrawBasePicView::OnCloseWindow() {
  // Later, not from inside the menu that asked: closing deletes this view.
  if (plat::ui::ChildFrame* f = frame()) QTimer::singleShot(0, f, [f] { plat::ui::closeFrame(f); });
}

void CDrawBasePicView::OnUseUserAxes() {
  if (!m_pChart) return;
  m_pChart->LoadSettings(2, 1);  // the stored user ranges, the present view kept in the history
  m_pChart->update();
}

// With defaults the page opens in its defaults mode, otherwise with the chart's present ranges. In
// both cases OK applies the page's ranges to this chart, and any other answer changes nothing
// here.
void CDrawBasePicView::OnUserRange(bool defaults) {
  if (!m_pChart) return;
  CUserAxisPage page(true);
  if (defaults)
    page.SetDefaultsMode(true);
  else
    page.SetRanges(m_pChart->m_fXMin, m_pChart->m_fXMax, m_pChart->m_fYMin, m_pChart->m_fYMax);
  if (page.runAlone(this) != plat::ui::IDOK) return;
  // Also forgets the zoom history.
  m_pChart->SetRanges(page.m_fXMin, page.m_fXMax, page.m_fYMin, page.m_fYMax);
  m_pChart->update();
}

void CDrawBasePicView::OnColourSettings() {
  if (!m_pChart) return;
  CColorSetDlg dlg(this);
  if (dlg.doModal() != plat::ui::IDOK) return;
  // The dialog has written the colours to the settings, so the chart gets them by reading those
  // again.
  m_pChart->LoadSettings(1, 1);
  m_pChart->update();
}

void CDrawBasePicView::OnEditCopy() {
  if (m_pChart) m_pChart->CopyPicture(true);
}

// ---- Qt events -----------------------------------------------------------------------------

void CDrawBasePicView::resizeEvent(QResizeEvent* e) {
  View::resizeEvent(e);
  // The chart holds its own margins for the axes: it takes the whole view.
  m_rcChart = rect();
  if (m_pChart) m_pChart->setGeometry(m_rcChart);
}

void CDrawBasePicView::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Key events go to the widget with the focus, and Shift, Escape and Control steer the mouse
  // tools here.
  setFocus();
  if (e->button() == Qt::LeftButton)
    OnLButtonDown(e->modifiers(), p);
  else if (e->button() == Qt::RightButton)
    OnRButtonDown(p);
}

void CDrawBasePicView::mouseMoveEvent(QMouseEvent* e) { OnMouseMove(e->position().toPoint()); }

void CDrawBasePicView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    OnLButtonUp(e->modifiers(), p);
  } else if (e->button() == Qt::RightButton) {
    // Runs before the menu call below: it stops the hold timer but leaves m_bRightHold as it was,
    // which OnContextMenu() then tests.
    OnRButtonUp(p);
    // A quick right click (not held to pan) shows the context menu.
    OnContextMenu(p);
  }
}

void CDrawBasePicView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLButtonDblClk(e->position().toPoint());
}

void CDrawBasePicView::keyPressEvent(QKeyEvent* e) { OnKeyDown(e->key()); }

void CDrawBasePicView::keyReleaseEvent(QKeyEvent* e) {
  // A held key also sends repeated releases; passing these on would switch the Shift lock back and
  // forth.
  if (!e->isAutoRepeat()) OnKeyUp(e->key());
}

void CDrawBasePicView::contextMenuEvent(QContextMenuEvent* e) {
  // The menu comes with the release of a quick right click (OnContextMenu).
  e->accept();
}

}  // namespace kv
