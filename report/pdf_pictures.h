#pragma once
// The block pictures of the PDF report, made on all the machine's cores. Each picture is
// painted in strips of rows; every strip is deflated on its own and the strips are joined into
// the one zlib stream of the picture (each strip a raw deflate ended by a sync flush, the
// checksums combined), so that memory holds a few strips at a time rather than whole pictures
// of up to a page at ten times the page's resolution.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

// Paints rows top to top + rows - 1 of a picture `width` x `height` pixels into `rgb`: `rows`
// rows of width x 3 bytes (red, green, blue), top row first, white when called. Called from
// several threads at once, also for different strips of the same picture; false when the
// picture cannot be made.
using PdfStripPainter =
    std::function<bool(std::uint8_t* rgb, int width, int height, int top, int rows)>;

struct PdfPicture {
  int width = 0, height = 0;
  PdfStripPainter paint;
  // Once made: the zlib stream of the picture's rows, in pieces to be written one after
  // another (the stream header, each strip, the checksum).
  std::vector<std::string> deflated;
};

enum class PdfPicturesOutcome { Made, Stopped, PaintFailed, DeflateFailed, OutOfMemory };

// Rows of a strip: 1.5 MB of a picture 5400 pixels wide. Under 96 rows Qt's raster engine also
// fills each area on the calling thread instead of handing it to threads of its own, which
// would only wait on these.
inline constexpr int kPdfStripRows = 95;

// Makes `deflated` of every picture on `threads` threads (at least one). `progress` gets the
// fraction done, from any of them; false from it stops the work (Stopped).
PdfPicturesOutcome makePdfPictures(std::vector<PdfPicture>& pictures, int threads,
                                   const std::function<bool(double)>& progress);

// The threads the machine offers (at least one).
int machineThreads();

}  // namespace kv
