#pragma once
// CPeakProcess: the peak-integration engine. It holds one chromatogram's samples and everything
// found in them (peaks, baseline pieces, drop lines, tail-peak ranges, group results) and runs
// the integration from raw samples to results. It has no window: the analysis result and the
// chromatogram display derive from it and fill in the virtual hooks.
//
// Units: samples in the signal unit (mV), times in minutes, one sample lasts
// m_lSamplePeriod / 60000 minutes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/engine/baseline_model.h"
#include "data/engine/engine_host.h"
#include "data/engine/numeric.h"
#include "data/engine/sample_buffer.h"
#include "data/engine/tail_lookup.h"
#include "data/peak_records.h"
#include "data/records.h"

namespace kv {

class CPeakProcess {
 public:
  // Flank points ordered by sample value, one index per value: (value, index), ascending.
  using FlankMap = std::vector<std::pair<float, std::int32_t>>;
  // Collects flank points during detection and orders them when a peak closes. A value met again
  // either replaces its index (the rising flank) or keeps the first one (the falling flank).
  class FlankPoints {
   public:
    explicit FlankPoints(bool replaceEqual) : replace_(replaceEqual) {}
    // A NaN sample (a damaged file) has no place in the value order and is left out.
    void put(float value, std::int32_t index) {
      if (value == value) raw_.emplace_back(value, index);
    }
    void clear() { raw_.clear(); }
    const FlankMap& ordered();  // valid until the next put, clear or ordered
    // When every point lies less than w samples from every other: the index of the lowest value
    // as ordered () would keep it, without ordering the points.
    std::optional<std::int32_t> lowestWithin(std::int64_t w) const;

   private:
    bool replace_;
    FlankMap raw_, ordered_;
    std::vector<std::uint64_t> keys_;  // ordered()'s sort keys, kept for their room
  };

  CPeakProcess() = default;
  virtual ~CPeakProcess() = default;
  CPeakProcess(const CPeakProcess&) = default;
  CPeakProcess& operator=(const CPeakProcess&) = default;

  // ---- Members (the owner fills samples, period and method before a run) -----------------
  AnalysisParam* m_pParam = nullptr;  // not owned; the owner sets it before a run
  std::int32_t m_lSamplePeriod = 50;  // ms
  std::int32_t m_bTailPeak = 0;
  std::vector<std::int32_t> m_vTailStart;
  std::vector<std::int32_t> m_vTailEnd;
  std::int32_t m_lPeakWidthSamples = 50;
  float m_fFuseRatio = 0.8f;
  float m_fCarried1 = 0.0f;
  float m_fCarried2 = 0.0f;
  SampleBuffer m_vSamples;
  BaseLineMap m_mapBaseLine;
  DropLineMap m_mapVBaseLine;
  std::vector<PeakResult> m_vPeaks;
  std::vector<PeakResult> m_vGroupPeaks;
  std::int32_t m_bScanData = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_vNegRanges;
  std::int32_t m_bFindPositive = 1;
  std::int32_t m_bFindNegative = 0;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> m_mapInverted;
  std::int32_t m_bResultChanged = 0;
  std::int32_t m_bInteractive = 1;
  std::int32_t m_lGroupCount = 0;

  // Where trace lines go (audit trail); may stay unset.
  void setHost(EngineHost* host) { host_ = host; }

  // ---- Virtual hooks (base versions: silent engine) --------------------------------------
  virtual void ApplyHandEvents();
  virtual void ApplyGroupEvents(int rebuild);
  virtual void OnHandEventAdded(float startMin, float endMin, float value, int type);
  virtual void OnHandEventAddedAt(int startIndex, int endIndex, float value, int type);
  virtual void OnPeakEventAdded(int peak, int type);
  virtual void OnSamplesChanged(int first, int last);
  virtual void ShowResults();
  virtual void ShowGroupResults();
  virtual int ParamsFromPages();
  virtual int ComponentsFromPage();
  virtual void AddComponentGroup(int firstPeak, int lastPeak, int group);
  virtual void LabelGroupPeaks(int first, int last, int group);

  // ---- Result sections of a chromatogram file ---------------------------------------------
  // The engine's results as the file layer stores them, and back. Stored tail ranges are taken
  // as they are; every use checks them against the peaks.
  ResultSections resultSections() const;
  void loadResultSections(const ResultSections& sections);

  // ---- Model and run ---------------------------------------------------------------------
  // While one exists the owner keeps the samples and the sampling period as they are, so the
  // engine may carry what it has measured from one step to the next.
  class SamplesHeld {
   public:
    explicit SamplesHeld(CPeakProcess& e) : e_(e), was_(e.rawScan_.value.held) {
      e_.rawScan_.value.held = true;
    }
    ~SamplesHeld() {
      e_.rawScan_.value = RawScan{};
      e_.rawScan_.value.held = was_;
    }
    SamplesHeld(const SamplesHeld&) = delete;
    SamplesHeld& operator=(const SamplesHeld&) = delete;

   private:
    CPeakProcess& e_;
    bool was_;
  };

  void Integrate(int full);
  // Steps of a full run: the peaks found (detection and what follows it before the baselines);
  // the tail ranges checked again after the manual events and the peaks on rises widened.
  void findPeaks();
  void settleTails();
  // Every peak that stands on the resting baseline starts where the signal leaves it and ends
  // where it comes back (see restingEnd), unless a standing neighbour meets it first; the peaks of
  // the noise on the stretches it takes over go (a full run, after detection).
  void reachRestingBaseline();
  // Where the signal rests nowhere (a steady drift) the model knows no baseline to walk out to:
  // a peak that stands clear of the noise still starts out along its own front (see
  // startBeforeFront), no further than its neighbour's end.
  void startOutAlongFronts();
  // ... and ends out along its own tail where that still decays at its end (see endAfterTail),
  // no further than the next such peak's start.
  void endOutAlongTails();
  // A peak whose fall drops at a knee into a much slower, even fall down to its end ends at the
  // knee: past it the baseline settles (a full run, after reachRestingBaseline).
  void endBeforeSettling();
  // Where peak k's fall turns, clear of the noise and the wander, from a peak's slowing fall into
  // an even one that holds to its end; its own end otherwise.
  int kneeBeforeSettling(int k) const;
  // Whether peak k starts on the fall of a taller neighbour it touches (within `step`), the means
  // over 2 half + 1 samples falling by more than `clear` over the step before its start.
  bool startsOnTallerFall(int k, int step, int half, float clear) const;
  // A peak whose side runs on past its own foot along an even slope of the baseline (a broad
  // hump's flank) into its neighbour ends that side at its foot (a full run, after
  // endBeforeSettling).
  void feetOnSlopes();
  // Where peak k's side (its end with endSide) comes to its own foot (four standard deviations
  // from the centre its flanks frame) with an even slope of the baseline running on from there
  // to its bound; none otherwise.
  std::optional<int> footOnSlope(int k, int centre, int sd, bool endSide) const;
  void reset();  // peaks and both baseline maps
  void clampRange(int& first, int& last) const;
  void invertRange(int first, int last);  // mirror samples about the chord
  int sampleCount() const { return static_cast<int>(m_vSamples.size()); }
  int peakCount() const { return static_cast<int>(m_vPeaks.size()); }
  float minutesPerSample() const;                   // period x 0.1 / 6000, single precision
  int apexIndexOf(const PeakResult& p) const;       // fRetTime x 60000 / period, rounded
  int halfWidthSamples(const PeakResult& p) const;  // fHalfWidth in samples, at least 1

  // ---- Thresholds and time-programmed parameters ----------------------------------------
  std::vector<int> GetEventsOfType(int type) const;
  bool GetTimedParam(int type, float t, float& value) const;
  float GetSlopeThreshold(float t) const;
  float GetWidthThreshold(float t) const;
  float GetMinAreaThreshold(float t) const;
  float GetLockTime() const;
  bool IsBeforeLockTime(float t) const;
  bool HasVariableParamTime() const;
  int GetWidthInSamples(int i) const;
  int widthInSamplesAt(int i) const;  // GetWidthInSamples from the method's thresholds
  float GetSlope(int from, int to) const;
  static float segmentSlope(const BaseLine& seg) { return seg.slope(); }
  float GetTailThreshold(float halfWidth) const;
  bool IsInDropEvent(float t) const;
  void buildNegativeRanges(bool force);
  bool forcedTailRanges(std::vector<std::int32_t>& starts, std::vector<std::int32_t>& ends) const;
  bool PassesMinimums(const PeakResult& peak, bool subtractChord, bool checkWidth) const;
  int PeakIndexAt(int i, bool forStart) const;
  void FitLineRange(float startMin, float endMin, double& intercept, double& slope,
                    double& r2) const;

