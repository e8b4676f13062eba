/*
 * Keeps a document's path, title, modified flag and views, and carries its content between disk
 * and memory. Opening reads the whole file and passes the bytes to load(); saving writes what
 * save() returns. When the user agrees to save, saveModified calls doSave, which picks a target,
 * refuses one that is open elsewhere, writes it and moves the document to a changed path.
 */
#include "plat/ui/document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "plat/core/files.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "plat/ui/texts.h"

namespace plat::ui {

Document::Document() = default;

Document::~Document() {
  // Views may outlive the document, so each is told that it has none.
  for (View* v : views_) v->attach(nullptr);
}

namespace {
// A window already open shows its document's new title on its tab at once.
void showTitle(ChildFrame* frame) {
  // No frame is set while a document is still being opened, so titles given then touch no tab.
  if (frame)
    if (App* app = App::instance(); app && app->mainFrame() && app->mainFrame()->mdi())
      app->mainFrame()->mdi()->updateTabText(frame);
}
}  // namespace

void Document::setTitle(const QString& t) {
  title_ = t;
  showTitle(frame_.data());
}

void Document::setPathName(const QString& path, bool addToRecent) {
  // Kept in canonical form because openElsewhere and doSave compare it with canonical paths.
  path_ = App::canonicalPath(path);
  title_ = QFileInfo(path_).fileName();
  showTitle(frame_.data());
  if (addToRecent && App::instance()) App::instance()->addRecentFile(path_);
}

void Document::addView(View* v) {
  if (v && std::find(views_.begin(), views_.end(), v) == views_.end()) views_.push_back(v);
}

void Document::removeView(View* v) {
  views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end());
}

void Document::updateAllViews(View* sender, std::intptr_t hint, void* obj) {
  // A copy, so a view that joins or leaves during onUpdate does not invalidate the loop.
  const auto views = views_;
  for (View* v : views)
    if (v != sender) v->onUpdate(sender, hint, obj);
}

bool Document::onNewDocument() {
  modified_ = false;
  return true;
}

void reportOpenFailure(const QString& path, OpenFailure why, const QString& detail) {
  QString reason;
  switch (why) {
    case OpenFailure::Missing:
      reason = qtext(txt::ui::fileMissing);
      break;
    case OpenFailure::Unreadable:
      reason = fromUtf8(plat::insertArgs(plat::text(txt::ui::fileUnreadable), toUtf8(detail)));
      break;
    case OpenFailure::WrongFormat:
      reason = qtext(txt::ui::badFileFormat);
      break;
  }
  // The reason first: a long path cut short in the audit trail still says what happened.
  msgBox(reason + QLatin1Char('\n') + QDir::toNativeSeparators(path), MB_OK | MB_ICONERROR);
}

// Looks at the path again to choose the reason: nothing there is Missing, a folder gets EISDIR
// whatever err was, and err 0 leaves the detail empty.
void reportReadFailure(const QString& path, int err) {
  const QFileInfo info(path);
  if (!info.exists()) return reportOpenFailure(path, OpenFailure::Missing);
  if (info.isDir()) err = EISDIR;
  reportOpenFailure(path, OpenFailure::Unreadable,
                    err ? QString::fromLocal8Bit(std::strerror(err)) : QString());
}

bool Document::onOpenDocument(const QString& path) {
  // Cleared so that a failure which sets no errno does not report a stale one.
  errno = 0;
  auto bytes = plat::fs::readFile(path.toStdString());
  if (!bytes) {
    reportReadFailure(path, errno);
    return false;
  }
  if (!load(*bytes)) {
    reportOpenFailure(path, OpenFailure::WrongFormat);
    return false;
  }
  modified_ = false;
  return true;
}

bool Document::onSaveDocument(const QString& path) {
  auto bytes = save();
  if (!bytes || !plat::fs::writeFileAtomic(path.toStdString(), *bytes)) return false;
  modified_ = false;
  return true;
}

void Document::onCloseDocument() {
  if (App::instance()) App::instance()->removeOpenFile(openKey());
}

// True means that closing may go on, not that the changes were written: No and unattended runs
// return it too. False comes from Cancel or a save that did not succeed.
bool Document::saveModified() {
  if (!modified_) return true;
  if (Unattended::active()) return true;  // never asked on unattended paths
  const QString name = title_.isEmpty() ? path_ : title_;
  const QString text =
      fromUtf8(plat::insertArgs(plat::text(txt::ui::saveChangesTo), name.toStdString()));
  switch (msgBox(text, MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDCANCEL:
      return false;
    case IDYES:
      return doSave(path_, false);
    default:
      return true;
  }
}

// The dialog is skipped when a path is given and replace is off. An empty result means it was
// cancelled.
QString Document::saveTarget(const QString& path, bool replace) const {
  if (!path.isEmpty() && !replace) return path;
  QString filter, ext;
  if (template_) {
    filter = template_->filterString();
    ext = template_->filterExt();
  }
  const QString folder = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  const std::vector<QString> chosen = fileDialog(FileDialogMode::Save, filter, ext, folder, title_,
                                                 FileDialogFlags::OverwritePrompt);
  return chosen.empty() ? QString() : chosen.front();
}

bool Document::openElsewhere(const QString& target) const {
  App* app = App::instance();
  const QString key = App::canonicalPath(target);
  // The document's own path is let through, as it can be in the list of open files itself;
  // otherwise a plain save would be refused.
  if (!app || key == path_ || !app->isFileOpen(key)) return false;
  msgBox(qtext(txt::ui::openElsewhere).arg(QDir::toNativeSeparators(key)), MB_OK | MB_ICONWARNING);
  return true;
}

bool Document::doSave(const QString& path, bool replace) {
  const QString target = saveTarget(path, replace);
  if (target.isEmpty() || openElsewhere(target)) return false;
  if (!onSaveDocument(target)) {
    msgBox(qtext(txt::ui::saveFailed), MB_OK | MB_ICONERROR);
    return false;
  }
  // Saving a.txt as b.txt moves the open-file entry: the old key is removed before setPathName
  // changes the path, and the new key is read after it.
  if (App::canonicalPath(target) != path_) {
    if (App::instance()) {
      App::instance()->removeOpenFile(openKey());
      setPathName(target, true);
      App::instance()->addOpenFile(openKey());
    } else {
      setPathName(target, false);
    }
  }
  return true;
}

// Accepts no data, so onOpenDocument reports a wrong format.
bool Document::load(std::string_view) { return false; }
// Yields nothing, so onSaveDocument returns false before it touches the disk.
std::optional<std::string> Document::save() const { return std::nullopt; }

}  // namespace plat::ui
