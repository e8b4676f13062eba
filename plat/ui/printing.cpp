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

int reportUnitsFromMm(int mm) { return int(std::lround(mm * 1000.0 / 254.0)); }

bool printViewOn(View& view, QPrinter& printer, PrintInfo& info) {
  describe(printer, info);
  Dc dc(&printer);
  if (!dc.painter().isActive()) return false;
  view.onBeginPrinting(dc, info);
  bool first = true;
  for (info.currentPage = info.minPage; info.currentPage <= info.maxPage; ++info.currentPage) {
    dc.setMapMode(MM_TEXT);
    dc.setWindowOrg(0, 0);
    dc.setViewportOrg(0, 0);
    view.onPrepareDC(dc, info);
    if (!info.continuePrinting) break;
    if (!first && !printer.newPage()) {
      view.onEndPrinting(dc, info);
      return false;
    }
    first = false;
    view.onPrint(dc, info);
  }
  view.onEndPrinting(dc, info);
  return true;
}

bool printView(View& view, PrintMode mode) {
  PrintInfo info;
  info.preview = mode == PrintMode::Preview;
  info.direct = mode == PrintMode::Direct || Unattended::active();
  if (!view.onPreparePrinting(info)) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  if (info.preview) {
    QPrintPreviewDialog dlg(&printer, &view);
    bool ok = true;
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) {
      PrintInfo page = info;
      ok = printViewOn(view, *p, page) && ok;
    });
    dlg.exec();
    return ok;
  }
  if (!info.direct) {
    QPrintDialog dlg(&printer, &view);
    if (dlg.exec() != QDialog::Accepted) return false;
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    msgBox(qtext("print.noprinter"), MB_OK | MB_ICONWARNING);
    return false;
  }
  return printViewOn(view, printer, info);
}

bool printViewToPdf(View& view, const QString& path) {
  PrintInfo info;
  info.direct = true;
  if (!view.onPreparePrinting(info)) return false;
  // The file appears complete or not at all.
  const QString temp = path + QStringLiteral(".part");
  bool ok;
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ok = printViewOn(view, printer, info);
  }
  ok = ok && QFileInfo(temp).size() > 0 &&
       std::rename(temp.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
  if (!ok) QFile::remove(temp);
  return ok;
}

}  // namespace plat::ui
