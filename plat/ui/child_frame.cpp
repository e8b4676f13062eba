#include "plat/ui/child_frame.h"

#include <QVBoxLayout>

#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/view.h"

namespace plat::ui {

ChildFrame::ChildFrame(Document* doc, FrameKind kind) : doc_(doc), kind_(kind) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  commands().add(Cmd::FileClose, this, &ChildFrame::closeFrame);
}

ChildFrame::~ChildFrame() = default;

void ChildFrame::setActiveView(View* v) {
  if (active_ == v) return;
  if (active_) active_->onActivateView(false);
  active_ = v;
  if (active_) active_->onActivateView(true);
}

void ChildFrame::setView(View* v) {
  layout()->addWidget(v);
  addView(v);
}

void ChildFrame::addView(View* v) {
  views_.push_back(v);
  v->attach(doc_);
  if (!active_) active_ = v;
}

QString ChildFrame::tabText() const { return doc_ ? doc_->title() : windowTitle(); }

bool ChildFrame::canClose() { return !doc_ || doc_->saveModified(); }

void ChildFrame::closeFrame() {
  if (!canClose()) return;
  if (doc_ && doc_->docTemplate())
    doc_->docTemplate()->closeDocument(doc_);
  else
    deleteLater();
}

void closeFrame(ChildFrame* frame) { sendCommand(frame, Cmd::FileClose); }

}  // namespace plat::ui
