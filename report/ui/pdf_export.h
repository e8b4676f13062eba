#pragma once
// The PDF report of a chromatogram window: the save dialog proposes a name beside the
// chromatogram or in the PDF folder, the blocks are painted at ten times the page resolution
// on a worker thread under a progress dialog with Cancel, and a file that cannot be written is
// reported with its path.
#include <QString>
#include <functional>
#include <string>

#include "report/pdf_report.h"

namespace kv {

// Paints report objects into the strips of the export's pictures on the drawing layer (on
// images, so from any thread).
PdfRenderer pdfRenderer();

struct PdfRequest {
  QString chromatogramPath;
  std::string pdfFolder;  // the PDFDir setting (empty: beside the chromatogram)
  ReportSettings settings;
  // Fills the report data and options; called once the file is chosen.
  std::function<void(ReportData&, ReportOptions&)> gather;
  PdfRenderer render;  // empty: pdfRenderer() (tests give their own)
};

// 0 when the dialog or the export was cancelled (nothing written) or the file could not be
// written (the analyst is told), else 1.
int ExportPdf(const PdfRequest& request);

}  // namespace kv
