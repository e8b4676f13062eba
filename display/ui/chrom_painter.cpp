/*
 * Paints the chart, its axes, peaks, marks and readout onto a device context from the state of the
 * display control d_. OnDrawChart is the path for the screen and DrawPreview a reduced one for the
 * file preview. Both put the origin at the lower left corner of the plot, so larger values have
 * more negative y. They also set the plot size w_ and h_ and the clip that the drawing steps rely
 * on. Most steps put back the pens, fonts and colours they change. Painting also writes to d_: the
 * component marks for the mouse, and the plot rectangle of a preview.
 */
#include "display/ui/chrom_painter.h"

#include <algorithm>
#include <cmath>

#include "data/engine/numeric.h"
#include "data/float_math.h"
#include "data/sample_search.h"
#include "display/ui/text_fonts.h"
#include "display/view_options.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"
#include "display/texts.h"

namespace kv {

using plat::ui::Dc;
using plat::ui::Pen;

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString qg(const std::string& gbk) { return QString::fromStdString(plat::gbkToUtf8(gbk)); }

// Selects a pen and gives the old one back when it goes out of scope.
class PenScope {
 public:
  // Keeps the pen that was selected before, so scopes may nest as long as they end in reverse
  // order.
  PenScope(Dc& dc, int style, int width, COLORREF c)
      : dc_(dc), old_(dc.selectPen({style, width, c})) {}
  ~PenScope() { dc_.selectPen(old_); }

 private:
  Dc& dc_;
  Pen old_;
};

void line(Dc& dc, int x1, int y1, int x2, int y2) {
  dc.moveTo(x1, y1);
  dc.lineTo(x2, y2);
}

}  // namespace

plat::ui::Font ChromPainter::font(int angle) const {
  return CreateTextFont(qg(d_.m_strFontName), 12, angle);
}

int ChromPainter::OnDrawChart(Dc& dc, int left, int top) {
  w_ = d_.plotWidth();
  h_ = d_.plotHeight();
  const int n = d_.sampleCount();
  // Called for its effect, before anything is drawn: axes and curves must see the same ranges.
  if (d_.AutoScroll()) {
    // The ranges moved; the steps and pixel sizes stay.
  }
  // The axes come before the clip is set, since their ticks and labels lie outside the plot and
  // would be cut away.
  DrawAxes(dc, left, top, true);
  dc.setViewportOrg(left, top + h_);
  dc.fillSolidRect(QRect(0, -h_, w_, h_), d_.m_crBack);
  dc.setClip(QRect(0, -h_, w_, h_));
  DrawGrid(dc, plat::ui::PS_DOT);
  DrawOverlayCurves(dc);
  DrawAnnotations(dc);
  // Overlaid curves and annotations are already drawn at this point, so they show even when the
  // chart has no samples of its own or is scrolled past them.
  if (n == 0 || d_.m_lFirst > n) {
    DrawReadout(dc);
    dc.clearClip();
    dc.setViewportOrg(0, 0);
    return 0;
  }
  const float yOff = d_.zeroOffset();
  // The order decides what covers what: baselines and peak labels lie under the curve, and the
  // selected peak is drawn over it in its own colour.
  DrawBaseLines(dc, 0, yOff);
  DrawPeaks(dc, d_.m_vPeaks, d_.m_vSamples, 90, 0, yOff);
  COLORREF colour = d_.m_crLine;
  if (!d_.m_bFromFile && !d_.m_bRunning && d_.m_lRunEnd == -1) colour = kMonitorColour;
  DrawCurve(dc, d_.m_vSamples, colour, 0, yOff);
  DrawSamplePoints(dc, d_.m_vSamples, colour, 0, yOff);
  DrawSelectedPeak(dc, 0, yOff);
  DrawPeakTip(dc, 0, yOff);
  DrawTimeMarkers(dc);
  DrawOffScaleMark(dc, colour);
  DrawReadout(dc);
  dc.clearClip();
  dc.setViewportOrg(0, 0);
  return 1;
}

