#pragma once
// What the integration engine finds: one PeakResult per peak (and per component group), the
// 16-byte BaseLine segments of the two baseline maps, and the tail-peak ranges.
// PeakResult and BaseLine have the layout of their disk form (124 and 16 bytes, little-endian);
// the readers and writers (src_file.h) still go field by field.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

struct PeakResult {
  char szName[32] = {};  // component (or group) name; empty when not identified
  float fRetTime = 0;    // minutes; group record: 199 + group number
  float fHalfWidth = 0;  // minutes
  float fHeight = 0;     // signal unit
  float fArea = 0;       // signal unit x minutes
  float fAreaPct = 0;
  float fContent = 0;          // -1: the peak gets no content
  std::int32_t lPositive = 0;  // 1 positive peak, 0 negative
  char szType[5] = {};         // "BB", "BV", "TBB", "SBV", ...
  std::uint8_t bPad[3] = {};   // written as zero, ignored on reading
  std::int32_t lStart = 0;
  std::int32_t lEnd = 0;
  float fStartValue = 0;
  float fEndValue = 0;
  float fFactor1 = 0;
  float fFactor2 = 0;
  std::int32_t lPlates = 0;
  float fResolution = 0;
  float fTailing = 0;
  float fCapacity = 0;
  float fReserved = 0;              // offset 108
  std::uint8_t bManual = 0;         // 1: made by the manual event "add peak"
  std::uint8_t bReserved[11] = {};  // offsets 113..123, kept verbatim

  void setName(std::string_view name);  // cut to 31 bytes
  void setType(std::string_view type);  // cut to 4 bytes
  std::string_view name() const;        // bounded by the array
  std::string_view type() const;
};
static_assert(sizeof(PeakResult) == 124);
static_assert(offsetof(PeakResult, szType) == 60 && offsetof(PeakResult, lStart) == 68);
static_assert(offsetof(PeakResult, bManual) == 112);

struct BaseLine {
  std::int32_t lStart = 0;
  std::int32_t lEnd = 0;
  float fStartValue = 0;
  float fEndValue = 0;

  // The segment's value at sample i; 0 when lStart == lEnd. Inline: baselines are walked sample
  // by sample.
  float valueAt(std::int32_t i) const {
    if (lStart == lEnd) return 0.0f;
    return fStartValue + (fEndValue - fStartValue) /
                             static_cast<float>(std::int64_t{lEnd} - lStart) *
                             static_cast<float>(std::int64_t{i} - lStart);
  }
  // Slope per sample; 0 when lStart == lEnd.
  float slope() const {
    if (lStart == lEnd) return 0.0f;
    return (fEndValue - fStartValue) / static_cast<float>(std::int64_t{lEnd} - lStart);
  }
  bool operator==(const BaseLine&) const = default;
};
static_assert(sizeof(BaseLine) == 16);

// m_mapBaseLine: key (lStart, lEnd) of the segment. m_mapVBaseLine (drop lines): key lStart.
using BaseLineKey = std::pair<std::int32_t, std::int32_t>;
using BaseLineMap = std::map<BaseLineKey, BaseLine>;
using DropLineMap = std::map<std::int32_t, BaseLine>;

// The tail-peak section of a file as stored (pairs are validated where they are used).
struct TailRangeSection {
  std::int32_t tailPeak = 0;                                  // m_bTailPeak
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // (first, last) peak indices
};

// The four result sections of a chromatogram file.
struct ResultSections {
  BaseLineMap baseLines;  // m_mapBaseLine
  DropLineMap dropLines;  // m_mapVBaseLine
  std::vector<PeakResult> peaks;
  TailRangeSection tails;
  std::vector<PeakResult> groups;
};

}  // namespace kv
