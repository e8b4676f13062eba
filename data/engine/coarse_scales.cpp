// Detection at coarser scales. The detector's slope tests look one nominal width ahead (the
// method's minimum width, about a second) against a threshold of a few microvolts. A peak much
// wider than that, on a signal whose noise exceeds the threshold, is cut by the noise into
// fragments that are then rejected or reported with a few percent of its area. Here the samples
// are bunched (means of b samples, b = 4, 16, 64, ...) so that a wide peak spans a bounded number
// of points, and the slope threshold of each scale is raised to stay clear of the bunched
// noise. A peak found whole at a coarser scale takes the place of the fragments found finer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "data/engine/bunching.h"
#include "data/engine/noise_level.h"
#include "data/engine/peak_process.h"
#include "data/engine/range_areas.h"
#include "data/engine/spare_lists.h"
#include "data/float_math.h"

namespace kv {

using engine::areaAboveEnds;
using engine::AreaBounds;

namespace {

// A rise or fall over one width must exceed this many standard deviations of the difference of
// two bunched points before it counts.
constexpr float kNoiseMargin = 5.0f;
constexpr int kScaleStep = 4;
// The fewest points a scale is taken at. A short run sampled coarsely (three minutes at a sample a
// second, 180 samples) must still have its scale of 4: there a peak of four or so samples to a
// deviation, which the noise cuts into pieces at the finer one, stands whole. Fewer points leave
// too little baseline beside such a peak for the scale's own measure of its noise.
constexpr int kMinPoints = 40;
// How many deviations of its noise the climb at a coarse start must slow by before the front, for
// the start to move in past the bend (see startPastBend).
constexpr float kBendClear = 10.0f;
// Times a point's noise: the signal this far above the line from an end to its tangent point so
// far climbs a peak of its own.
constexpr float kOffTheLine = 10.0f;

// Working memory of the pass, kept for the thread's next run: a day's run at 20 ms needs some
// 8 MB of it, and fresh pages for every run cost more than the bunching itself. The bunched
// samples are appended after a clear and the running totals written in full before they are read,
// so none of it is filled first.
struct CoarseScratch {
  std::vector<float> fours, sixteens, coarser;  // means of 4, of 16, and of any coarser scale
  std::unique_ptr<double[]> totals;
  std::size_t totalsSize = 0;
};

// How far the points s..e come back down after their extreme: its height above the higher end
// (the lower one of a negative stretch); 0 for a stretch whose ends differ by most of its height
// (a rise, a step, the way back from a dip), a change of the baseline's level rather than a hump.
float humpOf(float rise, float fall) {
  return std::min(rise, fall) >= 0.25f * std::max(rise, fall) ? std::min(rise, fall) : 0.0f;
}
// The extreme of the points s..e (their lowest, negated, for a negative stretch) and how far it
// stands above each end.
struct Sides {
  float top, rise, fall;
};
Sides sidesOf(const std::vector<float>& v, int s, int e, bool positive) {
  const float sign = positive ? 1.0f : -1.0f;
  float top = sign * v[s];
  for (int j = s; j <= e; ++j) top = std::max(top, sign * v[j]);
  return {top, top - sign * v[s], top - sign * v[e]};
}

// The height of coarse peak k (points sP..eP of the scale of b samples, positive, its `sides`)
// where humpOf saw a change of level, if its low side is the valley it shares with a taller
// neighbour of the scale that is a peak of the finer list at least as wide as itself: it stands on
// that one's flank there, as a peak late on a big one's tail does (where the widths of a run grow
// slowly, its neighbours are about as wide as it is; a broad hump of the baseline beside a peak is
// far wider), and the smaller of its rise and fall is its height. 0 otherwise.
float humpBesideTaller(const CPeakProcess& coarse, const std::vector<PeakResult>& finer, int b,
                       std::size_t k, int sP, int eP, const Sides& sides) {
  const std::vector<float>& v = coarse.m_vSamples;
  const std::vector<PeakResult>& peaks = coarse.m_vPeaks;
  const float rise = sides.rise, fall = sides.fall;
  const auto taller = [&](std::size_t j) {
    const int apex = coarse.apexIndexOf(peaks[j]);
    if (!peaks[j].lPositive || !(v[apex] > sides.top)) return false;
    const int at = apex * b + b / 2;
    const auto f = std::partition_point(finer.begin(), finer.end(),
                                        [&](const PeakResult& q) { return q.lEnd < at; });
    return f != finer.end() && f->lStart <= at && peaks[k].fHalfWidth <= f->fHalfWidth;
  };
  if (rise < fall && k > 0 && peaks[k - 1].lEnd == sP && taller(k - 1)) return rise;
  if (fall < rise && k + 1 < peaks.size() && peaks[k + 1].lStart == eP && taller(k + 1))
    return fall;
  return 0.0f;
}

// A coarse peak's hump: points s..e of the bunched samples v, each `b` samples and `perPoint`
// minutes, and its height above the chord between its ends. Positive only.
struct Hump {
  const std::vector<float>& v;
  int b, s, e;
  double perPoint;
  float height;
  float above(int j) const {
    return v[j] - (v[s] + (v[e] - v[s]) * static_cast<float>(j - s) / static_cast<float>(e - s));
  }
  // Its width at half its height, in minutes.
  double halfWidth() const {
    int top = s;
    for (int j = s; j <= e; ++j)
      if (above(j) > above(top)) top = j;
    const float half = 0.5f * above(top);
    int a = top, z = top;
    while (a > s && above(a - 1) >= half) --a;
    while (z < e && above(z + 1) >= half) ++z;
    return (z - a + 1) * perPoint;
  }
};

// Finer peaks nearly this wide as a hump (or as much wider) are of its own width; ends this part
// of its height above its chord stand high on it.
constexpr double kSameWidth = 0.75;
constexpr float kCutHigh = 0.1f;

// Whether the finer peak f is the hump itself with the feet of its flanks cut off: a slow noise
// (a pink one, a wander) hides them from the finer scale's slope tests, and its ends stop up
// there. As wide as the hump, it ends high on both flanks (below their middle), or on one only by
// twice as much (a dip of the noise ended it there at a valley with a fragment of that flank)
// while the other reaches the foot; and the hump comes down most of the way from such an end
// within one of its widths further out. A peak on a rise of the baseline ends on the level the
// rise holds beside it; a peak on a broad hump of the baseline is narrower than the hump.
bool cutShort(const PeakResult& f, const Hump& h, double humpWidth) {
  if (!f.lPositive || h.e <= h.s) return false;
  if (!(f.fHalfWidth >= kSameWidth * humpWidth && kSameWidth * f.fHalfWidth <= humpWidth))
    return false;
  const int reach = static_cast<int>(f.fHalfWidth / h.perPoint);
  const auto highOnFlank = [&](int sample, int outward, float share) {
    const int j = std::clamp(sample / h.b, h.s, h.e);
    const float at = h.above(j);
    if (!(at > share * h.height && at < 0.5f * h.height)) return false;
    return h.above(std::clamp(j + outward * reach, h.s, h.e)) < 0.5f * at;
  };
  const auto onFoot = [&](int sample) {
    return !(h.above(std::clamp(sample / h.b, h.s, h.e)) > kCutHigh * h.height);
  };
  if (highOnFlank(f.lStart, -1, kCutHigh) && highOnFlank(f.lEnd, 1, kCutHigh)) return true;
  return (highOnFlank(f.lStart, -1, 2.0f * kCutHigh) && onFoot(f.lEnd)) ||
         (highOnFlank(f.lEnd, 1, 2.0f * kCutHigh) && onFoot(f.lStart));
}

// The one finer peak of first..last (whose apexes the hump holds) that is the hump itself cut
// short, or last. Only one as wide as the hump may be: two are a pair, whose second member the
// hump's width at half height may leave out.
std::vector<PeakResult>::iterator cutShortMember(std::vector<PeakResult>::iterator first,
                                                 std::vector<PeakResult>::iterator last,
                                                 const Hump& h) {
  if (h.e <= h.s) return last;
  const double width = h.halfWidth();
  auto wide = last;
  for (auto f = first; f != last; ++f) {
    if (!f->lPositive || !(f->fHalfWidth >= kSameWidth * width)) continue;
    if (wide != last) return last;
    wide = f;
  }
  return wide != last && cutShort(*wide, h, width) ? wide : last;
}

CoarseScratch& coarseScratch() {
  thread_local CoarseScratch scratch;
  return scratch;
}

// The samples bunched by b, from the scratch. The scale of 4 also bunches by 16 (when the next
// scale needs it) and yields the bounds of areas; the scale of 16 then takes its bunches.
std::vector<float>* bunchedAt(const std::vector<float>& samples, int b, bool sixteenToo,
                              CoarseScratch& scratch, std::optional<AreaBounds>& bounds) {
  const int n = static_cast<int>(samples.size());
  if (b == 16 && sixteenToo) return &scratch.sixteens;
  if (b != 4) {
    scratch.coarser.resize(static_cast<std::size_t>(n / b));
    engine::bunchMeans(samples.data(), scratch.coarser.size(), b, scratch.coarser.data());
    return &scratch.coarser;
  }
  const std::size_t points4 = static_cast<std::size_t>(n / 4), count16 = points4 / 4;
  if (scratch.totalsSize < count16 + 1) {
    scratch.totals = std::make_unique_for_overwrite<double[]>(count16 + 1);
    scratch.totalsSize = count16 + 1;
  }
  auto totals = std::move(scratch.totals);
  scratch.fours.clear();
  scratch.sixteens.clear();
  const engine::SixteenTotals found =
      engine::bunchFoursAndSixteens(samples.data(), points4, scratch.fours,
                                    sixteenToo ? &scratch.sixteens : nullptr, totals.get());
  bounds.emplace(samples, count16, std::move(totals), found);
  if (!bounds->usable()) {
    scratch.totals = std::move(*bounds).release();
    bounds.reset();
  }
  return &scratch.fours;
}

// The raised threshold ends a peak where its flanks still rise over the noise. The ends of
// coarse peak k (points sP..eP of cv) move out to the tangent points of the flanks within one
// peak's span (never into the next peak of this scale, as detected): on a straight baseline,
// drifting or not, the chord between them is the baseline itself. Nor into a peak this scale did
// not see: each search stops where the signal climbs clearly off the line to the tangent point so
// far (on a climbing baseline the line to beyond the next peak may run less steeply than the one
// to the valley before it, and on a falling one the line back to before the peak before).
void tangentEnds(const std::vector<float>& cv, const std::vector<PeakResult>& peaks,
                 const std::vector<std::int32_t>& detectedStarts, std::size_t k, float pointNoise,
                 int& sP, int& eP) {
  const float margin = kOffTheLine * pointNoise;
  const int points = static_cast<int>(cv.size());
  const int span = eP - sP;
  const int rightCap = k + 1 < peaks.size() ? detectedStarts[k + 1] : points - 1;
  // A front trimmed off a rising baseline does not move back out onto that rise.
  const int leftCap = sP != detectedStarts[k] ? sP : (k > 0 ? peaks[k - 1].lEnd : 0);
  int bestEnd = eP;
  for (int j = eP + 1; j <= std::min(rightCap, eP + 2 * span); ++j) {
    const float rise = (cv[j] - cv[sP]) * static_cast<float>(bestEnd - sP) -
                       (cv[bestEnd] - cv[sP]) * static_cast<float>(j - sP);
    if (rise <= 0.0f)
      bestEnd = j;
    else if (rise > margin * static_cast<float>(bestEnd - sP))
      break;
  }
  eP = bestEnd;
  int bestStart = sP;
  for (int i = sP - 1; i >= std::max(leftCap, sP - span); --i) {
    const float rise = (cv[eP] - cv[bestStart]) * static_cast<float>(eP - i) -
                       (cv[eP] - cv[i]) * static_cast<float>(eP - bestStart);
    if (rise <= 0.0f)
      bestStart = i;
    else if (rise > margin * static_cast<float>(eP - bestStart))
      break;
  }
  sP = bestStart;
}

// On a rise of the baseline that levels off before a peak, the coarse start lies where the rise
// still cleared the threshold, and the chord from there cuts under the bend. The start moves in to
// where the signal climbs slowest on its way to the apex (the bend's end; past it the peak's foot
// steepens the climb), only where it climbs all the way and clearly slower there than at the start.
int startPastBend(const std::vector<float>& cv, int sP, int apex, float pointNoise) {
  const int w = std::max(2, (apex - sP) / 8);
  if (apex - sP < 4 * w || sP < 2 * w) return sP;
  // Slopes between the means of neighbouring windows of w points, from running sums.
  const int from = sP - 2 * w;
  std::vector<double> sums(static_cast<std::size_t>(apex - from + 1), 0.0);
  for (int i = from; i < apex; ++i) sums[i - from + 1] = sums[i - from] + cv[i];
  const auto slope = [&](int i) {
    const double ahead = sums[i + 2 * w - from] - sums[i + w - from];
    const double here = sums[i + w - from] - sums[i - from];
    return static_cast<float>((ahead - here) / (static_cast<double>(w) * w));
  };
  const float noise = pointNoise * std::sqrt(2.0f / static_cast<float>(w)) / static_cast<float>(w);
  const float first = slope(sP);
  // The rise goes on from before the start at least as steeply: a climb levelling off, not a
  // shoulder or a foot leaving a level baseline there.
  if (!(slope(from) >= first)) return sP;
  // The slowest climb on the way, and the steepest after it.
  float low = first, steepest = first;
  int at = sP;
  for (int i = sP + 1; i + 2 * w <= apex; ++i) {
    const float here = slope(i);
    if (!(here > 0.0f)) return sP;
    if (here < low) {
      low = steepest = here;
      at = i;
    }
    steepest = std::max(steepest, here);
  }
  // Past that point the peak's own front climbs more steeply than the start did: the slow climb
  // was the bend of the baseline, not the top of a front (where the climb slows to the apex). The
  // slowest climb is the middle of its window.
  return first - low > kBendClear * noise && steepest > first ? at + w : sP;
}

// Coarse peak k of the scale of b samples (its points' noise pointNoise) with its ends at sP..eP:
// a positive one's ends move out to its tangent points (tangentEnds) and its start past the bend
// of a rise (startPastBend). Its hump between them (humpOf its sides, or humpBesideTaller in the
// valley beside a taller neighbour).
float humpAtTangents(const CPeakProcess& coarse, float pointNoise,
                     const std::vector<std::int32_t>& detectedStarts,
                     const std::vector<PeakResult>& finer, int b, std::size_t k, int& sP, int& eP) {
  const std::vector<float>& cv = coarse.m_vSamples;
  const PeakResult& c = coarse.m_vPeaks[k];
  if (c.lPositive) {
    tangentEnds(cv, coarse.m_vPeaks, detectedStarts, k, pointNoise, sP, eP);
    sP = startPastBend(cv, sP, coarse.apexIndexOf(c), pointNoise);
  }
  const Sides sides = sidesOf(cv, sP, eP, c.lPositive != 0);
  const float hump = humpOf(sides.rise, sides.fall);
  if (hump > 0.0f || !c.lPositive) return hump;
  return humpBesideTaller(coarse, finer, b, k, sP, eP, sides);
}

// The method of a scale whose width is `span` samples, its slope threshold raised to the floor
// of the scale's noise (uV/min).
AnalysisParam scaleMethod(const AnalysisParam& p, float minWidth, float slope, float floor,
                          int span) {
  AnalysisParam method = p;
  method.MinWidth = minWidth * static_cast<float>(span);
  method.Slope = std::max(slope, floor);
  for (HandEvent& ev : method.HandEvents) {
    if (ev.EventType == 1) ev.Value *= static_cast<float>(span);
    if (ev.EventType == 2) ev.Value = std::max(ev.Value, floor * 0.001f);
  }
  return method;
}

// Of the samples of point's bunch, the one nearest the bunch's mean: the baseline runs between
// single samples, and the noise of one sample should not tilt it.
int nearestMean(const std::vector<float>& v, const std::vector<float>& cv, int b, int point) {
  const int n = static_cast<int>(v.size());
  int best = point * b;
  for (int i = point * b; i < std::min(n, (point + 1) * b); ++i)
    if (std::fabs(v[i] - cv[point]) < std::fabs(v[best] - cv[point])) best = i;
  return best;
}

}  // namespace

// One coarse scale's pass over the finer list: the coarse run, where its replacements may start
// in the finer list, and the replacements found, in order and apart: (first, last) of the finer
// peaks each takes the place of, applied in one pass at the end.
struct CPeakProcess::CoarseScale {
  const CPeakProcess& coarse;
  int b = 1;
  const AreaBounds* bounds = nullptr;
  std::vector<PeakResult>::iterator low;  // nothing before the end of the last one is taken again
  int floorEnd = 0;
  struct Replacement {
    std::ptrdiff_t first, last;
    PeakResult peak;
  };
  std::vector<Replacement> replacements;
  // The starts of the coarse peaks as detected, before the rise of the baseline before a peak
  // was taken off its front.
  std::vector<std::int32_t> detectedStarts;
};

// Where no coarser scale follows (the run is too short for it) and the last one's width is a
// single point (a sample a second or slower), it looks again with a width of two points: its
// slope tests compare neighbouring points only, and a slow tail's fall from one to the next may
// stay under the margin, so that the peak shows no apex there; over two points it does. That
// second look only brings back peaks lost at every scale: a peak standing clear of the noise about
// the apex found there was found, and the steps after this pass take its tail in.
void CPeakProcess::detectAtCoarserScales() {
  const int n = sampleCount();
  if (!m_pParam || m_lSamplePeriod <= 0 || n < kMinPoints * kScaleStep) return;
  const AnalysisParam& p = *m_pParam;
  const float sigma = engine::noiseOf(m_vSamples);
  if (!(sigma > 0.0f)) return;
  const float minWidth = FloatEqual(p.MinWidth, 0.0f) ? 1.0f : p.MinWidth;
  const float widthMin = minWidth / 60.0f;                           // minutes
  const float slope = FloatEqual(p.Slope, 0.0f) ? 100.0f : p.Slope;  // uV/min
  // Nothing to do while the method's own threshold stands clear of the noise.
  if (kNoiseMargin * std::sqrt(2.0f) * sigma <= slope * 0.001f * widthMin) return;

  // The slope (uV/min) whose rise over one width (of `points` bunched points) is the noise margin
  // of the scale of b samples.
  auto floorAt = [&](int b, int points) {
    const float noise = sigma / std::sqrt(static_cast<float>(b));
    const float spanMin = widthMin * static_cast<float>(b * points);
    return kNoiseMargin * std::sqrt(2.0f) * noise / spanMin * 1000.0f;
  };
  // Whether the loop below goes on to the scale of 16: then the pass over the samples for the
  // scale of 4 bunches them by 16 as well.
  const bool sixteenToo = !(floorAt(4, 1) <= slope) && n / 16 >= kMinPoints &&
                          m_lSamplePeriod <= std::numeric_limits<std::int32_t>::max() / 16;

  CoarseScratch& scratch = coarseScratch();
  std::optional<AreaBounds> bounds;
  std::vector<WideSpan> wideSpans;
  static_assert(kScaleStep == 4, "the first scale also yields the bounds of areas");
  std::vector<float>* bunched = nullptr;
  float clear = 0.0f;  // the height a finer peak found in the second look stands clear by
  for (int b = kScaleStep, wide = 1; n / b >= kMinPoints && b <= (1 << 20);) {
    if (m_lSamplePeriod > std::numeric_limits<std::int32_t>::max() / b) break;
    const float floor = floorAt(b, wide);

    CPeakProcess coarse;
    AnalysisParam method = scaleMethod(p, minWidth, slope, floor, b * wide);
    // The last scale needed is the first whose noise stays under the method's own threshold:
    // there the detector sees the signal as if it were clean, and finds peaks of any width.
    const bool lastScale = floor <= slope;
    coarse.m_pParam = &method;
    coarse.coarseScale_.value = true;
    coarse.m_lSamplePeriod = m_lSamplePeriod * b;
    coarse.m_lPeakWidthSamples = std::max(wide, m_lPeakWidthSamples / b);
    if (wide == 1) bunched = bunchedAt(m_vSamples, b, sixteenToo, scratch, bounds);
    coarse.m_vSamples.swap(*bunched);
    const AreasPending unread(coarse, true, AreasPending::AtEnd::Unread);
    // Its noise is that of the bunched samples, asked for at many candidates: measured once.
    const RunNoise noise(coarse);
    coarse.DetectPeaks(0, 0, 0);
    CoarseScale scale{coarse, b, bounds ? &*bounds : nullptr, m_vPeaks.begin(), 0, {}, {}};
    scale.detectedStarts.reserve(coarse.m_vPeaks.size());
    for (const PeakResult& c : coarse.m_vPeaks) scale.detectedStarts.push_back(c.lStart);
    // A wide peak on a plateau after a rise of the baseline is seen at a coarse scale as one with
    // that rise: its own front is found as it is in the finer list.
    coarse.keepRisingFlanksOwn();
    const int w = coarse.GetWidthInSamples(0);
    for (std::size_t k = 0; k < coarse.m_vPeaks.size(); ++k)
      // Peaks narrow at this scale were seen better at a finer one.
      if (!(coarse.m_vPeaks[k].fHalfWidth < static_cast<float>(w) * coarse.minutesPerSample()) &&
          !(wide > 1 && holdsClearPeakAt(coarse.apexIndexOf(coarse.m_vPeaks[k]) * b + b / 2,
                                         clear))) {
        takeWidePeak(scale, k);
        noteWideSpan(coarse, k, b, wideSpans);
      }
    replaceFinerPeaks(scale);
    coarse.m_vSamples.swap(*bunched);
    if (lastScale || wide > 1) break;
    if (n / (b * kScaleStep) >= kMinPoints) {
      b *= kScaleStep;
    } else if (w == 1) {
      wide = 2;
      clear = kClearOfNoise * noiseLevel();
    } else {
      break;
    }
  }
  if (bounds) scratch.totals = std::move(*bounds).release();
  settleWideSpans(wideSpans, sigma);
}

void CPeakProcess::settleWideSpans(const std::vector<WideSpan>& spans, float sigma) {
  // Within a peak seen whole at a coarse scale, the finer pieces that remain, split by the noise
  // at no valley, are one, and one that starts high on a front no other peak holds takes it.
  // (Joined while the scales go on, they would hold the area of a wide peak whose fragments a
  // coarser scale takes whole.)
  for (const WideSpan& span : spans) {
    joinNoiseSplits(span, sigma);
    reachDownFreeFront(span);
  }
}

void CPeakProcess::noteWideSpan(const CPeakProcess& coarse, std::size_t k, int b,
                                std::vector<WideSpan>& spans) const {
  const PeakResult& c = coarse.m_vPeaks[k];
  // As humpOf its sides, with the top the coarse peak's apex.
  const float sign = c.lPositive ? 1.0f : -1.0f;
  const float top = sign * coarse.sampleAt(coarse.apexIndexOf(c));
  const float hump = humpOf(top - sign * c.fStartValue, top - sign * c.fEndValue);
  // Only a clear peak at this scale: the humps of a slow noise are left as they are.
  if (hump > kClearPeak * coarse.noiseLevel())
    spans.push_back({c.lStart * b, std::min(c.lEnd * b + b - 1, sampleCount() - 1), hump,
                     c.fHalfWidth, c.lPositive != 0});
}

CPeakProcess::FinerHold CPeakProcess::heldByFiner(const CoarseScale& s, const PeakResult& q,
                                                  std::vector<PeakResult>::iterator& last) const {
  if (!s.bounds) {
    while (last != m_vPeaks.end() && apexIndexOf(*last) <= q.lEnd) ++last;
    return FinerHold::Open;
  }
  // Most wide peaks were found whole before: bounds of both sides settle the comparison without
  // the exact sums, which are taken only where the bounds leave it open.
  const double mps = minutesPerSample();
  const auto [areaLow, areaHigh] = s.bounds->area(q.lStart, q.lEnd, mps, q.lPositive != 0);
  // The slack covers the rounding of the sums of bounds and of the products below.
  const double enough = 0.9 * areaHigh * (1.0 + 1e-9);
  double heldLow = 0.0, heldHigh = 0.0;
  std::size_t count = 0;
  // The low bounds are never negative, so their sum only grows: once it is enough, the full sum
  // is too, and the peaks after need no bounds.
  bool enoughSoFar = false;
  for (; last != m_vPeaks.end() && apexIndexOf(*last) <= q.lEnd; ++last, ++count) {
    if (enoughSoFar) continue;
    const auto [lo, hi] = s.bounds->area(last->lStart, last->lEnd, mps, last->lPositive != 0);
    heldLow += lo;
    heldHigh += hi;
    enoughSoFar = heldLow * (1.0 - 1e-9) >= enough;
  }
  if (count >= 100000) return FinerHold::Open;
  if (enoughSoFar) return FinerHold::Enough;
  return heldHigh * (1.0 + 1e-9) < 0.9 * areaLow * (1.0 - 1e-9) ? FinerHold::TooLittle
                                                                : FinerHold::Open;
}

bool CPeakProcess::holdsClearPeakAt(int sample, float clear) const {
  const auto f = std::partition_point(m_vPeaks.begin(), m_vPeaks.end(),
                                      [&](const PeakResult& q) { return q.lEnd < sample; });
  return f != m_vPeaks.end() && f->lStart <= sample && heightAboveChord(*f) > clear;
}

bool CPeakProcess::carriedByHump(const PeakResult& f, float hump, float humpWidth) const {
  return heightAboveChord(f) >= std::max(kCarriedShare * hump, kClearPeak * noiseLevel()) &&
         kCarriedNarrower * f.fHalfWidth <= humpWidth;
}

void CPeakProcess::takeWidePeak(CoarseScale& s, std::size_t k) {
  const int n = sampleCount(), b = s.b;
  const double mps = minutesPerSample();
  const std::vector<float>& cv = s.coarse.m_vSamples;
  const PeakResult& c = s.coarse.m_vPeaks[k];
  PeakResult q;
  q.lPositive = c.lPositive;
  q.lStart = std::clamp(c.lStart * b + b / 2, 0, n - 1);
  q.lEnd = std::clamp(c.lEnd * b + b / 2, 0, n - 1);
  if (q.lEnd <= q.lStart) return;
  // The finer peaks whose apex it holds, and the part of its area they hold on their own. A peak
  // found whole before holds nearly all of it (so do the two members of a pair it merges);
  // fragments of it hold little.
  auto first = std::partition_point(s.low, m_vPeaks.end(),
                                    [&](const PeakResult& f) { return apexIndexOf(f) < q.lStart; });
  auto last = first;
  const FinerHold hold = heldByFiner(s, q, last);
  if (hold == FinerHold::Enough) return;
  const double area = areaAboveEnds(m_vSamples, q.lStart, q.lEnd, mps, q.lPositive != 0);
  if (hold != FinerHold::TooLittle) {
    double held = 0.0;
    for (auto f = first; f != last; ++f)
      held += areaAboveEnds(m_vSamples, f->lStart, f->lEnd, mps, f->lPositive != 0);
    if (held >= 0.9 * area) return;
  }
  int sP = c.lStart, eP = c.lEnd;
  // A change of the baseline's level is no peak; and a peak the finer scale found whole (or a
  // member of a pair) stands out of the hump by a large part of its height above its higher end:
  // the hump is that peak on a moving baseline, or the pair, not a wide peak cut into fragments by
  // the noise.
  const float hump =
      humpAtTangents(s.coarse, s.coarse.noiseLevel(), s.detectedStarts, m_vPeaks, b, k, sP, eP);
  if (!(hump > 0.0f)) return;
  // So does a hump carrying peaks far narrower than itself that stand out of it by a good part of
  // its height and clear of the noise: a broad hump of the baseline with peaks on it. (A piece
  // of a smooth peak that narrow stands hardly above its own chord.) A finer peak cut short on
  // the hump's flanks is the hump itself.
  const auto self =
      c.lPositive ? cutShortMember(first, last, {cv, b, sP, eP, b * mps, hump}) : last;
  for (auto f = first; f != last; ++f)
    if (f != self && f->lPositive == c.lPositive &&
        (heightAboveChord(*f) >= 0.5f * hump || carriedByHump(*f, hump, c.fHalfWidth)))
      return;
  q.lStart = nearestMean(m_vSamples, cv, b, sP);
  q.lEnd = nearestMean(m_vSamples, cv, b, eP);
  // Small peaks of the noise on its flanks go with the fragments.
  auto small = [&](const PeakResult& f) {
    return areaAboveEnds(m_vSamples, f.lStart, f.lEnd, mps, f.lPositive != 0) < 0.02 * area;
  };
  while (first != s.low && apexIndexOf(*std::prev(first)) >= q.lStart && small(*std::prev(first)))
    --first;
  while (last != m_vPeaks.end() && apexIndexOf(*last) <= q.lEnd && small(*last)) ++last;
  // Its ends stay clear of the neighbours that remain.
  if (first != m_vPeaks.begin()) q.lStart = std::max(q.lStart, std::prev(first)->lEnd);
  q.lStart = std::max(q.lStart, s.floorEnd);
  if (last != m_vPeaks.end()) q.lEnd = std::min(q.lEnd, last->lStart);
  if (q.lEnd <= q.lStart) return;
  q.fStartValue = m_vSamples[q.lStart];
  q.fEndValue = m_vSamples[q.lEnd];
  ComputePeakData(q);
  setHalfWayWidth(q);
  s.replacements.push_back({first - m_vPeaks.begin(), last - m_vPeaks.begin(), q});
  s.low = last;
  s.floorEnd = q.lEnd;
}

void CPeakProcess::replaceFinerPeaks(CoarseScale& s) {
  if (s.replacements.empty()) return;
  const auto begin = m_vPeaks.begin();
  std::vector<PeakResult> merged = engine::Spare<PeakResult>::take();
  merged.reserve(m_vPeaks.size() + s.replacements.size());
  std::ptrdiff_t next = 0;
  for (const CoarseScale::Replacement& r : s.replacements) {
    merged.insert(merged.end(), begin + next, begin + r.first);
    merged.push_back(r.peak);
    next = r.last;
  }
  merged.insert(merged.end(), begin + next, m_vPeaks.end());
  m_vPeaks.swap(merged);
  engine::Spare<PeakResult>::giveBack(std::move(merged));
}

}  // namespace kv
