// The ends of the peaks on the run's resting baseline: a peak starts where the signal leaves the
// baseline and ends where it comes back to it, not where the slope tests happened to fire.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "data/engine/peak_process.h"
#include "data/engine/window_means.h"

namespace kv {

namespace {

// The variance of the model's level at a sample (its median over an eighth of a peak's `width`
// each way) in single samples' variances: some pi/2 times a mean's.
float modelMedianShare(int width) {
  return 1.57f / static_cast<float>(2 * std::max(1, width / 8) + 1);
}

// The means a walk from a peak's end weighs the samples by, from running sums over the samples it
// may read: over a sixteenth of the peak's width about a sample (the noise of single samples
// aside), and over a quarter of it a width further out.
class RestingWalk {
 public:
  // The peak is `width` samples wide, and `outward` (1 or -1) leads away from it.
  RestingWalk(const float* v, int n, const engine::BaselineModel& model, int width, int outward,
              float noise, float near)
      : v_(v), model_(model), width_(width), outward_(outward), hi_(n - 1) {
    half_ = std::max(1, width_ / 16);
    wide_ = std::max(1, width_ / 4);
    // A rise or a fall counts where it stands clear of the noise of the means too: with few
    // samples to a width they scatter by more than a small part of the height.
    spread_ = spreadOfMean(noise, half_);
    rise_ = std::max(0.5f * near, 3.0f * spread_);
    // The means come down to the baseline within a quarter of that part of the height, less two
    // deviations of their own noise: where that noise is not small beside the band, a dip of it on
    // the last of a small peak's tail would end the peak there, up the tail.
    down_ = 0.25f * near - 2.0f * spread_;
    // The signal's level at i is the model's median (see modelMedianShare), untouched by a single
    // sample far off.
    const float median = modelMedianShare(width_);
    noiseFall_ = 3.0f * noise * std::sqrt(median + 1.0f / static_cast<float>(2 * wide_ + 1));
    fall_ = std::max(0.25f * near, noiseFall_);
  }

  // The running sums, for a walk (most ends are judged where they are, from a mean or two).
  void start(int from, int stop) {
    lo_ = std::max(0, std::min(from, stop) - width_ - wide_);
    hi_ = std::min(hi_, std::max(from, stop) + width_ + wide_);
    // Every sum is written: the buffer need not be cleared first.
    sums_.resize(static_cast<std::size_t>(std::max(hi_ - lo_ + 2, 1)));
    sums_[0] = 0.0;
    for (int i = lo_; i <= hi_; ++i) sums_[i - lo_ + 1] = sums_[i - lo_] + v_[i];
    walking_ = true;
    allowForRipple(from, stop);
  }
  float meanAt(int i) const { return mean(i, half_); }
  // How far the means must rise again beyond their lowest point to count.
  float rise() const { return rise_; }
  // How the signal comes down beyond i: by more than the band and the noise over the next width,
  // or by less, as a slow tail still decaying (see stillDecays), or not at all.
  enum class Fall { none, steep, decaying };
  Fall fallAt(int i) const {
    const int ahead = std::clamp(i + outward_ * width_, lo_ + wide_, hi_ - wide_);
    if ((ahead - i) * outward_ < width_ / 2) return Fall::none;
    const float here = model_.signalAt(i) - model_.levelAt(i);
    const float beyond = mean(ahead, wide_) - model_.levelAt(ahead);
    // Nor is a fall within the baseline's own wander there (a slow noise, an interference) one.
    const float wander = model_.wanderAt(i);
    if (here - beyond > std::max(fall_, wander)) return Fall::steep;
    return stillDecays(i, ahead, here, beyond, std::max(noiseFall_, wander)) ? Fall::decaying
                                                                              : Fall::none;
  }
  // Whether the signal a width further out than i lies lower, below the model's level, than at i:
  // a tail still coming down.
  bool fallsOn(int i) const { return fallAt(i) != Fall::none; }

  // The end's walk from `from` towards `stop` (dir 1 or -1): out of the peak to where the signal
  // comes down to the baseline, or in to where it comes up to it from below (see restingEnd).
  struct End {
    int at;                   // where the end goes
    bool throughToStop;       // the walk went all the way without coming down to the baseline
    bool stillFalls = false;  // it reached the bound on a tail that still came down there
  };
  End walk(int from, int stop, int dir, bool out, float near, float settled) const {
    int reached = from, lowest = from;
    float low = meanAt(from);
    // An end whose mean already lies down on the baseline, and whose signal falls no further, is
    // where the walk would stop.
    if (out && low - model_.levelAt(from) <= down_ && !fallsOn(from)) return {from, false};
    // Within the band but still decaying as a slow tail does: it has not come to rest there.
    bool decaying = false;
    int step = 1;
    for (int i = from + dir; dir > 0 ? i <= stop : i >= stop; i += dir * step) {
      const float mean = meanAt(i);
      const float o = mean - model_.levelAt(i);
      if (!out) {
        if (o >= -0.25f * near) return {i, false};
        continue;
      }
      decaying = false;
      if (o <= down_) {
        const Fall fall = fallAt(i);
        if (fall == Fall::none) return {i, false};
        if (reached == from) reached = i;
        decaying = fall == Fall::decaying;
      }
      // A slow tail comes to rest over no less than the means' own reach: it is looked at that
      // often.
      step = decaying ? half_ : 1;
      if (mean < low) {
        low = mean;
        lowest = i;
      }
      const int inner = i - dir * width_;
      if (mean > low + rise_)
        if (const std::optional<int> at = endOnRise(from, i, {reached, lowest, low}, settled))
          return {*at, false};
      // Levelled over the width, judged from the wider means off the baseline's line: those over a
      // sixteenth of the width scatter by half the band where a tail comes down, and on a drift
      // the line climbs or falls by as much as the last of a slow tail does over a width.
      if (!decaying && (dir > 0 ? inner >= from : inner <= from) &&
          std::fabs(wideOff(i) - wideOff(inner)) <= 0.5f * near) {
        const Levelled levelled = whenLevelled(from, i, reached, dir, near);
        if (levelled == Levelled::goOn) continue;
        return {levelled == Levelled::restsHere ? i : reached, false};
      }
    }
    // Still decaying at the bound of its reach: the end goes as far as it may.
    if (decaying) return {stop, false, true};
    return atBound(from, stop, dir, out, {reached, lowest, low}, near);
  }