// Draws both axes with their labels, taking the top left corner of the plot in the caller's
// coordinates. The origin, colours, font and alignment are restored at the end, so callers must
// set the plot origin themselves afterwards.
void ChromPainter::DrawAxes(Dc& dc, int xOrigin, int yOrigin, bool minorTicks) {
  w_ = d_.plotWidth();
  h_ = d_.plotHeight();
  const QPoint oldOrg = dc.viewportOrg();
  dc.setViewportOrg(xOrigin, h_ + yOrigin);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const COLORREF oldText = dc.setTextColor(0);
  const plat::ui::Font oldFont = dc.selectFont(font());
  const unsigned oldAlign = dc.setTextAlign(plat::ui::TA_LEFT | plat::ui::TA_TOP);
  PenScope pen(dc, plat::ui::PS_SOLID, 1, 0);
  const int W = d_.dividedWidth(), H = d_.dividedHeight();

  // Puts four small ticks between two large ones, working back from the far one. Pixels left over
  // from the division by five go one each to the first steps: a division of 52 gives steps of 11,
  // 11, 10, 10 and ticks at 41, 30, 20 and 10.
  auto minor = [&](int at, int perDiv, bool horizontal) {
    const int qd = perDiv / 5;
    int r = perDiv % 5;
    int p = at;
    for (int k = 0; k < 4; ++k) {
      int step = qd;
      if (r > 0) {
        ++step;
        --r;
      }
      p -= step;
      if (horizontal)
        line(dc, p, 1, p, 4);
      else
        line(dc, -1, -p, -4, -p);
    }
  };
  float v = d_.m_fXMin;
  for (int k = 0; k <= d_.m_nXDiv; ++k) {
    const int x = k * d_.m_nXPixDiv;
    if (minorTicks && x != 0) minor(x, d_.m_nXPixDiv, true);
    line(dc, x, 1, x, 6);
    // The last label takes the end of the range itself, because adding the step repeatedly in
    // float can drift away from it.
    const float label = k == d_.m_nXDiv ? d_.m_fXMax : v;
    dc.textOut(x - 3, 5, q(plat::fmtNoNegativeZero("%3.2f", label)));
    v += d_.m_fXStep;
  }
  line(dc, 0, 0, W, 0);
  if (d_.m_bLambdaAxis)
    DrawLambdaUnitLabel(dc, w_ / 2 - 20, 18);
  else
    dc.textOut(w_ / 2 - 20, 18, q(plat::fmt("[Unit: %s]", plat::gbkToUtf8(d_.m_strXUnit))));

  v = d_.m_fYMin;
  for (int k = 0; k <= d_.m_nYDiv; ++k) {
    // y is negative upwards, but the helper expects a positive distance and turns the sign itself,
    // hence the -y in the call.
    const int y = -k * d_.m_nYPixDiv;
    if (minorTicks && y != 0) minor(-y, d_.m_nYPixDiv, false);
    line(dc, -1, y, -6, y);
    const float label = k == d_.m_nYDiv ? d_.m_fYMax : v;
    dc.textOut(-45, y - 4, q(plat::fmtNoNegativeZero("%.3f", label)));
    v += d_.m_fYStep;
  }
  line(dc, -1, 0, -1, -H);
  if (!d_.m_strUnit.empty()) dc.textOut(-10, -h_ - 13, qg("[" + d_.m_strUnit + "]"));

  dc.setTextAlign(oldAlign);
  dc.selectFont(oldFont);
  dc.setTextColor(oldText);
  dc.setBkMode(oldBk);
  dc.setViewportOrg(oldOrg.x(), oldOrg.y());
}

void ChromPainter::DrawGrid(Dc& dc, int penStyle) {
  if (!TestViewOption(viewopt::Grid)) return;
  PenScope pen(dc, penStyle, 1, d_.m_crGrid);
  const int W = d_.dividedWidth(), H = d_.dividedHeight();
  for (int k = 1; k <= d_.m_nXDiv; ++k) line(dc, k * d_.m_nXPixDiv, 0, k * d_.m_nXPixDiv, -H);
  for (int k = 1; k <= d_.m_nYDiv; ++k) line(dc, 0, -k * d_.m_nYPixDiv, W, -k * d_.m_nYPixDiv);
}

void ChromPainter::DrawBaseLines(Dc& dc, float xOffset, float yOffset) {
  DrawBaseLines(dc, d_.m_mapBaseLine, d_.m_mapVBaseLine, xOffset, yOffset);
}