  // ---- Peak detection ------------------------------------------------------------------
  void DetectPeaks(int from, int to, int force);
  // Peaks too wide for the slope tests on a noisy signal, found on bunched samples.
  void detectAtCoarserScales();
  // Its steps: one scale's pass, the part of a coarse peak's area the finer peaks within it hold
  // (settled by bounds where they can: enough, too little, or open), a coarse peak taking the
  // place of the finer fragments within it, and the finer list with the scale's replacements.
  struct CoarseScale;
  enum class FinerHold { Enough, TooLittle, Open };
  FinerHold heldByFiner(const CoarseScale& s, const PeakResult& q,
                        std::vector<PeakResult>::iterator& last) const;
  void takeWidePeak(CoarseScale& s, std::size_t k);
  // Whether a finer peak holding the sample stands out of its chord by more than `clear`.
  bool holdsClearPeakAt(int sample, float clear) const;
  // A wide peak a coarse scale saw clear of its noise: its samples, how high it stands as a hump,
  // its half width (minutes) and direction. After the scales, the finer peaks within it are
  // looked at again.
  struct WideSpan {
    int from, to;
    float hump, halfWidth;
    bool positive;
  };
  // Notes coarse peak k (of the scale of b) as a wide span, if it stands clear of its noise.
  void noteWideSpan(const CPeakProcess& coarse, std::size_t k, int b,
                    std::vector<WideSpan>& spans) const;
  // The finer peaks within the spans after the scales (below).
  void settleWideSpans(const std::vector<WideSpan>& spans, float sigma);
  // Adjacent finer peaks that make up most of the span's hump and meet within it at no valley
  // over their own width (see splitByNoise) become one; sigma is the noise of single samples.
  void joinNoiseSplits(const WideSpan& span, float sigma);
  // Whether f and g, g starting where f ends, meet at a dip of the noise near the top of a peak
  // they make up most of (as high as half the hump).
  bool splitByNoise(const PeakResult& f, const PeakResult& g, float sigma, float hump) const;
  // The finer peak the span's hump is, starting high on its front where no other peak holds the
  // front, starts at the front's lowest point within the span instead.
  void reachDownFreeFront(const WideSpan& span);
  static constexpr float kFreeFrontWidth = 2.0f;  // times its half width: at least the hump's
  static constexpr float kFreeFrontRise = 0.5f;   // of the hump's height
  // Whether finer peak f is a peak of its own on a hump this high and wide (widths in minutes).
  bool carriedByHump(const PeakResult& f, float hump, float humpWidth) const;
  static constexpr float kCarriedShare = 0.2f;     // of the hump's height
  static constexpr float kCarriedNarrower = 8.0f;  // times narrower than the hump
  static constexpr float kClearPeak = 20.0f;       // times the noise: a clear peak
  void replaceFinerPeaks(CoarseScale& s);
  // A peak whose tail the noise cut into small peaks takes them back (a full run, after detection:
  // no tail ranges and no pieces exist yet).
  void keepTailsWhole();
  // keepTailsWhole's valley: peak pi and the next clear peak after the small ones from k on meet at
  // the lowest point between them; the clear peak's index, or none where they do not meet.
  std::optional<std::size_t> meetAcrossValleyNoise(std::size_t pi, std::size_t k);
  // meetAcrossValleyNoise's shoulder: whether the first of the small peaks k..j-1 lies past the
  // valley's bottom as the flat top of a shoulder rising out of it; it then reaches down there,
  // where peak pi now ends.
  bool riseOutOfValley(std::size_t pi, std::size_t k, std::size_t j, int valley);
  // Whether q, following before, is a small peak of the noise close after it (same direction).
  bool smallAfter(const PeakResult& before, const PeakResult& q, std::int32_t positive,
                  std::int64_t near) const;
  // A peak's rising flank is its own only as far as it is no more than twice as long as its fall
  // (and a width): a longer rise before it is the baseline's, unless it climbs ever faster into
  // the peak as a fronting peak's front does (a full run, after detection).
  void keepRisingFlanksOwn();
  // How far before its apex a peak ending at `end` has its own rising flank: twice as far as it
  // falls, and a width; a rise that goes on before that is the baseline's.
  std::int64_t ownFlankReach(int apex, int end) const;
  // Whether peak k's fall says nothing of its width: it ends in a valley on the front of the next
  // peak, more than half its height above its start, and where the peaks that follow it valley to
  // valley end the signal is back at the level of its start (no rise of the baseline under them).
  bool fallCutShort(int k, int apex) const;
  // Whether the signal after the peak is back at its start's level, well below the rise to s.
  bool frontComesBackLevel(const PeakResult& p, int s) const;
  // Whether the rise from the peak's start to s climbs ever faster, clear of the noise, at a pace
  // that leads up to its apex: a fronting peak's own front, not a baseline rising at an even or
  // slowing pace (see frontPace).
  bool riseSteepens(const PeakResult& p, int s) const;
  // A fronting peak's leading slope between samples a and c: how high above the baseline it
  // stands at c, and over how many samples it climbs by a factor e. Nothing where the slope does
  // not steepen clearly there, or too slowly to come near the apex's height.
  struct FrontPace {
    float front;
    float decay;
  };
  std::optional<FrontPace> frontPace(const PeakResult& p, int a, int c) const;
  // A peak with a piece of its own on the steep part of a rise (or fall) of the baseline spans
  // its own width, which its steepest rise and fall show, instead of ending where the signal
  // turns up again (a full run, after the baselines).
  void widenOnRises();
  // A one-sample spike kept in the samples (a second per sample and slower) that stands at a
  // peak's foot, on the level of the peak's end, is left out of the peak (a full run, after
  // detection).
  void keepSpikesOut();
  // A peak whose every side that no neighbour shares bends down from its end to its apex, with
  // no foot, is the crest of a hump of the baseline: it is dropped (a full run, after detection).
  void dropBaselineCrests();
  // Whether p's flank from foot to apex bends down all the way, clear of the noise.
  bool flankBendsDown(const PeakResult& p, int foot, int apex) const;
  // Whether peak k's side after (or before) its apex ends on its own, where its foot can show.
  bool sideIsFree(int k, bool after) const;
  // A peak whose flank holds a second top behind a valley clear of the noise, which the slope
  // tests looked past (it lies within one width of the top), is split there by a drop line onto
  // its baseline (a full run, once the baselines are settled).
  void splitAtHiddenValleys();
  // The valley on peak p's flank from foot towards its apex that parts a top of its own from the
  // apex clearly, if any.
  std::optional<int> hiddenValleyOf(const PeakResult& p, int foot) const;
  // Whether the top of p beyond the valley from its apex, and the apex, stand about as high
  // above p's piece: the two are a pair of peaks.
  bool topsAlike(const PeakResult& p, const BaseLine& piece, int valley) const;
  // The extreme sample of p other than sample skip, where it stands more than `clear` beyond the
  // chord between p's ends; none otherwise.
  std::optional<int> topBesides(const PeakResult& p, int skip, float clear) const;
  bool IsUpSlopeAt(int i) const;
  bool IsDownSlopeAt(int i) const;
  int ComputePeakStart(int start, const FlankMap& rising, bool positive) const;
  int ComputePeakEnd(int endGuess, const FlankMap& falling, bool positive) const;
  int FindValleyBefore(int from, int to) const;
  int FindValleyAfter(int from, int to) const;
  // The valley between neighbours p and q (q after p): where q starts when they meet or overlap
  // (a tailing peak that spans its riders ends where the first one starts), else the lowest
  // sample of the gap between them.
  int valleyBetween(const PeakResult& p, const PeakResult& q) const {
    return p.lEnd >= q.lStart ? q.lStart : FindValleyAfter(p.lEnd, q.lStart);
  }
  int FindApexBefore(int from, int to) const;
  int FindApexAfter(int from, int to) const;
  int FindExtremeAfter(int from, int to, bool positive) const;
  int FindExtremeBefore(int from, int to, bool positive) const;
  // A candidate's top, read from its samples: one refused for its length alone was never
  // measured, and its apex index is not yet its own.
  int topOf(const PeakResult& c) const;
  // A candidate between start and end: kept (1) or refused (0). pending, a refused candidate held
  // back, is tried again after it and used up by that.
  int AcceptPeak(PeakResult& candidate, int start, int end, int rawStart, int apex,
                 PeakResult& pending);
  int InsertPeak(PeakResult& candidate);
  bool IsAboveMinHeight(int start, int i) const;
  bool IsApexCentred(PeakResult& peak) const;
  bool IsBaseOverRange(const PeakResult& peak) const;
  void detectScanPeaks();
  void rejectPeaks();            // plain rejection pass
  void rejectPeaksWithRepair();  // rejection pass with neighbour repair
  bool IsSpanWiderThan(int samples, float widthMin) const;
  bool IsUnderDrift(int index, float value, const PeakResult& peak) const;
  int FusedDirection(int k) const;
  int IsJoinedToLastPeak(const PeakResult& candidate) const;
  void ExtendLastPeak(const PeakResult& candidate);
  bool rangeIsPositive(int a, int b) const;
  bool clipToFreeRange(int& a, int& b) const;

