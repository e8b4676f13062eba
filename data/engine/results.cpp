// Identification by retention-time windows, quantitation by the method's quantitation method with
// the unit conversion, and the system-evaluation figures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/engine/component_windows.h"
#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"
#include "data/float_math.h"
#include "data/units.h"

namespace kv {

using engine::toIntSat;

namespace {

std::string_view rowName(const ComponentRow& row) {
  return {row.CompName, strnlen(row.CompName, sizeof row.CompName)};
}

void clearIdentity(PeakResult& p) {
  p.setName("");
  p.fFactor1 = 1.0f;
  p.fFactor2 = 0.0f;
}

// Factors of the concentration units, of the sample-amount units and of the volume units; a unit
// outside its table has no factor.
std::optional<double> concFactor(int unit) {
  static constexpr double kConc[kConcUnitCount] = {0.01, 1.0,  0.01,  0.001, 0.001, 1e-6, 0.001,
                                                   1e-6, 1e-6, 0.001, 1e-6,  0.001, 1e-6, 1e-9};
  if (unit < 0 || unit >= kConcUnitCount) return std::nullopt;
  return kConc[unit];
}
std::optional<double> sampleUnitFactor(int unit) {
  static constexpr double k[] = {0.001, 1.0, 1e-6};  // mg, g, ug
  if (unit < 0 || unit > 2) return std::nullopt;
  return k[unit];
}
std::optional<double> volumeUnitFactor(int unit) {
  static constexpr double k[] = {0.001, 1.0, 1000.0};  // mL, L, m3
  if (unit < 0 || unit > 2) return std::nullopt;
  return k[unit];
}

enum class UnitClass { perVolume, mass, fraction, none };
UnitClass classOf(int unit) {
  if (unit >= 0 && IsVolumeConcUnit(static_cast<unsigned>(unit))) return UnitClass::perVolume;
  if (IsMassUnit(unit)) return UnitClass::mass;
  if (IsFractionUnit(unit)) return UnitClass::fraction;
  return UnitClass::none;
}

double orOne(float x) { return x == 0.0f ? 1.0 : static_cast<double>(x); }

}  // namespace

// ---- Identification --------------------------------------------------------------------------

bool CPeakProcess::InWindow(float t, const ComponentRow& row, bool& before) const {
  const float w = windowHalfWidth(row);
  before = t < row.RetTime - w;
  return t >= row.RetTime - w && t <= row.RetTime + w;
}

bool CPeakProcess::MatchComponent(PeakResult& peak, bool sorted) {
  clearIdentity(peak);
  if (!m_pParam || m_pParam->Components.empty()) return false;
  const ComponentRow* best = nullptr;
  for (const ComponentRow& row : m_pParam->Components) {
    bool before = false;
    if (InWindow(peak.fRetTime, row, before) && (!best || closerThan(row, *best, peak.fRetTime)))
      best = &row;
    if (sorted && before) break;
  }
  if (!best) return false;
  nameAfter(peak, *best);
  return true;
}

void CPeakProcess::nameAfter(PeakResult& peak, const ComponentRow& best) {
  peak.setName(rowName(best));
  peak.fFactor1 = best.Factor1;
  peak.fFactor2 = best.Factor2;
  if (m_pParam->AllowSameComponent) return;
  // One peak per component: the one nearest the component's retention time keeps the name.
  const float mine = std::fabs(peak.fRetTime - best.RetTime);
  const std::string_view name = peak.name();
  // Only peaks around the window can lie in it. The list is ordered by start and its peaks do
  // not overlap (a tailing peak spans only its own riders), so walk back from the last peak
  // that starts inside the window's reach until one ends clearly before the window.
  bool before = false;
  const float dt = minutesPerSample();
  const float w = windowHalfWidth(best);
  const float lo = best.RetTime - w, hi = best.RetTime + w;
  const float margin = 2.0f * dt;
  auto upper = std::partition_point(m_vPeaks.begin(), m_vPeaks.end(), [&](const PeakResult& q) {
    return static_cast<float>(q.lStart) * dt <= hi + margin;
  });
  auto first = upper;
  while (first != m_vPeaks.begin() &&
         !(static_cast<float>(std::prev(first)->lEnd) * dt + margin < lo))
    --first;
  for (auto it = first; it != upper; ++it) {
    PeakResult& q = *it;
    if (&q == &peak || q.fRetTime == peak.fRetTime || !InWindow(q.fRetTime, best, before) ||
        q.name() != name)
      continue;
    if (mine < std::fabs(q.fRetTime - best.RetTime)) {
      clearIdentity(q);
    } else {
      clearIdentity(peak);
      break;
    }
  }
}

void CPeakProcess::IdentifyAll() {
  if (!m_pParam || m_pParam->Components.empty()) {
    for (PeakResult& p : m_vPeaks) clearIdentity(p);
    return;
  }
  const auto& rows = m_pParam->Components;
  bool sorted = true;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].RetTime < rows[i - 1].RetTime) sorted = false;
  // The same choice as MatchComponent for each peak, from the rows whose window holds it.
  ComponentWindows windows(rows);
  for (PeakResult& p : m_vPeaks) {
    clearIdentity(p);
    if (const auto r = windows.nearest(p.fRetTime, sorted)) nameAfter(p, rows[*r]);
  }
}

