#pragma once
// Chromatogram arithmetic: a result curve from two source curves (difference or sum with the
// second shifted in time, one time segment of each, a Y shift of the first, or the first
// flipped about the X axis), and the parameters the result keeps in its time stamp.
#include <array>
#include <vector>

#include "plat/core/clock.h"

namespace kv {

enum class CurveOp : int {
  Difference = 0,
  Sum = 1,
  Segments = 2,
  YShift = 3,
  Flip = 4,
};

// a and b are the samples of the two sources, p0 and p1 their sampling periods in ms (both
// above 0). value: the X offset of b in seconds (difference, sum), the Y shift (Y shift).
// windows: start and end (minutes) of the segment of a and of the segment of b.
std::vector<float> CombineSamples(const std::vector<float>& a, const std::vector<float>& b,
                                  CurveOp op, int p0, int p1, float value,
                                  const std::array<float, 4>& windows);

// The result curve's time stamp keeps the operation (milliseconds) and the four windows in
// whole minutes (year, month, day, day of week); hour, minute and second are `now`'s.
struct ArithmeticParams {
  int op = 1;
  std::array<float, 4> windows{};
};
plat::SysTime PackArithmeticParams(CurveOp op, const std::array<float, 4>& windows,
                                   const plat::SysTime& now);
ArithmeticParams UnpackArithmeticParams(const plat::SysTime& t);

}  // namespace kv
