/*
 * Sorts the peaks of several curves into groups and reduces each group to a row of means and
 * relative standard deviations. In ComputeRepeatability the first shown curve with results
 * registers its peaks by corrected time; later curves are matched against that map, which grows as
 * new groups appear. Once all peaks are placed, rowOf computes the rows. AutoOffsetByPeak sets the
 * offsets that the corrected times include, so it has to run before the computation to have an
 * effect on it.
 */
#include "display/repeatability.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "data/float_math.h"
#include "display/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

std::string generatedNamePrefix() {
  return plat::utf8ToGbk(plat::text(txt::display::generatedNamePrefix));
}

bool isGeneratedName(std::string_view nameGbk) {
  const std::string prefix = generatedNamePrefix();
  // The prefix counts anywhere in the name, not just at its start. An empty prefix would be found
  // in every name, so it is ruled out first.
  return !prefix.empty() && nameGbk.find(prefix) != std::string_view::npos;
}

std::string generatedName(int counter) {
  return generatedNamePrefix() + plat::fmt("%03d", counter);
}

float correctedTime(const PeakResult& p, const CurveInfo& c, const RepeatSettings& s) {
  float t = p.fRetTime;
  // Offsets are in seconds and retention times in minutes: an offset of 30 adds 0.5.
  if (s.rtUseXOffset) t += c.fXOffset / 60.0f;
  if (s.autoOffset) t += c.fAutoOffset / 60.0f;
  return t;
}

std::string FindGroupByTime(float time, const RefTimeMap& map, float xOffset, float autoOffset,
                            const RepeatSettings& s) {
  float t = time;
  if (s.rtUseXOffset) t += xOffset / 60.0f;
  if (s.autoOffset) t += autoOffset / 60.0f;
  // For positive times and a window up to 50 percent, a candidate lies at most t away, so t + 1
  // lets the first one win.
  float best = t + 1.0f;
  std::string result;
  std::optional<float> bestAt;
  const double w = s.rtWindow * 0.01;
  for (const auto& [tr, name] : map) {
    // The window is a percentage of the registered time, not of the one looked up: 5 percent at 10
    // minutes accepts 9.5 to 10.5.
    const double lo = (1.0 - w) * tr, hi = (1.0 + w) * tr;
    // Stopping here relies on the entries coming in rising time: when one window starts above t,
    // the later ones do too.
    if (t < lo) break;
    if (t > hi) continue;
    const float d = std::fabs(t - tr);
    // A later name at the same time is the one this time now stands for.
    if (d < best || (bestAt && *bestAt == tr && d == best)) {
      best = d;
      bestAt = tr;
      result = name;
    }
  }
  return result;
}

namespace {

bool hasGroupName(const RefTimeMap& map, const std::string& name) {
  return std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.second == name; });
}

// 100 x the sample standard deviation / mean; sums in single precision, the root in double.
float rsd(const std::vector<GroupSample>& g, float GroupSample::*field, float mean) {
  float ss = 0.0f;
  for (const GroupSample& s : g) {
    const float d = s.*field - mean;
    ss += d * d;
  }
  // Dividing by size - 1 needs at least two samples, which rowOf ensures. Times 4.9 and 5.1 give a
  // mean of 5, a sum of 0.02, a deviation of about 0.141 and an RSD of about 2.83.
  const double sd = std::sqrt(static_cast<double>(ss / static_cast<float>(g.size() - 1)));
  return static_cast<float>(100.0 * sd / mean);
}

RepeatRow rowOf(const std::string& name, const std::vector<GroupSample>& g) {
  RepeatRow r;
  plat::setField(r.szName, name);
  const float n = static_cast<float>(g.size());
  float st = 0, sa = 0, sh = 0, sc = 0;
  for (const GroupSample& s : g) {
    st += s.fTime;
    sa += s.fArea;
    sh += s.fHeight;
    sc += s.fContent;
  }
  r.fMeanTime = st / n;
  r.fMeanArea = sa / n;
  r.fMeanHeight = sh / n;
  r.fMeanContent = sc / n;
  r.fCount = n;
  // A group with a single peak keeps the RSDs at their initial 0.
  if (g.size() >= 2) {
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    auto of = [&](float GroupSample::*field, float mean) {
      return FloatEqual(mean, 0.0f) ? none : rsd(g, field, mean);
    };
    r.fTimeRsd = of(&GroupSample::fTime, r.fMeanTime);
    r.fAreaRsd = of(&GroupSample::fArea, r.fMeanArea);
    r.fHeightRsd = of(&GroupSample::fHeight, r.fMeanHeight);
    // Unlike the other three, a zero mean content gives an RSD of 0 and not NaN, so its cell shows
    // a number.
    r.fContentRsd =
        FloatEqual(r.fMeanContent, 0.0f) ? 0.0f : rsd(g, &GroupSample::fContent, r.fMeanContent);
  }
  return r;
}

}  // namespace

