#include "report/ui/pdf_export.h"

#include <QDir>
#include <QImage>
#include <vector>

#include "audit/audit_log.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/dc.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/progress.h"
#include "plat/ui/text.h"
#include "report/draw_scene.h"
#include "report/draw_shapes.h"
#include "report/ui/object_painter.h"
#include "report/ui/scene_painter.h"
#include "report/ui/table_painter.h"
#include "report/texts.h"

using namespace plat::ui;

namespace kv {

namespace {

// The drawing layer's wide vector code may return with the upper halves of the vector
// registers still in use; the plain vector code that follows (copying and packing the strip)
// then runs several times slower until they are cleared.
void leaveWideVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

// Why the file was not written, in the language of the program.
QString failureText(const PdfReportResult& r) {
  switch (r.failure) {
    case PdfFailure::Write:
      return qtext(txt::report::pdfWriteFailed);
    case PdfFailure::OutOfMemory:
      return qtext(txt::report::pdfNoMemory);
    case PdfFailure::Picture:
      return qtext(txt::report::pdfPictureFailed);
    case PdfFailure::Library:
    case PdfFailure::None:
      break;
  }
  return fromUtf8(plat::insertArgs(txt::report::pdfLibraryFailed,
                                   plat::fmt("%04X", unsigned(r.libraryError)),
                                   plat::fmt("%u", unsigned(r.libraryDetail))));
}

// The painter of one object's strips. What a table, a block or a chromatogram paints is worked
// out once for all the strips, and each strip lays out only what reaches into it.
PdfStripPainter stripPainter(std::shared_ptr<const CDrawObj> obj, bool part, int first, int last) {
  if (!obj) return {};
  std::shared_ptr<const PaintList> list;
  std::shared_ptr<const Scene> scene;
  const bool shape =
      dynamic_cast<const CDrawRect*>(obj.get()) || dynamic_cast<const CDrawEdit*>(obj.get());
  if (!shape) {
    if (std::optional<PaintList> l = paintListOf(*obj, part ? first : 0, part ? last : 0))
      list = std::make_shared<const PaintList>(std::move(*l));
    else if (auto* source = dynamic_cast<const SceneSource*>(obj.get()); source && !part)
      scene = std::make_shared<const Scene>(source->BuildScene());
  }
  return [obj, list, scene](std::uint8_t* rgb, int width, int /*height*/, int top, int rows) {
    // Painted on 32-bit pixels, on which the drawing layer sets text several times faster than
    // on the picture's 3-byte ones, in a buffer each thread keeps for its strips.
    thread_local std::vector<std::uint32_t> pixels;
    const std::size_t count = std::size_t(width) * std::size_t(rows);
    pixels.assign(count, 0xFFFFFFFFu);
    {
      QImage img(reinterpret_cast<uchar*>(pixels.data()), width, rows, qsizetype(width) * 4,
                 QImage::Format_RGB32);
      if (img.isNull()) return false;
      Dc dc(&img);
      dc.setViewportOrg(0, -top);
      const RowBand band{top, top + rows - 1};
      if (list)
        paintList(dc, *obj, *list, band);
      else if (scene)
        paintScene(dc, *scene, {0, 0}, obj->fontFace(), band);
      else
        drawObject(dc, *obj);
    }
    leaveWideVectorState();
    for (std::size_t i = 0; i < count; ++i) {
      const QRgb p = pixels[i];
      rgb[3 * i] = std::uint8_t(qRed(p));
      rgb[3 * i + 1] = std::uint8_t(qGreen(p));
      rgb[3 * i + 2] = std::uint8_t(qBlue(p));
    }
    return true;
  };
}

}  // namespace

PdfRenderer pdfRenderer() { return &stripPainter; }

int ExportPdf(const PdfRequest& rq) {
  const PdfTarget target = pdfTargetOf(rq.chromatogramPath.toStdString(), rq.pdfFolder);
  const auto chosen =
      fileDialog(FileDialogMode::Save, fromUtf8(plat::text(txt::report::pdfFileFilter)), "pdf",
                 QString::fromStdString(target.folder), QString::fromStdString(target.proposed),
                 FileDialogFlags::OverwritePrompt);
  if (chosen.empty()) return 0;
  const QString path = chosen.front();
  ReportData data;
  ReportOptions options;
  if (rq.gather) rq.gather(data, options);
  // The pictures take seconds for a long run: painted on a worker thread, with a dialog whose
  // Cancel stops the export before anything is written.
  PdfReportResult r;
  const PdfRenderer render = rq.render ? rq.render : pdfRenderer();
  runWithProgress(qtext(txt::report::pdfWriting).arg(QDir::toNativeSeparators(path)),
                  [&](JobProgress& progress) {
                    r = writePdfReport(path.toStdString(), data, options, rq.settings, render,
                                       [&progress](double fraction) {
                                         progress.set(fraction);
                                         return !progress.cancelled();
                                       });
                  });
  if (r.ok) return 1;
  if (r.cancelled) return 0;
  auditLog().LogText(0, plat::fmt("PDF report not written[%s]: %s", toGbk(path), r.error));
  msgBox(qtext(txt::report::pdfFailed).arg(path, failureText(r)), MB_OK | MB_ICONERROR, {}, IDOK);
  return 0;
}

}  // namespace kv
