#pragma once
// The multi-chromatogram file (".msr" of the overlay window, ".osr" of the arithmetic window;
// one layout, little-endian, no padding between blocks):
//
//   head (44 bytes)
//   SrcFileHeader (72) of the control's own display; its CurveColor slot holds the zero offset
//   when the head's count n > 0:
//     n x CurveInfo (172)
//     int32 m, m x RepeatRow (84)
//     per curve: int32 k, k x PeakResult (124)
//     per curve: int32 k, k x BaseLine (16), the baseline map in key order
//     per curve: int32 k, k x BaseLine (16), the drop-line map in key order
//     per curve: int32 k, k x float32 samples
//   MultiPrintInfo (140)
//
// Reading refuses a head or header that is cut or invalid and a version other than exactly 1.4.
// Every count is refused when negative and bounded by the bytes left; a section the file cannot
// hold whole is kept as far as it goes and marks the file as incomplete.
#include <cstdint>
#include <string>
#include <vector>

#include "data/record_io.h"
#include "data/records.h"
#include "display/overlay_records.h"

namespace kv {

inline constexpr std::uint32_t kMultiFileVersionBits = 0x3FB33333;  // 1.4f
inline constexpr std::int32_t kMultiFileMagic = 74565;  // the three fields after it are set

struct MultiChromHead {
  std::int32_t windowFlag = 1;  // 1 overlay window, 0 arithmetic window
  float version = 1.4f;
  std::int32_t magic = kMultiFileMagic;
  std::int16_t autoOffset = 0;
  std::int16_t rtWindow = 5;
  std::int32_t autoPeakNo = 0;
  std::int16_t count = 0;  // curves
  std::int8_t rtUseXOffset = 0;
  std::uint8_t namedOnly = 0;

  bool hasVersion() const;
};

namespace disk {
inline constexpr auto kMultiChromHead = record<MultiChromHead, 44>(
    field<&MultiChromHead::windowFlag>(0), field<&MultiChromHead::version>(4),
    field<&MultiChromHead::magic>(8), field<&MultiChromHead::autoOffset>(12),
    field<&MultiChromHead::rtWindow>(14), field<&MultiChromHead::autoPeakNo>(16),
    plat::layout::zeros(20, 20), field<&MultiChromHead::count>(40),
    field<&MultiChromHead::rtUseXOffset>(42), field<&MultiChromHead::namedOnly>(43));
}  // namespace disk

// The zero offset kept in the colour slot of the control's header.
float zeroOffsetOf(const SrcFileHeader& h);
void setZeroOffset(SrcFileHeader& h, float zeroOffset);

struct MultiChromFile {
  MultiChromHead head;
  SrcFileHeader header;
  std::vector<OverlayCurve> curves;  // every curve comes with its (possibly empty) results
  std::vector<RepeatRow> rows;
  MultiPrintInfo print;
  bool complete = true;  // every section was whole
};

enum class MultiFileStatus {
  Ok,
  OpenFailed,     // the file does not open or cannot be created
  NotMultiFile,   // head or header cut or invalid, or another version
  TooManyCurves,  // more curves than the head's count can hold (writing)
  WriteFailed,    // a write, flush, sync or rename failed; the old file is unchanged
};

MultiFileStatus readMultiChromFile(ByteSource& in, MultiChromFile& out);
MultiFileStatus readMultiChromFile(const std::string& path, MultiChromFile& out);

// The head's count is taken from the curves. The file is built beside the target and renamed
// over it.
bool writeMultiChromFile(ByteSink& out, MultiChromHead head, const SrcFileHeader& header,
                         const std::vector<OverlayCurve>& curves,
                         const std::vector<RepeatRow>& rows, const MultiPrintInfo& print);
MultiFileStatus writeMultiChromFile(const std::string& path, const MultiChromHead& head,
                                    const SrcFileHeader& header,
                                    const std::vector<OverlayCurve>& curves,
                                    const std::vector<RepeatRow>& rows,
                                    const MultiPrintInfo& print);

}  // namespace kv