void ChromPainter::DrawBaseLines(Dc& dc, const BaseLineMap& baseLines, const DropLineMap& dropLines,
                                 float xOffset, float yOffset) {
  if (!TestViewOption(viewopt::Baseline)) return;
  PenScope pen(dc, plat::ui::PS_SOLID, 1, d_.m_crBase);
  const int W = d_.dividedWidth();
  const int first = std::max(d_.m_lFirst, 0);
  auto draw = [&](const BaseLine& b) {
    line(dc, d_.SampleToX(b.lStart, xOffset), d_.ValueToY(b.fStartValue, yOffset),
         d_.SampleToX(b.lEnd, xOffset), d_.ValueToY(b.fEndValue, yOffset));
  };
  // The last sample of lo..hi drawn inside the plot, where lo is and hi is not.
  auto lastInside = [&](int lo, int hi) {
    // Bisection that keeps lo inside and hi outside until they are neighbours, which needs x to
    // grow with the sample number. With 0..100 and sample 37 the last one inside, lo and hi go
    // through 0..50, 25..50, 37..50, 37..43, 37..40 and 37..38, and 37 is returned.
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      (d_.SampleToX(mid, xOffset) > W ? hi : lo) = mid;
    }
    return lo;
  };
  // A piece that runs past either edge of the plot is cut there, at its own level: left out
  // whole, a zoomed view showed no baseline under a peak whose piece began left of it; drawn to
  // the edge at its far end's level, it showed the piece climbing faster than the peak's.
  for (const auto& [key, b] : baseLines) {
    // Pieces that end before the first shown sample are skipped. The break below relies on the map
    // giving the pieces in rising order of their start.
    if (b.lEnd < first) continue;
    const int from = std::max(b.lStart, first);
    if (d_.SampleToX(from, xOffset) > W) break;
    const int to = d_.SampleToX(b.lEnd, xOffset) > W ? lastInside(from, b.lEnd) : b.lEnd;
    // An end that was not cut keeps its stored value; a cut end takes the level of the piece at
    // the cut, so the slope stays the same.
    draw(BaseLine{from, to, from == b.lStart ? b.fStartValue : b.valueAt(from),
                  to == b.lEnd ? b.fEndValue : b.valueAt(to)});
  }
  // Drop lines are not cut: one that starts outside the shown samples is left out whole.
  for (const auto& [key, b] : dropLines) {
    if (b.lStart < first) continue;
    if (d_.SampleToX(b.lStart, xOffset) > W) break;
    draw(b);
  }
}

void ChromPainter::DrawCurve(Dc& dc, const std::vector<float>& samples, COLORREF colour,
                             float xOffset, float yOffset, const MinMaxPyramid* pyramid) {
  if (samples.empty()) return;
  PenScope pen(dc, plat::ui::PS_SOLID, 1, colour);
  DrawCurveRange(dc, samples, std::max(d_.m_lFirst, 0), static_cast<int>(samples.size()), true,
                 xOffset, yOffset, pyramid);
}

