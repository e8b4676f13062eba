/*
 * Makes documents together with their frames, owns the documents in docs_ and takes both down
 * again. openDocumentFile loads or initialises a document, stores it, builds its frame, then runs
 * the views' initial update and onOpened. closeDocument works in two steps: the document leaves
 * docs_ and its frame the tab area at once, while both are deleted later from the event loop.
 */
#include "plat/ui/doc_template.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/view.h"

namespace plat::ui {

DocTemplate::DocTemplate(int id, const QString& docString, MakeDoc makeDoc, MakeFrame makeFrame)
    : id_(id),
      fields_(docString.split(QLatin1Char('\n'))),
      makeDoc_(std::move(makeDoc)),
      makeFrame_(std::move(makeFrame)) {
  while (fields_.size() < 7) fields_ << QString();
}

// Frames are deleted here first, while docs_ still holds their documents.
DocTemplate::~DocTemplate() {
  // Frames in the tab area may have gone with the main window already.
  for (auto& d : docs_)
    if (ChildFrame* f = d->frame()) delete f;
}

QString DocTemplate::docString(Field f) const { return fields_.value(int(f)); }

QString DocTemplate::filterString() const {
  const QString ext = filterExt();
  if (ext.isEmpty()) return {};
  return docString(FilterName) + QLatin1Char('|') + QLatin1Char('*') + ext + QStringLiteral("||");
}

bool DocTemplate::matchesExtension(const QString& path) const {
  const QString ext = filterExt();
  return !ext.isEmpty() && path.endsWith(ext, Qt::CaseInsensitive);
}

Document* DocTemplate::openDocumentFile(const std::optional<QString>& path, bool visible) {
  std::unique_ptr<Document> doc = makeDoc_ ? makeDoc_() : nullptr;
  if (!doc) return nullptr;
  doc->template_ = this;
  if (path) {
    if (!doc->onOpenDocument(*path)) return nullptr;
    doc->setPathName(*path, true);
    if (App* app = App::instance()) app->addOpenFile(doc->openKey());
  } else {
    // Counted before onNewDocument runs, so a failed attempt uses up its number: if 1 fails, the
    // next document gets 2.
    doc->setTitle(docString(FileNewName) + QString::number(++untitledCount_));
    if (!doc->onNewDocument()) return nullptr;
  }
  Document* d = doc.get();
  docs_.push_back(std::move(doc));
  ChildFrame* frame = makeFrame_ ? makeFrame_(*d) : new ChildFrame(d);
  if (!frame) {
    // The frame could not build its panes: the window does not open.
    if (App* app = App::instance(); app && path) app->removeOpenFile(d->openKey());
    docs_.pop_back();
    return nullptr;
  }
  d->frame_ = frame;
  MainFrame* main = App::instance() ? App::instance()->mainFrame() : nullptr;
  if (visible && main) {
    main->mdi()->addChild(frame);
    main->mdi()->activate(frame);
  } else {
    frame->hide();
  }
  // A copy, so a view added or removed during an initial update does not disturb the loop.
  const auto views = d->views();
  for (View* v : views) v->onInitialUpdate();
  onOpened(*d, visible);
  return d;
}

void DocTemplate::onOpened(Document&, bool) {}

std::vector<Document*> DocTemplate::documents() const {
  std::vector<Document*> out;
  for (auto& d : docs_) out.push_back(d.get());
  return out;
}

void DocTemplate::closeDocument(Document* doc) {
  auto it = std::find_if(docs_.begin(), docs_.end(), [doc](auto& d) { return d.get() == doc; });
  if (it == docs_.end()) return;
  std::shared_ptr<Document> owned(std::move(*it));
  // Erased before the close hook runs, so a nested call for the same document finds nothing and
  // returns.
  docs_.erase(it);
  owned->onCloseDocument();
  QPointer<ChildFrame> frame = owned->frame();
  if (frame) {
    if (App* app = App::instance(); app && app->mainFrame())
      app->mainFrame()->mdi()->removeChild(frame);
    frame->hide();
    frame->setParent(nullptr);
  }
  // The shared pointer in the lambda keeps the document alive until its frame is gone. The
  // QPointer turns null if the frame dies earlier, and the delete then does nothing.
  QTimer::singleShot(0, [frame, owned]() mutable {
    delete frame.data();
    owned.reset();
  });
}

void DocTemplate::closeAllDocuments() {
  bool ask = true;
  // With three modified documents and Cancel at the second, the third is not asked about and all
  // three still close.
  for (Document* d : documents()) {
    if (ask && !d->saveModified()) ask = false;  // Cancel ends the questions, not the closing
  }
  // Loops over a copy of the list, since closeDocument erases from docs_.
  for (Document* d : documents()) closeDocument(d);
}

void CMyMultiDocTemplate::onOpened(Document& doc, bool visible) {
  if (visible) return;
  const auto views = doc.views();
  for (View* v : views) sendMsg<Msg::DOCLOADED>(v);
}

}  // namespace plat::ui
