/*
 * Turns the raw responses and concentrations of a calibration into fitted lines. transformStandard
 * derives each point's fit values from its raw ones; fitComponent collects those of one component
 * across the standards, has them fitted and writes the line and deviations back. recalculate only
 * repeats the fitting on the stored fit values, so transformStandard or transformAll must run
 * first whenever a response, a concentration, the method or the flags or order of the components
 * change. Sums are kept in double and results stored as float.
 */
#include "methods/calibration_fit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/float_math.h"

namespace kv {

namespace {

// Groups by exact x in order of first appearance: (1, 2), (1, 4), (3, 5) become (1, 3), (3, 5). A
// merged pair then weighs as much as a single one.
std::vector<FitPair> averaged(const std::vector<FitPair>& pairs) {
  struct Group {
    float x;
    double sum;
    int n;
  };
  std::vector<Group> groups;
  for (const auto& p : pairs) {
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.x == p.x; });
    if (it == groups.end())
      groups.push_back({p.x, p.y, 1});
    else {
      it->sum += p.y;
      ++it->n;
    }
  }
  std::vector<FitPair> out;
  out.reserve(groups.size());
  for (const auto& g : groups) out.push_back({g.x, static_cast<float>(g.sum / g.n), 1});
  return out;
}

FitLine fitPairs(const std::vector<FitPair>& p, bool throughOrigin) {
  FitLine line;
  const std::size_t n = p.size();
  if (n == 0) return line;
  if (n == 1) {
    // One pair gives the line from the origin through it, so (4, 10) has slope 2.5. At x = 0 that
    // line has no slope, and a flat one at y is used.
    if (FloatEqual(p[0].x, 0.0f)) {
      line.slope = 0;
      line.intercept = p[0].y;
    } else {
      line.slope = p[0].y / p[0].x;
      line.intercept = 0;
    }
    return line;
  }

  double sx = 0, sy = 0, sxx = 0;
  for (const auto& q : p) {
    sx += q.x;
    sy += q.y;
    sxx += double(q.x) * q.x;
  }
  const double dn = static_cast<double>(n);
  const double mx = sx / dn, my = sy / dn;

  if (throughOrigin) {
    double sxy = 0;
    for (const auto& q : p) sxy += double(q.x) * q.y;
    if (sxx == 0.0) {  // every x is 0: no slope to speak of
      line.slope = 0;
      line.intercept = 0;
      return line;
    }
    line.slope = static_cast<float>(sxy / sxx);
    line.intercept = 0;
    double ssRes = 0, ssTot = 0;
    for (const auto& q : p) {
      // Uses the rounded slope that is stored, so the determination describes the line callers
      // get.
      double r = q.y - double(line.slope) * q.x;
      ssRes += r * r;
      ssTot += (q.y - my) * (q.y - my);
    }
    // Measured against the mean of y, so a poor forced line goes below 0: (1, 3), (2, 1) give
    // slope 1, ssRes 5, ssTot 2 and a determination of -1.5.
    line.determination = ssTot == 0.0 ? 1.0f : static_cast<float>(1.0 - ssRes / ssTot);
    return line;
  }

  if (n == 2) {
    // Two pairs define the line exactly, so the determination stays 1. Equal x give a flat line
    // through the second pair.
    float dx = p[0].x - p[1].x;
    line.slope = FloatEqual(dx, 0.0f) ? 0.0f : (p[0].y - p[1].y) / dx;
    line.intercept = p[1].y - line.slope * p[1].x;
    return line;
  }

  // Centred sums: the same line as the raw normal equations (D = n*n*Lxx), without their
  // cancellation at small or large concentrations.
  double lxx = 0, lyy = 0, lxy = 0;
  for (const auto& q : p) {
    double ex = q.x - mx, ey = q.y - my;
    lxx += ex * ex;
    lyy += ey * ey;
    lxy += ex * ey;
  }
  // D vanishes (equal x) only relative to the size of the x values.
  if (dn * lxx <= 1e-12 * sxx) {
    line.slope = 1.0f;
    line.intercept = 0.0f;
    line.determination = 1.0f;
    return line;
  }
  double k = lxy / lxx;
  line.slope = static_cast<float>(k);
  line.intercept = static_cast<float>(my - k * mx);
  double r = (lxx == 0.0 || lyy == 0.0) ? 1.0 : lxy / std::sqrt(lxx * lyy);
  line.determination = static_cast<float>(std::min(1.0, r * r));
  return line;
}

// A point the fit can use. An index-method point needs logarithms of its values: one without a
// concentration yet (or a negative one) is left out.
bool usable(const AdjustPoint& pt, QuantMethod method) {
  if (method != QuantMethod::Index) return true;
  return pt.conc > 0 && !(pt.response < 0);
}

}  // namespace

