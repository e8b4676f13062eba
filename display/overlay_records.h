#pragma once
// The records of the multi-chromatogram windows (overlay and arithmetic): one curve's
// descriptor, a row of the repeatability table, one peak of a group, the print settings, and a
// curve with its samples and results. CurveInfo, RepeatRow and MultiPrintInfo are also the
// disk forms of the ".msr"/".osr" file (172, 84 and 140 bytes, little-endian).
//
// Texts are GBK bytes in fixed arrays; read them through the accessors (never past the array).
// The raw bytes are kept as read, so a file loaded and saved again gives the same bytes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/peak_records.h"
#include "display/min_max_pyramid.h"
#include "plat/core/clock.h"
#include "plat/core/gbk.h"
#include "plat/core/record_layout.h"

namespace kv {

using COLORREF = std::uint32_t;

// The overlay window shows at most this many chromatograms.
inline constexpr int kMaxOverlayCurves = 12;

struct CurveInfo {
  char szFile[124] = {};  // bare file name (overlay) or full path (arithmetic sources)
  float fAutoOffset = 0;  // seconds, from the alignment on a reference peak
  float fXOffset = 0;     // seconds, set by the user: the curve is drawn shifted right
  float fYOffset = 0;     // signal units, added to every drawn sample
  COLORREF crColor = 0;
  std::int32_t bShow = 1;         // drawn and counted in the statistics
  std::int32_t nKind = 0;         // 0 chromatogram, 1 wavelength scan
  std::int32_t nSampleValue = 0;  // chromatogram: period in ms; scan: step in 0.1 nm
  float fScanEnd = 0;             // scan: highest wavelength; chromatogram: 0
  plat::SysTime stInjectTime;     // the arithmetic result stores its parameters here

  plat::gbk file() const { return plat::getField(szFile); }
  void setFile(std::string_view gbk) { plat::setField(szFile, gbk); }
};

struct RepeatRow {
  char szName[32] = {};
  float fMeanTime = 0;  // minutes
  float fTimeRsd = 0;   // percent; NaN: no value (the mean is 0)
  float fMeanArea = 0;
  float fAreaRsd = 0;
  float fMeanHeight = 0;
  float fHeightRsd = 0;
  float fMeanContent = 0;
  float fContentRsd = 0;
  float fCount = 0;  // peaks in the group
  std::uint8_t reserved[16] = {};

  plat::gbk name() const { return plat::getField(szName); }
};

// One peak of one curve in a group (memory only).
struct GroupSample {
  std::int32_t nCurve = 0;
  float fTime = 0;  // retention time plus the offsets in use, minutes
  float fHeight = 0;
  float fArea = 0;
  float fContent = 0;
  bool operator==(const GroupSample&) const = default;
};
// Group name (GBK) -> its peaks.
using GroupMap = std::map<std::string, std::vector<GroupSample>>;

struct MultiPrintInfo {
  std::int32_t bHeadShow = 0;
  std::int32_t bFootShow = 0;
  char szHead[32] = {};
  char szFoot[64] = {};
  std::int32_t bTitleOn = 0;
  char szTitle[32] = {};

  // Texts are cut at a character boundary to fit their arrays.
  static MultiPrintInfo make(bool headShow, bool footShow, std::string_view headGbk,
                             std::string_view footGbk, bool titleOn, std::string_view titleGbk);
  plat::gbk head() const { return plat::getField(szHead); }
  plat::gbk foot() const { return plat::getField(szFoot); }
  plat::gbk title() const { return plat::getField(szTitle); }
};

// One curve of the control: descriptor, samples and, for curves loaded with their results, the
// peak list and the two baseline maps. Samples are not changed in place once the curve is in a
// list (the drawing keeps a min/max pyramid of them).
struct OverlayCurve {
  CurveInfo info;
  std::vector<float> samples;
  bool hasResults = false;
  std::vector<PeakResult> peaks;
  BaseLineMap baseLines;
  DropLineMap dropLines;
  std::string path;  // where it was read from (UTF-8); memory only, empty after a file load

  // The extremes of any range of the samples, brought up to date on first use.
  const MinMaxPyramid& pyramid() const {
    pyramid_.extend(samples);
    return pyramid_;
  }

 private:
  mutable MinMaxPyramid pyramid_;
};

namespace disk {

using plat::layout::field;
using plat::layout::nested;
using plat::layout::record;

inline constexpr auto kCurveInfo = record<CurveInfo, 172>(
    field<&CurveInfo::szFile>(0), field<&CurveInfo::fAutoOffset>(124),
    field<&CurveInfo::fXOffset>(128), field<&CurveInfo::fYOffset>(132),
    field<&CurveInfo::crColor>(136), field<&CurveInfo::bShow>(140), field<&CurveInfo::nKind>(144),
    field<&CurveInfo::nSampleValue>(148), field<&CurveInfo::fScanEnd>(152),
    nested<&CurveInfo::stInjectTime>(156, plat::layout::kSysTimeDisk));

inline constexpr auto kRepeatRow = record<RepeatRow, 84>(
    field<&RepeatRow::szName>(0), field<&RepeatRow::fMeanTime>(32), field<&RepeatRow::fTimeRsd>(36),
    field<&RepeatRow::fMeanArea>(40), field<&RepeatRow::fAreaRsd>(44),
    field<&RepeatRow::fMeanHeight>(48), field<&RepeatRow::fHeightRsd>(52),
    field<&RepeatRow::fMeanContent>(56), field<&RepeatRow::fContentRsd>(60),
    field<&RepeatRow::fCount>(64), field<&RepeatRow::reserved>(68));

inline constexpr auto kMultiPrintInfo = record<MultiPrintInfo, 140>(
    field<&MultiPrintInfo::bHeadShow>(0), field<&MultiPrintInfo::bFootShow>(4),
    field<&MultiPrintInfo::szHead>(8), field<&MultiPrintInfo::szFoot>(40),
    field<&MultiPrintInfo::bTitleOn>(104), field<&MultiPrintInfo::szTitle>(108));

}  // namespace disk

}  // namespace kv