bool CPeakProcess::FactorsByName(PeakResult& peak) const {
  peak.fFactor1 = 1.0f;
  peak.fFactor2 = 0.0f;
  if (!m_pParam) return false;
  bool found = false;
  for (const ComponentRow& row : m_pParam->Components)
    if (rowName(row) == peak.name()) {
      peak.fFactor1 = row.Factor1;
      peak.fFactor2 = row.Factor2;
      found = true;
    }
  return found;
}

// ---- Quantitation ----------------------------------------------------------------------------

namespace {

// A peak's response: height in uV or area in uV s for a signal in mV.
double responseOf(const PeakResult& p, int basis) {
  return basis == 1 ? static_cast<double>(p.fHeight) * 1000.0
                    : static_cast<double>(p.fArea) * 60000.0;
}

// The amount a calibration gives for a response: with direction set the factors give the
// response from the amount (c = F2 + F1 A), otherwise the amount from the response.
double calibrated(double c, double f1, double f2, int direction) {
  if (!direction) return f2 + f1 * c;
  return f1 == 0.0 ? c : (c - f2) / f1;
}

// The formulas shared by a peak's and a group's content.
double contentOf(const AnalysisParam& m, int method, double resp, double f1, double f2,
                 double total, double r, double amount, int direction) {
  if (method == 0) return total > 0.0 ? resp * 100.0 / total : 0.0;
  if (method < 0 || method > 4) return 0.0;
  const double sampleAmount = m.SampleAmount;
  if (direction) {
    if (f1 == 0.0) return 0.0;
    switch (method) {
      case 1:
        return total > 0.0 ? sampleAmount * ((resp - f2) / f1) / total : 0.0;
      case 2:
        return r > 0.0 ? amount * ((resp / r - f2) / f1 * 100.0) / 100.0 : 0.0;
      case 3:
        return (resp - f2) / f1 * 100.0 / 100.0;
      default:  // an index method needs a positive response for its logarithm
        return resp > 0.0 ? std::exp((std::log(resp) - f2) / f1) * 100.0 / 100.0 : 0.0;
    }
  }
  switch (method) {
    case 1:
      return total > 0.0 ? sampleAmount * (f2 + resp * f1) / total : 0.0;
    case 2:
      return r > 0.0 ? amount * ((f2 + resp * f1 / r) * 100.0) / 100.0 : 0.0;
    case 3:
      return (f2 + resp * f1) * 100.0 / 100.0;
    default:
      return resp > 0.0 ? std::exp(f2 + std::log(resp) * f1) * 100.0 / 100.0 : 0.0;
  }
}

// The total response of the peaks that count (all of them for area normalisation), summed in
// list order; counted(k) says whether peak k takes part.
template <class Counted>
float totalOf(const std::vector<PeakResult>& peaks, int basis, int method, int direction,
              Counted counted) {
  double sum = 0.0;
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    if (method != 0 && !counted(k)) continue;
    const PeakResult& p = peaks[k];
    const double c = responseOf(p, basis);
    sum += method == 1 ? calibrated(c, p.fFactor1, p.fFactor2, direction) : c;
  }
  return static_cast<float>(sum);
}

