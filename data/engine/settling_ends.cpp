// A peak whose fall drops at a knee into a much slower, even fall ends at the knee: past it the
// baseline settles, a slower process than the peak's own, not the last of its tail.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// The means over 2 half + 1 samples about the samples from a on, from running sums made as far
// as they are read: most walks stop within a few steps. One at a time on a thread: they share
// the buffer.
class FlankMeans {
 public:
  FlankMeans(const std::vector<float>& v, int a, int half)
      : v_(v), half_(half), lo_(std::max(0, a - half)), last_(static_cast<int>(v.size()) - 1) {
    sums_.assign(1, 0.0);
  }
  float at(int i) const {
    const int a = std::clamp(i - half_, lo_, last_), b = std::clamp(i + half_, lo_, last_);
    if (b - lo_ + 1 >= static_cast<int>(sums_.size())) extendTo(b);
    return static_cast<float>((sums_[b - lo_ + 1] - sums_[a - lo_]) / (b - a + 1));
  }

 private:
  // The sums up to sample b, four samples to one addition to the running total: the additions of
  // one long chain would each wait for the one before.
  void extendTo(int b) const {
    const std::size_t have = sums_.size();
    const int from = lo_ + static_cast<int>(have) - 1, count = b - from + 1;
    sums_.resize(have + static_cast<std::size_t>(count));
    double* s = sums_.data() + have;
    const float* x = v_.data() + from;
    double total = s[-1];
    int k = 0;
    for (; k + 4 <= count; k += 4) {
      const double a0 = x[k], a1 = a0 + x[k + 1], a2 = a1 + x[k + 2], a3 = a2 + x[k + 3];
      s[k] = total + a0;
      s[k + 1] = total + a1;
      s[k + 2] = total + a2;
      s[k + 3] = total = total + a3;
    }
    for (; k < count; ++k) s[k] = total = total + x[k];
  }

  const std::vector<float>& v_;
  int half_, lo_, last_;
  // Kept for the thread's next peak.
  static inline thread_local std::vector<double> sums_;
};

// The falls are taken over a quarter of the peak's width. Where they first hold even (within a
// quarter) from one step to the next, a peak's own fall, Gaussian or tailing, has slowed into it
// step by step: two steps further in it fell some two times as fast as the even fall (a tail that
// keeps three quarters of its fall from one step to the next: 1 / 0.75^2 against the mean of 1
// and 0.75). One that fell more than this many times as fast there dropped into the even fall at
// a knee: a second, slower fall took over from the peak's.
constexpr float kKnee = 6.0f;
constexpr float kEven = 0.75f;
// How many widths past its apex a peak's fall is looked at for a knee.
constexpr int kKneeReach = 4;
// The falls stand this many deviations of their own noise clear.
constexpr float kClearFall = 4.0f;
// Told over the rest of the flank, a knee lies where the fall has come down to the even one within
// this part of the baseline's wander.
constexpr float kKneeWithin = 0.25f;

// Where falls over a quarter width are lost in the noise (a slow fall under a noisy signal), the
// fall from x on to e is told over the two halves of that stretch: it holds even where each half
// falls (or holds level) and the second falls at least three quarters as much as the first and no
// more than it, within `tolerance`; a tail's own fall slows from the one half to the next. The
// mean fall per sample, or nothing where the halves are shorter than `least` or the fall is uneven.
std::optional<float> evenFallOn(const FlankMeans& m, int x, int e, int least, float tolerance) {
  const int span = (e - x) / 2;
  if (span < least) return std::nullopt;
  const float f1 = m.at(x) - m.at(x + span), f2 = m.at(x + span) - m.at(e);
  if (!(f1 > -tolerance && f2 > -tolerance && kEven * f1 <= f2 + tolerance && f2 <= f1 + tolerance))
    return std::nullopt;
  return std::max(0.0f, 0.5f * (f1 + f2)) / static_cast<float>(span);
}

}  // namespace

bool CPeakProcess::startsOnTallerFall(int k, int step, int half, float clear) const {
  // Such a peak falls on with that neighbour's tail past its own: that fall is no settling after
  // it.
  const PeakResult& p = m_vPeaks[k];
  return k > 0 && m_vPeaks[k - 1].lEnd + step >= p.lStart &&
         sampleAt(apexIndexOf(m_vPeaks[k - 1])) > sampleAt(apexIndexOf(p)) && p.lStart >= step &&
         meanAbout(m_vSamples, p.lStart - step, half) - meanAbout(m_vSamples, p.lStart, half) >
             clear;
}