// Draws the samples from up to but not including to, and nothing at all when the range does not
// fit the samples. Without a pyramid from the caller, the chart's own is used, but only if samples
// is the chart's own vector, recognised by its address: a pyramid answers only for the data it was
// built from. Other vectors are searched column by column.
void ChromPainter::DrawCurveRange(Dc& dc, const std::vector<float>& samples, int from, int to,
                                  bool marking, float xOffset, float yOffset,
                                  const MinMaxPyramid* pyramid) {
  const int n = static_cast<int>(samples.size());
  if (from < 0 || from >= n || to > n || from >= to) return;
  const int W = d_.dividedWidth();
  const int runEnd = marking && d_.m_lRunEnd != -1 ? d_.m_lRunEnd : -1;
  const Pen callerPen = dc.pen();
  bool switched = false;
  auto markAt = [&](int i) {
    // Changes the pen once, at the first point on or after the run's end. With several samples per
    // pixel only column starts are tested: with columns of 10 from sample 0 and an end at 25,
    // column 20 keeps its colour and column 30 is the first to change.
    if (runEnd >= 0 && !switched && i >= runEnd) {
      dc.selectPen({plat::ui::PS_SOLID, 1, kMonitorColour});
      switched = true;
    }
  };
  const int s = std::max(1, d_.m_nSamplesPerPixel);
  if (s == 1) {
    dc.moveTo(d_.SampleToX(from, xOffset), d_.ValueToY(samples[from], yOffset));
    for (int i = from + 1; i < to; ++i) {
      const int x = d_.SampleToX(i, xOffset);
      markAt(i);
      dc.lineTo(x, d_.ValueToY(samples[static_cast<std::size_t>(i)], yOffset));
      // Tested after the line is drawn, so the segment that crosses the right edge still appears
      // and the clip cuts it.
      if (x > W) break;
    }
  } else {
    // Pixel columns of s samples: the extremes from the pyramid, a vertical line between them
    // and a line joining the middle values of neighbouring columns.
    if (!pyramid && &samples == &d_.m_vSamples.vec()) pyramid = &d_.pyramid();
    int prevX = 0, p1 = 0, p2 = 0;
    bool first = true;
    for (int a = from; a < to; a += s) {
      const int b = std::min(a + s, to);
      const int x = d_.SampleToX(a, xOffset);
      if (x > W) break;
      float lo, hi;
      if (pyramid) {
        if (!pyramid->minMax(samples, static_cast<std::size_t>(a), static_cast<std::size_t>(b), lo,
                             hi)) {
          first = true;  // a column of a damaged file without a single finite value: a gap
          continue;
        }
      } else if (!GetMinMaxInRange(samples, a, b, lo, hi)) {
        break;
      }
      markAt(a);
      int y1 = d_.ValueToY(lo, yOffset), y2 = d_.ValueToY(hi, yOffset);
      // A flat column would have no height, so it gets a line one pixel long. At the start or
      // after a gap it draws nothing itself and only serves as the start of the next joining line.
      if (y1 == y2) {
        if (!first) line(dc, x, y1, x, y1 - 1);
      } else {
        line(dc, x, y1, x, y2);
      }
      if (!first) {
        // Copies of the previous column's ends are handed over, and their order afterwards tells
        // which way to join the columns. When they come back equal no joining line is drawn.
        int c1 = p1, c2 = p2;
        OverlapRange(c1, c2, y1, y2);
        if (c2 < c1)
          line(dc, prevX, c1, x, c2);
        else if (c1 < c2)
          line(dc, prevX, c2, x, c1);
      }
      prevX = x;
      p1 = y1;
      p2 = y2;
      first = false;
    }
  }
  // The pen changed here is not known to the caller's scope, so it is put back before returning.
  if (switched) dc.selectPen(callerPen);
}

void ChromPainter::DrawSamplePoints(Dc& dc, const std::vector<float>& samples, COLORREF colour,
                                    float xOffset, float yOffset) {
  // Circles are drawn only while each sample has a pixel of its own; from two samples per pixel on
  // they would run together.
  if (!TestViewOption(viewopt::SamplePoints) || samples.empty() || d_.m_nSamplesPerPixel >= 2)
    return;
  PenScope pen(dc, plat::ui::PS_SOLID, 1, colour);
  const plat::ui::Brush oldBrush = dc.selectBrush({true, 0});
  const int W = d_.dividedWidth();
  for (std::size_t i = static_cast<std::size_t>(std::max(d_.m_lFirst, 0)); i < samples.size();
       ++i) {
    const int x = d_.SampleToX(static_cast<int>(i), xOffset);
    if (x > W) break;
    const int y = d_.ValueToY(samples[i], yOffset);
    dc.ellipse(x - 2, y - 2, x + 2, y + 2);
  }
  dc.selectBrush(oldBrush);
}

// Builds the label in GBK, as peak names are stored, and converts it once at the end. Each part
// ends in a comma and the last comma is removed: number, time and height give "(2) 3.417,12.50 ".
// With every option off the label is empty.
QString ChromPainter::peakLabel(const PeakResult& p, int k) const {
  std::string s;
  if (TestViewOption(viewopt::PeakNumber)) s += plat::fmt("(%d) ", k);
  if (TestViewOption(viewopt::RetTime)) {
    if (!d_.m_bScanData) {
      s += plat::fmt("%.3f,", p.fRetTime);
    } else {
      // The time is turned into a sample number and counted down from the end of the scan. At a
      // period of 100 ms, 0.1 min is sample 60; with a scan end of 400 and a step of 1 the label
      // reads 340.
      const float lambda = d_.m_fScanEnd - p.fRetTime * 60000.0f / d_.period() * d_.m_fScanStep;
      s += d_.m_fScanStep >= 1.0f ? plat::fmt("%d,", RoundToInt(lambda))
                                  : plat::fmt("%.2f,", lambda);
    }
  }
  if (TestViewOption(viewopt::CompName) && !d_.m_bScanData)
    s += plat::fmt("%s ,", plat::getField(p.szName));
  if (TestViewOption(viewopt::PeakHeight)) s += plat::fmt("%.2f ,", p.fHeight);
  if (!s.empty() && s.back() == ',') s.pop_back();
  return qg(s);
}

