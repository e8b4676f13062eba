/*
 * Shows a drawing surface inside a scroll area and hands its painting to the view's onDraw. The
 * surface has the full scroll size and is moved behind the viewport, so onDraw works in
 * whole-surface coordinates and adds no scroll offset.
 */
#include "plat/ui/scroll_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "plat/ui/dc.h"

namespace plat::ui {

namespace {
class Canvas : public QWidget {
 public:
  explicit Canvas(ScrollView* view) : view_(view) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    Dc dc(this);
    view_->onDraw(dc);
  }

 private:
  ScrollView* view_;
};
}  // namespace

ScrollView::ScrollView(QWidget* parent) : View(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  area_ = new QScrollArea(this);
  canvas_ = new Canvas(this);
  area_->setWidget(canvas_);
  // The canvas must keep the size given to setScrollSizes; a resizable widget would be fitted to
  // the viewport instead.
  area_->setWidgetResizable(false);
  lay->addWidget(area_);
  // Every scroll repaints the whole visible part.
  auto repaint = [this] { canvas_->update(); };
  connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
  connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void ScrollView::setScrollSizes(QSize total) { canvas_->resize(total); }
QSize ScrollView::scrollSizes() const { return canvas_->size(); }

QPoint ScrollView::scrollPosition() const {
  return {area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value()};
}

// The scroll bars clamp the values: with a maximum of 600, asking for 800 scrolls to 600.
void ScrollView::scrollToPosition(QPoint p) {
  area_->horizontalScrollBar()->setValue(p.x());
  area_->verticalScrollBar()->setValue(p.y());
}

}  // namespace plat::ui
