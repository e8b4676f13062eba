#include "plat/ui/app.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "plat/core/settings.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"
#include "plat/ui/view.h"

namespace plat::ui {

namespace {
App* theApp = nullptr;
}  // namespace

App::App(QString appName) : appName_(std::move(appName)) { theApp = this; }

App::~App() {
  if (theApp == this) theApp = nullptr;
}

App* App::instance() { return theApp; }

void App::setLanguage(plat::Language l) {
  language_ = l;
  installTranslations(l);
}

DocTemplate* App::addTemplate(std::unique_ptr<DocTemplate> t, bool registered) {
  templates_.push_back(std::move(t));
  registered_.push_back(registered);
  return templates_.back().get();
}

std::vector<DocTemplate*> App::registeredTemplates() const {
  std::vector<DocTemplate*> out;
  for (std::size_t i = 0; i < templates_.size(); ++i)
    if (registered_[i]) out.push_back(templates_[i].get());
  return out;
}

std::vector<DocTemplate*> App::allTemplates() const {
  std::vector<DocTemplate*> out;
  for (auto& t : templates_) out.push_back(t.get());
  return out;
}

DocTemplate* App::templateById(int id) const {
  for (auto& t : templates_)
    if (t->id() == id) return t.get();
  return nullptr;
}

DocTemplate* App::templateForPath(const QString& path) const {
  for (DocTemplate* t : registeredTemplates())
    if (t->matchesExtension(path)) return t;
  return nullptr;
}

Document* App::findDocument(const QString& path) const {
  const QString key = canonicalPath(path);
  for (auto& t : templates_)
    for (Document* d : t->documents())
      if (!d->pathName().isEmpty() && d->pathName() == key) return d;
  return nullptr;
}

Document* App::openDocumentFile(const QString& path, bool visible) {
  if (Document* d = findDocument(path)) {
    if (mainFrame_ && d->frame()) mainFrame_->mdi()->activate(d->frame());
    return d;
  }
  DocTemplate* t = templateForPath(path);
  if (!t) {
    // No kind of document has this extension: say so, or that the file is not there at all.
    if (QFileInfo::exists(path))
      reportOpenFailure(path, OpenFailure::WrongFormat);
    else
      reportOpenFailure(path, OpenFailure::Missing);
    return nullptr;
  }
  return t->openDocumentFile(path, visible);
}

QString App::canonicalPath(const QString& path) {
  if (path.isEmpty()) return path;
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool App::isFileOpen(const QString& key) const { return openFiles_.count(key) != 0; }
void App::addOpenFile(const QString& key) {
  if (!key.isEmpty()) openFiles_[key] = 1;
}
void App::removeOpenFile(const QString& key) { openFiles_.erase(key); }

bool App::activateDocWindow(const QString& path, const QString& title) {
  if (!mainFrame_) return false;
  TabbedMdi* mdi = mainFrame_->mdi();
  ChildFrame* start = mdi->activeChild();
  if (!start) return false;
  auto matches = [&](ChildFrame* f) {
    Document* d = f->document();
    if (!d) return false;
    return path.isEmpty() ? d->title() == title : d->pathName() == canonicalPath(path);
  };
  if (matches(start)) return true;
  // One full round at most.
  for (ChildFrame* f = mdi->activateNext(); f && f != start; f = mdi->activateNext())
    if (matches(f)) return true;
  mdi->activate(start);
  return false;
}

void App::closeDocWindow(const QString& path) {
  if (path.isEmpty() || !isFileOpen(path) || !mainFrame_) return;
  for (ChildFrame* f : mainFrame_->mdi()->children())
    if (f->document() && f->document()->pathName() == canonicalPath(path)) {
      sendCommand(f, Cmd::FileClose);
      return;
    }
}

void App::addRecentFile(const QString& path) {
  const QString p = canonicalPath(path);
  if (p.isEmpty()) return;
  recent_.removeAll(p);
  recent_.prepend(p);
  while (recent_.size() > kRecentFiles) recent_.removeLast();
  saveRecentFiles();
}

void App::removeRecentFile(const QString& path) {
  recent_.removeAll(path);
  saveRecentFiles();
}

void App::loadRecentFiles() {
  recent_.clear();
  auto key = plat::reg::openKey(plat::SettingsKeys::recentFiles(appName_.toStdString()),
                                plat::reg::Open::Existing);
  if (!key) return;
  for (int i = 1; i <= kRecentFiles; ++i)
    if (auto v = key->getSz("File" + std::to_string(i)); v && !v->empty()) recent_ << fromGbk(*v);
}

void App::saveRecentFiles() const {
  auto key = plat::reg::openKey(plat::SettingsKeys::recentFiles(appName_.toStdString()),
                                plat::reg::Open::Create);
  if (!key) return;
  for (int i = 1; i <= kRecentFiles; ++i) {
    const std::string name = "File" + std::to_string(i);
    if (i <= recent_.size())
      key->setSz(name, toGbk(recent_[i - 1]));
    else
      key->deleteValue(name);
  }
}

bool App::readPrinterDefaults() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    printerState_ = 0;
    return false;
  }
  QPrinter printer(info);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const int orient = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  const QRectF r = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  applyPrintSetup(orient, int(std::lround(r.width())), int(std::lround(r.height())));
  printerState_ = 1;
  return true;
}

void App::applyPrintSetup(int orientation, int widthMm, int heightMm) {
  paper_.orientation = orientation;
  paper_.widthMm = widthMm;
  paper_.heightMm = heightMm;
}

PrinterPaper App::printerPaper(bool refresh) {
  if (printerState_ == -1 || (printerState_ == 0 && refresh)) readPrinterDefaults();
  return paper_;
}

void App::setPrinterOrientation(int orientation, int) {
  if (orientation == paper_.orientation) return;
  paper_.orientation = orientation;
  std::swap(paper_.widthMm, paper_.heightMm);
}

}  // namespace plat::ui