void ChromPainter::DrawPeaks(Dc& dc, const std::vector<PeakResult>& peaks,
                             const std::vector<float>& samples, int angle, float xOffset,
                             float yOffset) {
  if (peaks.empty() || samples.empty() || TestViewOption(viewopt::NoPeakInfo)) return;
  PenScope pen(dc, plat::ui::PS_SOLID, 1, d_.m_crPeakText);
  const plat::ui::Font oldFont = dc.selectFont(font(angle));
  const COLORREF oldText = dc.setTextColor(d_.m_crPeakText);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const int W = d_.dividedWidth(), H = d_.dividedHeight();
  // The apex is clamped to the samples given, because the peaks may reach beyond them. The test
  // for empty samples above keeps last from becoming -1.
  const long long last = static_cast<long long>(samples.size()) - 1;
  auto apexValue = [&](const PeakResult& p) {
    const long long i = std::clamp<long long>(d_.apexIndexOf(p), 0, last);
    return samples[static_cast<std::size_t>(i)];
  };
  int k = 0;
  for (const PeakResult& p : peaks) {
    // Counted before any peak is skipped, so a label shows the peak's place in the list even when
    // earlier peaks are out of view.
    ++k;
    if (TestViewOption(viewopt::StartEndMarks) && p.lStart > d_.m_lFirst) {
      const int xs = d_.SampleToX(p.lStart, xOffset);
      const int ys = d_.ValueToY(p.fStartValue, yOffset);
      line(dc, xs, ys, xs, ys + 5);
      const int xe = d_.SampleToX(p.lEnd, xOffset);
      if (xe <= W) {
        const int ye = d_.ValueToY(p.fEndValue, yOffset);
        line(dc, xe, ye, xe, ye - 5);
      }
      const int xa = d_.TimeToX(p.fRetTime, xOffset);
      if (xa >= 0 && xa < W) {
        const int ya = d_.ValueToY(apexValue(p), yOffset);
        line(dc, xa, ya, xa, ya - 5);
      }
    }
    const int x = d_.TimeToX(p.fRetTime, xOffset);
    if (x < 0) continue;
    if (x > W) {
      // For a time run the first peak past the right edge ends the loop, which relies on rising
      // times; for scan data the remaining peaks are still tested.
      if (d_.m_bScanData) continue;
      break;
    }
    int y = d_.ValueToY(apexValue(p), yOffset);
    const QString label = peakLabel(p, k);
    const int len = static_cast<int>(label.size());
    // Upright text runs upwards at an estimated 6 pixels a character. In a plot 300 high, a label
    // of 20 characters at y = -250 would reach about -377, so y is moved down to -H + 120, which
    // is -180 when H is also 300.
    if (h_ < 6 * len - y + 7) y = -H + 6 * len;
    dc.textOut(x - 5, y - 7, label);
  }
  dc.setBkMode(oldBk);
  dc.setTextColor(oldText);
  dc.selectFont(oldFont);
}

void ChromPainter::DrawSelectedPeak(Dc& dc, float xOffset, float yOffset) {
  const int k = d_.m_nSelPeak;
  if (k < 0 || k >= d_.peakCount() || d_.m_vSamples.empty()) return;
  PenScope pen(dc, plat::ui::PS_SOLID, 1, d_.m_crSelPeak);
  const PeakResult& p = d_.m_vPeaks[static_cast<std::size_t>(k)];
  const int n = d_.sampleCount();
  int from = std::clamp(p.lStart, 0, n - 1);
  int to = p.lEnd;
  // The highlight stops where the next peak starts, so where two peaks overlap only the selected
  // one's own part is marked.
  if (k + 1 < d_.peakCount())
    to = std::min(to, d_.m_vPeaks[static_cast<std::size_t>(k) + 1].lStart);
  const int first = std::max(d_.m_lFirst, 0);
  const int s = std::max(1, d_.m_nSamplesPerPixel);
  // Moves the start back onto the column grid of the main curve, so that the highlight covers the
  // same pixels. With the first sample at 100 and 8 samples per pixel, 117 becomes 116.
  if (s > 1 && from >= first) from -= (from - first) % s;
  // The end is exclusive, hence the + 1 to include the peak's last sample. Marking is off, so the
  // highlight keeps its colour beyond the run's end.
  DrawCurveRange(dc, d_.m_vSamples, std::max(from, first), std::clamp(to + 1, 0, n), false, xOffset,
                 yOffset);
}

