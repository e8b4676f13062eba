#include "data/engine/baseline_model.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

#include "data/engine/bunching.h"
#include "data/engine/few_select.h"

namespace kv::engine {

// The bunches a region's windows are judged on: its own and a width either side of it (across the
// apexes about it), where a resting window may lie no lower. `before` is how many lie before the
// region's first sample `lo`; they start at the same phase, so the region's own are the same
// sums. Each is q samples.
struct RegionBunches {
  std::vector<float> means;
  std::int64_t before = 0;
  std::int32_t lo = 0;
  int q = 0;
};

namespace {

// A window is this many bunches: one peak width, each bunch a quarter of it.
constexpr int kBunches = 4;
// The range of a window's bunch means on a resting signal: within this many deviations of a
// bunch's noise (four means of Gaussian noise span some two of them)...
constexpr float kNoiseRange = 6.0f;
// ...or within this many times the range the windows between the peaks typically show.
constexpr float kWanderRange = 3.0f;
// A stretch lies on one line where its end windows' means lie within this many deviations of a
// window's mean (half a bunch's) of the line fitted through all its windows...
constexpr float kStraightWithin = 6.0f;
// ...where its windows wander no more than this many times the range their noise gives.
constexpr float kNoiseBound = 1.5f;
// How many tolerances a slow drift moves the signal by within a window at most.
constexpr float kSlowDrift = 2.0f;
// A drift is steady where no more than one in this many regions about drifts the other way.
constexpr std::size_t kSteadyShare = 8;
// How far (in scales) the typical wander between peaks is looked for about a stretch: far enough
// to reach past a crowd of peaks or a long tail, where no window is flat.
constexpr int kWanderReach = 32;
// How many more times at most the model is made again among the peaks still standing, when the
// last one showed some of them standing no higher than the baseline wanders. Each round only takes
// peaks away, so the rounds end; this bounds their cost (the runs seen settle within four).
constexpr int kStandingRounds = 8;
// The fewest samples a resting stretch holds. Sampled coarsely, where a peak is only a few samples
// wide, the bottom of any valley between two peaks is flat within the wander over a width, and
// passed for the baseline: in a run averaged to 240 ms, a valley floor of four or five samples
// 0.8 mV above the baseline under a chain of peaks restarted the chain there and took 13 to 88 %
// off the eight peaks about it. Over this many samples a level is told from a valley's bottom.
constexpr std::int32_t kFewestSamples = 6;

// A stretch of the run between two apexes (or the run's start or end), at one scale.
struct Region {
  std::int32_t lo = 0, hi = 0;        // its samples
  std::int32_t gapLo = 0, gapHi = 0;  // the part clear of the peaks' tops
  int scale = 0;                      // the narrower neighbour's width
  int wide = 0;                       // the wider neighbour's width
  float typical = NAN;                // the median wander of windows in the clear part
  float drift = NAN;                  // the median step between bunches there
  float slope = 0.0f;                 // the baseline's drift per bunch about the region
  float tolerance = 0.0f;             // how far a resting window may wander
  float bunchNoise = 0.0f;            // the deviation of a bunch's mean from the noise alone
  bool afterPeak = false;             // an apex bounds it at its start
  int behind = 0;                     // that peak's width, where wide tails settle
  int ahead = 0;                      // the width of the peak whose apex ends it (0: none)
  // Where one of its apexes is a narrow peak within the reach of the much wider peak at its other
  // end: that narrow apex and width, and whether the wide apex lies after it.
  std::int32_t rider = -1;
  int riderWidth = 0;
  bool wideAfter = false;
};

// The means of the bunches of q samples from `from`, as many as fit up to `to`, after the first
// out.size() of them (already there).
void bunchesOf(const std::vector<float>& v, std::int64_t from, std::int64_t to, int q,
               std::vector<float>& out) {
  const std::int64_t count = (to - from + 1) / q;
  std::int64_t j = static_cast<std::int64_t>(out.size());
  if (j >= count) {
    out.resize(static_cast<std::size_t>(count));
    return;
  }
  out.resize(static_cast<std::size_t>(count));
  bunchMeans(v.data() + from + j * q, static_cast<std::size_t>(count - j), q, out.data() + j);
}

// The mean and the range of the window of bunches j..j+kBunches-1.
float windowMean(const std::vector<float>& b, std::size_t j) {
  float sum = 0;
  for (std::size_t k = j; k < j + kBunches; ++k) sum += b[k];
  return sum / kBunches;
}
float windowRange(const std::vector<float>& b, std::size_t j) {
  float low = b[j], high = b[j];
  for (std::size_t k = j; k < j + kBunches; ++k) {
    low = std::min(low, b[k]);
    high = std::max(high, b[k]);
  }
  return high - low;
}

// The window's range about the line through its first and last bunch: how much it wanders
// besides a slope (a tail's smooth fall, or a drift, hardly at all).
float windowWander(const std::vector<float>& b, std::size_t j) {
  float above = 0, below = 0;
  const float step = (b[j + kBunches - 1] - b[j]) / (kBunches - 1);
  for (std::size_t k = j; k < j + kBunches; ++k) {
    const float off = b[k] - (b[j] + step * static_cast<float>(k - j));
    above = std::max(above, off);
    below = std::min(below, off);
  }
  return above - below;
}

int bunchSize(int scale) { return std::max(1, scale / kBunches); }

// The value 1/part of the way up the sorted values (reordered); NaN when there are none.
float quantile(std::vector<float>& values, int part) {
  if (values.empty()) return NAN;
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(values.size() / part);
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

// A region's scale is its narrower neighbour's width; a peak this many times wider than it whose
// reach ends this many narrow widths short of the region's far end takes the part of the region
// within its reach: out to two of its widths (nearly five deviations of a Gaussian) its own flank
// stands above the baseline, as its feet there show (see levelUnder). That peak need not be a
// neighbour: a wide peak's flank runs on past the narrow peaks that ride it.
constexpr int kMuchWider = 4;
constexpr int kFarApart = 8;
constexpr int kWideReach = 2;

// The parts of a region, each judged at its own scale (see kMuchWider): at a narrow neighbour's
// scale, a ripple's fall onto a wide peak's rising flank looks as flat as a resting signal, and
// the model took stretches high on the flank, even on the top, for the baseline. `g` holds the
// narrower scale; `before` and `after` are the peaks whose reach runs furthest into it from
// either side (none at the run's ends); the parts go to `out` in order.
void splitNearWide(const Region& g, const ModelPeak* before, const ModelPeak* after,
                   std::vector<Region>& out) {
  // In 64 bits: widths come from the method and the data, and may be absurd.
  const auto reachOf = [](const ModelPeak* p) {
    return std::int64_t{kWideReach} * p->width;
  };
  const std::int64_t apart = std::int64_t{kFarApart} * g.scale;
  const std::int64_t endOfBefore = before ? before->apex + reachOf(before) : g.lo;
  const std::int64_t startOfAfter = after ? after->apex - reachOf(after) : g.hi;
  const bool wideBefore = before && before->width >= std::int64_t{kMuchWider} * g.scale &&
                          endOfBefore > g.lo && g.hi - endOfBefore >= apart;
  const bool wideAfter = after && after->width >= std::int64_t{kMuchWider} * g.scale &&
                         startOfAfter < g.hi && startOfAfter - g.lo >= apart;
  // Both lie within g.lo..g.hi, so they fit its type.
  const auto near =
      static_cast<std::int32_t>(wideBefore ? std::min<std::int64_t>(g.hi, endOfBefore) : g.lo);
  const auto far =
      static_cast<std::int32_t>(wideAfter ? std::max<std::int64_t>(near, startOfAfter) : g.hi);
  if (near > g.lo) {
    Region w = g;
    w.hi = near;
    w.scale = before->width;
    w.ahead = near == g.hi ? g.ahead : 0;
    w.gapHi = std::min(g.gapHi, near);
    out.push_back(w);
  }
  if (far > near || (near == g.lo && far == g.hi)) {
    Region m = g;
    m.lo = near;
    m.hi = far;
    m.gapLo = std::max(g.gapLo, near);
    m.gapHi = std::min(g.gapHi, far);
    m.ahead = far == g.hi ? g.ahead : 0;
    out.push_back(m);
  }
  if (far < g.hi) {
    Region w = g;
    w.lo = far;
    w.scale = after->width;
    w.gapLo = std::max(g.gapLo, far);
    out.push_back(w);
  }
}

// For each k, the peak of peaks[0, k) whose reach (kWideReach of its widths) ends last
// (`forward`), or of peaks[k, count) the one whose reach begins first (of equal ones the nearer);
// null where there is none.
std::vector<const ModelPeak*> furthestReaches(const std::vector<ModelPeak>& peaks, bool forward) {
  const std::size_t count = peaks.size();
  std::vector<const ModelPeak*> out(count + 1, nullptr);
  const auto end = [forward](const ModelPeak& p) {
    const std::int64_t reach = std::int64_t{kWideReach} * p.width;
    return forward ? p.apex + reach : reach - p.apex;
  };
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t from = forward ? step : count - step;
    const std::size_t to = forward ? step + 1 : count - step - 1;
    const ModelPeak& p = peaks[forward ? step : to];
    const ModelPeak* best = out[from];
    out[to] = !best || end(p) >= end(*best) ? &p : best;
  }
  return out;
}

// Marks a region whose narrow apex lies within the reach of the much wider peak at its other end
// (see Region::rider): the whole region lies on that peak's flank.
void markRider(Region& g, const ModelPeak& before, const ModelPeak& after) {
  const std::int64_t wideAt = std::int64_t{kMuchWider} * g.scale;
  if (before.width >= wideAt && before.apex + std::int64_t{kWideReach} * before.width >= g.hi) {
    g.rider = g.hi;
    g.riderWidth = g.scale;
    g.wideAfter = false;
  } else if (after.width >= wideAt && after.apex - std::int64_t{kWideReach} * after.width <= g.lo) {
    g.rider = g.lo;
    g.riderWidth = g.scale;
    g.wideAfter = true;
  }
}

std::vector<Region> regionsOf(int n, const std::vector<ModelPeak>& peaks, int minWidth,
                              bool wideTails) {
  std::vector<Region> out;
  const int floor = std::max(4, minWidth);
  const std::size_t count = peaks.size();
  const std::vector<const ModelPeak*> before = furthestReaches(peaks, true);
  const std::vector<const ModelPeak*> after = furthestReaches(peaks, false);
  for (std::size_t r = 0; r <= count; ++r) {
    Region g;
    g.lo = r == 0 ? 0 : std::clamp(peaks[r - 1].apex, 0, n - 1);
    g.hi = r == count ? n - 1 : std::clamp(peaks[r].apex, 0, n - 1);
    if (g.hi < g.lo) continue;
    int scale = std::numeric_limits<int>::max();
    if (r > 0) scale = std::min(scale, peaks[r - 1].width);
    if (r < count) scale = std::min(scale, peaks[r].width);
    g.scale = count == 0 ? floor : std::max(floor, scale);
    g.wide = g.scale;
    if (r > 0) g.wide = std::max(g.wide, peaks[r - 1].width);
    if (r < count) g.wide = std::max(g.wide, peaks[r].width);
    g.gapLo = r == 0 ? 0 : g.lo + peaks[r - 1].width;
    g.gapHi = r == count ? n - 1 : g.hi - peaks[r].width;
    g.afterPeak = r > 0;
    g.behind = wideTails && r > 0 ? peaks[r - 1].width : 0;
    g.ahead = r < count ? peaks[r].width : 0;
    if (r > 0 && r < count) markRider(g, peaks[r - 1], peaks[r]);
    // A wide peak's flank may reach past narrow peaks beside it.
    splitNearWide(g, before[r], after[r], out);
  }
  return out;
}

void bunchRegion(const std::vector<float>& v, const Region& g, RegionBunches& out) {
  out.lo = g.lo;
  out.q = bunchSize(g.scale);
  out.before = std::min<std::int64_t>(g.lo / out.q, kBunches);
  bunchesOf(v, g.lo - out.before * out.q,
            std::min<std::int64_t>(static_cast<std::int64_t>(v.size()) - 1,
                                   g.hi + std::int64_t{kBunches} * out.q),
            out.q, out.means);
}

// The bunches of the model made before for a region that starts where g does at the same bunch
// size: they start at the same sample, and the ones both reach are the same sums. `next` walks
// `earlier` (in order of lo, as the regions are) and is moved past what g's successors cannot use.
std::vector<float> earlierBunches(const Region& g, std::vector<RegionBunches>& earlier,
                                  std::size_t& next) {
  while (next < earlier.size() && earlier[next].lo < g.lo) ++next;
  const int q = bunchSize(g.scale);
  for (std::size_t k = next; k < earlier.size() && earlier[k].lo == g.lo; ++k)
    if (earlier[k].q == q) return std::move(earlier[k].means);
  return {};
}

// The median wander of the windows that lie in a region's clear part, and their median drift;
// each wander is added to the run's pool too. (`region` and `steps` are the caller's buffers.)
void measureClearPart(Region& g, const RegionBunches& bunches, std::vector<float>& region,
                      std::vector<float>& steps, std::vector<float>& run) {
  const int q = bunchSize(g.scale);
  const std::int64_t inRegion = (std::int64_t{g.hi} - g.lo + 1) / q;
  region.clear();
  steps.clear();
  for (std::int64_t j = 0; j + kBunches <= inRegion; ++j) {
    const std::int64_t from = g.lo + j * q;
    const std::int64_t to = from + static_cast<std::int64_t>(kBunches) * q - 1;
    if (from < g.gapLo || to > g.gapHi) continue;
    const std::size_t at = static_cast<std::size_t>(j + bunches.before);
    const float wander = windowWander(bunches.means, at);
    if (std::isfinite(wander)) region.push_back(wander);
    const float step = (bunches.means[at + kBunches - 1] - bunches.means[at]) / (kBunches - 1);
    if (std::isfinite(step)) steps.push_back(step);
  }
  run.insert(run.end(), region.begin(), region.end());
  g.typical = quantile(region, 2);
  g.drift = quantile(steps, 2);
}

// The median over the regions about r (within kWanderReach of its scales) of a figure of theirs.
template <class Figure>
float aboutRegion(const std::vector<Region>& regions, std::size_t r, Figure figure,
                  std::vector<float>& near) {
  const Region& g = regions[r];
  const std::int64_t centre = (std::int64_t{g.lo} + g.hi) / 2;
  const std::int64_t reach = std::int64_t{kWanderReach} * g.scale;
  near.clear();
  if (std::isfinite(figure(g))) near.push_back(figure(g));
  for (std::size_t k = r; k-- > 0 && centre - regions[k].hi <= reach;)
    if (std::isfinite(figure(regions[k]))) near.push_back(figure(regions[k]));
  for (std::size_t k = r + 1; k < regions.size() && regions[k].lo - centre <= reach; ++k)
    if (std::isfinite(figure(regions[k]))) near.push_back(figure(regions[k]));
  const float m = quantile(near, 2);
  return std::isfinite(m) ? m : 0.0f;
}

// Whether nearly all of the drifts about a region (`near`) go the way `slope` does. Where there
// are only two or three (a run of one or two peaks), all of them, and at a like pace: the slowest
// at least half the fastest: a drift the parts before and after a lone peak both show is the
// run's own. Where four were asked for, a lone peak on a climb of 1 mV/min was left with no
// resting stretch before it, and the last of its tail, flat where it met the climb, taken for one.
bool steadyDrift(const std::vector<float>& near, float slope) {
  if (near.size() < 2) return false;
  if (near.size() < 4) {
    float slowest = HUGE_VALF, fastest = 0.0f;
    for (const float d : near) {
      if (!(d * slope > 0)) return false;
      slowest = std::min(slowest, std::fabs(d));
      fastest = std::max(fastest, std::fabs(d));
    }
    return slowest >= 0.5f * fastest;
  }
  const auto same = std::count_if(near.begin(), near.end(), [&](float d) { return d * slope > 0; });
  return static_cast<std::size_t>(same) * kSteadyShare >= near.size() * (kSteadyShare - 1);
}

// The slowest of the drifts about a region (`near`) when they all go one way and it is slow
// enough (at most `most` a bunch), else none. A long front's foot in the clear part before its
// peak steepens that region's drift, and with few regions about it sets their median: the slowest
// is the baseline's own.
float slowestCommonDrift(const std::vector<float>& near, float most) {
  if (near.size() < 2) return 0.0f;
  const bool up = near.front() > 0.0f;
  float slowest = near.front();
  for (const float d : near) {
    if (!(up ? d > 0.0f : d < 0.0f)) return 0.0f;
    if (std::fabs(d) < std::fabs(slowest)) slowest = d;
  }
  return std::fabs(slowest) <= most ? slowest : 0.0f;
}

// Of the drifts about region r (`near`, all of them), those that judge whether the baseline drifts
// steadily: where the regions whose clear parts wander no more than `cap` are most of them, and
// four at least, theirs alone. The part after a tall peak with a long tail falls with that tail,
// and on a baseline that climbs all through a run whose widths grow, a few of those among a dozen
// made the climb look unsteady: no part between the late peaks rested, and they ended on their
// own flanks. In a crowd, where most parts lie on flanks, all of them still judge. (The slope
// itself stays the median of them all, which so few hardly move.)
void keepRestingDrifts(const std::vector<Region>& regions, std::size_t r, float cap,
                       std::vector<float>& near, std::vector<float>& calm) {
  aboutRegion(
      regions, r, [cap](const Region& x) { return x.typical > cap ? NAN : x.drift; }, calm);
  if (calm.size() >= 4 && 3 * calm.size() >= 2 * near.size()) near.swap(calm);
}

// The tolerance of each region: the noise of its bunches, or the median typical wander of the
// regions about it, never more than twice the median wander of all windows between the peaks of
// the run (in a crowd of peaks the only windows between them lie on the tails).
void setTolerances(std::vector<Region>& regions, float noise, std::vector<float>& run) {
  const float cap = 2.0f * quantile(run, 2);
  std::vector<float> near, calm;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    Region& g = regions[r];
    float wander = aboutRegion(
        regions, r, [](const Region& x) { return x.typical; }, near);
    if (std::isfinite(cap)) wander = std::min(wander, cap);
    g.slope = aboutRegion(
        regions, r, [](const Region& x) { return x.drift; }, near);
    keepRestingDrifts(regions, r, cap, near, calm);
    const float bunchNoise = noise / std::sqrt(static_cast<float>(bunchSize(g.scale)));
    g.bunchNoise = bunchNoise;
    g.tolerance = std::max(kNoiseRange * bunchNoise, kWanderRange * wander);
    // A slow drift moves the signal within a peak's width by a few times the tolerance at most;
    // more is a bend of the baseline (a wave, a rise) that no straight stretch follows, unless
    // the regions about all drift the same way (`near` holds their drifts now): under wide peaks
    // a steady drift moves the signal by more than their bunches' small noise.
    if (std::fabs(g.slope) * kBunches > kSlowDrift * g.tolerance && !steadyDrift(near, g.slope))
      g.slope = slowestCommonDrift(near, kSlowDrift * g.tolerance / kBunches);
  }
}

// A run of resting windows first..last of a region. Its level is the line through the means of
// its first and last windows, or where `from` or `to` lies further in, the line fitted through
// the means of windows from..to.
struct WindowRun {
  std::size_t first = 0, last = 0, from = 0, to = 0;
  // Joined from shorter runs with the windows between them (see settleFront): two single
  // windows set no level for so long a run, its level is fitted through them all.
  bool joined = false;
};

// The middle of the windows a stretch that ends on a front takes its level from (`at`, a sample)
// and their mean level there: the one point of its line that its few windows fix well.
struct LevelAnchor {
  double at = 0.0;
  float level = 0.0f;
};

// A least-squares line, from the sums over its points.
class LineSums {
 public:
  void add(double x, double y) {
    n_ += 1;
    sx_ += x;
    sy_ += y;
    sxx_ += x * x;
    sxy_ += x * y;
  }
  // Every sample of stretch s a point on its own line: closed sums over x = a..b of 1, x, x^2,
  // and of y = s.levelAt(x) = c + d x.
  void add(const RestingStretch& s) {
    const double a = s.first, b = s.last, m = b - a + 1;
    const double x1 = m * (a + b) / 2;
    const auto squares = [](double t) { return t * (t + 1) * (2 * t + 1) / 6; };
    const double x2 = squares(b) - squares(a - 1);
    const double d = s.last > s.first ? (s.lastLevel - s.firstLevel) / (b - a) : 0.0;
    const double c = s.firstLevel - d * a;
    n_ += m;
    sx_ += x1;
    sxx_ += x2;
    sy_ += c * m + d * x1;
    sxy_ += c * x1 + d * x2;
  }
  double at(double x) const {
    const double det = n_ * sxx_ - sx_ * sx_;
    const double slope = det > 0 ? (n_ * sxy_ - sx_ * sy_) / det : 0.0;
    return (sy_ - slope * sx_) / n_ + slope * x;
  }

