#pragma once
// The PDF report of a chromatogram: the blocks of the default layout, each painted as a picture
// at ten times the page's resolution (5400 pixels across 540 points) and placed on A4 pages one
// below the other; long tables continue over pages. Only the page header and footer are text.
// Lengths are PDF points with y upwards from the bottom of the page. The blocks are laid out
// first and their pictures then painted on all the machine's cores (report/pdf_pictures.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/default_layout.h"
#include "report/draw_obj.h"
#include "report/pdf_pictures.h"
#include "report/report_options.h"
#include "report/report_settings.h"
#include "results/report_data.h"

namespace kv {

// Where the save dialog starts: beside the chromatogram, or in the PDF folder when one is set.
struct PdfTarget {
  std::string folder;
  std::string proposed;
};
PdfTarget pdfTargetOf(const std::string& chromatogramPath, const std::string& pdfFolder);

// Whether a block of height h at y needs a new page: it must end at or above y = 50. With
// `shrink` a block that would end between 0 and 50 is shrunk to end at 50 instead.
bool PdfNeedNewPage(int y, int& h, bool shrink);

// How a table of n rows (r header rows) spreads over pages from `top` (its distance from the
// first page's top): the rows on its first page and on each further page, and the pages it
// takes; top and page move when no row fits on the first page.
int PdfPaginateTable(int& top, int& first, int& per, int& page, int n, int r, bool plusOne,
                     int pageWidth, int pageHeight);

// The peaks the result and performance tables show: all, or only the named ones when the
// report asks for named peaks (ReportPictureShow bit 4) and the run is no wavelength scan.
std::vector<PeakResult> PdfShownPeaks(const std::vector<PeakResult>& peaks,
                                      std::uint32_t pictureShow, bool scan);

// One picture placed on a page (for tests and the log): the block, the page (from 1), its
// bottom y and height, and the rows of a table part (both 0 for whole blocks).
struct PdfPlacement {
  ReportBlock block;
  int page = 1;
  int y = 0;
  int height = 0;
  int firstRow = 0, lastRow = 0;
};

// The painter of an object's picture (the object positioned at 0, 0 with its picture's size;
// `part`: only rows first to last of a table). Called while the report is laid out, one
// object at a time; the painter it gives keeps what it needs of the object and is then called
// from several threads at once. Empty when the object cannot be painted.
using PdfRenderer = std::function<PdfStripPainter(std::shared_ptr<const CDrawObj> obj, bool part,
                                                  int first, int last)>;

enum class PdfFailure {
  None,
  Library,  // libharu's error: libraryError, libraryDetail
  Picture,  // a block's picture could not be painted or packed
  OutOfMemory,
  Write,  // the file could not be written
};

struct PdfReportResult {
  bool ok = false;
  bool cancelled = false;  // stopped through `progress`: nothing written
  PdfFailure failure = PdfFailure::None;
  unsigned long libraryError = 0, libraryDetail = 0;
  std::string error;  // the failure in English, for the audit trail
  int pages = 0;
  std::vector<PdfPlacement> placed;
};

// Writes the report to `path`; stops at the first error, leaving no file. `progress` gets the
// fraction done from the painting threads, one call at a time; false from it stops the export
// before the file is written.
PdfReportResult writePdfReport(const std::string& path, const ReportData& data,
                               const ReportOptions& options, const ReportSettings& settings,
                               const PdfRenderer& render,
                               const std::function<bool(double)>& progress = {},
                               int threads = machineThreads());

}  // namespace kv