  // What the walk out does where the signal levelled over the width before i: rest there, go on,
  // or end where it first came down into the band (`reached`).
  enum class Levelled { restsHere, goOn, endsAtReached };
  Levelled whenLevelled(int from, int i, int reached, int dir, float near) const {
    if (reached != from) return Levelled::endsAtReached;
    // A tail that came down from above half that part of the height to within it and levels off
    // there rests where it levels: a slow tail's last fall over a width may be less than the
    // band the means must reach. So does one that levels within it lower than the walk began,
    // though its fall lies within the noise of the means (a low signal-to-noise ratio): it rests
    // no worse there than up the tail.
    if (cameDownTo(from, i, near) || cameDownFront(from, i, near) || levelledLower(from, i, near))
      return Levelled::restsHere;
    // Levelled within half the band over the width though still above the band, a slow tail's
    // decay still shows where the wide means fell over that width by more than their noise, and
    // by less than over the width before: it has not come to rest, and the walk goes on.
    if (stillFallsBefore(i, dir) && decaysBefore(i, dir)) return Levelled::goOn;
    return Levelled::endsAtReached;
  }

  // Whether the wide means off the baseline's line fall over the width before `stop` by more
  // than three deviations of the difference of two of them, and by less than over the width
  // before that: a tail slows as it comes down, the edge of a step the walk goes down does not.
  bool stillFallsBefore(int stop, int dir) const {
    const int inner = stop - dir * width_, further = stop - 2 * dir * width_;
    if (std::min(inner, further) < lo_ || std::max(inner, further) > hi_) return false;
    const float clear = 3.0f * std::sqrt(2.0f) * wideSpread();
    const float last = wideOff(inner) - wideOff(stop);
    return last > clear && wideOff(further) - wideOff(inner) > last;
  }
  // Whether i lies beyond the wide mean just past `from`, and the wide means fell from there to i
  // (see wideFellFrom).
  bool fellClearly(int from, int i) const {
    return (i - from) * outward_ > wide_ && wideFellFrom(from, i);
  }
  // Whether those falls shrink as a tail's decay does, by no less than the slowest tail's ratio
  // over a width: past its middle the flank of a wave the model does not know slows too, but only
  // a little from one width to the next.
  bool decaysBefore(int stop, int dir) const {
    const int inner = stop - dir * width_, further = stop - 2 * dir * width_;
    return wideOff(inner) - wideOff(stop) < kSlowestTail * (wideOff(further) - wideOff(inner));
  }

 private:
  // Where the baseline itself ripples (an interference, a slow noise), the means ripple as much
  // where the signal rests ahead of the walk: a rise counts only where it also stands clear of
  // three times their deviation from the resting level there. (On white noise that deviation is
  // the means' own noise, which a rise already stands clear of.)
  void allowForRipple(int from, int stop) {
    const engine::RestingStretch* s = stretchAhead(from, stop);
    if (!s) return;
    const int a = std::max({s->first, lo_ + half_, std::min(from, stop)});
    const int b = std::min({s->last, hi_ - half_, std::max(from, stop)});
    if (b - a < 4 * half_) return;
    // Some 64 means across it are enough to tell their deviation.
    const int step = std::max(1, (b - a) / 64);
    double square = 0;
    int count = 0;
    for (int i = a; i <= b; i += step) {
      const double off = mean(i, half_) - s->levelAt(i);
      square += off * off;
      ++count;
    }
    rise_ = std::max(rise_, 3.0f * static_cast<float>(std::sqrt(square / count)));
  }
  // The first stretch where the signal rests from `from` on towards `stop`.
  const engine::RestingStretch* stretchAhead(int from, int stop) const {
    const std::vector<engine::RestingStretch>& all = model_.stretches();
    if (stop >= from) {
      const auto it = std::find_if(all.begin(), all.end(),
                                   [&](const engine::RestingStretch& x) { return x.last > from; });
      return it == all.end() ? nullptr : &*it;
    }
    const auto it = std::find_if(all.rbegin(), all.rend(),
                                 [&](const engine::RestingStretch& x) { return x.first < from; });
    return it == all.rend() ? nullptr : &*it;
  }

