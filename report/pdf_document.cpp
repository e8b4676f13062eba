/*
 * Builds a PDF through libharu: pages, centred text, lines and images that are already deflated,
 * then the file itself. The library reports errors through a callback that keeps the first one,
 * and the methods that use the document test ok() before they start, so later calls do nothing
 * after a failure and errorText() still names its cause. Text and lines go to the page added last,
 * while images name their page by index.
 */
#include "report/pdf_document.h"

#include <hpdf.h>
#include <hpdf_objects.h>

#include <vector>

#include "plat/core/files.h"
#include "plat/core/format.h"

namespace kv {

namespace {

void onLibraryError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* self) {
  // `self` is the document handed to HPDF_New, so the object must stay at its address as long as
  // the library's document lives.
  static_cast<PdfDocument*>(self)->onError(errorNo, detailNo);
}

HPDF_Doc doc(void* d) { return static_cast<HPDF_Doc>(d); }
HPDF_Page page(void* p) { return static_cast<HPDF_Page>(p); }

}  // namespace

PdfDocument::PdfDocument() {
  HPDF_Doc d = HPDF_New(&onLibraryError, this);
  doc_ = d;
  if (!d) return;
  HPDF_SetCompressionMode(d, HPDF_COMP_ALL);
  // These register the names that addPage asks for, SimSun and GBK-EUC-H; without them
  // HPDF_GetFont would fail.
  HPDF_UseCNSFonts(d);
  HPDF_UseCNTFonts(d);
  HPDF_UseCNSEncodings(d);
  HPDF_UseCNTEncodings(d);
}

PdfDocument::~PdfDocument() {
  if (doc_) HPDF_Free(doc(doc_));
}

void PdfDocument::onError(unsigned long errorNo, unsigned long detailNo) {
  // The first error is the cause; those that follow from it must not replace it.
  if (error_ != 0) return;
  error_ = errorNo;
  detail_ = detailNo;
}

std::string PdfDocument::errorText() const {
  if (!doc_) return "cannot create the PDF document";
  // A library error is named before a failed write: the number in hexadecimal with at least four
  // digits, the detail in decimal.
  if (error_ != 0)
    return plat::fmt("error_no=%04X, detail_no=%u", unsigned(error_), unsigned(detail_));
  return writeFailed_ ? "cannot write the file" : "";
}

bool PdfDocument::addPage() {
  if (!ok()) return false;
  HPDF_Page p = HPDF_AddPage(doc(doc_));
  if (!p || !ok()) return false;
  page_ = p;
  pages_.push_back(p);
  height_ = int(HPDF_Page_GetHeight(p));
  width_ = int(HPDF_Page_GetWidth(p));
  // The fonts belong to the document, so they are fetched with the first page and used again on
  // later ones.
  if (!font_) font_ = HPDF_GetFont(doc(doc_), "SimSun", "GBK-EUC-H");
  if (!latinFont_) latinFont_ = HPDF_GetFont(doc(doc_), "Times-Roman", nullptr);
  // A page of no size would leave nothing to lay out.
  if (height_ <= 0 || width_ <= 0 || !font_ || !latinFont_) {
    // Records an error where the library reported none, so that ok() fails from here on.
    if (error_ == 0) error_ = HPDF_PAGE_INVALID_SIZE;
    return false;
  }
  // A new page starts without a font, so the remembered size is applied again.
  setFontSize(fontSize_);
  return ok();
}

void PdfDocument::setFontSize(double size) {
  // Kept even when there is no page yet; addPage applies it.
  fontSize_ = size;
  if (ok() && page_ && font_)
    HPDF_Page_SetFontAndSize(page(page_), static_cast<HPDF_Font>(font_), HPDF_REAL(size));
}

