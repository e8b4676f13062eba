#pragma once
// Where a run's signal rests on its baseline, made once from the samples and the peaks a detection
// found, for every step that draws a baseline to judge its points by.
//
// The signal rests where it stays flat, for about the width of the peaks around, within the wander
// of the baseline between those peaks; there the baseline's level is the middle of the noise.
// After a peak it rests only once the peak's tail has come down into that wander.
// Between such stretches the baseline is the line that joins them, lowered to the lower envelope
// of the signal at the scale of the peaks where that lies lower.
#include <cstdint>
#include <vector>

namespace kv::engine {

// A peak that shapes the model: its apex and its width at half height, in samples.
struct ModelPeak {
  std::int32_t apex = 0;
  std::int32_t width = 0;
};

// A stretch where the signal rests: samples first..last, and the level of the baseline there, a
// line through the middle of the noise at its two ends. `wander` is how far the flat signal may
// move over a peak's width there.
struct RestingStretch {
  std::int32_t first = 0, last = 0;
  float firstLevel = 0.0f, lastLevel = 0.0f;
  float wander = 0.0f;
  // Whether its signal wanders no more than its noise lets it (no slow wave, no interference).
  bool noiseBound = false;
  // Whether it ends on the first of the front of the peak after it (see settleFront).
  bool endsOnFront = false;
  float levelAt(std::int32_t i) const {
    if (last == first) return firstLevel;
    return firstLevel + (lastLevel - firstLevel) * static_cast<float>(i - first) /
                            static_cast<float>(last - first);
  }
};

struct RegionBunches;

class BaselineModel {
 public:
  // A peak shapes the model when its apex stands above the baseline by more than this many times
  // the baseline's wander there; a lower one is a hump of the baseline itself.
  static constexpr float kStandsOut = 3.0f;

  BaselineModel() = default;
  // The samples must outlive the model and stay as they are. `noise` is the deviation of single
  // samples; `minWidth` the method's peak width in samples, the scale where no peak gives one.
  // The peaks are ordered by apex.
  BaselineModel(const std::vector<float>& v, float noise, const std::vector<ModelPeak>& peaks,
                int minWidth);

  const std::vector<RestingStretch>& stretches() const { return stretches_; }
  // The last stretch that ends before sample i, or none.
  const RestingStretch* lastStretchBefore(std::int32_t i) const;

  // Whether sample i lies in a stretch where the signal rests; whether one of a..b does.
  bool restsAt(std::int32_t i) const;
  // Whether the stretch that holds sample i, or the last one before it, ends on a peak's front.
  bool frontAfter(std::int32_t i) const;
  bool restsWithin(std::int32_t a, std::int32_t b) const;
  // Whether the signal rests somewhere before sample i and somewhere after it: its level there is
  // the line between two known ones.
  bool restsAround(std::int32_t i) const;
  // The baseline's level at sample i: a stretch's line, or between stretches the line joining
  // them, lowered to the lower hull of the signal between them (and to the signal's own level)
  // where that lies lower.
  float levelAt(std::int32_t i) const;
  // The line levelAt follows at i before it is lowered to the signal: where the signal stands
  // above it, as on a peak's flank, the same level, without the signal's median.
  float lineAt(std::int32_t i) const;
  // How far the flat signal wanders about i: the stretch's own wander, or between stretches the
  // smaller of its neighbours'.
  float wanderAt(std::int32_t i) const;
  // The signal's own level at i, the middle of its noise over a quarter of the scale there.
  float signalAt(std::int32_t i) const;
  // How far the signal's own level stands above the baseline at i (below it, less than 0).
  float aboveAt(std::int32_t i) const { return signalAt(i) - levelAt(i); }
  // Whether a peak's apex stands above the baseline under it by more than kStandsOut times the
  // wander there: lower, it is a hump of the baseline itself. True where the model knows no level
  // within a few widths of it.
  bool standsOut(const ModelPeak& p) const;

 private:
  // The model made again among the peaks that stand (see the constructor), the last time over
  // the peaks returned; `settles` is what the first build returned.
  std::vector<ModelPeak> standingPeaks(const std::vector<ModelPeak>& peaks, int minWidth,
                                       bool settles, std::vector<RegionBunches>& bunches);
  // The stretches, scales and wander of the samples for these peaks; with `settle`, the last of
  // a much wider peak's tail before a narrow neighbour settles at the wide peak's width, and the
  // level of the last resting stretch before a peak leaves out the first of its front. `bunches`
  // holds the bunch means of each region made before, and is left with this model's. Whether
  // such a stretch ends on a front, or one begins on a tail's foot.
  bool build(const std::vector<ModelPeak>& peaks, int minWidth, bool settle,
             std::vector<RegionBunches>& bunches);
  // The stretch holding i, or the first one after it (stretches_.size() when none).
  std::size_t stretchFrom(std::int32_t i) const;
  // The part of the run between apexes that holds i.
  std::size_t regionOf(std::int32_t i) const;
  // Their last answers.
  mutable std::size_t lastStretch_ = 0, lastRegion_ = 0;

  // The baseline's level under a peak's apex: the level there, or for a peak much wider than the
  // scale there whose top the model took for a resting stretch, the line between its feet.
  float levelUnder(const ModelPeak& p) const;

  // The median of the finite samples within half of i (see signalAt).
  float medianNear(std::int32_t i, int half) const;

  // The window signalAt last took its median of: its finite samples (in order once it moves),
  // its samples as they were, and the median. The same sample is asked for again and again, and
  // walks along the run ask sample after sample: the window moves by one and is updated, not
  // searched again. A model serves one engine at a time.
  struct SortedWindow {
    std::int32_t from = 0, to = -1;
    std::vector<float> values, samples;
    bool sorted = false;
    float median = 0.0f;
    void add(float x);
    void remove(float x);
  };
  mutable SortedWindow window_;

  // Between two stretches the baseline follows the lower hull of the signal's means over
  // bunches of a quarter of the scale (the ones the stretches were found on), from the level
  // where the stretch before ends to the one where the next begins. Lowered only to the signal
  // itself, every valley below the line joining the stretches rested on the baseline, however
  // far above the lowest valleys about it; and whether it did hung on a short stretch being
  // found or not. The means in order of their middle samples; the hull of the gap before each
  // stretch, made when a level in it is first asked for.
  std::vector<std::int32_t> meanAt_;
  std::vector<float> mean_;
  struct GapHull {  // made when it holds points (the two ends at least)
    std::vector<std::int32_t> at;
    std::vector<float> level;
  };
  mutable std::vector<GapHull> hulls_;
  // The hull's level at i, in the gap before stretch `gap` (gap > 0).
  float hullAt(std::size_t gap, std::int32_t i) const;

  const std::vector<float>* v_ = nullptr;
  float noise_ = 0.0f;
  std::vector<RestingStretch> stretches_;
  // The parts of the run between apexes: from region_[k] on, the scale is scale_[k] samples and
  // the flat signal wanders by tolerance_[k].
  std::vector<std::int32_t> region_;
  std::vector<int> scale_;
  std::vector<float> tolerance_;
};

}  // namespace kv::engine