  // What a walk met on its way: where it first came down to the baseline, and its lowest point
  // and the mean there.
  struct Met {
    int reached, lowest;
    float low;
  };
  // Where a walk from `from` that came to the bound of its reach without a rise or a level ends.
  End atBound(int from, int stop, int dir, bool out, const Met& met, float near) const {
    if (out && met.reached == from) {
      // Still falling over the last width before the bound by more than the noise of the means
      // over it: a long tail, not a rise of the baseline the model does not know. The end goes
      // out to the lowest the tail came, where it leaves least of the area out.
      if (stillFallsBefore(stop, dir) && met.low < meanAt(from) - rise_)
        return {met.lowest, false, decaysBefore(stop, dir)};
      // Come down to the band by the bound, by the wide means, though the narrow ones never dipped
      // their noise's depth below it and the tail never levelled over a width: the last of a slow
      // tail at a low signal-to-noise ratio, still falling, by less than the noise of the means
      // shows. The end goes out to the bound, leaving out no more of the tail than lies beyond.
      if (cameDownTo(from, stop, near)) return {stop, false};
      // A tail that came down on the way by far more than the noise of the wide means, though by
      // the bound neither to the band nor still clearly falling (at a low signal-to-noise ratio
      // the last width's fall is lost in that noise): the end goes to the lowest the tail came,
      // not back up at its start.
      if (outward_ > 0 && fellClearly(from, met.lowest)) return {met.lowest, false};
    }
    // Not down to the baseline within reach (the caller decides what the end does then).
    return {met.reached, true};
  }
  // Whether a start on a front the model saw (the stretch before it ends on that front) stood
  // above half the band and came down to within it by i, to within three deviations of the wide
  // mean there: the signal at the start lies on the climb, not on a plateau or a step, and at a
  // low signal-to-noise ratio the narrow mean there scatters by as much as the foot stands high.
  bool cameDownFront(int from, int i, float near) const {
    return outward_ <= 0 && model_.frontAfter(from) && cameIntoBand(from, i, near);
  }
  // Whether the signal stood above half the band at `from` and came down to it by i, by more than
  // the noise of the means both ways. At i the mean over a quarter of the width judges it, to
  // within three of its own deviations: with a few samples to a width the narrow means scatter by
  // more than the band, and a tail that came down was let go out only where the noise happened to
  // sit low. At `from` the narrow mean judges it, or the wide one just outside it: on a tail at a
  // low signal-to-noise ratio the narrow mean there as often sits low by its noise, and the end
  // stayed up the tail.
  bool cameDownTo(int from, int i, float near) const {
    if (!cameIntoBand(from, i, near)) return false;
    const float narrowFall = meanAt(from) - model_.levelAt(from) - wideOff(i);
    return narrowFall > 3.0f * std::hypot(spread_, wideSpread()) || wideFellFrom(from, i);
  }
  // Whether the signal stood above half the band at `from`, the wide mean at i lies within it,
  // and lower than the one just past `from`.
  bool levelledLower(int from, int i, float near) const {
    return cameIntoBand(from, i, near) && wideOff(from + outward_ * wide_) > wideOff(i);
  }
  // Whether the wide mean just past `from` stands above the one at i by more than three
  // deviations of the difference of two of them.
  bool wideFellFrom(int from, int i) const {
    return wideOff(from + outward_ * wide_) - wideOff(i) > 3.0f * std::sqrt(2.0f) * wideSpread();
  }
  // Whether the narrow mean at `from` stood above half the band and the wide mean at i lies
  // within it, to within three of its deviations.
  bool cameIntoBand(int from, int i, float near) const {
    return meanAt(from) - model_.levelAt(from) > 0.5f * near &&
           wideOff(i) <= 0.5f * near + 3.0f * wideSpread();
  }
  // How far the means over a quarter of the width scatter.
  float wideSpread() const {
    return spread_ *
           std::sqrt(static_cast<float>(2 * half_ + 1) / static_cast<float>(2 * wide_ + 1));
  }
  // Where the end goes on a rise of the narrow means at i beyond their lowest point: where the
  // walk first came down to the baseline, or nowhere yet (the walk goes on).
  std::optional<int> endOnRise(int from, int i, const Met& met, float settled) const {
    const bool up = met.reached == from;
    // A rise of the noise on a long front or tail, after it came down to within the baseline's
    // settling band though not below it: the end rests at that lowest point.
    if (up && met.low - model_.levelAt(met.lowest) <= settled) return met.lowest;
    // Still up the tail, the end would stay where it is: not on a bump of the noise on a tail that
    // still comes down.
    if (up && noiseOnFall(met.lowest, i)) return std::nullopt;
    return met.reached;
  }
  // Whether a rise of the narrow means to i from their lowest point is a bump of their noise on a
  // tail that still comes down: the lowest point of a long walk is a dip of the noise some
  // deviations down, and at a low signal-to-noise ratio a bump rises from it by the means' reach.
  // The wide means tell: they do not rise from the lowest point by more than three deviations of
  // the difference of two of them, and they fell by more than that over the width before i (on a
  // plateau or a step the model does not know they hold level; where the baseline ripples they
  // ripple with it, and a real rise lifts them too).
  bool noiseOnFall(int lowest, int i) const {
    const float clear = 3.0f * std::sqrt(2.0f) * wideSpread();
    const int inner = i - outward_ * width_;
    return mean(i, wide_) - mean(lowest, wide_) <= clear &&
           mean(inner, wide_) - mean(i, wide_) > clear;
  }
  // The mean over a quarter of the width about i, off the line the baseline's level follows.
  float wideOff(int i) const { return mean(i, wide_) - model_.lineAt(i); }
  float mean(int i, int half) const {
    const int a = std::clamp(i - half, lo_, hi_), b = std::clamp(i + half, lo_, hi_);
    if (walking_) return static_cast<float>((sums_[b - lo_ + 1] - sums_[a - lo_]) / (b - a + 1));
    double sum = 0;
    for (int k = a; k <= b; ++k) sum += v_[k];
    return static_cast<float>(sum / (b - a + 1));
  }

