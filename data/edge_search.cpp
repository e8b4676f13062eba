/*
 * Locates valleys and peaks in a sampled signal and averages the delay between two lists of such
 * positions. Both searches shift the level by an offset to get a threshold, pair the crossings
 * that enter and leave each stretch beyond it, and reduce each pair to one centre index. The
 * centre comes from the stretch's extreme and the points on either side that differ from it by a
 * given width. Positions are sample indices; only the delay is converted to time.
 */
#include "data/edge_search.h"

#include <cstddef>

#include "data/sample_search.h"

namespace kv {

namespace {

float at(const std::vector<float>& v, int i) { return v[static_cast<std::size_t>(i)]; }

// Takes a long long so that an index plus a distance can be tested without overflowing int.
bool inside(const std::vector<float>& v, long long i) {
  return i >= 0 && i < static_cast<long long>(v.size());
}

// Pairs of crossings of t: `open` crossings start a pair (only when every earlier pair is
// closed), `close` crossings end the open one; each whole pair gives one centre.
template <typename Open, typename Close, typename Centre>
std::vector<int> edges(const std::vector<float>& v, Open open, Close close, Centre centre) {
  // ends never outgrows starts and lags it by at most one. A closing crossing with no open pair is
  // ignored, and a pair still open at the end of the data yields no centre.
  std::vector<int> starts, ends;
  for (int i = 1; i < static_cast<int>(v.size()); ++i) {
    const float prev = at(v, i - 1), x = at(v, i);
    if (open(prev, x, i) && starts.size() == ends.size()) starts.push_back(i);
    if (close(prev, x, i) && ends.size() < starts.size()) ends.push_back(i);
  }
  std::vector<int> out;
  out.reserve(ends.size());
  for (std::size_t k = 0; k < ends.size(); ++k) out.push_back(centre(starts[k], ends[k]));
  return out;
}

}  // namespace

// Compares just the two samples k apart, not those between. If either lies outside the data the
// answer is false, so a crossing too close to the end does not count.
bool IsRisingTrend(const std::vector<float>& v, int i, int k, float limit) {
  const long long j = static_cast<long long>(i) + k;
  if (!inside(v, i) || !inside(v, j)) return false;
  return v[static_cast<std::size_t>(j)] - at(v, i) > limit;
}

bool IsFallingTrend(const std::vector<float>& v, int i, int k, float limit) {
  const long long j = static_cast<long long>(i) + k;
  if (!inside(v, i) || !inside(v, j)) return false;
  return at(v, i) - v[static_cast<std::size_t>(j)] > limit;
}

// Walks outwards from the extreme and stops at the first sample that reaches the target on each
// side: a valley at 2.0 with offset 0.5 stops at 2.5 or more. A side that never reaches it keeps
// its limit, from or to.
void FindOffsetBounds(const std::vector<float>& v, int from, int extreme, int to, int& left,
                      int& right, bool valley, float offset) {
  left = from;
  right = to;
  if (!inside(v, extreme)) return;
  const float target = valley ? at(v, extreme) + offset : at(v, extreme) - offset;
  auto reaches = [&](int i) { return valley ? at(v, i) >= target : at(v, i) <= target; };
  for (int i = extreme; i >= from && inside(v, i); --i)
    if (reaches(i)) {
      left = i;
      break;
    }
  for (int i = extreme; i <= to && inside(v, i); ++i)
    if (reaches(i)) {
      right = i;
      break;
    }
}

namespace {

// Valleys (below t, entered by a falling crossing) or peaks (above t, entered by a rising one);
// each is placed midway between the points around its extreme that differ from it by `width`.
std::vector<int> extremes(const std::vector<float>& v, float t, float width, bool valley) {
  // A sample equal to t already counts as crossed. The signal must also fall by more than 1.0 over
  // the next 30 samples, which keeps small wobbles around t from opening or closing a pair.
  auto falls = [&](float prev, float x, int i) {
    return x <= t && t < prev && IsFallingTrend(v, i, 30, 1.0f);
  };
  auto rises = [&](float prev, float x, int i) {
    return prev < t && t <= x && IsRisingTrend(v, i, 30, 1.0f);
  };
  auto centre = [&](int s, int e) {
    float m = 0;
    int j = s;
    if (valley)
      GetMinInRange(v, s, e, m, j);
    else
      GetMaxInRange(v, s, e, m, j);
    int left = s, right = e;
    FindOffsetBounds(v, s, j, e, left, right, valley, width);
    // The midpoint is used rather than the extreme's own index, which on a flat, noisy stretch may
    // lie anywhere along it.
    return (left + right) / 2;
  };
  return valley ? edges(v, falls, rises, centre) : edges(v, rises, falls, centre);
}

}  // namespace

std::vector<int> FindRisingEdges(const std::vector<float>& v, float level, float offset,
                                 float width) {
  // With level 10 and offset 2, valleys are the stretches at or below 12.
  return extremes(v, level + offset, width, true);
}

std::vector<int> FindFallingEdges(const std::vector<float>& v, float level, float offset,
                                  float width) {
  return extremes(v, level - offset, width, false);
}

// Both lists must be in ascending order. Entries of b before a[0] are skipped, then the lists are
// paired by position until one runs out; with no pair there is no result.
std::optional<float> MeanEdgeDelay(const std::vector<int>& a, const std::vector<int>& b,
                                   int periodMs) {
  if (a.empty()) return std::nullopt;
  std::size_t i = 0;
  while (i < b.size() && b[i] < a[0]) ++i;
  long long sum = 0;
  std::size_t pairs = 0;
  for (std::size_t j = 0; j < a.size() && i + j < b.size(); ++j, ++pairs)
    sum += static_cast<long long>(b[i + j]) - a[j];
  if (pairs == 0) return std::nullopt;
  // Samples times milliseconds, times 0.1 / 6000, gives minutes. With a = {100, 400}, b = {50,
  // 160, 460} and 20 ms, 50 is skipped, the differences are 60 and 60, and the mean is 0.02
  // minutes.
  return static_cast<float>(periodMs) * static_cast<float>(sum) * 0.1f / 6000.0f /
         static_cast<float>(pairs);
}

}  // namespace kv
