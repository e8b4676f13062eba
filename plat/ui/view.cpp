/*
 * Links a widget to a document, reporting each attach, detach and destruction through addView and
 * removeView, and gives painting and printing defaults that derived views override.
 */
#include "plat/ui/view.h"

#include "plat/ui/child_frame.h"
#include "plat/ui/dc.h"
#include "plat/ui/document.h"

namespace plat::ui {

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  if (doc_) doc_->removeView(this);
}

void View::attach(Document* doc) {
  if (doc_ == doc) return;
  if (doc_) doc_->removeView(this);
  doc_ = doc;
  if (doc_) doc_->addView(this);
}

ChildFrame* View::frame() const {
  // The frame may sit several widgets up, so the parent chain is walked, nearest first.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = dynamic_cast<ChildFrame*>(w)) return f;
  return nullptr;
}

void View::onInitialUpdate() { onUpdate(nullptr, 0, nullptr); }
void View::onUpdate(View*, std::intptr_t, void*) { update(); }
void View::onActivateView(bool) {}
CommandTarget* View::commandDelegate() { return nullptr; }

void View::onDraw(Dc&) {}

void View::paintEvent(QPaintEvent*) {
  Dc dc(this);
  onDraw(dc);
}

bool View::onPreparePrinting(PrintInfo&) { return true; }
void View::onBeginPrinting(Dc&, PrintInfo&) {}
// While maxPage is 0xFFFF, page 1 passes and page 2 clears continuePrinting; once a view sets
// maxPage, this default stops nothing.
void View::onPrepareDC(Dc&, PrintInfo& info) {
  // Without a known page count one page prints.
  if (info.maxPage == 0xFFFF && info.currentPage > 1) info.continuePrinting = false;
}
void View::onPrint(Dc&, PrintInfo&) {}
void View::onEndPrinting(Dc&, PrintInfo&) {}

}  // namespace plat::ui