// With several internal standards: each component's standard and each standard's peak, looked
// up by name once per run instead of by walking the table and the peaks for every peak.
class Standards {
 public:
  Standards(const std::vector<ComponentRow>& rows, const std::vector<PeakResult>& peaks) {
    latestUpTo_.reserve(rows.size());
    const ComponentRow* latest = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const ComponentRow& row = rows[i];
      if (row.IsIstd == 1.0f) {
        latest = &row;
        if (!first_) first_ = &row;
      }
      latestUpTo_.push_back(latest);
      firstRow_.try_emplace(rowName(row), i);
    }
    last_ = latest;
    for (std::size_t k = 0; k < peaks.size(); ++k)
      firstPeak_.try_emplace(peaks[k].name(), static_cast<int>(k));
  }
  // A component's standard is the last standard row up to the component's first row, else the
  // first one after it; a name no row carries takes the table's last standard.
  const ComponentRow* of(std::string_view name) const {
    const auto it = firstRow_.find(name);
    if (it == firstRow_.end()) return last_;
    const ComponentRow* upTo = latestUpTo_[it->second];
    return upTo ? upTo : first_;
  }
  // The first peak named like the row, -1 when none is.
  int peakOf(const ComponentRow& row) const {
    const auto it = firstPeak_.find(rowName(row));
    return it == firstPeak_.end() ? -1 : it->second;
  }

 private:
  std::vector<const ComponentRow*> latestUpTo_;
  const ComponentRow *first_ = nullptr, *last_ = nullptr;
  std::unordered_map<std::string_view, std::size_t> firstRow_;
  std::unordered_map<std::string_view, int> firstPeak_;
};

}  // namespace

std::vector<char> CPeakProcess::countedPeaks() const {
  const bool all = m_pParam && m_pParam->QuantMethod == 0;
  const std::vector<const HandEvent*> groups = groupEvents();
  std::vector<char> counted(m_vPeaks.size());
  for (std::size_t k = 0; k < m_vPeaks.size(); ++k) {
    const PeakResult& p = m_vPeaks[k];
    counted[k] = all || p.szName[0] != '\0' || inGroupEvent(p, groups) ? 1 : 0;
  }
  return counted;
}

float CPeakProcess::TotalOf(int basis, int method) const {
  if (!m_pParam) return 0.0f;
  const std::vector<char> counted = countedPeaks();
  return totalOf(m_vPeaks, basis, method, m_pParam->AdjustBasis,
                 [&](std::size_t k) { return counted[k] != 0; });
}

int CPeakProcess::peakNamedLike(const ComponentRow& row) const {
  for (int k = 0; k < peakCount(); ++k)
    if (m_vPeaks[k].name() == rowName(row)) return k;
  return -1;
}

void CPeakProcess::ComputeResults() {
  if (!m_pParam) return;
  const AnalysisParam& m = *m_pParam;
  const int basis = m.QuantBasis, method = m.QuantMethod;
  // Which peaks count is asked once per peak here, not once per total and again per peak.
  const std::vector<char> counted = countedPeaks();
  const auto isCountedAt = [&](std::size_t k) { return counted[k] != 0; };
  const float total = totalOf(m_vPeaks, basis, method, m.AdjustBasis, isCountedAt);
  const float pctTotal = totalOf(m_vPeaks, 0, method == 1 ? 0 : method, m.AdjustBasis, isCountedAt);
  const auto& rows = m.Components;

  int istdRows = 0;
  const ComponentRow* firstIstd = nullptr;
  for (const ComponentRow& row : rows)
    if (row.IsIstd == 1.0f) {
      ++istdRows;
      if (!firstIstd) firstIstd = &row;
    }
  const bool several = method == 2 && istdRows > 1;
  int istd = -1;
  bool missingLogged = false;
  auto standardMissing = [&](const ComponentRow& row) {
    // Without its standard peak no content can be given against it; say so once per run.
    if (missingLogged) return;
    missingLogged = true;
    log("Internal standard \"" + std::string(rowName(row)) +
        "\" not found among the peaks; contents against it are 0.");
  };
  if (method == 2 && !rows.empty()) {
    const ComponentRow& row = firstIstd ? *firstIstd : rows.front();
    istd = peakNamedLike(row);
    if (istd < 0) standardMissing(row);
  }
  float amount = m.IstdAmount;
  std::optional<Standards> standards;
  if (several) standards.emplace(rows, m_vPeaks);

  for (int k = 0; k < peakCount(); ++k) {
    PeakResult& p = m_vPeaks[k];
    if (!counted[static_cast<std::size_t>(k)]) {
      p.fAreaPct = 0.0f;
      p.fContent = 0.0f;
      continue;
    }
    p.fAreaPct = pctTotal > 0.0f
                     ? static_cast<float>(static_cast<double>(p.fArea) * 60000.0 / pctTotal * 100.0)
                     : 0.0f;
    if (several) {
      const ComponentRow* standard = standards->of(p.name());
      if (standard) {
        istd = standards->peakOf(*standard);
        if (istd < 0) standardMissing(*standard);
        amount = standard->IstdAmount != 0.0f ? standard->IstdAmount : m.IstdAmount;
      }
    }
    p.fContent = ConvertContent(QuantContent(basis, method, k, total, istd, amount, m.AdjustBasis));
  }
}