 private:
  double n_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, sxy_ = 0;
};

// The least-squares line through the means of windows a..b (`mean` gives them).
template <class Mean>
LineSums lineThrough(const Mean& mean, std::size_t a, std::size_t b) {
  LineSums line;
  for (std::size_t j = a; j <= b; ++j) line.add(static_cast<double>(j), mean(j));
  return line;
}

// That line at window x.
template <class Mean>
float lineAt(const Mean& mean, std::size_t a, std::size_t b, double x) {
  return static_cast<float>(lineThrough(mean, a, b).at(x));
}

// The lowest of the bunches `back` before bunch i up to i, asked for i in rising order: the
// bunches it may still give are kept in rising order of index and of value.
class FrontLow {
 public:
  FrontLow(const std::vector<float>& b, std::size_t back) : b_(b), back_(back) {}
  float lowestUpTo(std::size_t i) {
    for (; next_ <= i; ++next_) {
      while (kept_.size() > first_ && !(b_[kept_.back()] < b_[next_])) kept_.pop_back();
      kept_.push_back(next_);
    }
    while (first_ < kept_.size() && kept_[first_] + back_ < i) ++first_;
    return b_[kept_[first_]];
  }

 private:
  const std::vector<float>& b_;
  std::size_t back_, next_ = 0, first_ = 0;
  std::vector<std::size_t> kept_;
};

// The runs of windows of a region whose bunch means stay within the tolerance of each other, and
// no higher than the tolerance above the lowest bunch about them (a flat top or a shoulder high on
// a peak does not rest). `b` are the bunch means the windows are judged on, `before` of them lie
// before the region.
void restingRuns(const Region& g, const std::vector<float>& b, std::size_t before,
                 std::size_t windows, std::vector<WindowRun>& runs) {
  // A window rests no higher than the lowest bunch a width either side of it.
  const std::size_t reach = kBunches;
  // Within the reach of a much wider peak after the region, no higher than the lowest bunch one
  // of that peak's widths before it either: seen through narrow windows, that peak's front
  // climbs in steps, and a slow noise makes some of them as flat as a resting signal.
  const int q = bunchSize(g.scale);
  const bool wideAhead = g.ahead >= std::int64_t{kMuchWider} * g.scale;
  const std::int64_t frontFrom = std::int64_t{g.hi} - std::int64_t{kWideReach} * g.ahead;
  FrontLow front(b, wideAhead ? static_cast<std::size_t>(g.ahead / q) : 0);
  runs.clear();
  bool open = false;
  for (std::size_t j = 0; j < windows; ++j) {
    const std::size_t at = j + before;
    bool flat = windowRange(b, at) <= g.tolerance;
    if (flat) {
      const std::size_t from = at >= reach ? at - reach : 0;
      const std::size_t to = std::min(b.size(), at + kBunches + reach);
      const float low = *std::min_element(b.begin() + static_cast<std::ptrdiff_t>(from),
                                          b.begin() + static_cast<std::ptrdiff_t>(to));
      flat = windowMean(b, at) <= low + g.tolerance;
    }
    const std::int64_t end = g.lo + (static_cast<std::int64_t>(j) + kBunches) * q - 1;
    if (flat && wideAhead && end >= frontFrom)
      flat = windowMean(b, at) <= front.lowestUpTo(at) + g.tolerance;
    if (!flat) {
      open = false;
    } else if (open) {
      runs.back().last = runs.back().to = j;
    } else {
      open = true;
      runs.push_back({j, j, j, j});
    }
  }
}

// A region judged at a narrow neighbour's scale that begins on the apex of a much wider peak
// (one nearer than splitNearWide lets take that peak's scale) holds the last of the wide peak's
// tail as short runs, each flat at the narrow scale, that join into one stretch falling down the
// tail. A window there does not rest while it stands above the window one of the wide peak's
// widths further on (or the region's last) and above the line the runs take from there (that
// window's own level where less than a narrow width of them is left to fit a line to) by more
// than the baseline typically wanders. The runs it passes go.
void settleWideTail(const Region& g, const std::vector<float>& b, std::size_t before,
                    std::size_t windows, std::vector<WindowRun>& runs) {
  const float wander = g.tolerance / kWanderRange;
  const auto mean = [&](std::size_t j) { return windowMean(b, j + before); };
  const std::size_t step = static_cast<std::size_t>(g.behind / bunchSize(g.scale));
  const std::size_t last = runs.back().last;
  std::size_t k = 0, j = runs.front().first;
  while (k < runs.size()) {
    if (j > runs[k].last) {
      if (++k < runs.size()) j = runs[k].first;
      continue;
    }
    const std::size_t ahead = std::min(j + step, windows - 1);
    if (ahead < j + kBunches) break;
    const float line = ahead + kBunches <= last ? lineAt(mean, ahead, last, j) : mean(ahead);
    if (!(mean(j) - mean(ahead) > wander && mean(j) - line > wander)) break;
    ++j;
  }
  runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(k));
  if (runs.empty() || runs.front().first >= j) return;
  WindowRun& r = runs.front();
  r.first = j;
  if (r.last >= r.first + 3 * kBunches) r.from = r.first + kBunches;
}

