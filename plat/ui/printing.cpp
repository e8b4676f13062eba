/*
 * Prints a view page by page on a printer, in a preview or into a PDF file. Both entry points
 * first let the view fill a PrintInfo in onPreparePrinting, then set up the paper and hand over to
 * printViewOn, which holds the page loop. That PrintInfo carries the page range, the orientation
 * and the current page between the loop and the view. Paper and output format must be settled
 * before the loop starts, since the page measures are taken there.
 */
#include "plat/ui/printing.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

#include "plat/ui/dc.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"

namespace plat::ui {

namespace {
// Millimetres are rounded down, so the size told to the view is not larger than what the printer
// can reach: 200.7 mm becomes 200.
void describe(QPrinter& printer, PrintInfo& info) {
  info.dpiX = printer.logicalDpiX();
  info.dpiY = printer.logicalDpiY();
  const QPageLayout layout = printer.pageLayout();
  info.printablePx = layout.paintRectPixels(printer.resolution());
  const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
  info.printableMm = QSize(int(std::floor(mm.width())), int(std::floor(mm.height())));
  info.physicalOffsetPx = info.printablePx.topLeft();
}
}  // namespace

// An inch is 25.4 mm, so one unit is 0.254 mm: 297 mm gives 1169.29, rounded to 1169.
int reportUnitsFromMm(int mm) { return int(std::lround(mm * 1000.0 / 254.0)); }

void setUpPrinter(QPrinter& printer, const PrintInfo& info) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  // Another orientation value leaves the printer's own setting alone.
  if (info.orientation == 1 || info.orientation == 2)
    printer.setPageOrientation(info.orientation == 2 ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait);
}

bool printViewOn(View& view, QPrinter& printer, PrintInfo& info) {
  describe(printer, info);
  bool ok = true;
  {
    Dc dc(&printer);
    // The job did not start, so the view gets neither onBeginPrinting nor onEndPrinting.
    if (!dc.painter().isActive()) return false;
    view.onBeginPrinting(dc, info);
    bool first = true;
    // The range is read after onBeginPrinting, and maxPage again before each page.
    for (info.currentPage = info.minPage; info.currentPage <= info.maxPage; ++info.currentPage) {
      // One Dc serves all pages; the mapping left by the page before is reset so that onPrepareDC
      // starts from the same state.
      dc.setMapMode(MM_TEXT);
      dc.setWindowOrg(0, 0);
      dc.setViewportOrg(0, 0);
      view.onPrepareDC(dc, info);
      // Asked before newPage(), so a view that stops here leaves no blank sheet behind; this end
      // counts as success.
      if (!info.continuePrinting) break;
      // A job begins on its first page, so pages 1 to 3 need two calls of newPage().
      if (!first && !printer.newPage()) {
        ok = false;
        break;
      }
      first = false;
      view.onPrint(dc, info);
    }
    view.onEndPrinting(dc, info);
  }
  // The job ends with the painter; a printer that failed meanwhile says so here.
  return ok && printer.printerState() != QPrinter::Error;
}

namespace {
// The PDF file every print goes into instead of a printer; empty for the printer.
QString printFile() { return QString::fromLocal8Bit(qgetenv("KV7400_PRINT_FILE")); }

// What was printed on: the printer's name, or the file.
QString printerLabel(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                       : printer.printerName();
}
}  // namespace

bool printView(View& view, PrintMode mode) {
  PrintInfo info;
  info.preview = mode == PrintMode::Preview;
  info.direct = mode == PrintMode::Direct || Unattended::active();
  if (!view.onPreparePrinting(info)) return false;
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, info);
  if (info.preview) {
    QPrintPreviewDialog dlg(&printer, &view);
    bool ok = true;
    // The preview may ask for its pages more than once. Each run gets its own copy of info,
    // because the loop changes it, and one failed run keeps the result false.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) {
      PrintInfo page = info;
      ok = printViewOn(view, *p, page) && ok;
    });
    dlg.exec();
    return ok;
  }
  // The file comes first: with one named, neither the dialog nor the check for a default printer
  // is reached.
  if (const QString file = printFile(); !file.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
  } else if (!info.direct) {
    QPrintDialog dlg(&printer, &view);
    if (dlg.exec() != QDialog::Accepted) return false;
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    msgBox(qtext("print.noprinter"), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (printViewOn(view, printer, info)) return true;
  msgBox(qtext("print.failed").arg(printerLabel(printer)), MB_OK | MB_ICONERROR);
  return false;
}

bool printViewToPdf(View& view, const QString& path) {
  PrintInfo info;
  info.direct = true;
  if (!view.onPreparePrinting(info)) return false;
  // The file appears complete or not at all.
  const QString temp = path + QStringLiteral(".part");
  bool ok;
  {
    // The printer lives in this block so that it has finished with the file before the size is
    // checked and the file renamed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp);
    setUpPrinter(printer, info);
    ok = printViewOn(view, printer, info);
  }
  // A missing file has size 0 and fails here like an empty one.
  ok = ok && QFileInfo(temp).size() > 0 &&
       std::rename(temp.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
  if (!ok) QFile::remove(temp);
  return ok;
}

}  // namespace plat::ui