float CPeakProcess::QuantContent(int basis, int method, int k, float total, int istd, float amount,
                                 int direction) const {
  if (!m_pParam || !validPeak(k)) return 0.0f;
  if (k == istd) return -1.0f;  // the internal standard itself gets no content
  const PeakResult& p = m_vPeaks[k];
  const double r = validPeak(istd) ? responseOf(m_vPeaks[istd], basis) : 0.0;
  return static_cast<float>(contentOf(*m_pParam, method, responseOf(p, basis), p.fFactor1,
                                      p.fFactor2, total, r, amount, direction));
}

float CPeakProcess::GroupContent(int basis, int method, const std::string& name, float response,
                                 float total, int istd, float amount) const {
  if (!m_pParam) return 0.0f;
  PeakResult factors;
  factors.setName(name);
  FactorsByName(factors);
  const double r = validPeak(istd) ? responseOf(m_vPeaks[istd], basis) : 0.0;
  return static_cast<float>(contentOf(*m_pParam, method, response, factors.fFactor1,
                                      factors.fFactor2, total, r, amount, m_pParam->AdjustBasis));
}

float CPeakProcess::ConvertContent(float x) const {
  if (!m_pParam) return x;
  const AnalysisParam& m = *m_pParam;
  if (m.QuantMethod == 0 || !m.ResetUnit || !(x > 0.0f)) return x;
  const auto c = concFactor(m.CurUnit), r = concFactor(m.RealUnit);
  const auto s = sampleUnitFactor(m.SampleUnit), l = volumeUnitFactor(m.VolumeUnit);
  if (!c || !r || !s || !l) return x;  // a unit without a factor converts nothing
  const double d = orOne(m.Dilution), v = orOne(m.Volume), w = orOne(m.SampleAmount),
               f = orOne(m.ConvFactor);
  const double dvl = d * v * *l, ws = w * *s;
  const double xc = static_cast<double>(x) * *c;
  const UnitClass from = classOf(m.CurUnit), to = classOf(m.RealUnit);
  double y = x;
  switch (from) {
    case UnitClass::perVolume:
      y = to == UnitClass::mass ? xc * dvl / *r : xc * dvl / ws / *r;
      break;
    case UnitClass::mass:
      y = to == UnitClass::mass       ? xc / *r
          : to == UnitClass::fraction ? xc / ws / *r
                                      : xc / dvl / *r;
      break;
    case UnitClass::fraction:
      y = to == UnitClass::mass ? xc * dvl / *r : xc * dvl / ws / *r;
      break;
    case UnitClass::none:
      return x;
  }
  return static_cast<float>(y * f);
}

// ---- System evaluation -----------------------------------------------------------------------

void CPeakProcess::EvaluatePeak(int k) {
  if (!validPeak(k)) return;
  PeakResult& p = m_vPeaks[k];
  const double t = p.fRetTime, w = p.fHalfWidth;
  p.lPlates = w > 0.0 ? toIntSat(5.54 * (t / w) * (t / w)) : 0;

  p.fResolution = 0.0f;
  if (k > 0) {
    const PeakResult& q = m_vPeaks[k - 1];
    const double widths = static_cast<double>(p.fHalfWidth) + q.fHalfWidth;
    if (widths > 0.0)
      p.fResolution = static_cast<float>(2.0 * (t - q.fRetTime) / (1.69864 * widths));
  }

  // Tailing factor: the width at 5 % of the height over twice its front part.
  const float dt = minutesPerSample();
  p.fTailing = 0.0f;
  if (dt > 0.0f && !m_vSamples.empty()) {
    const float apexValue = sampleAt(toIntSat(p.fRetTime / dt + 0.5f));
    const bool negative = p.lPositive == 0;
    const float level = negative ? apexValue + 0.95f * p.fHeight : apexValue - 0.95f * p.fHeight;
    int left = 0;
    const float width5 =
        FindWidthAtLevel(p.lStart, p.lEnd, p.fRetTime, apexValue, negative, level, &left);
    float front = std::fabs(p.fRetTime - static_cast<float>(left) * dt);
    if (front < 2.0f * dt) front = 0.0f;
    if (width5 > 0.0f && front > 0.0f) p.fTailing = width5 / (2.0f * front);
  }

  const float t0 = 0.5f * m_fCarried1 * m_fCarried2 * m_fCarried2;
  p.fCapacity = FloatEqual(t0, 0.0f) ? 0.0f : (p.fRetTime - t0) / t0;
}

void CPeakProcess::EvaluateAll() {
  if (m_bScanData) return;
  for (int k = 0; k < peakCount(); ++k) EvaluatePeak(k);
}

}  // namespace kv