// The window level at j of a region's bunches b (the region's windows start at `before`) with the
// region's drift put back: a long front's foot or tail in the clear part steepens the drift the
// region takes, and less that drift the flank climbs or falls no more than the baseline does.
float levelWithDrift(const Region& g, const std::vector<float>& b, std::size_t before,
                     std::size_t j) {
  return windowMean(b, j + before) + g.slope * static_cast<float>(j + before);
}

// Whether window j stands above window m (a width nearer the resting run) by more than `wander`
// beyond what the line the run's windows a..b take rises over that step, and above that line
// itself: a flank, not a wander of the baseline nor a drift the run follows.
template <class Level>
bool standsOffLine(const Level& level, std::size_t j, std::size_t m, std::size_t a, std::size_t b,
                   float wander) {
  const float line = lineAt(level, a, b, j);
  const float lineStep = line - lineAt(level, a, b, m);
  return level(j) - level(m) - std::max(lineStep, 0.0f) > wander && level(j) - line > wander;
}

// Beyond the first few windows, a long tail falls on as the windows slide out along it, while a
// wander of the baseline drops a single window below the one before: a fall that holds over this
// many windows is the peak's tail.
constexpr std::size_t kLongTailWindows = 3;

// A long tail seen through windows of the peak's own width falls so slowly that its last windows
// are flat, and noise breaks them into short runs that join into one stretch (see addStretches):
// a first run too short to settle alone (see settleTail) begins that stretch high on the tail.
// Judged over the runs that join it, on the levels with the region's drift put back (the tail's
// foot in the clear part steepens the drift the region takes, and less that drift the tail falls
// no more than the baseline does): a window does not rest while it stands above both the window a
// width on and the line the joined runs take from there by more than the baseline typically
// wanders, the fall counted beyond the line's own. The runs it passes go. (A long first run is
// left to settleTail: a slow wander of the baseline falls as steadily along one.)
void settleLongTail(const Region& g, const std::vector<float>& b, std::size_t before,
                    std::vector<WindowRun>& runs) {
  std::size_t joined = 0;
  while (joined + 1 < runs.size() && runs[joined + 1].first <= runs[joined].last + kBunches)
    ++joined;
  if (joined == 0 || runs.front().last >= runs.front().first + kBunches) return;
  const std::size_t last = runs[joined].last;
  const float wander = g.tolerance / kWanderRange;
  const auto level = [&](std::size_t j) { return levelWithDrift(g, b, before, j); };
  const auto falls = [&](std::size_t j) {
    return j + 2 * kBunches <= last &&
           standsOffLine(level, j, j + kBunches, j + kBunches, last, wander);
  };
  const std::size_t start = runs.front().first;
  std::size_t j = start;
  while (falls(j)) ++j;
  if (j - start < kLongTailWindows) return;
  std::size_t k = 0;
  while (k < runs.size() && runs[k].last < j) ++k;
  runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(k));
  if (runs.empty() || runs.front().first >= j) return;
  WindowRun& r = runs.front();
  r.first = j;
  r.from = r.last >= r.first + 3 * kBunches ? r.first + kBunches : r.first;
  r.to = std::max(r.to, r.from);
}

