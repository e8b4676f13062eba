/*
 * Fills a view with one chart and passes the window's commands on to it. The constructor creates
 * the chart before it binds the commands, whose handlers use chart_ when they run. The file of the
 * document is loaded once the view is first shown.
 */
#include "display/ui/chrom_file_view.h"

#include <QVBoxLayout>

#include "plat/ui/command.h"
#include "plat/ui/document.h"

namespace kv {

using plat::ui::Cmd;
using plat::ui::CmdUi;

ChromFileView::ChromFileView() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  chart_ = new CDrawPic(this);
  lay->addWidget(chart_);
  bindCommands();
}

void ChromFileView::bindCommands() {
  // Wraps an action so that the chart is repainted after it. The action is captured by value
  // because the handler outlives this function.
  auto redraw = [this](auto&& act) {
    return [this, act](Cmd id) {
      act(int(id));
      chart_->update();
    };
  };
  commands()
      .addRange(Cmd::ZoomInX, Cmd::FullViewSecondPeak,
                redraw([this](int id) { chart_->OnZoom(id); }))
      .addRange(Cmd::FirstPage, Cmd::LastPage, redraw([this](int id) { chart_->OnPage(id); }))
      .add(Cmd::TimeToZero,
           [this] {
             chart_->OnPage(int(Cmd::TimeToZero));
             chart_->update();
           })
      .addRange(Cmd::BaselineToZero, Cmd::BaselinePos0,
                redraw([this](int id) { chart_->OnBaselinePos(id); }))
      // Back, forward and reset of the zoom history, in the model's order.
      .addRange(Cmd::ZoomPrevious, Cmd::ZoomClear,
                redraw([this](int id) { chart_->StepZoom(id - int(Cmd::ZoomPrevious)); }),
                [this](Cmd id, CmdUi& ui) {
                  // The distance from ZoomPrevious is the step number, counted the same way here
                  // as in the action, so a command is enabled for just the step it takes.
                  ui.enable(chart_->CanStepZoom(int(id) - int(Cmd::ZoomPrevious)) != 0);
                })
      .add(Cmd::EditCopy, [this] { chart_->CopyPicture(true); })
      .add(Cmd::ExportText, chart_, &CDrawPic::OnExportText)
      .add(Cmd::MovingAverage, [this] {
        chart_->OnMovingAverage();
        chart_->update();
      });
}

void ChromFileView::onInitialUpdate() {
  View::onInitialUpdate();
  // Without a document or a path the chart stays empty, and the zoom is set only when the load
  // returns 1.
  if (document() && !document()->pathName().isEmpty())
    if (chart_->LoadSrcFile(document()->pathName().toStdString(), nullptr) == 1)
      chart_->OnZoom(cmd::FullView);  // the whole run, not the ranges of the last window
  chart_->update();
}

}  // namespace kv
