/*
 * Lays out the switched-on blocks of a report from top to bottom, has them painted as pictures and
 * writes them as one PDF. writePdfReport() builds a PdfReport and calls run(), a chain that ends
 * at the first step to return false. blocks() moves the cursor y_ down the page while place()
 * queues a painter and a placement for each picture; paintPictures() then deflates the queue on
 * several threads, drawPictures() puts the results on their pages, and the file is saved last.
 * These steps share y_, the current page of pdf_ and out_, so a page must exist before a block is
 * measured or placed. PdfNeedNewPage() and PdfPaginateTable() hold the page-break arithmetic and
 * work on numbers alone.
 */
#include "report/pdf_report.h"

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "data/text_lists.h"
#include "report/default_report.h"
#include "report/draw_adjust_curve.h"
#include "report/draw_ar.h"
#include "report/draw_perform.h"
#include "report/draw_shapes.h"
#include "report/draw_zf_info.h"
#include "report/pdf_document.h"
#include "report/report_pages.h"
#include "results/result_export.h"

namespace kv {

namespace {

constexpr int kPixelsPerPoint = 10;
constexpr int kBlockWidth = 540;  // points; 5400 pixels
// Blocks span 30 to 570 (30 + 540) on a page 595 points wide; widening them means changing both
// constants together.
constexpr int kLeft = 30;
// Used at both ends: a new page's cursor starts this far below the top edge, and blocks are kept
// above this height at the bottom.
constexpr int kMargin = 50;
constexpr int kSummaryRowPoints = 420;
// Bits of ReportSettings::pictureShow. kNamedOnly acts twice: PdfShownPeaks() filters the list by
// it, except for a scan, and the result and performance tables are told of it as well.
constexpr std::uint32_t kNamedOnly = 1u << 4, kGroupsInTotal = 1u << 6;

// One table's part in the rule shared by the three tables.
struct TableKind {
  ReportBlock block;
  int headerRows;
  bool plusOne;    // a totals row
  int extraLater;  // rows added to each later part's height
};

class PdfReport {
 public:
  PdfReport(const ReportData& data, const ReportOptions& options, const ReportSettings& settings,
            const PdfRenderer& render, const std::function<bool(double)>& progress, int threads)
      : d_(data),
        o_(options),
        s_(settings),
        render_(render),
        progress_(progress),
        threads_(threads) {
    // Filtered once, because the row counts given to table() and the lists given to the table
    // objects must agree: the row ranges of the parts index into this list.
    shown_ = PdfShownPeaks(d_.peaks, s_.pictureShow, o_.scan != 0);
  }

  PdfReportResult run(const std::string& path) {
    // The order matters: drawing needs the deflated bytes, and goOn() is asked just before save(),
    // so a refusal still leaves no file.
    if (pdf_.ok() && blocks() && paintPictures() && drawPictures() && goOn() && pdf_.save(path)) {
      out_.ok = true;
      out_.pages = pdf_.pageCount();
    } else if (!out_.cancelled && out_.failure == PdfFailure::None) {
      // Reached when no step recorded its own reason. A document that is not ok without a library
      // error number has no handle, which is reported as lack of memory; after that a failed write
      // takes precedence over a library error.
      out_.failure = !pdf_.ok() && pdf_.errorNo() == 0 ? PdfFailure::OutOfMemory
                     : pdf_.writeFailed()              ? PdfFailure::Write
                                                       : PdfFailure::Library;
      out_.libraryError = pdf_.errorNo();
      out_.libraryDetail = pdf_.detailNo();
      out_.error = pdf_.errorText();
    }
    if (!out_.ok) out_.pages = 0;
    // Moves the result out, so an object is good for one run.
    return std::move(out_);
  }

 private:
  bool show(std::uint32_t bit) const { return (s_.show & bit) != 0; }

  bool failed(PdfFailure why, const char* error) {
    out_.failure = why;
    out_.error = error;
    return false;
  }

  // Whether the export is still wanted.
  bool goOn() {
    // An empty progress function counts as consent. This call comes from the exporting thread,
    // after the painting threads have been joined.
    if (!progress_ || progress_(1.0)) return true;
    out_.cancelled = true;
    return false;
  }

