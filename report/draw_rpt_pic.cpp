/*
 * Holds a copy of a detector curve with its peaks, baselines and display options, and turns it
 * into a list of drawing operations. The setters or the archive reader fill the object, and ranges
 * left at zero are then worked out from the samples. BuildScene takes one layout from CalcLayout,
 * and the curve, baselines, marks and labels are all placed on it by the same mapping methods, so
 * they line up. The min/max pyramid has to be rebuilt whenever the samples change, because a dense
 * curve is drawn from it.
 */
#include "report/draw_rpt_pic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/axis_scale.h"
#include "data/float_math.h"
#include "data/sample_search.h"
#include "plat/core/format.h"
#include "report/report_records.h"

namespace kv {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGridGrey = 0xC0C0C0;

// A count read from the archive: refused when negative or when its records cannot fit in what
// is left, before anything is allocated.
std::int32_t readCount(plat::ArchiveReader& ar, std::size_t recordBytes) {
  const std::int32_t n = ar.i32();
  // The product is formed in 64 bits, so a huge count cannot wrap to a small size and pass.
  if (n < 0 || static_cast<std::uint64_t>(n) * recordBytes > ar.bytesLeft())
    throw plat::ArchiveError("chromatogram picture: record count beyond the data left");
  return n;
}

// The pen a Windows DC would have: one device pixel at scale 1, s units wide when scaled.
ScenePen scaledPen(int s, int widthAtOne = 0) {
  return ScenePen{ScenePenStyle::Solid, s > 1 ? s * std::max(1, widthAtOne) : widthAtOne, kBlack};
}

// The minor ticks of one division of c units: four sub-steps of c / 5, the remainder spread one
// unit at a time over the first of them. Offsets from the major tick.
std::array<int, 4> minorOffsets(int c) {
  // For c = 13, sub is 2 and rem is 3, giving 3, 6, 9 and 11; the last gap, to 13, is the plain 2.
  const int sub = c / 5;
  int rem = c % 5;
  std::array<int, 4> out{};
  int at = 0;
  for (int& o : out) {
    at += sub + (rem > 0 ? 1 : 0);
    if (rem > 0) --rem;
    o = at;
  }
  return out;
}

}  // namespace

// --- Data ----------------------------------------------------------------------------------------

void CDrawRptPic::SetRanges(float xMin, float xMax, float yMin, float yMax) {
  xMin_ = xMin;
  xMax_ = xMax;
  yMin_ = yMin;
  yMax_ = yMax;
  xDivs_ = GetAxisDivisions(xMax - xMin);
  yDivs_ = GetAxisDivisions(yMax - yMin);
}

void CDrawRptPic::SetYOffset(std::int32_t flag, float offset) {
  yOffsetFlag_ = flag;
  yOffset_ = offset;
}

void CDrawRptPic::SetScanRange(float start, float end, float step) {
  scanStart_ = start;
  scanEnd_ = end;
  scanStep_ = step;
  scanFlag_ = 1;
  // Of the label bits only the height survives. SetOptions replaces the whole mask again, so
  // PeakLabel tests for a scan itself before adding area, content or name.
  labelOptions_ &= LabelHeight;
}

bool CDrawRptPic::SetSamples(const std::vector<float>& samples, std::int32_t period) {
  if (period <= 0) return false;
  samples_ = samples;
  period_ = period;
  // The pyramid must describe the same samples that drawCurve passes to it, so it is rebuilt
  // before anything else can use it.
  pyramid_.rebuild(samples_);
  if (samples_.empty()) return true;
  // A range of 0 to 0 counts as not set. A Y range given earlier is kept, while a scan takes its X
  // range from the wavelengths in any case.
  if (FloatEqual(yMin_, 0) && FloatEqual(yMax_, 0)) AutoYRange(false);
  if (isScan()) {
    xMin_ = scanLow();
    xMax_ = scanHigh();
  } else if (FloatEqual(xMin_, 0) && FloatEqual(xMax_, 0)) {
    xMin_ = 0;
    xMax_ = RunLength();
  }
  return true;
}

void CDrawRptPic::SetBaselines(const BaseLineMap& bySpan, const DropLineMap& byStart) {
  bySpan_ = bySpan;
  byStart_ = byStart;
}

