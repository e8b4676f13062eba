#include "report/ui/report_builder.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <QFileInfo>

#include "audit/audit_log.h"
#include "plat/core/files.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/printing.h"
#include "plat/ui/progress.h"
#include "plat/ui/text.h"
#include "report/default_report.h"
#include "report/report_pages.h"
#include "report/template_layout.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/report_dialogs.h"
#include "report/ui/report_document.h"
#include "report/texts.h"

using namespace plat::ui;

namespace kv {

namespace {

// "ReportPictureShow" bits of the report view.
constexpr std::uint32_t kNamedOnly = 1u << 4, kEnglish = 1u << 5, kGroupsInTotal = 1u << 6;

void logLine(std::string_view format, const QString& path) {
  auditLog().LogText(0, plat::fmt(format, toGbk(path)));
}

CDrawRptView* reportViewOf(Document* doc) {
  if (!doc) return nullptr;
  for (View* v : doc->views())
    if (auto* r = dynamic_cast<CDrawRptView*>(v)) return r;
  return nullptr;
}

// The dialog that asks what to do with an existing report: IDOK build anew, kSaveAs build
// under the path it leaves in `path`, anything else open the existing one.
int askExistingReport(QString& path) {
  CRptExistDlg dlg(App::instance() ? App::instance()->mainFrame() : nullptr);
  dlg.SetPath(path);
  const int answer = dlg.doModal();
  path = dlg.GetPath();
  return answer;
}

void layOut(CDrawRptView& view, ReportDocument& doc, const ReportRequest& rq,
            const ReportOptions& options) {
  if (!rq.templatePath.empty()) {
    if (const std::optional<TemplateLayoutMaps> maps = ReadTemplateLayout(rq.templatePath)) {
      BuildTemplateReport(view, doc.report(), *maps, options, rq.settings);
      return;
    }
    logLine("Report template could not be loaded, default layout used[%s]",
            QString::fromStdString(rq.templatePath));
  }
  BuildDefaultReport(view, doc.report(), options, rq.settings);
}

}  // namespace

QString reportPathFor(const QString& chromatogramPath) {
  return chromatogramPath.left(std::max<qsizetype>(0, chromatogramPath.size() - 4)) +
         QStringLiteral(".rpt");
}

void BuildDefaultReport(CDrawRptView& view, CDrawRptDoc& doc, const ReportOptions& options,
                        const ReportSettings& s) {
  // A rebuild replaces what the report held.
  doc.RemoveAllObjects();
  view.ResetPageCount();
  SetEnglishLabels((s.pictureShow & kEnglish) != 0);
  view.SetResultOptions((s.pictureShow & kNamedOnly) ? 1 : 0,
                        (s.pictureShow & kGroupsInTotal) ? 1 : 0);
  view.SetHeadTail(s.head, s.tail);
  view.SetHeadFootFlags(std::int32_t(s.show & 0x200), std::int32_t(s.show & 0x400));
  view.UpdateScrollSizes();
  createDefaultReport(doc, view.reportData(), options, s, [&view] { view.AddPage(); });
  doc.UpdateAllViews(nullptr, HintAll, nullptr);
}

void BuildTemplateReport(CDrawRptView& view, CDrawRptDoc& doc, const TemplateLayoutMaps& maps,
                         const ReportOptions& options, const ReportSettings& s) {
  doc.RemoveAllObjects();
  view.ResetPageCount();
  SetEnglishLabels((s.pictureShow & kEnglish) != 0);
  view.SetResultOptions((s.pictureShow & kNamedOnly) ? 1 : 0,
                        (s.pictureShow & kGroupsInTotal) ? 1 : 0);
  // The template's own header and footer; its show switches stay the document's.
  view.SetHeadTail(maps.head, maps.tail);
  view.UpdateScrollSizes();
  createTemplateReport(doc, maps, view.reportData(), options, s, [&view] { view.AddPage(); });
  doc.UpdateAllViews(nullptr, HintAll, nullptr);
}

void applyReportSettings(CDrawRptView& view, const ReportSettings& before,
                         const ReportSettings& after) {
  ReportDocument* doc = view.GetDocument();
  const ReportSettingsChange change = compareSettings(before, after);
  if (!doc || !change.any()) return;
  CDrawRptDoc& report = doc->report();
  // Only a report built in this session still has the data to be built from.
  if (change.contents && !plat::fs::isExactlyArchive(doc->pathName().toStdString()) &&
      msgBox(txt::report::askRebuild, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // The rebuilt report is shown from its first page.
    view.scrollToPosition({0, 0});
    BuildDefaultReport(view, report, report.GetReportOptions(), after);
  }
  if (change.fonts) {
    report.SetFonts(after.font, after.pageHeadFont, after.fontSize);
    if (change.pageHeadFont) view.SetPageHeadFont(after.pageHeadFont, after.pageHeadSize());
  }
  view.canvas()->update();
}

ReportOutcome makeReport(const ReportRequest& rq) {
  // Nobody waits at an automatic report: what goes wrong (no printer, a failed print or save)
  // is written to the audit trail instead of a box.
  std::optional<Unattended> quiet;
  if (rq.automatic) quiet.emplace();
  App* app = App::instance();
  if (rq.chromatogramPath.isEmpty()) return ReportOutcome::Failed;
  QString path = reportPathFor(rq.chromatogramPath);
  DocTemplate* tmpl = app ? app->templateForPath(path) : nullptr;
  if (!tmpl) return ReportOutcome::Failed;

  // An open report is only brought to the front; it is not built again.
  const QString key = App::canonicalPath(path);
  if (app->isFileOpen(key)) {
    app->activateDocWindow(key, {});
    if (rq.print) {
      CDrawRptView* v = reportViewOf(app->findDocument(key));
      if (!v || !v->OnFilePrint(PrintMode::Direct)) return ReportOutcome::PrintFailed;
    }
    return ReportOutcome::Activated;
  }

  // An empty report file counts as missing.
  bool exists = false;
  if (const QFileInfo fi(path); fi.exists()) {
    if (fi.isFile() && fi.size() == 0)
      QFile::remove(path);
    else
      exists = true;
  }
  if (exists && !rq.automatic) {
    const int answer = rq.askExisting ? rq.askExisting(path) : askExistingReport(path);
    // The earlier report is not deleted: saving the new one replaces it.
    if (answer == IDOK || answer == CRptExistDlg::kSaveAs) exists = false;
  }
  // After a run the report is always built anew.
  if (rq.automatic) exists = false;
  if (exists)
    return tmpl->openDocumentFile(path, true) ? ReportOutcome::Opened : ReportOutcome::Failed;

  auto* doc = dynamic_cast<ReportDocument*>(tmpl->openDocumentFile(std::nullopt, !rq.automatic));
  CDrawRptView* view = reportViewOf(doc);
  if (!doc || !view) return ReportOutcome::Failed;
  app->removeOpenFile(doc->openKey());
  doc->setPathName(path, true);
  app->addOpenFile(doc->openKey());
  // The window's tab shows the report's name, not the name it was created with.
  if (!rq.automatic && app->mainFrame()) sendMsg<Msg::UPDATETABTEXT>(app->mainFrame());

  ReportOptions options;
  if (rq.gather) rq.gather(view->reportData(), options);
  view->SetSignalUnit(options.unit);
  doc->report().SetReportOptions(options);
  layOut(*view, *doc, rq, options);
  busyStep(0.6);

  const bool printed = !rq.print || view->OnFilePrint(PrintMode::Direct);
  busyStep(0.8);
  if (rq.automatic) {
    CDrawRptDoc& report = doc->report();
    if (report.objects().empty() && QFileInfo::exists(path)) {
      // Nothing to show: the earlier report stays as it was.
      logLine("Empty report not saved over the earlier one[%s]", path);
      report.SetModifiedFlag(false);
      doc->setModified(false);
    } else {
      report.SetSaveWithoutAsking();
    }
    if (ChildFrame* f = doc->frame()) closeFrame(f);
  }
  return printed ? ReportOutcome::Built : ReportOutcome::PrintFailed;
}

}  // namespace kv