  bool paintPictures() {
    switch (makePdfPictures(pictures_, threads_, progress_)) {
      case PdfPicturesOutcome::Made:
        return true;
      case PdfPicturesOutcome::Stopped:
        // Marked as cancelled with failure left at None, so that run() does not go on to report a
        // library error for a stop the user asked for.
        out_.cancelled = true;
        return false;
      case PdfPicturesOutcome::OutOfMemory:
        return failed(PdfFailure::OutOfMemory, "out of memory");
      case PdfPicturesOutcome::PaintFailed:
      case PdfPicturesOutcome::DeflateFailed:
        break;
    }
    return failed(PdfFailure::Picture, "the block picture could not be made");
  }

  // Each picture onto its page, its bytes let go of once the document holds them.
  bool drawPictures() {
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      PdfPicture& pic = pictures_[i];
      // pictures_ and out_.placed run in parallel, entry for entry. Placements count pages from 1
      // and the document from 0, hence the subtraction below.
      const PdfPlacement& at = out_.placed[i];
      if (!pdf_.drawDeflatedRgbImage(at.page - 1, pic.deflated, pic.width, pic.height, kLeft, at.y,
                                     kBlockWidth, at.height))
        return false;
      pic = PdfPicture{};
    }
    return true;
  }

  bool blocks() {
    if (!addPage()) return false;
    const bool userFirst = show(show_bit::UserText) && s_.udShow == 0;
    const bool userLast = show(show_bit::UserText) && s_.udShow == 1;
    if (userFirst && !userText()) return false;
    if (show(show_bit::SampleInfo)) {
      auto o = makeReportBlock(block(ReportBlock::SampleInfo, 170), doc_, d_, o_, s_);
      if (!tested(170) || !place(std::move(o), ReportBlock::SampleInfo, 170)) return false;
      y_ -= 10;
    }
    if (show(show_bit::Experiment)) {
      // Right under the sample block: its 10 below are taken back.
      if (show(show_bit::SampleInfo)) y_ += 10;
      const int h = summaryHeight();
      auto o = makeReportBlock(block(ReportBlock::Experiment, h), doc_, d_, o_, s_);
      if (!tested(h) || !place(std::move(o), ReportBlock::Experiment, h)) return false;
      y_ -= 20;
    }
    if (show(show_bit::Instrument)) {
      const int h = InstInfoHeight(d_.instrument);
      auto o = makeReportBlock(block(ReportBlock::Instrument, h), doc_, d_, o_, s_);
      if (!tested(h) || !place(std::move(o), ReportBlock::Instrument, h)) return false;
      y_ -= 10;
    }
    if (show(show_bit::Chromatogram)) {
      int h = 300;
      // May reduce h, so it has to come before the block is made. With y_ at 330 the chart would
      // end at 30; h becomes 280 and it ends at 50. With y_ at 290 it would end below 0 and moves
      // to a new page at its full 300.
      if (PdfNeedNewPage(y_, h, true) && !addPage()) return false;
      auto o = makeReportBlock(block(ReportBlock::Chromatogram, h), doc_, d_, o_, s_);
      if (!place(std::move(o), ReportBlock::Chromatogram, h)) return false;
      y_ -= 10;
    }
    if (show(show_bit::Results)) {
      if (!table({ReportBlock::Results, 2, true, 1}, int(shown_.size() + d_.groups.size())))
        return false;
      y_ -= 20;
    }
    if (show(show_bit::Components)) {
      if (!table({ReportBlock::Components, 1, false, 0}, int(d_.components.size()))) return false;
      y_ -= 20;
    }
    if (show(show_bit::Integration)) {
      auto o = makeReportBlock(block(ReportBlock::Integration, 130), doc_, d_, o_, s_);
      if (!tested(130) || !place(std::move(o), ReportBlock::Integration, 130)) return false;
      y_ -= 10;
    }
    if (show(show_bit::Quantitation)) {
      auto o = makeReportBlock(block(ReportBlock::Quantitation, 70), doc_, d_, o_, s_);
      if (!tested(70) || !place(std::move(o), ReportBlock::Quantitation, 70)) return false;
      y_ -= 10;
    }
    if (show(show_bit::Performance) &&
        !table({ReportBlock::Performance, 2, false, 0}, int(shown_.size())))
      return false;
    if (show(show_bit::CalibrationCurves)) {
      const AdjustCurveData& cal = d_.curves;
      for (std::size_t i = 0; i < cal.names.size(); ++i) {
        if (!tested(250)) return false;
        // The space is taken before the curve is looked up, so a name without a curve or points
        // leaves a gap of 250. For a curve that exists the 250 is given back below, because
        // place() subtracts the height itself.
        y_ -= 250;
        auto it = cal.curves.find(cal.names[i]);
        if (it == cal.curves.end() || it->second.points.empty()) continue;  // left empty
        LayoutBlock b = block(ReportBlock::CalibrationCurve, 250);
        b.curve = i;
        auto o = makeReportBlock(b, doc_, d_, o_, s_);
        y_ += 250;
        if (!place(std::move(o), ReportBlock::CalibrationCurve, 250)) return false;
        y_ -= 10;
      }
    }
    if (userLast && !userText()) return false;
    return true;
  }

