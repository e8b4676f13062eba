#pragma once
// Report pictures as JPEG files: a packed device-independent bitmap (40-byte header, colour
// table, rows bottom-up padded to 4 bytes; 1, 4, 8, 16, 24 or 32 bits a pixel) turned into RGB
// rows and compressed with libjpeg. A file is complete or absent: it is written beside its
// destination and renamed over it only when the whole picture went in.
#include <cstdint>
#include <span>
#include <string>

namespace kv {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

class CJpegWriter {
 public:
  // Quality 0..100. False with the reason in `error`: "Invalid input data", "Invalid bitmap bit
  // count", "Cannot open <path>", or what the JPEG library or the disk reported.
  static bool WriteDib(std::span<const std::uint8_t> dib, int quality, const std::string& path,
                       std::string& error);
  // Fills `rows` (height rows of rowLength bytes, top row first) with red, green, blue pixels.
  static bool DibToRgbRows(std::span<const std::uint8_t> dib, int rowLength,
                           std::uint8_t* const* rows, std::string& error);
  // A 16-bit pixel's 5-bit red, green and blue as bytes (1 -> 16, 31 -> 255).
  static Rgb ExpandRgb555(std::uint16_t pixel);
};

// The header fields of a packed DIB that the writer needs; none when the bitmap is damaged
// (too short for its header, colour table and rows, or of no size).
struct DibInfo {
  int width = 0, height = 0, bitCount = 0;
  std::size_t tableOffset = 0, pixelOffset = 0, rowBytes = 0;
};
bool readDibInfo(std::span<const std::uint8_t> dib, DibInfo& info, std::string& error);

}  // namespace kv
