#pragma once
// Searches in sample vectors and name lookups in record lists.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"

namespace kv {
// Smallest and largest value; an empty vector leaves both unchanged.
void GetMinMax(const std::vector<float>& v, float& min, float& max);
// Both start at v[from]; indices from..to-1 (below the size) update them. Returns false and
// writes nothing when from lies outside the vector.
bool GetMinMaxInRange(const std::vector<float>& v, int from, int to, float& min, float& max);
// Largest (smallest) value and its index over from..to, both included and clipped to the
// vector; the first of equal values wins. Nothing is written (false) when from equals to or
// the range holds no element.
bool GetMaxInRange(const std::vector<float>& v, int from, int to, float& max, int& index);
bool GetMinInRange(const std::vector<float>& v, int from, int to, float& min, int& index);
// Clips a drawn range against another: lo and hi become the two middle values of the four,
// the one that came from the incoming pair first.
void OverlapRange(int& lo, int& hi, int a, int b);

// Index of the first item whose name (byte-wise) equals `name`, -1 when none.
template <typename T, typename NameOf>
int FindByName(const std::vector<T>& items, std::string_view name, NameOf nameOf) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (std::string_view(nameOf(items[i])) == name) return static_cast<int>(i);
  return -1;
}
// For records whose first field is a fixed name array, e.g. FindByName(rows, "a",
// &ComponentRow::CompName).
template <typename T, std::size_t N>
int FindByName(const std::vector<T>& items, std::string_view name, char (T::*field)[N]) {
  return FindByName(items, name, [field](const T& t) { return plat::getField(t.*field); });
}
int FindByName(const std::vector<std::string>& items, std::string_view name);

}  // namespace kv