  // Whether a tail that came down clearly over the width before i still stands above where its
  // own decay leads: three means a width apart on an exponential fall by a constant ratio, and
  // what is left of it at i is the next fall over one less that ratio. A slow tail's last fall
  // over a width is less than the band an end must reach and than the baseline's wander, yet
  // what it leaves stands above the baseline for a long way and holds much area.
  bool stillDecays(int i, int ahead, float here, float beyond, float clear) const {
    const float falls = here - beyond;
    // A fall this small leaves no more than the noise, even on the slowest tail.
    if (!(falls * kSlowestTailLeaves > noiseFall_)) return false;
    const int behind = i - (ahead - i);
    if (behind < lo_ + wide_ || behind > hi_ - wide_) return false;
    // A width in, up the tail, the signal stands above the line the baseline's level follows.
    const float before = mean(behind, wide_) - model_.lineAt(behind);
    const float fell = before - here;
    if (!(fell > clear)) return false;
    const float ratio = falls / fell;
    // A fall that does not slow by more than the noise is a drift's, not a decay; one that quick
    // is a peak's own foot (a Gaussian falls ever faster), or a tail that has run its course
    // within a width.
    if (!(fell - falls > noiseFall_) || ratio > kSlowestTail || ratio < kQuickestTail)
      return false;
    return falls / (1.0f - ratio) > noiseFall_;
  }
  // What a tail keeps of its fall from one width to the next: decay lengths from a third of the
  // width to some four widths.
  static constexpr float kSlowestTail = 0.8f, kQuickestTail = 0.05f;
  static constexpr float kSlowestTailLeaves = 1.0f / (1.0f - kSlowestTail);

