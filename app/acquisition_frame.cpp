/*
 * Turns start, stop and cancel into messages for a chart view, and hands incoming samples and
 * texts on to it. An acquisition window passes its commands to the main frame, while a trend
 * window is run on its own; either way sendAcqCommand is the step that sets the acquiring flag and
 * tells the chart. The acquisition window adds a splitter with the status panel, and must leave
 * the channel map once, on closing or on destruction. The view factories are consulted while a
 * window is built, so a view plugged in later does not reach windows already open.
 */
#include "app/acquisition_frame.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/audit_view.h"
#include "app/main_frame.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "plat/ui/window_classes.h"

using namespace plat::ui;

namespace {

// Whatever is neither start nor stop becomes Cancel, so callers must pass an id from AcqStart to
// AcqCancel, as the command range in the frame's constructor does.
inst::AcqCommand acqCommandOf(Cmd id) {
  return id == Cmd::AcqStart  ? inst::AcqCommand::Start
         : id == Cmd::AcqStop ? inst::AcqCommand::Stop
                              : inst::AcqCommand::Cancel;
}

// Stands in for the acquisition view: counts the samples of the run and shows its state.
class PlaceholderChart : public View, public AcquisitionSink {
 public:
  PlaceholderChart() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    lay->addWidget(label_);
    messages()
        .on<Msg::ACQSTART>([this](int) {
          running_ = true;
          samples_ = 0;
          show();
        })
        .on<Msg::ACQSTOP>([this] {
          running_ = false;  // a stop always ends the run
          show();
        })
        .on<Msg::CLEARFILENAME>([this] { show(); });
  }
  void configure(const kv::AcquisitionWindowSetup& s) override { scan_ = s.single; }
  void addSample(float, bool) override {
    ++samples_;
    // The label is rewritten at samples 1, 51, 101 and so on, to keep text work out of most
    // samples; a stop shows the exact count.
    if (samples_ % 50 == 1) show();
  }
  bool isScanData() const override { return scan_; }
  void onUpdate(View*, std::intptr_t, void*) override { show(); }

  int samples() const { return samples_; }
  bool running() const { return running_; }

 private:
  void show() {
    label_->setText(QStringLiteral("%1\n%2 %3")
                        .arg(document() ? document()->title() : QString())
                        .arg(samples_)
                        .arg(running_ ? QStringLiteral("•") : QString()));
  }
  QLabel* label_;
  int samples_ = 0;
  bool running_ = false;
  bool scan_ = false;
};

// Stands in for the instrument status panel until one is plugged in.
class PlaceholderStatus : public View {
 public:
  PlaceholderStatus() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
  }
};

}  // namespace

// Start is enabled while no run is on, stop and cancel while one is. The inject commands store
// their offset in the range as the type, so their ids must keep the order standard, sample,
// baseline that m_nInjectType uses.
CDblChlChildFrame::CDblChlChildFrame(Document* doc) : ChildFrame(doc, FrameKind::Gathered) {
  commands()
      .addRange(
          Cmd::AcqStart, Cmd::AcqCancel, [this](Cmd id) { OnAcqCommand(id); },
          [this](Cmd id, CmdUi& ui) {
            // The audit trail shares this frame; a run is not started from it.
            if (dynamic_cast<CAudit_TrailView*>(activeView()))
              ui.enable(false);
            else
              ui.enable(id == Cmd::AcqStart ? !IsAcquiring() : IsAcquiring());
          })
      .add(
          Cmd::Zero, [this] { OnZero(); }, [this](CmdUi& ui) { ui.enable(canZero()); })
      .addRange(
          Cmd::InjectStandard, Cmd::InjectBaseline,
          [this](Cmd id) { m_nInjectType = offsetIn(Cmd::InjectStandard, id); },
          [this](Cmd id, CmdUi& ui) {
            ui.setCheck(offsetIn(Cmd::InjectStandard, id) == m_nInjectType);
          });
  messages().on<Msg::STOPACQ>([this] {
    RunStopAtStopTime();
    return 1;
  });
}