  // ---- Baselines -------------------------------------------------------------------------
  void BuildBaseLines(int rederiveTails);
  void BuildFusedBaseLine(int first, int last, BaseLineMap& run);
  void BuildRunBaseLine(int first, int last, BaseLineMap& run);
  void AddBaseLineSegment(int* start, int* end, int firstPeak, int lastPeak, bool positive) const;
  void AdjustToTangent(int* start, int* end, int firstPeak, int lastPeak, bool positive) const;
  int MinSlopePoint(int g, int h, int r) const;
  int MaxSlopePoint(int l, int m, int r) const;
  void AssignPeakBaseLines(int first, int last, const BaseLineMap& run);
  // Peak k ends at sample e instead; its piece, when it has one, ends there with it, and the peak
  // is measured again.
  void moveEndWithPiece(int k, int e);
  void RebuildBaseLines(int first, int last);
  void SetValleyToValley(int first, int last, bool recomputeOnly);
  void SetForcedDrops(int first, int last);
  void ProcessUnionPeak(int k, int direction);
  void RemovePeakBaseLines(int first, int last);
  void RemoveVBaseLines(int k);
  int RemoveNearestVBaseLine(int k, int i);
  void ClearBaseLines();
  // Inline for the many asks while detecting, when there are no pieces yet.
  BaseLine FindBaseLine(const PeakResult& peak, bool& found) const {
    if (m_mapBaseLine.empty()) {
      found = false;
      return BaseLine{};
    }
    return findPiece(peak, found);
  }
  BaseLine GetBaseLineOf(int k, bool erase);
  void GetRunExtent(int k, int& flags, int& first, int& last) const;
  bool IsOffSegmentEnds(int i, float v, const BaseLine& seg) const;
  bool EndIsValley(int k, bool endSide) const;
  void AddEndVBaseLines(int k, const BaseLine& seg);
  bool HasValleyPeak(int first, int last) const;

  // The baseline model of the samples and the peaks found so far (see baseline_model.h). The
  // samples must stay as they are while it is used.
  engine::BaselineModel makeBaselineModel() const;
  // The width at half height, in samples, a peak gives the model its scale by.
  int modelWidthOf(const PeakResult& p) const;

  // ---- Tail-peak ranges and tangent skimming ---------------------------------------------
  void AddSplit(int first, int last);
  int GetOpenSplit(int& first, int& last) const;
  void SetLastSplit(int first, int last);
  int FindSplitInterval(int index, int& first, int& last) const;
  bool isInTailRange(int k) const;
  bool isTailStart(int k) const;
  bool DetectTailRanges(std::vector<std::int32_t>& firsts, std::vector<std::int32_t>& lasts) const;
  bool UpdateTailRanges(bool recompute);
  void BuildTailBaseLines(BaseLineMap& run);
  void BuildRiderBaseLines(int first, int last);
  void FitSplitBaseLine(int* runStart, int last);
  void ComputeTailAreas(int first);
  void RelabelTailPeaks(int from, int to);
  void ShiftTailRanges(int deleted, int inserted, int k, int relabel, int recompute, int endIndex);
  void removeTailRanges(int from, int to, bool join);
  void DeletePeak(int k);
  void DeletePeaks(int first, int last);
  int DeletePeakAt(int i, bool erase);
  int HighestPeakIn(int first, int last) const;
  static int IsInAnyRange(const std::vector<std::int32_t>& starts,
                          const std::vector<std::int32_t>& ends, int a, int b);

  // ---- Measurement (raw measurement, heights, widths, areas) -----------------------------
  void ComputePeakData(PeakResult& peak) const;
  void ComputePeakAt(int k);
  PeakResult& ComputePeakHeight(int k, const BaseLine& seg);
  // The width in minutes where the peak's flanks cross `level`; with no level, half way between
  // the apex value and the start sample. (No level value stands for that: 0 V is a level like any
  // other, and a peak whose half height lies there has its width read there.)
  float FindWidthAtLevel(int a, int b, float retTime, float apexValue, bool negative,
                         std::optional<float> level, int* left = nullptr,
                         int* right = nullptr) const;
  // The width at half height above the peak's baseline piece (its chord without one), on the
  // samples smoothed over a small part of that width and between interpolated crossings: what
  // the noise at its top and the slope of its baseline leave of its width. 0 when a flank does
  // not fall to half its height.
  float halfWidthAboveBase(const PeakResult& peak) const;
  void ComputePeakArea(int k);
  void ComputerArea(bool tails);
  void RecomputePeak(int k, std::optional<BaseLine> seg, bool results, bool tails);
  float EndRatio(const PeakResult& peak, bool subtractLower) const;

  // ---- Identification, quantitation, system evaluation -------------------------------------
  bool InWindow(float t, const ComponentRow& row, bool& before) const;
  bool MatchComponent(PeakResult& peak, bool sorted);
  void IdentifyAll();
  bool FactorsByName(PeakResult& peak) const;
  float TotalOf(int basis, int method) const;
  void ComputeResults();
  float QuantContent(int basis, int method, int k, float total, int istd, float amount,
                     int direction) const;
  float GroupContent(int basis, int method, const std::string& name, float response, float total,
                     int istd, float amount) const;
  float ConvertContent(float content) const;
  void EvaluatePeak(int k);
  void EvaluateAll();

  // ---- Manual events and operations -----------------------------------------------------
  void DispatchHandEvent(const HandEvent& ev, int sampleChanges, int grouping);
  // The sample indices of an event's times, as its dispatch computes them (start clamped to the
  // samples, end lowered to the last one); false without a sampling period.
  bool eventIndexRange(const HandEvent& ev, int& a, int& b) const;
  // The method's enabled inversion events mirror their ranges; run once after the samples are
  // loaded and before the first integration, so that the run sees the mirrored samples.
  void ApplyInversionEvents();
  void LabelGroupEvent(const HandEvent& ev, int group);
  int IsInGroupEvent(const PeakResult& peak) const;
  void AddPeakRange(int a, int b, int record);
  void AddSinglePeak(int x);
  void DeletePeakRange(int a, int b, int record, int cut);
  void DeleteSinglePeak(int x);
  void ValleyBaseline(int a, int b);
  void ForceDropLines(int a, int b);
  void GroupPeaks(int a, int b);
  void ForceTailing(int a, int b);
  void FindNegativePeaks(int a, int b);
  void InvertNegativePeak(int a, int b, int record);
  void ExtendBaseLevel(int a, int b, int forward, int record);
  void AddSplitLine(int x);
  void DeleteSplitLine(int x);
  void MoveSplitLine(int x);
  void AdjustPeakEnd(int x, int startSide, int tailFlag, int record);

