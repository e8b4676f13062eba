#pragma once
// A PDF file made with libharu: compressed streams, the simplified and traditional Chinese
// fonts and encodings, pages of the library's default size (A4 portrait), text in GBK, lines
// and deflated RGB pictures. The first library error is kept and every later call does
// nothing, so a caller checks ok() at the points where it matters and reports errorText().
#include <cstdint>
#include <string>
#include <vector>

#include "plat/core/gbk.h"

namespace kv {

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  bool ok() const { return error_ == 0 && doc_ != nullptr; }
  // "error_no=%04X, detail_no=%u" of the first library error, or why the file was not written.
  std::string errorText() const;
  // The first library error and its detail (0: none); whether the file could not be written.
  unsigned long errorNo() const { return error_; }
  unsigned long detailNo() const { return detail_; }
  bool writeFailed() const { return writeFailed_; }

  // A new current page; false on a library error.
  bool addPage();
  int pageCount() const { return int(pages_.size()); }
  // The current page's size in whole points (A4 portrait: 841 x 595).
  int pageHeight() const { return height_; }
  int pageWidth() const { return width_; }
  // SimSun in GBK-EUC-H at `size` points for what follows on the current page.
  void setFontSize(double size);
  // Text at the current size in a rectangle (PDF coordinates, y upwards), centred on one line
  // and cut at the right edge. Latin runs are set in Times: SimSun's Latin letters read back
  // from the file as full-width letters.
  void textRect(double left, double top, double right, double bottom, const plat::gbk& text);
  void line(double x1, double y1, double x2, double y2, double width);
  // Width of a text in SimSun at the current size, truncated to whole points.
  int textWidth(const plat::gbk& text);
  // A picture on page `page` (from 0) in (x, y, width, height) points: top-down RGB rows, 3
  // bytes a pixel, as one zlib stream given in pieces written one after another.
  bool drawDeflatedRgbImage(int page, const std::vector<std::string>& deflated, int pixelsWide,
                            int pixelsHigh, double x, double y, double width, double height);
  // The whole file, built beside `path` and renamed over it; false and nothing written on error.
  bool save(const std::string& path);

  // Error callback of the library.
  void onError(unsigned long errorNo, unsigned long detailNo);

 private:
  void* doc_ = nullptr;
  void* page_ = nullptr;
  std::vector<void*> pages_;
  void* font_ = nullptr;
  void* latinFont_ = nullptr;
  double fontSize_ = 12;
  int height_ = 0, width_ = 0;
  unsigned long error_ = 0, detail_ = 0;
  bool writeFailed_ = false;
};

}  // namespace kv
