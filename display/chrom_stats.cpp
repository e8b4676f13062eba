// Noise and drift, the moving average, the signal-filter settings and the text export.
#include <algorithm>
#include <cmath>

#include "data/engine/numeric.h"
#include "display/chrom_display.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"
#include "display/texts.h"

namespace kv {

using engine::toIntSat;

// Turns a time range in minutes into inclusive sample indices, cut to the samples there are. With
// 0.25 min per sample, 1 to 2 min gives 4 to 8, and with six samples the end becomes 5. The start
// has no upper limit here, so callers compare it with the sample count.
void ChromDisplay::sampleIndexRange(float t1, float t2, int& start, int& end) const {
  const float c = minutesPerSample();
  start = std::max(0, toIntSat(t1 / c));
  end = std::min(toIntSat(t2 / c), sampleCount() - 1);
}

void ChromDisplay::FitBaseline(float t1, float t2) {
  FitLineRange(t1, t2, m_dFitOffset, m_dFitSlope, m_dFitR);
}

// Measures against the line that FitBaseline last stored, so the fit must come first.
double ChromDisplay::PeakToPeakNoise(float t1, float t2) const {
  int s, e;
  sampleIndexRange(t1, t2, s, e);
  if (m_vSamples.empty() || s >= sampleCount()) return 0.0;
  const float c = minutesPerSample();
  // Both extremes start at 0, so the baseline itself counts as a point: residuals that all lie
  // above it are measured from the line.
  double p = 0.0, n = 0.0;
  for (int i = s; i <= e; ++i) {
    const double r = m_vSamples[static_cast<std::size_t>(i)] -
                     (static_cast<double>(c * static_cast<float>(i)) * m_dFitSlope + m_dFitOffset);
    p = std::max(p, r);
    n = std::min(n, r);
  }
  // Dividing by the root turns the vertical spread into a distance perpendicular to the line. A
  // spread of 0.5 with slope 0.75 gives 0.5 / 1.25 = 0.4.
  return (p - n) / std::sqrt(m_dFitSlope * m_dFitSlope + 1.0);
}

double ChromDisplay::RmsNoise6(float t1, float t2) const {
  int s, e;
  sampleIndexRange(t1, t2, s, e);
  if (m_vSamples.empty() || s >= sampleCount()) return 0.0;
  const float c = minutesPerSample();
  double sum = 0.0;
  for (int i = s; i <= e; ++i) {
    const double r = m_vSamples[static_cast<std::size_t>(i)] -
                     (static_cast<double>(c * static_cast<float>(i)) * m_dFitSlope + m_dFitOffset);
    sum += r * r;
  }
  if (e > s) sum /= static_cast<double>(e - s + 1);
  return 6.0 * std::sqrt(sum);
}

// Fits and measures whole windows of width w and averages their noise; a remainder shorter than w
// is left out. A range of 5 with w = 2 uses two windows. The stored fit is overwritten and
// afterwards belongs to the last window.
double ChromDisplay::AverageNoise(float t1, float t2, float w) {
  const int count = toIntSat(w != 0.0f ? (t2 - t1) / w : t2 - t1);
  if (count <= 0) return 0.0;  // a range shorter than one window: empty ranges give 0
  double sum = 0.0;
  for (int k = 0; k < count; ++k) {
    const float a = t1 + static_cast<float>(k) * w;
    const float b = std::min(a + w, t2);
    FitBaseline(a, b);
    sum += PeakToPeakNoise(a, b);
  }
  return sum / count;
}

void ChromDisplay::CreateFilterBuffer() {
  const int t = m_nFilterTime != 0 ? m_nFilterTime : 1000;
  // At least two slots, however short the time: 1000 at a period of 100 gives 10. The period must
  // not be zero.
  m_nFilterLen = std::max(2, t / m_lSamplePeriod);
  m_pFilterBuf.assign(static_cast<std::size_t>(m_nFilterLen), 0.0f);
  m_nFilterPos = 0;
  m_bFilterFull = 0;
}

void ChromDisplay::SetSignalFilter(int on, int plan, int ms) {
  m_bFilter = on;
  m_nFilterPlan = plan;
  // A negative time becomes 0, which CreateFilterBuffer reads as 1000.
  m_nFilterTime = std::max(0, ms);
  if (on && m_pFilterBuf.empty()) CreateFilterBuffer();
}

// The value for position d averages d to d + w - 1, so the result is w shorter than the range. For
// 1, 2, 3, 4, 5 and w = 2 it is 1.5, 2.5, 3.5.
std::vector<float> MovingAverage(const std::vector<float>& samples, int from, int to, int w) {
  std::vector<float> out;
  from = std::max(0, from);
  to = std::min(to, static_cast<int>(samples.size()));
  w = std::max(0, w);
  if (to - w <= from) return out;
  out.reserve(static_cast<std::size_t>(to - w - from));
  if (w == 0) return std::vector<float>(samples.begin() + from, samples.begin() + to);
  // A running sum over the window, renewed now and then so that rounding never builds up.
  double sum = 0.0;
  for (int i = from; i < from + w; ++i) sum += samples[static_cast<std::size_t>(i)];
  for (int d = from; d < to - w; ++d) {
    if ((d - from) % 4096 == 0 && d != from) {
      sum = 0.0;
      for (int i = d; i < d + w; ++i) sum += samples[static_cast<std::size_t>(i)];
    }
    out.push_back(static_cast<float>(sum / w));
    sum += samples[static_cast<std::size_t>(d + w)] - samples[static_cast<std::size_t>(d)];
  }
  return out;
}

std::vector<float> ChromDisplay::MovingAverageOf(int use, int whole, int ms, float start,
                                                 float end) const {
  // Width 0 makes MovingAverage copy the samples, so a filter in use gets at least 1.
  const int w = use ? std::max(1, ms / m_lSamplePeriod) : 0;
  int from = 0, to = sampleCount();
  if (!whole) {
    from = toIntSat(static_cast<double>(start) * 60000.0 / period());
    to = std::min(to, toIntSat(static_cast<double>(end) * 60000.0 / period()));
  }
  return MovingAverage(m_vSamples, from, to, w);
}

std::string ChromDisplay::TextExport() const {
  std::string out;
  if (!m_bScanData) {
    // The unit is held in GBK, so it goes to UTF-8 for formatting and the finished header goes
    // back to GBK.
    out = plat::utf8ToGbk(plat::fmt(txt::display::exportTimeHeader, plat::gbkToUtf8(m_strUnit)));
    const float c = minutesPerSample();
    out.reserve(out.size() + m_vSamples.size() * 20);
    for (std::size_t i = 0; i < m_vSamples.size(); ++i)
      out += plat::fmt("%.4f\t%.4f\r\n", c * static_cast<float>(i), m_vSamples[i]);
  } else {
    out = plat::utf8ToGbk(plat::text(m_strUnit.empty() ? txt::display::exportEnergyHeader
                                                       : txt::display::exportScanHeader));
    for (std::size_t i = 0; i < m_vSamples.size(); ++i) {
      const float lambda = m_fScanEnd - static_cast<float>(i) * m_fScanStep;
      // Values fall from the scan end. One less than a step below the start is still written,
      // raised to the start: with start 200 and step 1, 199.5 prints as 200.00, and 198.5 ends the
      // list.
      if (!(lambda > m_fScanStart - m_fScanStep)) break;
      out += plat::fmt("%.2f\t%.4f\r\n", std::max(lambda, m_fScanStart), m_vSamples[i]);
    }
  }
  return out;
}

bool ChromDisplay::WriteTextFile(const std::string& path) const {
  return plat::fs::writeFileAtomic(path, TextExport());
}

}  // namespace kv
