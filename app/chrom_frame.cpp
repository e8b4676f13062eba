#include "app/chrom_frame.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

#include "app/main_frame.h"
#include "display/ui/chrom_file_view.h"
#include "display/view_options.h"
#include "methods/ui/analysis_view.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/window_classes.h"
#include "results/ui/ana_result_view.h"

using namespace plat::ui;

namespace {

constexpr int kFirstTool = static_cast<int>(Cmd::AddPeak);  // the tools are 40091..40107
constexpr int kLastTool = kFirstTool + 16;

CMainFrame* mainFrame() {
  App* app = App::instance();
  return app ? dynamic_cast<CMainFrame*>(app->mainFrame()) : nullptr;
}

// Tools that act on a range picked with two clicks.
bool isTwoPointTool(int tool) {
  switch (tool) {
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

// The chart of the upper pane. It shows the file at the ranges stored with it, so that the
// result panel, which compares them when it writes, sees what the file holds; only a file
// without ranges is shown whole.
class ChromPicPane : public kv::ChromFileView {
 public:
  void onInitialUpdate() override {
    View::onInitialUpdate();
    kv::CDrawPic& c = chart();
    if (document() && !document()->pathName().isEmpty() &&
        c.LoadSrcFile(document()->pathName().toStdString(), nullptr) == 1 &&
        (c.m_fXMax <= c.m_fXMin || c.m_fYMax <= c.m_fYMin))
      c.OnZoom(kv::cmd::FullView);
    c.update();
  }
};

}  // namespace

CChildFrame1::CChildFrame1(Document* doc) : ChildFrame(doc, FrameKind::Other) {
  splitter_ = new CMySplitterWnd(Qt::Vertical, this);
  layout()->addWidget(splitter_);
  picView_ = new ChromPicPane;
  resultView_ = new kv::CAnaResultView;
  splitter_->addWidget(picView_);
  splitter_->addWidget(resultView_);
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 2);
  addView(picView_);
  addView(resultView_);

  resultView_->setChart(&picView_->chart());
  picView_->chart().installEventFilter(this);

  kv::CAnaResultView::Shell shell;
  shell.autoSaveOnClose = [] { return mainFrame() && mainFrame()->IsAutoSaveOnClose(); };
  shell.methodLibrary = []() -> const kv::MethodLibrary* {
    CMainFrame* f = mainFrame();
    auto* tree =
        f ? dynamic_cast<CAnalysisView*>(f->workspaceView(CMainFrame::AnalysisTab)) : nullptr;
    return tree ? &tree->library() : nullptr;
  };
  resultView_->setShell(std::move(shell));

  bindCommands();
  // Commands go to the pane that has the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QWidget* w = now; w; w = w->parentWidget()) {
      if (w == picView_) return setActiveView(picView_);
      if (w == resultView_) return setActiveView(resultView_);
    }
  });
}

CChildFrame1::~CChildFrame1() = default;

void CChildFrame1::bindCommands() {
  // The panel's commands, wherever the focus is.
  commands()
      .add(Cmd::Reanalyse, [this] { sendCommand(resultView_, Cmd::Reanalyse); })
      .addRange(
          static_cast<Cmd>(kFirstTool), static_cast<Cmd>(kLastTool),
          [this](Cmd id) {
            const int tool = static_cast<int>(id) - kFirstTool;
            kv::ManualToolIndex = kv::ManualToolIndex == tool ? -1 : tool;
            toolClicks_ = 0;
          },
          [](Cmd id, CmdUi& ui) {
            ui.setCheck(kv::ManualToolIndex == static_cast<int>(id) - kFirstTool);
          });
}

bool CChildFrame1::eventFilter(QObject* watched, QEvent* e) {
  if (watched != &picView_->chart()) return ChildFrame::eventFilter(watched, e);
  const bool press = e->type() == QEvent::MouseButtonPress;
  const bool dbl = e->type() == QEvent::MouseButtonDblClick;
  if (!press && !dbl) return false;
  auto* me = static_cast<QMouseEvent*>(e);
  if (me->button() != Qt::LeftButton) return false;
  kv::CDrawPic& chart = picView_->chart();
  const int index = chart.XToSample(chart.toPlot(me->position().toPoint()).x);
  if (press) {
    resultView_->SelectPeakAt(index);
    return false;
  }
  const int tool = kv::ManualToolIndex;
  int click = 0;
  if (isTwoPointTool(tool)) {
    click = toolClicks_;
    toolClicks_ = (toolClicks_ + 1) % 2;
  } else if (tool >= 0) {
    click = (me->modifiers() & Qt::ControlModifier) ? 1 : 0;
  }
  resultView_->OnPicDblClk(index, click);
  return true;
}

void CChildFrame1::showEvent(QShowEvent* e) {
  ChildFrame::showEvent(e);
  if (sized_) return;
  sized_ = true;
  const int h = std::max(height(), 100);
  splitter_->setSizes({h * 3 / 5, h - h * 3 / 5});
}

bool CChildFrame1::canClose() {
  // The result decides whether anything changed and whether to ask.
  resultView_->SaveResult({});
  return true;
}

ChildFrame* makeChromatogramFrame(Document& doc) { return new CChildFrame1(&doc); }