namespace {

// A piece of text in one font: Latin (single bytes) or Chinese (double bytes).
struct Run {
  std::string text;
  bool latin;
  double width = 0;
};

std::vector<Run> runsOf(const plat::gbk& text) {
  std::vector<Run> runs;
  // Splits at each change between single-byte and Chinese text: A, one Chinese character and B1
  // give runs of 1, 2 and 2 bytes. A lead byte without a valid trail byte advances by one and
  // stays in the Chinese run, so the loop always moves on.
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool latin = c < 0x80;
    const std::size_t n = plat::isLeadByte(c) && i + 1 < text.size() &&
                                  plat::isTrailByte(static_cast<unsigned char>(text[i + 1]))
                              ? 2
                              : 1;
    if (runs.empty() || runs.back().latin != latin) runs.push_back({{}, latin});
    runs.back().text.append(text, i, n);
    i += n;
  }
  return runs;
}

}  // namespace

void PdfDocument::textRect(double left, double top, double right, double /*bottom*/,
                           const plat::gbk& text) {
  if (!ok() || !page_) return;
  HPDF_Page p = page(page_);
  const auto cjk = static_cast<HPDF_Font>(font_), latin = static_cast<HPDF_Font>(latinFont_);
  const auto size = HPDF_REAL(fontSize_);
  auto select = [&](const Run& r) { HPDF_Page_SetFontAndSize(p, r.latin ? latin : cjk, size); };
  auto widthOf = [&](const std::string& s) { return double(HPDF_Page_TextWidth(p, s.c_str())); };
  // Too long a text is cut at the rectangle's right edge; that is no error.
  std::vector<Run> runs = runsOf(text);
  double total = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // The library measures with the page's current font, so each run's font is selected before its
    // width is taken.
    select(runs[r]);
    runs[r].width = widthOf(runs[r].text);
    // The first run that does not fit is shortened and all later ones are dropped, which also ends
    // the loop. With 100 units of room and 80 used, a run of 30 is cut until it needs at most 20.
    if (total + runs[r].width > right - left) {
      std::string& s = runs[r].text;
      while (!s.empty() && total + widthOf(s) > right - left)
        s.resize(plat::cutLength(s, s.size() - 1));
      runs[r].width = widthOf(s);
      runs.resize(r + 1);
    }
    total += runs[r].width;
  }
  // The baseline where the library's own text rectangle puts it: SimSun's top below the top.
  const double baseline = top - HPDF_Font_GetBBox(cjk).top / 1000.0 * fontSize_;
  // Centres the runs as one piece: between 100 and 200 a total of 60 starts at 120.
  double x = left + (right - left - total) / 2;
  HPDF_Page_BeginText(p);
  for (const Run& r : runs) {
    // A run can have been cut down to nothing.
    if (r.text.empty()) continue;
    select(r);
    HPDF_Page_TextOut(p, HPDF_REAL(x), HPDF_REAL(baseline), r.text.c_str());
    x += r.width;
  }
  HPDF_Page_EndText(p);
  // The last run may have left the Latin font selected; this brings back the Chinese one, with
  // which textWidth measures.
  setFontSize(fontSize_);
}

void PdfDocument::line(double x1, double y1, double x2, double y2, double width) {
  if (!ok() || !page_) return;
  HPDF_Page p = page(page_);
  // The width is set before MoveTo, because the library takes no graphics settings while a path is
  // open; Stroke closes the path again.
  HPDF_Page_SetLineWidth(p, HPDF_REAL(width));
  HPDF_Page_MoveTo(p, HPDF_REAL(x1), HPDF_REAL(y1));
  HPDF_Page_LineTo(p, HPDF_REAL(x2), HPDF_REAL(y2));
  HPDF_Page_Stroke(p);
}

int PdfDocument::textWidth(const plat::gbk& text) {
  if (!ok() || !page_) return 0;
  // Measures the whole text in the page's current font and drops the fraction, so 12.9 gives 12.
  return int(HPDF_Page_TextWidth(page(page_), text.c_str()));
}

namespace {

// The image's stream holds deflated rows already; the dictionary names the filter itself, since
// the library would otherwise take an unfiltered stream for raw data.
HPDF_STATUS writeFlateFilter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

}  // namespace