// How many deviations of a window's mean the windows on a peak's foot (a tail's last, a front's
// first) stand above the line the resting windows beside them take.
constexpr float kFootClear = 3.0f;

// Below the wander a tail's exponential foot falls on for a few windows more, each by less than
// the wander but all the same way: a line fitted through them tilts, and the level it gives at
// the run's start, where the peak's end comes down to it, stands on the tail. A width of windows
// at the start of the fit that stands above the line the run's far half takes (where the tail has
// long gone) by more than kFootClear deviations of a window's mean, and by more than the
// baseline typically wanders, is that foot: the level is fitted from past it. The run keeps its
// windows (a start on them still rests), as a run ending on a front's foot does, and as there the
// level leaves the foot out with `settle` only (see BaselineModel's constructor). Whether the
// first run after a peak begins on such a foot.
bool settleTailFoot(const Region& g, const std::vector<float>& b, std::size_t before,
                    std::vector<WindowRun>& runs, bool settle) {
  if (!g.afterPeak || runs.empty()) return false;
  WindowRun& r = runs.front();
  if (r.joined) return false;
  const float spread = g.tolerance / (2.0f * kNoiseRange);
  const auto level = [&](std::size_t j) { return levelWithDrift(g, b, before, j); };
  // Judged against the windows of the whole stretch the run joins into: a short run on the foot,
  // broken off the next by the noise, holds too few windows to fit a level through on its own.
  std::size_t joined = 0;
  while (joined + 1 < runs.size() && runs[joined + 1].first <= runs[joined].last + kBunches)
    ++joined;
  const std::size_t to = std::max(r.to, runs[joined].to);
  const auto onFoot = [&](std::size_t j) {
    const std::size_t far = std::max(j + 2 * kBunches, (j + to) / 2);
    // The level is carried back to the run's start from the windows past the foot: they must
    // span twice as far as it is carried, or the noise of their slope outweighs the foot.
    if (far + kBunches > to || to - (j + 1) < 2 * (j + 1 - r.first)) return false;
    const LineSums line = lineThrough(level, far, to);
    float off = 0;
    for (std::size_t k = j; k < j + kBunches; ++k)
      off += level(k) - static_cast<float>(line.at(static_cast<double>(k)));
    return off / kBunches > std::max(kFootClear * spread, g.tolerance / kWanderRange);
  };
  std::size_t from = r.from;
  while (onFoot(from)) ++from;
  const bool found = from != r.from;
  if (settle && found) {
    r.from = from;
    r.to = to;
  }
  return found;
}

// The first run after a peak may begin on the last of its tail, where every window is flat but
// the signal still comes down. A window there does not rest while it stands above both the window
// a width further on and the line the run takes from there by more than the baseline typically
// wanders: the first says the fall is as quick as a tail's (a slow bend of the baseline is none),
// the second that it is no drift the region's slope left over. The window where the run then
// begins still carries a little of the tail: where the run is long enough, its level is the line
// fitted through its windows from a width further on.
void settleTail(const Region& g, const std::vector<float>& b, std::size_t before,
                std::size_t windows, std::vector<WindowRun>& runs) {
  if (!g.afterPeak || runs.empty()) return;
  if (g.behind >= std::int64_t{kMuchWider} * g.scale) {
    settleWideTail(g, b, before, windows, runs);
    return;
  }
  const float wander = g.tolerance / kWanderRange;
  const auto mean = [&](std::size_t j) { return windowMean(b, j + before); };
  WindowRun& r = runs.front();
  const std::size_t was = r.first;
  while (r.first + kBunches <= r.last && mean(r.first) - mean(r.first + kBunches) > wander &&
         mean(r.first) - lineAt(mean, r.first + kBunches, r.last, r.first) > wander)
    ++r.first;
  if (r.first != was && r.last >= r.first + 3 * kBunches) r.from = r.first + kBunches;
  settleLongTail(g, b, before, runs);
}

// A window on a Gaussian's own front ends within a width of its apex: ending further out, it lies
// two widths and more (five deviations) out where such a front has hardly begun, and a rise there
// is a longer front's (a fronting peak's) or the baseline's own. In half widths.
constexpr int kFrontReach = 2;
// Further out, a fronting peak's front climbs on toward its apex as the windows slide out along
// it, while a wander of the baseline lifts a single window clear of the one before: a climb that
// holds over this many windows there (clear of the wander, or of the noise below a window that
// is) is a front.
constexpr std::size_t kLongFrontWindows = 2;

// The last run before a peak may end on the first of its front, as the first one after a peak
// begins on the last of its tail (see settleTail): a window there stands above both the window a
// width before it and the line the run takes up to there by more than the baseline typically
// wanders. Only where the windows are that peak's own width: there its front climbs within the
// last few of them, while a far wider peak's front seen through narrow windows climbs as slowly
// as a bend of the baseline does. The run keeps its windows (a start on them still rests), but
// its level is the line up to the last window before the front (`to`), with `settle` only (see
// BaselineModel's constructor). A short stretch is left as it is. Whether it ends on a front.
bool settleFront(const Region& g, const std::vector<float>& b, std::size_t before,
                 std::vector<WindowRun>& runs, bool settle) {
  if (g.ahead <= 0 || g.ahead > g.scale || runs.empty()) return false;
  // Judged over the runs that join into the last stretch (see addStretches): noise breaks a
  // long front's flat foot and the resting windows before it into short runs as it does a long
  // tail (see settleLongTail), and the stretch they join carries its level up the foot.
  std::size_t joined = runs.size() - 1;
  while (joined > 0 && runs[joined].first <= runs[joined - 1].last + kBunches) --joined;
  WindowRun r{runs[joined].first, runs.back().last, runs[joined].from, runs.back().to};
  if (r.last < r.first + 2 * kBunches) return false;
  const float wander = g.tolerance / kWanderRange;
  // Windows that end near its apex lie on a Gaussian's own front.
  const std::int64_t q = bunchSize(g.scale);
  const auto nearApex = [&](std::size_t j) {
    const std::int64_t end = g.lo + (static_cast<std::int64_t>(j) + kBunches) * q;
    return 2 * (g.hi - end) <= std::int64_t{kFrontReach} * g.ahead;
  };
  // Judged on the levels with the region's drift put back (see levelWithDrift). A drift the run
  // really follows its own line follows too: the rise over a width counts beyond the line's.
  const auto level = [&](std::size_t j) { return levelWithDrift(g, b, before, j); };
  const auto climbs = [&](std::size_t j) {
    return j >= r.from + kBunches &&
           standsOffLine(level, j, j - kBunches, r.from, j - kBunches, wander);
  };
  std::size_t last = r.last;
  while (nearApex(last) && climbs(last)) --last;
  // A long front's foot, seen through windows of the peak's own width, rests as flat as the
  // baseline does: left in, it lifts the level the run carries on under the peak, and the start
  // looks rested high on the front.
  std::size_t far = last;
  while (climbs(far)) --far;
  // Below the wander an exponential foot climbs on for a window or more, lifting the level's
  // line at its end: a window there still stands above the line the windows before it take by
  // more than the noise of a window's mean. (The tolerance holds kNoiseRange deviations of a
  // bunch's mean at least, a window's mean scatters by half of one; where the baseline wanders,
  // the tolerance grows with it.) Such a foot is the rest of the front, whether or not a window
  // past it climbs clear of the wander (a coarsely sampled or noisy front may climb in a few
  // windows, each by a little less than the wander): where the two hold over kLongFrontWindows
  // together, the run ends before them.
  const float spread = g.tolerance / (2.0f * kNoiseRange);
  std::size_t foot = far;
  while (foot >= r.from + 2 * kBunches &&
         level(foot) - lineAt(level, r.from, foot - kBunches, foot) > kFootClear * spread)
    --foot;
  if (last - foot >= kLongFrontWindows) last = foot;
  const bool onFront = last != r.last;
  if (!settle) return onFront;
  if (!onFront) {
    runs.back().to = runs.back().last;
    return false;
  }
  r.to = last;
  r.joined = joined + 1 < runs.size();
  runs.resize(joined);
  runs.push_back(r);
  return onFront;
}

