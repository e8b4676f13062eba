#pragma once
// The default report made into report objects: the blocks of the default layout, each filled
// with its copy of the report data, appended to a report document.
#include <functional>
#include <memory>

#include "report/default_layout.h"
#include "report/report_doc.h"
#include "report/report_options.h"
#include "report/report_settings.h"
#include "results/report_data.h"

namespace kv {

// The layout's input for a document: its page, orientation and user text and the settings.
DefaultLayoutInput defaultLayoutInput(const CDrawRptDoc& doc, const ReportSettings& settings);

// The object of one block, filled with its copy of the report data (a table also with its
// pages); the user text takes the document's.
std::unique_ptr<CDrawObj> makeReportBlock(const LayoutBlock& b, const CDrawRptDoc& doc,
                                          const ReportData& data, const ReportOptions& options,
                                          const ReportSettings& settings);

// Lays the report out and appends one object per block to `doc`. addPage adds a page to the
// document (and to whatever shows it) whenever the layout needs one more.
DefaultLayout createDefaultReport(CDrawRptDoc& doc, const ReportData& data,
                                  const ReportOptions& options, const ReportSettings& settings,
                                  const std::function<void()>& addPage);

}  // namespace kv