bool PdfDocument::drawDeflatedRgbImage(int pageIndex, const std::vector<std::string>& deflated,
                                       int pixelsWide, int pixelsHigh, double x, double y,
                                       double width, double height) {
  if (!ok() || pageIndex < 0 || std::size_t(pageIndex) >= pages_.size() || pixelsWide <= 0 ||
      pixelsHigh <= 0)
    return false;
  HPDF_Doc d = doc(doc_);
  // The image object is built by hand, as the strips are compressed already. It is entered in the
  // document's cross-reference table, which owns it from then on.
  HPDF_Dict img = HPDF_DictStream_New(d->mmgr, d->xref);
  if (!img || !ok()) return false;
  img->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
  HPDF_STATUS ret = HPDF_Dict_AddName(img, "Type", "XObject");
  // HPDF_OK is 0, so the sum stays 0 only if no call failed.
  ret += HPDF_Dict_AddName(img, "Subtype", "Image");
  ret += HPDF_Dict_AddNumber(img, "Width", HPDF_INT32(pixelsWide));
  ret += HPDF_Dict_AddNumber(img, "Height", HPDF_INT32(pixelsHigh));
  ret += HPDF_Dict_AddName(img, "ColorSpace", "DeviceRGB");
  ret += HPDF_Dict_AddNumber(img, "BitsPerComponent", 8);
  if (ret != HPDF_OK || !ok()) return false;
  // Without this the library could deflate the data a second time.
  img->filter = HPDF_STREAM_FILTER_NONE;
  img->write_fn = &writeFlateFilter;
  // The strips are joined in order into one stream, so together they must be a single deflated
  // sequence of 8-bit RGB rows: 200 pixels across are 600 bytes a row before compression.
  for (const std::string& piece : deflated) {
    // The library writes at most 4 GB at once; a strip is a few megabytes.
    if (!piece.empty() &&
        HPDF_Stream_Write(img->stream, reinterpret_cast<const HPDF_BYTE*>(piece.data()),
                          HPDF_UINT(piece.size())) != HPDF_OK) {
      if (error_ == 0) error_ = HPDF_FILE_IO_ERROR;
      return false;
    }
  }
  if (!ok()) return false;
  HPDF_Page_DrawImage(page(pages_[std::size_t(pageIndex)]), static_cast<HPDF_Image>(img),
                      HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(width), HPDF_REAL(height));
  return ok();
}

bool PdfDocument::save(const std::string& path) {
  if (!ok()) return false;
  HPDF_Doc d = doc(doc_);
  if (HPDF_SaveToStream(d) != HPDF_OK || !ok()) return false;
  // Back to the start of the finished stream, from which the loop reads.
  HPDF_ResetStream(d);
  // Copied into the file piece by piece: a long report's file is tens of megabytes.
  plat::fs::AtomicFile file(path);
  std::vector<HPDF_BYTE> chunk(1 << 20);
  for (;;) {
    // Goes in as the room in the buffer and comes back as the bytes read, so it is set again each
    // round.
    HPDF_UINT32 size = HPDF_UINT32(chunk.size());
    const HPDF_STATUS r = HPDF_ReadFromStream(d, chunk.data(), &size);
    if (r != HPDF_OK && r != HPDF_STREAM_EOF) return false;
    // The end of the stream also reaches onError; left in place it would make ok() fail after a
    // complete read. An earlier error is kept.
    if (r == HPDF_STREAM_EOF && error_ == HPDF_STREAM_EOF) error_ = 0;  // the whole stream read
    // Written before the test for the end, since the last read can bring data along with the end
    // status. A failed write only leaves the loop and is reported below.
    if (size > 0 && !file.write(chunk.data(), size)) break;
    if (r == HPDF_STREAM_EOF) break;
  }
  if (!ok()) return false;
  // The commit is tried only when the file opened and took every piece.
  if (!file.isOpen() || !file.good() || !file.commit()) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

}  // namespace kv