void CDrawRptPic::SetOptions(std::int32_t pictureOptions, std::int32_t labelOptions) {
  picOptions_ = pictureOptions;
  labelOptions_ = labelOptions;
}

float CDrawRptPic::RunLength() const {
  if (period_ <= 0) return 0;
  const double minutes = static_cast<double>(samples_.size()) * period_ / 60000.0;
  // 72000 samples at 50 ms are exactly 60 minutes and give 61; 600 samples are half a minute and
  // give 0.5.
  const double whole = std::floor(minutes);
  return static_cast<float>(whole >= 1 ? whole + 1 : minutes);
}

int CDrawRptPic::apexIndex(const PeakResult& p) const {
  if (period_ <= 0) return -1;
  // Retention time is in minutes and the period in milliseconds: 3.456 min at 50 ms is sample
  // 4147. A result of -1 means there is no such sample, and callers must test for it before
  // indexing.
  const int a = toIntSat(static_cast<double>(p.fRetTime) * 60000.0 / period_);
  return a >= 0 && static_cast<std::size_t>(a) < samples_.size() ? a : -1;
}

void CDrawRptPic::AutoYRange(bool secondPeak) {
  if (samples_.empty()) return;
  float min = samples_.front(), max = samples_.front();
  GetMinMaxInRange(samples_, 0, static_cast<int>(samples_.size()), min, max);
  if (secondPeak) {
    // The first usable peak pushes -9999 into second, and with no usable peak second stays 0. Both
    // values mean there is no second peak, so the top then stays at the sample maximum.
    float highest = -9999.0f, second = 0.0f;
    for (const PeakResult& p : peaks_) {
      const int a = apexIndex(p);
      if (a < 0) continue;
      const float v = samples_[static_cast<std::size_t>(a)];
      if (v > highest) {
        second = highest;
        highest = v;
      } else if (v > second) {
        second = v;
      }
    }
    if (!FloatEqual(second, -9999.0f) && !FloatEqual(second, 0)) max = second;
  }
  // Floor plus one and ceil minus one move strictly past the data even when it is a whole number:
  // a maximum of 98 gives 99, a minimum of 5 gives 4.
  const int top0 = toIntSat(std::floor(static_cast<double>(max)) + 1);
  const int bottom0 = toIntSat(std::ceil(static_cast<double>(min)) - 1);
  const int step = GetRoundStep(static_cast<float>(static_cast<double>(top0) - bottom0));
  double top = RoundToMultiple(static_cast<float>(top0), step, true);
  double bottom = RoundToMultiple(static_cast<float>(bottom0), step, false);
  // Leaves at least a fifth of a step free at both ends. With a step of 10, a top of 100 over a
  // maximum of 98.5 leaves only 1.5, so the top becomes 110.
  if (top - max < 0.2 * step) top += step;
  if (min - bottom < 0.2 * step) bottom -= step;
  yMax_ = static_cast<float>(top);
  yMin_ = static_cast<float>(bottom);
}

void CDrawRptPic::ApplyAxisMode(int mode, float xMin, float xMax, float yMin, float yMax) {
  if (mode == 0 || mode == 1) {
    if (isScan()) {
      // A scan's whole picture is its wavelength range, not a time.
      xMin_ = scanLow();
      xMax_ = scanHigh();
    } else {
      xMin_ = 0;
      xMax_ = RunLength();
    }
    // Without samples the run length is 0; the range is widened to 1 so that the division count is
    // not asked for an empty span.
    if (xMin_ == xMax_) xMax_ = xMin_ + 1;
    // Has to run before yDivs_ is worked out, since it sets the Y range that the count is based
    // on.
    AutoYRange(mode == 1);
    xDivs_ = GetAxisDivisions(xMax_ - xMin_);
    yDivs_ = GetAxisDivisions(yMax_ - yMin_);
  } else {
    // Confirming the dialog with unchanged values returns before the views are redrawn and the
    // document is marked modified.
    if (xMin == xMin_ && xMax == xMax_ && yMin == yMin_ && yMax == yMax_) return;
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
  }
  InvalidateViews();
  setModified();
}

