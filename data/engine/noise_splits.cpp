// Finer peaks split by the noise at no real valley. On a wide peak the noise cuts the slope tests
// into pieces; where a noise crest stands near the end of a piece of the front, its apex looks
// centred and the piece passes as a peak of its own, meeting the next at a dip of the noise near
// the top. Such a dip is a valley only when it stays one over the pieces' own width: averaged
// over a part of that width, the signal where the two meet lies within the noise of such averages
// of the higher of their averaged tops when it is none. Left split, the front piece is later
// taken for a rise of the baseline and cut, and the peak starts near its top.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// A valley must lie this many deviations of the difference of two averages below the higher top.
constexpr double kValleyMargin = 5.0;
// The averages run over this part of the narrower piece's length.
constexpr int kWindowShare = 4;
// How many deviations of the noise a single sample stands off the signal at most.
constexpr double kSampleReach = 6.0;
// The two must rise this part of the coarse hump's height from their lower end.
constexpr double kHumpShare = 0.5;

// The highest of the means of m consecutive samples within a..b (m <= b - a + 1), signed.
double highestMean(const std::vector<float>& v, int a, int b, int m, double sign) {
  double s = 0.0;
  for (int i = a; i < a + m; ++i) s += sign * v[i];
  double best = s;
  for (int i = a + m; i <= b; ++i) {
    s += sign * (v[i] - v[i - m]);
    best = std::max(best, s);
  }
  return best / m;
}

}  // namespace

bool CPeakProcess::splitByNoise(const PeakResult& f, const PeakResult& g, float sigma,
                                float hump) const {
  if (f.lPositive != g.lPositive || f.bManual || g.bManual || f.lEnd != g.lStart ||
      f.lStart >= f.lEnd || g.lStart >= g.lEnd)
    return false;
  const double sign = f.lPositive ? 1.0 : -1.0;
  const int m = std::max(1, std::min(f.lEnd - f.lStart, g.lEnd - g.lStart) / kWindowShare);
  const double margin = kValleyMargin * std::sqrt(2.0 / m) * sigma;
  const int fApex = apexIndexOf(f), gApex = apexIndexOf(g);
  const bool fHigher = sign * (sampleAt(fApex) - sampleAt(gApex)) >= 0.0;
  // A single sample stands off the signal by a few deviations of the noise at most: a valley far
  // deeper than that below the higher apex is real, and two that rise far less than half the
  // hump from their lower end are small peaks of the noise (most are one or the other, and are
  // settled here).
  const double rawTop = sign * sampleAt(fHigher ? fApex : gApex);
  const double reach = 2.0 * kSampleReach * sigma;
  if (rawTop - sign * m_vSamples[f.lEnd] > margin + reach ||
      rawTop - std::min(sign * f.fStartValue, sign * g.fEndValue) < kHumpShare * hump - reach)
    return false;
  // The average about the higher apex bounds the higher top from below: a real valley is settled
  // by it without a pass over the pieces.
  const PeakResult& h = fHigher ? f : g;
  const int a = std::clamp((fHigher ? fApex : gApex) - m / 2, h.lStart, h.lEnd - m + 1);
  const double valley = sign * meanOver(m_vSamples, f.lEnd - m / 2, f.lEnd - m / 2 + m - 1);
  if (sign * meanOver(m_vSamples, a, a + m - 1) - valley > margin) return false;
  // Small peaks of the noise, or of an interference on the hump's flanks, are left alone: the two
  // together make up most of the hump (the higher apex bounds the averages from above).
  const double lowerEnd = std::min(sign * meanOver(m_vSamples, f.lStart, f.lStart + m - 1),
                                   sign * meanOver(m_vSamples, g.lEnd - m + 1, g.lEnd));
  if (!(rawTop - lowerEnd >= kHumpShare * hump)) return false;
  const double higherTop = std::max(highestMean(m_vSamples, f.lStart, f.lEnd, m, sign),
                                    highestMean(m_vSamples, g.lStart, g.lEnd, m, sign));
  return higherTop - valley <= margin && higherTop - lowerEnd >= kHumpShare * hump;
}

void CPeakProcess::joinNoiseSplits(const WideSpan& span, float sigma) {
  const int from = span.from, to = span.to;
  const auto byEnd = std::partition_point(m_vPeaks.begin(), m_vPeaks.end(),
                                          [&](const PeakResult& p) { return p.lEnd <= from; });
  const auto byStart = std::partition_point(byEnd, m_vPeaks.end(),
                                            [&](const PeakResult& p) { return p.lStart < to; });
  if (byStart - byEnd < 2) return;
  const auto first = static_cast<std::size_t>(byEnd - m_vPeaks.begin());
  const auto end = static_cast<std::size_t>(byStart - m_vPeaks.begin());
  std::size_t kept = first;
  for (std::size_t j = first + 1; j < end; ++j) {
    PeakResult& f = m_vPeaks[kept];
    if (splitByNoise(f, m_vPeaks[j], sigma, span.hump)) {
      f.lEnd = m_vPeaks[j].lEnd;
      f.fEndValue = m_vPeaks[j].fEndValue;
      ComputePeakData(f);
      setHalfWayWidth(f);
    } else if (++kept != j) {
      m_vPeaks[kept] = m_vPeaks[j];
    }
  }
  if (kept + 1 < end)
    m_vPeaks.erase(m_vPeaks.begin() + static_cast<std::ptrdiff_t>(kept + 1),
                   m_vPeaks.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace kv
