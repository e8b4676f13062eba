#include "app/chrom_frame.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <algorithm>

#include "app/chrom_reports.h"
#include "app/main_frame.h"
#include "app/zelo_doc.h"
#include "display/ui/draw_pic_view.h"
#include "methods/ui/analysis_view.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/window_classes.h"
#include "results/ui/ana_result_view.h"

using namespace plat::ui;

CChildFrame1::CChildFrame1(Document* doc) : ChildFrame(doc, FrameKind::Other) {
  splitter_ = new CMySplitterWnd(Qt::Vertical, this);
  layout()->addWidget(splitter_);
  picView_ = new kv::CDrawPicView;
  resultView_ = new kv::CAnaResultView;
  splitter_->addWidget(picView_);
  splitter_->addWidget(resultView_);
  addView(picView_);
  addView(resultView_);

  picView_->setResultPane(resultView_);
  resultView_->setChart(&picView_->Chart());
  // What the document read goes to both panes: they share its samples.
  if (auto* zelo = dynamic_cast<CZeloDoc*>(doc))
    if (std::shared_ptr<kv::ChromatogramFile> file = zelo->takeChromatogram()) {
      picView_->setChromatogram(file);
      resultView_->setChromatogram(file);
    }

  kv::CAnaResultView::Shell shell;
  shell.autoSaveOnClose = [] { return theMainFrame() && theMainFrame()->IsAutoSaveOnClose(); };
  shell.resultFolder = [] {
    CMainFrame* f = theMainFrame();
    if (!f || f->m_strARDir.empty()) return std::string();
    return plat::fromStored(f->m_strARDir).value_or(plat::gbkToUtf8(f->m_strARDir));
  };
  auto methodTree = []() -> CAnalysisView* {
    CMainFrame* f = theMainFrame();
    return f ? dynamic_cast<CAnalysisView*>(f->workspaceView(CMainFrame::AnalysisTab)) : nullptr;
  };
  shell.methodLibrary = [methodTree]() -> const kv::MethodLibrary* {
    CAnalysisView* tree = methodTree();
    return tree ? &tree->library() : nullptr;
  };
  shell.calibrations = [methodTree] {
    CAnalysisView* tree = methodTree();
    return tree ? tree->calibrations() : std::vector<kv::CalibrationEntry>();
  };
  resultView_->setShell(std::move(shell));

  bindCommands();
  // Commands go to the pane last clicked, as a view becomes active by the mouse; a focus moved
  // by the program (the list takes it when a peak is picked in the chart) changes nothing.
  qApp->installEventFilter(this);
}

CChildFrame1::~CChildFrame1() = default;

void CChildFrame1::bindCommands() {
  // The panel's recalculation, wherever the focus is. Report commands join this table.
  commands()
      .add(Cmd::Reanalyse, [this] { sendCommand(resultView_, Cmd::Reanalyse); })
      .add(Cmd::ExportResultText, [this] { resultView_->ExportResultText(0); })
      .add(Cmd::ExportResultXls, [this] { resultView_->ExportResultXls(); });
  // The chart's commands (the manual tools of the window menu, its exports and filters) reach
  // it also while the result panel is the active pane.
  for (const Cmd id : allCommands())
    if (picView_->commands().handles(id))
      commands().add(
          id, [this, id] { sendCommand(picView_, id); },
          [this, id](CmdUi& ui) { ui = routeUpdate({picView_}, id); });
  kv::bindChromatogramReports(*this,
                              {[this]() -> const kv::ChromDisplay* { return picView_->chart(); },
                               [this]() -> kv::CAnaResult* { return &resultView_->result(); }});
}

bool CChildFrame1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    for (auto* w = static_cast<QWidget*>(watched); w && w != this; w = w->parentWidget()) {
      if (w == picView_) return setActiveView(picView_), false;
      if (w == resultView_) return setActiveView(resultView_), false;
    }
  }
  return ChildFrame::eventFilter(watched, e);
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
  return ChildFrame::canClose();
}

ChildFrame* makeChromatogramFrame(Document& doc) { return new CChildFrame1(&doc); }

void CChildFrame1::onMdiActivate(bool active) {
  if (!active) return;
  resultView_->refreshCalibrations();
  if (CMainFrame* f = theMainFrame())
    f->SetStatusPaneText(2, document() ? document()->pathName() : QString());
}