void CDrawRptPic::OnOpen(RptViewLink* view) {
  if (!view) return;
  // Mode 2 with the current ranges is preselected, so accepting the dialog untouched changes
  // nothing.
  AxisChoice axes{2, xMin_, xMax_, yMin_, yMax_};
  if (view->EditPictureAxes(axes))
    ApplyAxisMode(axes.mode, axes.xMin, axes.xMax, axes.yMin, axes.yMax);
}

// Fills only what is still 0 to 0. Unlike SetSamples, it keeps an X range that is already set for
// a scan too, so a stored zoom survives loading.
void CDrawRptPic::fillMissingRanges() {
  if (samples_.empty()) return;
  if (FloatEqual(yMin_, 0) && FloatEqual(yMax_, 0)) AutoYRange(false);
  if (FloatEqual(xMin_, 0) && FloatEqual(xMax_, 0)) {
    xMin_ = isScan() ? scanLow() : 0.0f;
    xMax_ = isScan() ? scanHigh() : RunLength();
  }
}

// --- Archive -------------------------------------------------------------------------------------

void CDrawRptPic::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  // A placeholder's record ends with the base part. The writer stops at the same point, and the
  // field order below must match it exactly.
  if (placeholder() != 0) return;
  period_ = ar.i32();
  picOptions_ = ar.i32();
  labelOptions_ = ar.i32();
  scanFlag_ = ar.i32();
  scanStart_ = ar.f32();
  scanEnd_ = ar.f32();
  scanStep_ = ar.f32();
  yOffsetFlag_ = ar.i32();
  yOffset_ = ar.f32();
  yMin_ = ar.f32();
  yMax_ = ar.f32();
  xMin_ = ar.f32();
  xMax_ = ar.f32();
  samples_.assign(static_cast<std::size_t>(readCount(ar, 4)), 0.0f);
  for (float& v : samples_) v = ar.f32();
  peaks_.assign(static_cast<std::size_t>(readCount(ar, kPeakResultForm)), PeakResult{});
  for (PeakResult& p : peaks_) ReadPeakResult(ar, p);
  bySpan_.clear();
  for (std::int32_t n = readCount(ar, 16); n > 0; --n) {
    BaseLine b;
    ReadBaselineEntry(ar, b);
    // The key is rebuilt from the record, as the writer stores only the values. A repeated pair
    // replaces the entry read before it.
    bySpan_[{b.lStart, b.lEnd}] = b;
  }
  byStart_.clear();
  for (std::int32_t n = readCount(ar, 16); n > 0; --n) {
    BaseLine b;
    ReadBaselineEntry(ar, b);
    byStart_[b.lStart] = b;
  }
  // Ranges that are no finite numbers are none: the picture takes its own, as for a file
  // without ranges.
  if (!std::isfinite(yMin_) || !std::isfinite(yMax_) || !std::isfinite(xMin_) ||
      !std::isfinite(xMax_))
    yMin_ = yMax_ = xMin_ = xMax_ = 0;
  // One bad value discards all three, so a start, end and step from different sources are never
  // mixed.
  if (!std::isfinite(scanStart_) || !std::isfinite(scanEnd_) || !std::isfinite(scanStep_)) {
    scanStart_ = 190.0f;
    scanEnd_ = 700.0f;
    scanStep_ = 1.0f;
  }
  if (!std::isfinite(yOffset_)) yOffset_ = 0;
  // Unit and divisions are not stored.
  unit_ = "mV";
  xDivs_ = yDivs_ = 10;
  // These two come last: filling the ranges needs the samples, the scan values and the ranges
  // after the checks above.
  pyramid_.rebuild(samples_);
  fillMissingRanges();
}