 protected:
  void log(const std::string& line) const;
  void stepDone(std::string_view step) const;  // tells the host, when it listens
  bool validPeak(int k) const { return k >= 0 && k < peakCount(); }
  // The tail-range pair at position r when it indexes existing peaks (first <= last);
  // a stored pair that does not is reported once per call site and skipped.
  bool validRange(std::size_t r) const;
  float sampleAt(int i) const;  // clamped read
  float zeroOffset() const;
  void recomputeRecord(PeakResult& p) const;  // raw measurement + height + half width
  // ComputePeakData in two halves: apex, retention time and height; and the trapezoid area of the
  // samples over the peak's bounds. A candidate that is not kept never needs its area.
  void measureApex(PeakResult& p) const;
  float rawArea(const PeakResult& p) const;
  void setHalfWidth(PeakResult& p) const;
  // The width half way up from the start sample to the apex: a found peak's width before any
  // baseline is drawn under it.
  void setHalfWayWidth(PeakResult& p) const;
  // The height above the line, and the width at half of it: above the line, or where there is
  // no line (while detecting) half way up from restingFloorNear.
  void heightOn(PeakResult& p, const BaseLine& seg) const;
  // The level the signal rests at near a peak before any baseline is drawn: the lowest of its
  // means (a negative peak's highest) near the peak, and never above (below) its lower foot.
  float restingFloorNear(const PeakResult& p) const;
  void adjustChord(int* s, int* e, float sv, float ev, int firstPeak, int lastPeak,
                   bool positive) const;
  // Erases peak k and shifts the tail ranges after it. orderly: the ranges are orderly
  // (tailRangesOrderly), and are searched by halves; rangesHeld: more of them, all after the
  // list's end, are held back by the caller and come back shifted.
  int eraseWithRanges(int k, bool recompute, bool orderly, bool rangesHeld);
  // ShiftTailRanges for the range (first, last) that held the deleted peak k: it loses its last
  // index, and when k was its last rider the tailing peak ends at the new last one.
  void loseLastRider(int first, std::int32_t& last, int k, int endIndex);
  // RelabelTailPeaks over [lo, hi) (inside the list) with the ranges' membership marked.
  void relabelTails(int lo, int hi, const engine::TailMarks& marks);
  // Every peak's apex inside its own bounds: one that lies outside is taken again from the
  // peak's samples. Runs after a full run and after every manual operation.
  void keepApexesInside();
  void showSettled();  // keepApexesInside, then ShowResults
  // The two rejection passes over a list they hold piece by piece, and the relabelling that
  // follows them once the whole list is back.
  void rejectPeaksHeld();
  void rejectPeaksWithRepairHeld();
  void dropStaleTailLabels();
  // The peaks c..d of the sample range [a, b]; false when it holds none.
  bool peaksOfRange(int a, int b, int& c, int& d) const;
  // AssignPeakBaseLines and RebuildBaseLines; without measure the peaks keep their figures
  // (for a caller that measures every one of them again next).
  void assignPieces(int first, int last, const BaseLineMap& run, bool measure);
  // BuildFusedBaseLine and FitSplitBaseLine with the peaks' tail-range membership marked once
  // by the caller, which loops over many runs or ranges.
  void fusedRun(int first, int last, BaseLineMap& run, const engine::TailMarks& marks);
  void fitSplitRun(int* runStart, int last, const engine::TailMarks& marks);
  void rebuildPieces(int first, int last, bool measure);
  // Whether the signal under peak p falls below the chord from (lStart, vs) to (lEnd, ve) (above
  // it for a negative peak) by more than the noise, and by more than `least`, anywhere.
  bool cutsChord(const PeakResult& p, float vs, float ve, float least = 0.0f) const;
  // Whether the tangent points s, e that AddBaseLineSegment found for the line from s0 to e0
  // under peaks a..b stand: in a full run, off the resting baseline, only where the signal cuts
  // the line by more than the noise.
  struct TangentMove {
    int s0, e0, s, e;
  };
  bool tangentCounts(const TangentMove& move, int a, int b, bool positive) const;
  // Whether the end s0 of peak k, moved to s by the tangent, stays where it was: a valley that
  // rests on the baseline, left for a point beyond the reach of its own level where the signal
  // does not sink below the line from it to the other end e0 (peak other's). The move's e is not
  // read.
  bool valleyHolds(const TangentMove& move, int k, int other, bool positive) const;
  // Whether the valley between peaks j and k = j + 1 lies on the run's resting baseline (see
  // baseline_model.h): in a stretch where the signal rests, or within the wander there (a few
  // noise widths of its level at least); or, where the run's line passes below the baseline there
  // by more than that, within a small part of the lower peak's height of it; or, beside a much
  // bigger peak, on its relaxed tail (valleyOnRelaxedTail). A run's line ends there and the next
  // one starts (in a full run, which has the model).
  bool valleyRests(int j, int k, const BaseLine* line = nullptr) const;
  // Whether that valley, beside a much bigger peak whose flank has come down to a small part of
  // its height there, stands above the run's line by a large part of the smaller one's height.
  bool valleyOnRelaxedTail(int j, int k, int valley, const BaseLine& line) const;
  // Whether that valley, between two peaks apart, stands far above the run's line on a broad hump
  // of the baseline that the peaks' outer ends lie on as well.
  bool valleyOnHump(int j, int k, int valley, const BaseLine& line) const;
  // Resolution (apex distance over four mean deviations) from which two peaks count as apart; the
  // lift of the valley above the line, in rises of the bigger peak above its valleys, that no
  // flank or tail of theirs gives; how near the line through their outer ends it lies, in lifts.
  static constexpr float kApart = 1.5f;
  static constexpr float kHumpLift = 0.5f;
  static constexpr float kOnOuterLine = 0.25f;
  // Whether the signal is straight about the valley where p ends and q starts, as the baseline is
  // there (see the body for how straight).
  bool straightAboutValley(const PeakResult& p, const PeakResult& q) const;
  // Whether the signal in the gap between p and q (apart, where the model knows no level there)
  // lies on the baseline: it does not bulge up between their ends.
  bool gapRests(const PeakResult& p, const PeakResult& q) const;
  // Whether a run's line passes under the valley between p and q because the baseline bends away
  // from it there, not because p's tail holds the valley up (see rise_bend.cpp).
  bool lineSagsUnderValley(const PeakResult& p, const PeakResult& q, const BaseLine& line) const;
  // Whether the line of a run passes under the gap (or the valley) between peaks j and k = j + 1
  // as far as the bend of the rise beside the run sags a chord there (see rise_bend.cpp).
  bool gapUnderBentRise(int j, int k, const BaseLine& line) const;
  // What peak k's own flank, the Gaussian its steepest slopes frame, holds at sample i above the
  // level there; infinite where they frame none.
  float ownFlankAt(int k, int i) const;
  // The bend of the baseline about a run's line, read from the run's feet and the feet of the
  // runs beside it (x[0], x[3]): an even bend (second-order coefficient) where the two parabolas
  // agree, else the cubic through the four; none where the feet are not apart.
  struct RunBend {
    std::array<int, 4> x{};
    std::array<double, 4> y{};
    std::optional<double> even;
    // How far the feet's levels scatter.
    double levelNoise = 0.0;
    // How far the bent baseline stands above the chord through x[1] and x[2] at sample i, and how
    // far the feet's noise moves that (nothing for an even bend: both parabolas agree on it).
    double aboveChord(int i) const;
    double noiseAt(int i) const;

   private:
    // Each foot's weight in the cubic at i, less its weight in the chord.
    std::array<double, 4> cubicLessChord(int i) const;
  };
  std::optional<RunBend> bendAcrossRun(int j, const BaseLine& line) const;
  // Whether peak x, which starts where the run's line ends or within `least` samples of it,
  // gives its own end as the baseline's foot after the run (see rise_bend.cpp).
  bool farFootAfter(const BaseLine& line, const PeakResult& x, int least) const;
  // How far from its apex peak p falls to half its height above the line, on the side after it
  // (after) or before it; none within its bounds.
  std::optional<int> halfReach(const PeakResult& p, const BaseLine& line, bool after) const;
  // Whether peak p stands clear of the noise, and both above the chord between its ends and
  // above the resting baseline by more than the baseline wanders there (see
  // BaselineModel::standsOut); false outside a full run.
  bool standsOutOfWander(const PeakResult& p) const;
  // Whether positive peak p stands out of the wander, and most of its height above the resting
  // baseline above that chord; false outside a full run.
  bool standsOnModel(const PeakResult& p) const;
  // Whether positive peak p, `height` above the resting baseline, starts more than half that high
  // on a front of its own: back from its start the signal falls steadily down to the baseline
  // within two widths.
  bool startsOnOwnFront(const PeakResult& p, float height) const;
  // Whether positive peak k stands on the resting baseline, on no hump of it: each of its ends
  // lies on the baseline (within its wander) or in a valley with a neighbour; a few widths (at
  // half height, `width` samples) either side of its apex its foot stands no more than a small
  // part of its height above the chord between its ends and holds no more than a small part of
  // its area beyond; and its area is about what its height and width make (a foot, not the
  // flanks of a hump).
  bool footOnBaseline(int k, float width) const;
  // Where peak k starts (its end, endSide) on the resting baseline: from an end that stands off
  // the baseline by more than a small part of its height, or below which the signal still comes
  // down a width further out (a tail), outwards (no further than bound) to where the signal comes
  // down to the baseline and falls no further, or inwards to where it comes up to it from below
  // (the foot of a negative neighbour). Its own end otherwise. It still falls where the walk came
  // to the bound on a tail still coming down there.
  struct RestingEnd {
    int at;
    bool stillFalls = false;
  };
  RestingEnd restingEnd(int k, bool endSide, int bound) const;
  // Where peak k starts when the last stretch where the signal rests before its apex ends after
  // its start, and the chord from its start passes under the signal there (the baseline bends
  // at the top of a climb): at that stretch's end, where the signal lies within half `settled`
  // of its level. Its own start otherwise.
  int startPastClimb(int k, float settled) const;
  // Where peak k starts when it starts on its own steepening front (see frontPace), for where the
  // baseline model knows no resting level before it: out along the front's pace, no further than
  // bound, to where it has come down to a small part of the height. Its own start otherwise.
  int startBeforeFront(int k, int bound) const;
  // Where positive peak k, starting off the resting baseline by more than a small part of its
  // height, starts down its front (see startBeforeFront, no further than bound): only where the
  // signal there stands above the baseline by less than half as much as at its start (a climb of
  // the baseline bent as a front is keeps its height). Its own start otherwise.
  int startDownFrontFromHigh(int k, int bound) const;
  // A tailing peak's trailing slope over the width and a half before sample `at`, off the line
  // under it (a drift of any slope): how high the tail stands at `at`, and over how many samples
  // it falls by a factor e. Nothing where the fall does not slow clearly, as a decay does.
  std::optional<FrontPace> tailPace(const PeakResult& p, int at) const;
  // Where peak k ends when its tail still decays at `at`: out along the tail's pace, no further
  // than bound, to where it has come down to within the band a resting end comes down to. `at`
  // otherwise.
  int endAfterTail(int k, int at, int bound) const;
  // How many deviations of its means the chord must pass under the stretch's end by.
  static constexpr float kDriftClear = 30.0f;
  // Whether the walk from peak k's end (endSide) ends at sample i, in a valley with a neighbour
  // that stands out of the wander and meets k there: the signal fell on the way by more than its
  // means scatter (fell > 0) and lies within a small part of k's height of the baseline there
  // (above <= 0).
  bool valleyEnd(int k, bool endSide, int i, float fell, float above) const;
  // How far the signal may lie below a baseline at sample i and still rest on it: the wander of
  // the resting baseline there, never less than the noise of its level (0 outside a full run).
  float restingTolerance(int i) const;
  // Peak p's steepest rise before its apex and steepest fall after it, on slopes over h samples
  // each way: a Gaussian's lie a standard deviation from its centre. None when they do not
  // frame the apex so, else the gentler of the two slopes. Only samples within `reach` of the
  // apex are looked at.
  std::optional<float> steepestFlanks(const PeakResult& p, int apex, int h, int& centre, int& sd,
                                      int reach = std::numeric_limits<int>::max() / 2) const;
  // Its flanks found twice: first on slopes over a quarter of the method's width (longer where
  // the noise hides the flanks on so short a slope), then over a quarter of the width they show.
  bool ownFlanks(const PeakResult& p, int apex, int& centre, int& sd,
                 int reach = std::numeric_limits<int>::max() / 2) const;
  // Peak k (with a piece of its own) spans start..end over a line through the middle of the
  // noise there, and is measured again on it.
  void spanOwnWidth(int k, int start, int end);
  // Whether peak k touches its neighbour on the given side (or ends a few samples from it) in a
  // valley whose drop line is a twentieth of k's height long and more.
  bool deepValleyBeside(int k, bool endSide) const;
  // Whether that neighbour is a broad hump: its top at least three times as wide as k's own
  // (standard deviation sd), and reaching further than k's own eight standard deviations.
  bool broadHumpBeside(int k, bool endSide, int sd) const;
  // The area between the signal and the line from (start, startLevel) to (end, endLevel),
  // positive above it for a positive peak.
  float chordArea(int start, int end, float startLevel, float endLevel, bool positive) const;
  // Peak k (own centre and standard deviation from its steepest flanks) rides on a broad hump:
  // it spans its own width, or to the valley it shares with the hump on a side so marked, over
  // a line between its feet, narrowed where the hump bends down under it. False, and nothing
  // changed, when its feet do not stand on the hump clear above the line under it (chord).
  bool skimOffHump(int k, int centre, int sd, bool valleyBefore, bool valleyAfter,
                   const BaseLine& chord);
  // Whether peak k rides on the tail of a peak before it at least four times as high, which it
  // touches in a valley that stands clear above the run's line, and whose tail goes on beyond
  // k; if so, k's end moves back to where its own down-slope ends on the tail.
  bool ridesOnTail(int k, const BaseLine& line);
  // Whether peak j falls to the valley at i (levels above the line) as a tail does.
  bool tailsTo(int j, int i, const BaseLine& line) const;
  // Peak k's own baseline piece from its start to its end, at tangent points where the signal
  // asks for them; the peak's ends follow the piece. The piece is stored and returned.
  BaseLine ownPiece(int k, bool positive);
  // While one exists the one-sample glitches of a run are set aside: each holds the level of its
  // neighbours, so that it is neither a peak nor a point a baseline rests on; the samples are given
  // back whole when it ends. (At a second per sample and slower a single sample may be a peak:
  // only glitches against the direction of the peaks looked for are set aside there.)
  class GlitchesSetAside {
   public:
    explicit GlitchesSetAside(CPeakProcess& e);
    ~GlitchesSetAside();
    GlitchesSetAside(const GlitchesSetAside&) = delete;
    GlitchesSetAside& operator=(const GlitchesSetAside&) = delete;

