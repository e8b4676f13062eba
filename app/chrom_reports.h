#pragma once
// The report commands of a chromatogram window: the report on demand (command MakeReport), the
// automatic report after a run or from the "print" start switch (AUTOREPORT) and the automatic
// result text file (AUTORESULTTXT). The window hands over its analysis result and its chart.
#include <QString>
#include <functional>

#include "report/report_settings.h"
#include "report/ui/report_builder.h"

struct MainFrameSettings;
class CMainFrame;
namespace plat::ui {
class ChildFrame;
}

namespace kv {

class CAnaResult;
class ChromDisplay;

// The report settings as the main frame keeps them.
ReportSettings reportSettingsOf(const MainFrameSettings& s);
// The report-settings command: the settings sheet; after OK the frame re-reads its settings and
// the active report takes the change.
void runReportSettings(CMainFrame& frame);

// The scan range, display ranges, zero setting and signal unit of the chromatogram's chart.
ReportOptions reportOptionsOf(const ChromDisplay& chart);

// Makes the chromatogram's report: its data come from `result` (the method pages already taken
// into it), its options from `chart`.
ReportOutcome makeChromatogramReport(CAnaResult& result, const ChromDisplay& chart,
                                     const QString& srcPath, bool automatic, bool print,
                                     const ReportSettings& settings);

// The result text file of the injection options: without a question into the result folder
// (or beside the chromatogram) when AutoARTxt is set, else through the file dialog. 1 written.
int writeResultText(CAnaResult& result, const QString& srcPath, const MainFrameSettings& s);

// What a chromatogram window shows: its chart and the analysis result of its result panel.
// Without a result panel (result unset or null) the result is read from the file each time.
struct ChromatogramPanes {
  std::function<const ChromDisplay*()> chart;
  std::function<CAnaResult*()> result;
};
// The window's report rows: the report command, AUTOREPORT, AUTORESULTTXT and EXPORTPDF.
void bindChromatogramReports(plat::ui::ChildFrame& frame, ChromatogramPanes panes);

}  // namespace kv