// The bunch means a region's windows are judged on: less the baseline's drift about the region,
// as a slow drift under wide peaks moves the signal by more than it wanders within one of their
// widths. (Most regions have none, and are judged on the bunches themselves.)
const std::vector<float>& lessDrift(const Region& g, const RegionBunches& bunches,
                                    std::vector<float>& detrended) {
  if (g.slope == 0.0f) return bunches.means;
  detrended.resize(bunches.means.size());
  for (std::size_t k = 0; k < detrended.size(); ++k)
    detrended[k] = bunches.means[k] - g.slope * static_cast<float>(k);
  return detrended;
}

// The stretches of a region where the signal rests (see restingRuns, settleTail, settleTailFoot,
// settleFront), appended to `out`; a stretch that continues the last one there joins it. Whether
// the last run ends on the front of the peak after it or the first begins on the foot of the
// tail before it (the levels leave them out only with `settleFronts`; for a front, `anchor` is
// then where its level is known best: see carryOverFront).
bool addStretches(const Region& g, const RegionBunches& bunches, std::vector<float>& detrended,
                  std::vector<WindowRun>& runs, std::vector<RestingStretch>& out,
                  bool settleFronts, std::optional<LevelAnchor>& anchor) {
  const int q = bunchSize(g.scale);
  const std::vector<float>& b = lessDrift(g, bunches, detrended);
  const std::size_t before = static_cast<std::size_t>(bunches.before);
  const std::int64_t inRegion = (std::int64_t{g.hi} - g.lo + 1) / q;
  if (inRegion < kBunches || static_cast<std::int64_t>(b.size()) < bunches.before + inRegion)
    return false;
  restingRuns(g, b, before, static_cast<std::size_t>(inRegion - kBunches + 1), runs);
  const std::size_t firstRun = runs.empty() ? 0 : runs.front().first;
  settleTail(g, b, before, static_cast<std::size_t>(inRegion - kBunches + 1), runs);
  // Only a run that began on the tail (settleTail moved its start) has its foot to leave out.
  const bool onTail = !runs.empty() && runs.front().first != firstRun;
  const bool onFront = settleFront(g, b, before, runs, settleFronts);
  const bool onFoot = onTail && settleTailFoot(g, b, before, runs, settleFronts);
  const auto startOf = [&](std::size_t j) {
    return static_cast<std::int32_t>(g.lo + static_cast<std::int64_t>(j) * q);
  };
  // A window's mean with the drift put back.
  const auto levelOf = [&](std::size_t j) {
    const std::size_t at = j + before;
    return windowMean(b, at) + g.slope * (static_cast<float>(at) + 0.5f * (kBunches - 1));
  };
  for (const WindowRun& run : runs) {
    RestingStretch s;
    s.first = startOf(run.first);
    s.last = startOf(run.last) + kBunches * q - 1;
    // The line through the windows' centres, carried out to the stretch's ends.
    const float half = 0.5f * static_cast<float>(kBunches * q - 1);
    // A window's centre lies half a window on from its start; one window on is q samples.
    const double beyond = static_cast<double>(half) / q;
    const auto fitted = [&](double x) { return lineAt(levelOf, run.from, run.to, x); };
    const float firstMean = levelOf(run.first), toMean = levelOf(run.to);
    // A stretch's own windows give its level where they lie on one line within the noise of a
    // window's mean: the fit through all of them lies far nearer the baseline than the mean of
    // its first or last window alone, which carries that window's noise and any of a peak's foot
    // it holds onto the peak. Not where the fit would be carried past windows left out (a front's
    // foot), nor where the baseline wanders well beyond its noise (there the level by the peak is
    // what the ends show), nor where the stretch bends (a baseline settling after the solvent).
    const float within = kStraightWithin * 0.5f * g.bunchNoise;
    const bool noiseBound = g.tolerance <= kNoiseBound * kNoiseRange * g.bunchNoise;
    const bool straight = run.to == run.last && noiseBound &&
                          std::fabs(fitted(run.first) - firstMean) <= within &&
                          std::fabs(fitted(run.to) - toMean) <= within;
    // The windows the level is fitted through: from..to, or all but the first few skipped.
    const bool fitsWindows = run.from != run.first || run.joined || straight;
    if (fitsWindows) {
      s.firstLevel = fitted(static_cast<double>(run.first) - beyond);
      s.lastLevel = fitted(static_cast<double>(run.last) + beyond);
    } else {
      // Through the first and the `to` window, carried on past the windows on a front.
      const float span = static_cast<float>(run.to - run.first) * static_cast<float>(q);
      const float slope = span > 0 ? (toMean - firstMean) / span : 0.0f;
      s.firstLevel = firstMean - slope * half;
      s.lastLevel = toMean + slope * (half + static_cast<float>((run.last - run.to) * q));
    }
    s.wander = g.tolerance;
    s.noiseBound = noiseBound;
    s.endsOnFront = onFront && &run == &runs.back();
    if (s.endsOnFront && settleFronts) {
      const std::size_t a = fitsWindows ? run.from : run.first;
      const double middle = 0.5 * static_cast<double>(a + run.to);
      anchor = LevelAnchor{static_cast<double>(startOf(0)) + middle * q + half,
                           lineAt(levelOf, a, run.to, middle)};
    }
    if (!out.empty() && s.first <= out.back().last + q) {
      RestingStretch& earlier = out.back();
      earlier.last = s.last;
      earlier.lastLevel = s.lastLevel;
      earlier.wander = std::max(earlier.wander, s.wander);
      earlier.noiseBound = earlier.noiseBound && s.noiseBound;
      earlier.endsOnFront = s.endsOnFront;
    } else {
      out.push_back(s);
    }
  }
  return onFront || onFoot;
}

// A stretch that ends on a front (`stretch`, its index), the anchor of its level, and the apex
// after the peak whose front it ends on (`beyond`).
struct FrontAnchor {
  std::size_t stretch = 0;
  LevelAnchor anchor;
  std::int32_t beyond = 0;
};

// The level of a stretch that ends on a front, carried from its anchor toward the next stretch
// after that peak (before the apex beyond it). The windows before a front's foot are few and the
// foot already lifts the last of them: the slope they take between themselves is noisy and tilted
// up, and carried on to the peak's start it sets the start far off the baseline. The anchor and
// the level after the peak lie a peak and more apart and fix the baseline's drift far better.
void carryOverFront(std::vector<RestingStretch>& stretches, const FrontAnchor& f) {
  if (f.stretch + 1 >= stretches.size()) return;
  RestingStretch& s = stretches[f.stretch];
  const RestingStretch& next = stretches[f.stretch + 1];
  if (next.first > f.beyond) return;
  const double middle = 0.5 * (static_cast<double>(next.first) + next.last);
  if (!(middle > f.anchor.at)) return;
  const double slope = (next.levelAt(static_cast<std::int32_t>(middle)) - f.anchor.level) /
                       (middle - f.anchor.at);
  const auto joined = [&](std::int32_t i) {
    return static_cast<float>(f.anchor.level + slope * (i - f.anchor.at));
  };
  // Only where the baseline runs on one line from the one stretch to the other: the line keeps
  // within the wander of the next stretch's own, and of this one's but where this one's stands
  // higher by its end (the foot it carries). Across a bend of the baseline under the peak (a
  // rise, a step) each keeps its own.
  const auto near = [](float a, float b, float wander) { return std::fabs(a - b) <= wander; };
  if (!near(joined(next.first), next.firstLevel, next.wander) ||
      !near(joined(next.last), next.lastLevel, next.wander) ||
      !near(joined(s.first), s.firstLevel, s.wander) || joined(s.last) - s.lastLevel > s.wander)
    return;
  s.firstLevel = joined(s.first);
  s.lastLevel = joined(s.last);
}

// Whether a peak is so much wider than the one after it that the region between them is judged
// at the narrow one's scale, and the last of the wide one's tail settles (see settleWideTail).
bool hasWideTail(const std::vector<ModelPeak>& peaks, int minWidth) {
  const int floor = std::max(4, minWidth);
  for (std::size_t r = 1; r < peaks.size(); ++r) {
    const int scale = std::max(floor, std::min(peaks[r - 1].width, peaks[r].width));
    if (peaks[r - 1].width >= std::int64_t{kMuchWider} * scale) return true;
  }
  return false;
}