   private:
    CPeakProcess& e_;
    std::vector<std::pair<std::int32_t, float>> held_;  // index, the sample's own value
  };
  // The noise of the samples: the standard deviation of single samples about the signal.
  float noiseLevel() const;
  float noiseOfSamples() const;  // noiseLevel when no run holds it
  // A difference of the signal stands clear of the noise when it exceeds this many standard
  // deviations of it: more than the noise of a few thousand samples reaches.
  static constexpr float kClearOfNoise = 8.0f;
  // A peak's flank stands clear of the noise of a slope (the difference of two samples) when it
  // is this many of its standard deviations steep: the steepest of a few hundred noise slopes
  // reaches about three.
  static constexpr float kSteepOverNoise = 6.0f;
  // A valley that stands no more than this part of the lower neighbour's height above the
  // resting baseline is back on it.
  static constexpr float kRestingShare = 0.02f;
  // A valley beside a much bigger peak is the baseline's where it stands above the run's line by
  // kRelaxedLift to kDeepLift of the smaller peak's height and at most kRelaxedTail of the
  // bigger's, on a tail that doubles no nearer than kTailReach of the way to the smaller apex.
  static constexpr float kRelaxedLift = 0.2f;
  static constexpr float kDeepLift = 0.4f;
  static constexpr float kRelaxedTail = 0.03f;
  static constexpr float kTailReach = 0.6f;
  // A peak's foot stands no higher than this part of its height above the chord between its ends
  // (nor holds more of its area) kFootReach widths from its apex; a hump under it does.
  static constexpr float kFootShare = 0.05f;
  static constexpr float kFootReach = 3.0f;  // widths at half height
  // A Gaussian's area is 1.064 times its height and width at half height; a tailing peak's some
  // more; a peak with a broad base under it far more.
  static constexpr float kFootArea = 1.6f;
  // How far p's apex stands out of the chord between its ends (upwards for a positive peak,
  // downwards for a negative one), and whether that stands clear of the noise.
  float heightAboveChord(const PeakResult& p) const;
  bool standsClearOfNoise(const PeakResult& p) const {
    return heightAboveChord(p) > kClearOfNoise * noiseLevel();
  }
  // The height above the chord of the lowest of peaks a..b that stands clear of the noise; 0 when
  // none does.
  float lowestClearHeight(int a, int b) const;
  // While one exists the samples' noise is measured once and kept.
  class RunNoise {
   public:
    explicit RunNoise(CPeakProcess& e);
    ~RunNoise() { e_.runNoise_.value.reset(); }
    RunNoise(const RunNoise&) = delete;
    RunNoise& operator=(const RunNoise&) = delete;

   private:
    CPeakProcess& e_;
  };
  // While one exists the run's baseline model (see baseline_model.h) is made from the samples and
  // the peaks found so far, and every step that draws a baseline judges its points by it.
  class RunModel {
   public:
    explicit RunModel(CPeakProcess& e);
    ~RunModel() { e_.model_.value.reset(); }
    RunModel(const RunModel&) = delete;
    RunModel& operator=(const RunModel&) = delete;

   private:
    CPeakProcess& e_;
  };
  // The model of the run under way; null outside a full run.
  const engine::BaselineModel* baselineModel() const {
    return model_.value ? &*model_.value : nullptr;
  }
  // Whether a candidate from start to end whose ends differ by most of its height is a change of
  // the baseline's level (a rise, a step, the way back from a dip) rather than a peak: its higher
  // end is no valley, the signal does not rise again beyond it.
  bool changesLevel(const PeakResult& candidate) const;
  // Whether the mean of the samples about p's apex stands above the mean about its higher end
  // `end` (over a quarter of the width w on each side) clear of the noise of such means, and by
  // no less than the method's minimum height.
  bool meanRisesOutOfValley(const PeakResult& p, int apex, int end, int w) const;
  // Whether candidate c, which starts where peak k ends, goes on falling below it: k's tail.
  bool continuesTail(int k, const PeakResult& c) const;
  // Whether peak p, ending at `end` instead, would be a change of the baseline's level.
  bool fallsToNewLevel(const PeakResult& p, int end) const;
  // Whether peak p, starting at `start` instead, would be a change of the baseline's level.
  bool risesFromNewLevel(const PeakResult& p, int start) const;
  // Both on the peak so lengthened (its apex measured where it was not yet).
  bool isLevelChange(PeakResult& longer) const;
  // The level of the baseline at sample i where it meets the signal at an end of peak k: the
  // sample itself, or, while the run builds its baselines (see MidNoiseAnchors), the level of the
  // samples about it over a quarter of the peak's half width, so that the baseline runs through
  // the middle of the noise, not through the dip that the end happens to lie on, nor through a
  // glitch. Where the line serves a run of peaks, `lowest` is the height of the lowest of them
  // that stands clear of the noise: the anchor is as exact as that one needs.
  float anchorLevel(int i, int k) const;
  float anchorLevel(int i, int k, float lowest) const;
  // Whether anchorLevel keeps the sample itself at i (a valley with a neighbour, a peak of the
  // noise, one far above it): a median that happens to equal the sample is no such end.
  bool anchorsOnSample(int i, int k) const;
  bool anchorsOnSample(int i, int k, float height) const;
  // How many samples on either side of an end of peak k anchorLevel takes its median over.
  int anchorReach(int k) const;
  // The level a run's line takes at its end i (peak k's bound, `lowest` as above): the resting
  // baseline's where the end is a valley on it (see baseline_model.h), the middle of the noise
  // there where the valley lies just below it, the middle of the ripple beside a crest of the
  // baseline's own ripple (see levelPastRipple), the bottom of a valley beside a neighbour
  // whose sides climb on both hands (see valleyBottom), anchorLevel's elsewhere.
  float runAnchor(int i, int k, float lowest) const;
  // The level of the valley's bottom at peak k's end i, a few samples from its neighbour's, where
  // the signal climbs clear of the noise and the wander on both hands within `reach` samples;
  // none elsewhere.
  std::optional<float> valleyBottom(int i, int k, int reach) const;
  // runAnchor's level where the end is a valley between two peaks clear of the noise that rests
  // on the model's baseline or just below it (the neighbour's foot at i, or up to `reach`
  // samples beyond it); nothing elsewhere.
  std::optional<float> restingValleyLevel(int i, int k, float lowest, int reach = 0) const;
  // runAnchor's level where the end is a free foot, the middle of the noise about it at
  // `anchor`, that rests on the model's baseline; nothing elsewhere.
  std::optional<float> restingFootLevel(int i, int k, float lowest, float anchor) const;
  // Whether sample i is an end of positive peak p that was not placed by hand: a foot whose level
  // the resting baseline may give.
  static bool isFreeFoot(int i, const PeakResult& p);
  // The level of the samples about foot i of peak k, reaching outward from the peak as far as
  // the median's noise needs to lie well inside the share of `lowest` an end may rest off the
  // baseline; nothing where the anchor's own reach already does.
  std::optional<float> outwardFootLevel(int i, int k, float lowest) const;
  // The level of free foot i of peak k where the resting baseline ripples over more samples than
  // the anchor's median spans: the mean outward over half the peak's width, along the model's
  // line; nothing where no ripple shows there, or the window holds a step, a rise or a tail.
  std::optional<float> levelPastRipple(int i, int k) const;
  // Where that window ends: half peak k's width out from its end i, or the next peak out there
  // that stands out of the wander.
  int rippleWindowEnd(int i, int k) const;
  // Half the span of the means that tell the ripple in that window; nothing where half peak k's
  // width does not hold three of them and more than its ends' median spans.
  std::optional<int> rippleHalf(int k) const;
  // The ripple counts where the means about the window's line swing by this many times their
  // noise; the median at a foot lies off the window's level by at most the wander and this many
  // swings.
  static constexpr float kRippleClear = 3.0f, kRippleReach = 2.0f;
  // Whether the signal rests close beside end i of p, outside it, where the model knows the level
  // at i as the line between two stretches.
  bool restsBeside(int i, bool endSide, const PeakResult& p) const;
  // Whether end i of peak k, standing out of the wander and `lowest` clear of it, meets a crest of
  // the baseline's own ripple there (a neighbour that does not stand out of the wander).
  bool rippleCrestBeside(int i, int k, float lowest) const;
  class MidNoiseAnchors {
   public:
    explicit MidNoiseAnchors(CPeakProcess& e) : e_(e), was_(e.midNoiseAnchors_.value) {
      e_.midNoiseAnchors_.value = true;
    }
    ~MidNoiseAnchors() { e_.midNoiseAnchors_.value = was_; }
    MidNoiseAnchors(const MidNoiseAnchors&) = delete;
    MidNoiseAnchors& operator=(const MidNoiseAnchors&) = delete;

