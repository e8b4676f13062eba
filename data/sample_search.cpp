/*
 * Finds extremes in stretches of a sample vector, combines two ranges and looks up names. Results
 * leave through reference parameters, which the range searches write only when they return true.
 * The two single-extreme searches share one template and differ in the comparison they pass; they
 * include the upper index, while GetMinMaxInRange stops before it.
 */
#include "data/sample_search.h"

namespace kv {

void GetMinMax(const std::vector<float>& v, float& min, float& max) {
  if (v.empty()) return;
  float lo = v[0], hi = v[0];
  for (float x : v) {
    if (x < lo) lo = x;
    if (x > hi) hi = x;
  }
  min = lo;
  max = hi;
}

bool GetMinMaxInRange(const std::vector<float>& v, int from, int to, float& min, float& max) {
  if (from < 0 || static_cast<std::size_t>(from) >= v.size()) return false;
  float lo = v[static_cast<std::size_t>(from)], hi = lo;
  // A negative to becomes 0 before the cast, which would otherwise turn it into a huge index.
  const std::size_t end = to < 0 ? 0 : std::min(static_cast<std::size_t>(to), v.size());
  for (std::size_t i = static_cast<std::size_t>(from); i < end; ++i) {
    if (v[i] < lo)
      lo = v[i];
    else if (v[i] > hi)
      hi = v[i];
  }
  min = lo;
  max = hi;
  return true;
}

namespace {
template <typename Better>
bool extremeInRange(const std::vector<float>& v, int from, int to, float& value, int& index,
                    Better better) {
  if (from == to || from < 0 || static_cast<std::size_t>(from) >= v.size() || to < from)
    return false;
  // size() - 1 cannot wrap, since the check above has already rejected an empty vector.
  const std::size_t last = std::min(static_cast<std::size_t>(to), v.size() - 1);
  std::size_t best = static_cast<std::size_t>(from);
  for (std::size_t i = best + 1; i <= last; ++i)
    if (better(v[i], v[best])) best = i;
  value = v[best];
  index = static_cast<int>(best);
  return true;
}
}  // namespace

bool GetMaxInRange(const std::vector<float>& v, int from, int to, float& max, int& index) {
  return extremeInRange(v, from, to, max, index, [](float a, float b) { return a > b; });
}

bool GetMinInRange(const std::vector<float>& v, int from, int to, float& min, int& index) {
  return extremeInRange(v, from, to, min, index, [](float a, float b) { return a < b; });
}

void OverlapRange(int& lo, int& hi, int a, int b) {
  if (lo == hi && hi == a && a == b) return;
  int v[4] = {lo, hi, a, b};
  for (int k = 1; k <= 3; ++k)
    if (v[0] > v[k]) std::swap(v[0], v[k]);
  for (int k = 1; k <= 2; ++k)
    if (v[3] < v[k]) std::swap(v[3], v[k]);
  // The smallest value now sits in v[0], the largest in v[3]. With lo 10, hi 20, a 15, b 30 the
  // middle pair is 20 and 15; 20 equals hi, so lo becomes 20 and hi 15, a descending result.
  if (v[1] == lo || v[1] == hi) {
    lo = v[1];
    hi = v[2];
  } else {
    lo = v[2];
    hi = v[1];
  }
}

int FindByName(const std::vector<std::string>& items, std::string_view name) {
  return FindByName(items, name, [](const std::string& s) -> std::string_view {
    return std::string_view(s.c_str());  // up to the first zero, like a C string
  });
}

}  // namespace kv