// A short stretch (less than two widths) between two others, all within this many of its
// scales, that stands above the line joining them by more than its wander, and above both, is a
// flat valley between peaks, not the baseline. (A long one is a level the baseline holds after a
// step; one between a lower and a higher one the baseline passes on its way up or down.) Its
// scale here is the wider of the peaks about it: a small rider's width says nothing of how far
// its big neighbours' flanks reach, and the short valleys beside it are flat at its own scale.
// The same holds for a few such stretches in a row: the two feet of a narrow peak down in a
// trough between wide humps are both flat valleys, and each would keep the other as its
// neighbour.
constexpr int kEnvelopeReach = 8;
// The most short stretches in a row judged together.
constexpr std::size_t kValleysInRow = 4;

// Whether stretches k..m, short and within reach of their neighbours k - 1 and m + 1 (`before`
// and `after`), all stand above the line joining those two, and above both.
bool flatValleys(const std::vector<RestingStretch>& stretches, const std::vector<int>& scales,
                 const RestingStretch& before, std::size_t k, std::size_t m) {
  const RestingStretch& after = stretches[m + 1];
  const auto line = [&](std::int32_t i) {
    return before.lastLevel + (after.firstLevel - before.lastLevel) *
                                  static_cast<float>(i - before.last) /
                                  static_cast<float>(after.first - before.last);
  };
  const float higher = std::max(before.lastLevel, after.firstLevel);
  for (std::size_t j = k; j <= m; ++j) {
    const RestingStretch& s = stretches[j];
    const std::int64_t reach = std::int64_t{kEnvelopeReach} * scales[j];
    if (after.first - before.last > 2 * reach || s.last - s.first >= 2 * scales[j]) return false;
    if (!(s.firstLevel - line(s.first) > s.wander && s.lastLevel - line(s.last) > s.wander &&
          std::min(s.firstLevel, s.lastLevel) > higher))
      return false;
  }
  return true;
}

// The stretches that stand above the line of their neighbours, as above, taken out until none is
// left: what remains is a lower envelope at the scale of the peaks.
void keepLowerEnvelope(std::vector<RestingStretch>& stretches, std::vector<int>& scales) {
  for (bool changed = true; changed;) {
    changed = false;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      if (kept > 0) {
        // The fewest stretches from k on that stand above their neighbours' line together.
        std::size_t m = k;
        while (m + 1 < stretches.size() && m - k < kValleysInRow &&
               !flatValleys(stretches, scales, stretches[kept - 1], k, m))
          ++m;
        if (m + 1 < stretches.size() && m - k < kValleysInRow) {
          changed = true;
          k = m;
          continue;
        }
      }
      scales[kept] = scales[k];
      stretches[kept++] = stretches[k];
    }
    stretches.resize(kept);
    scales.resize(kept);
  }
}

// How much of a stretch's tolerance its own line may tilt down against the line joining the
// stretches beside it before its near end counts as standing on the tail of the peak before it.
// (In runs of peaks whose widths grow, drawn anew, stretches after peaks with no tail tilted by up
// to two thirds of the tolerance.)
constexpr float kTailTilt = 0.7f;

// A peak's tail that falls about as fast as the baseline under it climbs leaves the signal flat,
// and the stretch after the peak begins on the tail: its level there stands above the baseline by
// what the tail still holds (a 1.3 mV peak with a long tail on a rising baseline ended 0.023 mV
// up, 4 % of its area). Its own line then tilts down against the line that joins the stretches on
// either side by more than the wander tilts one. Where the stretch's far end keeps within the
// wander of that line, the near end's level is carried back from the far end along its slope.
// Not where the joining line climbs by more than the wander within a window: the windows there
// are judged less the region's drift, and a short stretch's own slope is that estimate's more
// than the signal's. Nor for a stretch of one window, whose level has no slope of its own.
void levelFlatTails(std::vector<RestingStretch>& stretches, const std::vector<ModelPeak>& peaks,
                    const std::vector<int>& scales) {
  for (std::size_t k = 1; k + 1 < stretches.size(); ++k) {
    RestingStretch& s = stretches[k];
    const RestingStretch &p = stretches[k - 1], &n = stretches[k + 1];
    const int q = bunchSize(scales[k]);
    if (s.last - s.first + 1 < (kBunches + 1) * q) continue;
    // A peak's apex between the stretch before and this one.
    const auto after =
        std::upper_bound(peaks.begin(), peaks.end(), p.last,
                         [](std::int32_t i, const ModelPeak& m) { return i < m.apex; });
    if (after == peaks.end() || after->apex >= s.first) continue;
    const double slope = static_cast<double>(n.firstLevel - p.lastLevel) / (n.first - p.last);
    const double span = s.last - s.first;
    const double own = (s.lastLevel - s.firstLevel) / span;
    const double line = p.lastLevel + slope * (s.last - p.last);
    if (std::fabs(slope) * kBunches * q > s.wander ||
        !((slope - own) * span > kTailTilt * s.wander) || std::fabs(s.lastLevel - line) > s.wander)
      continue;
    s.firstLevel = static_cast<float>(s.lastLevel - slope * span);
  }
}

// How many deviations of their mean the line through two stretches may stand above the samples
// at a stretch's end that faces the peak between them (see joinStraightNeighbours).
constexpr float kJoinedAbove = 3.0f;

// Two resting stretches about a peak whose own lines lie on one straight line give the baseline's
// level at its feet together: each alone carries its level out to its end from its own windows,
// and where they are few (a coarse sampling, a low signal-to-noise ratio) that level scatters by
// a good part of the noise, and with it the line under the whole peak. The line through both
// fixes it from both sides. Only where each stretch's own line keeps within its wander of that
// line at both its ends, where the signal wanders no more than its noise (on a slow wave or an
// interference the baseline between them is no straight line), and across a gap no longer than
// the two together (further, a bend the stretches do not show could lift it off the line). Nor
// where the line stands above the samples at either stretch's end that faces the peak (its last
// quarter, and no fewer samples than a window has): a peak's foot lifts them above the baseline,
// never below it, but a step of the baseline under the peak, within the wander of a few windows,
// leaves the line above the lower side's samples there. The levels at the gap's two ends move;
// the far ends keep theirs.
void joinStraightNeighbours(std::vector<RestingStretch>& stretches, const std::vector<float>& v,
                            float noise) {
  const auto standsAbove = [&](const LineSums& line, std::int32_t from, std::int32_t to) {
    double sum = 0, at = 0;
    int count = 0;
    for (std::int32_t i = from; i <= to; ++i) {
      if (!std::isfinite(v[i])) continue;
      sum += v[i];
      at += i;
      ++count;
    }
    return count > 0 && line.at(at / count) - sum / count >
                            kJoinedAbove * noise / std::sqrt(static_cast<double>(count));
  };
  const auto facing = [](const RestingStretch& s) {
    return std::max<std::int32_t>(kBunches, (s.last - s.first + 1) / 4);
  };
  const std::vector<RestingStretch> own = stretches;
  for (std::size_t k = 0; k + 1 < own.size(); ++k) {
    const RestingStretch &a = own[k], &b = own[k + 1];
    if (!a.noiseBound || !b.noiseBound ||
        std::int64_t{b.first} - a.last > std::int64_t{a.last} - a.first + b.last - b.first)
      continue;
    LineSums both;
    both.add(a);
    both.add(b);
    const auto keeps = [&](const RestingStretch& s) {
      return std::fabs(both.at(s.first) - s.firstLevel) <= s.wander &&
             std::fabs(both.at(s.last) - s.lastLevel) <= s.wander;
    };
    if (!keeps(a) || !keeps(b) ||
        standsAbove(both, std::max(a.first, a.last - facing(a) + 1), a.last) ||
        standsAbove(both, b.first, std::min(b.last, b.first + facing(b) - 1)))
      continue;
    stretches[k].lastLevel = static_cast<float>(both.at(a.last));
    stretches[k + 1].firstLevel = static_cast<float>(both.at(b.first));
  }
}

// The samples within half of i, clamped to the run.
struct Span {
  int from, to;
};
Span spanAround(int n, std::int32_t i, int half) {
  half = std::clamp(half, 0, 32);
  return {std::clamp(i - half, 0, n - 1), std::clamp(i + half, 0, n - 1)};
}

// The median of the finite samples within half of i.
float medianAround(const std::vector<float>& v, std::int32_t i, int half) {
  const int n = static_cast<int>(v.size());
  const Span span = spanAround(n, i, half);
  float window[65];
  int count = 0;
  for (int k = span.from; k <= span.to; ++k)
    if (std::isfinite(v[static_cast<std::size_t>(k)]))
      window[count++] = v[static_cast<std::size_t>(k)];
  if (count == 0) return v[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
  return nthOfFew(window, count, count / 2);
}

// How far a rider's apex stands above the higher of the lowest points on either side of it within
// kWideReach of its widths (each point the median of a quarter width about it).
float riderProminence(const std::vector<float>& v, std::int32_t apex, int width) {
  const int half = std::max(1, width / 8);
  const float top = medianAround(v, apex, half);
  float left = top, right = top;
  const int step = std::max(1, width / 4);
  const auto at = [&](std::int64_t i) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, std::ssize(v) - 1));
  };
  for (std::int64_t k = step; k <= std::int64_t{kWideReach} * width; k += step) {
    left = std::min(left, medianAround(v, at(apex - k), half));
    right = std::min(right, medianAround(v, at(apex + k), half));
  }
  return top - std::max(left, right);
}

