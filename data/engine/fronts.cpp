// The leading slopes of fronting peaks: a front that climbs ever faster up to its apex is the
// peak's own, however long it is, and the peak starts where it has come down to the baseline.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

std::optional<CPeakProcess::FrontPace> CPeakProcess::frontPace(const PeakResult& p, int a,
                                                               int c) const {
  const int width = halfWidthSamples(p);
  const int half = std::max(1, width / 8);
  const int apex = apexIndexOf(p);
  if (a - half < 0 || c + half >= sampleCount() || c - a < 2 * half || apex <= c)
    return std::nullopt;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const int b = a + (c - a) / 2;
  const float height = sign * (sampleAt(apex) - sampleAt(a));
  // Means first, which most rises fail at once (as cheap as the width they read); the judge is
  // the medians, which a single sample far off (a glitch at the foot) does not lift.
  const float* v = m_vSamples.data();
  const auto meanAt = [&](int i) { return meanAbout(m_vSamples, i, half); };
  const float spread = spreadOfMean(noiseLevel(), half);
  if (!(sign * (meanAt(c) - 2.0f * meanAt(b) + meanAt(a)) >
        std::max(kClearOfNoise * spread, 0.0005f * height)))
    return std::nullopt;
  std::vector<float> window(static_cast<std::size_t>(2 * half + 1));
  const auto medianAt = [&](int i) {
    std::copy(v + i - half, v + i + half + 1, window.begin());
    std::nth_element(window.begin(), window.begin() + half, window.end());
    return sign * window[static_cast<std::size_t>(half)];
  };
  const float atA = medianAt(a), atB = medianAt(b);
  const float quarter = medianAt(a + (b - a) / 2) - atA;
  const float first = atB - atA, second = medianAt(c) - atB;
  // A median scatters some 1.25 times as much as a mean.
  const float noise = 1.25f * spread;
  // A drift or a gradient climbs evenly, the way back from a dip slows as it levels off. A front
  // does not fall over either quarter of the first half (as a neighbour's tail or a valley before
  // it does), and climbs over the second half clearly more than over the first, by half as much
  // again (over half a decay length an exponential climbs some 1.65 times as much as over the
  // half before). Nor is a bend by less than a thousandth of the height one: the noise of a quiet
  // detector, read in steps of its resolution, may say so of the least wiggle.
  const float bend = std::max(2.0f * kClearOfNoise * noise, 0.001f * height);
  if (!(quarter > -2.0f * noise && first - quarter > -2.0f * noise && second - first > bend &&
        second > 1.5f * first))
    return std::nullopt;
  // Level before the first half, the slope's pace is its second half's alone.
  const float ratio = first > noise ? second / first : std::exp(1.0f);
  const float lost = 1.0f - 1.0f / ratio;
  const FrontPace pace{(second - std::max(first, 0.0f)) / (lost * lost),
                       static_cast<float>(c - b) / std::log(ratio)};
  // The front goes on climbing at that pace up to near its apex's height: a gentle climb of the
  // baseline that steepens a little before a tall peak would reach a small part of it. (A drift
  // under the front slows the pace these two halves show: it reaches a fifth of the height or so.)
  if (!(std::log(pace.front) + static_cast<float>(apex - c) / pace.decay >=
        std::log(0.125f * height)))
    return std::nullopt;
  return pace;
}

bool CPeakProcess::riseSteepens(const PeakResult& p, int s) const {
  // The means stay inside the way, off the foot of the peak that rises past s.
  const int width = halfWidthSamples(p);
  const int half = std::max(1, width / 8);
  return frontPace(p, p.lStart + half, s - half).has_value();
}

int CPeakProcess::startBeforeFront(int k, int bound) const {
  const PeakResult& p = m_vPeaks[k];
  const int from = p.lStart, apex = apexIndexOf(p);
  // The slope over the width before the start, in halves of a width; or over two widths, in
  // whole ones, where the front comes down so slowly that over one its bend is lost in the noise
  // (up to the bound: not into a neighbour).
  const int width = halfWidthSamples(p);
  std::optional<FrontPace> pace = frontPace(p, from - width, from);
  if (!pace && from - 2 * width >= bound) pace = frontPace(p, from - 2 * width, from);
  if (!pace) return from;
  // Out to where the front stands half the part of the height an end rests within: what it holds
  // beyond is that level over one decay length.
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float height = sign * (sampleAt(apex) - sampleAt(from)) + pace->front;
  const float rest = 0.5f * kRestingShare * height;
  if (!(pace->front > rest)) return from;
  const int out = static_cast<int>(std::ceil(pace->decay * std::log(pace->front / rest)));
  return std::max(bound, from - out);
}

void CPeakProcess::startOutAlongFronts() {
  const int n = peakCount();
  std::vector<bool> gone(static_cast<std::size_t>(n));
  int before = -1;  // the last peak before k that stands clear of the noise
  for (int k = 0; k < n; ++k) {
    PeakResult& p = m_vPeaks[k];
    if (!p.bManual && !standsClearOfNoise(p)) continue;
    const int width = halfWidthSamples(p);
    const int low = std::max({0, before >= 0 ? m_vPeaks[before].lEnd : 0, p.lStart - 2 * width});
    const int start = p.bManual ? p.lStart : startBeforeFront(k, low);
    before = k;
    if (start >= p.lStart) continue;
    // The peaks of the noise on the front it takes over are part of it.
    for (int j = k - 1; j >= 0 && m_vPeaks[j].lEnd > start; --j)
      yieldToSpan(j, k, start, p.lEnd, gone);
    setRawSpan(p, start, p.lEnd);
  }
  dropGone(gone);
}

}  // namespace kv