   private:
    CPeakProcess& e_;
    bool was_;
  };
  // The level of the signal at sample i: the median of the samples within half of it (at most
  // 32 on each side), so that neither a dip of the noise nor a glitch sets it.
  float levelAround(int i, int half) const;
  // The enabled group events when the method applies them, and whether a peak lies inside one.
  std::vector<const HandEvent*> groupEvents() const;
  static bool inGroupEvent(const PeakResult& peak, const std::vector<const HandEvent*>& groups) {
    for (const HandEvent* ev : groups)
      if (ev->StartMin < peak.fRetTime && peak.fRetTime < ev->EndMin) return true;
    return false;
  }
  // Per peak, whether it takes part in totals, percent and content (named, grouped, or
  // normalisation).
  std::vector<char> countedPeaks() const;
  // The first peak named like the row, -1 when none is.
  int peakNamedLike(const ComponentRow& row) const;
  // Gives the peak the row's name and factors; unless the method allows a component more than
  // one peak, the peak farther from the row's time loses the name.
  void nameAfter(PeakResult& peak, const ComponentRow& row);

 private:
  // A member that a copy of the engine does not take over: the copy starts from T{}.
  template <class T>
  struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) {
      value = T{};
      return *this;
    }
  };
  // The last scan of a peak without a baseline piece (extreme value, its index and the trapezoid
  // sum up to `end`), kept while the samples are held.
  struct RawScan {
    bool held = false;
    bool valid = false;
    bool positive = true;
    bool summed = true;  // area holds the sum up to end (not so while areas wait)
    int start = 0, end = 0, count = 0, apex = 0;
    float dt = 0.0f, best = 0.0f, area = 0.0f;
  };
  // ComputePeakData, measured on from the kept scan when the peak has no piece and only grew at
  // its end.
  void measurePeak(PeakResult& p);
  // measureApex on the piece already looked up for p (nullptr: p has none).
  void measureApexOn(PeakResult& p, const BaseLine* piece) const;
  // AcceptPeak; held may be absent (a held-back candidate tried again holds nothing back).
  int acceptCandidate(PeakResult& candidate, int start, int end, PeakResult* held);
  // The steps of acceptCandidate. A refused candidate taken as the tail of the peak it touches, as
  // its part above the other end's level where one end lies deep in a dip, or, when `fresh` from
  // the scan, from the foot of its own front or (at a coarser scale) from its own flank after a
  // climb: 1; else none, and it stays refused.
  std::optional<int> takeRefused(PeakResult& candidate, PeakResult* pending, bool fresh,
                                 int touching);
  // The candidate, judged (listed: accepted is 1), beside the refused one held back before it:
  // the two joined, or the held one tried again alone. What acceptCandidate returns.
  int meetHeld(PeakResult& pending, PeakResult& candidate, int accepted, bool over);
  // Samples a..b tried afresh as one candidate, nothing held back: true when listed.
  bool acceptSpan(bool positive, int a, int b);
  // The listed peak with c's bounds, taken off the list (searched from its end, where detection
  // lists); none where c was not listed.
  std::optional<PeakResult> unlist(const PeakResult& c);
  // A start inside a listed peak moves to that peak's end.
  int startPastHolder(int a) const;
  // The peak before the candidate (listed, or the refused one held back): it ends where the
  // signal still falls into the candidate, and the candidate starts at its end when the two meet
  // at one level. The index of the listed peak ending where the candidate starts, else -1.
  int meetPeakBefore(PeakResult& candidate, PeakResult* pending);
  // Whether a sample between p's end and sample a stands clear of the noise beyond p's end (in
  // p's direction): the signal does not fall on through there (a spike stands in the gap).
  bool standsUpBetween(const PeakResult& p, int a) const;
  // Whether the candidate, listed, is only the top of the held-back rise and the fall from it,
  // which the noise cut apart.
  bool topOfHeld(const PeakResult& pending, const PeakResult& candidate) const;
  // Whether the signal falls back after the rise as after a hump's top: such a peak, wider than
  // the noise lets the slope tests see, is found whole at a coarser scale.
  bool fallsBackAfter(const PeakResult& rise) const;
  // Whether the signal falls on past c's end by more than the noise within a width.
  bool goesOnFalling(const PeakResult& c) const;
  // The lowest of `init` and samples first..last (a negative peak's highest), times the peak's
  // sign: how far down its side the signal comes there.
  float lowestOf(int first, int last, float init, bool positive) const;
  // Whether the candidate starts on the held-back rise, no lower than its top by more than the
  // noise, and ends past it, the rise standing clear of the noise.
  bool startsAtTopOfHeld(const PeakResult& pending, const PeakResult& candidate) const;
  // Whether c falls from the top of the rise: it ends below the top by more than the noise, or
  // the signal falls on past its end.
  bool fallsFromTop(const PeakResult& rise, const PeakResult& c) const;
  // Lists the held-back rise and the candidate, its top, as one peak (1), or holds the rise back
  // with the top taken in (0).
  int takeTopOfHeld(PeakResult& pending, PeakResult& candidate);
  // Where a refused candidate that starts high on its own front, notched by the noise, has its
  // foot: down that front to about its end's level. None where it starts low, or the signal
  // before it does not come down.
  std::optional<int> footOfOwnFront(const PeakResult& c) const;
  // Where a candidate refused as one end lies deep in a dip (the bottom of a negative neighbour)
  // is a peak: the span from where its flank crosses the other end's level; none where the end
  // lies in no dip.
  std::optional<std::pair<int, int>> spanAtOtherEndsLevel(const PeakResult& c) const;
  // Whether the signal out beyond a candidate's deep end comes back up to the other end's level
  // and stays there (see spanAtOtherEndsLevel); `top` is the apex, signed as the peak.
  bool dipBeyond(const PeakResult& c, bool startDeep, float top) const;
  // Where a refused candidate that climbs onto a new level with a peak on top has that peak's
  // own flank start: none where it does not climb so.
  std::optional<int> ownFlankAfterClimb(const PeakResult& c) const;
  // Whether the listed candidate starts where the held-back rise climbs on into it, the rise its
  // front cut off by the noise.
  bool risesInto(const PeakResult& pending, const PeakResult& candidate) const;
  // Lists the held-back rise and the listed candidate as one peak where the two stand as one
  // (true); else the candidate stays listed as it was, and the rise is tried alone.
  bool takeFrontOfHeld(const PeakResult& pending, const PeakResult& candidate);
  // Lists the candidate when its apex is centred, its base is not over range (`over` tells), it
  // has a width and stands as a peak between its ends: 1 when listed.
  int keepIfShaped(PeakResult& candidate, bool pending, bool& over);
  bool standsAsPeak(const PeakResult& candidate) const;
  // Lists the two refused halves of one peak cut about its top as the peak: true when listed.
  bool joinHalves(const PeakResult& pending, const PeakResult& candidate);
  // How many samples past the held half the candidate may start and still be its other half:
  // the samples between must be the top between the cuts.
  int topGap(const PeakResult& pending, const PeakResult& candidate) const;
  // Whether the refused candidate starts about the top of the held-back rise and climbs past it.
  bool continuesRise(const PeakResult& pending, const PeakResult& candidate) const;
  // A refused candidate beside the rise held back: listed joined with it (1), held back in its
  // place as the whole rise (0, when it continues it), or neither (-1).
  int joinWithHeld(const PeakResult& pending, PeakResult& candidate);
  // IsApexCentred for q, a quarter of the width in samples at the peak's start.
  bool apexCentred(PeakResult& peak, int q) const;
  BaseLine findPiece(const PeakResult& peak, bool& found) const;  // FindBaseLine's search

  // The steps of adjustChord that place a moved end or start: the tangent point from r onto the
  // stretch the chord cuts through (g..h before the end, l..m after the start), kept only where
  // it leaves peak b (a) whole; else the chord's own end e0 (start s0). Where the signal never
  // comes back to a negative peak's chord, the first cut is its start (cutWithoutReturn).
  int tangentEnd(int g, int h, int r, int b, int e0) const;
  int tangentStart(int l, int m, int r, int a, int s0, bool cutWithoutReturn) const;
  // The first tail range lying wholly inside [a, b] for which fits(r) holds, -1 when none. An
  // orderly list is searched by halves and answers for its first range inside only: a later one
  // starts and ends later, and the callers' tests hold for it no better.
  template <class Fits>
  std::ptrdiff_t rangeWithin(int a, int b, Fits fits) const {
    if (tailsOrderly_.value) {
      const auto r = engine::orderlyRangeWithin(m_vTailStart, m_vTailEnd, a, b);
      return r >= 0 && fits(static_cast<std::size_t>(r)) ? r : -1;
    }
    for (std::size_t r = 0; r < m_vTailStart.size() && r < m_vTailEnd.size(); ++r)
      if (m_vTailStart[r] >= a && m_vTailEnd[r] <= b && fits(r))
        return static_cast<std::ptrdiff_t>(r);
    return -1;
  }
  // Whether some tail range lies wholly inside [a, b].
  bool anyRangeWithin(int a, int b) const {
    return rangeWithin(a, b, [](std::size_t) { return true; }) >= 0;
  }
  // The first tail range ending at peak k for which fits(r) holds, -1 when none (in an orderly
  // list only one range ends at k).
  template <class Fits>
  std::ptrdiff_t rangeEndingAt(int k, Fits fits) const {
    if (tailsOrderly_.value) {
      const auto r = engine::orderlyRangeEndingAt(m_vTailEnd, k);
      return r >= 0 && fits(static_cast<std::size_t>(r)) ? r : -1;
    }
    for (std::size_t r = 0; r < m_vTailEnd.size() && r < m_vTailStart.size(); ++r)
      if (m_vTailEnd[r] == k && fits(r)) return static_cast<std::ptrdiff_t>(r);
    return -1;
  }
  // The steps of fusedRun: the peaks current..beforeRange get their own run before a tail range,
  // unless a piece of the run already covers them.
  void runBeforeRange(int current, int beforeRange, BaseLineMap& run);
  // The steps of assignPieces: whether peak k takes a piece of its own rather than one on the
  // run's line (level, and d through the samples at its ends), and its piece on that line.
  struct PieceHints;
  bool takesOwnPiece(int k, int a, const BaseLine& level, const BaseLine& d, int rangeFirstEnd);
  void pieceOnRun(int k, const BaseLine& level, const BaseLine& d, bool measure, PieceHints& hints);
  // The members of a run on its line (in order; the last one's valley with the next member is
  // where the run's line sags under the baseline) put again on the line cut at that valley.
  void cutRunAt(const std::vector<int>& members, const BaseLine& level, const BaseLine& d,
                bool measure, PieceHints& hints);
  // Whether peak k, taking a piece of its own, leaves its run at the valley before peak k + 1
  // (see assignPieces).
  bool leavesRunAtValley(int k, const BaseLine& level, const BaseLine& d) const;
  bool sagsToNext(int k, const BaseLine& level, const BaseLine& d) const;
  // The steps of widenOnRises: whether peak k (apex at apex) stands on a hump or on a rise of the
  // baseline; skimOffHump where its flanks show it on a hump (beside a valley so marked); the
  // span of its own width on a rise; on a hump it is not skimmed off, its feet moved in where the
  // hump bends away from it (narrowOnBentRise over its own width).
  bool standsOnHump(int k, int apex) const;
  bool standsOnRise(int k, int apex, float clear) const;
  bool skimIfOnHump(int k, int apex, bool hump, bool besideBefore, bool besideAfter,
                    const BaseLine& chord);
  void spanOnRise(int k, int apex);
  void narrowOnHumpFlank(int k, int apex);
  // The bend of the baseline about peak k (centre and standard deviation sd from its flanks): the
  // coefficient of the square in a parabola through its levels beyond the peak's feet; none where
  // the neighbours leave no room or it stands within the noise. The feet start..end of a peak
  // spanned on a rise moved in where the rise bends away from it (see rise_bend.cpp); with
  // ownWidth, feet that may lie far beyond the peak's own width, on a wave that turns the other
  // way out there: the sag is judged over its own width, and the levels beyond a foot must bend
  // the same way themselves.
  std::optional<double> bendOfRise(int k, int centre, int sd) const;
  // Where peak j's foot lies (after: its foot after the apex; none: the run's first or last
  // sample), for the room a neighbour leaves; whether the levels beyond one of peak k's feet bend
  // as bend does themselves.
  int neighbourFoot(int j, bool after) const;
  bool bendShowsBeside(int k, int centre, int sd, double bend) const;
  // The second difference of the levels (means over `half` each way) at from, half `room` on
  // in direction `dir`, and `room` on: how they bend over that stretch.
  double curveFrom(int from, int dir, int room, int half) const;
  // The bend of the levels from peak k's own foot out to a foot start or end far beyond it.
  std::optional<double> bendOutToFoot(int k, int centre, int sd, int start, int end) const;
  // The bend where a neighbour crowds one side (roomAfter: the side after the peak has room
  // samples beyond its foot, else the side before), where it moves the levels by more than margin.
  std::optional<double> bendBesideCrowd(int centre, int sd, bool roomAfter, int room,
                                        double margin) const;
  void narrowOnBentRise(int k, int centre, int sd, int& start, int& end,
                        bool ownWidth = false) const;
  // The steps of skimOffHump. Its sides: which end at a valley shared with the hump, which at the
  // peak's own foot short of the hump, whether it stands half way up a wave; levels are medians
  // over half samples each way. None when the peak cannot be skimmed off a hump.
  struct HumpSides {
    bool valleyBefore, valleyAfter, shortBefore, shortAfter, onWave;
    int half;
    bool ownBefore() const { return valleyBefore || shortBefore; }
    bool ownAfter() const { return valleyAfter || shortAfter; }
  };
  std::optional<HumpSides> humpSides(int k, int centre, int sd, bool valleyBefore,
                                     bool valleyAfter) const;
  // Whether peak k's start (endSide false) or end meets its neighbour's.
  bool touchesNeighbour(int k, bool endSide) const;
  // A foot's level: the valley's sample, or the signal's level about a free foot.
  float footLevel(int i, bool valley, int half) const;
  // Whether the feet at start and end stand on the hump clear above the line under it (chord),
  // and the peak clear above them.
  bool feetOnHump(int k, const HumpSides& sides, int start, int end, const BaseLine& chord) const;
  // The free feet moved in where the hump bends down under the peak.
  void narrowToBend(int k, int centre, int sd, const HumpSides& sides, int& start, int& end) const;
  // The steps of DetectTailRanges: the ranges the method's events force, the peaks steep enough
  // to carry riders, and the last rider of candidate f up to peak last.
  bool addForcedTailRanges(std::vector<std::int32_t>& firsts,
                           std::vector<std::int32_t>& lasts) const;
  std::vector<int> tailCandidates() const;
  int lastRiderOf(int f, int last) const;
  // Whether the signal after candidate f comes to rest on the baseline before the next peak
  // starts: such a peak has no tail to carry that peak or any after it.
  bool restsBeforeFirstRider(int f) const;
  // A peak's height as the ranges are judged by: above its piece, or before there are pieces (as
  // detection leaves the raw extreme) above the chord between its ends, so that no range depends
  // on where the detector's zero lies.
  float tailHeight(const PeakResult& p) const;
  // k's end pulled back to its successor's start where it lies past it (true when it moved).
  bool endBeforeSuccessor(int k);
  // The steps of BuildTailBaseLines: the first peak of the run that leads into tailing peak f;
  // f's range removed once nothing rides on its tail (true when no range is left); the pieces of
  // range f..l and of the run a.. that leads into it.
  int runIntoTail(int f) const;
  bool dropBareTail(int f);
  void buildTailPieces(int a, int f, int l, BaseLineMap& run);
  // The steps of BuildRiderBaseLines: a rider on a falling tail tangent to its own foot; the skim
  // line a rider opens, up to the rider it reaches (returned), its ends moved to the tangent
  // (skimTangent); a rider's end i on the skim, with a drop line (code 'V') where it stands above.
  void tangentToOwnFoot(int s);
  int openSkim(int s, int l, BaseLine& skim);
  void skimTangent(int s, int v);
  float onSkim(int i, float value, const BaseLine& skim, char& code);
  // The steps of reachRestingBaseline: the span peak k takes to the resting baseline between the
  // standing peaks before and after it; peak j of the noise beside it gives way to that span
  // (gone marks it when nothing is left of it).
  std::pair<int, int> restingSpan(int k, int before, int after) const;
  // The start of peak k on a front whose walk met its bound two widths out: further out, while
  // the front still comes down, up to `neighbourEnd` (a standing neighbour's end) and kFrontReach
  // widths.
  int startFurtherDownFront(int k, int bound, int neighbourEnd) const;
  static constexpr int kFrontReach = 12;
  void yieldToSpan(int j, int k, int start, int end, std::vector<bool>& gone);
  void dropGone(const std::vector<bool>& gone);  // the peaks yieldToSpan marked gone leave
  // The two forms of AdjustPeakEnd at sample x: tailing peak f's range f..l closed at its rider k,
  // f ending at x; peak k's end nearer x moved to x (none when the click leaves it alone). Each
  // gives the peak's new piece.
  BaseLine closeTailAt(int k, int f, int l, int x);
  std::optional<BaseLine> moveNearerEnd(int k, int x);
  // eraseWithRanges on an orderly list, and its shift of the ranges from r on (the first that
  // starts at k or after it) once peak k is erased.
  int eraseWithOrderlyRanges(int k, bool recompute, bool rangesHeld);
  void shiftOrderlyRanges(int k, std::size_t r, bool startsAtK, int endIndex, bool recompute,
                          bool rangesHeld);
  // The steps of rejectPeaksWithRepairHeld: before peak k of the run first..last is erased, the
  // runs beside it (flags as GetRunExtent gives them) are rebuilt where it stands apart from its
  // neighbours and holds no tail range (atListEnd: no peak follows the list); a run's pieces
  // rebuilt without measuring its peaks on the way.
  void rebuildBesideErased(int k, int flags, int first, int last, bool atListEnd);
  void rebuildUnmeasured(int a, int b);

  // While a full run detects and rejects, most peaks are refused on their height or width
  // before anything reads their area: the trapezoid sum waits for its first reader. A waiting
  // area is a token in fArea (a NaN whose payload numbers its entry, unambiguous because the
  // run's samples hold no NaN) that stands for the sum over the samples start..end, less the
  // area under the baseline piece when overChord. Entries are never changed, so copies of a
  // record stay right.
  struct PendingArea {
    int start = 0, end = 0;
    float chord = 0.0f;
    bool overChord = false;
  };
  struct PendingAreas {
    bool on = false;
    bool unread = false;  // the engine is dropped unread: one token stands for every area
    std::vector<PendingArea> list;
  };
  // Areas wait while one exists; when it ends every peak holds its summed area. An engine that
  // only detects and is dropped right after (the coarse scales read bounds and apexes, never
  // areas) passes Unread: its areas are never summed, and the engine must go with the guard.
  class AreasPending {
   public:
    enum class AtEnd { Summed, Unread };
    AreasPending(CPeakProcess& e, bool allow, AtEnd atEnd = AtEnd::Summed);
    ~AreasPending();
    AreasPending(const AreasPending&) = delete;
    AreasPending& operator=(const AreasPending&) = delete;

   private:
    CPeakProcess& e_;
    AtEnd atEnd_;
  };
  // rawArea(p), or a token for it while areas wait.
  float rawAreaWhenRead(const PeakResult& p) const;
  // p spans start..end, its ends at the samples there, its raw area summed for them (when read).
  void setRawSpan(PeakResult& p, int start, int end) const;
  // fArea becomes |fArea - chord|, at once or when it is read.
  void takeChord(PeakResult& p, float chord) const;
  // The waiting area of p summed now; nothing when it holds its sum already.
  void settleArea(PeakResult& p) const;
  // The area of every peak in the list summed, and areas no longer wait (a reader of other
  // peaks' areas comes next).
  void settleAreas();
  // A peak taken back into the list (see the rejection passes) after areas stopped waiting.
  void settleTaken(PeakResult& p) const;
  // PassesMinimums (p, false, true), with the area summed only when the other minimums pass.
  bool passesMinimumsSettling(PeakResult& p) const;
  bool passesAreaMinimum(const PeakResult& p, bool subtractChord) const;
  bool passesOtherMinimums(const PeakResult& p, bool subtractChord, bool checkWidth) const;
  // A clear peak that the raw half width puts under the width threshold is measured again
  // (halfWidthAboveBase).
  bool clearPeakWideEnough(const PeakResult& p, float least) const;

  EngineHost* host_ = nullptr;
  NotCopied<RawScan> rawScan_;
  // Set while a full run has every peak evaluated at its end anyway: RecomputePeak leaves the
  // evaluation figures alone meanwhile.
  NotCopied<bool> evaluateLater_;
  // The noise of the samples (standard deviation, signal units), measured once while a full run is
  // under way (see RunNoise); outside a run noiseLevel measures it when asked.
  NotCopied<std::optional<float>> runNoise_;
  // Set while a full run builds its baselines: see anchorLevel.
  NotCopied<bool> midNoiseAnchors_;
  // The feet of the peaks detection cut where a flank crosses the level of the other end (one end
  // lay deep in a dip, see spanAtOtherEndsLevel): no foot of the peak's own, for the crest test
  // to read.
  NotCopied<std::vector<std::int32_t>> cutFeet_;
  // Set for an engine that detects the bunched samples of a coarser scale: its peaks are only
  // offered whole to the finer list (see ownFlankAfterClimb).
  NotCopied<bool> coarseScale_;
  // See RunModel.
  NotCopied<std::optional<engine::BaselineModel>> model_;
  // Set while a step works on an orderly list of tail ranges (tailRangesOrderly) and changes it
  // only in ways that keep it orderly (erasing or inserting peaks, shortening or removing ranges):
  // a peak's range is then looked up by halves instead of by a walk over the list.
  NotCopied<bool> tailsOrderly_;
  class OrderlyTails {
   public:
    explicit OrderlyTails(CPeakProcess& e);
    ~OrderlyTails() { e_.tailsOrderly_.value = was_; }
    OrderlyTails(const OrderlyTails&) = delete;
    OrderlyTails& operator=(const OrderlyTails&) = delete;

   private:
    CPeakProcess& e_;
    bool was_;
  };
  // Set while a detection with thresholds that do not vary over the run is under way: the width
  // in samples it looked up once, so that the many asks for it during the scan cost nothing.
  std::optional<int> fixedWidth_;
  mutable NotCopied<PendingAreas> pendingAreas_;
  // The samples a detection under way scans, [first, last), and the peaks listed when it began:
  // while it appends candidates, the list grows to the count projected from the part scanned so
  // far instead of by doubling, each doubling of a day's list being fresh pages and a copy.
  struct DetectSpan {
    int first = 0, last = 0;
    std::size_t listed = 0;
  };
  std::optional<DetectSpan> detectSpan_;
  // Called when the list is full and a detection appends to it.
  void roomToAppend(int reached);
};

