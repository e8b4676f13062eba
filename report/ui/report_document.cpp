#include "report/ui/report_document.h"

#include "plat/ui/app.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "report/ui/draw_rpt_view.h"
#include "report/texts.h"

using namespace plat::ui;

namespace kv {

ReportDocument::ReportDocument() : report_(std::make_unique<CDrawRptDoc>()) {
  report_->setHost(this);
  // Save keeps the report under its name (a new one asks for a name); Save As writes it, or a
  // template, under another name and the window goes on with that file.
  commands().add(Cmd::FileSave, [this] { saveAs(false); }).add(Cmd::FileSaveAs, [this] {
    saveAs(true);
  });
}

bool ReportDocument::saveAs(bool askName) {
  const QString before = pathName();
  if (!doSave(pathName(), askName)) return false;
  if (pathName() != before)
    if (App* app = App::instance(); app && app->mainFrame() && frame())
      app->mainFrame()->mdi()->updateTabText(frame());
  return true;
}

ReportDocument::~ReportDocument() { report_->setHost(nullptr); }

std::unique_ptr<Document> ReportDocument::create() { return std::make_unique<ReportDocument>(); }

bool ReportDocument::load(std::string_view bytes) {
  try {
    report_->loadBytes(bytes);
  } catch (const plat::ArchiveError&) {
    return false;  // the open reports it (61697)
  }
  report_->SetModifiedFlag(false);
  return true;
}

std::optional<std::string> ReportDocument::save() const {
  try {
    return report_->saveBytes();
  } catch (const plat::ArchiveError&) {
    return std::nullopt;
  }
}

bool ReportDocument::onSaveDocument(const QString& path) {
  if (!Document::onSaveDocument(path)) return false;
  report_->SetModifiedFlag(false);
  return true;
}

bool ReportDocument::saveModified() {
  if (!report_->saveWithoutAsking()) return Document::saveModified();
  if (!isModified()) return true;
  if (!pathName().isEmpty() && onSaveDocument(pathName())) return true;
  // Never stuck open: the failure goes to the log (unattended) or to the analyst.
  msgBox(qtext(txt::report::saveFailed).arg(pathName()), MB_OK | MB_ICONERROR, {}, IDOK);
  return true;
}

void ReportDocument::updateAllViews(RptViewLink* sender, int hint, void* obj) {
  Document::updateAllViews(dynamic_cast<View*>(sender), hint, obj);
}

void ReportDocument::dropFromSelections(CDrawObj* obj) {
  for (View* v : views())
    if (auto* r = dynamic_cast<CDrawRptView*>(v)) r->DropFromSelection(obj);
}

void ReportDocument::docSizeChanged() {
  for (View* v : views())
    if (auto* r = dynamic_cast<CDrawRptView*>(v)) r->UpdateScrollSizes();
}

}  // namespace kv
