/*
 * Turns a packed bitmap into RGB rows and compresses them into a JPEG file. readDibInfo comes
 * first on either path, because the pixel loops index the bytes without further checks and rely on
 * the sizes it has compared. WriteDib then sets up the library, converts the picture into memory
 * the library owns, compresses it and commits the file last. Failures return false with the reason
 * in `error`.
 */
#include "report/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "plat/core/files.h"

extern "C" {
#include <jpeglib.h>
}

namespace kv {

namespace {

constexpr const char* kInvalid = "Invalid input data";

// Little-endian and without a bounds check: the caller makes sure that at + 3 is inside the span.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | b[at + 1] << 8);
}

// A fatal library error leaves the compression by a jump back into WriteDib, never into the
// library again.
struct ErrorExit {
  // Must stay the first member: errorExit gets a pointer to it and casts that to the whole struct.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorExit*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  // The library requires that its error handler does not return, and its default one ends the
  // process. The message is formatted before the jump, while cinfo is still intact.
  std::longjmp(e->jump, 1);
}

// Keeps the library's messages off stderr.
void noOutput(j_common_ptr) {}

}  // namespace

bool readDibInfo(std::span<const std::uint8_t> dib, DibInfo& info, std::string& error) {
  // Set in advance as the reason for the early returns, and cleared only on success.
  error = kInvalid;
  if (dib.size() < 40) return false;
  const std::uint32_t headerSize = u32(dib, 0);
  const std::int32_t width = std::int32_t(u32(dib, 4));
  const std::int32_t height = std::int32_t(u32(dib, 8));
  const int bitCount = u16(dib, 14);
  const std::uint32_t compression = u32(dib, 16);
  // A height of zero or less is refused, so only bottom-up, uncompressed bitmaps get through.
  if (headerSize < 40 || headerSize > dib.size() || width <= 0 || height <= 0 || compression != 0)
    return false;
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      error = "Invalid bitmap bit count";
      return false;
  }
  // Up to 8 bits the table is taken as full, so every index a pixel can hold has an entry: 8 bits
  // mean 256 entries, or 1024 bytes.
  const std::size_t colours = bitCount <= 8 ? std::size_t(1) << bitCount : 0;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, rounded up to 16 bytes. In 64
  // bits even the largest width and height do not wrap, so the size check below holds.
  const std::uint64_t rowBytes = (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
  const std::uint64_t pixels = std::uint64_t(headerSize) + colours * 4;
  if (pixels + rowBytes * std::uint64_t(height) > dib.size()) return false;
  info = {width, height, bitCount, headerSize, std::size_t(pixels), std::size_t(rowBytes)};
  error.clear();
  return true;
}

Rgb CJpegWriter::ExpandRgb555(std::uint16_t pixel) {
  auto expand = [](int k) -> std::uint8_t {
    // Both ends need their own case: the formula would turn 0 into 8, and 31 into 256, which wraps
    // to 0 in a byte. Between them 15 gives 128 and 30 gives 248.
    if (k == 0) return 0;
    if (k == 31) return 255;
    return std::uint8_t(8 * (k + 1));
  };
  return {expand((pixel >> 10) & 31), expand((pixel >> 5) & 31), expand(pixel & 31)};
}

bool CJpegWriter::DibToRgbRows(std::span<const std::uint8_t> dib, int rowLength,
                               std::uint8_t* const* rows, std::string& error) {
  DibInfo d;
  if (dib.empty() || rowLength <= 0 || !rows) {
    error = kInvalid;
    return false;
  }
  if (!readDibInfo(dib, d, error)) return false;
  if (std::size_t(rowLength) < std::size_t(d.width) * 3) {
    error = kInvalid;
    return false;
  }
  auto tableColour = [&](std::size_t index) {
    // Table entries hold blue, green, red and an unused byte.
    const std::size_t at = d.tableOffset + 4 * index;
    return Rgb{dib[at + 2], dib[at + 1], dib[at]};
  };
  for (int r = 0; r < d.height; ++r) {
    // The bitmap stores its bottom row first: with height 3, output row 0 comes from stored row 2.
    const std::uint8_t* in =
        dib.data() + d.pixelOffset + d.rowBytes * std::size_t(d.height - 1 - r);
    std::uint8_t* out = rows[r];
    for (int x = 0; x < d.width; ++x) {
      Rgb c;
      switch (d.bitCount) {
        case 1:
          // The leftmost pixel is in the highest bit, so x 0 shifts by 7 and x 7 by 0.
          c = tableColour((in[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          // Two pixels a byte, the left one in the upper half.
          c = tableColour(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 15);
          break;
        case 8:
          c = tableColour(in[x]);
          break;
        case 16:
          c = ExpandRgb555(std::uint16_t(in[2 * x] | in[2 * x + 1] << 8));
          break;
        case 24:
          c = {in[3 * x + 2], in[3 * x + 1], in[3 * x]};
          break;
        default:
          // 32 bits: the fourth byte is ignored.
          c = {in[4 * x + 2], in[4 * x + 1], in[4 * x]};
          break;
      }
      out[3 * x] = c.red;
      out[3 * x + 1] = c.green;
      out[3 * x + 2] = c.blue;
    }
  }
  return true;
}

bool CJpegWriter::WriteDib(std::span<const std::uint8_t> dib, int quality, const std::string& path,
                           std::string& error) {
  if (quality < 0 || quality > 100 || dib.empty() || path.empty()) {
    error = kInvalid;
    return false;
  }
  DibInfo d;
  if (!readDibInfo(dib, d, error)) return false;
  error.clear();

  // Everything the jump back may not lose lives outside the jump's reach.
  jpeg_compress_struct cinfo{};
  ErrorExit err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = errorExit;
  err.base.output_message = noOutput;
  auto file = std::make_unique<plat::fs::AtomicFile>(path);
  // Returns 0 when called and 1 after errorExit's jump. It must come before the first library call
  // that can fail; cinfo starts zeroed, so destroying it works even if creating it failed.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    file.reset();  // removes the partial file
    error = std::string("JPEG Error: ") + err.message;
    return false;
  }
  jpeg_create_compress(&cinfo);
  if (!file->isOpen()) {
    jpeg_destroy_compress(&cinfo);
    error = "Cannot open " + path;
    return false;
  }
  jpeg_stdio_dest(&cinfo, file->handle());
  cinfo.image_width = JDIMENSION(d.width);
  cinfo.image_height = JDIMENSION(d.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after
  // them, or they would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const JDIMENSION rowLength = JDIMENSION(d.width) * 3;
  // The whole picture is held as rows in the library's image pool, which the library frees itself,
  // also after a jump.
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               rowLength, JDIMENSION(d.height));
  if (!DibToRgbRows(dib, int(rowLength), rows, error)) {
    // No rows: finishing would only complain of missing scanlines.
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_write_scanlines(&cinfo, rows, JDIMENSION(d.height));
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Finishing has already written out the library's last bytes; a commit before that would publish
  // a cut-off picture.
  if (!file->commit()) {
    error = "Cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace kv