// A narrow peak within a much wider one's reach that stands no clearer of its surroundings than
// the baseline wanders is a bump of the noise on the wide peak's flank, and the region between
// it and the wide apex lies on that flank. Judged at the bump's narrow scale, stretches up the
// flank rest, and were taken for the baseline under the wide peak. A stretch there stands above
// the baseline where it lies higher, by more than it wanders, than where the signal rests on the
// bump's far side; a valley that comes down to that level stays (a real peak's, or where the wide
// peak's width overstates its reach, as a tailing peak's front). The stretches that go are taken
// out of `stretches`.
void dropFlankStretches(const std::vector<Region>& regions, const std::vector<float>& v,
                        std::vector<RestingStretch>& stretches) {
  std::vector<bool> drop(stretches.size(), false);
  const auto firstEndingFrom = [&](std::int32_t i) {
    return static_cast<std::size_t>(
        std::partition_point(stretches.begin(), stretches.end(),
                             [i](const RestingStretch& st) { return st.last < i; }) -
        stretches.begin());
  };
  for (const Region& g : regions) {
    if (g.rider < 0) continue;
    if (riderProminence(v, g.rider, g.riderWidth) > BaselineModel::kStandsOut * g.tolerance)
      continue;
    // The level beside the bump, on its side away from the wide peak.
    const std::size_t next = firstEndingFrom(g.rider);
    const RestingStretch* beside = nullptr;
    if (g.wideAfter) {
      if (next > 0) beside = &stretches[next - 1];
    } else {
      std::size_t k = next;
      while (k < stretches.size() && stretches[k].first <= g.rider) ++k;
      if (k < stretches.size()) beside = &stretches[k];
    }
    if (!beside) continue;
    const float level = g.wideAfter ? beside->lastLevel : beside->firstLevel;
    for (std::size_t k = firstEndingFrom(g.lo); k < stretches.size(); ++k) {
      const RestingStretch& st = stretches[k];
      if (st.first > g.hi) break;
      if (st.first < g.lo || st.last > g.hi) continue;
      if (std::min(st.firstLevel, st.lastLevel) - level > st.wander) drop[k] = true;
    }
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < stretches.size(); ++k)
    if (!drop[k]) stretches[kept++] = stretches[k];
  stretches.resize(kept);
}

// A window moved by more samples than this is sorted afresh.
constexpr int kMostMoved = 8;

}  // namespace

void BaselineModel::SortedWindow::add(float x) {
  if (std::isfinite(x)) values.insert(std::upper_bound(values.begin(), values.end(), x), x);
}

void BaselineModel::SortedWindow::remove(float x) {
  // An equal value (only a zero's sign may differ, and a zero median is found afresh).
  if (!std::isfinite(x)) return;
  const auto at = std::lower_bound(values.begin(), values.end(), x);
  if (at != values.end() && !(x < *at)) values.erase(at);
}

float BaselineModel::medianNear(std::int32_t i, int half) const {
  const std::vector<float>& v = *v_;
  const int n = static_cast<int>(v.size());
  const Span span = spanAround(n, i, half);
  SortedWindow& w = window_;
  // The engine writes single samples (a glitch put back, an inverted peak) while the model
  // lives: the window is reused only where its samples are still the ones it holds.
  const int moved = std::abs(span.from - w.from) + std::abs(span.to - w.to);
  const bool follows =
      w.to >= w.from && span.from <= w.to && span.to >= w.from && moved <= kMostMoved && w.to < n &&
      std::memcmp(w.samples.data(), v.data() + w.from, w.samples.size() * sizeof(float)) == 0;
  if (follows && moved == 0) return w.median;
  if (follows) {
    const auto at = [&](int k) { return v[static_cast<std::size_t>(k)]; };
    if (!w.sorted) std::sort(w.values.begin(), w.values.end());
    w.sorted = true;
    for (int k = w.from; k < span.from; ++k) w.remove(at(k));
    for (int k = span.to + 1; k <= w.to; ++k) w.remove(at(k));
    for (int k = span.from; k < w.from; ++k) w.add(at(k));
    for (int k = w.to + 1; k <= span.to; ++k) w.add(at(k));
    // Among equal values only a zero's sign can tell which one is taken: a zero median is found
    // as a window asked for afresh finds it, for the same bits.
    w.median = w.values.empty() ? v[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]
                                : w.values[w.values.size() / 2];
    if (w.median == 0.0f) w.median = medianAround(v, i, half);
  } else {
    // A window asked for afresh: most are asked for once, and partly ordered is enough.
    w.values.clear();
    for (int k = span.from; k <= span.to; ++k)
      if (std::isfinite(v[static_cast<std::size_t>(k)]))
        w.values.push_back(v[static_cast<std::size_t>(k)]);
    w.sorted = false;
    const int count = static_cast<int>(w.values.size());
    w.median = count == 0 ? v[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]
                          : nthOfFew(w.values.data(), count, count / 2);
  }
  w.from = span.from;
  w.to = span.to;
  w.samples.assign(v.begin() + span.from, v.begin() + span.to + 1);
  return w.median;
}

BaselineModel::BaselineModel(const std::vector<float>& v, float noise,
                             const std::vector<ModelPeak>& peaks, int minWidth)
    : v_(&v), noise_(noise) {
  if (v.size() < 2 * kBunches) return;
  std::vector<RegionBunches> bunches;
  const bool settles = build(peaks, minWidth, false, bunches);
  if (stretches_.empty()) return;
  // Which peaks stand is judged on the levels as the windows give them; the levels after flat
  // tails are carried back (see levelFlatTails) on the model made last.
  const std::vector<ModelPeak> shaping = standingPeaks(peaks, minWidth, settles, bunches);
  std::vector<int> scales;
  for (const RestingStretch& st : stretches_) scales.push_back(scale_[regionOf(st.first)]);
  levelFlatTails(stretches_, shaping, scales);
}

std::vector<ModelPeak> BaselineModel::standingPeaks(const std::vector<ModelPeak>& peaks,
                                                    int minWidth, bool settles,
                                                    std::vector<RegionBunches>& bunches) {
  // Peaks that stand no higher above the baseline than it wanders are the baseline's own humps
  // (a smooth noise, the column's bleed): the model is made again at the scale of the others.
  // Where it knows no level near a peak, the peak stays. The last of a wide peak's tail, a tail's
  // foot and the first of a front settle (see settleWideTail, settleTailFoot, settleFront) only
  // among the peaks that stand: among them all, the stretches they take away would leave the
  // small peaks on them with no level near, or lower the level under a hump of the baseline,
  // standing.
  const auto standingOf = [this](const std::vector<ModelPeak>& among) {
    std::vector<ModelPeak> out;
    std::copy_if(among.begin(), among.end(), std::back_inserter(out),
                 [this](const ModelPeak& p) { return standsOut(p); });
    return out;
  };
  std::vector<ModelPeak> standing = standingOf(peaks);
  if (!(standing.size() < peaks.size() || hasWideTail(standing, minWidth) || settles)) return peaks;
  build(standing, minWidth, true, bunches);
  // Made again, the model may show more of them standing no higher than the baseline wanders (a
  // bump's narrow region let a flat bit of a neighbour's tail pass for a resting stretch, and the
  // bump stood above it): those go too, until none does.
  for (int round = 0; round < kStandingRounds && !stretches_.empty(); ++round) {
    std::vector<ModelPeak> still = standingOf(standing);
    if (still.size() == standing.size()) break;
    standing.swap(still);
    build(standing, minWidth, true, bunches);
  }
  return standing;
}

namespace {

// The means of a region's own bunches (after those before its first sample), each at its middle
// sample, appended to at and means where they lie past the last one there.
void addRegionMeans(const Region& g, const RegionBunches& b, std::vector<std::int32_t>& at,
                    std::vector<float>& means) {
  const std::int64_t own = (std::int64_t{g.hi} - g.lo + 1) / b.q;
  for (std::int64_t j = 0; j < own && b.before + j < static_cast<std::int64_t>(b.means.size());
       ++j) {
    const std::int64_t middle = g.lo + j * b.q + b.q / 2;
    if (!at.empty() && middle <= at.back()) continue;
    at.push_back(static_cast<std::int32_t>(middle));
    means.push_back(b.means[static_cast<std::size_t>(b.before + j)]);
  }
}

}  // namespace

