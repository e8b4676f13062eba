// The trailing slopes of tailing peaks on a drift: a tail that still decays at a peak's end is the
// peak's own, and the peak ends where it has come down to the baseline. Where the signal rests
// nowhere there is no resting level to walk out to; where the drift climbs as fast as the last of
// a tail falls, their sum lies as flat as a resting signal, and the model takes it for one.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

std::optional<CPeakProcess::FrontPace> CPeakProcess::tailPace(const PeakResult& p, int at) const {
  const int width = halfWidthSamples(p);
  const int half = std::max(1, width / 8);
  // From a width and a half past the apex on, where a Gaussian's own foot has come down to a
  // five-hundredth of its height: nearer, its foot falls in steps that slow like a decay's. The
  // steps are half a width, or shorter where the end lies nearer (a slow tail's end may lie
  // little more than three widths out), down to a quarter width: shorter steps fall by too little
  // to be read.
  const int from = apexIndexOf(p) + 3 * width / 2;
  const int step = std::min(std::max(half, width / 2), (at - half - from) / 3);
  if (step < std::max(half, width / 4) || at + half >= sampleCount()) return std::nullopt;
  const float sign = p.lPositive ? 1.0f : -1.0f;
  float m[4];
  for (int j = 0; j < 4; ++j) m[j] = sign * meanAbout(m_vSamples, at - (3 - j) * step, half);
  // Three falls over equal steps: on a tail, an exponential decay over a line (the drift) their
  // differences shrink by the tail's ratio r over a step, whatever the line's slope.
  const float first = (m[0] - m[1]) - (m[1] - m[2]), second = (m[1] - m[2]) - (m[2] - m[3]);
  // A difference of two differences of means carries six times a mean's variance.
  const float spread = spreadOfMean(noiseLevel(), half);
  const float clear = kClearOfNoise * spread * std::sqrt(6.0f);
  if (!(second > clear) || !(first > second)) return std::nullopt;
  const float ratio = second / first;
  // A ratio near one is a baseline that bends (a curve has even second differences), one near
  // nought the peak's own foot.
  if (ratio > 0.8f || ratio < 0.05f) return std::nullopt;
  // What is left of the tail at `at`, off the line: the first difference is (1-r)^2 of the tail
  // at m[0], and `at` lies three steps on.
  const float lost = 1.0f - ratio;
  return FrontPace{first * ratio * ratio * ratio / (lost * lost),
                   static_cast<float>(step) / std::log(1.0f / ratio)};
}

int CPeakProcess::endAfterTail(int k, int at, int bound) const {
  const PeakResult& p = m_vPeaks[k];
  const std::optional<FrontPace> pace = tailPace(p, at);
  if (!pace) return at;
  // Out to where the tail has come within a twentieth of the part of the height an end rests
  // within, or into the noise of the means. The baseline is drawn to the end's own level, so what
  // is left of the tail there is lost twice over: beside the tail beyond, a wedge under the whole
  // peak. A quarter of that part, left at the end, lost a percent and more of a slow tail's area.
  const int apex = apexIndexOf(p);
  const float sign = p.lPositive ? 1.0f : -1.0f;
  const float height = sign * (sampleAt(apex) - sampleAt(at)) + pace->front;
  const int half = std::max(1, halfWidthSamples(p) / 8);
  const float spread = spreadOfMean(noiseLevel(), half);
  const float rest = std::max(0.05f * kRestingShare * height, kClearOfNoise * spread);
  if (!(pace->front > rest)) return at;
  const int out = static_cast<int>(std::ceil(pace->decay * std::log(pace->front / rest)));
  return std::max(at, std::min(bound, at + out));
}

void CPeakProcess::endOutAlongTails() {
  const int n = peakCount();
  std::vector<bool> gone(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    PeakResult& p = m_vPeaks[k];
    if (p.bManual || !standsClearOfNoise(p)) continue;
    // No further than the next peak that stands clear of the noise.
    int after = k + 1;
    while (after < n && !m_vPeaks[after].bManual && !standsClearOfNoise(m_vPeaks[after])) ++after;
    const int bound = after < n ? m_vPeaks[after].lStart : sampleCount() - 1;
    const int end = endAfterTail(k, p.lEnd, bound);
    if (end <= p.lEnd) continue;
    // The peaks of the noise on the tail it takes over are part of it.
    for (int j = k + 1; j < after; ++j) yieldToSpan(j, k, p.lStart, end, gone);
    setRawSpan(p, p.lStart, end);
  }
  dropGone(gone);
}

}  // namespace kv
