// The engine's model and the integration run.
#include "data/engine/peak_process.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/engine/glitches.h"
#include "data/engine/noise_level.h"
#include "data/engine/numeric.h"
#include "data/engine/spare_lists.h"
#include "data/engine/window_means.h"

namespace kv {

// ---- Virtual hooks: a bare engine integrates silently ----------------------------------------

void CPeakProcess::ApplyHandEvents() {
  if (!m_pParam || !m_pParam->UseHandEvents || m_bScanData) return;
  for (const HandEvent& ev : m_pParam->HandEvents) DispatchHandEvent(ev, 0, 0);
  // Manually added peaks carry bManual and survive this pass.
  if (!m_pParam->HandEvents.empty()) rejectPeaks();
}

void CPeakProcess::OnHandEventAdded(float, float, float, int) {}
// Sample indices become the minutes of a method event; only an interactive edit is recorded,
// so replaying the method never adds its own events again.
void CPeakProcess::OnHandEventAddedAt(int startIndex, int endIndex, float value, int type) {
  if (!m_bInteractive) return;
  const float mps = static_cast<float>(static_cast<double>(m_lSamplePeriod) * 0.1 / 6000.0);
  OnHandEventAdded(static_cast<float>(startIndex) * mps, static_cast<float>(endIndex) * mps, value,
                   type);
}
void CPeakProcess::OnPeakEventAdded(int peak, int type) {
  if (!m_bInteractive || !validPeak(peak)) return;
  const PeakResult& p = m_vPeaks[peak];
  const float mps = static_cast<float>(static_cast<double>(m_lSamplePeriod) * 0.1 / 6000.0);
  OnHandEventAdded(static_cast<float>(p.lStart) * mps, static_cast<float>(p.lEnd) * mps, p.fRetTime,
                   type);
}
void CPeakProcess::OnSamplesChanged(int, int) {}
void CPeakProcess::ShowResults() {}
void CPeakProcess::ShowGroupResults() {}
int CPeakProcess::ParamsFromPages() { return 0; }
int CPeakProcess::ComponentsFromPage() { return 0; }
void CPeakProcess::AddComponentGroup(int, int, int) {}
void CPeakProcess::LabelGroupPeaks(int, int, int) {}

// ---- Small shared services -------------------------------------------------------------------

void CPeakProcess::log(const std::string& line) const {
  if (host_) host_->logText(line);
}

float CPeakProcess::zeroOffset() const {
  return (m_pParam && m_pParam->UseZero) ? m_pParam->ZeroValue : 0.0f;
}

bool CPeakProcess::validRange(std::size_t r) const {
  if (r >= m_vTailStart.size() || r >= m_vTailEnd.size()) return false;
  const int f = m_vTailStart[r], l = m_vTailEnd[r];
  if (f >= 0 && l < peakCount() && f <= l) return true;
  log("Tail range (" + std::to_string(f) + ", " + std::to_string(l) + ") does not fit the " +
      std::to_string(peakCount()) + " peaks; skipped.");
  return false;
}

float CPeakProcess::noiseOfSamples() const { return engine::turningNoiseOf(m_vSamples); }

CPeakProcess::RunNoise::RunNoise(CPeakProcess& e) : e_(e) {
  e_.runNoise_.value = engine::turningNoiseOf(e_.m_vSamples);
}

CPeakProcess::RunModel::RunModel(CPeakProcess& e) : e_(e) {
  e_.model_.value.emplace(e_.makeBaselineModel());
}

engine::BaselineModel CPeakProcess::makeBaselineModel() const {
  // The peaks that stand clear of the noise give the model its scale, each its width at half
  // height.
  std::vector<engine::ModelPeak> peaks;
  for (const PeakResult& p : m_vPeaks) {
    if (!standsClearOfNoise(p)) continue;
    peaks.push_back({apexIndexOf(p), std::max(modelWidthOf(p), 1)});
  }
  std::sort(peaks.begin(), peaks.end(),
            [](const engine::ModelPeak& a, const engine::ModelPeak& b) { return a.apex < b.apex; });
  return engine::BaselineModel(m_vSamples, noiseLevel(), peaks, GetWidthInSamples(0));
}

int CPeakProcess::modelWidthOf(const PeakResult& p) const {
  const float mps = minutesPerSample();
  const int n = sampleCount();
  if (!(mps > 0) || n == 0) return 0;
  const int width = static_cast<int>(std::lround(p.fHalfWidth / mps));
  // Half way up from the start, unless the start lies in a dip far below the level the peak comes
  // back down to and rests at (the foot of a negative neighbour before it): half way up from
  // there lies below that level, the tail never falls to it, and the width ran on to the end.
  // There it is the width half way up from the end. (A peak whose end is a high valley with the
  // next one has its width run to that valley too, but the signal does not rest after it.)
  const int a = std::clamp(p.lStart, 0, n - 1), b = std::clamp(p.lEnd, 0, n - 1);
  const bool negative = p.lPositive == 0;
  const float sign = negative ? -1.0f : 1.0f;
  const float top = sampleAt(std::clamp(apexIndexOf(p), a, b));
  if (!(sign * (sampleAt(b) - 0.5f * (top + sampleAt(a))) > 0.0f)) return width;
  // Half way up from that level means something only where the peak stands clear of the noise
  // above it.
  const float aboveRest = sign * (top - sampleAt(b));
  if (!(aboveRest > kClearOfNoise * noiseLevel())) return width;
  const float aboveEnd =
      FindWidthAtLevel(a, b, p.fRetTime, top, negative, 0.5f * (top + sampleAt(b)));
  const int own = static_cast<int>(std::lround(aboveEnd / mps));
  if (own <= 0) return width;
  // It rests there: over that width after the end its means stay within the band an end rests in.
  const int half = std::max(1, own / 8);
  const float band = kRestingShare * aboveRest + 3.0f * spreadOfMean(noiseLevel(), half);
  const float at = meanAbout(m_vSamples, b, half);
  float lo = at, hi = at;
  for (int i = b + half; i <= std::min(n - 1, b + own); i += half) {
    const float m = meanAbout(m_vSamples, i, half);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  return hi - lo <= band ? own : width;
}

CPeakProcess::GlitchesSetAside::GlitchesSetAside(CPeakProcess& e) : e_(e) {
  if (e_.m_bScanData || e_.m_lSamplePeriod <= 0) return;
  // At a second per sample and slower a single sample above its neighbours may be a peak; one
  // below them is none (outside the ranges where negative peaks are looked for).
  const bool slow = e_.m_lSamplePeriod >= 1000;
  e_.buildNegativeRanges(false);
  const auto negativeAt = [&](int i) {
    for (const auto& [a, b] : e_.m_vNegRanges)
      if (a <= i && i <= b) return true;
    return false;
  };
  for (const engine::Glitch& g : engine::findGlitches(e_.m_vSamples, e_.noiseLevel())) {
    if (slow && (g.value > g.level) != negativeAt(g.index)) continue;
    held_.emplace_back(g.index, g.value);
    e_.m_vSamples[static_cast<std::size_t>(g.index)] = g.level;
  }
}

CPeakProcess::GlitchesSetAside::~GlitchesSetAside() {
  for (const auto& [i, value] : held_)
    if (i < e_.sampleCount()) e_.m_vSamples[static_cast<std::size_t>(i)] = value;
}

// ---- Model operations ------------------------------------------------------------------------

void CPeakProcess::reset() {
  m_vPeaks.clear();
  m_mapBaseLine.clear();
  m_mapVBaseLine.clear();
}

void CPeakProcess::clampRange(int& first, int& last) const {
  const int top = std::max(sampleCount() - 1, 0);
  first = std::clamp(first, 0, top);
  last = std::clamp(last, 0, top);
}

void CPeakProcess::invertRange(int first, int last) {
  if (m_vSamples.empty()) return;
  clampRange(first, last);
  rawScan_.value.valid = false;
  if (first < last) {
    BaseLine chord{first, last, m_vSamples[first], m_vSamples[last]};
    for (int i = first; i < last; ++i) m_vSamples[i] = 2.0f * chord.valueAt(i) - m_vSamples[i];
    m_vSamples.touch();
  }
  OnSamplesChanged(first, last);
}

// ---- The integration run ---------------------------------------------------------------------

void CPeakProcess::Integrate(int full) {
  if (!full) {
    ShowResults();
    ApplyGroupEvents(0);
    return;
  }
  m_bResultChanged = 1;
  m_lGroupCount = 0;

  // Detection. Every full run starts from scratch, so ranges of an earlier peak list go too.
  reset();
  m_vTailStart.clear();
  m_vTailEnd.clear();
  m_bTailPeak = 0;
  if (!m_pParam) {
    log("Integration without a method: nothing to do.");
    ShowResults();
    return;
  }
  // The noise decides what stands clear of it all through the run.
  const RunNoise noise(*this);
  // Made once the peaks are found; every step that draws a baseline judges its points by it.
  std::optional<RunModel> model;
  {
    // The samples are whole again before the manual events, which act on them as an analyst's
    // edit does; the areas found before are summed while the glitches are set aside.
    const GlitchesSetAside glitches(*this);
    // Up to the manual events no one reads the evaluation figures, and every peak left is
    // evaluated at the end of the run (not so for wavelength scans).
    evaluateLater_.value = !m_bScanData;
    // Most peaks found here are refused on their height or width: their areas are summed only
    // where they are read.
    const AreasPending pending(*this, !m_bScanData);
    if (m_bScanData) {
      detectScanPeaks();
    } else {
      findPeaks();
      model.emplace(*this);
      reachRestingBaseline();
      endBeforeSettling();
      feetOnSlopes();
      stepDone("ends on the resting baseline");
    }
    {
      const MidNoiseAnchors anchors(*this);
      BuildBaseLines(1);
      ComputerArea(false);
      stepDone("baselines");
      if (!m_bScanData) {
        rejectPeaksWithRepair();
        stepDone("rejection with repair");
        rejectPeaks();
        stepDone("rejection");
      }
    }
    evaluateLater_.value = false;
  }

  m_bInteractive = 0;
  ApplyHandEvents();
  m_bInteractive = 1;

  if (!m_bScanData) {
    settleTails();
    splitAtHiddenValleys();
  }

  keepApexesInside();
  IdentifyAll();
  ComputeResults();
  if (!m_bScanData) EvaluateAll();
  ShowResults();
  stepDone("results");

  m_bInteractive = 0;
  ApplyGroupEvents(1);
  m_bInteractive = 1;
}

void CPeakProcess::findPeaks() {
  const SamplesHeld held(*this);
  // The candidates go into the room the thread's last run left.
  if (m_vPeaks.empty()) m_vPeaks = engine::Spare<PeakResult>::take();
  cutFeet_.value.clear();
  DetectPeaks(0, 0, 0);
  stepDone("detected");
  detectAtCoarserScales();
  stepDone("coarse scales");
  keepTailsWhole();
  keepRisingFlanksOwn();
  keepSpikesOut();
  dropBaselineCrests();
  stepDone("tails kept whole, rising flanks, spikes and crests");
}

void CPeakProcess::settleTails() {
  if (UpdateTailRanges(true)) {
    const MidNoiseAnchors anchors(*this);
    ClearBaseLines();
    for (int k = 0; k < peakCount(); ++k) ComputePeakAt(k);
    BuildBaseLines(0);
    ComputerArea(false);
    rejectPeaks();
    stepDone("tail ranges again");
  }
  {
    const MidNoiseAnchors anchors(*this);
    widenOnRises();
    stepDone("widened on rises");
  }
  ComputeTailAreas(-1);
}

void CPeakProcess::stepDone(std::string_view step) const {
  if (host_) host_->stepDone(step, *this);
}

void CPeakProcess::keepApexesInside() {
  const float mps = minutesPerSample();
  for (PeakResult& p : m_vPeaks) {
    const int apex = apexIndexOf(p);
    if (p.lStart <= apex && apex <= p.lEnd) continue;
    // A peak whose bounds moved (a rider cut from its tailing peak, a split line taken away)
    // takes its apex from its own samples, above its own baseline piece.
    bool found = false;
    const BaseLine seg = FindBaseLine(p, found);
    const bool positive = p.lPositive != 0;
    int best = p.lStart;
    float bestValue = -std::numeric_limits<float>::infinity();
    for (int i = std::max(p.lStart, 0); i <= p.lEnd && i < sampleCount(); ++i) {
      const float d = (m_vSamples[i] - (found ? seg.valueAt(i) : 0.0f)) * (positive ? 1.0f : -1.0f);
      if (d > bestValue) {
        bestValue = d;
        best = i;
      }
    }
    p.fRetTime = static_cast<float>(best) * mps;
    if (std::isfinite(bestValue)) p.fHeight = std::fabs(bestValue);
    setHalfWidth(p);
  }
}

void CPeakProcess::showSettled() {
  keepApexesInside();
  ShowResults();
}

}  // namespace kv