void CDrawRptPic::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  ar.i32(period_);
  ar.i32(picOptions_);
  ar.i32(labelOptions_);
  ar.i32(scanFlag_);
  ar.f32(scanStart_);
  ar.f32(scanEnd_);
  ar.f32(scanStep_);
  ar.i32(yOffsetFlag_);
  ar.f32(yOffset_);
  ar.f32(yMin_);
  ar.f32(yMax_);
  ar.f32(xMin_);
  ar.f32(xMax_);
  ar.i32(static_cast<std::int32_t>(samples_.size()));
  for (float v : samples_) ar.f32(v);
  ar.i32(static_cast<std::int32_t>(peaks_.size()));
  for (const PeakResult& p : peaks_) WritePeakResult(ar, p);
  ar.i32(static_cast<std::int32_t>(bySpan_.size()));
  for (const auto& [key, b] : bySpan_) WriteBaselineEntry(ar, b);
  ar.i32(static_cast<std::int32_t>(byStart_.size()));
  for (const auto& [key, b] : byStart_) WriteBaselineEntry(ar, b);
}

// --- Layout and mapping --------------------------------------------------------------------------

RptPicLayout CDrawRptPic::CalcLayout() const {
  RptPicLayout l;
  l.s = std::max(1, fontScale());
  const int s = l.s;
  const RptRect n = position_.normalized();
  l.width = n.width();
  l.height = n.height();
  // The margins are 60 s left, 20 s right, 10 s above and 40 s below. At s = 1 a 680 by 350
  // picture has a 600 by 300 plot with its bottom at 310.
  l.plotW = l.width - 80 * s;
  l.plotH = l.height - 50 * s;
  l.bottom = 10 * s + l.plotH;
  l.xMin = xMin_;
  l.xMax = xMax_;
  l.yMin = yMin_;
  l.yMax = yMax_;
  // An empty range on either axis replaces both by 0..10 and 0..100, which keeps the steps from
  // becoming zero. The stored ranges are not touched.
  if (FloatEqual(l.xMin, l.xMax) || FloatEqual(l.yMin, l.yMax)) {
    l.xMin = 0;
    l.xMax = 10;
    l.yMin = 0;
    l.yMax = 100.0f;
  }
  const int xd = std::max(1, xDivs_), yd = std::max(1, yDivs_);
  // Cells are whole units, so they can fall short of the frame: a plot 605 wide with 10 divisions
  // has cells of 60 and ends 5 units before the frame.
  l.xCell = l.plotW > 0 ? (l.plotW - l.plotW % 10) / xd : 0;
  l.yCell = l.plotH > 0 ? (l.plotH - l.plotH % 10) / yd : 0;
  l.xStep = (l.xMax - l.xMin) / static_cast<float>(xd);
  l.yStep = (l.yMax - l.yMin) / static_cast<float>(yd);
  // The index of the sample at the window's edge. A scan's samples start at the highest
  // wavelength, so its right edge counts: 700 high, window up to 600, step 1 gives 100. In a time
  // window, 2 minutes at 50 ms gives 2400.
  if (isScan())
    l.startIndex = scanStep_ != 0 ? toIntSat((scanHigh() - l.xMax) / scanStep_) : 0;
  else
    l.startIndex = period_ > 0 ? toIntSat(60000.0 * l.xMin / period_) : 0;
  // Samples per horizontal unit: 5 minutes per division at 50 ms over a 60-unit cell is 100. Scans
  // keep 1 and are drawn point by point.
  if (!isScan() && period_ > 0 && l.xCell > 0)
    l.pointStep = std::max(1, toIntSat(static_cast<double>(l.xStep) * 60000.0 / period_ / l.xCell));
  l.right = 60 * s + l.xCell * xd;
  l.scalable = l.xCell >= 1 && l.yCell >= 1 && std::isfinite(l.xStep) && l.xStep > 0 &&
               std::isfinite(l.yStep) && l.yStep > 0;
  return l;
}

// The x of a sample or a time is worked out whole in floating point and saturated once: a
// sample far outside the window lies far off the picture instead of wrapping around.
int CDrawRptPic::sampleX(const RptPicLayout& l, double i) const {
  const double rel = i - l.startIndex;
  // m is the number of samples across the window, and x runs backwards: with m = 500 over 500
  // units, sample 100 after the start lands at 60 + 400 = 460.
  if (isScan()) {
    const double m = (static_cast<double>(l.xMax) - l.xMin) / scanStep_;
    return toIntSat(60.0 * l.s + static_cast<double>(l.xCell) * xDivisions() * (m - rel) / m);
  }
  return toIntSat(60.0 * l.s + l.xCell / static_cast<double>(l.xStep) * rel * period_ / 60000.0);
}