FitLine FitAdjustLine(const std::vector<FitPair>& pairs, QuantMethod method, float sampleAmount,
                      bool average, bool throughOrigin) {
  FitLine line = fitPairs(average ? averaged(pairs) : pairs, throughOrigin);
  // W = 50 lowers the intercept by ln 2, about 0.693; W = 100 leaves it as it is.
  if (method == QuantMethod::Index && !FloatEqual(sampleAmount, 0.0f)) {
    float ratio = 100.0f / sampleAmount;
    line.intercept = static_cast<float>(line.intercept - std::log(ratio));
  }
  return line;
}

plat::gbk referenceName(const AdjustInfo& info, std::string_view component) {
  const auto& list = info.components;
  if (list.empty()) return {};
  std::optional<std::size_t> candidate;
  bool passed = false;
  // For the list A*, B, C*, D, with * for flagged, the result is A for B and C for D. The flag is
  // looked at before the name, so a flagged component is its own reference.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].isIstd == 1) candidate = i;
    if (list[i].nameText() == component) passed = true;
    if (passed && candidate) break;
  }
  return list[candidate.value_or(0)].nameText();
}

void transformStandard(const AdjustInfo& info, AdjustSample& sample) {
  const QuantMethod method = info.method();
  auto& pts = sample.points;
  // These stay 0 where the standard has no point for the reference; the raw values are then used
  // undivided.
  std::vector<float> ai(pts.size(), 0.0f), ci(pts.size(), 0.0f);
  if (method == QuantMethod::InternalStandard) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
      plat::gbk ref = referenceName(info, pts[i].nameText());
      pts[i].isIstd = 0;
      for (std::size_t j = 0; j < pts.size(); ++j) {
        if (pts[j].nameText() != ref) continue;
        ai[i] = pts[j].response;
        ci[i] = pts[j].conc;
        pts[i].isIstd = j == i ? 1 : 0;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < pts.size(); ++i) {
    AdjustPoint& p = pts[i];
    if (FloatEqual(p.response, 0.0f)) continue;
    switch (method) {
      case QuantMethod::InternalStandard:
        p.fitY = ai[i] == 0.0f ? p.response : p.response / ai[i];
        if (!FloatEqual(p.conc, 0.0f)) p.fitX = ci[i] == 0.0f ? p.conc : p.conc / ci[i];
        break;
      case QuantMethod::Index:
        // Only values that have a logarithm are taken; the others keep their fit values.
        if (p.response > 0) p.fitY = static_cast<float>(std::log(p.response));
        if (p.conc > 0) p.fitX = static_cast<float>(std::log(p.conc));
        break;
      default:
        p.fitY = p.response;
        p.fitX = p.conc;
        break;
    }
  }
}

void transformAll(AdjustInfo& info) {
  for (auto& s : info.samples) transformStandard(info, s);
}

bool fitComponent(AdjustInfo& info, std::string_view component) {
  const QuantMethod method = info.method();
  std::vector<FitPair> pairs;
  float w = 0;
  for (std::size_t s = 0; s < info.samples.size(); ++s) {
    const AdjustPoint* p = info.samples[s].findPoint(component);
    // The sample amount is the first standard's; if that one lacks the component, w stays 0 and
    // the intercept is not shifted.
    if (s == 0 && p) w = p->sampleAmount;
    if (p && usable(*p, method)) pairs.push_back({p->fitX, p->fitY, 1});
  }
  if (pairs.empty()) return false;

  FitLine line = FitAdjustLine(pairs, method, w, info.averageEqual != 0, info.throughOrigin != 0);
  for (auto& s : info.samples) {
    AdjustPoint* p = s.findPoint(component);
    if (!p) continue;
    p->slope = line.slope;
    p->intercept = line.intercept;
    p->determination = line.determination;
    float dev = 0;
    if (line.slope != 0.0f) {
      // The x the line gives for this y, less the actual x, in percent of the concentration: slope
      // 2, intercept 0, y 21, x 10 and concentration 10 give 5.
      float dx = (p->fitY - line.intercept) / line.slope - p->fitX;
      dev = p->conc == 0.0f ? dx : dx * 100.0f / p->conc;
    }
    p->deviation = FloatEqual(dev, 0.0f) ? 0.0f : dev;
  }
  return true;
}

void recalculate(AdjustInfo& info) {
  info.lineForm = 1;
  for (std::size_t i = 0; i < info.components.size(); ++i)
    fitComponent(info, info.components[i].nameText());
}

plat::gbk componentLabel(const AdjustComponent& c) { return (c.isIstd ? "*" : "") + c.nameText(); }

plat::gbk componentOfLabel(std::string_view label) {
  if (!label.empty() && label.front() == '*') label.remove_prefix(1);
  return plat::gbk(label);
}

}  // namespace kv
