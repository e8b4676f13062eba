#include "app/acquisition_frame.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/main_frame.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"

using namespace plat::ui;

namespace {

CMainFrame* mainFrame() {
  App* app = App::instance();
  return app ? dynamic_cast<CMainFrame*>(app->mainFrame()) : nullptr;
}

inst::AcqCommand acqCommandOf(Cmd id) {
  return id == Cmd::AcqStart  ? inst::AcqCommand::Start
         : id == Cmd::AcqStop ? inst::AcqCommand::Stop
                              : inst::AcqCommand::Cancel;
}

// Stands in for the acquisition view: counts the samples of the run and shows its state.
class PlaceholderChart : public View, public AcquisitionSink {
 public:
  PlaceholderChart() {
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

}  // namespace

CDblChlChildFrame::CDblChlChildFrame(Document* doc) : ChildFrame(doc, FrameKind::Gathered) {
  commands()
      .addRange(
          Cmd::AcqStart, Cmd::AcqCancel, [this](Cmd id) { OnAcqCommand(id); },
          [this](Cmd id, CmdUi& ui) {
            ui.enable(id == Cmd::AcqStart ? !isAcquiring() : isAcquiring());
          })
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

void CDblChlChildFrame::OnAcqCommand(Cmd id) {
  CMainFrame* main = mainFrame();
  if (!m_bIndependent) {
    if (main) sendMsg<Msg::ACQREQUEST>(main, id);
    return;
  }
  if (main) {
    main->acquisition().runTrendCommand(*this, acqCommandOf(id), main->IsNoStopPrompt());
  } else if (id != Cmd::AcqCancel ||
             msgBoxId(inst::AcquisitionControl::kAskCancel, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    sendAcqCommand(acqCommandOf(id), true, 0);
  }
}

void CDblChlChildFrame::RunStopAtStopTime() {
  if (CMainFrame* main = mainFrame())
    main->acquisition().stopAtStopTime(*this);
  else
    sendAcqCommand(inst::AcqCommand::Stop, true, 0);
}

AcquisitionSink* CDblChlChildFrame::sink() const {
  for (View* v : frameViews())
    if (auto* s = dynamic_cast<AcquisitionSink*>(v)) return s;
  return nullptr;
}

bool CDblChlChildFrame::isScanData() const {
  const AcquisitionSink* s = sink();
  return s && s->isScanData();
}

void CDblChlChildFrame::sendAcqCommand(inst::AcqCommand id, bool notify, int startArg) {
  // The flag changes even when the chart only forgets its file name.
  m_bAcquiring = id == inst::AcqCommand::Start;
  View* chart = nullptr;
  for (View* v : frameViews())
    if (dynamic_cast<AcquisitionSink*>(v)) chart = v;
  if (!chart) return;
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

kv::AcquisitionWindowSetup sinkSetup(const inst::AcquisitionSetup& s) {
  return {s.key, s.title, s.unit, s.samplingMs, s.single, s.raw, s.programMode, s.autoZero};
}

kv::TrendWindowSetup sinkSetup(const inst::TrendSetup& s) {
  return {s.key, s.samplingMs, s.title, s.unit, s.caption};
}

std::function<View*()>& acquisitionViewFactory() {
  static std::function<View*()> make;
  return make;
}

std::function<View*()>& statusViewFactory() {
  static std::function<View*()> make;
  return make;
}

ChildFrame* makeAcquisitionFrame(Document& doc) {
  auto* frame = new CDblChlChildFrame(&doc);
  View* chart = acquisitionViewFactory() ? acquisitionViewFactory()() : nullptr;
  frame->setView(chart ? chart : new PlaceholderChart);
  return frame;
}