bool BaselineModel::build(const std::vector<ModelPeak>& peaks, int minWidth, bool settle,
                          std::vector<RegionBunches>& bunches) {
  const std::vector<float>& v = *v_;
  stretches_.clear();
  meanAt_.clear();
  mean_.clear();
  region_.clear();
  scale_.clear();
  tolerance_.clear();
  std::vector<Region> regions =
      regionsOf(static_cast<int>(v.size()), peaks, minWidth, settle);
  // Each region's bunches serve both its measure and its stretches; a model made again takes
  // over those its regions share with the one before.
  std::vector<RegionBunches> earlier = std::move(bunches);
  bunches.assign(regions.size(), {});
  std::vector<float> region, steps, run;
  std::vector<WindowRun> runs;
  std::vector<FrontAnchor> fronts;
  bool settles = false;
  for (std::size_t r = 0, next = 0; r < regions.size(); ++r) {
    bunches[r].means = earlierBunches(regions[r], earlier, next);
    bunchRegion(v, regions[r], bunches[r]);
    measureClearPart(regions[r], bunches[r], region, steps, run);
  }
  setTolerances(regions, noise_, run);
  for (std::size_t r = 0; r < regions.size(); ++r) {
    const Region& g = regions[r];
    region_.push_back(g.lo);
    scale_.push_back(g.scale);
    tolerance_.push_back(g.tolerance);
    addRegionMeans(g, bunches[r], meanAt_, mean_);
    std::optional<LevelAnchor> anchor;
    settles = addStretches(g, bunches[r], steps, runs, stretches_, settle, anchor) || settles;
    if (anchor && r + 1 < regions.size())
      fronts.push_back({stretches_.size() - 1, *anchor, regions[r + 1].hi});
  }
  for (const FrontAnchor& f : fronts) carryOverFront(stretches_, f);
  dropFlankStretches(regions, v, stretches_);
  std::erase_if(stretches_, [](const RestingStretch& st) {
    return std::int64_t{st.last} - st.first + 1 < kFewestSamples;
  });
  std::vector<int> scales;
  for (const RestingStretch& st : stretches_) scales.push_back(regions[regionOf(st.first)].wide);
  keepLowerEnvelope(stretches_, scales);
  joinStraightNeighbours(stretches_, *v_, noise_);
  hulls_.assign(stretches_.size(), {});
  return settles;
}

// Both are asked mostly near where they were asked last: that answer is tried first.
std::size_t BaselineModel::stretchFrom(std::int32_t i) const {
  // The first stretch that ends at or after i.
  const std::size_t h = lastStretch_, count = stretches_.size();
  if (h <= count && (h == 0 || stretches_[h - 1].last < i) &&
      (h == count || stretches_[h].last >= i))
    return h;
  lastStretch_ = static_cast<std::size_t>(
      std::partition_point(stretches_.begin(), stretches_.end(),
                           [i](const RestingStretch& s) { return s.last < i; }) -
      stretches_.begin());
  return lastStretch_;
}

const RestingStretch* BaselineModel::lastStretchBefore(std::int32_t i) const {
  const std::size_t k = stretchFrom(i);
  return k == 0 ? nullptr : &stretches_[k - 1];
}

std::size_t BaselineModel::regionOf(std::int32_t i) const {
  const std::size_t h = lastRegion_, count = region_.size();
  if (h < count && region_[h] <= i && (h + 1 == count || i < region_[h + 1])) return h;
  const auto after = std::upper_bound(region_.begin(), region_.end(), i);
  lastRegion_ =
      after == region_.begin() ? 0 : static_cast<std::size_t>(after - region_.begin() - 1);
  return lastRegion_;
}

bool BaselineModel::restsAt(std::int32_t i) const {
  const std::size_t k = stretchFrom(i);
  return k < stretches_.size() && stretches_[k].first <= i;
}

bool BaselineModel::frontAfter(std::int32_t i) const {
  const std::size_t k = stretchFrom(i);
  if (k < stretches_.size() && stretches_[k].first <= i) return stretches_[k].endsOnFront;
  return k > 0 && stretches_[k - 1].endsOnFront;
}

bool BaselineModel::restsWithin(std::int32_t a, std::int32_t b) const {
  const std::size_t k = stretchFrom(std::min(a, b));
  return k < stretches_.size() && stretches_[k].first <= std::max(a, b);
}

bool BaselineModel::restsAround(std::int32_t i) const {
  const std::size_t k = stretchFrom(i);
  return k > 0 && k < stretches_.size();
}

float BaselineModel::signalAt(std::int32_t i) const {
  if (!v_ || v_->empty()) return 0.0f;
  const int scale = region_.empty() ? 4 : scale_[regionOf(i)];
  return medianNear(i, std::max(1, scale / 8));
}

float BaselineModel::levelAt(std::int32_t i) const {
  const std::size_t k = stretchFrom(i);
  if (k < stretches_.size() && stretches_[k].first <= i) return stretches_[k].levelAt(i);
  const float signal = signalAt(i);
  const RestingStretch* before = k > 0 ? &stretches_[k - 1] : nullptr;
  const RestingStretch* after = k < stretches_.size() ? &stretches_[k] : nullptr;
  float line = signal;
  float floor = -std::numeric_limits<float>::infinity();
  if (before && after) {
    line = before->lastLevel + (after->firstLevel - before->lastLevel) *
                                   static_cast<float>(i - before->last) /
                                   static_cast<float>(after->first - before->last);
    floor = std::min(before->lastLevel, after->firstLevel);
  } else if (before || after) {
    line = before ? before->lastLevel : after->firstLevel;
    // Before the first stretch or after the last one, a run's start on a rise or its end on a
    // fall lies lower; where the run's edge is back at the stretch's level, so is the baseline.
    const float edge = signalAt(before ? static_cast<std::int32_t>(v_->size()) - 1 : 0);
    if (std::fabs(edge - line) <= wanderAt(i)) floor = line;
  }
  // Lowered to the lower envelope, but not below where the baseline rests on either side by more
  // than it wanders: a dip beneath both is a negative peak, not the baseline.
  const float low = before && after ? std::min(signal, hullAt(k, i)) : signal;
  return std::max(std::min(line, low), floor - wanderAt(i));
}

float BaselineModel::hullAt(std::size_t gap, std::int32_t i) const {
  GapHull& h = hulls_[gap];
  if (h.at.empty()) {
    const RestingStretch& a = stretches_[gap - 1];
    const RestingStretch& b = stretches_[gap];
    // Monotone chain: the last point goes while it lies on or above the line from the one
    // before it to the new one.
    const auto push = [&h](std::int32_t x, float y) {
      while (h.at.size() >= 2) {
        const std::size_t m = h.at.size();
        const double x1 = h.at[m - 2], y1 = h.level[m - 2];
        const double x2 = h.at[m - 1], y2 = h.level[m - 1];
        if ((x2 - x1) * (y - y1) > (y2 - y1) * (x - x1)) break;
        h.at.pop_back();
        h.level.pop_back();
      }
      h.at.push_back(x);
      h.level.push_back(y);
    };
    push(a.last, a.lastLevel);
    const auto from = static_cast<std::size_t>(
        std::upper_bound(meanAt_.begin(), meanAt_.end(), a.last) - meanAt_.begin());
    for (std::size_t j = from; j < meanAt_.size() && meanAt_[j] < b.first; ++j)
      if (std::isfinite(mean_[j])) push(meanAt_[j], mean_[j]);
    push(b.first, b.firstLevel);
  }
  const auto it = std::upper_bound(h.at.begin(), h.at.end(), i);
  if (it == h.at.begin()) return h.level.front();
  if (it == h.at.end()) return h.level.back();
  const std::size_t r = static_cast<std::size_t>(it - h.at.begin());
  // Differences of indices, exact where the indices themselves are too large for a float.
  return h.level[r - 1] + (h.level[r] - h.level[r - 1]) * static_cast<float>(i - h.at[r - 1]) /
                              static_cast<float>(h.at[r] - h.at[r - 1]);
}

float BaselineModel::lineAt(std::int32_t i) const {
  const std::size_t k = stretchFrom(i);
  if (k < stretches_.size() && stretches_[k].first <= i) return stretches_[k].levelAt(i);
  const RestingStretch* before = k > 0 ? &stretches_[k - 1] : nullptr;
  const RestingStretch* after = k < stretches_.size() ? &stretches_[k] : nullptr;
  if (before && after)
    return before->lastLevel + (after->firstLevel - before->lastLevel) *
                                   static_cast<float>(i - before->last) /
                                   static_cast<float>(after->first - before->last);
  if (before || after) return before ? before->lastLevel : after->firstLevel;
  return signalAt(i);
}

bool BaselineModel::standsOut(const ModelPeak& p) const {
  if (!restsWithin(p.apex - 4 * p.width, p.apex + 4 * p.width)) return true;
  return signalAt(p.apex) - levelUnder(p) > kStandsOut * wanderAt(p.apex);
}

float BaselineModel::levelUnder(const ModelPeak& p) const {
  const float here = levelAt(p.apex);
  // Judged at a scale under half its width, the top of a wide peak is as flat as a resting
  // signal: the level found there lies on the peak. Its feet, two widths out, show the baseline.
  if (region_.empty()) return here;
  const int scale = std::min(scale_[regionOf(p.apex - 1)], scale_[regionOf(p.apex)]);
  if (p.width < 2 * scale) return here;
  const std::int32_t last = static_cast<std::int32_t>(v_->size()) - 1;
  const std::int32_t a = std::clamp(p.apex - 2 * p.width, 0, last);
  const std::int32_t b = std::clamp(p.apex + 2 * p.width, 0, last);
  float feet = levelAt(a);
  if (b > a)
    feet += (levelAt(b) - feet) * static_cast<float>(p.apex - a) / static_cast<float>(b - a);
  return here - feet > kStandsOut * wanderAt(p.apex) ? feet : here;
}

float BaselineModel::wanderAt(std::int32_t i) const {
  if (tolerance_.empty()) return 0.0f;
  return tolerance_[regionOf(i)];
}

}  // namespace kv::engine