// An acquisition window without a main frame drops the command. A trend window goes through the
// main frame's acquisition control; with no main frame it asks by itself before a cancel, while
// start and stop go straight to its chart.
void CDblChlChildFrame::OnAcqCommand(Cmd id) {
  CMainFrame* main = theMainFrame();
  if (!m_bIndependent) {
    if (main) sendMsg<Msg::ACQREQUEST>(main, id);
    return;
  }
  if (main) {
    main->acquisition().runTrendCommand(*this, acqCommandOf(id), main->IsNoStopPrompt());
  } else if (id != Cmd::AcqCancel ||
             msgBox(inst::AcquisitionControl::kAskCancel, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    sendAcqCommand(acqCommandOf(id), true, 0);
  }
}

void CDblChlChildFrame::RunStopAtStopTime() {
  if (CMainFrame* main = theMainFrame())
    main->acquisition().stopAtStopTime(*this);
  else
    sendAcqCommand(inst::AcqCommand::Stop, true, 0);
}

void CDblChlChildFrame::OnZero() {
  if (AcquisitionSink* s = sink()) s->zeroBaseline(true);
}

bool CDblChlChildFrame::canZero() const {
  // During a run only a baseline run may be zeroed: it would shift a standard's or a sample's
  // peaks.
  return !IsAcquiring() || m_nInjectType == 2;
}

// Picks the flag that SetAcquiring and IsAcquiring work on, and is asked afresh on each call. True
// implies a main frame, which is why those two use the pointer without a test.
bool CDblChlChildFrame::sharesFlag() const {
  if (m_bIndependent) return false;
  CMainFrame* main = theMainFrame();
  return main && main->IsDetStart();
}

void CDblChlChildFrame::SetAcquiring(bool on) {
  if (sharesFlag())
    theMainFrame()->SetChannelsAcquiring(on);
  else
    m_bAcquiring = on;
}

bool CDblChlChildFrame::IsAcquiring() const {
  return sharesFlag() ? theMainFrame()->GetChannelsAcquiring() : m_bAcquiring;
}

View* CDblChlChildFrame::GetChartView() const {
  // A found view is kept for later calls but a failed search is not, so a chart added afterwards
  // is still found.
  if (!m_pChartView)
    for (View* v : frameViews())
      if (dynamic_cast<AcquisitionSink*>(v)) {
        m_pChartView = v;
        break;
      }
  return m_pChartView;
}

// GetChartView is virtual, so an acquisition window answers with its own upper pane. The result is
// null when the chart is missing or is no AcquisitionSink, and callers must test it.
AcquisitionSink* CDblChlChildFrame::sink() const {
  return dynamic_cast<AcquisitionSink*>(GetChartView());
}

void CDblChlChildFrame::unregisterChannel() {
  CMainFrame* main = theMainFrame();
  if (!main) return;
  if (!m_bIndependent) main->ClearChannelsAcquiring();
  // Device id 0 is taken as having no entry in the map. Trend windows can have one too, so the
  // removal does not depend on the kind of window.
  if (m_nDeviceId != 0) main->RemoveChannelWindow(m_nDeviceId, this);
}

bool CDblChlChildFrame::isScanData() const {
  const AcquisitionSink* s = sink();
  return s && s->isScanData();
}

void CDblChlChildFrame::sendAcqCommand(inst::AcqCommand id, bool notify, int startArg) {
  // The flag changes even when the chart only forgets its file name.
  SetAcquiring(id == inst::AcqCommand::Start);
  View* chart = GetChartView();
  if (!chart) return;
  // Without notify the chart is told to forget its file name, whichever command came. Otherwise
  // start carries startArg, while stop and cancel share one message whose argument is true for
  // cancel.
  if (!notify)
    sendMsg<Msg::CLEARFILENAME>(chart);
  else if (id == inst::AcqCommand::Start)
    sendMsg<Msg::ACQSTART>(chart, startArg);
  else
    sendMsg<Msg::ACQSTOP>(chart, id == inst::AcqCommand::Cancel);
}

inst::StatusPanel* CDblChlChildFrame::statusPanel() {
  if (m_bIndependent) return nullptr;
  for (View* v : frameViews())
    if (auto* p = dynamic_cast<inst::StatusPanel*>(v)) return p;
  return nullptr;
}

// This and the forwards below look up the sink on each call and drop the value when there is none.
void CDblChlChildFrame::addSample(float value, bool chromatogram) {
  if (AcquisitionSink* s = sink()) s->addSample(value, chromatogram);
}
void CDblChlChildFrame::setProgramCompensation(bool mode2) {
  if (AcquisitionSink* s = sink()) s->setProgramCompensation(mode2);
}
void CDblChlChildFrame::setCaption(const std::string& text) {
  if (AcquisitionSink* s = sink()) s->setCaption(text);
}
void CDblChlChildFrame::addBlankPoint(float v) {
  if (AcquisitionSink* s = sink()) s->addBlankPoint(v);
}
void CDblChlChildFrame::setChannelText(const std::string& text) {
  if (AcquisitionSink* s = sink()) s->setChannelText(text);
}
void CDblChlChildFrame::setStopTime(float minutes) {
  if (AcquisitionSink* s = sink()) s->setStopTime(minutes);
}

// Returned by reference so that plugging in a view is a plain assignment. The function is empty
// until then, so it must be tested before it is called.
std::function<View*()>& acquisitionViewFactory() {
  static std::function<View*()> make;
  return make;
}

std::function<View*(View* chart)>& statusViewFactory() {
  static std::function<View*(View * chart)> make;
  return make;
}

View* makeChartView() {
  return acquisitionViewFactory() ? acquisitionViewFactory()() : new PlaceholderChart;
}

// ---- the acquisition window ----

CChildFrame6::CChildFrame6(Document* doc) : CDblChlChildFrame(doc) {
  m_wndSplitter = new CMySplitterWnd(Qt::Vertical, this);
  layout()->addWidget(m_wndSplitter);
  m_pChart = makeChartView();
  m_pStatus = statusViewFactory() ? statusViewFactory()(m_pChart) : new PlaceholderStatus;
  // The splitter has not taken over the panes yet, so they are deleted here; deleting a null one
  // does nothing.
  if (!m_pChart || !m_pStatus) {
    // A window without both panes does not open; it was never registered either.
    delete m_pChart;
    delete m_pStatus;
    m_pChart = m_pStatus = nullptr;
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    m_bUnregistered = true;
    return;
  }
  m_wndSplitter->addWidget(m_pChart);
  m_wndSplitter->addWidget(m_pStatus);
  // A resize the frame does not lay out itself goes to the chart.
  m_wndSplitter->setStretchFactor(0, 1);
  m_wndSplitter->setStretchFactor(1, 0);
  addView(m_pChart);
  addView(m_pStatus);
  setActiveView(m_pChart);
  // Set last, because resizing, applying rows and toggling the panel do nothing until both panes
  // are in the splitter. ok() reports the same flag.
  m_bSplitterReady = true;

  commands().add(
      Cmd::ViewInstStatus, [this] { OnViewStatus(); },
      [this](CmdUi& ui) {
        ui.enable(m_bSplitterReady);
        ui.setCheck(m_panes.statusShown());
      });
  // Print preview of an acquisition window shows the run recorded so far; the chart view
  // never sees the command.
  firstCommands().commands().add(
      Cmd::FilePrintPreview,
      [this] {
        if (AcquisitionSink* s = sink()) s->previewRun();
      },
      [this](CmdUi& ui) { ui.enable(sink() && sink()->isRunning()); });
  messages().on<Msg::SPLITTERMOVED>([this] {
    const QList<int> sizes = m_wndSplitter->sizes();
    m_panes.splitterMoved(sizes.value(0), sizes.value(1));
    return 1;
  });
}

CChildFrame6::~CChildFrame6() {
  // A frame destroyed without a granted canClose still has to leave the channel map.
  if (!m_bUnregistered) unregisterChannel();
}

void CChildFrame6::applyRows(const RowHeights& rows) {
  if (!m_bSplitterReady) return;
  // A hidden panel takes no room and shows no bar.
  m_pStatus->setVisible(m_panes.statusShown());
  m_wndSplitter->refresh();  // the panel's bar goes with it now, not at the next layout
  m_wndSplitter->setRowHeights(rows.row0, rows.row1);
}

void CChildFrame6::resizeEvent(QResizeEvent* e) {
  CDblChlChildFrame::resizeEvent(e);
  if (!m_bSplitterReady) return;
  // No value means there are no new heights to apply, and the splitter stays as it is.
  if (const auto rows = m_panes.onSize(e->size().height())) applyRows(*rows);
}

void CChildFrame6::OnViewStatus() {
  if (!m_bSplitterReady) return;
  applyRows(m_panes.toggleStatus(height()));
}

bool CChildFrame6::canClose() {
  // Any run counts, not only this window's: the windows share the instrument.
  CMainFrame* main = theMainFrame();
  if (main && main->IsAnyChannelAcquiring() &&
      msgBox(inst::AcquisitionControl::kAskCancel, MB_YESNO | MB_ICONQUESTION, {}, IDYES) != IDYES)
    return false;
  // The base class can still refuse, so it is asked before unregistering: a window that stays open
  // must keep its place in the channel map. The flag set below then keeps the destructor from
  // unregistering twice.
  if (!CDblChlChildFrame::canClose()) return false;
  unregisterChannel();
  m_bUnregistered = true;
  return true;
}

void CChildFrame6::onMdiActivate(bool active) {
  if (!active) return;
  // Only the window being activated writes the pane: its run's file name, or blank without a sink,
  // so no other window's name is left standing.
  if (CMainFrame* main = theMainFrame())
    main->SetStatusPaneText(2, sink() ? QString::fromStdString(sink()->runFileName()) : QString());
}

ChildFrame* makeAcquisitionFrame(Document& doc) {
  auto frame = std::make_unique<CChildFrame6>(&doc);
  // The unique_ptr deletes a frame that lacks a pane; on success the caller receives the raw
  // pointer.
  if (!frame->ok()) return nullptr;
  return frame.release();
}