int CDrawRptPic::timeX(const RptPicLayout& l, double t) const {
  // The time is first turned into a sample number, then into a wavelength counted down from the
  // window's upper end.
  if (isScan()) {
    const double lambda = l.xMax - (t * 60000.0 / period_ - l.startIndex) * scanStep_;
    return toIntSat(60.0 * l.s + (lambda - l.xMin) / (static_cast<double>(l.xMax) - l.xMin) *
                                     xDivisions() * l.xCell);
  }
  // The origin is the start index turned back into minutes (2400 at 50 ms is 2.0), not xMin
  // itself, so it agrees with sampleX.
  return toIntSat(60.0 * l.s + l.xCell * (t - l.startIndex * 0.1 * period_ / 6000.0) / l.xStep);
}

int CDrawRptPic::valueHeight(const RptPicLayout& l, float v) const {
  const double offset = yOffsetFlag_ != 0 ? yOffset_ : 0.0;
  int h = toIntSat((v + offset - l.yMin) / l.yStep * l.yCell);
  // Values past either end are drawn flat along the edge of the scale, the low end one unit above
  // the bottom line. With yMin 0, a step of 10 and cells of 30, a value of 25 gives 75.
  h = std::min(h, l.yCell * std::max(1, yDivs_));
  return std::max(h, 1);
}

int CDrawRptPic::valueY(const RptPicLayout& l, float v) const {
  return l.bottom - valueHeight(l, v);
}

// --- Drawing -------------------------------------------------------------------------------------

Scene CDrawRptPic::BuildScene() const {
  const RptPicLayout l = CalcLayout();
  const int s = l.s;
  Scene sc;
  sc.width = l.width;
  sc.height = l.height;
  // The background and the frame come first because both are filled white and would cover anything
  // drawn earlier.
  sc.fill({0, 0, l.width, l.height}, kWhite);
  sc.frame({60 * s, 10 * s, 60 * s + l.plotW, 10 * s + l.plotH}, scaledPen(s));
  // Too small to place a scale, a sampling period that places no sample: the frame alone.
  if (!l.scalable) return sc;
  drawAxes(sc, l);
  if (picOptions_ & ShowGrid) drawGrid(sc, l);
  if (samples_.empty() || placeholder() != 0 || period_ <= 0) return sc;
  // Written as a negation so that a NaN step is turned away as well as zero, by which sampleX
  // would divide.
  if (isScan() && !(scanStep_ > 0)) return sc;
  drawCurve(sc, l);
  if (picOptions_ & ShowBaselines) drawBaselines(sc, l);
  if (picOptions_ & ShowPeakMarks) drawPeakMarks(sc, l);
  drawPeakLabels(sc, l);
  return sc;
}

void CDrawRptPic::drawAxes(Scene& sc, const RptPicLayout& l) const {
  const int s = l.s;
  const SceneFont font{smallFontSize() * s, 0, false, {}};
  const ScenePen pen = scaledPen(s);
  const int b = l.bottom;
  float v = l.xMin;
  for (int i = 0; i <= xDivs_; ++i) {
    const int x = 60 * s + i * l.xCell;
    // Minor ticks are counted back from each major tick, so the first one has none. On the Y axis
    // they are counted up, so there the last has none.
    if (i > 0)
      for (int o : minorOffsets(l.xCell)) sc.line({x - o, b + s}, {x - o, b + 4 * s}, pen);
    sc.line({x, b + s}, {x, b + 6 * s}, pen);
    sc.text({x - 3 * s, b + 5 * s}, plat::fmtNoNegativeZero("%3.2f", v), font);
    v += l.xStep;
  }
  const int unitX = 60 * s + l.plotW / 2 - 20 * s;
  if (isScan()) {
    // "[Unit:    ]" with a lambda inside the brackets.
    sc.text({unitX, b + 20 * s}, "[Unit:    ]", font);
    sc.text({unitX + 27 * s, b + 20 * s}, "l", SceneFont{12 * s, 0, false, "Symbol"});
  } else {
    sc.text({unitX, b + 20 * s}, "[Unit: min]", font);
  }
  v = l.yMin;
  for (int i = 0; i <= yDivs_; ++i) {
    const int y = b - i * l.yCell;
    if (i < yDivs_)
      for (int o : minorOffsets(l.yCell)) sc.line({59 * s, y - o}, {56 * s, y - o}, pen);
    sc.line({59 * s, y}, {54 * s, y}, pen);
    sc.text({5 * s, y - 4 * s}, plat::fmtNoNegativeZero("%3.3f", v), font);
    v += l.yStep;
  }
  sc.text({50 * s, -2 * s}, plat::fmt("[%s]", unit_), font);
}