void ChromPainter::DrawPeakTip(Dc& dc, float xOffset, float yOffset) {
  const int k = d_.m_nSelPeak;
  if (!d_.m_bPeakTip || k < 0 || k >= d_.peakCount()) return;
  const PeakResult& p = d_.m_vPeaks[static_cast<std::size_t>(k)];
  const COLORREF oldText = dc.setTextColor(0xFF0000);
  const int W = d_.dividedWidth();
  int x = d_.TimeToX(p.fRetTime, xOffset);
  int y = 0;
  // With the apex left of the plot y stays 0, and the box falls below the lower edge, where the
  // clip hides it. Otherwise x is held at W - 200, room for the gap of 30 and the width of 170,
  // and a box that would cross the lower edge is raised to -60.
  if (x >= 0) {
    x = std::min(x, W - 200);
    y = d_.ValueToY(d_.sampleAtClamped(d_.apexIndexOf(p)), yOffset);
    if (y + 40 > 0) y = -60;
  }
  bool found = false;
  const BaseLine seg = d_.FindBaseLine(p, found);
  const double drift = found ? BaselineDrift(seg, d_.GetSamplingValue()) : 0.0;
  const QRect box(x + 30, y, 170, 40);
  dc.fillSolidRect(box, plat::ui::syscolor::Shadow);
  QRect inner = box.adjusted(2, 2, -2, -2);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const plat::ui::Font oldFont = dc.selectFont(font());
  dc.drawText(
      q(plat::fmt(txt::display::noiseReadout, static_cast<double>(p.fHeight) * 1000.0, drift)),
      inner, plat::ui::DT_LEFT);
  dc.selectFont(oldFont);
  dc.setBkMode(oldBk);
  dc.setTextColor(oldText);
}

void ChromPainter::DrawTimeMarkers(Dc& dc) {
  if (!d_.m_bShowMarks || (d_.m_lT1 == -1 && d_.m_lT2 == -1)) return;
  PenScope pen(dc, plat::ui::PS_DASH, 1, 0x008000);
  const plat::ui::Font oldFont = dc.selectFont(font(90));
  const COLORREF oldText = dc.setTextColor(0x008000);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const int H = d_.dividedHeight();
  const int marks[2] = {d_.m_lT1, d_.m_lT2};
  for (int m = 0; m < 2; ++m) {
    if (marks[m] == -1) continue;
    const int x = d_.SampleToX(marks[m], 0);
    line(dc, x, 0, x, -H);
    // Sample number times the period in milliseconds, in minutes: sample 600 at 100 ms is 1.000.
    const double t = static_cast<double>(marks[m]) * d_.period() / 60000.0;
    dc.textOut(x + 5, -H + 50, q(plat::fmt(m == 0 ? "T1 %.3f" : "T2 %.3f", t)));
  }
  dc.setBkMode(oldBk);
  dc.setTextColor(oldText);
  dc.selectFont(oldFont);
}