  // The page header and footer are text; all further text on the page is 12 points.
  bool addPage() {
    if (!pdf_.addPage()) return false;
    ph_ = pdf_.pageHeight();
    pw_ = pdf_.pageWidth();
    // On A4 this is 841 - 50 = 791. Whatever was left of the previous page is given up.
    y_ = ph_ - kMargin;
    // The texts the printed report shows, its own when the settings leave them empty.
    if (show(show_bit::Header)) {
      pdf_.setFontSize(20);
      pdf_.textRect(30, ph_ - 10, pw_ - 30, ph_ - 30, pageHeadText(s_.head));
      pdf_.line(30, ph_ - 30, pw_ - 30, ph_ - 30, 0.8);
    }
    // Needed even without a footer: summaryHeight() measures text at the document's current size,
    // which the header has just set to 20.
    pdf_.setFontSize(12);
    if (show(show_bit::Footer)) pdf_.textRect(30, 20, pw_ - 30, 0, pageFootText(s_.tail));
    return pdf_.ok();
  }

  // A block that does not end at or above the margin starts a new page.
  bool tested(int h) {
    int shrunk = h;
    return !PdfNeedNewPage(y_, shrunk, false) || addPage();
  }

  static LayoutBlock block(ReportBlock kind, int h) {
    // The rectangle is in pixels at the origin, as the painter expects; the position on the page
    // is kept apart in y_. A height of 170 points gives 5400 x 1700.
    return LayoutBlock{
        kind, RptRect{0, 0, kBlockWidth * kPixelsPerPoint, h * kPixelsPerPoint}, {}, 0};
  }

  bool userText() {
    const int h = 20 * CountTextLines(s_.userDefine);
    auto o = std::make_unique<CDrawUD>(block(ReportBlock::UserText, h).rect);
    o->SetContent(s_.userDefine);
    if (!tested(h) || !place(std::move(o), ReportBlock::UserText, h)) return false;
    y_ -= 10;
    return true;
  }

  // The summary's rows of 420 points, one more for every line break.
  int summaryHeight() {
    const plat::gbk text = plat::getField(d_.experiment.text);
    // Measured with the PDF's own font, so it relies on addPage() having set the size. A row takes
    // 20 points.
    return wrappedRowCount(text, kSummaryRowPoints,
                           [this](std::string_view s) { return pdf_.textWidth(plat::gbk(s)); }) *
           20;
  }

  std::unique_ptr<CDrawObj> tableObject(ReportBlock kind, int h) const {
    const RptRect r = block(kind, h).rect;
    switch (kind) {
      case ReportBlock::Results: {
        auto o = std::make_unique<CDrawAR>(r, 0);
        o->SetSignalUnit(o_.unit);
        o->SetRowOptions((s_.pictureShow & kNamedOnly) ? 1 : 0,
                         (s_.pictureShow & kGroupsInTotal) ? 1 : 0);
        o->SetResultLists(shown_, d_.groups);
        // Clamped before narrowing: 300 becomes 255, where a plain cast would wrap to 44.
        o->SetQuantMethod(std::uint8_t(std::clamp(d_.sampleInfo.quantMethod, 0, 255)));
        // The mask keeps the low 15 bits, so the column set stays non-negative as a 16-bit number.
        o->SetColumns(d_.quantitation.concUnit, std::int16_t(s_.arShow & 0x7FFF));
        return o;
      }
      case ReportBlock::Components: {
        auto o = std::make_unique<CDrawZFInfo>(r, 0);
        o->SetComponents(d_.components);
        return o;
      }
      default: {
        auto o = std::make_unique<CDrawPerform>(r, 0);
        o->SetNamedOnly((s_.pictureShow & kNamedOnly) ? 1 : 0);
        o->SetResults(shown_, std::int16_t(s_.pfShow & 0x7FFF));
        return o;
      }
    }
  }