int CPeakProcess::kneeBeforeSettling(int k) const {
  const PeakResult& p = m_vPeaks[k];
  const int apex = apexIndexOf(p), end = p.lEnd;
  const int width = std::max(4, static_cast<int>(p.fHalfWidth / minutesPerSample()));
  const int step = std::max(2, width / 4);
  // Half a width out, a Gaussian is past its inflection: its fall slows from there on.
  const int first = apex + width / 2;
  if (!p.lPositive || p.bManual || end - first < 3 * step || !standsOutOfWander(p)) return end;
  const int half = std::max(1, width / 8);
  const float clear = kClearFall * noiseLevel() * std::sqrt(2.0f / (2.0f * half + 1.0f));
  if (startsOnTallerFall(k, step, half, clear)) return end;
  const FlankMeans m(m_vSamples, first - 2 * step, half);
  const auto fall = [&](int x) { return m.at(x) - m.at(x + step); };
  // What the peak would keep past a knee is more than the small part of the height an end may
  // rest off the baseline by: the walk stops where less than that is left, over the end's level
  // or, where the end rests higher than the start (the baseline rose under the peak), over the
  // chord between them.
  const float endLevel = meanAbout(m_vSamples, end, half);
  const float least = kRestingShare * (m.at(apex) - endLevel);
  const float startLevel = meanAbout(m_vSamples, p.lStart, half);
  const auto chordAt = [&](int x) {
    return startLevel + (endLevel - startLevel) * static_cast<float>(x - p.lStart) /
                            static_cast<float>(end - p.lStart);
  };
  // Whether two falls differ by a quarter is told only where that quarter stands clear of their
  // noise.
  const float judged = clear / (1.0f - kEven);
  // The knee is looked for at a finer pace than the falls are taken over: the signal turns into
  // the even fall within a step.
  const int pace = std::max(1, step / 4);
  // A peak's own fall, a tail with a decay of up to some four widths among them, has slowed into
  // an even one well within four widths of its apex: further out the fall is its tail's.
  const int last = std::min(end - 2 * step, apex + kKneeReach * width);
  for (int x = first; x <= last; x += pace) {
    const float level = m.at(x);
    const float kept = std::max(level - endLevel, level - chordAt(x));
    if (!(kept > least)) return end;
    const float d1 = fall(x), d2 = fall(x + step);
    const float lo = std::min(d1, d2), hi = std::max(d1, d2);
    float even = 0.5f * (d1 + d2);
    const float wander = baselineModel()->wanderAt(x);
    const bool inNoise = !(lo > judged);
    if (!inNoise) {
      // Even about the flank's steepest fall, before the fall has begun to slow, says nothing.
      if (!(lo >= kEven * hi) || !(fall(x - step) < fall(x - 2 * step))) continue;
    } else {
      // Down in the noise at this pace. A knee only where the fall before it stands clear of the
      // noise, the signal still falls on from it to the end by far more than the noise (a climb
      // of the baseline that levels off under the tail holds the level, though it stands high
      // over the chord), and it has not come down below the peak's start (past such a knee the
      // signal falls along the flank of a broad hump the peak stands on, whose skim sees to it);
      // otherwise a peak's own fall to its end. The fall on from it is told over the rest of the
      // flank; here the fall has slowed to it within the noise, or the wander the falls after may
      // rise above it by (a slow fall as large as that noise is neither clear of it nor in it).
      if (!(fall(x - 2 * step) > judged) || !(level - endLevel > kKnee * clear) ||
          !(level > startLevel))
        return end;
      const float tolerance = std::max(clear, wander);
      const std::optional<float> slow = evenFallOn(m, x, end - half, 2 * step, tolerance);
      if (!slow || !(fall(x - step) < fall(x - 2 * step))) continue;
      even = *slow * static_cast<float>(step);
      if (!(hi <= std::max(judged, even + tolerance))) continue;
    }
    if (!(fall(x - 2 * step) > kKnee * even)) return end;
    // What the peak would keep past the knee stands clear of the baseline's wander; and the fall
    // stays even, or dies out, down to the end, within that wander (a settling baseline ripples
    // as a resting one does): one that steepens again by more runs into a neighbour or a
    // shoulder.
    if (!(kept > engine::BaselineModel::kStandsOut * wander)) return end;
    for (int y = x + pace; end - y >= step; y += pace)
      if (fall(y) > even + std::max(clear, wander)) return end;
    // Read within the wander, a knee lies early where the baseline wanders much: it moves on to
    // where the fall has come down to the even one within a quarter of the wander (or the noise).
    if (inNoise)
      while (x + pace <= last && fall(x) > even + std::max(clear, kKneeWithin * wander)) x += pace;
    return x;
  }
  return end;
}

void CPeakProcess::endBeforeSettling() {
  for (int k = 0; k < peakCount(); ++k) {
    PeakResult& p = m_vPeaks[k];
    const int e = kneeBeforeSettling(k);
    if (e == p.lEnd) continue;
    setRawSpan(p, p.lStart, e);
  }
}

}  // namespace kv