  const float* v_;
  const engine::BaselineModel& model_;
  int width_, outward_, half_ = 1, wide_ = 1, lo_ = 0, hi_ = 0;
  bool walking_ = false;
  float rise_ = 0.0f, fall_ = 0.0f, noiseFall_ = 0.0f, down_ = 0.0f, spread_ = 0.0f;
  // The walk's running sums, kept for the thread's next walk.
  static inline thread_local std::vector<double> sums_;
};

// Whether a start's walk that went through to its bound `stop` without coming down stands on a
// front the model saw, still coming down there as an exponential foot does (see restingEnd).
bool startGoesOnDownFront(const engine::BaselineModel& model, const RestingWalk& walk,
                          bool endSide, int from, int stop, int dir) {
  return !endSide && model.frontAfter(from) && walk.stillFallsBefore(stop, dir);
}

// Whether the model knows the level an end walks out to from `from` toward `stop`: the signal
// rests somewhere on the way, or the end lies between two stretches where it does, or a tail's
// end lies before a stretch where its tail comes to rest further out (not where the baseline
// climbs a rise the model has no stretch on, beyond its last one). A peak too wide for the model's
// windows to fit before it leaves it no stretch there. `last` is the run's last sample.
bool levelKnownOut(const engine::BaselineModel& model, int from, int stop, bool endSide, int last) {
  return model.restsWithin(from, stop) || model.restsAround(from) ||
         (endSide && model.restsWithin(from, last));
}

// Whether a peak's start or end walked out to `to` went down into a dip (a negative neighbour),
// not down a front or a tail: it ends a quarter of the height of the apex and more below the line
// the baseline follows between its stretches (the model's level follows the signal down there).
bool wentIntoDip(const engine::BaselineModel& model, int apex, int to) {
  return model.signalAt(to) < model.lineAt(to) - 0.25f * model.aboveAt(apex);
}

// The samples a..b (clipped to v) summed, less the line from `first` at a to `last` at b (a line
// sums to the mean of its ends times the count): each sample is read once. 0 for an empty range.
double sumAboveLine(const std::vector<float>& v, int a, int b, double first, double last) {
  a = std::max(a, 0);
  b = std::min(b, static_cast<int>(v.size()) - 1);
  if (b < a) return 0.0;
  return sumOver(v, a, b) - 0.5 * (first + last) * (b - a + 1);
}

// Peaks this many times higher than the noise deviation have their ends placed by the area they
// take off (see restingWithinArea); on lower ones the noise decides where an end is found.
constexpr float kFarOutOfNoise = 100.0f;
// The part of a peak's area an end above the baseline may take off.
constexpr float kEndAreaShare = 0.005f;

// How far above the baseline an end of peak p may rest: an end off by d lifts the chord by d
// there and takes d times half the span off the area, so no further than takes kEndAreaShare of
// it (measured above the chord between the ends as they stand); but no nearer than two deviations
// of the median the model judges the end by (over an eighth of the width each way), or the walk
// out would go to wherever the noise dips. A small tailing peak at a signal-to-noise ratio of 130
// started where its front stood 2 % of its height up, within the band a Gaussian's feet allow,
// and its chord, shared with a neighbour a thousand samples on, took 5.5 % off it.
float restingWithinArea(const std::vector<float>& v, const PeakResult& p, float noise, int width) {
  const int span = p.lEnd - p.lStart;
  if (span <= 0) return HUGE_VALF;
  const double area = sumAboveLine(v, p.lStart, p.lEnd, p.fStartValue, p.fEndValue);
  if (!(area > 0.0)) return HUGE_VALF;
  const float median = modelMedianShare(width);
  const float noiseBand = 2.0f * noise * std::sqrt(median);
  return std::max(static_cast<float>(2.0 * kEndAreaShare * area / span), noiseBand);
}

}  // namespace

bool CPeakProcess::standsOutOfWander(const PeakResult& p) const {
  const engine::BaselineModel* model = baselineModel();
  if (!model || !standsClearOfNoise(p)) return false;
  const int apex = apexIndexOf(p);
  if (!(heightAboveChord(p) > engine::BaselineModel::kStandsOut * model->wanderAt(apex)))
    return false;
  // A crest of a slow noise or an interference stands above its chord, between the troughs
  // about it, by more than the wander, but not above the baseline: it bounds no peak's reach.
  const int width = halfWidthSamples(p);
  return model->standsOut({apex, width});
}

bool CPeakProcess::standsOnModel(const PeakResult& p) const {
  const engine::BaselineModel* model = baselineModel();
  if (!model || !p.lPositive || !standsOutOfWander(p)) return false;
  const int apex = apexIndexOf(p);
  // Most of its height above the baseline its own, above the chord between its ends: not a bump
  // high on a rise, a tail or a step whose foot the model cannot place. Or it starts high on its
  // own front, which the noise notched there.
  const float height = model->aboveAt(apex);
  return heightAboveChord(p) >= 0.5f * height || startsOnOwnFront(p, height);
}

bool CPeakProcess::startsOnOwnFront(const PeakResult& p, float height) const {
  const engine::BaselineModel& model = *baselineModel();
  const int start = p.lStart, width = halfWidthSamples(p);
  const int half = std::max(1, width / 8);
  const auto meanAt = [&](int i) { return meanAbout(m_vSamples, i, half); };
  const auto above = [&](int i) { return meanAt(i) - model.levelAt(i); };
  const float spread = spreadOfMean(noiseLevel(), half);
  const float top = above(start);
  // A start half way up and more: a valley with a neighbour, or the foot of a bump on a tail or a
  // step, lies lower or has the signal rise again (or hold its level) before it.
  if (!(top > 0.5f * height)) return false;
  // Back from the start the signal comes down to the baseline within two widths, never rising
  // above its lowest mean on the way by more than the means' noise, and is down to half the
  // start's height a width back (a step of the baseline holds its level on a plateau before a
  // bump on it).
  float lowest = top;
  for (int i = start - half; i >= std::max(half, start - 2 * width); i -= half) {
    const float now = above(i);
    if (now < kRestingShare * height) return true;
    if (now > lowest + 2.0f * spread || (i <= start - width && !(now < 0.5f * top))) return false;
    lowest = std::min(lowest, now);
  }
  return false;
}

bool CPeakProcess::footOnBaseline(int k, float width) const {
  const int reach = static_cast<int>(kFootReach * width);
  const engine::BaselineModel* model = baselineModel();
  const PeakResult& p = m_vPeaks[k];
  if (!model || model->stretches().empty() || !p.lPositive || p.lEnd <= p.lStart) return false;
  const BaseLine chord{p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
  const int apex = apexIndexOf(p);
  const float height = model->signalAt(apex) - chord.valueAt(apex);
  // Half as far out on both sides at once, a Gaussian has come down to a fifth of a percent and a
  // tail or a front stands high on one side only: a peak standing high on both there stands on a
  // hump that the chord passes under.
  const int nearReach = reach / 2;
  if (apex - nearReach > p.lStart && apex + nearReach < p.lEnd &&
      model->signalAt(apex - nearReach) - chord.valueAt(apex - nearReach) > kFootShare * height &&
      model->signalAt(apex + nearReach) - chord.valueAt(apex + nearReach) > kFootShare * height)
    return false;
  for (const int e : {p.lStart, p.lEnd}) {
    const bool before = e == p.lStart;
    // An end in a valley with a neighbour is the neighbour's to judge.
    const int j = before ? k - 1 : k + 1;
    if (j >= 0 && j < peakCount() && (before ? m_vPeaks[j].lEnd : m_vPeaks[j].lStart) == e)
      continue;
    // An end back within a small part of the height of the baseline rests on it, as a valley
    // does: between stretches far apart the model's line is a guess to within more than the
    // wander, where a tall peak's slow tail ends.
    const float resting = std::max(restingTolerance(e), kRestingShare * height);
    if (std::fabs(model->aboveAt(e)) > resting) return false;
    // Its foot reaches past a few widths, no more than a small part of its height above the chord.
    // An end nearer than that, resting on the baseline, is where the foot came down: so long as
    // the chord is level (on a climb of the baseline both ends rest, at levels the climb parts).
    const int i = before ? apex - reach : apex + reach;
    if (before ? i <= e : i >= e) {
      if (std::fabs(p.fStartValue - p.fEndValue) <= kFootShare * height) continue;
      return false;
    }
    if (model->signalAt(i) - chord.valueAt(i) > kFootShare * height) return false;
  }
  // ... and holds no more than a small part of its area beyond them.
  const auto above = [&](int from, int to) {
    return sumAboveLine(m_vSamples, from, to, chord.valueAt(from), chord.valueAt(to));
  };
  const int lo = std::max(p.lStart, apex - reach), hi = std::min(p.lEnd, apex + reach);
  double inside = 0.0, outside = 0.0;
  if (lo <= hi) {
    inside = above(lo, hi);
    outside = above(p.lStart, lo - 1) + above(hi + 1, p.lEnd);
  } else {
    outside = above(p.lStart, p.lEnd);
  }
  // A peak that holds far more area than its height and width make for a Gaussian carries a
  // broad base with it: a hump.
  return outside <= kFootShare * (inside + outside) &&
         inside + outside <= kFootArea * height * width;
}

CPeakProcess::RestingEnd CPeakProcess::restingEnd(int k, bool endSide, int bound) const {
  const engine::BaselineModel& model = *baselineModel();
  const PeakResult& p = m_vPeaks[k];
  const int apex = std::clamp(apexIndexOf(p), p.lStart, p.lEnd);
  const float height = model.aboveAt(apex);
  const int from = endSide ? p.lEnd : p.lStart;
  // An end within a small part of the height of the baseline rests on it.
  const float near = kRestingShare * height;
  const float off = model.aboveAt(from);
  // The samples are weighed by their means over a sixteenth of the width (the noise of single
  // samples aside), and over a quarter of it a width further out.
  const int width = halfWidthSamples(p);
  RestingWalk walk(m_vSamples.data(), sampleCount(), model, width, endSide ? 1 : -1, noiseLevel(),
                   near);
  // An end far from any neighbour (a tail, a foot) comes down to within the wander: a long tail
  // still a part of the height above the baseline holds much of the area. Above the baseline an
  // end rests only within half that part: a chord that part of the height up at both feet of a
  // Gaussian (some 2.8 deviations out) takes a twentieth of its area off, half as high a fortieth.
  // Nor does it rest where the signal still comes down a width further out: the level the model
  // finds at the edge of a stretch carries the last of a tail. A peak far out of the noise whose
  // span is long beside its width (a long tail, a neighbour sharing its line) loses more to the
  // same lift: there an end rests only as near as takes a small part of its area off.
  float settled = std::min(off > 0 ? 0.5f * near : near, 2.0f * model.wanderAt(from));
  if (off > 0 && height > kFarOutOfNoise * noiseLevel())
    settled = std::min(settled, restingWithinArea(m_vSamples, p, noiseLevel(), width));
  const bool falling = walk.fallsOn(from);
  if (!endSide) {
    const int start = startPastClimb(k, settled);
    if (start != from) return {start};
  }
  if (!(std::fabs(off) > settled) && !falling) return {from};
  // Above the baseline the end moves out, below it (the foot of a negative neighbour) in.
  const bool out = off > 0 || (falling && off >= -settled);
  // Below the baseline the end moves in only where the signal lies lower than a dip of the noise
  // puts the model's median over an eighth of the width each way (such a dip before a
  // peak is no negative neighbour's foot: moved in, the end would stand on the peak's flank).
  const float median = modelMedianShare(width);
  const float dip = 3.0f * noiseLevel() * std::sqrt(median);
  if (!out && off >= -dip) return {from};
  const int dir = out == endSide ? 1 : -1;
  const int stop = out ? bound : apex;
  if (dir > 0 ? stop <= from : stop >= from) return {from};
  if (out && !levelKnownOut(model, from, stop, endSide, sampleCount() - 1)) return {from};
  // It stops where the signal comes to the baseline (up to it from below) and falls no further.
  // Where the signal holds its level for a width on the way (it rests at a level the model does
  // not know: after a step, on a plateau, on a drift), or rises again beyond its lowest point (a
  // valley before a rise of the baseline, or before another peak), the end stays, or goes where
  // the signal first came to the baseline on the way (to its lowest point, where that lies within
  // the settling band).
  walk.start(from, stop);
  const RestingWalk::End end = walk.walk(from, stop, dir, out, near, settled);
  // Not down to the baseline within reach: the end stays, unless the walk met a standing
  // neighbour's end and the signal came down on the way to near the baseline: the valley with it
  // is the lowest its foot comes. A start on a front the model saw (its last stretch ends on it)
  // that still comes down at the bound as an exponential foot does, ever more slowly, goes to the
  // bound: the front reaches further than the walk may, and the bound leaves the least of it out.
  // (Along a long front the ripple the walk allows for is measured on the front itself.)
  if (end.throughToStop && out && end.at == from) {
    if (startGoesOnDownFront(model, walk, endSide, from, stop, dir)) return {stop};
    const float fell = walk.meanAt(from) - walk.meanAt(stop) - walk.rise();
    return {valleyEnd(k, endSide, stop, fell, walk.meanAt(stop) - model.levelAt(stop) - near)
                ? stop
                : from};
  }
  return {end.at, end.stillFalls};
}

int CPeakProcess::startPastClimb(int k, float settled) const {
  const engine::BaselineModel& model = *baselineModel();
  const PeakResult& p = m_vPeaks[k];
  const int from = p.lStart, apex = apexIndexOf(p);
  // The last stretch where the signal rests before the apex.
  const engine::RestingStretch* before = model.lastStretchBefore(apex);
  if (!before) return from;
  const engine::RestingStretch& s = *before;
  // A start out on (or before) a stretch where the signal rests lies on the baseline: the peak
  // leaves it where the stretch ends. Where the baseline bends there (a climb that levels off),
  // the chord from further out cuts under it and takes the corner between them for the peak's;
  // on a level or straight one the start may stay.
  if (!(s.last > from)) return from;
  // Nor is a stretch shorter than the peak's own half width one it leaves, unless the start lies in
  // a dip below it (by a tenth of the height and more): beside a wide peak in a slow noise the
  // model's scale is the noise's narrow bumps', and so short a stretch may lie on the peak's own
  // foot. (Between a negative neighbour's dip and the peak, a short stretch is where it rests.)
  if (s.last - s.first < halfWidthSamples(p) &&
      !(s.firstLevel - model.signalAt(from) > 0.1f * model.aboveAt(apex)))
    return from;
  // The stretch's last windows may reach onto the foot: the start goes to the last point on the
  // way out where the signal lies within half `settled` of the level.
  const int width = halfWidthSamples(p);
  const int step = std::max(1, width / 16);
  int at = s.last;
  while (std::fabs(model.signalAt(at) - s.levelAt(at)) > 0.5f * settled) {
    at -= step;
    if (at <= std::max(from, s.first)) return from;
  }
  // The chord from the start to the end passes under the signal there by more than an end may
  // lie off the baseline (on a straight climb both ends lie on it, and so does the chord), and
  // clear of the noise by far: a slow front stands within the noise of its means for a width or
  // more, and the model may take it for a stretch that climbs.
  const int half = std::max(1, width / 8);
  const auto meanAt = [&](int i) { return meanAbout(m_vSamples, i, half); };
  const BaseLine chord{from, p.lEnd, meanAt(from), meanAt(p.lEnd)};
  const float under = meanAt(at) - chord.valueAt(at);
  const float noise = spreadOfMean(noiseLevel(), half);
  return under > settled && under > kDriftClear * noise ? at : from;
}

bool CPeakProcess::valleyEnd(int k, bool endSide, int i, float fell, float above) const {
  if (!(fell > 0.0f) || above > 0.0f) return false;
  // The peaks lie in order: the neighbours out to i are the only ones that can end there.
  const int step = endSide ? 1 : -1;
  for (int j = k + step; j >= 0 && j < peakCount(); j += step) {
    const PeakResult& q = m_vPeaks[j];
    const int meets = endSide ? q.lStart : q.lEnd;
    if (meets == i) return standsOutOfWander(q);
    if (endSide ? meets > i : meets < i) return false;
  }
  return false;
}

void CPeakProcess::reachRestingBaseline() {
  // Where the signal never rests (a steady drift, a gradient from start to end) the model knows
  // no level.
  if (!baselineModel() || m_vPeaks.empty()) return;
  if (baselineModel()->stretches().empty()) {
    startOutAlongFronts();
    endOutAlongTails();
    return;
  }
  const int n = peakCount();
  // The peaks that stand out of the wander bound the others' reach; those that also stand on
  // the resting baseline reach out to it.
  std::vector<bool> standing(static_cast<std::size_t>(n)), gone(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) standing[k] = m_vPeaks[k].bManual || standsOutOfWander(m_vPeaks[k]);
  int before = -1;  // the last standing peak before k
  for (int k = 0; k < n; ++k) {
    if (!standing[k]) continue;
    if (m_vPeaks[k].bManual || !standsOnModel(m_vPeaks[k])) {
      before = k;
      continue;
    }
    int after = k + 1;
    while (after < n && !standing[after]) ++after;
    const auto [start, end] = restingSpan(k, before, after);
    // The peaks of the noise on the stretch it takes over are part of its flank.
    for (int j = before + 1; j < after; ++j)
      if (j != k) yieldToSpan(j, k, start, end, gone);
    PeakResult& p = m_vPeaks[k];
    if (start != p.lStart || end != p.lEnd) setRawSpan(p, start, end);
    before = k;
  }
  dropGone(gone);
}

void CPeakProcess::dropGone(const std::vector<bool>& gone) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < gone.size(); ++k)
    if (!gone[k]) m_vPeaks[kept++] = m_vPeaks[k];
  m_vPeaks.resize(kept);
}