void ChromPainter::DrawOffScaleMark(Dc& dc, COLORREF colour) {
  const int side = d_.offScale();
  if (side == 0) return;
  constexpr int kHalf = 6, kDepth = 12;
  const int W = d_.dividedWidth(), H = d_.dividedHeight();
  // Keeps the whole arrow inside the plot. The inner max keeps the limits in order when the plot
  // is narrower than 12 pixels, as clamp requires.
  const int x = std::clamp(d_.SampleToX(d_.sampleCount() - 1), kHalf, std::max(kHalf, W - kHalf));
  // Above the range the arrow points up from the top edge, below it down to the bottom edge.
  const int tip = side > 0 ? -H + 1 : -1;
  const int base = side > 0 ? tip + kDepth : tip - kDepth;
  const Pen oldPen = dc.selectPen({plat::ui::PS_SOLID, 1, colour});
  const plat::ui::Brush oldBrush = dc.selectBrush({.color = colour});
  dc.polygon({{x, tip}, {x - kHalf, base}, {x + kHalf, base}});
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const plat::ui::Font oldFont = dc.selectFont(font());
  const COLORREF oldText = dc.setTextColor(colour);
  const QString words = q(plat::text(txt::display::offScale));
  const QSize extent = dc.textExtent(words);
  // Beside the arrow, on the side the plot has room; inside the edge the arrow points at.
  const int after = x + kHalf + 4;
  // With W = 500, the arrow at 494 and a text 40 wide, the text would start at 504 and not fit, so
  // it goes to the left, at 444.
  const int textX = after + extent.width() <= W ? after : x - kHalf - 4 - extent.width();
  dc.textOut(textX, side > 0 ? tip + 1 : tip - 1 - extent.height(), words);
  dc.setTextColor(oldText);
  dc.selectFont(oldFont);
  dc.setBkMode(oldBk);
}

void ChromPainter::DrawReadout(Dc& dc) {
  if (!d_.m_bShowReadout || d_.m_vSamples.empty()) return;
  const int n = d_.sampleCount();
  // ZeroValue is added back when parameters are attached, so the number shown can differ from the
  // stored sample that the curve is drawn from.
  const float value = d_.m_vSamples.back() + (d_.m_pParam ? d_.m_pParam->ZeroValue : 0.0f);
  const std::string unit = plat::gbkToUtf8(d_.m_strUnit);
  const std::string v = plat::fmtNoNegativeZero("%.3f", value);
  std::string text;
  // The first sample counts as position 0, so the last one is n - 1 steps on: 601 samples at 100
  // ms read 1.000 min.
  if (d_.m_bScanData)
    text = plat::fmt(" %.2f nm  %s %s", d_.m_fScanEnd - static_cast<float>(n - 1) * d_.m_fScanStep,
                     v, unit);
  else
    text =
        plat::fmt(" %.3f min  %s %s", static_cast<double>(n - 1) * d_.period() / 60000.0, v, unit);
  const QString s = q(text);
  const int L = static_cast<int>(s.size());
  // Right-aligned by an estimate of 7.5 pixels a character, not by measuring: 20 characters in a
  // plot 600 wide start at 450.
  const int x = engine::toIntSat(w_ - 7.5 * L);
  const int H = d_.dividedHeight();
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const plat::ui::Font oldFont = dc.selectFont(font());
  const COLORREF oldText = dc.setTextColor(0);
  dc.textOut(x, -H + 7, s);
  if (!d_.m_strCaption.empty()) dc.textOut(x, -H + 32, qg(d_.m_strCaption));
  if (d_.m_bOverload) {
    dc.setTextColor(0x0000FF);
    dc.textOut(x - 40, 7 - h_, q(plat::text(txt::display::overload)));
  }
  dc.setTextColor(oldText);
  dc.selectFont(oldFont);
  dc.setBkMode(oldBk);
}

void ChromPainter::DrawAnnotations(Dc& dc) {
  // A wavelength programme takes the place of the component marks; the two are never drawn
  // together.
  if (d_.m_nWaveSteps != 0)
    DrawWaveProgram(dc);
  else
    DrawPeakInfo(dc);
}

void ChromPainter::DrawPeakInfo(Dc& dc) {
  if (!TestViewOption(viewopt::CompTable) || !d_.m_pParam || d_.m_pParam->Components.empty())
    return;
  // The marks are rebuilt with the drawing, so the mouse finds them where they were last painted.
  // Each keeps its row number in the component table, since rows left of the range are skipped and
  // the two lists need not line up.
  d_.m_vCompMarks.clear();
  PenScope pen(dc, plat::ui::PS_SOLID, 1, 0xFF00FF);
  const plat::ui::Font oldFont = dc.selectFont(font(90));
  const COLORREF oldText = dc.setTextColor(0xFF00FF);
  const int oldBk = dc.setBkMode(plat::ui::TRANSPARENT);
  const int y0 = d_.ValueToY(d_.m_fYMin, 0), y1 = y0 - 10;
  const auto& rows = d_.m_pParam->Components;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const float t = rows[r].RetTime;
    if (t < d_.m_fXMin) continue;
    // Ending here relies on the component rows being in rising order of time.
    if (t > d_.m_fXMax) break;
    const int x = d_.TimeToX(t, 0);
    line(dc, x, y0, x, y1);
    // Kept in plot coordinates with the origin at the top-left corner, as the mouse sees them.
    d_.m_vCompMarks.push_back({{x, y0 + h_}, static_cast<int>(r)});
    dc.textOut(x - 5, y1 - 2, qg(plat::getField(rows[r].CompName)));
  }
  d_.m_nDragComp = -1;
  dc.setBkMode(oldBk);
  dc.setTextColor(oldText);
  dc.selectFont(oldFont);
}

