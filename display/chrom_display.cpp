// The display model: members, coordinate transforms and the data setters.
#include "display/chrom_display.h"

#include <algorithm>
#include <cmath>

#include "data/axis_scale.h"
#include "data/engine/numeric.h"
#include "data/float_math.h"
#include "data/sample_search.h"
#include "display/view_options.h"
#include "plat/core/gbk.h"

namespace kv {

using engine::toIntSat;

namespace {
// Pixel results stay far from the int range so that callers may add margins to them.
constexpr double kPixelLimit = 1.0e7;
int toPixel(double v) { return toIntSat(std::clamp(v, -kPixelLimit, kPixelLimit)); }
// The smallest steps the axes can show (two decimals for X, three for Y); a narrower range is
// drawn at these so that no transform divides by zero.
constexpr float kMinXStep = 0.01f, kMinYStep = 0.001f;
}  // namespace

// The rise per minute times 1000: from sample 0 to 1200 at 50 ms is 60 s, so a rise of 0.5 gives
// 0.5 * 60000 / 60 = 500. A piece of no or negative length gives 0.
double BaselineDrift(const BaseLine& seg, int periodMs) {
  // Seconds as a float: a piece shorter than one second has its drift too.
  const double seconds = (static_cast<double>(seg.lEnd) - seg.lStart) * periodMs / 1000.0;
  if (!(seconds > 0)) return 0.0;
  return (static_cast<double>(seg.fEndValue) - seg.fStartValue) * 60000.0 / seconds;
}

Rect Rect::normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

ChromDisplay::ChromDisplay() {
  m_Param.SetDefaults();
  LoadSettings(0, 0);
}

ChromDisplay::~ChromDisplay() = default;

// The shift is added when values are compared or scaled; the stored samples stay raw. It is 0
// unless a parameter set exists and has UseZero on.
float ChromDisplay::zeroOffset() const {
  return m_pParam && m_pParam->UseZero ? m_pParam->ZeroValue : 0.0f;
}

// Tells where the newest sample lies: -1 below the Y range, 1 above it, 0 inside. A display loaded
// from a file reports 0.
int ChromDisplay::offScale() const {
  if (m_bFromFile || m_vSamples.empty()) return 0;
  const float v = m_vSamples.back() + zeroOffset();
  if (std::isnan(v)) return 0;
  return v < m_fYMin ? -1 : v > m_fYMax ? 1 : 0;
}

// An index outside the data gives the nearest end sample, and an empty buffer gives 0, so callers
// may step past either end.
float ChromDisplay::sampleAtClamped(long long i) const {
  if (m_vSamples.empty()) return 0.0f;
  i = std::clamp<long long>(i, 0, static_cast<long long>(m_vSamples.size()) - 1);
  return m_vSamples[static_cast<std::size_t>(i)];
}

void ChromDisplay::setPlotSize(int w, int h) {
  m_rcPlot = {0, 0, std::max(0, w), std::max(0, h)};
  UpdateScale();
}

// Turns the wanted ranges into whole divisions. The maxima are recomputed from the rounded minimum
// and step, so they can differ from what was set: 0 to 10.04 in 10 divisions becomes a step of
// 1.00 and a maximum of 10.00.
void ChromDisplay::UpdateScale() {
  const int w = plotWidth(), h = plotHeight();
  m_nXDiv = std::max(1, m_nXDiv);
  m_nYDiv = std::max(1, m_nYDiv);
  if (!std::isfinite(m_fXMin)) m_fXMin = 0.0f;
  if (!std::isfinite(m_fYMin)) m_fYMin = 0.0f;
  // The width is cut to a multiple of 10 first: 847 pixels in 10 divisions give 84 each. The floor
  // of 1 keeps later divisions by it valid for an empty plot.
  m_nXPixDiv = std::max(1, (w - w % 10) / m_nXDiv);
  float xs = RoundToDecimals((m_fXMax - m_fXMin) / static_cast<float>(m_nXDiv), 2);
  // Written as a negation so that a NaN step, as well as a reversed range, falls back to the
  // minimum.
  if (!(xs >= kMinXStep)) xs = kMinXStep;
  m_fXStep = xs;
  m_fXMin = RoundToDecimals(m_fXMin, 2);
  m_fXMax = static_cast<float>(m_nXDiv) * m_fXStep + m_fXMin;
  m_nYPixDiv = std::max(1, (h - h % 10) / m_nYDiv);
  float ys = RoundToDecimals((m_fYMax - m_fYMin) / static_cast<float>(m_nYDiv), 3);
  if (!(ys >= kMinYStep)) ys = kMinYStep;
  m_fYStep = ys;
  m_fYMin = RoundToDecimals(m_fYMin, 3);
  m_fYMax = static_cast<float>(m_nYDiv) * m_fYStep + m_fYMin;
  // Last, because it is computed from the new X step and the new pixels per division.
  m_nSamplesPerPixel = GetSamplesPerPixel();
}

// With a step of 1 minute, a 50 ms period and 80 pixels per division, 1200 samples share 80
// pixels: 15 each. The result is at least 1.
int ChromDisplay::GetSamplesPerPixel() const {
  if (m_bScanData) return 1;
  return std::max(1, toIntSat(static_cast<double>(m_fXStep) * 60000.0 / period() /
                              static_cast<double>(std::max(1, m_nXPixDiv))));
}

int ChromDisplay::SampleToX(int i, float xOffset) const {
  const int W = dividedWidth();
  if (m_bScanData) {
    const double span = (static_cast<double>(m_fXMax) - m_fXMin) / m_fScanStep;
    if (!(span > 0)) return 0;
    // A scan is stored from the high wavelength down, so the picture is mirrored: for 200 to 700
    // at step 1, sample 0 lands on the right edge W and sample 500 on 0. Here xOffset is in
    // wavelength units; below it is in seconds.
    const double x =
        W * (span - (static_cast<double>(i) - m_lFirst) - xOffset / m_fScanStep) / span;
    return std::max(0, toPixel(x));
  }
  const double x = (static_cast<double>(m_nXPixDiv) / m_fXStep) *
                   ((static_cast<double>(i) - m_lFirst) * period() / 60000.0 + xOffset / 60.0);
  const int px = toPixel(x);
  // Whatever lies past the right edge collapses to W + 1, one pixel outside. The left side is not
  // cut, so earlier samples give negative pixels.
  return px > W ? W + 1 : px;
}

// Unlike SampleToX(), this does not cut the result to the plot; only the pixel limit applies.
int ChromDisplay::TimeToX(float t, float xOffset) const {
  if (m_bScanData) {
    // The time becomes a sample count, which then runs down from the highest wavelength by one
    // scan step each.
    const double lambda =
        m_fXMax - (static_cast<double>(t) * 60000.0 / period() - m_lFirst) * m_fScanStep;
    const double span = static_cast<double>(m_fXMax) - m_fXMin;
    if (!(span > 0)) return 0;
    return toPixel((lambda - xOffset - m_fXMin) / span * dividedWidth());
  }
  return toPixel(m_nXPixDiv *
                 (static_cast<double>(t) - static_cast<double>(m_lFirst) * period() / 60000.0 +
                  xOffset / 60.0) /
                 m_fXStep);
}

// Y pixels grow downwards from the bottom line: m_fYMin is 0 and higher values are negative. With
// a minimum of 0, 100 per division and 50 pixels per division, 250 gives -125. Only the top is
// cut; values below the minimum come out positive.
int ChromDisplay::ValueToY(float v, float yOffset) const {
  const int y = toPixel(-(static_cast<double>(v) + yOffset - m_fYMin) / m_fYStep * m_nYPixDiv);
  return std::max(y, -dividedHeight());
}

// The reverse of SampleToX(), mirrored again for scans. Half a pixel's worth of samples is added:
// at 15 samples per pixel, pixel 10 gives 150 + 7 plus m_lFirst. The result can lie outside the
// data.
int ChromDisplay::XToSample(int x) const {
  double u;
  if (m_bScanData)
    u = (static_cast<double>(dividedWidth()) - x) * m_fXStep / m_fScanStep / m_nXPixDiv;
  else
    u = static_cast<double>(m_fXStep) * x / m_nXPixDiv * 60000.0 / period();
  return toIntSat(std::ceil(u) + m_nSamplesPerPixel / 2 + static_cast<double>(m_lFirst));
}

// Converts a distance, not a position: add m_fXMin to get a time, as DropComponentMark() does.
float ChromDisplay::XPixelsToValue(int px) const {
  return static_cast<float>(px) * m_fXStep / static_cast<float>(m_nXPixDiv);
}

float ChromDisplay::YPixelsToValue(int px) const {
  return static_cast<float>(px) * m_fYStep / static_cast<float>(m_nYPixDiv);
}

// Both ends belong to a peak, so on a border shared by two the earlier one in the list wins. No
// hit gives -1.
int ChromDisplay::FindPeakAt(int index) const {
  for (std::size_t k = 0; k < m_vPeaks.size(); ++k)
    if (m_vPeaks[k].lStart <= index && index <= m_vPeaks[k].lEnd) return static_cast<int>(k);
  return -1;
}

void ChromDisplay::SelectPeak(int i) {
  m_nSelPeak = i;
  repaint(false);
}

void ChromDisplay::SelectPeakAtX(Point p, int showTip) {
  m_nSelPeak = FindPeakAt(XToSample(p.x));
  m_bPeakTip = showTip;
  if (m_nSelPeak >= 0) repaint(false);
}

// Starts a drag: the first mark whose box, 20 pixels wide and 25 high, holds the point is kept in
// m_nDragComp for DropComponentMark(). A miss leaves that index as it was.
int ChromDisplay::HitComponentMark(Point p) {
  for (std::size_t k = 0; k < m_vCompMarks.size(); ++k) {
    const Point m = m_vCompMarks[k].at;
    if (p.x >= m.x - 10 && p.x < m.x + 10 && p.y >= m.y - 15 && p.y < m.y + 10) {
      m_nDragComp = static_cast<int>(k);
      return 1;
    }
  }
  return 0;
}

// Ends the drag and returns the component row of the mark, or -1 with a time of 0 when none was
// being dragged.
int ChromDisplay::DropComponentMark(Point p, float* t) {
  if (t) *t = 0.0f;
  int row = -1;
  if (m_nDragComp >= 0 && m_nDragComp < static_cast<int>(m_vCompMarks.size())) {
    const float time = m_fXMin + XPixelsToValue(p.x);
    if (t) *t = time;
    row = m_vCompMarks[static_cast<std::size_t>(m_nDragComp)].row;
    // A row outside the component list is still returned, but no retention time is written.
    if (m_pParam && row >= 0 && row < static_cast<int>(m_pParam->Components.size()))
      m_pParam->Components[static_cast<std::size_t>(row)].RetTime = time;
    repaint(false);
  }
  // Cleared on every path, so a second drop without a new hit does nothing.
  m_nDragComp = -1;
  return row;
}

void ChromDisplay::ShowTimeMarkers(int hide) {
  m_bShowMarks = !hide;
  repaint(false);
}

// Splits an offset in seconds into a first sample and the rest. With m_lFirst 600 at 50 ms the
// view starts at 30 s: an offset of 40 returns 0 and leaves 10, while an offset of 12 returns
// sample 360 (18 s) and leaves 0.
int ChromDisplay::GetOverlayStart(float* xOffset) const {
  if (!xOffset || *xOffset == 0.0f || m_lFirst == 0 || m_bScanData) return m_lFirst;
  const float s = static_cast<float>(m_lFirst) * period() / 1000.0f;
  if (*xOffset >= s) {
    *xOffset -= s;
    return 0;
  }
  const float rest = s - *xOffset;
  *xOffset = 0.0f;
  return toIntSat(rest * 1000.0f / period());
}

float ChromDisplay::GetDurationMinutes() const { return durationMinutesOf(m_vSamples); }

// From one minute on, a further minute is added: 12000 samples at 50 ms are 10 minutes and give
// 11. Shorter data keep their exact length, 300 samples giving 0.25. Without samples the right end
// of the axis is used.
float ChromDisplay::durationMinutesOf(const std::vector<float>& samples) const {
  if (samples.empty()) return m_fXMax;
  const float m = static_cast<float>(samples.size()) * period() / 60000.0f;
  const int whole = toIntSat(m);
  return whole > 0 ? static_cast<float>(whole + 1) : m;
}

float ChromDisplay::GetScanStart() const { return scanStartOf(m_vSamples); }

float ChromDisplay::scanStartOf(const std::vector<float>& samples) const {
  if (samples.empty()) return m_fScanStart;
  // N samples span N - 1 steps: 501 samples at step 1 ending at 700 start at 200.
  return m_fScanEnd - static_cast<float>(samples.size() - 1) * m_fScanStep;
}

// The extent of the raw samples, without the zero offset; callers that compare it with the axis
// add the offset themselves.
std::optional<std::pair<float, float>> ChromDisplay::sampleExtent() const {
  float lo = 0.0f, hi = 0.0f;
  if (!pyramid().minMax(m_vSamples, 0, m_vSamples.size(), lo, hi)) return std::nullopt;
  return std::make_pair(lo, hi);
}

// Scans a foreign sample list directly, as the pyramid covers only m_vSamples. NaN and infinite
// values are skipped; a list with nothing else gives none.
std::optional<std::pair<float, float>> ChromDisplay::extentOf(const std::vector<float>& samples) {
  std::optional<std::pair<float, float>> out;
  for (float v : samples) {
    if (!std::isfinite(v)) continue;
    if (!out)
      out.emplace(v, v);
    else {
      out->first = std::min(out->first, v);
      out->second = std::max(out->second, v);
    }
  }
  return out;
}

bool ChromDisplay::showsAllSamples() const {
  if (!m_bScanData && !m_vSamples.empty()) {
    // A hair of slack: the scale rounds the ends to its steps.
    const double end = static_cast<double>(m_vSamples.size()) * period() / 60000.0;
    // For a run of 10 minutes the slack is 0.001 minutes.
    const double slack = 1e-4 * std::max(1.0, end);
    if (m_fXMin > slack || m_fXMax < end - slack) return false;
  }
  const std::optional<std::pair<float, float>> ext = sampleExtent();
  // Without an extent there is nothing that could be cut off.
  if (!ext) return true;
  const float off = zeroOffset();
  return ext->first + off >= m_fYMin && ext->second + off <= m_fYMax;
}

void ChromDisplay::GetValueRange(float* yMax, float* yMin, int fitSecond) const {
  valueRangeOf(m_vSamples, yMax, yMin, fitSecond);
}

void ChromDisplay::valueRangeOf(const std::vector<float>& samples, float* yMax, float* yMin,
                                int fitSecond) const {
  if (!yMax || !yMin) return;
  const std::optional<std::pair<float, float>> ext = extentOf(samples);
  // The outputs keep the caller's values when no finite sample exists.
  if (!ext) return;
  auto [vmin, vmax] = *ext;
  if (fitSecond) {
    vmax = GetSecondPeakValue(vmax);
  }
  vmax += zeroOffset();
  vmin += zeroOffset();
  // Floor plus 1 and ceiling minus 1 lie strictly outside the data, so even a flat signal has a
  // height: a constant 5 gives 4 to 6.
  const float hi = std::floor(vmax) + 1.0f;
  const float lo = std::ceil(vmin) - 1.0f;
  const int step = GetRoundStep(hi - lo);
  *yMax = static_cast<float>(RoundToMultiple(hi, step, true));
  *yMin = static_cast<float>(RoundToMultiple(lo, step, false));
  // Keeps at least a fifth of a step free at each end: with a step of 10, a top of 100 and a
  // maximum of 99 the gap of 1 is below 2, so the top becomes 110.
  if (*yMax - vmax < 0.2f * step) *yMax += static_cast<float>(step);
  if (vmin - *yMin < 0.2f * step) *yMin -= static_cast<float>(step);
}

void ChromDisplay::SetBaselines(const BaseLineMap& b, const DropLineMap& v) {
  m_mapBaseLine = b;
  m_mapVBaseLine = v;
  repaint(true);
}

void ChromDisplay::SetSampleRange(const float* values, int i, int j) {
  const int n = sampleCount();
  if (!values) return;
  // values[0] belongs to sample i and j is exclusive. The clamped start keeps that pairing: for i
  // = -2 copying begins at sample 0 with values[2].
  const int from = std::max(i, 0), to = std::min(j, n);
  // The result panel hands back the samples this display shares with it: nothing to copy then.
  if (values + (from - i) != m_vSamples.data() + from)
    for (int k = from; k < to; ++k) m_vSamples[static_cast<std::size_t>(k)] = values[k - i];
  invalidateSamples();
  repaint(true);
}

void ChromDisplay::SetPeakAt(const PeakResult& p, int i) {
  if (i < 0 || i >= peakCount()) return;
  m_vPeaks[static_cast<std::size_t>(i)] = p;
  SelectPeak(i);
}

void ChromDisplay::SetPeakList(const std::vector<PeakResult>& peaks) {
  m_vPeaks = peaks;
  repaint(true);
}

void ChromDisplay::SetAnalysisRecord(const AnalysisRecord& r) {
  // m_pParam may point to parameters outside m_Record; such a link is left alone.
  const bool usedOwn = m_pParam == &m_Record.Param;
  m_Record = r;
  if (usedOwn) m_pParam = &m_Record.Param;
  repaint(true);
}

void ChromDisplay::SetScanRange(float start, float end, float step) {
  // Sample positions count from m_lFirst, and a full scan begins with its first sample.
  m_lFirst = 0;
  // Records keep the high end as the start; the picture always runs from the lower to the
  // higher wavelength.
  m_fScanStart = std::min(start, end);
  m_fScanEnd = std::max(start, end);
  SetScanStep(step);
  m_fXMin = m_fScanStart;
  m_fXMax = m_fScanEnd;
  UpdateScale();
}

// Zero, negative, NaN and infinite steps become 1, because the scan transforms divide by the step.
void ChromDisplay::SetScanStep(float s) { m_fScanStep = s > 0.0f && std::isfinite(s) ? s : 1.0f; }

void ChromDisplay::GetScanInfo(int* scan, float* start, float* end, float* step) const {
  if (scan) *scan = m_bScanData;
  if (start) *start = m_fScanStart;
  if (end) *end = m_fScanEnd;
  if (step) *step = m_fScanStep;
}

void ChromDisplay::GetRanges(float* xMin, float* xMax, float* yMin, float* yMax, int* zeroFlag,
                             float* zeroOff) const {
  if (xMin) *xMin = m_fXMin;
  if (xMax) *xMax = m_fXMax;
  if (yMin) *yMin = m_fYMin;
  if (yMax) *yMax = m_fYMax;
  if (zeroFlag) *zeroFlag = m_pParam ? m_pParam->UseZero : 0;
  // Reported even while UseZero is off, unlike zeroOffset(); read it together with the flag.
  if (zeroOff) *zeroOff = m_pParam ? m_pParam->ZeroValue : 0.0f;
}

// The maximum may move, since UpdateScale() rebuilds it from the rounded step.
void ChromDisplay::SetYRange(float min, float max) {
  m_fYMin = min;
  m_fYMax = max;
  UpdateScale();
}

void ChromDisplay::SetXDivisions(int n) {
  m_nXDiv = std::max(1, n);
  UpdateScale();
}

void ChromDisplay::SetYDivisions(int n) {
  m_nYDiv = std::max(1, n);
  UpdateScale();
}

void ChromDisplay::SetDetectorCode(const std::string& code) {
  m_strXUnit = code;
  m_bLambdaAxis = code == "108";
}

void ChromDisplay::SetUnit(const std::string& unit) {
  // A lone "C" becomes the one-character degree Celsius sign in GBK; other units are stored as
  // given.
  m_strUnit = unit == "C" ? plat::utf8ToGbk("\u2103") : unit;
  repaint(true);
}

// Moves the X range once the newest sample passes 95 percent of the divided width, and returns
// whether it did. It neither rescales nor repaints; that is left to the caller.
bool ChromDisplay::AutoScroll() {
  if (ChartToolMode != 0 || m_bFromFile || m_bScanData) return false;
  const int n = sampleCount();
  if (SampleToX(n) <= dividedWidth() * 95 / 100) return false;
  const float span = m_fXMax - m_fXMin;
  const int win = toIntSat(static_cast<double>(span) * 60000.0 / period());
  // Close behind, the view moves on by a fifth of its span; further behind, it jumps so that the
  // newest sample is in the middle. For 0 to 10 minutes at 50 ms the limit is 14400: sample 11500
  // gives 2 to 12, sample 20000 gives 11.7 to 21.7.
  if (n < toIntSat(m_lFirst + win * 1.2)) {
    const float d = RoundToDecimals(0.2f * span, 1);
    m_fXMin += d;
    m_fXMax += d;
  } else {
    const float oldMin = m_fXMin;
    m_fXMin = RoundToDecimals(
        static_cast<float>(static_cast<double>(n - win / 2) * period() / 60000.0), 1);
    // Moved by the same rounded amount as the minimum, so the span is kept.
    m_fXMax += m_fXMin - oldMin;
  }
  // Must follow the new minimum, since the transforms measure samples from m_lFirst.
  m_lFirst = toIntSat(static_cast<double>(m_fXMin) * 60000.0 / period());
  return true;
}

// Brings the cached pyramid up to date on access: a new buffer revision rebuilds it, the same
// revision only extends it by appended samples. The cache therefore changes inside a const method.
const MinMaxPyramid& ChromDisplay::pyramid() const {
  if (pyramidRevision_ != m_vSamples.revision()) {
    pyramid_.rebuild(m_vSamples);
    pyramidRevision_ = m_vSamples.revision();
  } else {
    pyramid_.extend(m_vSamples);
  }
  return pyramid_;
}

void ChromDisplay::OnSamplesChanged(int first, int last) {
  CPeakProcess::OnSamplesChanged(first, last);
  invalidateSamples();
}

}  // namespace kv