  bool table(const TableKind& k, int n) {
    // A height of 0 asks only whether the cursor is still above the margin; the split over pages
    // is worked out below.
    if (!tested(0)) return false;
    const int r = k.headerRows;
    int H = ((n == 0 ? 10 : n) + r) * 20 + 30;
    int first = 0, per = 0, pageNo = 1;
    // Turns the upward y_ into a distance from the page's top, with the 30 points that H adds to
    // its rows. On a new page this is 841 - 761 = 80.
    int top = ph_ - (y_ - 30);
    const int saved = top;
    const int P = PdfPaginateTable(top, first, per, pageNo, n, r, k.plusOne, pw_, ph_);
    // A moved top means that no row fitted here, so the table's first part opens a new page.
    if (top != saved && !addPage()) return false;
    if (P > 1)
      H = (first + r) * 20 + 30;
    else if (k.block == ReportBlock::Results)
      H += 20;
    H += 2;
    if (!part(k.block, H, 0, first)) return false;
    int done = first;
    // What the last page gets. With 60 rows, 9 on the first page and 35 on a full one, P is 3 and
    // 16 remain. It can be 0 for the results, when the totals row alone runs over: 44 rows split
    // into 9, 35 and 0.
    const int rest = n - first - (P - 2) * per;
    for (int i = 0; i <= P - 2; ++i) {
      const int last = i == P - 2 ? done + rest : done + per;
      const int h = (last - done + r + k.extraLater) * 20 + 3;
      // The page comes first, since place() records the current page number and counts down from
      // the y_ that addPage() resets.
      if (!addPage() || !part(k.block, h, done, last)) return false;
      done = last;
    }
    return true;
  }

  bool part(ReportBlock kind, int h, int first, int last) {
    return place(tableObject(kind, h), kind, h, true, first, last);
  }

  // Places the object's picture, at ten times the resolution, with its top at y; the pictures
  // are painted once the whole report is laid out.
  bool place(std::unique_ptr<CDrawObj> obj, ReportBlock kind, int h, bool isPart = false,
             int first = 0, int last = 0) {
    // From here y_ is the bottom edge of the block, which is what the placement stores. Callers
    // subtract the gap below the block themselves.
    y_ -= h;
    // A block without height gets neither a picture nor a placement, which keeps the two lists in
    // step.
    if (h <= 0) return true;
    obj->SetText(s_.font, int(s_.fontSize));
    obj->SetFontScale(kPixelsPerPoint);
    PdfStripPainter paint;
    // Ownership passes to the painter, which must keep the object alive until paintPictures(),
    // long after this call. A missing renderer and an empty painter end in the same failure.
    if (render_)
      paint = render_(std::shared_ptr<const CDrawObj>(std::move(obj)), isPart, first, last);
    if (!paint) return failed(PdfFailure::Picture, "the block picture could not be made");
    pictures_.push_back({kBlockWidth * kPixelsPerPoint, h * kPixelsPerPoint, std::move(paint), {}});
    out_.placed.push_back({kind, pdf_.pageCount(), y_, h, first, last});
    return true;
  }

  const ReportData& d_;
  const ReportOptions& o_;
  const ReportSettings& s_;
  const PdfRenderer& render_;
  const std::function<bool(double)>& progress_;
  const int threads_;
  CDrawRptDoc doc_;  // what the blocks take their page setup from
  std::vector<PeakResult> shown_;
  PdfDocument pdf_;
  PdfReportResult out_;
  std::vector<PdfPicture> pictures_;  // one for each placement
  int y_ = 0, ph_ = 0, pw_ = 0;
};

}  // namespace

