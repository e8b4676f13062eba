/*
 * Computes a new curve from two sample vectors and packs the operation's parameters into a time
 * stamp. Times become sample indices through the sampling periods, and ranges are cut to the
 * samples that exist, so a shift or window outside a curve shortens the result or leaves it empty.
 */
#include "display/curve_arithmetic.h"

#include <algorithm>
#include <cstdint>

#include "data/float_math.h"

namespace kv {

namespace {

// Appends v[k] for k from max(s, 0) while k < size and k < e.
void appendSegment(std::vector<float>& r, const std::vector<float>& v, long long s, long long e) {
  const long long n = static_cast<long long>(v.size());
  const long long from = std::max(s, 0LL), to = std::min(e, n);
  if (from < to) r.insert(r.end(), v.begin() + from, v.begin() + to);
}

std::uint16_t toWord(double x) {
  // Times before 0 or beyond the word have no place in the stamp.
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(toIntSat(x), 0, 0xFFFF));
}

}  // namespace

std::vector<float> CombineSamples(const std::vector<float>& a, const std::vector<float>& b,
                                  CurveOp op, int p0, int p1, float value,
                                  const std::array<float, 4>& windows) {
  std::vector<float> r;
  // The periods are divisors below; a period of 0 or less gives an empty result for every
  // operation, even those that use no period.
  if (p0 <= 0 || p1 <= 0) return r;
  const long long na = static_cast<long long>(a.size()), nb = static_cast<long long>(b.size());
  switch (op) {
    case CurveOp::Difference:
    case CurveOp::Sum: {
      // Seconds to samples of a: 1.5 s at a period of 100 ms gives d = 15.
      const long long d = toIntSat(static_cast<double>(value) * 1000.0 / p0);
      const float sign = op == CurveOp::Sum ? 1.0f : -1.0f;
      // Sample k of the result pairs a[k + d] with b[k] (d >= 0) or a[k] with b[k - d].
      const long long ia = std::max(d, 0LL), ib = std::max(-d, 0LL);
      // With 10 samples each and d = 2, 8 pairs remain. A shift longer than the curve would make
      // the count negative, and resize would take that as a huge size.
      const long long n = std::max(0LL, std::min(na - ia, nb - ib));
      r.resize(static_cast<std::size_t>(n));
      for (long long k = 0; k < n; ++k)
        r[static_cast<std::size_t>(k)] =
            a[static_cast<std::size_t>(k + ia)] + sign * b[static_cast<std::size_t>(k + ib)];
      break;
    }
    case CurveOp::Segments:
      // Minutes to samples, end excluded: 1 to 2 minutes at 100 ms takes samples 600 to 1199. Each
      // segment uses its own curve's period and nothing is resampled.
      appendSegment(r, a, toIntSat(windows[0] * 60000.0 / p0), toIntSat(windows[1] * 60000.0 / p0));
      appendSegment(r, b, toIntSat(windows[2] * 60000.0 / p1), toIntSat(windows[3] * 60000.0 / p1));
      break;
    case CurveOp::YShift:
      r.reserve(a.size());
      for (float x : a) r.push_back(x - value);
      break;
    case CurveOp::Flip:
      r.reserve(a.size());
      for (float x : a) r.push_back(-x);
      break;
  }
  return r;
}

plat::SysTime PackArithmeticParams(CurveOp op, const std::array<float, 4>& windows,
                                   const plat::SysTime& now) {
  plat::SysTime t;
  t.year = toWord(windows[0]);
  t.month = toWord(windows[1]);
  t.day = toWord(windows[2]);
  t.dayOfWeek = toWord(windows[3]);
  t.hour = now.hour;
  t.minute = now.minute;
  t.second = now.second;
  t.milliseconds = static_cast<std::uint16_t>(op);
  return t;
}

ArithmeticParams UnpackArithmeticParams(const plat::SysTime& t) {
  ArithmeticParams p;
  // Kept as a plain int, since a stamp not written by PackArithmeticParams can hold a number
  // outside CurveOp.
  p.op = t.milliseconds;
  p.windows = {static_cast<float>(t.year), static_cast<float>(t.month), static_cast<float>(t.day),
               static_cast<float>(t.dayOfWeek)};
  return p;
}

}  // namespace kv
