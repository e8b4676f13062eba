#pragma once
// Least-squares lines of a calibration: each point's response and concentration are
// transformed by the calibration's method, the pairs of one component (one per standard) are
// fitted, and slope, intercept, R^2 and each point's deviation are written into its points.
#include <cstdint>
#include <string_view>
#include <vector>

#include "methods/adjust_records.h"
#include "plat/core/gbk.h"

namespace kv {

struct FitPair {
  float x = 0;
  float y = 0;
  std::int32_t count = 1;
};

// y = slope * x + intercept in the transformed quantities of the method.
struct FitLine {
  float slope = 0;
  float intercept = 0;
  float determination = 1.0f;
};

// Fits the pairs (which are not changed). `average` first merges pairs of exactly equal x into
// their mean y; `throughOrigin` forces b = 0 (not for a single pair). For the index method a
// sample amount W shifts the intercept by -ln(100 / W).
FitLine FitAdjustLine(const std::vector<FitPair>& pairs, QuantMethod method, float sampleAmount,
                      bool average, bool throughOrigin);

// The internal standard a component refers to: the last flagged component at or above it in the
// component list, else the first flagged one below it; the first component when none is flagged.
plat::gbk referenceName(const AdjustInfo& info, std::string_view component);

// Recomputes fit x and fit y of every point of one standard (and, for the internal-standard
// method, which point is the standard's reference).
void transformStandard(const AdjustInfo& info, AdjustSample& sample);
void transformAll(AdjustInfo& info);

// Fits one component over all standards and writes the line and deviations into its points.
// False when no standard gives it a usable point: its points keep their previous line.
bool fitComponent(AdjustInfo& info, std::string_view component);

// Line form 1, then every component of the list fitted in list order.
void recalculate(AdjustInfo& info);

// The text of a component in the calibration's list box: "*" marks an internal standard.
plat::gbk componentLabel(const AdjustComponent& c);
// The component name of such a label (one leading "*" removed).
plat::gbk componentOfLabel(std::string_view label);

}  // namespace kv
