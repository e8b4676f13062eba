/*
 * Produces the reports, PDF files and result texts of a chromatogram window from its result, its
 * chart's ranges and the main frame's settings. bindChromatogramReports attaches the command and
 * the messages to a frame. Their handlers go through withResult, which uses the result pane's data
 * or computes a result from the file, and then call makeChromatogramReport, ExportPdf or
 * writeResultText. The settings are read from the main frame at each request, so an accepted
 * change in the settings sheet counts from the next report on.
 */
#include "app/chrom_reports.h"

#include <QDir>

#include "app/frame_settings.h"
#include "app/main_frame.h"
#include "display/chrom_display.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/progress.h"
#include "plat/ui/text.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/pdf_export.h"
#include "report/ui/report_sheet.h"
#include "plat/core/folders.h"
#include "results/ana_result.h"
#include "results/result_export.h"

namespace kv {

// Gives a separate copy, which lets runReportSettings compare the values before and after a
// reload. The casts keep a negative number's low 32 bits, so -1 becomes 4294967295.
ReportSettings reportSettingsOf(const MainFrameSettings& f) {
  ReportSettings s;
  s.show = std::uint32_t(f.m_nReportShow);
  s.head = f.m_strReportHead;
  s.tail = f.m_strReportTail;
  s.userDefine = f.m_strReportUserDefine;
  s.udShow = std::uint32_t(f.m_nReportUDShow);
  s.pictureShow = std::uint32_t(f.m_nReportPictureShow);
  s.note = std::uint32_t(f.m_nReportNote);
  s.font = f.m_strReportFont;
  s.pageHeadFont = f.m_strReportPageHeadFont;
  s.fontSize = std::uint32_t(f.m_nReportFontSize);
  s.arShow = std::uint32_t(f.m_nReportARShow);
  s.pfShow = std::uint32_t(f.m_nReportPFShow);
  s.infoShow = std::uint32_t(f.m_nReportInfoShow);
  return s;
}

void runReportSettings(CMainFrame& frame) {
  CReportSheet sheet(62221u, &frame);
  if (sheet.doModal() != plat::ui::IDOK) return;
  // Must be copied before LoadReportSettings refreshes the frame; taken later, the old and new
  // settings would be equal and applyReportSettings would have no difference to work from.
  const ReportSettings before = reportSettingsOf(frame);
  frame.LoadReportSettings();
  // Only a report view in the active window is updated here; with another kind of window in front,
  // just the frame's settings change.
  if (plat::ui::ChildFrame* f = frame.activeChild())
    if (auto* view = dynamic_cast<CDrawRptView*>(f->activeView()))
      applyReportSettings(*view, before, reportSettingsOf(frame));
}

ReportOptions reportOptionsOf(const ChromDisplay& chart) {
  ReportOptions o;
  // The getters write the two flags through int pointers, so they pass through locals and are
  // converted on assignment.
  int scan = 0, zero = 0;
  chart.GetScanInfo(&scan, &o.scanStart, &o.scanEnd, &o.scanStep);
  chart.GetRanges(&o.xMin, &o.xMax, &o.yMin, &o.yMax, &zero, &o.zeroOffset);
  o.scan = scan;
  o.zeroFlag = zero;
  o.unit = chart.m_strUnit;
  return o;
}

ReportOutcome makeChromatogramReport(CAnaResult& result, const ChromDisplay& chart,
                                     const QString& srcPath, bool automatic, bool print,
                                     const ReportSettings& settings) {
  // A long run opened without stored results is not integrated: its report holds no results,
  // which an automatic print says where nobody watches it (the audit trail, stderr).
  if (automatic && print && !result.hasResults()) {
    // Held just for this block, around the one message. The report is still made afterwards,
    // without results.
    plat::ui::Unattended quiet;
    plat::ui::msgBox(plat::ui::qtext("print.noresults").arg(QDir::toNativeSeparators(srcPath)),
                     plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  }
  ReportRequest r;
  r.chromatogramPath = srcPath;
  r.automatic = automatic;
  r.print = print;
  r.settings = settings;
  result.GetTemplatePath(r.templatePath);
  // Runs from within makeReport, when the progress display below already exists. It holds
  // references to result and chart, so both must live until makeReport returns.
  r.gather = [&](ReportData& data, ReportOptions& options) {
    result.GetReportData(data);
    options = reportOptionsOf(chart);
    plat::ui::busyStep(0.3);
  };
  // A long run takes a while to copy, lay out, print and save.
  plat::ui::BusyProgress busy(plat::ui::qtext("report.building"));
  return makeReport(r);
}

int writeResultText(CAnaResult& result, const QString& srcPath, const MainFrameSettings& s) {
  // An empty m_strARDir passes an empty folder to exportTargetOf. Otherwise the stored text is
  // decoded by fromStored, and if that yields nothing its bytes are read as GBK.
  std::string folder;
  if (!s.m_strARDir.empty())
    folder = plat::fromStored(s.m_strARDir).value_or(plat::gbkToUtf8(s.m_strARDir));
  const ExportTarget t = exportTargetOf(srcPath.toStdString(), folder);
  return result.ExportResultText(t.name, t.folder, s.m_bAutoARTxt != 0);
}

void bindChromatogramReports(plat::ui::ChildFrame& frame, ChromatogramPanes panes) {
  using plat::ui::Cmd;
  using plat::ui::Msg;
  // Calls act once or not at all: a missing document, an empty path or a file that fails to load
  // ends quietly. Callers therefore set their failure answer beforehand.
  auto withResult = [&frame, shown = panes.result](auto&& act) {
    plat::ui::Document* doc = frame.document();
    if (!doc || doc->pathName().isEmpty()) return;
    if (CAnaResult* pane = shown ? shown() : nullptr) {
      pane->GetAnalysisRecord();  // takes over what the method pages show
      act(*pane, doc->pathName());
      return;
    }
    // Reached when there is no pane getter or it returns null. This result lives only for the
    // call, so act must not keep a reference to it.
    CAnaResult result;
    if (!result.LoadAndCompute(doc->pathName().toStdString())) return;
    act(result, doc->pathName());
  };
  // Whether the report was made (and printed when asked).
  auto report = [chart = panes.chart, withResult](bool automatic, bool print) {
    const ChromDisplay* display = chart ? chart() : nullptr;
    if (!display) return false;
    const CMainFrame* main = theMainFrame();
    const ReportSettings settings = main ? reportSettingsOf(*main) : ReportSettings{};
    // Remains Failed when withResult never calls the lambda, so a window without a usable file
    // answers false.
    ReportOutcome outcome = ReportOutcome::Failed;
    withResult([&](CAnaResult& result, const QString& path) {
      outcome = makeChromatogramReport(result, *display, path, automatic, print, settings);
    });
    // A report that was made but could not be printed counts as a failure too, so AUTOREPORT
    // answers 0 for it.
    return outcome != ReportOutcome::Failed && outcome != ReportOutcome::PrintFailed;
  };
  // Made on the user's command, so neither automatic nor printed, and the outcome is not passed
  // on.
  frame.commands().add(Cmd::MakeReport, [report] { report(false, false); });
  // Answers 1 when the report was made and, when asked, printed.
  frame.messages().on<Msg::AUTOREPORT>(
      [report](const bool& print) { return report(true, print) ? 1 : 0; });
  frame.messages().on<Msg::EXPORTPDF>([chart = panes.chart, withResult] {
    const ChromDisplay* display = chart ? chart() : nullptr;
    if (!display) return 0;
    // Stays 0 when no result could be had, the same answer as for a missing chart.
    int written = 0;
    withResult([&](CAnaResult& result, const QString& path) {
      PdfRequest rq;
      rq.chromatogramPath = path;
      if (const CMainFrame* main = theMainFrame()) {
        rq.settings = reportSettingsOf(*main);
        if (!main->m_strPDFDir.empty())
          rq.pdfFolder =
              plat::fromStored(main->m_strPDFDir).value_or(plat::gbkToUtf8(main->m_strPDFDir));
      }
      // Refers to the result that withResult supplied, so it is valid only during the ExportPdf
      // call below.
      rq.gather = [&](ReportData& data, ReportOptions& options) {
        result.GetReportData(data);
        options = reportOptionsOf(*display);
      };
      written = ExportPdf(rq);
    });
    return written;
  });
  frame.messages().on<Msg::AUTORESULTTXT>([withResult] {
    if (const CMainFrame* main = theMainFrame())
      withResult(
          [&](CAnaResult& result, const QString& path) { writeResultText(result, path, *main); });
    // The answer does not depend on what writeResultText returns; without a main frame there are
    // no settings and nothing is written.
    return 1;
  });
}

}  // namespace kv
