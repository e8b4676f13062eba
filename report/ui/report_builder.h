#pragma once
// Making the report of a chromatogram: the report beside the ".src" file is opened, or built
// anew from the chromatogram's report data with the template its analysis record names or the
// default layout; after a run it is built,
// printed when asked, saved over the earlier report without a question and closed again.
#include <QString>
#include <functional>
#include <string>

#include "report/report_options.h"
#include "report/report_settings.h"
#include "results/report_data.h"

namespace kv {

class CDrawRptView;
class CDrawRptDoc;
struct TemplateLayoutMaps;

// The chromatogram's report: its path with the last four characters (".src") replaced by
// ".rpt".
QString reportPathFor(const QString& chromatogramPath);

// Builds the default report into a new document shown by `view`, whose report data are set.
// Header, footer, English labels and result options come from the settings.
void BuildDefaultReport(CDrawRptView& view, CDrawRptDoc& doc, const ReportOptions& options,
                        const ReportSettings& settings);

// Builds the report from a template's layout into a new document shown by `view`, whose report
// data are set: every template object gives its block; header and footer are the template's.
void BuildTemplateReport(CDrawRptView& view, CDrawRptDoc& doc, const TemplateLayoutMaps& maps,
                         const ReportOptions& options, const ReportSettings& settings);

// After the report settings changed (from `before` to `after`): a report not yet saved is built
// again with the new contents when the analyst agrees; new fonts apply at once.
void applyReportSettings(CDrawRptView& view, const ReportSettings& before,
                         const ReportSettings& after);

// What the chromatogram window hands to report building.
struct ReportRequest {
  QString chromatogramPath;
  bool automatic = false;  // after a run or by the "print" start switch: nobody is asked
  bool print = false;      // print it too (automatic reports only)
  // The report template the analysis record names; empty for the default layout.
  std::string templatePath;
  ReportSettings settings;  // the program's report settings
  // Fills the report data and options; called only when a report is built.
  std::function<void(ReportData&, ReportOptions&)> gather;
  // Asks what to do with an existing report (on demand only): IDOK builds it anew,
  // CRptExistDlg::kSaveAs builds it under the path left in `path`, anything else opens it.
  // Unset: dialog 269.
  std::function<int(QString& path)> askExisting;
};

enum class ReportOutcome {
  Activated,    // the report was open already: brought to the front (and printed when asked)
  Opened,       // the existing report file was opened unchanged
  Built,        // built anew (automatic: also saved and closed)
  Failed,       // no report document could be made
  PrintFailed,  // built or activated (and saved as asked), but asked to print it did not print
};

// The report command of the chromatogram window and the automatic report after a run.
ReportOutcome makeReport(const ReportRequest& request);

}  // namespace kv
