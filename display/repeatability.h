#pragma once
// Repeatability of overlaid runs: the peaks of the shown curves are grouped into components
// (by name, or by a retention-time window around the reference curve's peaks for unnamed ones),
// and each group gets the mean and relative standard deviation of its retention time, area,
// height and content. The curves can be aligned on a reference peak first.
//
// Corrected time of a peak of curve i: fRetTime + fXOffset / 60 when the X offsets are used,
// + fAutoOffset / 60 when the alignment is on (offsets are seconds, times minutes).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "display/overlay_records.h"

namespace kv {

struct RepeatSettings {
  bool rtUseXOffset = false;  // add each curve's X offset to its times
  bool autoOffset = false;    // add each curve's automatic offset to its times
  int rtWindow = 5;           // percent of the reference time that an unnamed peak may differ
  bool namedOnly = false;     // leave unnamed peaks out
};

// Reference time -> group name. A name is never replaced by a later one at the same time, so
// every group keeps its row; the later one wins the lookup at that time.
using RefTimeMap = std::multimap<float, std::string>;

// The prefix of generated group names (GBK); a name that contains it counts as generated.
std::string generatedNamePrefix();
bool isGeneratedName(std::string_view nameGbk);
// The prefix and the counter in three digits.
std::string generatedName(int counter);

float correctedTime(const PeakResult& p, const CurveInfo& c, const RepeatSettings& s);

// The name of the nearest reference group whose window holds the (corrected) time; empty when
// none does. On equal distances the smaller reference time wins.
std::string FindGroupByTime(float time, const RefTimeMap& map, float xOffset, float autoOffset,
                            const RepeatSettings& s);

struct RepeatResult {
  std::vector<RepeatRow> rows;  // one per group
  GroupMap groups;
};

// The groups and the table over the shown curves that carry results. A mean of 0 leaves the
// RSD without a value (NaN), except for the content, whose RSD is then 0.
RepeatResult ComputeRepeatability(const std::vector<OverlayCurve>& curves, const RepeatSettings& s);

// Aligns every other shown curve on the k-th (1-based) peak of curve 0: its automatic offset
// becomes the time that moves its matching peak (same name, or the same window for unnamed
// peaks) onto the reference. Only with the alignment on; k = 0, or a curve 0 with fewer than k
// peaks, clears the offsets. Nothing changes while curve 0 is hidden or has no peaks, or fewer
// than two curves carry results.
void AutoOffsetByPeak(std::vector<OverlayCurve>& curves, const RepeatSettings& s, int k);
void ClearAutoOffsets(std::vector<OverlayCurve>& curves);

}  // namespace kv