// The small services below are asked per peak and per sample millions of times over a run, from
// every part of the engine: inline.
inline float CPeakProcess::minutesPerSample() const {
  return static_cast<float>(m_lSamplePeriod) * 0.1f / 6000.0f;
}

inline int CPeakProcess::halfWidthSamples(const PeakResult& p) const {
  return std::max(1, static_cast<int>(p.fHalfWidth / minutesPerSample()));
}

inline int CPeakProcess::apexIndexOf(const PeakResult& p) const {
  if (m_lSamplePeriod <= 0) return 0;
  // Rounded: the retention time is an index times a float step, and truncating it back can land
  // one sample early (before the start of a peak whose maximum is its first sample).
  const double x = static_cast<double>(p.fRetTime) * 60000.0 / m_lSamplePeriod + 0.5;
  // floor without the library call where x is an index (asked per peak many times over).
  if (x > -2147483648.0 && x < 2147483647.0) {
    const int t = static_cast<int>(x);
    return static_cast<double>(t) > x ? t - 1 : t;
  }
  return engine::toIntSat(std::floor(x));
}

inline int CPeakProcess::GetWidthInSamples(int i) const {
  if (fixedWidth_) return *fixedWidth_;
  return widthInSamplesAt(i);
}

inline float CPeakProcess::noiseLevel() const {
  if (runNoise_.value) return *runNoise_.value;
  return noiseOfSamples();
}

inline float CPeakProcess::sampleAt(int i) const {
  if (m_vSamples.empty()) return 0.0f;
  return m_vSamples[static_cast<std::size_t>(std::clamp(i, 0, sampleCount() - 1))];
}

}  // namespace kv