RepeatResult ComputeRepeatability(const std::vector<OverlayCurve>& curves,
                                  const RepeatSettings& s) {
  RepeatResult out;
  RefTimeMap map;
  int counter = 0;
  // The counter is local, so generated names start again from 0 with each computation.
  auto nextName = [&] { return generatedName(counter++); };

  // A second peak of a curve in one group: the one nearer the group's first peak stays, the
  // other starts a group of its own.
  auto place = [&](const std::string& name, const GroupSample& sample) {
    std::vector<GroupSample>& g = out.groups[name];
    auto same = std::find_if(g.begin(), g.end(),
                             [&](const GroupSample& e) { return e.nCurve == sample.nCurve; });
    if (same == g.end()) {
      g.push_back(sample);
      return;
    }
    const float first = g.front().fTime;
    GroupSample displaced = sample;
    // If the group starts at 5.0 and a curve brings 5.2 and then 4.9, the distance 0.2 is not
    // below 0.1, so 4.9 takes the place and 5.2 moves out. On a tie the newcomer stays.
    if (!(std::fabs(same->fTime - first) < std::fabs(sample.fTime - first))) {
      displaced = *same;
      *same = sample;
    }
    const std::string other = nextName();
    out.groups[other].push_back(displaced);
    // Registering the displaced peak's time lets peaks of later curves join its new group.
    map.emplace(displaced.fTime, other);
  };

  int reference = -1;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const OverlayCurve& c = curves[i];
    if (!c.hasResults || !c.info.bShow) continue;
    // The reference is the first curve that passes the test above, which need not be curve 0.
    if (reference < 0) reference = static_cast<int>(i);
    for (const PeakResult& p : c.peaks) {
      std::string name(p.name());
      if (s.namedOnly && name.empty()) continue;
      const float t = correctedTime(p, c.info, s);
      if (static_cast<int>(i) == reference) {
        if (name.empty()) name = nextName();
        map.emplace(t, name);
      } else if (name.empty()) {
        // The uncorrected time is passed because FindGroupByTime adds the offsets itself; passing
        // t would count them twice.
        name = FindGroupByTime(p.fRetTime, map, c.info.fXOffset, c.info.fAutoOffset, s);
        if (name.empty()) {
          name = nextName();
          map.emplace(t, name);
        }
      } else {
        const std::string group =
            FindGroupByTime(p.fRetTime, map, c.info.fXOffset, c.info.fAutoOffset, s);
        // A named peak joins a generated group found at its time, giving up its own name.
        // Otherwise it keeps its name, which is registered at this time only if the map does not
        // hold it yet.
        if (group != name) {
          if (isGeneratedName(group))
            name = group;
          else if (!hasGroupName(map, name))
            map.emplace(t, name);
        }
      }
      place(name, {static_cast<std::int32_t>(i), t, p.fHeight, p.fArea, p.fContent});
    }
  }

  // Rows in the order of the latest time each name is registered at; a group whose name the
  // map does not hold (none should) comes last.
  std::map<std::string, std::size_t> position;
  std::size_t k = 0;
  for (const auto& [t, name] : map) position[name] = k++;
  std::vector<std::pair<std::size_t, const std::string*>> order;
  for (const auto& [name, g] : out.groups) {
    const auto it = position.find(name);
    order.emplace_back(it == position.end() ? map.size() : it->second, &name);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  out.rows.reserve(order.size());
  // The pointers refer to keys of out.groups, which stay put because nothing is inserted any more;
  // the lookup finds an existing group each time.
  for (const auto& [pos, name] : order) out.rows.push_back(rowOf(*name, out.groups[*name]));
  return out;
}

void ClearAutoOffsets(std::vector<OverlayCurve>& curves) {
  for (OverlayCurve& c : curves) c.info.fAutoOffset = 0.0f;
}

void AutoOffsetByPeak(std::vector<OverlayCurve>& curves, const RepeatSettings& s, int k) {
  if (!s.autoOffset) return;
  if (k <= 0) {
    ClearAutoOffsets(curves);
    return;
  }
  // Alignment needs a second curve with results. Passing this test also means the list is not
  // empty, as front() below requires.
  if (std::count_if(curves.begin(), curves.end(),
                    [](const OverlayCurve& c) { return c.hasResults; }) < 2)
    return;
  const OverlayCurve& ref = curves.front();
  if (!ref.info.bShow || !ref.hasResults || ref.peaks.empty()) return;
  if (ref.peaks.size() < static_cast<std::size_t>(k)) {
    ClearAutoOffsets(curves);
    return;
  }
  const PeakResult& p = ref.peaks[static_cast<std::size_t>(k) - 1];
  const float T = p.fRetTime;
  // An unnamed reference peak borrows the bare prefix as its name, so that unnamed peaks found
  // near its time can compare equal to it.
  const std::string N = p.name().empty() ? generatedNamePrefix() : std::string(p.name());
  const RefTimeMap own{{T, N}};
  for (std::size_t i = 1; i < curves.size(); ++i) {
    OverlayCurve& c = curves[i];
    if (!c.info.bShow || !c.hasResults) continue;
    for (const PeakResult& q : c.peaks) {
      const std::string name = q.name().empty()
                                   ? FindGroupByTime(q.fRetTime, own, c.info.fXOffset, 0.0f, s)
                                   : std::string(q.name());
      // The result is in seconds: a reference at 5.0 minutes and a match at 4.8 give an offset of
      // about 12. When several peaks match, the last one decides.
      if (name == N) c.info.fAutoOffset = (T - q.fRetTime) * 60.0f;
    }
  }
}

}  // namespace kv
