#include "report/ui/pdf_export.h"

#include <QImage>
#include <cstring>

#include "audit/audit_log.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/dc.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "report/ui/object_painter.h"
#include "report/ui/table_painter.h"

using namespace plat::ui;

namespace kv {

PdfRenderer pdfRenderer() {
  return [](const CDrawObj& obj, bool part, int first, int last, std::uint8_t* rgb, int width,
            int height) {
    // The export's rows are the picture's own memory: 3 bytes a pixel, top row first.
    std::memset(rgb, 0xFF, std::size_t(width) * 3 * std::size_t(height));
    QImage img(rgb, width, height, width * 3, QImage::Format_RGB888);
    if (img.isNull()) return false;
    Dc dc(&img);
    if (part)
      DrawOnPage(dc, obj, first, last);
    else
      drawObject(dc, obj);
    return true;
  };
}

int ExportPdf(const PdfRequest& rq) {
  const PdfTarget target = pdfTargetOf(rq.chromatogramPath.toStdString(), rq.pdfFolder);
  const auto chosen =
      fileDialog(FileDialogMode::Save, fromUtf8(plat::str(62886)), "pdf",
                 QString::fromStdString(target.folder), QString::fromStdString(target.proposed),
                 FileDialogFlags::OverwritePrompt);
  if (chosen.empty()) return 0;
  const QString path = chosen.front();
  ReportData data;
  ReportOptions options;
  if (rq.gather) rq.gather(data, options);
  const PdfReportResult r =
      writePdfReport(path.toStdString(), data, options, rq.settings, pdfRenderer());
  if (r.ok) return 1;
  auditLog().LogText(0, plat::fmt("PDF report not written[%s]: %s", toGbk(path), r.error));
  msgBox(qtext("report.pdf_failed").arg(path, QString::fromStdString(r.error)),
         MB_OK | MB_ICONERROR, {}, IDOK);
  return 0;
}

}  // namespace kv
