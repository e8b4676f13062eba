/*
 * Builds a status bar from a list of pane descriptions, one label per pane, and adds a progress
 * bar on demand. The descriptions and the labels are kept in step, so one index serves both, and a
 * double-click on a label reports that index. The progress bar is separate from the panes and
 * survives a new setPanes call.
 */
#include "plat/ui/status_bar.h"

#include <QLabel>
#include <algorithm>
#include <QLayout>
#include <QMouseEvent>
#include <QProgressBar>

namespace plat::ui {

namespace {
class PaneLabel : public QLabel {
 public:
  PaneLabel(StatusBar* bar, int index) : QLabel(bar), bar_(bar), index_(index) {}

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (bar_->onPaneDoubleClick) bar_->onPaneDoubleClick(index_);
    QLabel::mouseDoubleClickEvent(e);
  }

 private:
  StatusBar* bar_;
  int index_;
};
}  // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }

void StatusBar::setPanes(const std::vector<StatusPane>& panes) {
  for (QLabel* l : labels_) {
    removeWidget(l);
    delete l;
  }
  labels_.clear();
  panes_ = panes;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    auto* l = new PaneLabel(this, int(i));
    l->setFrameShape(panes[i].noBorder ? QFrame::NoFrame : QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    // Only fixed panes get a width; stretching ones share the room left over through their stretch
    // factor of 1.
    if (!panes[i].stretch) l->setFixedWidth(panes[i].width);
    addPermanentWidget(l, panes[i].stretch ? 1 : 0);
    labels_.push_back(l);
  }
}

void StatusBar::setPaneText(int index, const QString& text) {
  if (index < 0 || index >= paneCount()) return;
  QLabel* l = labels_[std::size_t(index)];
  l->setText(text);
  // A caption (a pane of fixed width without a border) is never narrower than its text, in
  // whatever language and font; a value pane keeps its width.
  const StatusPane& pane = panes_[std::size_t(index)];
  // The declared width is the lower bound, not the current one: with 60 declared, a text needing
  // 85 widens the pane to 85, and a later one needing 40 brings it back to 60.
  if (pane.noBorder && !pane.stretch) l->setFixedWidth(std::max(pane.width, l->sizeHint().width()));
}

void StatusBar::showProgress(const QString& text, int permille) {
  if (!progress_) {
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 1000);
    progress_->setMinimumWidth(260);
    addWidget(progress_, 0);
  }
  progress_->setFormat(text + QStringLiteral(" %p%"));
  // The range of 1000 gives finer steps than the shown percentage: 455 reads as 45%. QProgressBar
  // ignores a value outside its range.
  progress_->setValue(permille);
  if (!progress_->isVisible()) {
    progress_->show();
    // A newly shown widget normally gets its place when the event loop handles the layout request.
    // Activating the layout now lets the repaint below draw it in its proper place.
    if (layout()) layout()->activate();
  }
  progress_->repaint();
}

void StatusBar::hideProgress() {
  // Only hidden, so the next showProgress reuses the same bar.
  if (progress_) progress_->hide();
}

QString StatusBar::paneText(int index) const {
  return index >= 0 && index < paneCount() ? labels_[std::size_t(index)]->text() : QString();
}

}  // namespace plat::ui
