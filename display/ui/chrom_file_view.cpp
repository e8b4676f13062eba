#include "display/ui/chrom_file_view.h"

#include <QVBoxLayout>

#include "plat/ui/command.h"
#include "plat/ui/document.h"

namespace kv {

using plat::ui::Cmd;
using plat::ui::CmdUi;

// The model takes the command numbers as the menus send them; both lists must agree.
static_assert(cmd::XZoomIn == int(Cmd::ZoomInX) && cmd::XZoomOut == int(Cmd::ZoomOutX) &&
              cmd::YZoomIn == int(Cmd::ZoomInY) && cmd::YZoomOut == int(Cmd::ZoomOutY) &&
              cmd::FullView == int(Cmd::FullView) &&
              cmd::FitSecondPeak == int(Cmd::FullViewSecondPeak));
static_assert(cmd::FirstPage == int(Cmd::FirstPage) && cmd::PrevPage == int(Cmd::PreviousPage) &&
              cmd::NextPage == int(Cmd::NextPage) && cmd::LastPage == int(Cmd::LastPage) &&
              cmd::TimeToZero == int(Cmd::TimeToZero));
static_assert(cmd::BaselineToZero == int(Cmd::BaselineToZero) &&
              cmd::Baseline10 == int(Cmd::BaselinePos10) &&
              cmd::Baseline20 == int(Cmd::BaselinePos20) &&
              cmd::Baseline30 == int(Cmd::BaselinePos30) &&
              cmd::Baseline40 == int(Cmd::BaselinePos40) &&
              cmd::Baseline0 == int(Cmd::BaselinePos0));

ChromFileView::ChromFileView() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  chart_ = new CDrawPic(this);
  lay->addWidget(chart_);
  bindCommands();
}

void ChromFileView::bindCommands() {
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
  if (document() && !document()->pathName().isEmpty())
    if (chart_->LoadSrcFile(document()->pathName().toStdString(), nullptr) == 1)
      chart_->OnZoom(cmd::FullView);  // the whole run, not the ranges of the last window
  chart_->update();
}

}  // namespace kv