void ChromPainter::DrawWaveProgram(Dc& dc) {
  if (!d_.m_pWaveSteps || d_.m_nWaveSteps <= 0) return;
  const int W = d_.dividedWidth(), H = d_.dividedHeight();
  const double span = static_cast<double>(d_.m_fXMax) - d_.m_fXMin;
  // Written this way round so that a NaN range is refused as well as an empty or inverted one,
  // before the division by span.
  if (!(span > 0)) return;
  const double now = static_cast<double>(d_.sampleCount()) * d_.period() / 60000.0;
  auto xOf = [&](double t) { return engine::toIntSat((t - d_.m_fXMin) / span * W); };
  // The scale is fixed, whatever the y axis shows: 150 lies on the lower edge and 750 on the
  // upper, so 450 in a plot 300 high is at -150.
  auto yOf = [&](double lambda) { return engine::toIntSat(-(lambda - 150.0) / 600.0 * H); };
  const Pen old = dc.selectPen({plat::ui::PS_SOLID, 2, 0xB4B4B4});
  bool thick = true;
  double T = 0;
  int prevX = xOf(0);
  for (int k = 0; k < d_.m_nWaveSteps; ++k) {
    const WaveProgStep& st = d_.m_pWaveSteps[k];
    T += st.StepTime;
    double t = T / 60.0;
    // Decided before the time is limited to the shown range. With steps ending at 60 s and 180 s
    // and a run of 2 min, the first is thick throughout, and the second is thick up to 2 min and
    // thin from there to 3.
    const bool passesNow = thick && t > now;
    if (t < d_.m_fXMin)
      t = d_.m_fXMin;
    else if (!passesNow && t > d_.m_fXMax)
      t = d_.m_fXMax;
    const int y = yOf(st.StepWavelength);
    // Only the first step moves the pen; each later one draws the upright joint from the previous
    // level, which gives the stair shape.
    if (k == 0)
      dc.moveTo(prevX, y);
    else
      dc.lineTo(prevX, y);
    const int x = xOf(t);
    if (passesNow) {
      dc.lineTo(xOf(now), y);
      dc.selectPen({plat::ui::PS_SOLID, 1, 0xB4B4B4});
      thick = false;
    }
    dc.lineTo(x, y);
    prevX = x;
  }
  dc.selectPen(old);
}

int ChromPainter::DrawPreview(Dc& dc, int w, int h) {
  // Leaves 60 pixels of the width and 30 of the height for labels, and never goes below 0 on a
  // tiny area. The rectangle is written into the control itself and stays there after the preview,
  // so the scale must be updated before w_ and h_ are read.
  d_.m_rcPlot = {0, 0, std::max(0, w - 60), std::max(0, h - 30)};
  d_.UpdateScale();
  w_ = d_.plotWidth();
  h_ = d_.plotHeight();
  dc.fillSolidRect(QRect(0, 0, w, h), d_.m_crBack);
  DrawAxes(dc, 50, 15, false);
  dc.frameRect(QRect(50, 15, w_, h_), 0);
  // DrawAxes has restored the origin, so it is set here for the grid and the curve.
  dc.setViewportOrg(50, 15 + h_);
  dc.setClip(QRect(0, -h_, w_, h_));
  DrawGrid(dc, plat::ui::PS_SOLID);
  DrawCurve(dc, d_.m_vSamples, d_.m_crLine, 0, d_.zeroOffset());
  dc.clearClip();
  dc.setViewportOrg(0, 0);
  return 1;
}

}  // namespace kv