PdfTarget pdfTargetOf(const std::string& chromatogramPath, const std::string& pdfFolder) {
  const ExportTarget t = exportTargetOf(chromatogramPath, pdfFolder);
  PdfTarget out;
  out.folder = t.folder;
  out.proposed = t.folder;
  // Adds a separator only when the folder lacks one, so "/data/pdf" and "/data/pdf/" propose the
  // same file. An empty folder leaves the bare file name.
  if (!out.proposed.empty() && out.proposed.back() != '/' && out.proposed.back() != '\\')
    out.proposed += '/';
  out.proposed += t.name + ".pdf";
  return out;
}

bool PdfNeedNewPage(int y, int& h, bool shrink) {
  // The comparison is strict: with y = 220 a block of 169 ends at 51 and stays, while one of 170
  // ends at exactly 50 and, without shrink, moves to a new page.
  if (y - h > kMargin) return false;
  if (!shrink || y - h < 0) return true;
  h = y - kMargin;
  return false;
}

int PdfPaginateTable(int& top, int& first, int& per, int& page, int n, int r, bool plusOne,
                     int /*pageWidth*/, int pageHeight) {
  const int PH = pageHeight;
  // An empty table is laid out as 10 rows, and a totals row takes room like any other.
  const int total = n == 0 ? 10 : plusOne ? n + 1 : n;
  int P = 1;
  first = total;
  per = 0;
  // Summed in 64 bits so that a huge row count cannot overflow. Example: top = 571 on a page of
  // 841, 60 rows, a totals row and 2 header rows give 571 + 63 * 20 + 50 = 1881, so the table is
  // split.
  if (PH > 0 && std::int64_t(top) + std::int64_t(total + r) * 20 + 50 > std::int64_t(PH) * page) {
    // In the example 841 - 50 - 571 = 220 points are left, 11 rows of 20, of which 2 are headers:
    // f = 9.
    const int left = PH - 50 - top % PH;
    int f = left / 20 - r;
    if (f <= 0)
      f = 0;
    else if (f * 20 > left - r * 20)
      f -= 1;
    first = f;
    // A further page loses 50 points at both ends and repeats the headers: (841 - 100 - 40) / 20 =
    // 35 rows. At least 1, because it is the divisor below. The 52 rows still to place then need 2
    // more pages, so P = 3.
    per = std::max(1, (PH - 100 - r * 20) / 20);
    int more = (total - f) / per;
    if (f != total - 1 && more * per < total - f) more += 1;
    P = 1 + more;
    // No row fits under the headers, so the table starts on the next page, which then counts as
    // its first. The 80 matches the top that table() computes for a new page, and the changed top
    // is its signal to add one.
    if (first == 0) {
      page += 1;
      top = (page - 1) * PH + 80;
      P -= 1;
      first = per;
    }
    page += P - 1;
  }
  // total may include the totals row or the 10 blank rows, which are not data; callers use first
  // as a row index, so it must not pass n.
  if (first >= n) first = n;
  return P;
}

std::vector<PeakResult> PdfShownPeaks(const std::vector<PeakResult>& peaks,
                                      std::uint32_t pictureShow, bool scan) {
  // A wavelength scan keeps its unnamed peaks whatever the setting says.
  if (!(pictureShow & kNamedOnly) || scan) return peaks;
  std::vector<PeakResult> out;
  std::copy_if(peaks.begin(), peaks.end(), std::back_inserter(out),
               [](const PeakResult& p) { return !p.name().empty(); });
  return out;
}

PdfReportResult writePdfReport(const std::string& path, const ReportData& data,
                               const ReportOptions& options, const ReportSettings& settings,
                               const PdfRenderer& render,
                               const std::function<bool(double)>& progress, int threads) {
  PdfReportResult r;
  try {
    // The report is a temporary, so its document and pictures are destroyed before memory is
    // handed back below.
    r = PdfReport(data, options, settings, render, progress, threads).run(path);
  } catch (const std::bad_alloc&) {
    // Catches allocation failures on this thread, in layout or drawing; those in the painting
    // threads arrive as an outcome through paintPictures() and give the same failure and text.
    r = PdfReportResult{};
    r.failure = PdfFailure::OutOfMemory;
    r.error = "out of memory";
  }
  // The strips were packed in the painting threads' own memory pools and freed here: give
  // the pages back rather than keep a long report's worth of them for the program's life.
  malloc_trim(0);
  return r;
}

}  // namespace kv