std::pair<int, int> CPeakProcess::restingSpan(int k, int before, int after) const {
  const int n = peakCount();
  const PeakResult& p = m_vPeaks[k];
  const int width = halfWidthSamples(p);
  // Never into a standing neighbour, nor further than two widths: a foot that has not come down
  // to the baseline by then stands on a baseline that climbs or falls (a wave, a drift), unless
  // it is the foot of a front the model saw that still comes down there.
  const int neighbourEnd = std::max(0, before >= 0 ? m_vPeaks[before].lEnd : 0);
  const int low = std::max(neighbourEnd, p.lStart - 2 * width);
  const int last = sampleCount() - 1;
  const int room = std::min(last, after < n ? m_vPeaks[after].lStart : last);
  int start = p.lStart;
  const bool startsFree = before < 0 || m_vPeaks[before].lEnd != p.lStart;
  if (startsFree) {
    start = restingEnd(k, false, low).at;
    if (start < p.lStart && wentIntoDip(*baselineModel(), apexIndexOf(p), start)) start = p.lStart;
    if (start == low) start = startFurtherDownFront(k, low, neighbourEnd);
    // Where the model knows no resting level before the peak, a fronting peak's start goes at
    // least as far out as its front's pace leads. So too where the walk found no rest on the way
    // out (the last level the model knows lies beyond its reach), where the front comes down there
    // from high at the start: a climb of the baseline bent as a front is keeps its height.
    if (!baselineModel()->lastStretchBefore(apexIndexOf(p))) {
      if (const int front = startBeforeFront(k, low); front < p.lStart)
        start = std::min(start, front);
    } else if (start == p.lStart) {
      start = startDownFrontFromHigh(k, low);
    }
  }
  if (after < n && m_vPeaks[after].lStart == p.lEnd) return {start, p.lEnd};
  // A tail that still comes down at the bound is no foot on a drift: two widths further out on it
  // (a slow tail found by its steep part ends many widths past that). Not so for a peak that
  // starts in a valley with the one before it: it may ride on that one's tail, which comes down
  // beyond it.
  int high = std::min(room, p.lEnd + 2 * width);
  RestingEnd end = restingEnd(k, true, high);
  if (end.at > p.lEnd && wentIntoDip(*baselineModel(), apexIndexOf(p), end.at))
    return {start, p.lEnd};
  while (startsFree && end.stillFalls && high < room) {
    high = std::min(room, high + 2 * width);
    // A walk out to the further bound that rests sooner (on a level or a rise of the noise
    // further down the tail) leaves the end where the tail was still seen coming down.
    const RestingEnd further = restingEnd(k, true, high);
    if (further.at < end.at) break;
    end = further;
  }
  // A tail that still decays where the walk let it rest lies over a drift that keeps its sum
  // flat: the model took the last of it for a resting stretch.
  return {start, endAfterTail(k, end.at, high)};
}