void CDrawRptPic::drawGrid(Scene& sc, const RptPicLayout& l) const {
  const int s = l.s;
  const ScenePen dots{ScenePenStyle::GridDots, 0, kGridGrey};
  const int b = l.bottom;
  for (int i = 1; i <= xDivs_; ++i) {
    if (i * l.xCell == l.plotW) break;
    const int x = 60 * s + i * l.xCell;
    sc.line({x, b - yDivs_ * l.yCell + 1}, {x, b - 1}, dots);
  }
  for (int i = 1; i <= yDivs_; ++i) {
    const int y = b - i * l.yCell;
    // Rows go upwards as i grows, so the first one reaching the frame's top edge ends the loop.
    if (y <= 10 * s) break;
    sc.line({60 * s, y}, {59 * s + xDivs_ * l.xCell, y}, dots);
  }
}

void CDrawRptPic::drawCurve(Scene& sc, const RptPicLayout& l) const {
  const int s = l.s;
  const ScenePen pen = scaledPen(s, (picOptions_ & BoldCurve) ? 2 : 0);
  const std::int64_t n = static_cast<std::int64_t>(samples_.size());
  // A window starting before time 0 has a negative start index. Drawing then begins at sample 0,
  // which sampleX still places correctly from the unclamped index.
  const std::int64_t i0 = std::max<std::int64_t>(l.startIndex, 0);
  if (i0 >= n) return;  // the window starts after the last sample
  if (l.pointStep <= 1) {
    ScenePolyline line{{}, pen};
    line.points.push_back({sampleX(l, double(i0)), valueY(l, samples_[std::size_t(i0)])});
    for (std::int64_t i = i0 + 1; i < n; ++i) {
      const int x = sampleX(l, double(i));
      if (x > l.right) break;
      line.points.push_back({x, valueY(l, samples_[std::size_t(i)])});
    }
    sc.ops.emplace_back(std::move(line));
    return;
  }
  // One column per block of pointStep samples: its minimum to its maximum, joined to the
  // column before through the overlap of the two.
  const std::int64_t k = l.pointStep;
  bool first = true;
  int px = 0, pLo = 0, pHi = 0;
  for (std::int64_t j = i0; j < n; j += k) {
    const int x = sampleX(l, double(j));
    if (!first && x > l.right) break;
    float lo = 0, hi = 0;
    pyramid_.minMax(samples_, std::size_t(j), std::size_t(std::min(j + k, n)), lo, hi);
    // Y grows downwards, so yLo is never smaller than yHi.
    const int yLo = valueY(l, lo), yHi = valueY(l, hi);
    if (first) {
      if (yLo != yHi) sc.line({x, yLo}, {x, yHi}, pen);
      first = false;
    } else {
      // A line leaves out its end point, so a flat column would draw nothing; it gets a stroke of
      // s units instead.
      if (yLo != yHi)
        sc.line({x, yLo}, {x, yHi}, pen);
      else
        sc.line({x, yLo}, {x, yLo - s}, pen);
      int p = pLo, q = pHi;
      OverlapRange(p, q, yLo, yHi);
      if (p > q)
        sc.line({px, p}, {x, q}, pen);
      else if (p < q || px > x + 1)
        sc.line({px, q}, {x, p}, pen);
    }
    px = x;
    pLo = yLo;
    pHi = yHi;
  }
}

void CDrawRptPic::drawBaselines(Scene& sc, const RptPicLayout& l) const {
  const ScenePen pen = scaledPen(l.s);
  // Returning true goes on with the next entry, false ends the walk through this map only. A line
  // beginning before the window is skipped whole, not cut.
  auto draw = [&](const BaseLine& b) {
    if (b.lStart < l.startIndex) return true;
    const int xe = sampleX(l, b.lEnd);
    if (xe > l.right) return false;
    sc.line({sampleX(l, b.lStart), valueY(l, b.fStartValue)}, {xe, valueY(l, b.fEndValue)}, pen);
    return true;
  };
  for (const auto& [key, b] : bySpan_)
    if (!draw(b)) break;
  for (const auto& [key, b] : byStart_)
    if (!draw(b)) break;
}

void CDrawRptPic::drawPeakMarks(Scene& sc, const RptPicLayout& l) const {
  const int s = l.s;
  const ScenePen pen = scaledPen(s);
  for (const PeakResult& p : peaks_) {
    // A peak starting at or before the window's first sample loses all its marks, not just the
    // first.
    if (p.lStart <= l.startIndex) continue;
    const int xs = sampleX(l, p.lStart), ys = valueY(l, p.fStartValue);
    sc.line({xs, ys}, {xs, ys + 5 * s}, pen);
    const int xe = sampleX(l, p.lEnd);
    if (xe <= l.right) {
      const int ye = valueY(l, p.fEndValue);
      sc.line({xe, ye}, {xe, ye - 5 * s}, pen);
    }
    const int a = apexIndex(p);
    if (a < 0) continue;  // an apex outside the samples gets no mark
    // The x comes from the exact retention time, while the height is that of the nearest stored
    // sample before or at it.
    const int xa = timeX(l, p.fRetTime);
    if (xa <= l.right) {
      const int ya = valueY(l, samples_[std::size_t(a)]);
      sc.line({xa, ya}, {xa, ya - 5 * s}, pen);
    }
  }
}

plat::gbk CDrawRptPic::PeakLabel(const PeakResult& p) const {
  std::string out;
  const bool scan = isScan();
  if (labelOptions_ & LabelTime) {
    if (scan)
      out += plat::fmt(
          "%.1f ", scanHigh() - double(p.fRetTime) * 60000.0 / std::max(1, period_) * scanStep_);
    else
      out += plat::fmt("%.3f ", p.fRetTime);
    out += ',';
  }
  if ((labelOptions_ & LabelArea) && !scan) out += plat::fmt("%.2f ", p.fArea * 60.0) + ',';
  if (labelOptions_ & LabelHeight) out += plat::fmt("%.1f ", p.fHeight) + ',';
  if ((labelOptions_ & LabelContent) && !scan) out += plat::fmt("%.2f ", p.fContent) + ',';
  if ((labelOptions_ & LabelName) && !scan && !p.name().empty())
    out += plat::fmt("%s ", p.name()) + ',';
  // Each part ends in a comma, so the last byte is a comma that can be overwritten without
  // splitting a GBK character.
  if (!out.empty()) out.back() = ' ';
  return out;
}

void CDrawRptPic::drawPeakLabels(Scene& sc, const RptPicLayout& l) const {
  if (peaks_.empty() || (labelOptions_ & NoLabels)) return;
  const int s = l.s;
  const SceneFont font{smallFontSize() * s, 90, false, {}};
  for (const PeakResult& p : peaks_) {
    const int a = apexIndex(p);
    if (a < 0) continue;
    // sampleX may return a saturated value, so the subtraction is done in 64 bits to avoid
    // overflow.
    const std::int64_t d = std::int64_t{sampleX(l, a)} - 60 * s;
    if (d < 0 || d >= std::int64_t{l.xCell} * xDivs_) continue;
    const plat::gbk label = PeakLabel(p);
    if (label.empty()) continue;
    const int h = valueHeight(l, samples_[std::size_t(a)]);
    const int len = static_cast<int>(label.size());
    // Starts 7 s above the curve point. The text reads upwards and is reckoned at 7 s per byte: at
    // s = 1 a 13-byte label needs 99 units, so a y of 40 is moved down to 99.
    int y = l.plotH - h + 3 * s;
    // Keep the whole label on the picture.
    if (y - 7 * s * len - 8 * s < 0) y = 7 * s * len + 8 * s;
    sc.text({toCoord(d + 55 * s), y}, label, font);
  }
}

}  // namespace kv