int CPeakProcess::startDownFrontFromHigh(int k, int bound) const {
  const engine::BaselineModel& model = *baselineModel();
  const PeakResult& p = m_vPeaks[k];
  // Asked first, as it is cheap: most starts rest within a small part of the height.
  const float off = model.aboveAt(p.lStart);
  if (!(off > kRestingShare * model.aboveAt(apexIndexOf(p)))) return p.lStart;
  const int front = startBeforeFront(k, bound);
  return front < p.lStart && model.aboveAt(front) < 0.5f * off ? front : p.lStart;
}

int CPeakProcess::startFurtherDownFront(int k, int bound, int neighbourEnd) const {
  const PeakResult& p = m_vPeaks[k];
  // Only a start on a front the model saw: a foot still high two widths out on a wave or a drift
  // stands on the baseline's own rise.
  if (!baselineModel()->frontAfter(p.lStart)) return bound;
  // A slow front still comes down, ever more slowly, where the two widths end: its start goes on
  // out a width at a time while each walk finds no rest before its bound, up to a standing
  // neighbour (the noise peaks on the way are part of the front).
  const int width = halfWidthSamples(p);
  int start = bound;
  for (int reach = 3; reach <= kFrontReach && start > neighbourEnd; ++reach) {
    const int further = std::max(neighbourEnd, p.lStart - reach * width);
    const int next = restingEnd(k, false, further).at;
    if (next >= start) break;
    start = next;
    if (next != further) break;
  }
  return start;
}

void CPeakProcess::yieldToSpan(int j, int k, int start, int end, std::vector<bool>& gone) {
  PeakResult& q = m_vPeaks[j];
  if (q.bManual) return;
  if (q.lStart >= start && q.lEnd <= end) {
    gone[j] = true;
  } else if (j < k && q.lEnd > start) {
    q.lEnd = start;
    gone[j] = q.lEnd <= q.lStart;
  } else if (j > k && q.lStart < end) {
    q.lStart = end;
    gone[j] = q.lEnd <= q.lStart;
  }
  if (!gone[j]) setRawSpan(q, q.lStart, q.lEnd);
}

}  // namespace kv
